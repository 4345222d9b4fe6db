#pragma once
// Routines that the main window and the result windows share: find-next in
// grids, trees and lists for the find window, the selected words of a grid or
// tree as text, consistency checks of the Text Processing settings, the
// recent-models list, and small window and text helpers. The widget-bound
// ones (caption widths, bringing the window to the front) are in MainHelpersFrm.
#include <QAbstractItemModel>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vx {

class CategoryItem;
class CategoryTree;

// --- Find-next ---------------------------------------------------------------------------

// The find window's check boxes.
struct FindOptions {
  bool startOfString = false;  // isStartOfString
  bool wholeWord = false;      // isWholeWord
};
FindOptions& findOptions();

// True when `text` matches `search` (already upper-cased when not case
// sensitive). "_" counts as a blank in both; only the first occurrence is judged.
bool MatchesFindText(const QString& search, const QString& text, bool caseSensitive,
                     const FindOptions& options = findOptions());

// The next index after `current` whose entry matches, wrapping to 0 and ending
// with `current` itself; -1 when none. `current` -1: from the first entry.
int FindNextIndex(int count, int current, const std::function<bool(int index)>& matches);

// The next data row of `model` matching in column 0 (or any column), after
// `currentRow`; shows "Not found!" and returns -1 when none matches.
int FindNextInGrid(const QString& search, const QAbstractItemModel& model, int currentRow,
                   bool caseSensitive, bool allColumns);
// The same over the items of a tree (in tree order) or a list box.
int FindNextInTexts(const QString& search, const QStringList& texts, int current,
                    bool caseSensitive);

// The search text of the find window as the searches take it: trimmed, and
// upper-cased unless both the window's and the main window's case options are on.
QString PrepareFindText(const QString& text, bool windowCaseSensitive, bool caseSensitive);

// --- Trees and selections ------------------------------------------------------------------

// One tree item in tree order: its text and its parent's position (-1: top level).
struct TreeNodeText {
  QString text;
  int parent = -1;
};
struct TreeFilterResult {
  std::vector<bool> visible;
  bool found = false;  // false: the filter's edit turns red and every item shows
};
// Items containing the filter text (upper-cased, trimmed) show with their
// ancestors; an empty filter or one found nowhere shows every item.
TreeFilterResult FilterTreeByText(const QString& filter, const std::vector<TreeNodeText>& nodes);

// "\" for no item or a top-level item, else the parent's full path.
QString GetParentCategoryPath(const CategoryItem* item);

// One tree item for the selection routines.
struct SelectedTreeItem {
  QString text;
  int level = 0;
  bool selected = false;
  bool checked = false;
};
// Names of the selected second-level items joined by ";" (text before " ("
// made a name); without one, the name of the selected item (`selectedIndex`).
QString GetSelectedCategoryNames(const std::vector<SelectedTreeItem>& items, int selectedIndex);

// The first cells of the selected data rows of a grid.
struct GridSelection {
  QStringList selectedTexts;  // first cells of the selected rows, in row order
  QString currentText;        // first cell of the current data row ("" when none)
  bool hasCurrentRow = false;
};
// True when a selected first cell is a category of the active model; only for
// the crosstab grid or the word grid while its Included page shows.
bool IsCategoryRowSelected(const QStringList& selectedTexts, bool gridQualifies);
// Trimmed first cells of the selected rows joined by `separator` (the current
// row's when none is selected); blanks become "_" for the phrase grid.
QString GetSelectedRowsText(const GridSelection& selection, const QString& separator,
                            bool phraseGrid);
// Words and category names of a selection joined by `separator`. Raw first
// cells (repeats kept) for the word and crosstab grids, otherwise names made
// with MakeVariableName, each once; then the tree's checked or selected items
// holding "(" (never the first item), each once.
QString GetSelectedItemsText(const QStringList& gridTexts, bool rawGridTexts,
                             const std::vector<SelectedTreeItem>* tree, const QString& separator);

// --- Settings checks and lists ---------------------------------------------------------------

// Resolves conflicting stemming, lemmatization and n-gram choices with a warning.
void CheckStemmingConflicts();
// The differences between a stored settings signature and the current
// settings, one line each; `comparable` false when the level of analysis
// differs. With `show`, the lines are shown under a warning heading.
QStringList CompareNormSettings(const QString& stored, bool& comparable, bool show);
// Captions of entries 0 and 4 of the word-sort list for the shown list.
QStringList SortListCaptions(int shownList);
// The recent categorization models, newest first.
QStringList& RecentModels();
// CurrentModelFile to the top of RecentModels; the reopen menus are rebuilt
// through `rebuildMenus` when given.
void AddModelToRecentList(const std::function<void()>& rebuildMenus = {});

// --- Window, system and text -----------------------------------------------------------------

// Left edge of the main window put back on its monitor (normal state).
int KeepOnMonitorLeft(int windowLeft, const QRect& monitor);
// Index of the monitor the main window belongs to: 1 when the program file's
// name is all upper case (and a second monitor exists), else 0.
int MainMonitorIndex(const QString& programFileName, int monitorCount);
bool IsInternetConnected();
bool IsRunningUnderWine();
bool CtrlKeyDown();
// The maker's report program; it does not run on this platform.
bool IsReportProgramOpen();
void CloseReportProgram();
// True when the report program is (still) open after asking to close it.
bool AskCloseReportProgram();
// "&&" stands for "&"; every other "&" is dropped.
QString StripAccelerators(const QString& caption);
// The output log (silhouette lines of the co-occurrence windows).
QString& OutputLog();
void ClearOutputLog();
void AddOutputLine(const QString& line);

}  // namespace vx
