/*
 * Registers the crosstab window and joins it with the main window, the settings and the other
 * windows. The factory builds the window with the saved choices and a recount that reports its
 * errors. The settings hooks are chained, so loading re-applies the choices and saving first
 * stores them. WireCrosstabActions fills in the window's outgoing commands. crosstabHooks gives
 * the table code its dialogs, settings, progress display and stop checks.
 */
#include "shell/CrosstabWiring.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

#include "crosstab/Crosstab.h"
#include "crosstab/CrosstabFrm.h"
#include "data/DateGrouping.h"
#include "data/DateTransformFrm.h"
#include "data/ProjectPackage.h"
#include "data/ReportStore.h"
#include "data/SelectValuesFrm.h"
#include "data/StringConvFrm.h"
#include "data/StringConversions.h"
#include "engine/TW_Common_Interface.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "kwic/KwicFrm.h"
#include "kwic/TargetFrm.h"
#include "run/RunState.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"
#include "shell/AddWordsWiring.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyResults.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"
#include "shell/ListEditingFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramSettings.h"
#include "shell/TextProcessingOptions.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

// The window's choices as the settings last left them.
void applySettings(TCrosstabDlg& d) {
  const CrosstabValues& v = windowSettings().crosstab;
  // An index out of the box's range is ignored. A stored 5 on a list of 3 entries leaves the
  // current choice.
  const auto pick = [](QComboBox* box, int index) {
    if (index >= 0 && index < box->count()) box->setCurrentIndex(index);
  };
  d.CGrid->setChecked(v.CGrid);
  pick(d.CrossWhat, v.CrossWhat);
  pick(d.DisplayStat, v.DisplayStat);
  pick(d.SortTableList, v.SortTableList);
  (v.TwoTails ? d.TwoTails : d.OneTail)->setChecked(true);
  (v.RelFreq ? d.RelFreq : d.AbsFreq)->setChecked(true);
}

// The window's choices into the settings, before they are written.
void windowToSettings() {
  TCrosstabDlg* d = CrosstabDlg();
  // Without a window, the settings keep their previous values.
  if (!d) return;
  CrosstabValues& v = windowSettings().crosstab;
  v.CGrid = d->CGrid->isChecked();
  v.CrossWhat = d->CrossWhat->currentIndex();
  v.DisplayStat = d->DisplayStat->currentIndex();
  v.SortTableList = d->SortTableList->currentIndex();
  v.TwoTails = d->TwoTails->isChecked();
  v.RelFreq = d->RelFreq->isChecked();
}

