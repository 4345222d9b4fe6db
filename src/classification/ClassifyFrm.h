// "Automatic document classification": applies a saved classification model to
// every case of the open data file, writing the predicted class and optionally
// confidence scores into new variables.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "classification/ClassifierText.h"
#include "classification/ModelApplication.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace vx {

// What the dialog needs of the data file beyond the pass over its cases.
class ClassifyDataFile : public ClassifyCaseTarget {
 public:
  // String, memo and document fields from the second field on.
  virtual QStringList textVariables() = 0;
  virtual bool fieldExists(const QString& name) = 0;
  // Adds the fields of `fieldList` and empties those of `replace` (deleted and added
  // again). Throws std::runtime_error.
  virtual void restructure(const QString& fieldList, const QStringList& replace) = 0;
  virtual void setValueLabel(const QString& name, int code, const QString& label) = 0;
  virtual void setVariableLabel(const QString& name, const QString& label) = 0;
  virtual void setDecimals(const QString& name, int decimals) = 0;
  virtual void saveVariables() = 0;
  virtual int currentRecord() = 0;
  virtual void goToRecord(int record) = 0;
  virtual void setControlsEnabled(bool enabled) = 0;
};
// The case table of the open project through the data module.
std::unique_ptr<ClassifyDataFile> ProjectClassifyDataFile();
// A data table other than the project's (the Apply page's external data file): its variable
// list and value labels are the ".STR" and ".VLB" files beside it. Throws std::runtime_error
// naming the file when it cannot be opened.
std::unique_ptr<ClassifyDataFile> TableClassifyDataFile(const QString& tablePath);

// "Text Selection": the text variables of an external data file whose texts are classified.
class TSelectTextDlg : public QDialog {
 public:
  explicit TSelectTextDlg(QWidget* parent = nullptr);
  // Lists `variables`, checking those of `preferred` (all when none of them is listed).
  void SetVariables(const QStringList& variables, const QStringList& preferred);
  QStringList checkedVariables() const;
  QListWidget* VarList;
  QPushButton* OKBtn;
};

// "Save classification data": the predicted class and the class scores of the
// Apply page's grid as variables of the data file.
class TSaveClassDlg : public QDialog {
 public:
  explicit TSaveClassDlg(QWidget* parent = nullptr);
  void CheckButtons();
  void OKBtnClick();
  QString VariableToPredict;  // refused as the predicted class's name

  QCheckBox* isSavePredicted;
  QLineEdit* VarName;
  QCheckBox* isSaveScores;
  QLineEdit* VarPrefix;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
};

// One row of the Apply page's grid: the predicted label and the score texts.
struct PredictionRow {
  QString Label;
  QStringList Scores;
};
struct SavePredictionOptions {
  bool SavePredicted = true;
  QString VarName;
  bool SaveScores = false;
  QString VarPrefix;
  QString VariableToPredict;
  QStringList ClassHeaders;                     // the score columns' headers
  std::vector<std::pair<int, QString>> Labels;  // the variable to predict's value labels
};
// "Do you want to create 2 new variables and overwrite 1 existing variable?"
QString CreateOverwriteQuestion(int created, int existing);
// The predicted class, then the prefix with 1..K.
QStringList PredictionVariableNames(const SavePredictionOptions& o);
// Writes the rows (by record number) into the data file after the question; new
// variables are added first with their labels. False when declined.
bool SavePredictionsInTable(ClassifyDataFile& data, const std::map<int, PredictionRow>& rows,
                            const SavePredictionOptions& o);
// SaveDataInStata: the same into the project's Stata data file (DataBackend 2) through the
// Stata backend. Same-named variables are replaced; only the Stata file is rewritten. The
// predicted class shares the variable to predict's label list. False when declined.
bool SavePredictionsInStata(const std::map<int, PredictionRow>& rows,
                            const SavePredictionOptions& o);

class TClassifyDlg : public QDialog {
 public:
  explicit TClassifyDlg(QWidget* parent = nullptr);
  ~TClassifyDlg() override;

  // Fills the variable and model lists and loads the chosen model (first showing
  // after start or after a run).
  void FormActivate();
  void ModelListChange();
  void SpeedButton1Click();
  void InfoBtnClick();
  void RefreshButtons();
  // False when the run was refused or failed.
  bool ClassifyDocumentsBtnClick();
  QStringList checkedVariables() const;
  QString VarlistText() const;
  TVXModel* model() { return model_.get(); }

  // The data file, the categorizer of a model and the models folder; tests replace them.
  std::function<std::unique_ptr<ClassifyDataFile>()> DataFile;
  std::function<TVXModel::Categorizer(const TVXModel&)> MakeCategorizer;
  QString ModelsFolder;
  std::function<QString()> ChooseModelFile;

  QListWidget* Varlist;
  QComboBox* ModelList;
  QToolButton* SpeedButton1;
  QToolButton* InfoBtn;
  QLineEdit* VarName;
  QCheckBox* isSaveScore;
  QRadioButton* isStorePredicted;
  QRadioButton* isStoreAll;
  QWidget* Panel1;
  QLabel* Label4;
  QLineEdit* ScoreVarName;
  QWidget* Panel2;
  QRadioButton* isClassName;
  QRadioButton* isPrefix;
  QLineEdit* Prefix;
  QPushButton* ClassifyDocumentsBtn;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool run();
  std::unique_ptr<TVXModel> model_;
  bool initialize_ = true;
  bool modelLoaded_ = false;
};

}  // namespace vx
