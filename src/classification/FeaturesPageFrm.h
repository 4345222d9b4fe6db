// The "Select Features" page: the feature grid with its class filter and check
// column, the bar chart of the current feature, and the selection commands.
#pragma once

#include <QWidget>
#include <functional>

#include "classification/FeatureSelection.h"

class QAction;
class QCheckBox;
class QMenu;
class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;
class QToolButton;

QT_FORWARD_DECLARE_CLASS(QChartView)

namespace vx {

class TSelectFeaturesDlg;

class TFeaturesPage : public QWidget {
 public:
  explicit TFeaturesPage(FeatureSelection& selection, QWidget* parent = nullptr);
  ~TFeaturesPage() override;

  // After a run filled the selection: class list, grid order, chart, count.
  void Refill();
  void ShowSelectionCount();
  // The weighting choice of the Learn & Test page.
  void isIDFChange(int choice);
  // Shows the selection dialog; replaced by tests that answer it.
  std::function<bool(TSelectFeaturesDlg&)> ExecDialog;
  // Called when the selection or the weights change what learning would use.
  std::function<void()> SelectionChanged;

  void SelectBtnClick();
  void BaseStatChange(int index);
  void isPosOnlyClick(bool on);
  void ClassListChange(int index);
  void FeatureGridSelectCell(int sourceRow);
  void Display1Click();
  void Selectall1Click();
  void Unselectall1Click();
  // Bars currently drawn (label, value), in drawing order.
  QList<QPair<QString, double>> chartBars() const;
  QString chartTitle() const;
  // The feature of the grid's current row, empty when none.
  QString currentFeature() const;
  // Copies the chart to the clipboard as a picture, its frame hidden meanwhile.
  void CopyChartAsBitmap();

  QTableView* FeatureGrid;
  QComboBox* ClassList;
  QComboBox* BaseStat;
  QCheckBox* isPosOnly;
  QPushButton* SelectBtn;
  QToolButton* SortOnValues;
  QToolButton* Display1;
  QToolButton* Display2;
  QLabel* LfLBL;
  QComboBox* CustomMetric;
  QChartView* Chart1;
  QAction* Selectall1;
  QAction* Unselectall1;
  FeatureGridFilter* Filter;
  // Output commands, wired by the window: save, print and report the grid; the chart's
  // popup copies, saves and reports the chart.
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  QToolButton* SpeedButton10;
  QMenu* ChartMenu;
  QAction* AsBitmap1;
  QAction* AsMetafile1;
  QAction* SaveChart1;
  QAction* AppendChart1;

 private:
  int currentSourceRow() const;
  // Sorted on "Max Chi²", the current row (the first when none) charted.
  void showFirstRow();
  void changed();
  FeatureSelection& selection_;
  QSplitter* splitter_;
  int chartShare_ = 35;
};

}  // namespace vx
