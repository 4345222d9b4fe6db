#pragma once
// The review of unknown words without its widgets: which leftover words of a
// run the spelling dictionaries do not know, the corrections worth proposing,
// their grouping under the categories whose words they are, the queued actions
// and their execution, the replacement of words in the project's documents,
// and the user's replacement file "Autocorrect.usr" (one line per misspelled
// form: form, TAB, replacement; UTF-8, sorted).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace vx {

class TTwSpeller;

// --- Settings and case ----------------------------------------------------------------------

struct ConfidenceLimits {
  double threshold = 0.8;
  int minimumScore = 800900;
};
// 0 "Moderate", 1 "High", 2 "Highest"; an unset or unknown choice is "Highest".
ConfidenceLimits ConfidenceFor(int level);

// `text` upper-cased when `model` is all capitals, else lower-cased; then its
// first character takes the case of the model's first character.
QString InCasePatternOf(const QString& text, const QString& model);
// A suggestion offered for `word` in an editor: lower-cased (ASCII letters),
// all capitals for a word in capitals, else a capital first letter when the
// word has one.
QString SuggestionInCaseOf(const QString& suggestion, const QString& word);

// --- "Autocorrect.usr" ----------------------------------------------------------------------

QString AutocorrectFileName();
// The lines of a replacement file (UTF-8 unless a byte-order mark says
// otherwise); empty lines dropped; a missing file gives none.
QStringList ReadReplacementLines(const QString& fileName);
// Sorted, UTF-8, through a temporary file renamed over the old one. Throws
// std::runtime_error when the file cannot be written.
void WriteReplacementLines(const QString& fileName, QStringList lines);
// Every line of `form` replaced by the one new line (added when there was none).
void SetReplacementLine(QStringList& lines, const QString& form, const QString& replacement);

// --- Queued actions -------------------------------------------------------------------------

enum class UnknownActionKind { Replace, Substitute, Categorize, AddWord };

// The kind decides what performing does; the text is only shown.
struct UnknownAction {
  UnknownActionKind kind = UnknownActionKind::Replace;
  QString word;
  QString target;  // replacement, substitution target or category path
  QString text() const;
  bool operator==(const UnknownAction&) const = default;
};

// --- Identification -------------------------------------------------------------------------

struct LeftoverWord {
  QString word;
  double frequency = 0;
};

struct IdentifyOptions {
  int confidence = 2;
  // Dictionary words proposed as corrections too (the model's expressions).
  bool dictionaryTargets = false;
  QStringList modelExpressions;
  // Words to skip: the single words of the last named-entity extraction.
  QStringList namedEntityWords;
  QStringList autocorrectLines;
  // The dictionary case form of a word (upper case unless case sensitive).
  std::function<QString(const QString&)> caseForm;
  std::function<bool(const QString&)> isIncluded;
  // Asked with the number of prior corrections; true applies them.
  std::function<bool(int count)> applyPrior;
  // The number of unknown words found so far, every half second of the scan.
  std::function<void(int found)> found;
  // Progress of the suggestion search in percent; true stops it.
  std::function<bool(int percent)> progress;
};

struct UnknownSuggestion {
  QString text;     // case form
  int unknown = 0;  // position in IdentifyResult::unknownWords
};

struct IdentifyResult {
  QStringList unknownWords;                    // sorted, case form
  std::vector<UnknownSuggestion> suggestions;  // sorted by text
  std::vector<UnknownAction> priorActions;     // REPLACE of prior corrections applied
  int priorCount = 0;
  bool stopped = false;
};

// Score of a candidate correction `c` of the unknown word `w` with similarity
// `x` (both in case form).
int CorrectionScore(const QString& w, const QString& c, double x, bool penaliseBlanks);

IdentifyResult IdentifyMisspellings(const TTwSpeller& speller,
                                    const std::vector<LeftoverWord>& leftover,
                                    const IdentifyOptions& options);

// The unknown words of the last search and their retained corrections
// (UnknownWordList, UnknownWordSuggestions).
IdentifyResult& lastUnknownWords();

// The unknown words whose correction is `word` or a phrase containing it and a
// blank, and the same joined by ";".
QStringList CollectPhrasesWithWord(const IdentifyResult& result, const QString& word,
                                   QString* joined = nullptr);

// --- The two views --------------------------------------------------------------------------

// A dictionary item a correction was found as: its category.
struct CategoryHit {
  QString category;
  int position = -1;  // the category's position in the category tree
  QStringList path;   // category names from the top
};

