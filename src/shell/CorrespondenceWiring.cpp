/*
 * Joins the crosstab window to the correspondence analysis window. The table on screen is copied
 * into a PcoSource and the dialog runs modally through a runner that can be replaced. The point
 * menu's hooks forward to the crosstab's hooks when those are set.
 */
#include "shell/CorrespondenceWiring.h"

#include <QComboBox>
#include <QTableWidget>
#include <QToolButton>

#include "cooccurrence/CorrespondenceFrm.h"
#include "crosstab/Crosstab.h"
#include "crosstab/CrosstabFrm.h"
#include "data/ReportStore.h"

namespace vx {

std::function<void(TPcoDLG& dialog)>& PcoModalRunner() {
  // A single static runner, created on first use, defaults to exec; a test can reassign it through
  // the returned reference.
  static std::function<void(TPcoDLG&)> runner = [](TPcoDLG& d) { d.exec(); };
  return runner;
}

namespace {

PcoSource sourceOf(TCrosstabDlg& x) {
  const Crosstab& table = crosstab();
  PcoSource s;
  FastStringList& items = x.dataSource().rowItems();
  for (int i = 0; i < items.Count(); ++i) {
    s.items << items[i];
    // Each item's frequency is taken from column 1 of its row.
    s.frequencies.push_back(items.GetValue(i, 1));
  }
  // The source keeps a pointer to the crosstab's counts rather than a copy.
  s.counts = &table.Counts;
  for (int c = 1; c <= table.columnCount(); ++c) {
    const QTableWidgetItem* h =
        c < x.CrossGrid->columnCount() ? x.CrossGrid->horizontalHeaderItem(c) : nullptr;
    // Grid column 0 holds the items, so crosstab column c is grid column c and Columns[c - 1]. For
    // c = 1, the label is header 1's trimmed text, or Columns[0] when that header is absent.
    s.groupLabels << (h ? h->text().trimmed() : table.Columns[c - 1]);
    s.groupValues << table.Columns[c - 1];
  }
  s.combined = x.CrossWith->currentText() == kCombineVariables;
  return s;
}

void showCorrespondence() {
  TCrosstabDlg* x = CrosstabDlg();
  if (!x) return;
  TPcoDLG dialog(sourceOf(*x), x->window());
  PcoModalRunner()(dialog);
}

}  // namespace

void WireCorrespondenceWindow() {
  LoadPcoGradientColours();
  crosstabWindowHooks().showCorrespondence = showCorrespondence;
  PcoWindowHooks& h = pcoWindowHooks();
  h.keywordInContext = [](const QString& keyword) {
    if (crosstabWindowHooks().keywordInContext) crosstabWindowHooks().keywordInContext(keyword);
  };
  h.retrieve = [](const QString& keyword) {
    if (!crosstabWindowHooks().retrieve) return;
    CrosstabRetrievalPreset preset;
    preset.items << keyword;
    crosstabWindowHooks().retrieve(preset);
  };
  // "Plot" draws the crosstab's row chart: it stays hidden while that chart is absent.
  if (crosstabWindowHooks().showChart) {
    // The plot hook is set only if the crosstab's chart hook exists when this wiring runs.
    h.plot = [](const QString& keyword) {
      TCrosstabDlg* x = CrosstabDlg();
      if (!x) return;
      x->CrossGrid->clearSelection();
      // Every row whose first cell equals the keyword exactly is selected, then the row chart is
      // drawn.
      for (int r = 0; r < x->CrossGrid->rowCount(); ++r)
        if (const QTableWidgetItem* cell = x->CrossGrid->item(r, 0);
            cell && cell->text() == keyword)
          x->CrossGrid->selectRow(r);
      x->ChartRowClick();
    };
  }
  h.canEditModel = [] {
    // Without a crosstab rule, editing the model is allowed.
    return !crosstabWindowHooks().canEditModel || crosstabWindowHooks().canEditModel();
  };
  h.enableRecount = [] {
    if (crosstabWindowHooks().enableRecount) crosstabWindowHooks().enableRecount();
    // The crosstab's own Recount button is enabled as well, whether or not the crosstab hook
    // exists.
    if (TCrosstabDlg* x = CrosstabDlg()) x->Recount2->setEnabled(true);
  };
  h.dictionaryListsChanged = [] {
    if (crosstabWindowHooks().dictionaryListsChanged)
      crosstabWindowHooks().dictionaryListsChanged();
  };
  h.projectStoreOpen = [] { return reportStores().DB1.isOpen(); };
}

}  // namespace vx
