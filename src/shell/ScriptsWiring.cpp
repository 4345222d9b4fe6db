/*
 * Connects the script editor, the post-processing dialog and the document transform command to
 * hooks on the main and data windows, and supplies the data that script runs read. Each
 * runEnvironment call takes a snapshot of the last analysis from runState into a LastRunData held
 * in a file-level static. A script then reads cases, items and engine frequencies from that
 * snapshot, while variable values and document texts are read through the data module's current
 * record. Field lists are read from the open table each time they are asked for.
 */
#include "shell/ScriptsWiring.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>

#include "data/DataDlgFrm.h"
#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/Variables.h"
#include "engine/PythonFrm.h"
#include "engine/ScriptEditorFrm.h"
#include "engine/TW_Common_Interface.h"
#include "run/RunState.h"
#include "services/DocumentText.h"
#include "services/ExternalPrograms.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "shell/MainLifecycle.h"
#include "shell/PreprocessingRoutinesFrm.h"
#include "shell/Verbole2.h"

namespace vx {

namespace {

// Reads fields of whatever record the data module is on, so callers must move to the case first.
class ScriptCaseDocuments final : public DocumentFieldSource {
 public:
  int fieldType(const QString& variable) override { return DM().GetFieldType(variable); }
  QString fieldAsString(const QString& variable) override {
    return DM().GetFieldAsString(variable);
  }
};

// The last analysis run: processed cases in case order, the included items and the engine.
class LastRunData final : public ScriptDataSource {
 public:
  // Each processed entry maps its case number to its engine record and to the integer attached to
  // the entry, which wordCount returns. Each included item keeps its column 2 value as that item's
  // case.
  LastRunData() {
    RunState& state = runState();
    for (int k = 0; k < state.ProcessedRecords.Count(); ++k) {
      const int record = state.ProcessedRecords[k].toInt();
      const int caseNo = DM().TempRecordToCaseNo(record);
      engineRecord_[caseNo] = {record, double(state.ProcessedRecords.IntObject(k))};
    }
    for (int k = 0; k < state.IncludedItems.Count(); ++k) {
      items_ << state.IncludedItems[k];
      cases_.push_back(state.IncludedItems.GetValue(k, 2));
    }
  }
  // The map keeps its keys sorted, so case numbers come out ascending whatever order the run
  // processed them in.
  std::vector<int> cases() override {
    std::vector<int> out;
    for (const auto& [caseNo, info] : engineRecord_) out.push_back(caseNo);
    return out;
  }
  QStringList items() override { return items_; }
  std::vector<double> itemCases() override { return cases_; }
  std::vector<double> itemFrequencies(int caseNo) override {
    if (items_.isEmpty()) return {};
    // The items never change after construction, so the list joined with CRLF is built on the
    // first call and reused for every case.
    if (joined_.isEmpty()) joined_ = items_.join(QStringLiteral("\r\n"));
    return twCommon_ContentAnalysis_CategoryFrequency(joined_, quint32(engineRecord_[caseNo].first),
                                                      0, 0);
  }
  double wordCount(int caseNo) override { return engineRecord_[caseNo].second; }
  QString variableValue(int caseNo, const QString& variable) override {
    // Moves the data module to the case before reading. A labelled variable gives its value label,
    // and falls back to the trimmed raw value when no label matches.
    DM().GoToRecord(caseNo);
    const QString value = DM().GetFieldAsString(variable).trimmed();
    const int index = FindVariableIndex(variable);
    if (index >= 0 && VarHasLabels(index)) {
      const QString label = GetValueLabelByName(variable, value, false);
      if (!label.isEmpty()) return label;
    }
    return value;
  }
  QStringList documentVariables() override { return programState().ChosenTextVariables; }
  QString documentText(int caseNo, const QString& variable) override {
    // The record must be current before the text is read, because ScriptCaseDocuments reads
    // whatever record is current.
    DM().GoToRecord(caseNo);
    ScriptCaseDocuments documents;
    return GetDocumentText(documents, variable);
  }
  QString tokens(int caseNo, QChar unit) override {
    return twCommon_ContentAnalysis_SparsedText(quint32(engineRecord_[caseNo].first), QString(unit),
                                                0);
  }

