#pragma once
// The chart windows of tables: the crosstab window's and the item matrix's chart of
// selected rows and the statistics window's two charts, with the program's picture
// file, printer and report behind them.
#include <functional>

class QString;
class QWidget;

namespace vx {

class TChartFreqDlg;
class TGraphDlg;

void WireTableCharts();
// A Qt Charts view as a chart page of the project's report.
void AppendChartToReport(const QString& title, QWidget* chart);
// Run the modal windows (exec unless a test replaces them).
std::function<void(TGraphDlg& window)>& TableChartModalRunner();
std::function<void(TChartFreqDlg& window)>& VariableChartModalRunner();

}  // namespace vx
