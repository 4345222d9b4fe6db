// "Automatic Document Classification": the Settings page (variable to predict,
// validation, RUN), the features page, Learn & Test with its measures,
// confusion matrix and errors, and the Apply page for a typed document.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "classification/Classification.h"
#include "classification/ExperimentTable.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTextEdit;
class QToolButton;
class QMenu;
class QAction;
class QListWidget;

namespace vx {

class ClassifyDataFile;
class ExternalTableModel;
class TBatchAnalysisDlg;
class TSaveClassDlg;
class TSelectTextDlg;
class TFeaturesPage;
class TSplitDlg;
class THistoryPage;

// What the window needs of the rest of the program.
struct ClassificationHooks {
  std::function<ClassificationSource*()> source;
  std::function<QStringList()> chosenVariables;  // the chosen independent variables
  std::function<QString()> crosstabVariable;     // the crosstab's "With:" text
  std::function<bool()> chooseVariables;         // the variable chooser; true on OK
  std::function<bool()> resultsOutOfDate;
  std::function<void()> processDocuments;
  std::function<QString()> optionsFile;  // the open project's options file, or empty
  std::function<unsigned()> clockSeed;
  // Publishing a model: the categorization description of the text processing
  // (none: the command is hidden), the data table, the document variables of the
  // run and the categorization model's version text.
  std::function<QStringList()> categorizationInfo;
  std::function<QString()> dataFile;
  std::function<QStringList()> documentVariables;
  std::function<QString()> modelVersion;
  // The cases of the current data file (Apply page, predictions saved as variables).
  std::function<std::unique_ptr<ClassifyDataFile>()> caseData;
  // Output of the window's grids and charts; a command whose service is missing stays
  // hidden. Grid copies by kind: 0 text, 1 HTML, 2 picture.
  std::function<void(const QString& title, QTableView* grid)> printGrid;
  std::function<void(const QString& title, QTableView* grid)> saveGrid;
  std::function<void(QTableView* grid, int kind)> copyGrid;
  std::function<void(const QString& title, QTableView* grid)> reportGrid;
  std::function<bool()> reportOpen;  // the project's report store is open
  std::function<void(QWidget* chart)> saveChart;
  std::function<void(QWidget* chart)> printChart;
  std::function<void(QWidget* chart)> copyChartAsMetafile;
  std::function<void(const QString& title, QWidget* chart)> reportChart;
  // The data editing dialog on a case's value of `variable`; true when the value was
  // changed, `value` then holds the text to show.
  std::function<bool(int record, const QString& variable, QString& value)> editCaseValue;
  // True when the current data file is a Stata file (predictions go through its backend).
  std::function<bool()> stataProject;
};
ClassificationHooks& classificationHooks();

// The separator line of the variable list: 39 em dashes.
QString CriteriaSeparator();
// The plain text of a document file (PDF, RTF, text, HTML). Throws with a message
// naming the file for another kind or a file that cannot be read.
QString DocumentFileText(const QString& fileName);

class TClassificationDlg : public QWidget {
 public:
  explicit TClassificationDlg(QWidget* parent = nullptr);
  ~TClassificationDlg() override;

  ClassificationState& state() { return state_; }

  // Docks into `page`: pages 1 to 4 disabled, "Settings" shown.
  void Attach(QWidget* page);
  bool isDocked() const { return docked_; }
  void ResetList();
  void CriteriaChange(int index);
  void CrossvalidationMethodChange(int index);
  // False when the run failed (reported); the preparing flag is cleared either way.
  bool RunBtnClick();
  // False when learning or testing failed; the reason is kept in LastError.
  bool LearnBtnClick();
  QString LastError;
  // History: a row's options back into the controls, the "Experiment" dialog.
  void HGridDblClickCell(int row);
  void GetKwicClick();
  // "Publish": the model text and archive of the learned classifier. False when
  // nothing was written.
  bool OldExportBtnClick();
  QString ModelDescription;
  QString ModelFolder;
  void NotebookChange(int index);
  // One row and one count of a batch experiment, through the same calls as the buttons.
  void ApplyExperimentSettings(const ExperimentSettings& s);
  void RunExperimentCount(int count);
  TBatchAnalysisDlg* BatchAnalysisDlg();
  // Shows the experiment dialog; tests replace it to drive the dialog.
  std::function<void(TBatchAnalysisDlg&)> ExecExperiment;
  // Shows the test database dialog; true on OK. Tests replace it.
  std::function<bool(TSplitDlg&)> ExecSplit;
  // The test file and its variables under the validation list.
  void ShowSplitLabel();
  void ClassifyBtnClick();
  // "Store classification results in datafile": false when nothing was written.
  bool DataExportBtnClick();
  // Shows the save dialog; true on OK. Tests replace it.
  std::function<bool(TSaveClassDlg&)> ExecSaveClass;
  void OpenBtnClick();
  // "Add files": document files for "List of documents"; tests answer the choice.
  void EditBtnClick();
  std::function<QStringList()> ChooseDocuments;
  void CheckButtons();
  // The grid of the result page shown (confusion matrix, confusion list, errors) and its
  // title for print, save and report.
  QTableWidget* CurrentResultGrid() const;
  QString CurrentResultTitle() const;
  // "Review Errors": the case of an error row in the preview; "Change value..." on it.
  void ErrorGridSelectCell(int row);
  void Changevalue1Click();
  // The progress of the passes: the experiment's gauge while a batch runs, else the
  // progress window (closed at 0.001 or less).
  void ClassificationProgress(const QString& text, double percent);
  // Leaving the page frees the data; the options are written first.
  void ClearData(bool saveOptions);
  void ReadClassificationOptions();
  void OptionsToControls();
  // Chooses the file to open; tests answer it.
  std::function<QString()> ChooseDocument;
  // "External data file": the data file to open and the text-selection dialog (true on OK).
  std::function<QString()> ChooseDataFile;
  std::function<bool(TSelectTextDlg&)> ExecSelectText;
  // Opens an external data file (a data table or a project package) and asks for its text
  // variables; false when cancelled or unreadable.
  bool OpenExternalDataFile(const QString& fileName);
  // The external table moved to another case: the result row of that case is selected and the
  // case's texts are previewed.
  void Table4AfterScroll();
  // A result row of the external table chosen: the table moves to its case.
  void ClassificationGridSelectCell(int row);

