/*
 * Connects the classification window to the rest of the program. It fills classificationHooks with
 * lambdas that read program, project and model state, run dialogs, and send grids and charts to
 * disk, printer, clipboard or report. It also gives the project window its Classify command. The
 * window itself is held in a file-local pointer. The Classification page's Attach hook creates it
 * on first use as a child of that page and then docks or refreshes it, and leaving the page clears
 * its data and resets the engine source.
 */
#include "shell/ClassificationWiring.h"

#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>

#include "charts/OpGraphFrm.h"
#include "classification/ClassificationEngineSource.h"
#include "classification/ClassificationFrm.h"
#include "classification/ClassifyFrm.h"
#include "crosstab/ChooseIndepFrm.h"
#include "crosstab/CrosstabFrm.h"
#include "data/DataDlgFrm.h"
#include "data/DataModule.h"
#include "data/FieldEditor.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ModelArchive.h"
#include "dictionaries/ModelFiles.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "shell/ChartFileFrm.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/TableChartWiring.h"
#include "shell/Verbole2.h"

namespace vx {

namespace {
// Null until the first Attach call made while a main window exists; the window is parented to the
// Classification page and is never deleted in this file.
TClassificationDlg* window = nullptr;
}

TClassificationDlg* ClassificationDlg() { return window; }

void WireClassificationWindow() {
  ClassificationHooks& c = classificationHooks();
  c.source = []() -> ClassificationSource* { return &engineClassificationSource(); };
  c.chosenVariables = [] { return programState().ChosenIndependentVariables; };
  c.crosstabVariable = [] {
    TCrosstabDlg* d = CrosstabDlg();
    return d && d->CrossWith ? d->CrossWith->currentText() : QString();
  };
  c.chooseVariables = [] {
    // Opens a modal dialog parented to the main window. Its reset callback rebuilds the crosstab's
    // independent lists, and its rerun callback reprocesses the documents; the result is true only
    // when the dialog is accepted.
    TChooseIndepDlg dialog(Form1());
    dialog.reset = [] {
      if (TCrosstabDlg* d = CrosstabDlg()) d->ResetIndepLists();
    };
    dialog.rerun = [] { CallHook(mainWindowHooks().ProcessDocumentsForAnalysis); };
    return dialog.exec() == QDialog::Accepted;
  };
  c.resultsOutOfDate = [] { return programState().ResultsOutOfDate; };
  c.processDocuments = [] { CallHook(mainWindowHooks().ProcessDocumentsForAnalysis); };
  c.optionsFile = [] { return OptionsFileName(); };
  // Milliseconds since the epoch, truncated to unsigned width.
  c.clockSeed = [] { return static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()); };
  // A published classifier carries the text processing and categorization it was trained with.
  c.categorizationInfo = [] {
    ModelFileHooks& mh = modelFileHooks();
    TCategorizationModel& model = currentModel();
    const TextProcessingSettings& t = model.settings();
    // The active model is rebuilt before it is read, so the figures below come from the current
    // dictionaries.
    BuildActiveCategorizationModel();
    CategorizationInfoInput in;
    // An unset hook yields an empty signature or description rather than a call. runFigures, when
    // set, adds its figures to the input before the info lines are built.
    in.settingsSignature = mh.settingsSignature ? mh.settingsSignature() : QString();
    in.settingsDescription = mh.settingsDescription ? mh.settingsDescription() : QString();
    in.exclusionActive = t.ExclusionActive;
    in.substitutionActive = t.SubstitutionActive;
    in.categorizationActive = t.CategorizationActive;
    in.model = &model;
    in.active = &activeModel();
    if (mh.runFigures) mh.runFigures(in);
    return GetCategorizationInfo(in).lines;
  };
  c.dataFile = [] { return projectState().DataFileName; };
  c.documentVariables = [] { return programState().ChosenTextVariables; };
  c.modelVersion = [] { return currentModel().info.version; };
  c.caseData = [] { return ProjectClassifyDataFile(); };
  c.stataProject = [] { return DM().DataBackend == 2; };
  c.printGrid = [](const QString& title, QTableView* grid) { PrintGridWithTitle(title, grid); };
  c.saveGrid = [](const QString& title, QTableView* grid) { SaveGridToDisk(title, grid, true); };
  c.copyGrid = [](QTableView* grid, int kind) { CopyGridByKind(grid, kind); };
  c.reportGrid = [](const QString& title, QTableView* grid) {
    ReportGrid page = ReportGridOfView(grid, [](int) { return 2; });
    // A grid that carries its headings in its cells has no heading row.
    if (grid->horizontalHeader()->isHidden()) {
      // Each row moves up one place and the first row is overwritten. For example, 5 rows become
      // 4, with the old row 1 now at row 0. A one-row grid keeps one row, because the count never
      // drops below 1.
      for (int r = 1; r < page.rowCount(); ++r)
        for (int col = 0; col < page.colCount(); ++col) page.cell(col, r - 1) = page.cell(col, r);
      page.setSize(page.colCount(), std::max(1, page.rowCount() - 1));
    }
    try {
      reportStores().AddGridPage(title, QString(), false, page);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  };
  c.reportOpen = [] { return reportStores().DB1.isOpen(); };
  c.saveChart = [](QWidget* chart) { SaveChartToDisk(chart); };
  c.printChart = [](QWidget* chart) { PrintChartBitmap(chart->grab().toImage()); };
  c.copyChartAsMetafile = [](QWidget* chart) { CopyAsSvg(chart); };
  c.reportChart = AppendChartToReport;
  // The case first becomes the current one, so the dialog edits its value.
  c.editCaseValue = [](int record, const QString& variable, QString& value) {
    // Moves to the record first. Only when EditVar succeeds is the value replaced and the
    // dictionary change announced; otherwise false is returned and the value is left untouched.
    DM().GoToRecord(record);
    QString result;
    if (!EditVar(variable, value, result, Form1())) return false;
    value = result;
    CallHook(mainWindowHooks().NotifyDictionaryChanged);
    return true;
  };

  // The project window's "Classify": a saved model applied to every case.
  dataWindowCommands().Classify = [] {
    // The dialog is kept across calls and re-created only after it was destroyed, since QPointer
    // turns null at that point.
    static QPointer<TClassifyDlg> dialog;
    if (!dialog) dialog = new TClassifyDlg(Form1());
    dialog->exec();
  };

  MainWindowHooks& h = mainWindowHooks();
  h.Attach[QStringLiteral("ClassificationDlg")] = [] {
    if (!Form1()) return;
    // The window is created on the first visit. Later visits dock it again when it is undocked, or
    // else just reload its list.
    if (!window) window = new TClassificationDlg(Form1()->page(PageClassification));
    if (!window->isDocked())
      window->Attach(Form1()->page(PageClassification));
    else
      window->ResetList();
  };
  // Leaving the page frees the classification data, after writing the options.
  h.PageLeft[PageClassification] = [] {
    // The window itself survives; only its data is cleared and the engine's classification source
    // reset.
    if (window) window->ClearData(true);
    engineClassificationSource().reset();
  };
}

}  // namespace vx
