// "Experiment": a table of learning-and-test configurations run unattended by
// the classification window, with the "Option permutation" dialog that adds
// every combination of chosen options.
#pragma once

#include <QDialog>
#include <functional>

#include "classification/ExperimentTable.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace vx {

class TPermuteDlg : public QDialog {
 public:
  explicit TPermuteDlg(QWidget* parent = nullptr);
  // Counts the checked items, sets the caption and OK.
  void GR1Click();
  // Checks every item of every group.
  void FormDblClick();
  PermutationChoice choice() const;
  // [group][item]: statistics, based on, optimization, learn using, weighting.
  std::vector<std::vector<QCheckBox*>> Items;
  QPushButton* OkBtn;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class TBatchAnalysisDlg : public QDialog {
 public:
  explicit TBatchAnalysisDlg(QWidget* parent = nullptr);

  ExperimentSettings settings() const;
  void setSettings(const ExperimentSettings& s);
  std::vector<QStringList> tableRows() const;

  void AddBtnClick(bool fromButton = true);
  void POBtnClick();
  void RunBtnClick();
  void StopBtnClick();
  void DeleteBtnClick(bool all);
  void SpeedButton1Click();  // save the table
  void SpeedButton2Click();  // load a table
  void Panel20DblClick();    // the duration column
  void ClearExecuted(int row);
  void CheckButtons();
  bool SaveTable(const QString& fileName);
  bool LoadTable(const QString& fileName);
  bool isRunning() const { return running_; }

  // What a run needs of the classification window (filled by the window).
  std::function<void(const ExperimentSettings&)> ApplySettings;
  std::function<void(int count)> RunCount;
  // Called on Stop so the window's current pass ends early.
  std::function<void()> StopLearning;
  // The modal permutation dialog and the file choices; tests answer them.
  std::function<bool(TPermuteDlg&)> ExecPermute;
  std::function<QString()> ChooseSaveFile;
  std::function<QString()> ChooseOpenFile;
  // "External data" chosen: the window's test database dialog; false when no test
  // file was chosen (the list goes back to its first item).
  std::function<bool()> ChooseTestDatabase;
  void CrossvalidationMethodChange(int index);
  // Ctrl+1 / Ctrl+2: the history table or graph page of the window.
  std::function<void(int page)> ShowHistoryPage;
  // Ctrl+E: the chart editor on the history chart.
  std::function<void()> EditHistoryChart;

  QWidget* Panel20;
  QPushButton* AddBtn;
  QPushButton* POBtn;
  QPushButton* RunBtn;
  QPushButton* StopBtn;
  QPushButton* DeleteBtn;
  QPushButton* SpeedButton1;
  QPushButton* SpeedButton2;
  QComboBox* ClassificationMethodList;
  QComboBox* LearnUsing;
  QSpinBox* NbKNN;
  QComboBox* isIDF;
  QComboBox* OnStat;
  QLineEdit* QuantityList;
  QCheckBox* isCycle2;
  QComboBox* BaseStat;
  QCheckBox* isCycle;
  QCheckBox* isOptimize;
  QComboBox* CrossvalidationMethod;
  QLabel* FileLabel;
  QLabel* VarLbl;
  QTableWidget* HGrid;
  QProgressBar* Gauge1;
  QLabel* Label2;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setCell(int row, int column, const QString& text);
  bool running_ = false;
  bool stop_ = false;
  QString folder_;
};

}  // namespace vx
