#pragma once
// The word grid of the Frequencies page: a table view over wordGridModel()
// that draws, sorts, selects, reacts to keys and offers its popup menu.
#include <QElapsedTimer>
#include <QTableView>
#include <functional>
#include <map>
#include <vector>

#include "shell/WordGrid.h"

class QAction;
class QMenu;

namespace vx {

class TWordGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TWordGrid(QWidget* parent = nullptr);

  // The popup menu PopupMenu1 and its items (form-file names).
  QMenu* PopupMenu1 = nullptr;
  QAction* ToSubstitutionList = nullptr;
  QAction* Lemmatizeto1 = nullptr;
  QAction* Substitutewith1 = nullptr;
  QAction* Remove = nullptr;
  QAction* KeyWordInContext1 = nullptr;
  QAction* Temporarilyremove1 = nullptr;
  QAction* Coderetrieval1 = nullptr;
  QAction* ToRemoveList = nullptr;
  QAction* Cooccurrence1 = nullptr;
  QAction* Exportdata1 = nullptr;
  QAction* able2 = nullptr;             // "Table as text"
  QAction* tableasHTML1 = nullptr;      // "Table as HTML"
  QAction* Selectedrows1 = nullptr;     // "Selected rows"
  QAction* Dictionaryorder1 = nullptr;  // "Special sort" > "Dictionary order"
  QAction* Wordending1 = nullptr;       // "Special sort" > "Word ending"
  QAction* Find1 = nullptr;             // "Find..."
  QAction* Keep1 = nullptr;             // "Append to report"
  QAction* Dictionarypanel1 = nullptr;  // "Dictionary panel"

  // Guideline mode (the FGrid button): banded rows, selection in blue.
  void setGuidelines(bool on);
  bool guidelines() const;

  // Row numbers of the selected rows, ascending.
  QList<int> selectedRowNumbers() const;
  QStringList selectedWords() const;
  int lastClickedRow() const { return lastClickedRow_; }
  // After a drop of rows on the dictionaries panel no row counts as clicked.
  void forgetLastClickedRow() { lastClickedRow_ = -1; }
  bool sorting() const { return sorting_; }

  // Handlers (event names of the grid).
  void WordGridClickCell(int row, int column, bool ctrl);
  void WordGridSelectionChanged(int top, int bottom);
  // Ctrl+Del; true when the key was used.
  bool WordGridKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void PopupMenu1Popup();
  // Sorting by a column, as a heading click does (second click reverses).
  void WordGridClickSort(int column);
  void Dictionaryorder1Click();
  void Wordending1Click();

  // What the popup enabling needs from the windows around the grid.
  struct Context {
    std::function<bool()> includedPageShown;  // Notebook shows PageIncluded
    std::function<bool()> mayModifyModel;     // project right
    std::function<bool()> mayExport;          // project right
    std::function<bool()> modelFileExists;    // when the page was last changed
    std::function<bool()> lockInclusion;      // model information locks
    std::function<bool()> lockExclusion;
    std::function<bool()> pageChangeInProgress;              // the main window changes page
    std::function<void(const QString& caption)> setCaption;  // main window caption
    std::function<void()> sorted;                            // SortWordList font grey
    // After a handled selection change (comparisons, suggestions, definition).
    std::function<void(const QStringList& words)> selectionHandled;
    // Word-grid popup commands by item name; an item without one is disabled.
    std::map<QString, std::function<void()>> actions;
  };
  Context context;
  // Names of the popup items whose command comes from context.actions.
  QStringList routedItemNames() const;

 Q_SIGNALS:
  void selectionHandled(const QStringList& words);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  void buildMenu();
  std::vector<std::pair<QString, QAction*>> routed_;  // items whose command comes from context
  int lastClickedRow_ = -1;
  bool selectionRunning_ = false;
  bool sorting_ = false;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
  SelectionRepeatFilter repeatFilter_;
  QElapsedTimer clock_;
};

}  // namespace vx
