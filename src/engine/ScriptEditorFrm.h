#pragma once
// Windows of the post-processing scripts: the script list (`TPostprocessingDlg`), the script
// editor (`TScriptEditor`), the variable definition dialog (`TScriptVarDefDlg`), the script
// settings dialog (`TScriptOptionsDlg`) and the run-time option form (`TGetScriptOptionsDlg`).
#include <QDialog>
#include <functional>

#include "engine/PostScripts.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QsciScintilla;

namespace vx {

// What the script windows need from the program: the data and project of a run.
struct ScriptFormHooks {
  // Environment of a run (data source, project variables, report program); the option form
  // is filled in by the editor.
  std::function<ScriptRunEnvironment()> runEnvironment;
  std::function<std::vector<ProjectVariableInfo>()> projectFields;
  // The maker's report program: whether it is installed, and opening it on the session store.
  std::function<bool()> reportsInstalled;
  std::function<void()> openReports;
};
ScriptFormHooks& scriptFormHooks();

class TScriptVarDefDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TScriptVarDefDlg(QWidget* parent = nullptr);
  // Rows go into `rows`; Add mode appends, Ok mode edits `row`.
  void CreateVariable(std::vector<ScriptVariable>& rows);
  bool EditVariable(std::vector<ScriptVariable>& rows, int row);
  // The definition the controls describe; false with a message when it cannot be stored.
  bool StoreInto(std::vector<ScriptVariable>& rows, int row);
  void Clear();
  void LoadRow(const ScriptVariable& v);
  void RefreshControls();

  QLineEdit *VarName = nullptr, *Prompt = nullptr;
  QComboBox *VarType = nullptr, *DataType = nullptr;
  QPlainTextEdit *AHint = nullptr, *Values = nullptr;
  QCheckBox *MinCheck = nullptr, *MaxCheck = nullptr, *DefaultCheck = nullptr,
            *VarOptional = nullptr, *BoolDefault = nullptr;
  QDoubleSpinBox *MinV = nullptr, *MaxV = nullptr, *DefaultV = nullptr;
  QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;

 private:
  void coupleRange();
  QList<QWidget*> rangeWidgets_;
  QWidget *valuesRow_ = nullptr, *dataRow_ = nullptr;
  QLabel *nameLabel_ = nullptr, *hintLabel_ = nullptr;
  std::vector<ScriptVariable>* rows_ = nullptr;
  int editedRow_ = -1;
};

class TScriptOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TScriptOptionsDlg(QWidget* parent = nullptr);
  // New script: empty name and description; existing: name read-only, values from `script`.
  void Prepare(const ScriptFile& script, bool newScript);
  // After OK: name, description and data code into `script`.
  void TakeOver(ScriptFile& script) const;
  void RefreshOk();
  void OKBtnClick();

  QLineEdit* ScriptNameEdit = nullptr;
  QPlainTextEdit* ScriptDescriptionEdit = nullptr;
  QCheckBox* DataBoxes[6] = {};
  QComboBox* Segmentation = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

 private:
  bool newScript_ = false;
};

class TGetScriptOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TGetScriptOptionsDlg(QWidget* parent = nullptr);
  // Builds the form for the script; shows it unless there is nothing to ask (`show` false:
  // built only, as the editor's preview does before exec). True when confirmed.
  bool Execute(ScriptFile& script, int& statistic);
  void Build(const ScriptFile& script, const OptionForm& form);
  // Stores the values into the script; false (after the message) when one is blank.
  bool Evaluate(ScriptFile& script, int& statistic);

  QComboBox* StatisticList = nullptr;
  std::vector<std::pair<OptionField, QWidget*>> Controls;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

 private:
  ScriptFile* script_ = nullptr;
  int* statistic_ = nullptr;
  std::vector<int> codes_;
};

class TScriptEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TScriptEditor(QWidget* parent = nullptr);

  void LoadScript(const QString& name);
  void SaveScript();
  void ClearAllScript();
  // Starts a run of the script in the editor; `fromEditor` for the run button.
  bool RunTheScript(const QString& title);
  // Offer to save; false when cancelled.
  bool OfferToSave();
  void RefreshButtons();
  void ShowGrid();
  // The editor's script with the grid and memo taken over.
  ScriptFile& Script();
  bool NewScript(const QString& type, bool fromList);
  bool ImportScript(bool fromMenu);

  void NewBtnClick();
  void EditBtnClick();
  void DeleteBtnClick();
  void UpBtnClick();
  void DownBtnClick();
  void TestBtnClick();
  void RunBtnClick();
  void Saveas1Click();
  void Editdescription1Click();
  void Export1Click();
  void Pythonconsole1Click();

  QToolButton *NewBtn = nullptr, *DeleteBtn = nullptr, *EditBtn = nullptr, *UpBtn = nullptr,
              *DownBtn = nullptr, *TestBtn = nullptr, *SaveBtn = nullptr, *RunBtn = nullptr;
  QTableWidget* VarGrid = nullptr;
  QsciScintilla* ScriptMemo = nullptr;
  QMenu *FileMenu = nullptr, *EditMenu = nullptr, *RunMenu = nullptr;
  QAction* Reports1 = nullptr;
  QAction *TestDialog1 = nullptr, *RunScript1 = nullptr, *Undo1 = nullptr, *Redo1 = nullptr,
          *Cut1 = nullptr, *Copy1 = nullptr, *Paste1 = nullptr;
  bool Modified = false;
  QString LastImported;
  TScriptVarDefDlg* VarDefDlg = nullptr;
  // Called after a new script was saved (the post-processing list reloads).
  std::function<void()> ScriptsChanged;

 private:
  void setLexer();
  void takeGrid();
  void find(bool replace);
  ScriptFile script_;
  std::vector<ScriptVariable> rows_;
};

class TPostprocessingDlg : public QDialog {
  Q_OBJECT
 public:
  TPostprocessingDlg(TScriptEditor* editor, QWidget* parent = nullptr);
  ~TPostprocessingDlg() override;

  void ReloadList();
  void ScriptListChange();
  void RunBtnClick();
  void NewScriptClick(const QString& type);
  void Editscript1Click();
  void Delete1Click();
  void Import1Click();
  void PopupMenu1Popup();

  QComboBox* ScriptList = nullptr;
  QPlainTextEdit* ScriptDesc = nullptr;
  QToolButton* RunBtn = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction *Run1 = nullptr, *NewScript1 = nullptr, *Python1 = nullptr, *R1 = nullptr,
          *Stata1 = nullptr, *Import1 = nullptr, *Editscript1 = nullptr, *Deletescript1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void choose(const QString& name);
  TScriptEditor* editor_;
  bool firstActivation_ = true;
};

}  // namespace vx
