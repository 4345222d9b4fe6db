/*
 * Runs the proximity plot window: one kept widget, moved into whichever page asks for it, where
 * the user checks target items in a drop-down and sees their nearest items as bars and as a table.
 * Every change of targets, checked items, order or chart mode ends in CreatePlotClick. It reloads
 * rows_ from the pair table files through FillCoocGrid, rebuilds plot_ and redraws the chart.
 * SelectBest first rechecks the keyword list automatically unless manual selection is on. The
 * updating_ flag suppresses replots while code changes many check marks at once, and bar clicks
 * record clickedTarget_ and clickedItem_ for the menu, retrieval and double-click actions.
 */
#include "cooccurrence/ProximityFrm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QHorizontalPercentBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

#include "charts/ChartEditorFrm.h"
#include "charts/PaletteFrm.h"
#include "charts/Palettes.h"
#include "cooccurrence/ClusterDialogsFrm.h"
#include "cooccurrence/Coefficients.h"
#include "cooccurrence/CoocMatrixFrm.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/ItemMatrix.h"
#include "cooccurrence/WorkFiles.h"
#include "data/ReportStore.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// A QPointer becomes null when the window is destroyed, so a deleted window is created anew on the
// next ShowProximityPage instead of being reused.
QPointer<THDProximityDlg>& proximityKeptWindow() {
  static QPointer<THDProximityDlg> w;
  return w;
}

QToolButton* proximityButton(const char* name, const QString& text, QWidget* parent,
                             bool checkable) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(text);
  b->setToolTip(text);
  b->setCheckable(checkable);
  return b;
}

// Doubling & keeps the name's ampersands literal in menu texts, where a single & would mark a
// shortcut.
QString menuText(const QString& s) { return s.toUpper().replace(u'&', QStringLiteral("&&")); }

}  // namespace

THDProximityDlg* HDProximityDlg() { return proximityKeptWindow(); }

void ShowProximityPage(QWidget* page) {
  // One window is kept and moved to the page that asks for it.
  if (!proximityKeptWindow()) proximityKeptWindow() = new THDProximityDlg;
  THDProximityDlg* w = proximityKeptWindow();
  w->Attach(page);
  // Read before ResetVarList, which clears every check mark. Names no longer in the list are
  // dropped, and if none survive, the first entry becomes the only target.
  const QString remembered = w->rememberedTargets();
  w->ResetVarList();
  bool any = false;
  for (const QString& t : remembered.split(u';', Qt::SkipEmptyParts))
    if (w->TargetList->findText(t) >= 0) {
      w->setTargetChecked(t, true);
      any = true;
    }
  if (!any && w->TargetList->count() > 0) w->setTargetChecked(w->TargetList->itemText(0), true);
  w->SelectBest();
}

// The palette dialog's view of the plot: one colour per target.
class THDProximityDlg::PlotPalette : public ChartPaletteTarget {
 public:
  explicit PlotPalette(THDProximityDlg* w) : w_(w) {}
  int PaletteIndex() const override { return w_->palette_; }
  void SetPaletteIndex(int index) override { w_->palette_ = index; }
  bool ColorEachPoint() const override { return false; }
  void SetColorEachPoint(bool) override {}
  // Redrawing an empty plot is skipped; the new palette index still applies on the next drawChart.
  void Repaint() override {
    if (!w_->plot_.items.isEmpty()) w_->drawChart();
  }

 private:
  THDProximityDlg* w_;
};

THDProximityDlg::~THDProximityDlg() = default;

