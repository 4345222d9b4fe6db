/*
 * Builds the features page over a shared FeatureSelection. A table view shows the selection's grid
 * model through FeatureGridFilter, and each change of the current row charts that feature's
 * per-class bars, either below the grid or beside it. The toolbar controls write their choices
 * into the selection (base statistic, positive-only, weighting, rule-based selection) and then
 * call changed(), which refreshes the count label and fires SelectionChanged. Refill has to run
 * after each run has filled the selection: it rebuilds the class list, whose first two entries are
 * fixed, re-sorts the grid on Max Chi² and charts the current row.
 */
#include "classification/FeaturesPageFrm.h"

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include "charts/ChartEditorFrm.h"
#include "classification/SelectFeaturesFrm.h"

namespace vx {

namespace {

// Returns a checkable tool button owned by parent; the page later reads its isChecked(), so the
// button itself holds the toggle state.
QToolButton* toggle(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(text);
  b->setToolTip(hint);
  b->setCheckable(true);
  return b;
}

}  // namespace

// The selection is held by reference, so it must outlive the page. The grid gets its model before
// its selectionModel() is connected below, because the view has no selection model until a model
// is set.
TFeaturesPage::TFeaturesPage(FeatureSelection& selection, QWidget* parent)
    : QWidget(parent), selection_(selection) {
  setObjectName(QStringLiteral("PageFeatures"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  BaseStat = new QComboBox(this);
  BaseStat->setObjectName(QStringLiteral("BaseStat"));
  // The item order must match BaseStatistic's values 0 to 2, because BaseStatChange casts the
  // combo index to that enum.
  BaseStat->addItems({tr("Occurrence"), tr("Frequency"), tr("Pct of words")});
  isPosOnly = new QCheckBox(tr("Pos only"), this);
  isPosOnly->setObjectName(QStringLiteral("isPosOnly"));
  ClassList = new QComboBox(this);
  ClassList->setObjectName(QStringLiteral("ClassList"));
  SelectBtn = new QPushButton(tr("Select..."), this);
  SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
  CustomMetric = new QComboBox(this);
  CustomMetric->setObjectName(QStringLiteral("CustomMetric"));
  CustomMetric->addItems(
      {tr("Biserial r"), tr("L ratio"), tr("Yule's Q"), tr("Yule's Y"), tr("Tetrachoric r")});
  SortOnValues = toggle(this, "SortOnValues", tr("Class order"), tr("Bars in class order"));
  Display1 = toggle(this, "Display1", tr("Right"), tr("Chart at the right"));
  Display2 = toggle(this, "Display2", tr("Bottom"), tr("Chart at the bottom"));
  // Bottom starts checked, which matches the vertical splitter created below; the click handlers
  // keep Display1 and Display2 opposite.
  Display2->setChecked(true);
  LfLBL = new QLabel(this);
  LfLBL->setObjectName(QStringLiteral("LfLBL"));
  bar->addWidget(new QLabel(tr("Base:"), this));
  bar->addWidget(BaseStat);
  bar->addWidget(isPosOnly);
  bar->addWidget(ClassList);
  bar->addWidget(SelectBtn);
  bar->addWidget(new QLabel(tr("Custom metric:"), this));
  bar->addWidget(CustomMetric);
  bar->addStretch();
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(tr("Save"));
  SpeedButton1->setToolTip(tr("Save classification model"));
  SpeedButton2 = new QToolButton(this);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  SpeedButton2->setText(tr("Print"));
  SpeedButton2->setToolTip(tr("Print table"));
  SpeedButton10 = new QToolButton(this);
  SpeedButton10->setObjectName(QStringLiteral("SpeedButton10"));
  SpeedButton10->setText(tr("Report"));
  SpeedButton10->setToolTip(tr("Append to report"));
  bar->addWidget(SpeedButton1);
  bar->addWidget(SpeedButton2);
  bar->addWidget(SpeedButton10);
  bar->addWidget(SortOnValues);
  bar->addWidget(Display1);
  bar->addWidget(Display2);
  layout->addLayout(bar);

  splitter_ = new QSplitter(Qt::Vertical, this);
  FeatureGrid = new QTableView(splitter_);
  FeatureGrid->setObjectName(QStringLiteral("FeatureGrid"));
  Filter = new FeatureGridFilter(this);
  Filter->setSourceModel(&selection_.Grid);
  Filter->setSortRole(FeatureGridModel::SortRole);
  FeatureGrid->setModel(Filter);
  FeatureGrid->setSortingEnabled(true);
  FeatureGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FeatureGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  // The class-values column stays in the model but is not shown.
  FeatureGrid->setColumnHidden(FeatureGridModel::ColClassValues, true);
  // With ActionsContextMenu, a right-click on the grid lists the actions added to it, here Select
  // all and Unselect all.
  FeatureGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
  Selectall1 = new QAction(tr("Select all"), FeatureGrid);
  Selectall1->setObjectName(QStringLiteral("Selectall1"));
  Unselectall1 = new QAction(tr("Unselect all"), FeatureGrid);
  Unselectall1->setObjectName(QStringLiteral("Unselectall1"));
  FeatureGrid->addAction(Selectall1);
  FeatureGrid->addAction(Unselectall1);

  auto* chart = new QChart;
  chart->legend()->hide();
  Chart1 = new QChartView(chart, splitter_);
  Chart1->setObjectName(QStringLiteral("Chart1"));
  Chart1->setRenderHint(QPainter::Antialiasing);
  ChartMenu = new QMenu(Chart1);
  ChartMenu->setObjectName(QStringLiteral("ChartMenu"));
  AsBitmap1 = ChartMenu->addAction(tr("As bitmap"));
  AsBitmap1->setObjectName(QStringLiteral("AsBitmap1"));
  AsMetafile1 = ChartMenu->addAction(tr("As Metafile"));
  AsMetafile1->setObjectName(QStringLiteral("AsMetafile1"));
  SaveChart1 = ChartMenu->addAction(tr("Save to disk..."));
  SaveChart1->setObjectName(QStringLiteral("SaveChart1"));
  AppendChart1 = ChartMenu->addAction(tr("Append to report"));
  AppendChart1->setObjectName(QStringLiteral("AppendChart1"));
  // The chart menu is popped up by hand, at the clicked point mapped to screen coordinates.
  Chart1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Chart1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ChartMenu->popup(Chart1->mapToGlobal(at)); });
  connect(AsBitmap1, &QAction::triggered, this, [this] { CopyChartAsBitmap(); });
  splitter_->addWidget(FeatureGrid);
  splitter_->addWidget(Chart1);
  // The values 65 and 35 act as proportions; chartShare_ starts at the same 35, so Display1Click
  // keeps this split if the splitter has no size yet.
  splitter_->setSizes({65, 35});
  layout->addWidget(splitter_, 1);
  layout->addWidget(LfLBL);

  // SelectBtnClick applies the dialog's criteria only when this returns true.
  ExecDialog = [](TSelectFeaturesDlg& dlg) { return dlg.exec() == QDialog::Accepted; };
  connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
  auto* editChart = new QAction(tr("Edit..."), Chart1);
  editChart->setObjectName(QStringLiteral("Edit1"));
  connect(editChart, &QAction::triggered, this, [this] { TChartEditor::Edit(QString(), Chart1); });
  AddChartMenuCommand(Chart1, editChart);
  connect(BaseStat, &QComboBox::activated, this, [this](int i) { BaseStatChange(i); });
  connect(isPosOnly, &QCheckBox::clicked, this, [this](bool on) { isPosOnlyClick(on); });
  connect(ClassList, &QComboBox::activated, this, [this](int i) { ClassListChange(i); });
  // Redraws the current feature so the new bar order takes effect; the grid itself is not
  // re-sorted.
  connect(SortOnValues, &QToolButton::clicked, this,
          [this] { FeatureGridSelectCell(currentSourceRow()); });
  // Clicking either display button sets the other to the opposite state, so one chart position is
  // active after each click; the splitter is then re-oriented.
  connect(Display1, &QToolButton::clicked, this, [this] {
    Display2->setChecked(!Display1->isChecked());
    Display1Click();
  });
  connect(Display2, &QToolButton::clicked, this, [this] {
    Display1->setChecked(!Display2->isChecked());
    Display1Click();
  });
  connect(Selectall1, &QAction::triggered, this, [this] { Selectall1Click(); });
  connect(Unselectall1, &QAction::triggered, this, [this] { Unselectall1Click(); });
  // A check toggled by hand in the grid marks the selection as manual before notifying.
  connect(&selection_.Grid, &FeatureGridModel::checkToggled, this, [this] {
    selection_.ManualSelection = true;
    changed();
  });
  // The proxy row is mapped back to a source row because the selection's chart data is indexed by
  // source rows.
  connect(FeatureGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) FeatureGridSelectCell(Filter->mapToSource(current).row());
          });
}

