/*
 * Connects the report and export features to the rest of the program by filling hook slots and
 * registering form factories, all in WireReports. The helpers in the anonymous namespace turn the
 * last run held in runState into an AnalysisRun of included items and processed cases. They also
 * ask the engine for category frequencies and list the project's variables for the export dialog.
 * The callbacks installed by WireReports capture nothing, so each reads the run, data module or
 * main window only when it is called.
 */
#include "shell/ReportsWiring.h"

#include <QFileInfo>

#include "data/CaseDescriptor.h"
#include "data/DataExport.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "data/Variables.h"
#include "dictionaries/SubstitutionEdits.h"
#include "engine/TW_Common_Interface.h"
#include "platform/Dbf.h"
#include "platform/Spreadsheet.h"
#include "platform/SpreadsheetWriter.h"
#include "reports/EditDescFrm.h"
#include "reports/ItemStatistics.h"
#include "reports/ProjectWorkbook.h"
#include "reports/ReportFrm.h"
#include "reports/ReportOptionsFrm.h"
#include "reports/SaveInfoFrm.h"
#include "reports/TableauExportFrm.h"
#include "run/ResultLists.h"
#include "run/RunState.h"
#include "services/Messages.h"
#include "shell/FormRegistry.h"
#include "shell/MainCommandsFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/Verbole2.h"
#include "shell/WordGridFrm.h"

namespace vx {

namespace {

// The main engine instance's frequencies of the last run.
class RunEngineQueries : public EngineQueries {
 public:
  // Items go to the engine as one text joined by CRLF, with the record number as an unsigned
  // value.
  std::vector<double> CategoryFrequency(const QStringList& items, int record) override {
    return twCommon_ContentAnalysis_CategoryFrequency(items.join(QStringLiteral("\r\n")),
                                                      quint32(record), 0, 0);
  }
};

// Copies the included items with the value in their column 2. For each processed record it copies
// the record number, the case number the data module maps it to, and the integer attached to it,
// as a double.
AnalysisRun LastAnalysisRun() {
  RunState& state = runState();
  AnalysisRun run;
  for (int k = 0; k < state.IncludedItems.Count(); ++k)
    run.items.push_back({state.IncludedItems[k], int(state.IncludedItems.GetValue(k, 2))});
  for (int k = 0; k < state.ProcessedRecords.Count(); ++k) {
    const int record = state.ProcessedRecords[k].toInt();
    run.cases.push_back(
        {record, DM().TempRecordToCaseNo(record), double(state.ProcessedRecords.IntObject(k))});
  }
  run.caseCount = int(run.cases.size());
  run.emptyCategories = EmptyCategoryList();
  return run;
}

void ExportDataMatrix() {
  const AnalysisRun run = LastAnalysisRun();
  // Nothing is exported when the last run included no items or processed no cases.
  if (run.items.empty() || run.cases.empty()) return;
  RunEngineQueries engine;
  // The exchange file of the sibling program only takes new files.
  const bool newOnly = QFileInfo(projectState().DataFileName)
                           .fileName()
                           .compare(QLatin1String("HLDTEMP.DBF"), Qt::CaseInsensitive) == 0;
  // Errors thrown while saving are shown as a message instead of leaving the handler.
  try {
    SaveItemStatistics(run, engine, Form1(), [newOnly](TSaveInfoFrm& dialog) {
      if (newOnly) dialog.ForceNewFile();
      return dialog.exec();
    });
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// The project's variables for the Tableau and Power BI export: values shown by their labels.
TableauVariableSource ProjectVariables() {
  TableauVariableSource source;
  const CaseAccess access = dataModuleCaseAccess();
  // A missing dataOpen check is taken as open data; a closed data set gives an empty source.
  if (access.dataOpen && !access.dataOpen()) return source;
  const int count = access.fieldCount();
  for (int i = 0; i < count; ++i) {
    const QString name = access.fieldName(i);
    const int type = access.fieldType(i);
    // The R3C_N0 field and blob or graphic fields are left out of the list.
    if (name == QLatin1String("R3C_N0") || type == ftBlob || type == ftGraphic) continue;
    source.variables << name;
  }
  source.checked = caseDescriptor().CaseDescriptorVariables;
  // Moves the data set to the case's record before reading, so each call changes the current
  // record; the value comes back as its label.
  source.text = [access](const RunCase& c, const QString& variable) {
    access.goToRecord(c.caseNo);
    return GetValueLabelByName(variable, access.fieldAsString(variable), false);
  };
  return source;
}

void ShowTableauExport(bool powerBi) {
  // The mode is set before the run is gathered and the dialog built, and stays set after it
  // closes.
  TableauMode() = powerBi;
  const AnalysisRun run = LastAnalysisRun();
  RunEngineQueries engine;
  try {
    TTableauExportDlg dialog(run, engine, ProjectVariables(), Form1());
    dialog.exec();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

}  // namespace

void WireReports() {
  // The window buttons are refreshed once the hook is set.
  mainWindowHooks().ShowTableauExport = ShowTableauExport;
  if (Form1() && Form1()->commands) Form1()->commands->refreshWindowButtons();
  ReportStoreHooks& hooks = reportStores().hooks;
  hooks.EditDescription = [](QString& title, QString& description) {
    TEditDescDlg dialog(Form1());
    return dialog.EditDescription(title, description);
  };
  // Sizes the grid to the widest row (at least 1 column) and at least 2 rows: rows of widths 2, 5
  // and 1 give 5 columns and 3 rows, and an empty sheet gives 1 by 2. Any thrown error reports
  // false.
  hooks.LoadSpreadsheet = [](const QString& path, ReportGrid& grid) {
    try {
      const std::vector<QStringList> rows = ReadFirstWorksheet(path);
      int columns = 1;
      for (const QStringList& row : rows) columns = std::max(columns, int(row.size()));
      grid.setSize(columns, std::max(2, int(rows.size())));
      for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) grid.setText(c, int(r), rows[r][c]);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  // The substitution list's Excel export writes through the one workbook writer.
  substitutionFileReaders().writeXlsx = [](const std::vector<QStringList>& rows,
                                           const QString& file) {
    WriteSpreadsheetRows(file, rows);
  };
  // The action is installed only if the word grid already exists when WireReports runs.
  if (Form1() && Form1()->WordGrid)
    Form1()->WordGrid->context.actions["Exportdata1"] = [] { ExportDataMatrix(); };
  // The project window's XLSX and XLS export.
  ExportDataToSpreadsheet() = [](const QString& fileName) {
    // cut receives the number of documents the workbook writer shortened; the message appears only
    // when it is above zero.
    int cut = 0;
    WriteProjectWorkbook(fileName, &cut);
    if (cut > 0)
      ShowMessageText(
          QStringLiteral("%1 documents longer than 32,767 characters were cut.").arg(cut));
  };
  // Forms are registered by class name, and each factory gives the new form the main window as
  // parent.
  RegisterFormFactory("TReportDlg", [](QWidget* main) { return new TReportDlg(main); });
  RegisterFormFactory("TReportOptionsDlg",
                      [](QWidget* main) { return new TReportOptionsDlg(main); });
}

}  // namespace vx
