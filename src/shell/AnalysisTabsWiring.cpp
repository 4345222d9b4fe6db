/*
 * Installs, as the main window's AnalysisTabsHidden hook, a routine that empties the results of
 * each result window that already exists, so hidden analysis pages leave no earlier results
 * showing in those windows.
 */
#include "shell/AnalysisTabsWiring.h"

#include "crosstab/CrosstabFrm.h"
#include "dictionaries/UnknownFrm.h"
#include "frequencies/NamedEntityFrm.h"
#include "frequencies/PhraseFrm.h"
#include "frequencies/Phrases.h"
#include "kwic/KwicFrm.h"
#include "shell/FormRegistry.h"
#include "shell/MainLifecycle.h"
#include "shell/NamedEntityWiring.h"
#include "shell/Verbole2.h"
#include "topics/TopicModelingFrm.h"

namespace vx {

void ClearAnalysisResultWindows() {
  if (TTopicModelingDlg* topics = topicModelingWindow()) topics->ClearGrid();
  // The flag is reset before the window lookup, so it drops to false even when no phrase window
  // exists.
  PhraseResultsShown() = false;
  if (auto* phrases = FormAs<TPhraseDlg>("PhraseDlg")) phrases->ClearGrid();
  if (TNamedEntityDlg* entities = NamedEntityDlg()) entities->ClearGrid();
  if (auto* kwic = FormAs<TKwicDlg>("KwicDlg")) kwic->ClearResults();
  // The unknown-words window is created on first use: only an existing one is emptied.
  if (TForm1* main = Form1())
    if (auto* unknown = main->findChild<TUnknownDlg*>()) unknown->ClearLists();
  if (TCrosstabDlg* crosstab = CrosstabDlg()) crosstab->ClearGrid();
}

void WireAnalysisTabs() { mainWindowHooks().AnalysisTabsHidden = ClearAnalysisResultWindows; }

}  // namespace vx
