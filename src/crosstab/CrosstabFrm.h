#pragma once
// TCrosstabDlg, the analysis window of the Crosstab page: the crosstab choices
// and the grid CrossGrid that the crosstab core (Crosstab.h) fills. Docked into
// the main window's Crosstab page, or shown as a free window.
#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "crosstab/CrosstabActions.h"

class QAction;
class QComboBox;
class QDrag;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTableView;
class QTableWidget;
class QToolButton;

namespace vx {

class CrosstabSource;
struct CrosstabChoices;

// The services of other windows that the crosstab window's commands use. A
// command whose service is empty stays disabled.
struct CrosstabWindowHooks {
  // The user's right to modify the categorization model.
  std::function<bool()> canEditModel;
  // The keyword-in-context window, undocked, searching the item.
  std::function<void(const QString& item)> keywordInContext;
  // The keyword retrieval window, preset (TForm1.RetrieveCodes).
  std::function<void(const CrosstabRetrievalPreset& preset)> retrieve;
  // Grid output: copy (0 text, 1 HTML, 2 bitmap, 3 selected rows), save, print, report.
  std::function<void(QTableView* grid, int kind)> copyGrid;
  std::function<void(QTableView* grid, const QString& title)> saveGrid;
  std::function<void(QTableView* grid, const QString& title)> printGrid;
  std::function<void(QTableView* grid, const QString& title)> reportGrid;
  // The program's find dialog on the grid.
  std::function<void(QTableView* grid)> findInGrid;
  // After "Remove temporarily": the engine's record-by-category table dropped and
  // the frequency grid refreshed.
  std::function<void()> itemsRemovedTemporarily;
  // The Recompute buttons enabled; the drop panel's and the main window's lists refreshed.
  std::function<void()> enableRecount;
  std::function<void()> dictionaryListsChanged;
  // "Number of decimals": the program's percent decimals.
  std::function<void(int decimals)> setPercentDecimals;
  // "Drag and drop editor...".
  std::function<void()> dragDropEditor;
  // Chart of selected rows, heat map, correspondence analysis, map, chart panel.
  std::function<void(const CrosstabChart& chart)> showChart;
  std::function<void(const CrosstabHeatMap& map)> showHeatMap;
  std::function<void()> showCorrespondence;
  std::function<void()> showMap;
  std::function<void(const QStringList& items, const QString& valueFilter)> displayCharts;
  // The main window's Crosstab page: active, its tab enabled, the Frequencies page shown.
  std::function<bool()> pageIsActive;
  std::function<void(bool enabled)> setPageTabEnabled;
  std::function<void()> showFrequencyPage;
  // "Select values" over `values` with `checked` checked; empty on Cancel.
  std::function<QStringList(const QStringList& values, const QStringList& checked)> selectValues;
};
CrosstabWindowHooks& crosstabWindowHooks();

class TCrosstabDlg : public QWidget {
  Q_OBJECT

 public:
  explicit TCrosstabDlg(QWidget* parent = nullptr);
  ~TCrosstabDlg() override;

  // Where the window reads the run and the engine (the program's by default).
  void setSource(CrosstabSource* source) { source_ = source; }
  CrosstabSource& dataSource() const { return source(); }
  // Shows a modal dialog and returns its result (exec() unless a test drives it).
  std::function<int(QDialog&)> showModal;
  // The main window's recount (TForm1.RecountClick); empty while there is none.
  std::function<void()> recount;

  // Rebuilds "With:" from the chosen independent variables.
  void ResetIndepLists();
  void ResetStatType();
  void CheckCrosstabButtons();
  void RefreshCrossTabButtons();
  bool BigCrosstab();
  void SortTableListChange();
  void SortTableListDropDown();
  void DisplayStatDropDown(bool withResiduals = false);
  void DisplayStatChange();
  void StatTypeChange();
  // "Target specificity...": the value of the crossed variable through the
  // "Target value" dialog; Cancel sets the statistic back to "None".
  void ChooseTargetValue();
  void CrossWhatChange();
  void CrossWithChange();
  void RunCrosstabClick();
  void OneTailClick();
  void TwoTailsClick();
  void FreqClick();
  void isVerticalClick();
  // Computes the table for the current choices and shows it (RunCrosstab).
  void RunCrosstabTable();
  // An empty table (the analysis pages were hidden).
  void ClearGrid();
  // The main window's Crosstab page was shown: a table out of date is computed.
  void PageShown();

  void Attach(QWidget* page);
  void Detach();
  bool docked() const { return docked_; }

  // The current choices as the core reads them.
  CrosstabChoices choices() const;

  // --- Grid actions ---
  // Items of the selected rows (the current row when none is selected), top down.
  QStringList SelectedItems() const;
  QList<int> SelectedRows() const;
  CrosstabMenuInputs MenuInputs() const;
  void PopupMenu2Popup();
  void ToExclusionListClick();
  void ToCategorizationClick();
  void RemoveFromCategorizationClick();
  void KeyWordInContextClick();
  void KeywordRetrievalClick();
  void RemoveTemporarilyClick();
  // Ctrl+Delete: the selected rows' items (or the current row's) leave the row items.
  void CrossGridDeleteItems();
  void CopyClick(int kind);
  void SaveCrossBtnClick();
  void PrintCrossBtnClick();
  void Keep2Click();
  QString PrintTitle() const;
  void AdjustNbDec(int decimals);
  // The selected cells of `grid` (rows in column 0, crossed values as headings)
  // as a preset keyword retrieval on the unit.
  void RetrieveFromGridSelection(const QTableView* grid, int unit);
  // Dragging rows to the dictionaries drop panel: the items as text/plain
  // lines; none when a category is among them.
  QStringList DragItems() const;
  void StartRowDrag();
  // Runs the drag; a move accepted by the drop panel removes the rows.
  std::function<Qt::DropAction(QDrag& drag)> execDrag;
  // Removes the rows whose item is in `items`; the grid's font turns italic.
  void RemoveRows(const QStringList& items);

