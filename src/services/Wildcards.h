#pragma once
// Wildcard matching of words against patterns (dictionary patterns, keyword-in-
// context and phrase filters, spelling suggestions, matching-words queries).
//
// In a pattern "*" stands for any run of characters (also none), "?" for
// exactly one character and "#" for one digit 0..9 (or "#" itself); every other
// character stands for itself, letter case included. The whole text must match
// the whole pattern: "abc*" does not match "axyz"; an empty pattern matches
// only an empty text. Characters are UTF-16 code units.
//
// Matching takes time proportional to pattern length x text length at worst,
// however many "*" a pattern holds.
#include <QString>
#include <QStringView>

namespace vx {

bool MatchWildcard(QStringView pattern, QStringView text);
// Zero-terminated sequences; a null pointer is an empty text.
bool MatchWildcard(const char16_t* pattern, const char16_t* text);
bool MatchWildcardStr(const QString& pattern, const QString& text);

}  // namespace vx