THDProximityDlg::THDProximityDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HDProximityDlg"));
  setWindowTitle(tr("Proximity plot"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(tr("Target:"), this));
  TargetList = new QComboBox(this);
  TargetList->setObjectName(QStringLiteral("TargetList"));
  targetModel_ = new QStandardItemModel(TargetList);
  TargetList->setModel(targetModel_);
  TargetList->setMinimumWidth(160);
  bar->addWidget(TargetList);
  SelectBtn = proximityButton("SelectBtn", tr("Item Selection"), this, false);
  isVbar = proximityButton("isVbar", tr("Side by side"), this, true);
  isStacked = proximityButton("isStacked", tr("Stacked"), this, true);
  isStacked100 = proximityButton("isStacked100", tr("Stacked 100%"), this, true);
  isDual = proximityButton("isDual", tr("Dual"), this, true);
  // Auto-exclusive, so checking one of the four chart-mode buttons unchecks the others.
  for (QToolButton* b : {isVbar, isStacked, isStacked100, isDual}) b->setAutoExclusive(true);
  isVbar->setChecked(true);
  IsAlpha = proximityButton("IsAlpha", tr("Alphabetical"), this, true);
  CreatePlot = proximityButton("CreatePlot", tr("Seach text for keywords"), this, false);
  // Enabled only after a bar click has set clickedItem_, which Retrieve needs.
  CreatePlot->setEnabled(false);
  CopyChartBtn = proximityButton("CopyChartBtn", tr("Copy"), this, false);
  Keep2Btn = proximityButton("Keep2Btn", tr("Append to report"), this, false);
  SaveChartBtn = proximityButton("SaveChartBtn", tr("Save to disk"), this, false);
  PrintChartBtn = proximityButton("PrintChartBtn", tr("Print"), this, false);
  PaletteBtn = proximityButton("PaletteBtn", tr("Palette"), this, false);
  EditBtn = proximityButton("EditBtn", tr("Edit chart"), this, false);
  for (QToolButton* b : {SelectBtn, isVbar, isStacked, isStacked100, isDual, IsAlpha, CreatePlot,
                         CopyChartBtn, Keep2Btn, SaveChartBtn, PrintChartBtn, PaletteBtn, EditBtn})
    bar->addWidget(b);
  bar->addStretch(1);
  layout->addLayout(bar);

  auto* split = new QSplitter(Qt::Horizontal, this);
  KeywordPanel = new QWidget(split);
  auto* keywordLayout = new QVBoxLayout(KeywordPanel);
  keywordLayout->setContentsMargins(0, 0, 0, 0);
  KeywordList = new QListWidget(KeywordPanel);
  KeywordList->setObjectName(QStringLiteral("KeywordList"));
  keywordLayout->addWidget(KeywordList);
  // Shown only for manual selection, as set in ChooseSelection.
  KeywordPanel->setVisible(false);
  PageControl = new QTabWidget(split);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  Chart1 = new QChartView(PageControl);
  Chart1->setObjectName(QStringLiteral("Chart1"));
  Chart1->setContextMenuPolicy(Qt::CustomContextMenu);
  CoocGrid = new QTableWidget(PageControl);
  CoocGrid->setObjectName(QStringLiteral("CoocGrid"));
  CoocGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CoocGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  CoocGrid->verticalHeader()->hide();
  PageControl->addTab(Chart1, tr("Proximity Plot"));
  PageControl->addTab(CoocGrid, tr("Table"));
  split->addWidget(KeywordPanel);
  split->addWidget(PageControl);
  split->setStretchFactor(1, 1);
  layout->addWidget(split, 1);
  InfoPanel = new QLabel(this);
  InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  layout->addWidget(InfoPanel);

  BarMenu = new QMenu(this);
  // BarMenu's texts are filled in by BarClick on a right-click, with the clicked names.
  Remove1 = BarMenu->addAction(QString());
  Remove1->setObjectName(QStringLiteral("Remove1"));
  MovetoTarget1 = BarMenu->addAction(QString());
  MovetoTarget1->setObjectName(QStringLiteral("MovetoTarget1"));
  Remove2 = BarMenu->addAction(QString());
  Remove2->setObjectName(QStringLiteral("Remove2"));
  ReplaceTarget1 = BarMenu->addAction(QString());
  ReplaceTarget1->setObjectName(QStringLiteral("ReplaceTarget1"));
  Retrieve1 = BarMenu->addAction(QString());
  Retrieve1->setObjectName(QStringLiteral("Retrieve1"));

  // A press on an entry of the drop-down toggles its check mark.
  connect(TargetList->view(), &QAbstractItemView::pressed, this, [this](const QModelIndex& i) {
    if (QStandardItem* item = targetModel_->itemFromIndex(i))
      item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });
  // Clearing the current index makes the combo box show its placeholder, which lists all checked
  // targets joined by ';'. A replot follows unless code is changing check marks in bulk.
  connect(targetModel_, &QStandardItemModel::itemChanged, this, [this] {
    TargetList->setCurrentIndex(-1);
    TargetList->setPlaceholderText(targets().join(u';'));
    if (!updating_) CreatePlotClick();
  });
  connect(KeywordList, &QListWidget::itemChanged, this, [this] {
    if (!updating_) CreatePlotClick();
  });
  connect(IsAlpha, &QToolButton::toggled, this, [this] { CreatePlotClick(); });
  connect(isVbar, &QToolButton::clicked, this, [this] { setChartMode(1); });
  connect(isStacked, &QToolButton::clicked, this, [this] { setChartMode(2); });
  connect(isStacked100, &QToolButton::clicked, this, [this] { setChartMode(3); });
  connect(isDual, &QToolButton::clicked, this, [this] { setChartMode(4); });
  connect(SelectBtn, &QToolButton::clicked, this, [this] { ChooseSelection(); });
  connect(CreatePlot, &QToolButton::clicked, this, [this] { Retrieve(); });
  connect(Retrieve1, &QAction::triggered, this, [this] { Retrieve(); });
  connect(Remove1, &QAction::triggered, this, [this] {
    setItemChecked(clickedItem_, false);
    CreatePlotClick();
  });
  connect(Remove2, &QAction::triggered, this, [this] {
    setTargetChecked(clickedTarget_, false);
    SelectBest();
  });
  // Adding a second target while bars are side by side switches to dual mode.
  connect(MovetoTarget1, &QAction::triggered, this, [this] {
    setTargetChecked(clickedItem_, true);
    SelectBest();
    if (targets().size() == 2 && mode_ == 1) setChartMode(4);
  });
  // updating_ stays set across the three changes so none of them triggers a replot, and SelectBest
  // then replots once. The old target is checked as an item, but in automatic selection SelectBest
  // replaces the item checks anyway.
  connect(ReplaceTarget1, &QAction::triggered, this, [this] {
    const QString item = clickedItem_, target = clickedTarget_;
    updating_ = true;
    setTargetChecked(item, true);
    setTargetChecked(target, false);
    setItemChecked(target, true);
    updating_ = false;
    SelectBest();
  });
  connect(CoocGrid, &QTableWidget::currentCellChanged, this,
          [this](int row) { TableRowChanged(row); });
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int page) {
    // The chart-mode, order, copy and edit buttons apply only to the plot on page 0, so they are
    // hidden on the table page.
    for (QToolButton* b : {isVbar, isStacked, isStacked100, isDual, IsAlpha, CopyChartBtn, EditBtn})
      b->setVisible(page == 0);
    InfoPanel->clear();
    if (Dendrogram()) Dendrogram()->SetStatusText(QString());
    // On the table page, the status shows the sentence of the row that is already current.
    if (page == 1) TableRowChanged(CoocGrid->currentRow());
  });
  connect(Chart1, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
    // Replays the last clicked bar as a right-click. Since BarClick treats only left clicks as
    // double-clicks, this always opens the bar menu. Nothing happens before any bar was clicked or
    // after a replot cleared it.
    if (!clickedItem_.isEmpty()) BarClick(clickedTarget_, clickedItem_, Qt::RightButton, false);
  });
  auto* copyMenu = new QMenu(this);
  copyMenu->addAction(tr("Copy as bitmap"), this,
                      [this] { QApplication::clipboard()->setImage(Chart1->grab().toImage()); });
  copyMenu->addAction(tr("Copy as text table"), this,
                      [this] { QApplication::clipboard()->setText(tableText()); });
  connect(CopyChartBtn, &QToolButton::clicked, this,
          [this, copyMenu] { copyMenu->popup(CopyChartBtn->mapToGlobal(QPoint(0, 20))); });
  connect(EditBtn, &QToolButton::clicked, this,
          [this] { TChartEditor::Edit(tr("Proximity plot"), Chart1); });
  connect(PaletteBtn, &QToolButton::clicked, this, [this] {
    TColorPaletteDlg* dialog = ColorPaletteDlg();
    if (!dialog) return;
    if (!paletteTarget_) paletteTarget_ = std::make_unique<PlotPalette>(this);
    dialog->SetPalette(paletteTarget_.get(), 3);  // the plot's palette slot
  });
  connect(Keep2Btn, &QToolButton::clicked, this, [this] {
    try {
      if (PageControl->currentIndex() == 1) {
        // Row 0 holds the headers. The row count is the grid's rows + 1, with at least 2, so an
        // empty table still has a blank data row.
        ReportGrid page(7, std::max(2, CoocGrid->rowCount() + 1));
        for (int c = 0; c < 7; ++c) {
          const QTableWidgetItem* h = CoocGrid->horizontalHeaderItem(c);
          page.setText(c, 0, h ? h->text() : QString());
          for (int r = 0; r < CoocGrid->rowCount(); ++r) {
            const QTableWidgetItem* i = CoocGrid->item(r, c);
            page.setText(c, r + 1, i ? i->text() : QString());
          }
        }
        reportStores().AddGridPage(tr("Cooccurrence table"), QString(), false, page);
      } else {
        reportStores().AddBitmapPage(tr("Proximity plot"), QString(), false,
                                     Chart1->grab().toImage());
      }
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  });
  connect(SaveChartBtn, &QToolButton::clicked, this, [this] {
    if (PageControl->currentIndex() == 1) {
      // The table page is saved through the link when one is set; otherwise the click does
      // nothing.
      if (cooccurrenceLinks().saveGrid)
        cooccurrenceLinks().saveGrid(CoocGrid,
                                     tr("Co-occurrences with %1").arg(targets().join(u';')));
      return;
    }
    const QString file = interaction().chooseSaveFile(tr("Save to disk"), CooccurrenceWorkFolder(),
                                                      QStringLiteral("PNG (*.png)"));
    if (!file.isEmpty() && !Chart1->grab().toImage().save(file))
      ShowErrorMessage(tr("Cannot write %1").arg(file));
  });
  connect(PrintChartBtn, &QToolButton::clicked, this, [this] {
    if (PageControl->currentIndex() == 1) {
      if (coocMatrixLinks().printGrid)
        coocMatrixLinks().printGrid(CoocGrid,
                                    tr("Co-occurrences with %1").arg(targets().join(u';')));
      return;
    }
    QPrinter printer;
    printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QPainter p(&printer);
    const QImage image = Chart1->grab().toImage();
    // The grabbed bitmap is scaled to the printable area, keeping its aspect ratio.
    p.drawImage(0, 0, image.scaled(p.viewport().size(), Qt::KeepAspectRatio));
  });
}

