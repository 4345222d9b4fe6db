/*
 * Connects the crosstab window, the item matrix and the variable statistics window to the chart
 * windows, and connects the chart windows to disk, printer and report. Each show function copies
 * its source's titles, labels and series into a TableChartData or a VariableChartInput. It then
 * configures a TGraphDlg or TChartFreqDlg owned by Form1 and passes it to a replaceable modal
 * runner. The sources reach these functions only through the hooks that WireTableCharts assigns. A
 * chart added to the report is stored as the JSON of its chart document inside a ChartPage.
 */
#include "shell/TableChartWiring.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDate>

#include "charts/ChartFreqFrm.h"
#include "charts/OpGraphFrm.h"
#include "cooccurrence/CoocMatrixFrm.h"
#include "crosstab/Crosstab.h"
#include "crosstab/CrosstabActions.h"
#include "crosstab/CrosstabFrm.h"
#include "data/DataModule.h"
#include "data/DateGrouping.h"
#include "data/ReportStore.h"
#include "data/VarStatisticsFrm.h"
#include "data/Variables.h"
#include "services/Messages.h"
#include "shell/ChartFileFrm.h"
#include "shell/GridOutputFrm.h"
#include "shell/Verbole2.h"

namespace vx {

// Function-local static: the runner exists on first use, and a replacement assigned through the
// returned reference lasts for the rest of the run. The default blocks in exec until the window
// closes.
std::function<void(TGraphDlg& window)>& TableChartModalRunner() {
  static std::function<void(TGraphDlg&)> runner = [](TGraphDlg& w) { w.exec(); };
  return runner;
}

// Same arrangement as TableChartModalRunner, for the statistics window's frequency chart.
std::function<void(TChartFreqDlg& window)>& VariableChartModalRunner() {
  static std::function<void(TChartFreqDlg&)> runner = [](TChartFreqDlg& w) { w.exec(); };
  return runner;
}

namespace {

// The chart page of the report holds the program's chart document.
class ChartPage : public StreamablePage {
 public:
  explicit ChartPage(QByteArray json) : json_(std::move(json)) {}
  // Writes the stored bytes unchanged, so the report page is exactly the JSON built in
  // AppendChartToReport.
  void SaveToStream(QIODevice& stream) const override { stream.write(json_); }

