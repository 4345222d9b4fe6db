/*
 * Gives the crosstab window a heat map opener. It copies the crosstab's map and adds per-row
 * figures from the run's included items. When a crosstab dialog and a retrieve hook both exist, it
 * also adds a callback that turns selected cells into a retrieval.
 */
#include "shell/ClusterViewsWiring.h"

#include "cooccurrence/HeatMapFrm.h"
#include "crosstab/Crosstab.h"
#include "crosstab/CrosstabActions.h"
#include "crosstab/CrosstabFrm.h"
#include "run/RunState.h"
#include "shell/Verbole2.h"

namespace vx {

void WireClusterViews() {
  crosstabWindowHooks().showHeatMap = [](const CrosstabHeatMap& map) {
    HeatMapInput in;
    in.caption = map.caption;
    in.rowLabels = map.rowLabels;
    in.columnLabels = map.columnLabels;
    in.cells = map.cells;
    in.largest = map.largest;
    // "Sort by:" reads the row items' frequency, cases and dictionary position.
    const FastStringList& items = runState().IncludedItems;
    for (const QString& row : map.rowLabels) {
      const int k = items.IndexOf(row);
      // Rows that are not among the included items get 0 for all three figures.
      in.frequency.push_back(k >= 0 ? items.GetValue(k, 1) : 0);
      in.cases.push_back(k >= 0 ? items.GetValue(k, 2) : 0);
      in.dictionaryOrder.push_back(k >= 0 ? items.GetValue(k, 5) : 0);
    }
    if (TCrosstabDlg* x = CrosstabDlg(); x && crosstabWindowHooks().retrieve) {
      const CrosstabChoices choices = x->choices();
      // The crosstab choices are captured by value when the map opens, so later changes in the
      // crosstab do not reach this map. The hook is checked again on each call, because it may
      // have been cleared meanwhile.
      in.retrieveCells = [choices](const std::vector<std::pair<QString, QString>>& cells,
                                   int unit) {
        std::vector<CrosstabSelectedCell> chosen;
        for (const auto& [item, heading] : cells) chosen.push_back({item, heading});
        if (crosstabWindowHooks().retrieve)
          crosstabWindowHooks().retrieve(RetrievalPresetFromSelection(
              chosen, choices.withText, choices.combineFirst, choices.combineSecond, unit));
      };
    }
    ShowHeatMap(in, Form1());
  };
}

}  // namespace vx