void THDProximityDlg::Attach(QWidget* host) {
  // Re-attaching to the current parent does nothing. A host without a layout gets a vertical one
  // so the window fills it.
  if (!host || parentWidget() == host) return;
  setParent(host, Qt::Widget);
  if (!host->layout()) new QVBoxLayout(host);
  host->layout()->setContentsMargins(0, 0, 0, 0);
  host->layout()->addWidget(this);
  show();
}

void THDProximityDlg::ResetVarList() {
  const DendrogramWindowState& w = dendrogramWindow();
  // In case mode the entries are the dendrogram window's item names, otherwise the included item
  // names. Both lists receive the same sorted entries, all unchecked.
  QStringList entries = w.options.caseMode ? w.ItemNames : IncludedItemNames();
  entries.sort(Qt::CaseInsensitive);
  // Guards against replots from the change signals the rebuild may emit.
  updating_ = true;
  targetModel_->clear();
  KeywordList->clear();
  for (const QString& e : entries) {
    auto* t = new QStandardItem(e);
    t->setCheckable(true);
    t->setCheckState(Qt::Unchecked);
    targetModel_->appendRow(t);
    auto* k = new QListWidgetItem(e, KeywordList);
    k->setFlags(k->flags() | Qt::ItemIsUserCheckable);
    k->setCheckState(Qt::Unchecked);
  }
  updating_ = false;
}