// Detaches the view from the filter while both still exist; the filter and the grid are children,
// destroyed only after this body has run.
TFeaturesPage::~TFeaturesPage() { FeatureGrid->setModel(nullptr); }

// Returns -1 when the grid has no current row, which FeatureGridSelectCell treats as a request to
// clear the chart.
int TFeaturesPage::currentSourceRow() const {
  const QModelIndex current = FeatureGrid->currentIndex();
  return current.isValid() ? Filter->mapToSource(current).row() : -1;
}

void TFeaturesPage::changed() {
  ShowSelectionCount();
  if (SelectionChanged) SelectionChanged();
}

void TFeaturesPage::ShowSelectionCount() { LfLBL->setText(selection_.SelectionCountText()); }

// Index 0 is "<all classes>" and index 1 is "<selected>", so class labels start at index 2, the
// offset ClassListChange relies on. The filter is reset to show all classes.
void TFeaturesPage::Refill() {
  ClassList->clear();
  ClassList->addItems({tr("<all classes>"), tr("<selected>")});
  ClassList->addItems(selection_.Data.ClassLabels);
  BaseStat->setCurrentIndex(static_cast<int>(selection_.Base));
  isPosOnly->setChecked(selection_.PosOnly);
  Filter->setClassFilter(0, {});
  showFirstRow();
  ShowSelectionCount();
}

