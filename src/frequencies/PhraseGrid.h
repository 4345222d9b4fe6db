#pragma once
// What the phrase window does with the phrases it shows, without its widgets:
// the grid menu's enabling, the exclusion list and the hidden phrases, the
// records of a phrase, the suggestion lines of a selection, and the phrases as
// categories of a temporary dictionary.
//
// Grid rows are PhraseSearch::Rows (index 0 is grid row 1); cell 0 is the phrase.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "run/TemporaryAnalysis.h"
#include "services/StringList.h"

namespace vx {

class PhraseSearch;

// --- Grid menu -------------------------------------------------------------------------------

struct PhraseGridMenuInputs {
  bool rowsSelected = false;
  bool mayModifyModel = true;  // right "Modify categorization model items"
  bool lockInclusion = false;
  bool lockExclusion = false;
  bool modelFileExists = false;
  bool addWordsAvailable = false;  // the Add Words / Categories dialog is there
  bool kwicAvailable = false;
  bool retrievalAvailable = false;
};

struct PhraseGridMenuState {
  bool ToExclusion = false, ToIgnore = true, ToCategorization = false;
  bool Kwic = false, Retrieval = false, SelectedRows = false;
  bool Copy = true, Find = true;
};
PhraseGridMenuState PhraseGridMenu(const PhraseGridMenuInputs& in);

// The inputs the program's state gives (rights, locks, model file); the caller adds the
// selection and the windows that exist.
PhraseGridMenuInputs PhraseModelRights();

// --- Grid actions ----------------------------------------------------------------------------

// The phrases of the rows (indexes into Rows), in the order given.
QStringList PhrasesOfRows(const PhraseSearch& search, const QList<int>& rows);
// Removes the rows (any order, duplicates allowed).
void RemovePhraseRows(PhraseSearch& search, QList<int> rows);
// Index into Rows of the row showing exactly that phrase, -1 when none.
int PhraseRowOf(const PhraseSearch& search, const QString& phrase);

// "To exclusion list": the phrases with "_" between their words go to the exclusion list
// as one journal entry (entries already there are skipped), the rows leave the grid and
// the model is told. Returns the number of entries added.
int PhrasesToExclusionList(PhraseSearch& search, const QList<int>& rows);

// The hidden phrases may take a phrase while their text (items joined by line breaks) is
// at most this many bytes in UTF-8.
inline constexpr int kHiddenPhrasesLimit = 31999;
inline const QString kHiddenPhrasesLimitMessage = QStringLiteral(
    "You have reached the current limit in the number of phrases that may be hidden.");
// "To list of phrases to ignore": from the last row to the first, each phrase goes to the
// hidden phrases and its row leaves the grid while the limit allows; the others stay.
// True when the limit kept some row.
bool HidePhraseRows(PhraseSearch& search, const QList<int>& rows);
int HiddenPhrasesSize(const TStringList& list);

// The hidden phrases as the project's options file keeps them: joined by character 31,
// a phrase holding a double quote or character 31 between double quotes with inner
// quotes doubled.
QString HiddenPhrasesToText(const TStringList& list);
void HiddenPhrasesFromText(const QString& text, TStringList& list);

// Adds to the FoundPhrases item of the phrase the record numbers of its "hits.pos" line
// (work folder): the line at the item's position when it is the phrase's, else the first
// line that is. Items that are not numbers are skipped.
void GetPhraseRecords(PhraseSearch& search, const QString& phrase);

// A heading click: column 0 as text without regard to case, the others as numbers (a
// trailing "%" ignored); the last column as text when the grid has more than 6 columns and
// lastAsText ("Show highest class").
void SortPhraseRows(PhraseSearch& search, int column, bool ascending, bool lastAsText);

// Drags carry the phrases one per line.
QString PhraseDragText(const QStringList& phrases);

// --- Suggestions -----------------------------------------------------------------------------

struct PhraseOverlapOptions {
  bool partialOverlaps = false;  // "Display partial overlaps"
  double minR = 0.4;             // similarity for word-vector lines
};

// Keeps the lines of "Hits.sec" with an index by phrase, read once per file version.
class PhraseSectionIndex {
 public:
  // False when the file is missing; the index is reloaded only when the file changed.
  bool load(const QString& fileName, int maxLines);
  const QStringList& lines() const { return lines_; }
  const QStringList& phrases() const { return phrases_; }  // text before the first TAB

 private:
  QString file_;
  qint64 size_ = -1;
  qint64 modified_ = -1;
  QStringList lines_, phrases_;
};
PhraseSectionIndex& phraseSectionIndex();

// Suggestion lines for the selection (character 31 before each selected phrase): a letter,
// a TAB and the item text, from the lines of "Hits.sec" (without word-vector lines).
QStringList GetPhraseOverlaps(const QString& selection, const QStringList& hitLines,
                              const PhraseOverlapOptions& options);
// The tree headings of the letters B to G.
QString SuggestionHeading(QChar letter);

// The suggestions tree of the lines: the root is the first line's item (the target, or the
// first line found when the target has none); headings in the order of the lines, the
// related phrases first. Lines after the first whose phrase is hidden are dropped; an item
// for which `leaveOut` holds (its text before " (") gets no entry.
struct SuggestionGroup {
  QChar letter;
  QString heading;
  QStringList items;
};
struct SuggestionTree {
  QString root;
  QList<SuggestionGroup> groups;
};
SuggestionTree BuildSuggestionTree(const QStringList& lines, const TStringList& hidden,
                                   const std::function<bool(const QString&)>& leaveOut);

// The bracketed count of a tree item ("CITY HALL  (3)" -> 3); -1 when the bracket holds no
// integer ("(2 / 7)") or there is none.
int SuggestionCount(const QString& text);
// The phrase of a suggestion item: the trimmed text before the first "(".
QString SuggestionPhrase(const QString& text);

// --- Phrases as categories -------------------------------------------------------------------

struct PhraseCategoryOptions {
  bool removeBelow = true;  // "Remove phrases with:"
  bool byFrequency = true;  // else "case occurrence less than:"
  int threshold = 30;       // MinStat2
  bool saveDict = false;    // "Save into a new dictionary:"
  bool allPhrases = true;   // "All phrases", else "All items meeting the above criteria"
};
// Phrase category lines ("A_B<TAB>A_B<TAB>1") of the rows reaching the thresholds.
QStringList PhraseCategoryLines(const PhraseSearch& search, const PhraseCategoryOptions& o);
// The category tree lines of a saved phrase model.
QStringList PhraseModelTreeLines(const PhraseSearch& search, const QStringList& categoryLines,
                                 bool allPhrases);
// Saves the main window's model with the tree lines in place of its category tree, then
// puts its own tree back (also when the save fails). True when written.
bool SavePhraseModel(const QString& fileName, const QStringList& treeLines);

// A run on the phrases as categories: a phrase analysis (run mode 1) on a temporary
// engine instance; leaving the scope goes back to the main instance.
class PhraseAnalysisScope : public TemporaryAnalysisScope {
 public:
  explicit PhraseAnalysisScope(const QStringList& categoryLines)
      : TemporaryAnalysisScope({categoryLines, {}, kPhraseAnalysisMode, true}) {}
};

// The model file for a typed name: only its base name, in the models folder, ".vmodel".
QString PhraseModelFile(const QString& modelsFolder, const QString& typedName);

}  // namespace vx