QStringList THDProximityDlg::targets() const {
  QStringList out;
  for (int i = 0; i < targetModel_->rowCount(); ++i)
    if (targetModel_->item(i)->checkState() == Qt::Checked) out << targetModel_->item(i)->text();
  return out;
}

QStringList THDProximityDlg::checkedItems() const {
  QStringList out;
  for (int i = 0; i < KeywordList->count(); ++i)
    if (KeywordList->item(i)->checkState() == Qt::Checked) out << KeywordList->item(i)->text();
  return out;
}

void THDProximityDlg::setTargetChecked(const QString& item, bool checked) {
  // The previous flag is restored rather than cleared, so a call made inside a larger bulk change
  // does not re-enable replots early. Every entry with that text is changed.
  const bool was = updating_;
  updating_ = true;
  for (int i = 0; i < targetModel_->rowCount(); ++i)
    if (targetModel_->item(i)->text() == item)
      targetModel_->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  updating_ = was;
}

void THDProximityDlg::setItemChecked(const QString& item, bool checked) {
  const bool was = updating_;
  updating_ = true;
  for (int i = 0; i < KeywordList->count(); ++i)
    if (KeywordList->item(i)->text() == item)
      KeywordList->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  updating_ = was;
}

void THDProximityDlg::FillCoocGrid() {
  interaction().setBusyCursor(true);
  rows_.clear();
  const DendrogramWindowState& w = dendrogramWindow();
  // coefficientCode is 1-based; a code outside the text list gives an empty heading text.
  const int coefficient = w.options.coefficientCode - 1;
  const QStringList texts = CoefficientTexts();
  const QString heading = ProximityCoefficientHeading(
      w.options.caseMode, w.options.secondOrder, coefficient,
      coefficient >= 0 && coefficient < texts.size() ? texts[coefficient] : QString());
  try {
    const PairTableFiles files = ReadPairTableFiles(CooccurrenceWorkFolder());
    rows_ = ProximityRows(files.names, files.table, targets());
  } catch (const std::exception& e) {
    interaction().setBusyCursor(false);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    interaction().setBusyCursor(true);
  }
  CoocGrid->clear();
  CoocGrid->setColumnCount(7);
  CoocGrid->setHorizontalHeaderLabels({tr("TARGET"), tr("KEYWORD"), tr("CO-OCCURS"), tr("DO NOT"),
                                       tr("IS ABSENT"), heading, tr("STRENGTH")});
  // At least one row is kept, left blank when there are no results.
  CoocGrid->setRowCount(std::max<int>(1, int(rows_.size())));
  QFont bold = CoocGrid->font();
  bold.setBold(true);
  for (int r = 0; r < int(rows_.size()); ++r) {
    const ProximityRow& p = rows_[r];
    const QStringList cells = {p.target,
                               p.item,
                               QString::number(p.together),
                               QString::number(p.itemAlone),
                               QString::number(p.targetAlone),
                               QString::number(p.similarity, 'f', 3),
                               ProximityStrength(p.similarity)};
    for (int c = 0; c < 7; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c < 6) item->setTextAlignment(Qt::AlignCenter);
      if (c == 6) item->setFont(bold);
      CoocGrid->setItem(r, c, item);
    }
  }
  for (int c = 0; c < 7; ++c) {
    CoocGrid->resizeColumnToContents(c);
    // Each column gets 3 pixels of padding and is capped at 600; the similarity column gets 15
    // more below.
    CoocGrid->setColumnWidth(c, std::min(600, CoocGrid->columnWidth(c) + 3));
  }
  CoocGrid->setColumnWidth(5, CoocGrid->columnWidth(5) + 15);
  CoocGrid->horizontalHeader()->setStretchLastSection(true);
  const bool hide = ProximityCountsHidden(w.options.caseMode, w.options.secondOrder, coefficient);
  for (int c = 2; c <= 4; ++c) CoocGrid->setColumnHidden(c, hide);
  interaction().setBusyCursor(false);
}

