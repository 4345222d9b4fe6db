#include "data/CaseCountStatus.h"

#include <QCoreApplication>

#include "data/DataModule.h"
#include "services/Progress.h"

namespace vx {
namespace {

// The case table's count of every case, whatever its filter and counting mode.
int allTableCases(TDM& dm) {
  const auto mode = dm.Table1.filterCounting;
  dm.Table1.filterCounting = XbaseTable::FilterCounting::Ignore;
  int n = 0;
  try {
    n = dm.Table1.recordCount();
  } catch (...) {
    dm.Table1.filterCounting = mode;
    throw;
  }
  dm.Table1.filterCounting = mode;
  return n;
}

}  // namespace

void ShowRecordPosition() {
  try {
    TDM& dm = DM();
    SetStatusPanelText(
        QString::number(dm.GetRecordNum()) + " / " + QString::number(dm.GetRecordCount()), 0);
  } catch (...) {
    // No data open: nothing to show.
  }
}

std::function<int()>& StataFilteredCaseCount() {
  static std::function<int()> count;
  return count;
}

void ShowCaseCount() {
  try {
    TDM& dm = DM();
    int passing = 0;
    int total = 0;
    bool filterActive = false;
    if (dm.DataBackend == 2) {
      if (!dm.StataData) return;
      total = dm.StataData->recordCount();
      filterActive = dm.StataData->isFiltered();
      passing = filterActive && StataFilteredCaseCount() ? StataFilteredCaseCount()() : total;
    } else {
      if (!dm.Table1.active()) return;
      // Counted now rather than taken from the opening, so that cases added
      // since then are not reported as filtered out.
      total = allTableCases(dm);
      filterActive = dm.Table1.filtered() && !dm.Table1.filter().trimmed().isEmpty();
      passing = dm.GetFilteredRecordCount();
    }
    StatusState& s = statusState();
    s.DefaultStatusText = CaseCountText(passing, total);
    SetStatusText(s.DefaultStatusText);

    const StatusBarSink& sink = statusBarSink();
    if (!sink.SetCaption) return;
    const QString title =
        sink.ApplicationTitle ? sink.ApplicationTitle() : QCoreApplication::applicationName();
    if (filterActive && passing != total)
      sink.SetCaption(title + "      *** " + s.DefaultStatusText + " ***");
    else
      sink.SetCaption(title);
  } catch (...) {
  }
}

}  // namespace vx
