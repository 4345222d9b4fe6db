#pragma once
// The keyword-in-context document pane without widgets: which occurrence of
// the keyword in the row's document is the row's own, and the document text.
#include <QString>
#include <utility>
#include <vector>

namespace vx {

struct KwicRow;

// The letters of a text, in order (everything else dropped).
QString LettersOf(const QString& text);

// The first occurrence (start, length) in `text` whose surroundings agree with
// the row: up to min(round(1.3 × letters of the right context), 30) characters
// after it, as letters cut to the right context's letter count, lie within the
// right context's letters; when fewer than 10 characters are compared, the
// characters before it are compared with the end of the left context instead.
// -1 when no occurrence agrees.
int AgreeingOccurrence(const QString& text, const std::vector<std::pair<int, int>>& occurrences,
                       const QString& left, const QString& right);

// The document of a row for the pane: its case's text of the row's document
// variable (the only chosen one, or the row's source), control characters
// other than CR and LF blanked. Empty when the case or variable is missing.
QString KwicRowDocument(const KwicRow& row);

}  // namespace vx
