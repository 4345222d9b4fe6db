#pragma once
// The warnings check: pairs of dictionary entries that can match the same
// text (a phrase inside a longer one, a word that is part of a phrase, a
// pattern that covers a word, a phrase word or another pattern). Phrases are
// compared through their sub-phrases and patterns only with the words that
// share their literal prefix, so large dictionaries are checked quickly.
#include <QString>
#include <QStringList>

namespace vx {

// The working lists of the check, filled from the entries in order.
struct WarningLists {
  QStringList words;
  QStringList phrases;
  QStringList phraseWords;
  QStringList patterns;
};

// Entries: every tree item text holding " (" (cut before it) and every
// exclusion item holding " (" (whole).
WarningLists CollectWarningLists(const QStringList& treeTexts, const QStringList& exclusionTexts);

// "first<TAB>second" lines, sorted, without duplicates.
QStringList CheckWarnings(const WarningLists& lists);

// Pattern specificity: length minus 1.3 per "*" and 1.2 per "?".
double WarningPatternSpecificity(const QString& pattern);

// The message of the check: the lines, or "No conflict".
QString WarningsMessage(const QStringList& conflicts);

}  // namespace vx
