// The History page of the classification window: the table of runs with its
// per-class view, the chart that compares configurations, and their commands.
#pragma once

#include <QWidget>
#include <functional>

#include "classification/ClassificationHistory.h"

class QComboBox;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
QT_FORWARD_DECLARE_CLASS(QChartView)
QT_FORWARD_DECLARE_CLASS(QHBoxLayout)

namespace vx {

class THistoryPage : public QWidget {
 public:
  explicit THistoryPage(QWidget* parent = nullptr);

  HistoryRows rows() const;
  void setRows(const HistoryRows& rows);
  // A finished test: its row, shown with the class chosen in the "Class:" list.
  void AddRun(HistoryRow row);
  // "<all classes>" then the labels; the previous choice stays when still listed.
  void SetClasses(const QStringList& labels);
  void Clear();
  void UpdateChart();
  void DeleteHistoryBtnClick();
  void ClassListChange(int index);
  void PlotWhatChange(int index);
  void HistoryNotebookChange();
  // Copies the chart to the clipboard as a picture.
  void CopyChartAsBitmap();
  // The chart editor on the history chart (also the graph menu and Ctrl+E).
  void EditChartClick();

  // Set by the window: a row double-clicked, the "Experiment" button.
  std::function<void(int row)> RowDoubleClicked;
  std::function<void()> ExperimentClicked;
  // Output commands given by the program; a command whose service is missing stays hidden.
  std::function<void(const QString& title, QTableWidget* grid)> PrintGrid;
  std::function<void(const QString& title, QTableWidget* grid)> SaveGrid;
  std::function<void(QWidget* chart)> SaveChart;
  std::function<void(QWidget* chart)> PrintChart;
  std::function<void(QWidget* chart)> CopyChartAsMetafile;
  std::function<void(const QString& title, QTableWidget* grid)> ReportGrid;
  std::function<void(const QString& title, QWidget* chart)> ReportChart;
  std::function<bool()> ReportOpen;
  void UpdateCommands();
  // "Keep2": the table or the chart of the page shown to the report.
  void Keep2Click();

  QTabWidget* HistoryNotebook;
  QTableWidget* HGrid;
  QChartView* HChart;
  QComboBox* PlotWhat;
  QComboBox* PlotWhat2;
  QComboBox* ClassList;
  QLabel* PlotLabel;
  QLabel* PlotLabel2;
  QPushButton* DeleteHistoryBtn;
  QPushButton* ExperimentBtn;
  QToolButton* CopyChart2;
  QPushButton* EditChartBtn = nullptr;
  QPushButton* SaveHistoryBtn;
  QPushButton* PrintHistoryBtn;
  QToolButton* Keep2;
  QAction* CopyAsMetafile2;  // in CopyChart2's menu
  QMenu* GraphMenu;          // the chart's popup
  QAction* GraphAsBitmap;
  QAction* GraphAsMetafile;
  QAction* GraphSave;
  QAction* GraphReport;

 private:
  void writeRow(int r, const HistoryRow& row);
  void addEditCommands(QHBoxLayout* bar);
};

}  // namespace vx