 private:
  QByteArray json_;
};

// "Chart selected rows" of the crosstab window.
void showCrosstabChart(const CrosstabChart& c) {
  TableChartData d;
  d.title = c.title;
  d.valueTitle = c.leftTitle;
  d.pointTitle = c.bottomTitle;
  d.rightTitle = c.rightTitle;
  d.labels = c.labels;
  for (const CrosstabChartSeries& s : c.series) d.series.push_back({s.title, s.values});
  // The bars stand on 0 unless a value is negative.
  d.minimum = c.leftMinimum < 0 ? c.leftMinimum : 0;
  d.maximum = c.leftMaximum;
  d.increment = c.leftIncrement;
  d.percent = c.percent;
  d.stackedOffered = c.stackedOffered;
  // Called before the window is constructed, the same order as in showMatrixChart.
  TGraphDlg::SetLoadMark();
  TGraphDlg window(Form1());
  // With no crosstab window open, the chart gets no statistic text, no with-text and no retrieval
  // on click.
  if (TCrosstabDlg* x = CrosstabDlg()) {
    window.statisticText = x->DisplayStat->currentText();
    window.withText = x->CrossWith->currentText();
    if (crosstabWindowHooks().retrieve) {
      // The choices are copied into the lambda, so a later change in the crosstab window does not
      // alter what a click on this chart retrieves.
      const CrosstabChoices choices = x->choices();
      window.retrieve = [choices](const QString& item, const QString& value) {
        // Checked again at click time because the hook may be emptied while the chart is open. A
        // click passes a single item/value pair, such as item "Q1" and value "Yes", as the
        // selection.
        if (crosstabWindowHooks().retrieve)
          crosstabWindowHooks().retrieve(RetrievalPresetFromSelection(
              {{item, value}}, choices.withText, choices.combineFirst, choices.combineSecond, -1));
      };
    }
  }
  window.SetChart(d);
  TableChartModalRunner()(window);
}

// "Chart selected cells..." of the item matrix.
void showMatrixChart(const std::vector<QStringList>& table, const QString& title,
                     const QString& axisTitle) {
  // The grid supplies labels and series; only the titles are set on top of it.
  TableChartData d = TableChartFromGrid(table);
  d.title = title;
  d.valueTitle = axisTitle;
  d.rightTitle = QObject::tr("Categories");
  TGraphDlg::SetLoadMark();
  TGraphDlg window(Form1());
  window.SetChart(d);
  // A single column becomes one series of the chosen rows.
  if (d.pointCount() == 1) window.SwitchClick();
  TableChartModalRunner()(window);
}

// The statistics window's crosstab.
void showVariableCrosstabChart(const std::vector<QStringList>& table, const QString& display,
                               const QString& columnVariable) {
  TableChartData d = TableChartFromGrid(table);
  d.valueTitle = display;
  d.pointTitle = columnVariable;
  d.rightTitle = QObject::tr("Categories");
  TGraphDlg window(Form1());
  window.SetChart(d);
  TableChartModalRunner()(window);
}

// The statistics window's frequency table.
void showVariableChart(const FrequencyResult& r, const std::vector<ValueFrequency>& rows) {
  // The offered kinds depend on the variable's type and its number of distinct values. When none
  // is offered, the window is never built.
  const VariableChartKinds kinds =
      OfferedVariableCharts(r.isNumeric, r.isDate, r.isCoded, int(r.values.size()));
  if (!kinds.any()) {
    ShowMessageText(QObject::tr("Too many values to chart."));
    return;
  }
  VariableChartInput in;
  in.variable = r.variable;
  in.valid = r.valid;
  in.isDate = r.isDate;
  for (const ValueFrequency& v : rows) in.rows.push_back({v.value, v.display, double(v.count)});
  // Period keys are numbers (years, months ...) or dates of days and weeks.
  const bool days =
      r.isDate && (dateGrouping().currentType == kDays || dateGrouping().currentType == kWeeks);
  // Day and week keys go through the date parser and other keys are read as plain numbers. Text
  // that is neither yields nullopt.
  in.readValue = [days](const QString& text) -> std::optional<double> {
    if (days) return ParseDateTimeText(text);
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok) return v;
    return std::nullopt;
  };
  // A day number is floored and counted from 30 December 1899: 2.75 floors to 2 and shows as 1
  // January 1900 in the short date format. Other keys print with up to ten significant digits in
  // the current locale.
  in.writeValue = [days](double v) {
    if (days)
      return QDate(1899, 12, 30).addDays(qint64(std::floor(v))).toString(DM().ShortDateFormat);
    return QLocale().toString(v, 'g', 10);
  };
  TChartFreqDlg window(Form1());
  window.SetInput(std::move(in));
  window.OfferKinds(kinds);
  // Bars are preferred when offered; otherwise the histogram is switched on directly.
  if (kinds.bars) {
    window.ShowBarChart();
  } else {
    window.isHistogramClick(true);
  }
  VariableChartModalRunner()(window);
}

}  // namespace

// Assigns rather than appends, so calling this again replaces whatever these hooks held.
void WireTableCharts() {
  TableChartHooks& h = tableChartHooks();
  h.saveChart = [](QWidget* chart) { SaveChartToDisk(chart); };
  h.printBitmap = [](const QImage& picture) { PrintChartBitmap(picture); };
  h.appendChart = AppendChartToReport;
  // Charts can be appended only while the report database is open.
  h.reportOpen = [] { return reportStores().DB1.isOpen(); };
  crosstabWindowHooks().showChart = showCrosstabChart;
  coocMatrixLinks().showChart = showMatrixChart;
  variableStatisticsCharts().chartFrequencies = showVariableChart;
  variableStatisticsCharts().chartCrosstab = showVariableCrosstabChart;
}

void AppendChartToReport(const QString& title, QWidget* chart) {
  // Only Qt Charts views can be stored; any other widget, or null, returns without a message.
  auto* view = qobject_cast<QChartView*>(chart);
  if (!view) return;
  // A failure while building or storing the page is shown to the user instead of propagating into
  // the chart window.
  try {
    reportStores().AddChartPage(title, QString(),
                                ChartPage(ChartDocumentJson(ChartDocumentOf(view->chart()))));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

}  // namespace vx
