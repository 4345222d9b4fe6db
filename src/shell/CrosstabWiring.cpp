#include "shell/CrosstabWiring.h"

#include <QComboBox>
#include <QRadioButton>
#include <QToolButton>

#include "crosstab/Crosstab.h"
#include "crosstab/CrosstabFrm.h"
#include "data/DateGrouping.h"
#include "data/DateTransformFrm.h"
#include "data/StringConvFrm.h"
#include "data/StringConversions.h"
#include "kwic/TargetFrm.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyResults.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramSettings.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

// The window's choices as the settings last left them.
void applySettings(TCrosstabDlg& d) {
  const CrosstabValues& v = windowSettings().crosstab;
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
  if (!d) return;
  CrosstabValues& v = windowSettings().crosstab;
  v.CGrid = d->CGrid->isChecked();
  v.CrossWhat = d->CrossWhat->currentIndex();
  v.DisplayStat = d->DisplayStat->currentIndex();
  v.SortTableList = d->SortTableList->currentIndex();
  v.TwoTails = d->TwoTails->isChecked();
  v.RelFreq = d->RelFreq->isChecked();
}

template <class F>
void chain(std::function<void()>& hook, F added) {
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
    d->setSaveGrid([](QTableView* grid, const QString& title) { SaveGridToDisk(title, grid); });
    d->recount = [] {
      try {
        RecountClick(PageCrosstab);
      } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
      }
    };
    return d;
  });
  MainWindowHooks& h = mainWindowHooks();
  h.Attach[QStringLiteral("CrosstabDlg")] = [] {
    TCrosstabDlg* d = CrosstabDlg();
    if (d && Form1()) d->Attach(Form1()->page(PageCrosstab));
  };
  h.PageShown[PageCrosstab] = [] {
    if (TCrosstabDlg* d = CrosstabDlg()) d->PageShown();
  };
  frequencyHooks().crosstabRecount = [] {
    if (TCrosstabDlg* d = CrosstabDlg()) d->SortTableListChange();
  };
  ProgramSettingsHooks& settings = programSettingsHooks();
  chain(settings.settingsLoaded, [] {
    if (TCrosstabDlg* d = CrosstabDlg()) applySettings(*d);
  });
  chain(settings.beforeSave, windowToSettings);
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
    return ChooseDateGrouping(QStringLiteral("Transform ") +
                              (d ? d->CrossWith->currentText().trimmed() : QString()));
  };
  x.chooseCombination = [](const QStringList& entries, QString& first, QString& second) {
    TCombineVarDlg dialog(CrosstabDlg());
    dialog.Prepare(entries);
    if (dialog.exec() != QDialog::Accepted) return false;
    first = combinedVariables().first;
    second = combinedVariables().second;
    return true;
  };
  x.periodKeyOfValue = [](const QString& value, bool isDate, int grouping) {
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
    interaction().processEvents();
    return StopRequested();
  };
}

}  // namespace vx
