#pragma once
// TCoocMatrixDlg, "Item x Item Cooccurrences": chosen target items in the columns
// against every other included item in the rows, with the units where a pair
// meets ("Segments") and charts of the pair across a variable ("Comparisons").
// Docked as the matrix page of the "Cooccurrences" window, or floating over the
// main window.
#include <QWidget>
#include <functional>
#include <memory>

#include "cooccurrence/ItemMatrix.h"
#include "cooccurrence/UnitHits.h"

class QAction;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QMenu;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QToolButton;

namespace vx {

class KeywordMemo;

// What the window reaches outside its subsystem; an empty member disables its command.
struct CoocMatrixLinks {
  // Case texts for the segments page (the work table of the last run).
  std::function<std::unique_ptr<UnitTextSource>()> unitTexts;
  // The bubble chart window for a table (row 0 headings, column 0 row names).
  std::function<void(const std::vector<QStringList>& table, const QString& title)> showBubbles;
  // The chart window for selected cells: table, title, left axis title.
  std::function<void(const std::vector<QStringList>& table, const QString& title,
                     const QString& axisTitle)>
      showChart;
  // The program's grid printing with a title.
  std::function<void(QTableView* grid, const QString& title)> printGrid;
  // Word frequencies of a grid column.
  std::function<void(QTableView* grid, const QString& column)> wordFrequencies;
  // The main window leaves its crosstab page before the window floats over it.
  std::function<void()> leaveCrosstabPage;
  // Shows the floating window modally (the main window's command).
  std::function<void(QWidget* window)> showModal;
  // The date grouping dialog: the chosen type, -1 on Cancel.
  std::function<int(int current)> chooseDateGrouping;
  // "CHARTING" value of a variable in the project options (empty when none).
  std::function<QString(const QString& variable)> chartSetting;
  // The program's Find window searching this grid's row names.
  std::function<void(QTableView* grid)> findInGrid;
};
CoocMatrixLinks& coocMatrixLinks();

// The hits of `units` with the "Retrieving hits" progress (at most every 0.5 s) and Stop,
// the project window's data controls detached meanwhile.
std::vector<UnitHit> ListUnitHitsWithProgress(const std::vector<LocationKey>& units,
                                              UnitHitOptions options, UnitTextSource& source);

class TCoocMatrixDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TCoocMatrixDlg(QWidget* parent = nullptr);
  ~TCoocMatrixDlg() override;

  void Execute(const QString& items);
  void GetCoocMatrix();
  void Attach(QWidget* host);
  void Detach();
  bool isDocked() const { return docked_; }
  void RefreshButtons();
  // Grid cells: column 0 holds the row names, row 0 the targets.
  QString cell(int column, int row) const;
  int columnCount() const;
  int rowCount() const;
  void SelectCell(int column, int row);
  void SortByColumn(int column);
  void SortOnDictionaryOrder();
  // A heading or row name dragged from one cell and dropped on another.
  bool DragDrop(int fromColumn, int fromRow, int toColumn, int toRow);
  void MoveRowsToColumns();
  void MoveColumnsToRows();
  void RemoveSelectedRows();
  void RemoveSelectedColumns();
  void ChartSelectedCells();
  void ShowBubbles(bool selectedOnly);
  void CopyGrid(bool selectedOnly);
  void AppendToReport();
  void FirstActivation();
  // Pages.
  void ShowHits(int column, int row);
  void HitSelected(int hitRow);
  void ShowFreq(int column, int row);
  void ShowBarChart(int chart);
  const MatrixLayout& layout() const { return layout_; }
  const OccurrenceCounts& counts() const { return counts_; }
  const std::vector<UnitHit>& hits() const { return hits_; }
  const std::vector<ComparisonBar>& bars(int chart) const { return bars_[chart == 2 ? 1 : 0]; }
  // "Palette..." of a comparison chart's menu: the chart palette dialog on that chart.
  void ChoosePalette(int chart);
  int chartPalette(int chart) const { return palette_[chart == 2 ? 1 : 0]; }
  bool colorEachBar(int chart) const { return colorEach_[chart == 2 ? 1 : 0]; }

