#include "shell/ClusterViewsWiring.h"

#include "cooccurrence/HeatMapFrm.h"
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
      in.frequency.push_back(k >= 0 ? items.GetValue(k, 1) : 0);
      in.cases.push_back(k >= 0 ? items.GetValue(k, 2) : 0);
      in.dictionaryOrder.push_back(k >= 0 ? items.GetValue(k, 5) : 0);
    }
    ShowHeatMap(in, Form1());
  };
}

}  // namespace vx