  QTabWidget* Notebook;
  QComboBox* Criteria;
  QComboBox* CrossvalidationMethod;
  QLabel* FileLabel;
  QLabel* VarLbl;
  QPushButton* RunBtn;
  TFeaturesPage* FeaturesPage;
  QComboBox* ClassificationMethodList;
  QComboBox* LearnUsing;
  QComboBox* isIDF;
  QSpinBox* NbKNN;
  QCheckBox* chkUniform;
  QCheckBox* isBestOrdinal;
  QPushButton* LearnBtn;
  QPushButton* ExportBtn;
  QTabWidget* ClassNotebook;
  QLabel* ClassResult1;
  QTableWidget* ClassResult;
  QTableWidget* ConfusionMatrix;
  QTableWidget* ConfusionListGrid;
  QTableWidget* ErrorGrid;
  QPlainTextEdit* PreviewError;
  QComboBox* ClassifyWhat;
  QTextEdit* RichMemo;
  QPushButton* OpenBtn;
  QPushButton* ClassifyBtn;
  QPushButton* DataExportBtn;
  QLineEdit* MethodName;
  QTableWidget* ClassificationGrid;
  QLabel* FilePanel;  // the external data file and its text variables
  QTableView* DBGrid1;  // the external data file's cases
  THistoryPage* HistoryPage;
  // Output commands of the Learn & Test and Apply pages.
  QToolButton* SpeedButton5;  // print the current result grid
  QToolButton* SpeedButton6;  // save it
  QToolButton* Keep1;         // append it to the report
  QMenu* ResultMenu;          // the result grids' popup
  QAction* CopyAsText1;
  QAction* CopyAsHtml1;
  QAction* CopyAsBitmap1;
  QAction* Changevalue1;
  QPushButton* EditBtn;
  QListWidget* ListofFiles;
  QToolButton* SaveScoreBtn;
  QToolButton* PrintScoreBtn;
  QToolButton* Keep3;

 private:
  void setPagesEnabled(bool features, bool learn, bool apply);
  void methodChanged();
  void addHistoryRow(double seconds);
  void controlsToOptions();
  void showResults();
  void showPredictionErrors();
  void classifyDataFile(ClassificationSource& source, const QStringList& classes);
  void classifyFiles(ClassificationSource& source, const QStringList& classes);
  void writePrediction(int row, const ClassificationState::TextPrediction& p, int classCount);
  void wireOutputCommands();
  void batchOptionsToDialog();
  void updateOutputCommands();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void classifyExternalFile(ClassificationSource& source, const QStringList& classes);
  void closeExternalFile();
  ClassificationState state_;
  bool docked_ = false;
  bool preparing_ = false;
  bool runDone_ = false;
  bool optionsRead_ = false;
  bool optionsFromFile_ = false;
  TBatchAnalysisDlg* batch_ = nullptr;
  TSplitDlg* split_ = nullptr;
  TSaveClassDlg* saveClass_ = nullptr;
  int gridTag_ = -1;             // the ClassifyWhat index of the grid's results
  bool externalErrors_ = false;  // the errors shown are cases of the test file
  TSelectTextDlg* selectText_ = nullptr;
  // The external data file: the table read, its chosen text variables, and whether it is the
  // unpacked copy of a package (predictions are not stored into a copy).
  QString externalTable_;
  QStringList externalTexts_;
  bool externalIsCopy_ = false;
  ExternalTableModel* externalModel_ = nullptr;
  bool syncing_ = false;  // a grid follows the other one
  bool saving_ = false;   // predictions are being written into the external table
  void showPreview(int record);
  void reopenExternalView();
};

}  // namespace vx
