#pragma once
// The substitution review: the replacements the engine made in the last run
// as table rows, and the lexicon exceptions of the current lemmatization list.
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

class ChangeJournal;

struct TransformationRow {
  QString original;
  QString substituted;
  int length = 0;
  QString freq;
  QString inverted;  // the found word backwards, for sorting by ending
};
// Lines "FOUND=NORMALIZED<TAB>count" as rows.
std::vector<TransformationRow> TransformationRows(const QString& engineText);

// The lines of the lexicon file; a missing file is created empty and an
// unreadable one gives no lines.
QStringList LoadLexiconLines();
// The word with itself as replacement (an entry for the word replaced).
void KeepWordInvariant(const QString& word);
// Some change entry of the substitution process ("AS", "DS", ...).
bool CanUndoSubstitutions(const ChangeJournal& journal);
// The word of a lexicon line: the text before "=".
QString LexiconWord(const QString& line);

}  // namespace vx