  // --- Charts and other windows ---
  void ChartRowClick();
  void HeatBtnClick();
  void PCOChartClick();
  void MappingBtn2Click();
  void TopWordsBtnClick();
  void ValueListChange();
  void DisplayCharts();
  void CrossGridSelectionChanged();
  // Deviation table shown modally (tests replace it).
  std::function<void(QDialog& dialog)> showDeviationTable;

  // --- Panels ---
  void SetCrosstabDropPanel(bool show);
  void RightPanelResize();
  void CollapseRightPanel();  // "»"
  void ExpandRightPanel();    // "«"
  void DropPanelResize();
  void CrosstabBarDblClick();
  // Activation: the right panel shown at least collapsed; undocked, the charts,
  // the value filter and the selection are refreshed.
  void FormActivate();

  // The statistic table of the included items against a variable, for the main
  // window's "Keep a maximum of ... items" (rows from grid row 1).
  QList<QStringList> StatisticTable(int statisticItem, const QString& crossWith);

  // Controls, named as their object names.
  QWidget* CrosstabBar = nullptr;
  QToolButton* Recount2 = nullptr;
  QToolButton* ChartRow = nullptr;
  QToolButton* PCOChart = nullptr;
  QToolButton* HeatBtn = nullptr;
  QToolButton* CGrid = nullptr;
  QToolButton* BubbleBtn = nullptr;
  QToolButton* isVertical = nullptr;
  QToolButton* CrossMenu = nullptr;
  QPushButton* RunCrosstab = nullptr;
  QToolButton* MappingBtn2 = nullptr;
  QToolButton* TopWordsBtn = nullptr;
  QComboBox* CrossWith = nullptr;
  QComboBox* DisplayStat = nullptr;
  QComboBox* SortTableList = nullptr;
  QComboBox* StatType = nullptr;
  QLabel* StatLabel = nullptr;
  QLabel* ProbabilityLabel = nullptr;
  QRadioButton* OneTail = nullptr;
  QRadioButton* TwoTails = nullptr;
  QWidget* FreqPanel = nullptr;
  QRadioButton* AbsFreq = nullptr;
  QRadioButton* RelFreq = nullptr;
  QToolButton* SaveCrossBtn = nullptr;
  QToolButton* PrintCrossBtn = nullptr;
  QToolButton* Keep2 = nullptr;
  QComboBox* CrossWhat = nullptr;
  QLabel* DistanceLabel = nullptr;
  QComboBox* DistanceList = nullptr;
  QTableWidget* CrossGrid = nullptr;
  QMenu* PopupMenu2 = nullptr;
  QAction* ToExclusionList1 = nullptr;
  QAction* ToCategorization1 = nullptr;
  QAction* DragDropEditor1 = nullptr;
  QAction* RemoveFromCategorization1 = nullptr;
  QAction* KeyWordInContext1 = nullptr;
  QAction* KeywordRetrieval1 = nullptr;
  QAction* ChartSelectedRows1 = nullptr;
  QAction* RemoveTemporarily1 = nullptr;
  QMenu* CopyToClipboard1 = nullptr;
  QAction* TableAsText1 = nullptr;
  QAction* TableAsHtml1 = nullptr;
  QAction* TableAsBitmap1 = nullptr;
  QAction* SelectedRows1 = nullptr;
  QAction* Find1 = nullptr;
  QMenu* NumberOfDecimals1 = nullptr;
  QAction* DictionaryPanel1 = nullptr;
  QSplitter* GridSplitter = nullptr;
  QWidget* DropPanel2 = nullptr;
  QPushButton* OpenDropPanelBtn = nullptr;
  QWidget* RightPanel = nullptr;
  QWidget* CrossComparison = nullptr;
  QPushButton* CollapseRightBtn = nullptr;  // "»"
  QPushButton* ExpandRightBtn = nullptr;    // "«"
  QComboBox* ValueList = nullptr;
  QLabel* ValueListLabel = nullptr;
  // Value filter of the chart panel ("" = all).
  QString valueFilter;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void fillValueList();
  CrosstabSource& source() const;
  void showTable();
  void sizeColumns();
  void setEntries(QComboBox* box, const QStringList& entries, int keepIndex);
  int statIndex() const;
  bool runButtonShown() const;

  CrosstabSource* source_ = nullptr;
  bool docked_ = false;
  bool updating_ = false;
  int keptWithIndex_ = 1;
  QString combineFirst_, combineSecond_;
  QString variablesSignature_ = QStringLiteral("nil");
  bool variablesChanged_ = false;
  bool resultsPending_ = true;
  QPoint dragStart_;
  bool dragPending_ = false;
  int sortedColumn_ = -1;  // heading clicked to sort, -1 none
  bool sortAscending_ = true;
  int keptRightWidth_ = 300;
  int keptDropWidth_ = 200;
  bool dropDialogClosed_ = false;
};

// The window of this run (null until created).
TCrosstabDlg* CrosstabDlg();

}  // namespace vx