// A grid as a report table page: the heading row, then the rows.
void AppendGridToReport(const QTableView* grid, const QString& title) {
  const QAbstractItemModel* model = grid ? grid->model() : nullptr;
  if (!model) return;
  // Headings are written only when the header exists and is shown; they take row 0 and move the
  // data down one row.
  const bool headings = grid->horizontalHeader() && !grid->horizontalHeader()->isHidden();
  const int top = headings ? 1 : 0;
  // The page is at least 1 column by 2 rows. With headings, 3 data rows give 4 rows.
  ReportGrid page(std::max(1, model->columnCount()), std::max(2, model->rowCount() + top));
  for (int c = 0; c < model->columnCount(); ++c) {
    if (headings) page.setText(c, 0, model->headerData(c, Qt::Horizontal).toString());
    for (int r = 0; r < model->rowCount(); ++r)
      page.setText(c, r + top, model->index(r, c).data().toString());
  }
  try {
    // A failed save shows the error, and the report gets no page.
    reportStores().AddGridPage(title, QString(), false, page);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// The crosstab window's commands reach the other windows through these.
void WireCrosstabActions() {
  CrosstabWindowHooks& w = crosstabWindowHooks();
  // "Modify categorization model items".
  w.canEditModel = [] { return UserHasRight(18); };
  w.keywordInContext = [](const QString& item) {
    auto* dlg = FormAs<TKwicDlg>("KwicDlg");
    if (!dlg) return;
    // The list is set to its first entry and its change handler called directly, before the window
    // is detached.
    dlg->KWICList->setCurrentIndex(0);
    dlg->KWICListChange();
    dlg->Detach();
    // The match is exact and case-sensitive. When the item is absent, index -1 clears the
    // selection and the item is typed into the edit text, so the search runs in both cases.
    const int index = dlg->KWICWord->findText(item, Qt::MatchExactly | Qt::MatchCaseSensitive);
    dlg->KWICWord->setCurrentIndex(index);
    if (index < 0) dlg->KWICWord->setEditText(item);
    dlg->GetKwicClick();
  };
  w.retrieve = [](const CrosstabRetrievalPreset& preset) {
    // Without a retrieval window, the preset is ignored.
    if (!KeywordRetrieveDlg()) return;
    RetrieveCodes(preset.itemsText(), preset.unit, 1, preset.condition(), 0);
  };
  w.copyGrid = CopyGridByKind;
  w.saveGrid = [](QTableView* grid, const QString& title) { SaveGridToDisk(title, grid); };
  w.printGrid = [](QTableView* grid, const QString& title) {
    if (ExportAllowed()) PrintGridWithTitle(title, grid);
  };
  w.reportGrid = [](QTableView* grid, const QString& title) { AppendGridToReport(grid, title); };
  // Tag 2 is the crosstab grid's search.
  w.findInGrid = [](QTableView*) { CallHook(mainWindowHooks().ShowFindDialog, 2); };
  w.itemsRemovedTemporarily = [] {
    // Record-category frequency table 0 is deleted only if it exists, then the frequency results
    // are redisplayed.
    if (twCommon_ContentAnalysis_RecordCategoryFrequenciesTableExists(0))
      twCommon_ContentAnalysis_DeleteRecordCategoryFrequenciesTable(0);
    if (runHooks().DisplayFrequencyResults) runHooks().DisplayFrequencyResults(0);
  };
  w.enableRecount = [] {
    if (textOptionHooks().enableRecount) textOptionHooks().enableRecount();
  };
  w.dictionaryListsChanged = [] {
    if (Form1()) ShowDictionaryLists(Form1());
  };
  w.setPercentDecimals = [](int decimals) {
    // Clamped to 0..3, so 5 is stored as 3 and -1 as 0.
    windowSettings().program.PercentDecimals = std::clamp(decimals, 0, 3);
  };
  w.pageIsActive = [] { return Form1() && Form1()->activePage() == PageCrosstab; };
  w.setPageTabEnabled = [](bool enabled) {
    TForm1* main = Form1();
    if (!main || !main->MainNotebook) return;
    const int tab = main->MainNotebook->indexOf(main->page(PageCrosstab));
    // indexOf gives -1 when the page is not a tab, and the tab is then left alone.
    if (tab >= 0) main->MainNotebook->setTabEnabled(tab, enabled);
  };
  w.showFrequencyPage = [] {
    if (Form1()) Form1()->setActivePage(PageFrequency);
  };
  w.selectValues = [](const QStringList& values, const QStringList& checked) {
    TSelectValuesDlg dialog(CrosstabDlg());
    dialog.VList->addItems(values);
    // The checked values go in as one ';'-joined string, and the answer is split on ';' with empty
    // pieces dropped.
    const QString chosen = dialog.GetValues(checked.join(QLatin1Char(';')));
    return chosen.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  };
}

template <class F>
void chain(std::function<void()>& hook, F added) {
  // The hook held so far is copied, and the new hook runs it before `added`, so handlers run in
  // the order they were chained. An empty previous hook is skipped.
  std::function<void()> previous = hook;
  hook = [previous, added] {
    if (previous) previous();
    added();
  };
}

}  // namespace

void RegisterCrosstabWindow() {
  RegisterFormFactory("TCrosstabDlg", [](QWidget*) {
    auto* d = new TCrosstabDlg;
    applySettings(*d);
    // Recount errors are shown to the user and not passed to the caller.
    d->recount = [] {
      try {
        RecountClick(PageCrosstab);
      } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
      }
    };
    // The window sizes DropPanel2 first (its own slot runs before this one).
    QObject::connect(d->OpenDropPanelBtn, &QPushButton::clicked, d->DropPanel2,
                     [d] { DockDropPanelIn(d->DropPanel2); });
    QObject::connect(d->DictionaryPanel1, &QAction::toggled, d->DropPanel2, [d](bool on) {
      // Only switching the action on docks the panel; switching it off does nothing here.
      if (on) DockDropPanelIn(d->DropPanel2);
    });
    return d;
  });
  MainWindowHooks& h = mainWindowHooks();
  h.Attach[QStringLiteral("CrosstabDlg")] = [] {
    TCrosstabDlg* d = CrosstabDlg();
    if (d && Form1()) d->Attach(Form1()->page(PageCrosstab));
  };
  // A variable handed over on the command line is offered at once (a test's hook is kept).
  if (!h.IndependentVariableAdded)
    h.IndependentVariableAdded = [](const QString&) {
      if (TCrosstabDlg* d = CrosstabDlg()) d->ResetIndepLists();
    };
  h.PageShown[PageCrosstab] = [] {
    TCrosstabDlg* d = CrosstabDlg();
    if (!d) return;
    // The drop panel is docked again only while the window is docked and the panel is shown.
    if (d->docked() && !d->DropPanel2->isHidden()) DockDropPanelIn(d->DropPanel2);
    d->PageShown();
  };
  frequencyHooks().crosstabRecount = [] {
    if (TCrosstabDlg* d = CrosstabDlg()) d->SortTableListChange();
  };
  ProgramSettingsHooks& settings = programSettingsHooks();
  // Chaining keeps any handlers other code put in the same slot before this one.
  chain(settings.settingsLoaded, [] {
    if (TCrosstabDlg* d = CrosstabDlg()) applySettings(*d);
  });
  chain(settings.beforeSave, windowToSettings);
  WireCrosstabActions();
  CrosstabHooks& x = crosstabHooks();
  x.chooseTargetValue = [](const QString& variable, const QStringList& values) {
    return TargetDlg(Form1())->ExecuteForCrosstab(variable, values);
  };
  x.zeroCells = [] { return windowSettings().dialog.ZeroCells; };
  x.percentDecimals = [] { return windowSettings().program.PercentDecimals; };
  x.processDocuments = [] {
    try {
      CallHook(mainWindowHooks().ProcessDocumentsForAnalysis);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  };
  x.chooseDateGrouping = [] {
    const TCrosstabDlg* d = CrosstabDlg();
    // The dialog title is "Transform " followed by the trimmed name chosen in CrossWith, or just
    // "Transform " without a window.
    return ChooseDateGrouping(QStringLiteral("Transform ") +
                              (d ? d->CrossWith->currentText().trimmed() : QString()));
  };
  x.chooseCombination = [](const QStringList& entries, QString& first, QString& second) {
    TCombineVarDlg dialog(CrosstabDlg());
    dialog.Prepare(entries);
    // When the dialog is cancelled, first and second are left untouched.
    if (dialog.exec() != QDialog::Accepted) return false;
    first = combinedVariables().first;
    second = combinedVariables().second;
    return true;
  };
  x.periodKeyOfValue = [](const QString& value, bool isDate, int grouping) {
    // These two hooks turn the out-parameter functions into return values; the result stays empty
    // if the function does not set it.
    QString key;
    PeriodKeyOfValue(value, isDate, grouping, key);
    return key;
  };
  x.periodKeyToLabel = [](const QString& key, int grouping) {
    QString label;
    PeriodKeyToLabel(key, grouping, label);
    return label;
  };
  x.progress = [](const QString& text, int percent) { ShowProgress(text, true, percent); };
  x.stopRequested = [] {
    // Pending events are handled before the check, so a stop request made in the window can
    // register.
    interaction().processEvents();
    return StopRequested();
  };
}

}  // namespace vx
