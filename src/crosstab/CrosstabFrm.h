#pragma once
// TCrosstabDlg, the analysis window of the Crosstab page: the crosstab choices
// and the grid CrossGrid that the crosstab core (Crosstab.h) fills. Docked into
// the main window's Crosstab page, or shown as a free window.
#include <QDialog>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;
class QToolButton;

namespace vx {

class CrosstabSource;
struct CrosstabChoices;

class TCrosstabDlg : public QWidget {
  Q_OBJECT

 public:
  explicit TCrosstabDlg(QWidget* parent = nullptr);
  ~TCrosstabDlg() override;

  // Where the window reads the run and the engine (the program's by default).
  void setSource(CrosstabSource* source) { source_ = source; }
  // Shows a modal dialog and returns its result (exec() unless a test drives it).
  std::function<int(QDialog&)> showModal;
  // The main window's recount (TForm1.RecountClick); empty while there is none.
  std::function<void()> recount;
  // The program's table saver; the Save button shows once it is set.
  void setSaveGrid(std::function<void(QTableView* grid, const QString& title)> save);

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
  // The main window's Crosstab page was shown: a table out of date is computed.
  void PageShown();

  void Attach(QWidget* page);
  void Detach();
  bool docked() const { return docked_; }

  // The current choices as the core reads them.
  CrosstabChoices choices() const;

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

 private:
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
  std::function<void(QTableView*, const QString&)> saveGrid_;
};

// The window of this run (null until created).
TCrosstabDlg* CrosstabDlg();

}  // namespace vx