void THDProximityDlg::CreatePlotClick() {
  const QStringList t = targets();
  FillCoocGrid();
  isStacked->setEnabled(t.size() > 1);
  isStacked100->setEnabled(t.size() > 1);
  isDual->setEnabled(t.size() == 2);
  // Falls back to side by side when a single target is checked, when dual mode lacks exactly two
  // targets, or when a stacked mode has fewer than two.
  if (t.size() == 1 || (mode_ == 4 && t.size() != 2) || (mode_ > 1 && t.size() < 2)) {
    mode_ = 1;
    isVbar->setChecked(true);
  }
  plot_ = BuildProximityPlot(rows_, t, checkedItems(), IsAlpha->isChecked(), mode_ == 4);
  drawChart();
  // A replot clears the clicked bar, so retrieval and the context menu need a new click.
  clickedTarget_.clear();
  clickedItem_.clear();
  CreatePlot->setEnabled(false);
  // Stored as ";a;b;", so each name is framed by separators.
  remembered_ = u';' + t.join(u';') + u';';
  TargetList->setCurrentIndex(-1);
  TargetList->setPlaceholderText(t.join(u';'));
}

void THDProximityDlg::drawChart() {
  auto* chart = new QChart;
  chart->setTitle(windowTitle());
  QAbstractBarSeries* series = nullptr;
  // Modes 2 (stacked) and 4 (dual) both use a stacked series. In dual mode, the negated first
  // target and the second stack on opposite sides of zero.
  if (mode_ == 1)
    series = new QHorizontalBarSeries;
  else if (mode_ == 3)
    series = new QHorizontalPercentBarSeries;
  else
    series = new QHorizontalStackedBarSeries;
  series->setBarWidth(0.8);
  const QStringList t = targets();
  double low = 0, high = 0;
  // One bar set per target, coloured from the palette by position. k is bounded by both lists, so
  // a plot built for other targets never indexes past either.
  for (int k = 0; k < int(plot_.values.size()) && k < t.size(); ++k) {
    auto* set = new QBarSet(t[k]);
    set->setPen(Qt::NoPen);
    set->setColor(ChartPaletteColor(palette_, k));
    for (double v : plot_.values[k]) {
      *set << v;
      low = std::min(low, v);
      high = std::max(high, v);
    }
    const QString target = t[k];
    connect(set, &QBarSet::clicked, this, [this, target](int index) {
      if (index >= 0 && index < plot_.items.size())
        BarClick(target, plot_.items[index], Qt::LeftButton,
                 QApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    series->append(set);
  }
  chart->addSeries(series);
  auto* items = new QBarCategoryAxis;
  items->append(plot_.items);
  // Reversed so that the first item of plot_.items is drawn at the top.
  items->setReverse(true);
  auto* values = new QValueAxis;
  chart->addAxis(items, Qt::AlignLeft);
  chart->addAxis(values, Qt::AlignBottom);
  series->attachAxis(items);
  series->attachAxis(values);
  if (mode_ == 4) {
    // Symmetric about zero with a 10% margin. Low -0.4 and high 0.3 give ±0.44, a span of 0.88 and
    // ticks every 0.1; an all-zero plot gets ±1.
    const double m = 1.1 * std::max(std::abs(low), std::abs(high));
    values->setRange(-(m > 0 ? m : 1), m > 0 ? m : 1);
  } else if (mode_ == 3) {
    values->setRange(0, 100);
    values->setTickInterval(10);
  }
  if (mode_ != 3) {
    // The other modes base the tick step on the largest plotted similarity, with ticks anchored at
    // 0.
    const double range = mode_ == 4 ? values->max() - values->min() : plot_.largest;
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(0);
    values->setTickInterval(ProximityAxisStep(range));
  }
  chart->legend()->setVisible(t.size() > 1);
  // The view is given the new chart before the old one is deleted, so it never holds a deleted
  // chart.
  QChart* old = Chart1->chart();
  Chart1->setChart(chart);
  delete old;
}

void THDProximityDlg::setChartMode(int mode) {
  mode_ = mode;
  QToolButton* b = mode == 2 ? isStacked : mode == 3 ? isStacked100 : mode == 4 ? isDual : isVbar;
  b->setChecked(true);
  CreatePlotClick();
}

void THDProximityDlg::SelectBest() {
  const QStringList t = targets();
  // With no targets, the grid and plot are left as they were.
  if (t.isEmpty()) return;
  // Fills rows_ first because the automatic selection reads it; CreatePlotClick fills the grid
  // again afterwards.
  FillCoocGrid();
  // In automatic mode, every keyword check is replaced by the result of SelectClosestItems.
  if (!manual) {
    const QStringList chosen = SelectClosestItems(rows_, t, selectCount, acrossAll);
    updating_ = true;
    for (int i = 0; i < KeywordList->count(); ++i)
      KeywordList->item(i)->setCheckState(
          chosen.contains(KeywordList->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    updating_ = false;
  }
  CreatePlotClick();
}

void THDProximityDlg::BarClick(const QString& target, const QString& item,
                               Qt::MouseButton proximityButton, bool ctrl) {
  const bool same = item == clickedItem_ && target == clickedTarget_;
  // A second left click on the same bar within 300 ms counts as a double-click.
  if (proximityButton == Qt::LeftButton && same && lastClick_.isValid() &&
      lastClick_.elapsed() <= 300) {
    // Invalidated so a third quick click starts a new pair instead of firing again.
    lastClick_.invalidate();
    clickedTarget_ = target;
    clickedItem_ = item;
    // With Ctrl held, the item is added to the targets; without it, the item becomes the only
    // target.
    if (ctrl) {
      MovetoTarget1->trigger();
    } else {
      updating_ = true;
      for (int i = 0; i < targetModel_->rowCount(); ++i)
        targetModel_->item(i)->setCheckState(targetModel_->item(i)->text() == item ? Qt::Checked
                                                                                   : Qt::Unchecked);
      updating_ = false;
      SelectBest();
    }
    return;
  }
  clickedTarget_ = target;
  clickedItem_ = item;
  lastClick_.start();
  highlightBar(target, item);
  CreatePlot->setEnabled(true);
  // In these texts "&&" shows as a single ampersand in the menu.
  if (proximityButton == Qt::RightButton) {
    Remove1->setText(tr("Remove %1").arg(menuText(item)));
    MovetoTarget1->setText(tr("Add %1 to target items").arg(menuText(item)));
    Remove2->setText(tr("Remove %1").arg(menuText(target)));
    ReplaceTarget1->setText(
        tr("Add %1 to target items && replace %2").arg(menuText(item), menuText(target)));
    Retrieve1->setText(
        tr("Retrieve segments with %1 and %2").arg(menuText(item), menuText(target)));
    BarMenu->popup(QCursor::pos());
  }
}

void THDProximityDlg::highlightBar(const QString& target, const QString& item) {
  QChart* chart = Chart1->chart();
  if (!chart) return;
  const int index = int(plot_.items.indexOf(item));
  for (QAbstractSeries* s : chart->series())
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(s))
      for (QBarSet* set : bars->barSets()) {
        set->deselectAllBars();
        // Only the clicked target's set gets a selected bar. An item missing from the plot (index
        // -1) leaves every bar deselected.
        set->setSelectedColor(Qt::black);
        if (set->label() == target && index >= 0) set->selectBar(index);
      }
  // The clicked item's label is marked; the others lose their mark.
  for (QAbstractAxis* a : chart->axes(Qt::Vertical))
    if (auto* axis = qobject_cast<QBarCategoryAxis*>(a)) {
      QStringList labels = plot_.items;
      // The prefix changes only the axis labels. plot_.items stays unchanged, so bar indices still
      // match and markedLabel can find the mark.
      if (index >= 0) labels[index] = QStringLiteral(">>> ") + labels[index];
      axis->setCategories(labels);
    }
}

QString THDProximityDlg::markedLabel() const {
  if (QChart* chart = Chart1->chart())
    for (QAbstractAxis* a : chart->axes(Qt::Vertical))
      if (auto* axis = qobject_cast<QBarCategoryAxis*>(a))
        for (const QString& c : axis->categories())
          if (c.startsWith(QStringLiteral(">>> "))) return c;
  return QString();
}

void THDProximityDlg::Retrieve() {
  if (clickedItem_.isEmpty()) return;
  // Names and record numbers are joined with control character 31.
  const QChar us(31);
  const DendrogramWindowState& w = dendrogramWindow();
  CooccurrenceLinks& links = cooccurrenceLinks();
  if (w.options.caseMode) {
    // The items are case labels; the list of cases takes their record numbers.
    QStringList records;
    // Every case whose label equals the item or the target contributes its record number.
    for (const auto& [label, record] : cooccurrenceResults().caseLabels)
      if (label == clickedItem_ || label == clickedTarget_) records << QString::number(record);
    if (links.listCases) links.listCases(records.join(us));
  } else if (links.retrieveCodes) {
    links.retrieveCodes(clickedItem_ + us + clickedTarget_, RetrievalUnit(w.options.occurrence));
  }
}

void THDProximityDlg::ChooseSelection() {
  TSelectCloseDlg dialog(this);
  dialog.ReadSettings();
  dialog.NbItems->setValue(selectCount);
  dialog.isAcrossAll->setChecked(acrossAll);
  dialog.isForEach->setChecked(!acrossAll);
  dialog.AutoSelect->setChecked(!manual);
  dialog.ManualSelect->setChecked(manual);
  if (dialog.exec() != QDialog::Accepted) return;
  dialog.WriteSettings();
  selectCount = dialog.NbItems->value();
  acrossAll = dialog.isAcrossAll->isChecked();
  manual = dialog.ManualSelect->isChecked();
  // Switching to automatic reselects items at once; in manual mode the current checks stay until
  // the user changes them.
  KeywordPanel->setVisible(manual);
  if (!manual) SelectBest();
}

void THDProximityDlg::TableRowChanged(int row) {
  // Ignores -1 and the blank placeholder row shown when rows_ is empty.
  if (row < 0 || row >= int(rows_.size())) return;
  const QString text = ProximitySentence(rows_[row]);
  InfoPanel->setText(text);
  if (Dendrogram()) Dendrogram()->SetStatusText(text);
}

QString THDProximityDlg::tableText() const {
  QString out = windowTitle() + QStringLiteral("\r\n");
  const QStringList t = targets();
  // Tab-separated with CRLF line ends: a header of the targets after an empty first cell, then one
  // line per item with one value per target to 3 decimals. Dual mode copies the first target's
  // values negated.
  out += u'\t' + t.join(u'\t') + QStringLiteral("\r\n");
  for (int i = 0; i < plot_.items.size(); ++i) {
    out += plot_.items[i];
    for (const auto& values : plot_.values) out += u'\t' + QString::number(values[i], 'f', 3);
    out += QStringLiteral("\r\n");
  }
  return out;
}

}  // namespace vx
