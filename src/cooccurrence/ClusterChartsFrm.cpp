/*
 * Two chart panels, indexed 0 and 1, show the items set by SetItems counted per value of the
 * variable chosen in each panel. Each panel has its own state, kept in parallel arrays indexed by
 * the panel number: the bars shown, their full labels, the clicked bar, the date grouping and the
 * last variable. ShowBarChart recomputes the counts through ComputeItemFrequenciesByValue,
 * optionally groups date values into periods, and rebuilds the series and axes. A bar click
 * records the bar and enables keyword retrieval for it, and Search2Click passes the items and the
 * bar's value on through the retrieveWhere link.
 */
#include "cooccurrence/ClusterChartsFrm.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include "charts/ChartEditorFrm.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "data/DataModule.h"
#include "data/DateGrouping.h"
#include "data/Variables.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

const QString kNone = QStringLiteral("<none>");
const QString kSelectVariables = QStringLiteral(" Select variables...");

// Any exception from the field lookup makes the variable count as not a date.
bool isDateVariable(const QString& variable) {
  try {
    const int type = DM().GetFieldType(variable);
    return type == ftDate || type == ftDateTime;
  } catch (...) {
    return false;
  }
}

}  // namespace

TClusterCharts::TClusterCharts(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ClusterCharts"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(buildPanel(0), 1);
  layout->addWidget(buildPanel(1), 1);
  LinkPanel = new QWidget(this);
  LinkPanel->setObjectName(QStringLiteral("LinkPanel"));
  layout->addWidget(LinkPanel, 1);
  // This must come after both panels exist, because FillVariableLists walks over both of them.
  FillVariableLists();
}

// Builds panel k. The object names gain a "2" or a different number for the second panel. Every
// lambda captures k and looks up panels[k] when it fires.
QWidget* TClusterCharts::buildPanel(int k) {
  Panel& p = panels[k];
  auto* box = new QWidget(this);
  box->setObjectName(k == 0 ? QStringLiteral("Chart3Panel") : QStringLiteral("Chart4Panel"));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  p.IndepList = new QComboBox(box);
  p.IndepList->setObjectName(k == 0 ? QStringLiteral("IndepList") : QStringLiteral("IndepList2"));
  p.TheStat = new QComboBox(box);
  p.TheStat->setObjectName(k == 0 ? QStringLiteral("TheStat") : QStringLiteral("TheStat2"));
  p.TheStat->addItems(ClusterChartStatistics());
  // Index 3 is "Rate per 10,000 words" in the list from ClusterChartStatistics.
  p.TheStat->setCurrentIndex(3);
  const auto tool = [box](const QString& name, const QString& text) {
    auto* b = new QToolButton(box);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(text);
    b->setCheckable(true);
    return b;
  };
  const QString suffix = k == 0 ? QString() : QStringLiteral("2");
  p.isHBar = tool(QStringLiteral("isHBar") + suffix, tr("Horizontal bars"));
  p.isVbar = tool(QStringLiteral("isVbar") + suffix, tr("Vertical bars"));
  p.isLineChart = tool(QStringLiteral("isLineChart") + suffix, tr("Line chart"));
  auto* group = new QButtonGroup(box);
  // A QButtonGroup is exclusive by default, so exactly one of the three chart styles stays
  // checked.
  for (QToolButton* b : {p.isHBar, p.isVbar, p.isLineChart}) group->addButton(b);
  p.isHBar->setChecked(true);
  bar->addWidget(p.IndepList, 1);
  bar->addWidget(p.TheStat);
  for (QToolButton* b : {p.isHBar, p.isVbar, p.isLineChart}) bar->addWidget(b);
  p.MenuBtn =
      tool(k == 0 ? QStringLiteral("ChartMenu3") : QStringLiteral("ChartMenu4"), tr("Chart menu"));
  // The tool helper makes buttons checkable, so the menu button is set back to a plain button.
  p.MenuBtn->setCheckable(false);
  bar->addWidget(p.MenuBtn);
  layout->addLayout(bar);
  p.Menu = new QMenu(box);
  p.Menu->setObjectName(k == 0 ? QStringLiteral("Chartmenu3") : QStringLiteral("Chartmenu4"));
  p.Search2 = p.Menu->addAction(tr("Keyword Retrieval..."), this, [this, k] { Search2Click(k); });
  p.Search2->setObjectName(QStringLiteral("Search2"));
  p.Search2->setEnabled(false);
  p.Menu->addSeparator();
  p.AsTexttable = p.Menu->addAction(tr("Copy as text table"), this, [this, k] {
    QApplication::clipboard()->setText(ChartTable(k));
  });
  p.AsTexttable->setObjectName(QStringLiteral("AsTexttable"));
  p.Asbitmap = p.Menu->addAction(tr("Copy as bitmap"), this, [this, k] {
    QApplication::clipboard()->setImage(panels[k].view->grab().toImage());
  });
  p.Asbitmap->setObjectName(QStringLiteral("Asbitmap1"));
  p.Menu
      ->addAction(tr("Edit Chart..."), this,
                  [this, k] { TChartEditor::Edit(tr("Edit chart"), panels[k].view); })
      ->setObjectName(QStringLiteral("Edit1"));
  connect(p.MenuBtn, &QToolButton::clicked, this, [this, k] {
    Panel& q = panels[k];
    q.Menu->popup(q.MenuBtn->mapToGlobal(QPoint(0, q.MenuBtn->height())));
  });
  p.chart = new QChart;
  p.chart->legend()->hide();
  p.view = new QChartView(p.chart, box);
  p.view->setObjectName(k == 0 ? QStringLiteral("Chart3") : QStringLiteral("Chart4"));
  // The view stays hidden until ShowBarChart has something to draw.
  p.view->setVisible(false);
  layout->addWidget(p.view, 1);
  p.view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(p.view, &QWidget::customContextMenuRequested, this,
          [this, k](const QPoint& at) { panels[k].Menu->popup(panels[k].view->mapToGlobal(at)); });
  connect(p.IndepList, &QComboBox::currentIndexChanged, this, [this, k] { IndepListChange(k); });
  connect(p.TheStat, &QComboBox::currentIndexChanged, this, [this, k] { ShowBarChart(k); });
  connect(group, &QButtonGroup::buttonClicked, this, [this, k] { ShowBarChart(k); });
  return box;
}

