/*
 * Fills the topic analysis hooks so that the topic window's crosstab, co-occurrence, Tableau or
 * Power BI export, and map commands each run inside a TopicAnalysisScope, then has the topic
 * window recheck its buttons.
 */
#include "shell/TopicAnalysesWiring.h"

#include <optional>

#include "charts/ChartPanelFrm.h"
#include "charts/GISMappingFrm.h"
#include "cooccurrence/DendrogramFrm.h"
#include "crosstab/CrosstabFrm.h"
#include "run/RunState.h"
#include "services/Progress.h"
#include "shell/CategoryHandOff.h"
#include "shell/Verbole2.h"
#include "topics/TopicAnalyses.h"
#include "topics/TopicModelingFrm.h"

namespace vx {

void WireTopicAnalyses() {
  TopicAnalysisHooks& h = topicAnalysisHooks();
  h.crosstab = [] {
    TCrosstabDlg* crosstab = CrosstabDlg();
    if (!crosstab) return;
    ClosesProgress closes;
    // The optionals let the scopes end in a set order: the chart panel ends before the progress
    // call, and the topic scope ends last.
    std::optional<TopicAnalysisScope> topics(std::in_place);
    std::optional<TemporaryChartPanel> charts(std::in_place, crosstab->CrossComparison);
    ShowCrosstabOnCategories(QStringLiteral("Restore data"));
    charts.reset();
    ShowProgress(QStringLiteral("Restore data"), false, 10);
    topics.reset();
  };
  h.cooccurrence = [] {
    if (!Dendrogram()) return;
    TopicAnalysisScope topics;
    ShowCooccurrenceOnCategories();
  };
  h.tableau = [](bool powerBi) {
    TopicAnalysisScope topics;
    ShowExportOnCategories(powerBi);
  };
  // Topic names are matched against the run's included items, and the checked flags are passed
  // along unchanged.
  h.map = [](const QStringList& names, const QList<bool>& selected) {
    TopicAnalysisScope topics;
    MappingSource source;
    source.code = 3;
    source.topics = NamesAsRunItems(names, runState().IncludedItems.ToStringList());
    source.checked = selected;
    ShowMapping(Form1(), source);
  };
  if (TTopicModelingDlg* window = topicModelingWindow()) window->CheckButtons();
}

}  // namespace vx
