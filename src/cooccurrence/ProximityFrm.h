#pragma once
// THDProximityDlg, "Proximity plot": the proximity page of the "Cooccurrences"
// window. For checked target items, the other items ranked by their similarity in
// the last computation's pair table, as horizontal bars and as a table.
#include <QElapsedTimer>
#include <QWidget>
#include <memory>

#include "cooccurrence/Proximity.h"

class QAction;
class QChartView;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QStandardItemModel;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace vx {

class THDProximityDlg : public QWidget {
  Q_OBJECT
 public:
  explicit THDProximityDlg(QWidget* parent = nullptr);
  ~THDProximityDlg() override;

  void Attach(QWidget* host);
  void ResetVarList();
  void FillCoocGrid();
  void CreatePlotClick();
  void SelectBest();
  // Checked entries.
  QStringList targets() const;
  QStringList checkedItems() const;
  void setTargetChecked(const QString& item, bool checked);
  void setItemChecked(const QString& item, bool checked);
  // A click on the bar of `item` in the series of `target`.
  void BarClick(const QString& target, const QString& item, Qt::MouseButton button, bool ctrl);
  void Retrieve();
  void ChooseSelection();  // the "Item Selection" dialog
  // Chart modes: 1 side by side, 2 stacked, 3 stacked to 100 %, 4 dual.
  int chartMode() const { return mode_; }
  void setChartMode(int mode);
  void TableRowChanged(int row);
  // The remembered targets text (";" on both sides) for the next showing of the page.
  const QString& rememberedTargets() const { return remembered_; }
  const ProximityPlot& plot() const { return plot_; }
  const std::vector<ProximityRow>& rows() const { return rows_; }
  // The item label marked by the last bar click (">>> " + item), empty when none.
  QString markedLabel() const;

  QComboBox* TargetList;
  QListWidget* KeywordList;
  QWidget* KeywordPanel;
  QTabWidget* PageControl;
  QChartView* Chart1;
  QTableWidget* CoocGrid;
  QLabel* InfoPanel;
  QToolButton* isVbar;
  QToolButton* isStacked;
  QToolButton* isStacked100;
  QToolButton* isDual;
  QToolButton* IsAlpha;
  QToolButton* CreatePlot;  // "Seach text for keywords"
  QToolButton* SelectBtn;
  QToolButton* CopyChartBtn;
  QToolButton* Keep2Btn;
  QToolButton* SaveChartBtn;
  QToolButton* PrintChartBtn;
  QToolButton* PaletteBtn;  // the chart palette dialog on the plot
  QToolButton* EditBtn;     // the chart editor on the plot
  int paletteIndex() const { return palette_; }
  QMenu* BarMenu;
  QAction* Remove1;
  QAction* MovetoTarget1;
  QAction* Remove2;
  QAction* ReplaceTarget1;
  QAction* Retrieve1;
  // Automatic selection: N, across all targets or per target, manual.
  int selectCount = 30;
  bool acrossAll = true;
  bool manual = false;

 private:
  void drawChart();
  void highlightBar(const QString& target, const QString& item);
  void stepAxis();
  QString tableText() const;
  QStandardItemModel* targetModel_;
  std::vector<ProximityRow> rows_;
  ProximityPlot plot_;
  int mode_ = 1;
  int palette_ = 1;
  class PlotPalette;
  std::unique_ptr<PlotPalette> paletteTarget_;
  QString remembered_;
  QString clickedTarget_, clickedItem_;
  QElapsedTimer lastClick_;
  bool updating_ = false;
};

THDProximityDlg* HDProximityDlg();
// The proximity page of the "Cooccurrences" window: the window docked there, its lists
// refilled, the remembered targets checked (the first entry when none), the best items
// selected.
void ShowProximityPage(QWidget* page);

}  // namespace vx