void TClusterCharts::FillVariableLists() {
  for (Panel& p : panels) {
    const QString previous = p.IndepList->currentText();
    // The blocker keeps clear() and addItems() from firing IndepListChange while the list is
    // rebuilt.
    const QSignalBlocker block(p.IndepList);
    p.IndepList->clear();
    p.IndepList->addItem(kNone);
    p.IndepList->addItems(programState().ChosenIndependentVariables);
    p.IndepList->addItem(kSelectVariables);
    const int k = p.IndepList->findText(previous);
    p.IndepList->setCurrentIndex(k >= 0 && previous != kSelectVariables ? k : 0);
  }
}

void TClusterCharts::IndepListChange(int k) {
  Panel& p = panels[k];
  const QString variable = p.IndepList->currentText();
  if (variable == kSelectVariables) {
    const CooccurrenceLinks& links = cooccurrenceLinks();
    // An unset chooseIndependentVariables link counts as nothing chosen.
    const bool chosen = links.chooseIndependentVariables && links.chooseIndependentVariables();
    FillVariableLists();
    if (chosen) {
      // The first list takes the first variable, the second the second one when there is one.
      const QSignalBlocker block(p.IndepList);
      const int n = p.IndepList->count();
      p.IndepList->setCurrentIndex(k == 0 ? (n > 2 ? 1 : 0) : (n < 4 ? 0 : 2));
    }
  }
  const QString now = p.IndepList->currentText();
  // The grouping is reset only when a different date variable is chosen. ShowBarChart then asks
  // for a new grouping.
  if (now != variable_[k] && isDateVariable(now)) dateGrouping_[k] = -1;
  variable_[k] = now;
  ShowBarChart(k);
}

void TClusterCharts::SetItems(const QStringList& items) {
  // The lists are refreshed on every call. The charts are redrawn only when the items differ from
  // the last ones.
  FillVariableLists();
  if (items == items_) return;
  items_ = items;
  ShowBarChart(0);
  ShowBarChart(1);
}

