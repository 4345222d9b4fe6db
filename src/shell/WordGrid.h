#pragma once
// The rules of the word grid that do not need its widget: which popup items
// are enabled, the print title, the items handed to the comparison charts and
// the suggestions panel, the repeat filter of the selection handler, and where
// a search of the find window goes.
#include <QString>
#include <QStringList>

namespace vx {

// True when an item of the active model's item list has exactly this category.
bool IsModelCategoryName(const QString& text);

// What decides the word-grid popup menu.
struct WordGridMenuInputs {
  bool categoryRowSelected = false;  // C: a selected row is a category
  bool currentIsCategory = false;    // K: C and the current row's word is a category name
  int selectedRows = 0;              // n
  bool includedShown = false;        // I
  bool mayModifyModel = true;        // M
  bool modelFileExists = true;       // F
  bool lockInclusion = false;        // LI
  bool lockExclusion = false;        // LE
  bool lemmatizationActive = false;
  bool categorizationActive = false;
  bool includedPageShown = false;
  bool mayExport = true;
};
struct WordGridMenuState {
  bool ToSubstitutionList = false;  // "To categorization dictionary..."
  bool Lemmatizeto1 = false;        // "Lemmatize to..."
  bool Substitutewith1 = false;     // "Substitute with..."
  bool Remove = false;              // "Remove from categorization list"
  bool KeyWordInContext1 = false;   // "Key-Word-In-Context"
  bool Temporarilyremove1 = false;  // "Remove temporarily"
  bool Coderetrieval1 = false;      // "Keyword Retrieval..."
  bool Selectedrows1 = false;       // "Selected rows"
  bool ToRemoveList = false;        // "To exclusion list"
  bool Cooccurrence1 = false;       // "Cooccur with..."
  bool Exportdata1 = false;         // "Export data matrix..."
};
WordGridMenuState WordGridMenu(const WordGridMenuInputs& in);

// "%s words sorted by %s": the shown list ("Included", "Leftover") and the
// sorted column's heading, or the word-sort choice, in lower case.
QString WordGridPrintTitle(int shownList, const QString& sortedHeading, const QString& sortChoice);

// The words of the selected rows, each preceded by character 31.
QString ComparisonItemsText(const QStringList& words);
// Read by the comparison charts and the suggestions panel.
QString& ComparisonItems();
QString& SuggestionItems();

// The words handed to the suggestions panel, joined by character 31. While
// Included is shown with categorization active, each selected category stands
// for itself, its model items without "*", the run's words matching its items
// with "*", and, while the results are out of date, the names of the tree
// items below its top-level item; otherwise the words as they are.
QString SuggestionWords(const QStringList& selected, bool expandCategories, bool resultsOutOfDate);

// The selection handler ignores a change of the same rows within 100 ms.
class SelectionRepeatFilter {
 public:
  // True when the change is to be handled; remembers top and bottom.
  bool accept(int top, int bottom, qint64 nowMs);
  // The time the last handled change ended.
  void handled(qint64 nowMs) { lastMs_ = nowMs; }

 private:
  int top_ = -1, bottom_ = -1;
  qint64 lastMs_ = -1000000;
};

// Where the find window's search goes, by its tag.
enum class FindTargetKind { None, Grid, Tree, ListBox };
struct FindTarget {
  FindTargetKind kind = FindTargetKind::None;
  bool allColumns = false;
  const char* control = "";  // the target control's name
};
FindTarget FindTargetOf(int tag);

}  // namespace vx