void TFeaturesPage::showFirstRow() {
  FeatureGrid->sortByColumn(FeatureGridModel::ColMaxChi2, Qt::DescendingOrder);
  // Only a missing current row is replaced; an existing current row survives the re-sort and is
  // charted again.
  if (!FeatureGrid->currentIndex().isValid() && Filter->rowCount() > 0)
    FeatureGrid->setCurrentIndex(Filter->index(0, FeatureGridModel::ColName));
  FeatureGridSelectCell(currentSourceRow());
}

// Nothing changes when the dialog is rejected. Otherwise the new criteria re-check the features,
// RuleSelectionActive records that the checks came from rules, and invalidate() makes the filter
// re-evaluate its rows.
void TFeaturesPage::SelectBtnClick() {
  TSelectFeaturesDlg dlg(this);
  dlg.setCriteria(selection_.Criteria, selection_.Grid.rowCount());
  if (!ExecDialog(dlg)) return;
  selection_.Criteria = dlg.criteria();
  setCursor(Qt::WaitCursor);
  selection_.SelectFeatures();
  unsetCursor();
  selection_.RuleSelectionActive = true;
  Filter->invalidate();
  changed();
}

void TFeaturesPage::BaseStatChange(int index) {
  // Clamping keeps any combo index inside BaseStatistic's three values. The grid is then re-sorted
  // on Max Chi² and the current row is charted again.
  selection_.SetBase(static_cast<BaseStatistic>(std::clamp(index, 0, 2)));
  showFirstRow();
  changed();
}

void TFeaturesPage::isPosOnlyClick(bool on) {
  selection_.SetPosOnly(on);
  changed();
}

// Index 0 shows all classes and index 1 the selected features, each with an empty label. From
// index 2 on, the chosen class label is passed along as well.
void TFeaturesPage::ClassListChange(int index) {
  Filter->setClassFilter(index, index >= 2 ? ClassList->itemText(index) : QString());
  FeatureGrid->sortByColumn(FeatureGridModel::ColMaxChi2, Qt::DescendingOrder);
}

// Resets the class filter and its combo to all classes before reweighting. The choice is clamped
// to FeatureWeighting's 0 to 3. Unlike changed(), this does not refresh the count label.
void TFeaturesPage::isIDFChange(int choice) {
  Filter->setClassFilter(0, {});
  if (ClassList->count() > 0) ClassList->setCurrentIndex(0);
  selection_.ApplyWeighting(static_cast<FeatureWeighting>(std::clamp(choice, 0, 3)));
  if (SelectionChanged) SelectionChanged();
}

void TFeaturesPage::Selectall1Click() {
  selection_.SelectAll();
  Filter->invalidate();
  changed();
}

void TFeaturesPage::Unselectall1Click() {
  selection_.UnselectAll();
  Filter->invalidate();
  changed();
}

