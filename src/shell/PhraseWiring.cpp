#include "shell/PhraseWiring.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include "frequencies/ClusterPhraseFrm.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/PhraseComparisonFrm.h"
#include "frequencies/PhraseFrm.h"
#include "frequencies/Phrases.h"
#include "run/RunState.h"
#include "services/ProgramState.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyPageFrm.h"
#include "shell/FrequencyResults.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramSettings.h"
#include "shell/TextProcessingOptions.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

TPhraseDlg* phraseWindow() { return FormAs<TPhraseDlg>("PhraseDlg"); }

template <class F>
void chain(std::function<void()>& hook, F added) {
  std::function<void()> previous = hook;
  hook = [previous, added] {
    if (previous) previous();
    added();
  };
}

void settingsToWindow() {
  const WindowSettings& ws = windowSettings();
  PhraseSearch& search = phraseSearch();
  search.MinFreqPhrase = std::clamp(ws.phrase.MinFreqPhrase, 2, 9999);
  search.SortPhraseBy = ws.phrase.SortPhraseBy;
  search.PctDecimals = ws.dialog.PctDecimals;
  TExtractionSettings& e = extractionSettings();
  e.MaxWords = std::clamp(ws.extraction.MaxWords, 2, 20);
  e.MinWords = std::clamp(ws.extraction.MinWords, 2, std::min(19, e.MaxWords));
  search.IgnoredPhrases.Clear();
  for (const QString& phrase : ws.phrase.HiddenPhrases.split(QChar(31), Qt::SkipEmptyParts))
    search.IgnoredPhrases.Add(phrase);
  if (TPhraseDlg* dlg = phraseWindow()) {
    const QSignalBlocker block(dlg->MinFreqPhrase);
    dlg->MinFreqPhrase->setValue(search.MinFreqPhrase);
  }
}

void windowToSettings() {
  WindowSettings& ws = windowSettings();
  const PhraseSearch& search = phraseSearch();
  ws.phrase.MinFreqPhrase = search.MinFreqPhrase;
  ws.phrase.MinCasesTag = search.MinCasesTag;
  ws.phrase.SortPhraseBy = search.SortPhraseBy;
  ws.extraction.MinWords = extractionSettings().MinWords;
  ws.extraction.MaxWords = extractionSettings().MaxWords;
  QStringList hidden;
  for (int i = 0; i < search.IgnoredPhrases.Count(); ++i) hidden << search.IgnoredPhrases[i];
  ws.phrase.HiddenPhrases = hidden.join(QChar(31));
}

void clearPhraseResults() {
  PhraseResultsShown() = false;
  if (TPhraseDlg* dlg = phraseWindow()) dlg->ClearGrid();
}

}  // namespace

void RegisterPhraseForms() {
  RegisterFormFactory("TPhraseDlg", [](QWidget*) {
    auto* dlg = new TPhraseDlg;
    QAction* comparison = dlg->SettingsMenu->addAction(QObject::tr("Phrase comparison..."));
    comparison->setObjectName("PhraseComparison1");
    QObject::connect(comparison, &QAction::triggered, dlg, [dlg] {
      TPhraseComparisonDlg options(dlg);
      options.exec();
    });
    QAction* processing =
        dlg->SettingsMenu->addAction(QObject::tr("Options of analyses on phrases..."));
    processing->setObjectName("ClusterPhraseOptions1");
    QObject::connect(processing, &QAction::triggered, dlg, [] {
      if (auto* options = FormAs<TClusterPhraseDlg>("ClusterPhraseDlg")) options->exec();
    });
    return dlg;
  });
  RegisterFormFactory("TClusterPhraseDlg",
                      [](QWidget* main) { return new TClusterPhraseDlg(main); });
  TClusterPhraseDlg::criterionEntries() = [] {
    return MaxItemCriteriaEntries(!programState().ChosenIndependentVariables.isEmpty());
  };

  PhraseWindowHost& host = phraseWindowHost();
  host.dockPage = []() -> QWidget* {
    TForm1* main = Form1();
    if (!main) return nullptr;
    if (mainState().ExplorerMode) return main->page(PageExplorePhrases);
    return main->findChild<QWidget*>(QStringLiteral("PagePhrase"));
  };
  host.checkButtons = [] {
    if (TForm1* main = Form1(); main && main->FrequencyBar)
      main->FrequencyBar->CheckIfButtonsAvailable();
  };
  mainWindowHooks().Attach["PhraseDlg"] = [] {
    if (TPhraseDlg* dlg = phraseWindow()) dlg->Attach();
  };
  chain(mainWindowHooks().CloseThefile, [] {
    clearPhraseResults();
    phraseSearch().IgnoredPhrases.Clear();
  });
  chain(frequencyHooks().clearOtherResultGrids, clearPhraseResults);

  RunHooks& run = runHooks();
  run.extractAllPhrases = [](int maxPhrases) { phraseSearch().ExtractAllPhrases(maxPhrases); };
  run.startPhraseExtractionTool = [] { phraseSearch().StartPhraseExtractionTool(); };

  extractionSettings().lengthsChanged = [](int minWords, int maxWords) {
    PhraseSearch& search = phraseSearch();
    const qsizetype before = search.Rows.size();
    search.PruneByLength(minWords, maxWords);
    if (TPhraseDlg* dlg = phraseWindow(); dlg && search.Rows.size() != before) dlg->ShowRows();
  };

  ProgramSettingsHooks& settings = programSettingsHooks();
  chain(settings.settingsLoaded, settingsToWindow);
  chain(settings.beforeSave, windowToSettings);
  settings.phraseTypeChosen = [](int type) {
    if (TPhraseDlg* dlg = phraseWindow())
      type == 0 ? dlg->Frequency1Click() : dlg->cases1Click();
    else
      phraseSearch().MinCasesTag = type == 0 ? 0 : 1;
  };
}

}  // namespace vx