  // Frame.
  QComboBox* StatList;
  QComboBox* DistanceList;
  QToolButton* Keep2;
  QToolButton* SaveCrossBtn;
  QToolButton* PrintCrossBtn;
  QToolButton* BubbleBtn;
  QToolButton* ChartRow;
  QToolButton* isVertical;
  QToolButton* MainMenuBtn;
  QLabel* StaticText1;
  QTableView* Agrid;
  QLabel* Panel2b;
  QTabWidget* Notebook;
  QMenu* GridPopup;
  QMenu* BubbleMenu;
  QAction* ChartSelected;
  QAction* BubbleEntire;
  QAction* BubbleSelected;
  QAction* RowsAsColumns;
  QAction* ColumnsAsRows;
  QAction* RemoveRows;
  QAction* RemoveColumns;
  QAction* CopyEntire;
  QAction* CopySelected;
  QAction* DictionaryOrder;
  QAction* Find1;  // "Find..."
  // "Segments".
  QLabel* Panel2;
  QToolButton* WordCloudBtn;
  QTableView* HitGrid;
  KeywordMemo* RecMemo;
  // "Comparisons".
  QWidget* TopChartToolbar;
  QWidget* MiddleChartToolbar;
  QToolButton* isLineChart;
  QToolButton* isHBar;
  QToolButton* isVbar;
  QToolButton* isLineChart2;
  QToolButton* isHBar2;
  QToolButton* isVBar2;
  QComboBox* IndepList;
  QComboBox* TheStat;
  QComboBox* IndepList2;
  QComboBox* TheStat2;
  QChartView* Chart1;
  QChartView* Chart2;
  QToolButton* ChartMenu1;
  QToolButton* ChartMenu2;
  // The chart menu of one chart (1 or 2): copies, file, report.
  QMenu* ChartMenu(int chart);
  QString ChartTable(int chart) const;
  void AppendChartToReport(int chart);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildFrame();
  void buildSegments(QWidget* page);
  void buildComparisons(QWidget* page);
  void fillGrid();
  void writeCells();
  void sizeColumns();
  void cellSelected();
  void applyChartType(int chart, char type);
  void variableChosen(int chart);
  QStringList selectedRowNames() const;
  QStringList selectedColumnNames() const;
  std::vector<QStringList> tableOf(bool selectedOnly) const;

  QStandardItemModel* grid_;
  QStandardItemModel* hitModel_;
  MatrixLayout layout_;
  OccurrenceCounts counts_;
  UnitHitOptions hitOptions_;
  std::vector<UnitHit> hits_;
  RecordCountTable recordCounts_;
  std::vector<ComparisonBar> bars_[2];
  int dateGrouping_[2] = {-1, -1};
  int palette_[2] = {1, 1};  // chart palette index (0: the custom colours)
  bool colorEach_[2] = {true, true};
  class ChartPalette;
  std::unique_ptr<ChartPalette> paletteTargets_[2];
  QString columnItem_, rowItem_;
  int lastSorted_ = -1;
  Qt::SortOrder lastOrder_ = Qt::DescendingOrder;
  int pressColumn_ = -1, pressRow_ = -1;
  bool loadingHits_ = false;
  bool docked_ = false;
  bool firstActivation_ = true;
  bool dropping_ = false;
  QRect floatingGeometry_;
};

// The window kept for the run (null before it is made).
TCoocMatrixDlg* CoocMatrixDlg();
TCoocMatrixDlg* CreateCoocMatrixDlg();
// The matrix page of the "Cooccurrences" window: the window docked there and executed
// for the selection (names each followed by character 31).
void ShowCoocMatrixPage(QWidget* page, const QString& selection);
// The main window's "Cooccur with...": the words (joined by character 31) in the window
// floating over the main window, shown modally, then docked again in the
// "Cooccurrences" window's matrix page.
void CooccurWith(const QString& words);

}  // namespace vx