// Records the chart pane's share of the current sizes as a percentage, switches the orientation,
// then reapplies that share as a proportion in the new direction. Example: sizes 650 and 350 give
// chartShare_ = qRound(35.0) = 35, then setSizes({65, 35}). When both sizes are 0, the previous
// share is kept.
void TFeaturesPage::Display1Click() {
  const QList<int> sizes = splitter_->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  if (total > 0) chartShare_ = qRound(100.0 * sizes.value(1) / total);
  splitter_->setOrientation(Display1->isChecked() ? Qt::Horizontal : Qt::Vertical);
  splitter_->setSizes({100 - chartShare_, chartShare_});
}

// Clears the chart, then draws the feature at sourceRow of the source model. removeAxis hands the
// axis back to the caller, so each removed axis is deleted here.
void TFeaturesPage::FeatureGridSelectCell(int sourceRow) {
  QChart* chart = Chart1->chart();
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  // A negative row leaves the chart empty.
  if (sourceRow < 0) return;
  const FeatureChart data = selection_.Chart(sourceRow, SortOnValues->isChecked());
  chart->setTitle(data.Title);
  auto* predicted = new QBarSet(tr("Predicted"));
  predicted->setColor(QColor(0xCC, 0x00, 0x00));
  auto* other = new QBarSet(tr("Other"));
  other->setColor(QColor(0x63, 0x83, 0xFA));
  QStringList labels;
  double top = 0;
  // Each bar goes into one of the two stacked sets and puts 0 into the other. The stacked length
  // therefore equals the value, and only the colour marks the predicted classes. top tracks the
  // longest bar for the axis range.
  for (const FeatureChartBar& b : data.Bars) {
    labels << b.Label;
    *predicted << (b.Predicted ? b.Value : 0.0);
    *other << (b.Predicted ? 0.0 : b.Value);
    top = std::max(top, b.Value);
  }
  auto* series = new QHorizontalStackedBarSeries;
  series->append(predicted);
  series->append(other);
  chart->addSeries(series);
  auto* classes = new QBarCategoryAxis;
  classes->append(labels);
  chart->addAxis(classes, Qt::AlignLeft);
  series->attachAxis(classes);
  auto* values = new QValueAxis;
  // Adds 10% headroom past the longest bar; with no bars, or all zero, the axis spans 0 to 1.
  // Example: top 40 gives a range of 0 to 44.
  values->setRange(0, top > 0 ? top * 1.1 : 1);
  // Occurrence values are labelled as percentages with one decimal, the other bases as plain
  // numbers with two decimals.
  values->setLabelFormat(selection_.Base == BaseStatistic::Occurrence ? QStringLiteral("%.1f%%")
                                                                      : QStringLiteral("%.2f"));
  chart->addAxis(values, Qt::AlignBottom);
  series->attachAxis(values);
}

QString TFeaturesPage::currentFeature() const {
  const QModelIndex current = FeatureGrid->currentIndex();
  if (!current.isValid()) return {};
  // Reads the name column of the same proxy row, so the text matches what the grid shows under its
  // current sort and filter.
  return Filter->index(current.row(), FeatureGridModel::ColName).data().toString();
}

void TFeaturesPage::CopyChartAsBitmap() {
  // The frame is hidden only for the grab and then restored to its previous shape.
  const QFrame::Shape shape = Chart1->frameShape();
  Chart1->setFrameShape(QFrame::NoFrame);
  QApplication::clipboard()->setPixmap(Chart1->grab());
  Chart1->setFrameShape(shape);
}

QString TFeaturesPage::chartTitle() const { return Chart1->chart()->title(); }

// Reads back the drawn chart rather than the selection, so the result is exactly what
// FeatureGridSelectCell drew. Adding the two sets' values for each category undoes the split into
// predicted and other, since one of the two is 0. The code takes the first attached axis as the
// category axis, which FeatureGridSelectCell attaches first. With no series the list is empty.
QList<QPair<QString, double>> TFeaturesPage::chartBars() const {
  QList<QPair<QString, double>> bars;
  const auto series = Chart1->chart()->series();
  if (series.isEmpty()) return bars;
  auto* s = static_cast<QHorizontalStackedBarSeries*>(series.first());
  auto* axis = static_cast<QBarCategoryAxis*>(s->attachedAxes().value(0));
  const auto sets = s->barSets();
  for (int i = 0; axis && i < axis->count(); ++i)
    bars << qMakePair(axis->at(i), sets[0]->at(i) + sets[1]->at(i));
  return bars;
}

}  // namespace vx
