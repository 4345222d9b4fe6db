#pragma once
// "Statistics": the frequencies of one variable and the crosstab of two, with totals, copy,
// print and report.
#include <QDialog>
#include <functional>

#include "data/VariableStatistics.h"

class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableView;

namespace vx {

// The chart windows of the two tables; a button whose window is absent stays hidden.
struct VariableStatisticsCharts {
  // The frequency table of the last computed variable, rows in the grid's order
  // (value, label, cases; no total row).
  std::function<void(const FrequencyResult& result, const std::vector<ValueFrequency>& rows)>
      chartFrequencies;
  // The crosstab as shown (row 0 headings, column 0 row values, no totals), the display
  // and the column variable.
  std::function<void(const std::vector<QStringList>& table, const QString& display,
                     const QString& columnVariable)>
      chartCrosstab;
};
VariableStatisticsCharts& variableStatisticsCharts();

class TVarStatisticsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TVarStatisticsDlg(QWidget* parent = nullptr);
  ~TVarStatisticsDlg() override;

  void FormActivate();
  void ComputeStats(const QString& variable);
  void RunBtnClick();
  void RefreshButtons();
  void isTotalClick();
  void isTotal2Click();
  void isVerticalClick();
  void DiagBtnClick();
  void Recode1Click();
  void ChartFreqBtnClick();
  void ChartBtnClick();
  // Copy of a grid: the whole table, the selected cells, or those with their headings.
  static QString GridText(const QTableWidget* grid, bool selectionOnly, bool withHeaders);

  QTabWidget* Notebook = nullptr;
  QComboBox *VList0 = nullptr, *VList1 = nullptr, *VList2 = nullptr, *DisplayList = nullptr;
  QPushButton *ComputeFreqBtn = nullptr, *SaveFreqBtn = nullptr, *PrintFreqBtn = nullptr,
              *SaveToReport = nullptr, *ChartFreqBtn = nullptr, *RunBtn = nullptr,
              *SaveBtn = nullptr, *PrintBtn = nullptr, *SaveToReport2 = nullptr,
              *ChartBtn = nullptr, *ElGraphicButton1 = nullptr, *DiagBtn = nullptr,
              *isVertical = nullptr;
  QCheckBox *isTotal = nullptr, *isTotal2 = nullptr, *ShowMissing = nullptr;
  QTableWidget *FGrid = nullptr, *CGrid = nullptr;
  QMenu *PopupMenu2 = nullptr, *PopupMenu3 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void VList1Change();
  void fillGrid(QTableWidget* grid, const std::vector<QStringList>& table);
  std::vector<QStringList> gridTable(const QTableWidget* grid) const;
  void saveToReport(QTableWidget* grid, const QString& title);
  int chooseGrouping(bool needed);
  StatisticsProgress progress();

  std::vector<QStringList> freqTable_, crossTable_;  // without totals
  bool activated_ = false;
};

// The project window's "Statistics" for a variable: the window shown modally.
void RunVariableStatistics(const QString& variable);

}  // namespace vx