struct ReviewInput {
  // The categories whose word the correction is (none: outside the dictionary).
  std::function<std::vector<CategoryHit>(const QString& suggestion)> lookup;
  std::function<double(const QString& word)> frequency;
  QStringList phraseWords;  // sorted; empty without the "IN PHRASE" column
  int minFrequency = 1;
};

struct ReviewTreeLine {
  CategoryHit category;
  QString suggestion;
  QString unknown;
  double frequency = 0;
};

struct ReviewGridRow {
  QString word;
  QString suggestion;
  bool inPhrase = false;
  int frequency = 0;
};

struct ReviewLists {
  std::vector<ReviewTreeLine> tree;  // by category position, then text
  std::vector<ReviewGridRow> grid;   // by frequency, highest first
};

ReviewLists BuildReviewLists(const IdentifyResult& result, const ReviewInput& input);

// The words of the phrases of the model (parts of 4 or more characters, not
// excluded and not themselves dictionary items), sorted.
QStringList PhraseWordsOf(const QStringList& expressions, const QStringList& exclusions,
                          const std::function<bool(const QString&)>& isItem);

// --- Performing -----------------------------------------------------------------------------

struct ActionHost {
  // Substitution with journal, replacing without asking.
  std::function<bool(const QString& from, const QString& to)> substitute;
  // Files the word under the path ("" for the top level); false when refused.
  std::function<bool(const QString& word, const QString& path)> categorize;
  std::function<void(const QString& word)> addWord;  // throws on failure
};

struct PerformResult {
  std::vector<UnknownAction> kept;  // failed, in queue order
  std::vector<std::pair<QString, QString>> replacements;
  bool substitutionsAdded = false;
  QStringList errors;
};

// Takes the actions from the last to the first; an action that fails stays.
// REPLACE actions update `autocorrectLines` and are returned as replacements.
PerformResult PerformActions(const std::vector<UnknownAction>& actions,
                             QStringList& autocorrectLines, const ActionHost& host);

// --- Replacing in documents -----------------------------------------------------------------

struct StoredDocument {
  QString text;
  bool richText = false;
  QByteArray rtf;
};

// The project's cases and their document variables, case by case.
class CaseDocuments {
 public:
  virtual ~CaseDocuments() = default;
  virtual void first() = 0;
  virtual void next() = 0;
  virtual bool atEnd() = 0;
  virtual int caseNumber() = 0;
  virtual int caseCount() = 0;
  virtual QStringList variables() = 0;
  virtual StoredDocument read(const QString& variable) = 0;
  // Edits, stores and posts the case; throws on failure.
  virtual void write(const QString& variable, const StoredDocument& document) = 0;
  virtual bool stopped() { return false; }
  virtual void progress(double /*percent*/) {}
};

struct ReplaceReport {
  int changedDocuments = 0;
  QStringList failures;  // "case N, VARIABLE: message"
};

// `text` with every whole-word occurrence of `from` (any letter case) replaced
// by `to` in the case pattern of the occurrence; a pair that differs only in
// case puts `to` as it is. Returns the number of replacements.
int ReplaceWordKeepingCase(QString& text, const QString& from, const QString& to);
// The same over an RTF document; `rtf` is rewritten when something changed.
int ReplaceWordsInRtf(QByteArray& rtf, const std::vector<std::pair<QString, QString>>& pairs);

ReplaceReport ReplaceInDocuments(const std::vector<std::pair<QString, QString>>& pairs,
                                 CaseDocuments& documents);

// --- The replacement list of "Automatic Replacements" ---------------------------------------

struct ReplacementRow {
  QString form;
  QString replacement;
  bool operator==(const ReplacementRow&) const = default;
};

std::vector<ReplacementRow> ReplacementRowsOf(const QStringList& lines);
// "form TAB replacement" of every row with a form, sorted.
QStringList ReplacementLinesOf(const std::vector<ReplacementRow>& rows);

struct ReplacementImport {
  int added = 0;
  int duplicates = 0;
  // Row and imported replacement of each form already listed with another one.
  std::vector<std::pair<int, QString>> conflicts;
};
// Merges the lines of an import file: forms compared without letter case,
// forms added by this import included, so that each form has one row.
ReplacementImport MergeReplacementLines(std::vector<ReplacementRow>& rows,
                                        const QStringList& lines);
// The export file's name: entry 1 ends in ".vprl"; entry 2 keeps a name that
// holds ".tsv" and gives any other the extension ".tab".
QString ReplacementExportName(const QString& fileName, int filterEntry);

}  // namespace vx
