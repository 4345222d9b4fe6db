#pragma once
// TCompareMatrixDlg: a matrix comparison shown in the " Contrast" page of the
// "Cooccurrences" window. Left: the item grid or the pair grid with the search box;
// middle: the company of the selection as a chart or a table, above the rates per
// 10,000 words; right: the units where a clicked bar's items meet.
#include <QWidget>
#include <functional>

#include "cooccurrence/MatrixComparison.h"
#include "cooccurrence/UnitHits.h"

class QAction;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QStandardItemModel;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QToolButton;

namespace vx {

// What the window reaches outside its subsystem; an empty member disables its command.
struct CompareMatrixLinks {
  // The program's chart saver (SaveChartToDisk).
  std::function<void(QWidget* chart)> saveChart;
  // The chart palette dialog on a chart; the series take the chosen colours.
  std::function<void(QChartView* chart)> setPalette;
  // The theme's colours on the window and on the toggle buttons.
  std::function<void(QWidget* form)> applyTheme;
};
CompareMatrixLinks& compareMatrixLinks();

class TCompareMatrixDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TCompareMatrixDlg(QWidget* parent = nullptr);
  ~TCompareMatrixDlg() override;

  void Attach(QWidget* page);
  void Detach();
  bool isDocked() const { return docked_; }
  bool isItemsView() const;
  // After every comparison: grids refilled, headings, the view's first row drawn.
  void AdjustDisplay();
  // The result of the selection in the visible grid, then the rates.
  void PlotSelectedRows();
  void ShowRows(int max);
  void ShowCells();
  void ShowRates();
  void TableToChart(const QString& selection);
  // A bar of chart 1 (company) or 2 (rates): series 0 or 1, bar index.
  void BarClick(int chart, int series, int index);
  void ShowHits();
  void SearchClick();
  void FilterPairs(bool on);
  void FilterBtnClick();
  void ToggleSidePanel();

  // Results, for the exports and tests.
  const CompanyTable& companyTable() const { return table_; }
  const std::vector<PairStatistic>& pairRows() const { return pairRows_; }
  QString selection() const { return selection_; }
  QString clickedItem() const { return clickedItem_; }
  int clickedGroup() const { return clickedGroup_; }
  const std::vector<UnitHit>& hits() const { return hits_; }
  QString hitTitle() const;
  QString hitStatus() const;
  QString chartTitle(int chart) const;
  // Bars of a chart: labels (categories) and the values of each series.
  QStringList barLabels(int chart) const;
  std::vector<double> barValues(int chart, int series) const;
  QColor barColor(int chart, int series, int index) const;
  // Bottom axis range of the company chart and the separator lines drawn.
  std::pair<double, double> axisRange(int chart) const;
  int separatorLines() const;

  QRadioButton* isItem;
  QRadioButton* isCell;
  QWidget* CompareBar;
  QToolButton* CompareMatrixBtn;
  QMenu* ComparisonMenu;
  QAction* SubgroupItem;
  QAction* ExternalItem;
  QAction* SaveItem;
  QAction* SettingsItem;
  QWidget* SidePanel;
  QToolButton* FindCellBtn;
  QToolButton* CopyGridBtn;
  QTableView* AGrid;
  QTableView* CGrid;
  QLineEdit* SearchExp;
  QToolButton* SearchFilterBtn;
  QToolButton* LeftKeep;
  QToolButton* LeftSave;
  QToolButton* LeftPrint;
  QWidget* SelectionBar;
  QSpinBox* MaxWords;
  QComboBox* cbSelection;
  QToolButton* FilterBtn;
  QToolButton* SortBtn;
  QTabWidget* ANotebook;
  QChartView* Chart1;
  QTableView* BGrid;
  QToolButton* MiddleCopy;
  QToolButton* MiddleSave;
  QToolButton* MiddlePrint;
  QToolButton* MiddleKeep;
  QToolButton* MiddlePalette;
  QChartView* Chart2;
  QToolButton* RateCopy;
  QToolButton* RateSave;
  QToolButton* RatePrint;
  QToolButton* RateKeep;
  QToolButton* RatePalette;
  QLabel* HitToolBar;
  QToolButton* HitKeep;
  QToolButton* HitSave;
  QToolButton* HitPrint;
  QTableView* HitGrid;
  QLabel* Panel5;

  // Exports of each panel.
  void AppendGridToReport(QTableView* grid, const QString& title);
  void AppendChartToReport(QChartView* chart);
  void SaveGrid(QTableView* grid, const QString& title);
  void PrintGrid(QTableView* grid, const QString& title);
  void PrintChart(QChartView* chart);
  QString ChartAsText(int chart) const;
  QTableView* visibleGrid() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildLeft(QWidget* side);
  void buildMiddle(QWidget* side);
  void buildRight(QWidget* side);
  QMenu* copyMenu(int chart);
  void fillItemGrid();
  void fillPairGrid();
  void fillTable();
  void drawRates(const QStringList& items);
  void restoreClickedColor();
  void applyProportions();
  void rememberProportions();
  void listHits(const QString& clicked, const QStringList& others, int group);

  QStandardItemModel* aModel_;
  QStandardItemModel* cModel_;
  QSortFilterProxyModel* cFilter_;
  QStandardItemModel* bModel_;
  QStandardItemModel* hitModel_;
  QSplitter* columns_;
  QSplitter* middle_;
  CompanyTable table_;
  std::vector<PairStatistic> pairRows_;
  QString selection_;
  QStringList rateItems_;
  QString clickedItem_;
  int clickedGroup_ = -1;
  int clickedChart_ = 0, clickedSeries_ = -1, clickedIndex_ = -1;
  std::vector<UnitHit> hits_;
  UnitHitOptions hitOptions_;
  bool listing_ = false;
  bool ready_ = false;
  bool docked_ = false;
  bool firstActivation_ = true;
  double shares_[3] = {0.3, 0.4, 0.3};
  double rateShare_ = 0.35;
  int separators_ = 0;
};

// The window kept for the run (null before the first comparison).
TCompareMatrixDlg* CompareMatrixDlg();
TCompareMatrixDlg* CreateCompareMatrixDlg();
// The " Contrast" page shown: the comparison again when docked and not done, else
// the comparison choice.
void ShowContrastPage(QWidget* page);
// After a comparison: the window made and docked in the contrast page, then filled.
void ShowComparisonResults();

}  // namespace vx
