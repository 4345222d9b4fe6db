#pragma once
// Edits of the model's substitution list (the grid of the Substitution tab,
// a view over model.substitutions, which keeps one empty row when it holds no
// substitution), its import and export forms, and the lexicon exceptions of
// the current lemmatization list (".lex": lines "word=replacement").
// Journal entries: "AS" (added or target replaced; field 4 the former
// target), "DS" (removed; field 4 kLexiconMark for a lexicon exception).
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vx {

class ChangeJournal;
class TCategorizationModel;

inline const QString kLexiconMark = QStringLiteral("LEX");

// One line of an import: from word, replacement.
struct SubstitutionPair {
  QString from;
  QString to;
  bool operator==(const SubstitutionPair&) const = default;
};

class SubstitutionEditor {
 public:
  SubstitutionEditor(TCategorizationModel& model, ChangeJournal& journal);

  // Row (0-based in model.substitutions) whose word equals `word` exactly; -1.
  int SubGridIndexof(const QString& word) const;
  // True when the list holds no substitution (only its empty row).
  bool isEmpty() const;
  int count() const;

  // Adds or changes one substitution (words in the model's case form). An
  // identical one is refused ("Substitution already exists!" unless
  // `replace`); another target is replaced after a question unless `replace`.
  // True when the list changed; then "AS" is journaled when `journal`.
  bool AddGridSubstitution(const QString& from, const QString& to, int number, bool journal,
                           bool replace);
  // Removes the rows (0-based), one "DS" entry each, from the last to the first.
  void RemoveRows(std::vector<int> rows);
  // Removes the substitution of `from` without journal; false when absent.
  bool RemoveWord(const QString& from);
  // The Edit command's OK: row `row` becomes from -> to, or another row with
  // that word takes the target (after a question).
  void EditRow(int row, const QString& from, const QString& to);
  // Import of parsed lines: the header line skipped, pairs with both words
  // added with replace on; returns the count of changed substitutions and
  // shows "%d item(s) added!" or "No new substitutions!".
  int ImportPairs(const std::vector<SubstitutionPair>& pairs);
  // Removes the lexicon lines of `word`; with `journal` each as "DS" with
  // kLexiconMark. False when there was none.
  bool RemoveLemmaException(const QString& word, bool journal);

 private:
  void changed();
  TCategorizationModel& model_;
  ChangeJournal& journal_;
};

SubstitutionEditor& substitutionEditor();

// --- Files ---------------------------------------------------------------------------------

// Readers of table files (CSV, spreadsheets) that live above this folder;
// each returns the rows of the file's first table, or throws.
struct SubstitutionFileReaders {
  std::function<std::vector<QStringList>(const QString& file)> csv;
  std::function<std::vector<QStringList>(const QString& file)> xlsx;
  std::function<void(const std::vector<QStringList>& rows, const QString& file)> writeXlsx;
};
SubstitutionFileReaders& substitutionFileReaders();

// The import dialog's filter (model files, CSV, TAB, Excel while readers exist).
QString SubstitutionImportFilter();
QString SubstitutionExportFilter();
// Reads the pairs of an import file by its extension (".csv", ".tsv", ".tab",
// ".xlsx", ".vmodel"; anything else gives nothing). Fields trimmed.
std::vector<SubstitutionPair> ReadSubstitutionFile(const QString& fileName);
// Pairs of TAB-separated lines.
std::vector<SubstitutionPair> PairsFromRows(const std::vector<QStringList>& rows);
// Writes the grid with its header row: entry 1 ".csv" (commas), 2 ".tab",
// 3 ".xlsx"; returns the name written. Throws std::runtime_error.
QString WriteSubstitutionFile(const TCategorizationModel& model, const QString& fileName,
                              int filterEntry);

// --- Lexicon exceptions --------------------------------------------------------------------

// The lexicon file of the current lemmatization list: folder + list + ".lex".
QString LexiconFileName();
// Replaces or adds the line of `word`; the file stays sorted (UTF-8).
void AddLemmaException(const QString& word, const QString& replacement, int number = 0);

}  // namespace vx
