/*
 * Finds which occurrence of a keyword in a document belongs to a row, and loads a row's document
 * for the pane. AgreeingOccurrence compares the letters around each occurrence with the letters of
 * the row's contexts; KwicRowDocument moves the data module to the row's case and returns that
 * case's text.
 */
#include "kwic/KwicPane.h"

#include <algorithm>
#include <cmath>

#include "data/DataModule.h"
#include "kwic/KwicTable.h"
#include "services/DocumentText.h"
#include "services/ProgramState.h"

namespace vx {

QString LettersOf(const QString& text) {
  QString letters;
  letters.reserve(text.size());
  for (const QChar c : text)
    if (c.isLetter()) letters += c;
  return letters;
}

namespace {

// Example: 10 context letters give round(13.0) = 13 characters; 30 letters give 39, capped at 30.
int compareLength(const QString& contextLetters) {
  return std::min(int(std::nearbyint(1.3 * double(contextLetters.size()))), 30);
}

}  // namespace

int AgreeingOccurrence(const QString& text, const std::vector<std::pair<int, int>>& occurrences,
                       const QString& left, const QString& right) {
  const QString rightLetters = LettersOf(right);
  const QString leftLetters = LettersOf(left);
  for (int i = 0; i < int(occurrences.size()); ++i) {
    const auto [start, length] = occurrences[size_t(i)];
    const int n = compareLength(rightLetters);
    const QString after = text.mid(start + length, n);
    bool agrees;
    // This counts the characters taken, not letters, so it fails only near the document's end,
    // where mid returns fewer than n.
    if (after.size() >= 10) {
      // Example: right letters "thedog" and text after "the dog." give "thedog"; cut to 6, it lies
      // within the right context's letters.
      agrees = rightLetters.contains(LettersOf(after).left(rightLetters.size()));
    } else {
      // Too little on the right: the text before the keyword against the left context's end.
      const int m = compareLength(leftLetters);
      // Clamped at the document's start, so an occurrence near the beginning compares only what
      // precedes it.
      const int from = std::max(0, start - m);
      const QString before = LettersOf(text.mid(from, start - from));
      agrees = leftLetters.contains(before.right(leftLetters.size()));
    }
    if (agrees) return i;
  }
  return -1;
}

QString KwicRowDocument(const KwicRow& row) {
  bool ok = false;
  const int record = row.caseText.toInt(&ok);
  // A non-numeric case text or a case below 1 gives an empty document.
  if (!ok || record < 1) return {};
  const QStringList& chosen = programState().ChosenTextVariables;
  const QString variable = !row.source.isEmpty() ? row.source
                           : chosen.isEmpty()    ? QString()
                                                 : chosen.first();
  TDM& dm = DM();
  if (variable.isEmpty() || !dm.FieldExists(variable) || record > dm.GetRecordCount()) return {};
  // This changes the data module's current record as a side effect.
  dm.GoToRecord(record);
  QString text = DocumentToPlainText(dm.GetFieldAsString(variable));
  // Each control character is replaced by one blank, so the text keeps its length and occurrence
  // offsets still apply.
  for (QChar& c : text)
    if (c.category() == QChar::Other_Control && c != u'\r' && c != u'\n') c = u' ';
  return text;
}

}  // namespace vx
