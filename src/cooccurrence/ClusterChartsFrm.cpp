#include "cooccurrence/ClusterChartsFrm.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include "data/Variables.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

const QString kNone = QStringLiteral("<none>");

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
  FillVariableLists();
}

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
  for (QToolButton* b : {p.isHBar, p.isVbar, p.isLineChart}) group->addButton(b);
  p.isHBar->setChecked(true);
  bar->addWidget(p.IndepList, 1);
  bar->addWidget(p.TheStat);
  for (QToolButton* b : {p.isHBar, p.isVbar, p.isLineChart}) bar->addWidget(b);
  layout->addLayout(bar);
  p.chart = new QChart;
  p.chart->legend()->hide();
  p.view = new QChartView(p.chart, box);
  p.view->setObjectName(k == 0 ? QStringLiteral("Chart3") : QStringLiteral("Chart4"));
  p.view->setVisible(false);
  layout->addWidget(p.view, 1);
  connect(p.IndepList, &QComboBox::currentIndexChanged, this, [this, k] { ShowBarChart(k); });
  connect(p.TheStat, &QComboBox::currentIndexChanged, this, [this, k] { ShowBarChart(k); });
  connect(group, &QButtonGroup::buttonClicked, this, [this, k] { ShowBarChart(k); });
  return box;
}

void TClusterCharts::FillVariableLists() {
  for (Panel& p : panels) {
    const QString previous = p.IndepList->currentText();
    const QSignalBlocker block(p.IndepList);
    p.IndepList->clear();
    p.IndepList->addItem(kNone);
    p.IndepList->addItems(programState().ChosenIndependentVariables);
    const int k = p.IndepList->findText(previous);
    p.IndepList->setCurrentIndex(k >= 0 ? k : 0);
  }
}

void TClusterCharts::SetItems(const QStringList& items) {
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
  if (variable.isEmpty() || variable == kNone || items_.isEmpty()) {
    p.view->setVisible(false);
    return;
  }
  QStringList sorted = items_;
  for (QString& item : sorted) item = item.trimmed();
  sorted.sort();
  const std::vector<ValueFrequency> values = ComputeItemFrequenciesByValue(sorted, variable);
  const int statistic = p.TheStat->currentIndex();
  QStringList labels;
  for (const ValueFrequency& v : values) {
    const QString label =
        ShortChartLabel(GetValueLabelByName(variable, v.value, false), &longLabels_);
    labels << label;
    bars_[k].emplace_back(label, ClusterChartValue(v, statistic));
  }
  p.chart->removeAllSeries();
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
    p.chart->addSeries(series);
    const bool horizontal = p.isHBar->isChecked();
    if (horizontal) categories->setReverse(true);
    p.chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    p.chart->addAxis(axis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(axis);
  }
  p.view->setVisible(true);
}

bool TClusterCharts::chartShown(int chart) const { return panels[chart].view->isVisible(); }

std::vector<std::pair<QString, double>> TClusterCharts::bars(int chart) const {
  return bars_[chart];
}

}  // namespace vx