 private:
  std::map<int, std::pair<int, double>> engineRecord_;
  QStringList items_;
  std::vector<double> cases_;
  QString joined_;
};

// Empty when no table is open. Otherwise there is one entry per field in table order, flagged when
// the variable has value labels.
std::vector<ProjectVariableInfo> projectFields() {
  std::vector<ProjectVariableInfo> fields;
  if (!DM().Table1.active()) return fields;
  TDM& dm = DM();
  for (int i = 0; i < dm.GetFieldCount(); ++i) {
    const QString name = dm.GetFieldName(i);
    const int index = FindVariableIndex(name);
    fields.push_back({name, dm.GetFieldTypeByIndex(i), index >= 0 && VarHasLabels(index)});
  }
  return fields;
}

// The report program is one of the maker's companions: opened when installed, never faked.
QString reportProgram() { return programFolders().ProgramFolder + QStringLiteral("Reportdesk"); }
bool reportProgramInstalled() { return QFileInfo(reportProgram()).isExecutable(); }
void openReportProgram() {
  // Does nothing when the companion program is not executable or no session has been saved; the
  // session file name is its only argument.
  if (!reportProgramInstalled() || DM().SessionFileName.isEmpty()) return;
  RunProgram(reportProgram(), {DM().SessionFileName}, GetWorkFolder(), false, false, true);
}

// A QPointer clears itself when its widget is destroyed, so ShowScripts builds a new one on the
// next call.
QPointer<TScriptEditor>& scriptEditor() {
  static QPointer<TScriptEditor> editor;
  return editor;
}
QPointer<TPostprocessingDlg>& postprocessingDlg() {
  static QPointer<TPostprocessingDlg> dialog;
  return dialog;
}

std::unique_ptr<LastRunData>& lastRunData() {
  static std::unique_ptr<LastRunData> data;
  return data;
}

}  // namespace

void WireScripts() {
  scriptFormHooks().projectFields = projectFields;
  scriptFormHooks().reportsInstalled = reportProgramInstalled;
  scriptFormHooks().openReports = openReportProgram;
  scriptFormHooks().runEnvironment = [] {
    ScriptRunEnvironment env;
    // Each call replaces the previous snapshot, so a source pointer handed out earlier is valid
    // only until the next runEnvironment call.
    lastRunData() = std::make_unique<LastRunData>();
    env.source = lastRunData().get();
    env.projectFields = projectFields();
    env.openReports = openReportProgram;
    // In Qt 6 decimalPoint returns a string, and its first character is taken.
    env.decimal = QLocale().decimalPoint().front();
    return env;
  };
  mainWindowHooks().ShowScripts = [] {
    if (!scriptEditor()) scriptEditor() = new TScriptEditor(Form1());
    // The dialog is built around the editor, so the editor has to exist first.
    if (!postprocessingDlg()) postprocessingDlg() = new TPostprocessingDlg(scriptEditor(), Form1());
    postprocessingDlg()->exec();
  };
  dataWindowCommands().Transforms[QStringLiteral("Transform Document...")] =
      [](const QString& variable, int) {
        TDocTransformDlg dialog(DataDlg());
        // The grids are refreshed only when the transform was carried out and the data window
        // still exists.
        if (dialog.Execute(variable) && DataDlg()) {
          DataDlg()->FullRefreshDataGrid();
          DataDlg()->FillStructureGrid();
          DataDlg()->HideRecordID();
        }
      };
  docTransformHooks().routines = [] {
    QStringList names;
    // Empty when there is no main window or no preprocessing list on it.
    if (auto* list = Form1() ? Form1()->findChild<QComboBox*>("PreprocessingList") : nullptr)
      for (int i = 0; i < list->count(); ++i) names << list->itemText(i);
    return names;
  };
  docTransformHooks().editRoutine = [](const QString& routine) {
    if (TPreprocessingButtons* buttons = MainPreprocessingButtons()) buttons->EditRoutine(routine);
  };
  docTransformHooks().routineMenu = []() -> QMenu* {
    TPreprocessingButtons* buttons = MainPreprocessingButtons();
    return buttons ? buttons->PreprocessingMenu : nullptr;
  };
}

}  // namespace vx
