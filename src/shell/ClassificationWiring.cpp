#include "shell/ClassificationWiring.h"

#include <QComboBox>
#include <QDateTime>

#include "classification/ClassificationEngineSource.h"
#include "classification/ClassificationFrm.h"
#include "crosstab/ChooseIndepFrm.h"
#include "crosstab/CrosstabFrm.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/Verbole2.h"

namespace vx {

namespace {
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
  c.clockSeed = [] { return static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()); };

  MainWindowHooks& h = mainWindowHooks();
  h.Attach[QStringLiteral("ClassificationDlg")] = [] {
    if (!Form1()) return;
    if (!window) window = new TClassificationDlg(Form1()->page(PageClassification));
    if (!window->isDocked())
      window->Attach(Form1()->page(PageClassification));
    else
      window->ResetList();
  };
  // Leaving the page frees the classification data, after writing the options.
  h.PageLeft[PageClassification] = [] {
    if (window) window->ClearData(true);
    engineClassificationSource().reset();
  };
}

}  // namespace vx