void TClusterCharts::ShowBarChart(int k) {
  Panel& p = panels[k];
  bars_[k].clear();
  const QString variable = p.IndepList->currentText();
  // bars_ is cleared first, so an empty chart leaves no stale rows for bars() or ChartTable.
  if (variable.isEmpty() || variable == kNone || items_.isEmpty()) {
    p.view->setVisible(false);
    return;
  }
  QStringList sorted = items_;
  for (QString& item : sorted) item = item.trimmed();
  // The items are trimmed and sorted before they reach the engine.
  sorted.sort();
  std::vector<ItemValueFrequency> values = ComputeItemFrequenciesByValue(sorted, variable);
  const bool isDate = isDateVariable(variable);
  if (isDate) {
    if (dateGrouping_[k] < 0 && cooccurrenceLinks().chooseDateGrouping)
      dateGrouping_[k] = cooccurrenceLinks().chooseDateGrouping();
    if (dateGrouping_[k] >= 0) {
      const int grouping = dateGrouping_[k];
      ::vx::dateGrouping().dateTimeVariable = DM().GetFieldType(variable) == ftDateTime;
      values = GroupValueFrequencies(values, [grouping](const QString& v) {
        QString key = v;
        DateToPeriodKey(v, grouping, key);
        return key;
      });
    }
  }
  const int statistic = p.TheStat->currentIndex();
  QStringList labels;
  fullLabels_[k].clear();
  clicked_[k] = -1;
  for (const ItemValueFrequency& v : values) {
    QString full = v.value;
    if (isDate && dateGrouping_[k] >= 0)
      PeriodKeyToLabel(v.value, dateGrouping_[k], full);
    else
      full = GetValueLabelByName(variable, v.value, false);
    // A value with no label, or an empty period label, falls back to the raw value.
    if (full.isEmpty()) full = v.value;
    // longLabels_ is shared by both panels and is appended to on every redraw.
    const QString label = ShortChartLabel(full, &longLabels_);
    labels << label;
    fullLabels_[k] << full;
    bars_[k].emplace_back(label, ClusterChartValue(v, statistic));
  }
  // Search2 is disabled in both panels, because the old bar index is lost when the series are
  // replaced.
  for (Panel& q : panels) q.Search2->setEnabled(false);
  p.chart->removeAllSeries();
  // The old axes must go before the new category and value axes are added. Otherwise they would
  // pile up.
  for (QAbstractAxis* axis : p.chart->axes()) p.chart->removeAxis(axis);
  auto* categories = new QBarCategoryAxis;
  categories->append(labels);
  auto* axis = new QValueAxis;
  axis->setMin(0);
  if (p.isLineChart->isChecked()) {
    auto* line = new QLineSeries;
    line->setPen(QPen(line->color(), 2));
    line->setPointsVisible(true);
    for (int i = 0; i < int(bars_[k].size()); ++i) line->append(i, bars_[k][i].second);
    connect(line, &QLineSeries::clicked, this, [this, k](const QPointF& point) {
      // The line's x is the bar index, so the clicked point's rounded x gives the bar.
      ChartClickSeries(k, qRound(point.x()), false, QCursor::pos());
    });
    p.chart->addSeries(line);
    p.chart->addAxis(categories, Qt::AlignBottom);
    p.chart->addAxis(axis, Qt::AlignLeft);
    line->attachAxis(axis);
  } else {
    auto* set = new QBarSet(p.TheStat->currentText());
    for (const auto& bar : bars_[k]) *set << bar.second;
    QAbstractBarSeries* series = p.isHBar->isChecked()
                                     ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                     : static_cast<QAbstractBarSeries*>(new QBarSeries);
    series->append(set);
    set->setSelectedColor(Qt::black);
    connect(set, &QBarSet::clicked, this,
            [this, k](int index) { ChartClickSeries(k, index, false, QCursor::pos()); });
    p.chart->addSeries(series);
    const bool horizontal = p.isHBar->isChecked();
    // Reversing the categories puts the first value at the top of a horizontal chart.
    if (horizontal) categories->setReverse(true);
    p.chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    p.chart->addAxis(axis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(axis);
  }
  p.view->setVisible(true);
}

void TClusterCharts::ChartClickSeries(int k, int index, bool rightClick, const QPoint& at) {
  Panel& p = panels[k];
  // An index outside the bars is treated like a click on the background.
  if (index < 0 || index >= int(bars_[k].size())) return ChartClickBackground(k);
  const bool again = clicked_[k] == index;
  clicked_[k] = index;
  p.Search2->setText(tr("Keyword retrieval for ") + bars_[k][index].first + QStringLiteral("..."));
  // Retrieval stays disabled when no retrieveWhere link is set.
  p.Search2->setEnabled(bool(cooccurrenceLinks().retrieveWhere));
  for (QAbstractSeries* series : p.chart->series())
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
      for (QBarSet* set : bars->barSets()) {
        set->deselectAllBars();
        // Only bar series are highlighted. A line chart shows no selection.
        set->selectBar(index);
      }
  // A second click on the same bar opens the menu like a right click would, placed 15 pixels up
  // and left of the point.
  if (rightClick || again) p.Menu->popup(at - QPoint(15, 15));
}

void TClusterCharts::ChartClickBackground(int k) {
  Panel& p = panels[k];
  clicked_[k] = -1;
  p.Search2->setText(tr("Keyword Retrieval..."));
  p.Search2->setEnabled(false);
}

void TClusterCharts::Search2Click(int k) {
  const int bar = clicked_[k];
  const CooccurrenceLinks& links = cooccurrenceLinks();
  // There is no retrieval without a clicked bar, items or a link.
  if (bar < 0 || bar >= fullLabels_[k].size() || items_.isEmpty() || !links.retrieveWhere) return;
  const QChar unit(31);
  // The items are joined with QChar(31) on both ends, so "a" and "b" become sep a sep b sep. The
  // condition uses the full label, not the shortened one.
  links.retrieveWhere(unit + items_.join(unit) + unit,
                      RetrievalUnit(dendrogramWindow().options.occurrence),
                      panels[k].IndepList->currentText() + u'\t' + fullLabels_[k][bar]);
}

QString TClusterCharts::ChartTable(int k) const {
  QString out = panels[k].IndepList->currentText() + u'\t' + panels[k].TheStat->currentText() +
                QStringLiteral("\r\n");
  for (const auto& [label, value] : bars_[k])
    out += label + u'\t' + QString::number(value) + QStringLiteral("\r\n");
  return out;
}

bool TClusterCharts::chartShown(int chart) const { return panels[chart].view->isVisible(); }

std::vector<std::pair<QString, double>> TClusterCharts::bars(int chart) const {
  return bars_[chart];
}

}  // namespace vx
