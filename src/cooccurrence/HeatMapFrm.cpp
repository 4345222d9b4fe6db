/*
 * Shows the heat map of a crosstab in a modal dialog with four tabs: the picture with its scale,
 * colour and clustering controls, a keyword and a group dendrogram, and the similarity and merge
 * statistics. The constructor builds the pages, clusters rows and columns once, restores the saved
 * options and only then sets ready_, which Redraw checks before it renders. Every redraw rebuilds
 * pictureInput_ from the current orders, cluster numbers and scale, then renders picture_ and
 * measures geometry_ from that same input. Mouse hit tests use that geometry, and the chosen cells
 * are kept as input-order (row, column) pairs, so they survive any change of order.
 */
#include "cooccurrence/HeatMapFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

#include "cooccurrence/DendrogramFrm.h"
#include "data/ReportStore.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/RotatedHeaderFrm.h"
#include "services/Settings.h"
#include "services/SystemServices.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Settings section under which the dialog reads its options in the constructor and writes them in
// the destructor.
const QString kOptions = QStringLiteral("OPTIONS");

// Pins the picture to the top-left corner so that, once the label is resized to the image, a mouse
// position on the label is also a pixel position in the picture.
QLabel* imageLabel(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// The inner widget scrolls when it is larger than the visible area.
QScrollArea* scrolled(QWidget* inside, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setWidget(inside);
  area->setWidgetResizable(true);
  return area;
}

// Fills an n x n grid with one direction's similarities at two decimals, headed on both axes by
// the trimmed names.
void fillSimilarityGrid(QTableWidget* grid, const HeatClustering& c) {
  const int n = c.names.size();
  grid->clear();
  grid->setRowCount(n);
  grid->setColumnCount(n);
  QStringList headings;
  for (const QString& name : c.names) headings << name.trimmed();
  grid->setHorizontalHeaderLabels(headings);
  grid->setVerticalHeaderLabels(headings);
  // The similarity matrix is read with 1-based indices, while grid cells are 0-based, hence the i
  // - 1 and j - 1 in setItem.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      auto* item = new QTableWidgetItem(QString::number(c.similarity.at(i, j), 'f', 2));
      item->setTextAlignment(Qt::AlignCenter);
      if (i == j) item->setForeground(Qt::white);  // the diagonal stays blank
      grid->setItem(i - 1, j - 1, item);
    }
}

}  // namespace

// ---- Scale limits ------------------------------------------------------------------------

THeatmapScaleDlg::THeatmapScaleDlg(double minimum, double maximum, QWidget* parent)
    : QDialog(parent) {
  // Two spin boxes with two decimals and a range of -1e9..1e9 hold the proposed minimum and
  // maximum of the scale.
  setObjectName(QStringLiteral("HeatmapScaleDlg"));
  setWindowTitle(tr("Heatmap Scale Limits"));
  auto* form = new QFormLayout(this);
  const auto edit = [this](const QString& name, double value) {
    auto* e = new QDoubleSpinBox(this);
    e->setObjectName(name);
    e->setDecimals(2);
    e->setRange(-1e9, 1e9);
    e->setValue(value);
    return e;
  };
  FromXEdit = edit(QStringLiteral("FromXEdit"), minimum);
  ToXEdit = edit(QStringLiteral("ToXEdit"), maximum);
  form->addRow(tr("Minimum value:"), FromXEdit);
  form->addRow(tr("Maximum value:"), ToXEdit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OkBtn = buttons->button(QDialogButtonBox::Ok);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// A refused pair shows the message and returns without QDialog::accept, so the dialog stays open
// and exec never reports Accepted for limits that CheckHeatLimits rejects.
void THeatmapScaleDlg::accept() {
  const QString refusal = CheckHeatLimits(FromXEdit->value(), ToXEdit->value());
  if (!refusal.isEmpty()) {
    ShowMessageText(refusal);
    return;
  }
  QDialog::accept();
}

// ---- Window ------------------------------------------------------------------------------

THeatMapDlg::THeatMapDlg(HeatMapInput input, QWidget* parent)
    : QDialog(parent), input_(std::move(input)) {
  // The scale starts at 0 and runs up to the opening maximum. For example, a largest value of 7.3
  // opens at 8, while 4.5 stays at 4.5.
  setObjectName(QStringLiteral("HeatMapDlg"));
  setWindowTitle(input_.caption.isEmpty() ? tr("Heatmap") : input_.caption);
  setSizeGripEnabled(true);
  resize(1000, 700);
  scale_.minValue = 0;
  scale_.maxValue = HeatOpeningMaximum(input_.largest);
  // Both orders start as the identity, so any drawing before ApplyOrder still has a valid order of
  // every row and column.
  rowOrder_.resize(input_.rowLabels.size());
  std::iota(rowOrder_.begin(), rowOrder_.end(), 0);
  columnOrder_.resize(input_.columnLabels.size());
  std::iota(columnOrder_.begin(), columnOrder_.end(), 0);

  auto* layout = new QVBoxLayout(this);
  Notebook = new QTabWidget(this);
  Notebook->setObjectName(QStringLiteral("Notebook"));
  layout->addWidget(Notebook);
  // The tab indices matter: the Clustering of columns handler shows or hides tabs 1 and 2 by
  // number.
  Notebook->addTab(buildHeatPage(), tr("Heatmap "));
  Notebook->addTab(buildTreePage(true), tr("Keyword Dendrogram "));
  Notebook->addTab(buildTreePage(false), tr("Group Dendrogram "));
  Notebook->addTab(buildStatisticsPage(), tr("Clustering") + QChar(0xA0) + tr("Statistics  "));

  // RunClusterClick runs while ready_ is still false, so it sets the cluster spin boxes and the
  // statistics but neither applies an order nor redraws.
  ShowProgress(tr("Clustering"), false, 0);
  RunClusterClick();
  ShowProgress(QString(), false, 0);
  // Options after the clusters, as they were left.
  ColorScheme->setCurrentIndex(
      std::clamp(ReadIniInteger(kOptions, QStringLiteral("Heatmap colors"), 0), 0, 5));
  // Restoring these widgets can fire their handlers. Redraw returns early until ready_ is set,
  // although ApplyOrder and drawTree still run. The tree font boxes clamp the saved size to their
  // own range of 4..30.
  ClusterCol->setChecked(ReadIniBool(kOptions, QStringLiteral("Cluster columns"), true));
  WDisplay->setCurrentIndex(
      std::clamp(ReadIniInteger(kOptions, QStringLiteral("Word leaves"), 0), 0, 1));
  GDisplay->setCurrentIndex(
      std::clamp(ReadIniInteger(kOptions, QStringLiteral("Group leaves"), 0), 0, 1));
  WFontSize->setValue(ReadIniInteger(kOptions, QStringLiteral("Word Font Size"), 9));
  GFontSize->setValue(ReadIniInteger(kOptions, QStringLiteral("Group Font Size"), 9));
  fontSize_ = std::clamp(ReadIniInteger(kOptions, QStringLiteral("Heat Font Size"), 9), 1, 40);
  // Drawing starts only here, once, with every restored option already in place.
  ready_ = true;
  UpdateLegend();
  ApplyOrder();
}

// Runs before QObject deletes the child widgets, so every widget read here still exists.
// Exceptions are caught because a destructor must not let them escape.
THeatMapDlg::~THeatMapDlg() {
  try {
    WriteIniInteger(kOptions, QStringLiteral("Heatmap colors"), ColorScheme->currentIndex());
    WriteIniBool(kOptions, QStringLiteral("Cluster columns"), ClusterCol->isChecked());
    WriteIniInteger(kOptions, QStringLiteral("Word leaves"), WDisplay->currentIndex());
    WriteIniInteger(kOptions, QStringLiteral("Word Font Size"), WFontSize->value());
    WriteIniInteger(kOptions, QStringLiteral("Group leaves"), GDisplay->currentIndex());
    WriteIniInteger(kOptions, QStringLiteral("Group Font Size"), GFontSize->value());
    WriteIniInteger(kOptions, QStringLiteral("Heat Font Size"), fontSize_);
  } catch (const std::exception&) {
    // The options are a convenience; a settings file that cannot be written loses them.
  }
}

// Left column of controls with the scrolled picture beside it. MinVal runs from 0 to 99 and MaxVal
// from 1 to 100, starting at 0 and 99 like HeatScale's minPos and maxPos.
QWidget* THeatMapDlg::buildHeatPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("HeatPage"));
  auto* layout = new QHBoxLayout(page);
  auto* side = new QVBoxLayout;
  auto* heat = new QGroupBox(tr("Heatmap"), page);
  auto* hl = new QGridLayout(heat);
  MinVal = new QSlider(Qt::Horizontal, heat);
  MinVal->setObjectName(QStringLiteral("MinVal"));
  MinVal->setRange(0, 99);
  MinVal->setValue(0);
  MaxVal = new QSlider(Qt::Horizontal, heat);
  MaxVal->setObjectName(QStringLiteral("MaxVal"));
  MaxVal->setRange(1, 100);
  MaxVal->setValue(99);
  ColorScheme = new QComboBox(heat);
  ColorScheme->setObjectName(QStringLiteral("ColorScheme"));
  ColorScheme->addItems(HeatColorSchemes());
  hl->addWidget(new QLabel(tr("Minimum:"), heat), 0, 0);
  hl->addWidget(MinVal, 0, 1);
  hl->addWidget(new QLabel(tr("Maximum:"), heat), 1, 0);
  hl->addWidget(MaxVal, 1, 1);
  hl->addWidget(new QLabel(tr("Colors:"), heat), 2, 0);
  hl->addWidget(ColorScheme, 2, 1);
  auto* legend = new QGridLayout;
  // Eleven swatches and captions, named S1..S11 and R1..R11, one for each tenth of the scale from
  // x = 0 to x = 100.
  for (int l = 0; l < 11; ++l) {
    S[l] = new QLabel(heat);
    S[l]->setObjectName(QStringLiteral("S%1").arg(l + 1));
    S[l]->setFixedSize(18, 14);
    S[l]->setAutoFillBackground(true);
    R[l] = new QLabel(heat);
    R[l]->setObjectName(QStringLiteral("R%1").arg(l + 1));
    legend->addWidget(S[l], l, 0);
    legend->addWidget(R[l], l, 1);
  }
  hl->addLayout(legend, 3, 0, 1, 2);
  SetLimitsBtn = new QPushButton(tr("Set limits..."), heat);
  SetLimitsBtn->setObjectName(QStringLiteral("SetLimitsBtn"));
  hl->addWidget(SetLimitsBtn, 4, 0, 1, 2);
  side->addWidget(heat);

  auto* rows = new QGroupBox(tr("Rows"), page);
  auto* rl = new QFormLayout(rows);
  ClusterRow = new QCheckBox(tr("Clustering of rows"), rows);
  ClusterRow->setObjectName(QStringLiteral("ClusterRow"));
  ClusterRow->setChecked(true);
  NbW = new QSpinBox(rows);
  NbW->setObjectName(QStringLiteral("NbW"));
  NbW->setRange(1, 100);
  SortOrder = new QComboBox(rows);
  SortOrder->setObjectName(QStringLiteral("SortOrder"));
  SortOrder->addItems(
      {tr("Keyword"), tr("Frequency"), tr("Case occurrence"), tr("Dictionary order")});
  rl->addRow(ClusterRow);
  rl->addRow(tr("Nb clusters:"), NbW);
  rl->addRow(tr("Sort by:"), SortOrder);
  side->addWidget(rows);
  auto* cols = new QGroupBox(tr("Columns"), page);
  auto* cl = new QFormLayout(cols);
  ClusterCol = new QCheckBox(tr("Clustering of columns"), cols);
  ClusterCol->setObjectName(QStringLiteral("ClusterCol"));
  ClusterCol->setChecked(true);
  NbG = new QSpinBox(cols);
  NbG->setObjectName(QStringLiteral("NbG"));
  NbG->setRange(1, 100);
  cl->addRow(ClusterCol);
  cl->addRow(tr("Nb clusters:"), NbG);
  side->addWidget(cols);
  ZoomOutBtn = new QPushButton(tr("Zoom out"), page);
  ZoomOutBtn->setObjectName(QStringLiteral("ZoomOutBtn"));
  ZoomInBtn = new QPushButton(tr("Zoom in"), page);
  ZoomInBtn->setObjectName(QStringLiteral("ZoomInBtn"));
  SaveBtn = new QPushButton(tr("Save heatmap to disk"), page);
  SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
  CloseBtn = new QPushButton(tr("Close heatmap dialog"), page);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  PrintBtn = new QPushButton(tr("Print heatmap"), page);
  PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
  // Printing is possible only when the print hook is set.
  PrintBtn->setEnabled(bool(cooccurrenceLinks().printPicture));
  KeepBtn = new QPushButton(tr("Append to report"), page);
  KeepBtn->setObjectName(QStringLiteral("KeepBtn"));
  // Only while the project's report store is open.
  KeepBtn->setVisible(reportStores().DB1.isOpen());
  ViewHitsBtn = new QPushButton(tr("View hits for selected cells"), page);
  ViewHitsBtn->setObjectName(QStringLiteral("ViewHitsBtn"));
  ViewHitsBtn->setEnabled(false);
  // The action index, 0 for documents, 1 for paragraphs and 2 for sentences, is passed to
  // retrieveCells together with the cells chosen at the moment the action is triggered.
  RetrieveMenu = new QMenu(tr("Retrieve "), this);
  RetrieveMenu->setObjectName(QStringLiteral("RetrieveMenu"));
  const QString units[] = {tr("Documents..."), tr("Paragraphs..."), tr("Sentences...")};
  for (int unit = 0; unit < 3; ++unit)
    connect(RetrieveMenu->addAction(units[unit]), &QAction::triggered, this, [this, unit] {
      const auto cells = SelectedCells();
      if (!cells.empty() && input_.retrieveCells) input_.retrieveCells(cells, unit);
    });
  connect(ViewHitsBtn, &QPushButton::clicked, this, [this] {
    // Opens the menu just below the button.
    RetrieveMenu->popup(ViewHitsBtn->mapToGlobal(QPoint(0, ViewHitsBtn->height())));
  });
  for (QPushButton* b : {ZoomOutBtn, ZoomInBtn, ViewHitsBtn, SaveBtn, PrintBtn, KeepBtn, CloseBtn})
    side->addWidget(b);
  side->addStretch();
  layout->addLayout(side);
  HeatGrid = imageLabel(QStringLiteral("HeatGrid"), page);
  HeatGrid->installEventFilter(this);
  layout->addWidget(scrolled(HeatGrid, page), 1);

  // Shared by the scale controls. It does nothing until the constructor has finished, then
  // refreshes the legend before the picture.
  const auto redraw = [this] {
    if (!ready_) return;
    UpdateLegend();
    Redraw();
  };
  // moveMinimum may push maxPos to keep a distance of 1, for example a minimum moved to 40 with
  // the maximum at 40. The other bar is set with its signals blocked, so its own handler does not
  // push back or redraw a second time.
  connect(MinVal, &QSlider::valueChanged, this, [this, redraw](int v) {
    scale_.moveMinimum(v);
    const QSignalBlocker block(MaxVal);
    MaxVal->setValue(scale_.maxPos);
    redraw();
  });
  connect(MaxVal, &QSlider::valueChanged, this, [this, redraw](int v) {
    scale_.moveMaximum(v);
    const QSignalBlocker block(MinVal);
    MinVal->setValue(scale_.minPos);
    redraw();
  });
  connect(ColorScheme, &QComboBox::currentIndexChanged, this, redraw);
  connect(SetLimitsBtn, &QPushButton::clicked, this, [this] { SetLimitsClick(); });
  // NbW and the keyword tree's WNbCluster mirror each other. The tree box forwards its value to
  // NbW, and the mirror is blocked here so that the forwarding does not loop. The clusters, the
  // tree and the picture are then recomputed.
  connect(NbW, &QSpinBox::valueChanged, this, [this](int k) {
    const QSignalBlocker block(WNbCluster);
    WNbCluster->setValue(k);
    SetClusterColor(true);
  });
  connect(NbG, &QSpinBox::valueChanged, this, [this](int k) {
    const QSignalBlocker block(GNbCluster);
    GNbCluster->setValue(k);
    SetClusterColor(false);
  });
  connect(ClusterRow, &QCheckBox::toggled, this, [this] { ApplyOrder(); });
  // Turning column clustering off hides the cluster count and both dendrogram tabs, then shows the
  // columns in input order.
  connect(ClusterCol, &QCheckBox::toggled, this, [this](bool on) {
    NbG->setVisible(on);
    Notebook->setTabVisible(1, on);
    Notebook->setTabVisible(2, on);
    ApplyOrder();
  });
  connect(SortOrder, &QComboBox::currentIndexChanged, this, [this] { ApplyOrder(); });
  // Zoom out raises the font size by one, with no upper bound here. Zoom in lowers it, but never
  // below 1. Both change only the picture, and the legend stays as it is.
  connect(ZoomOutBtn, &QPushButton::clicked, this, [this] {
    ++fontSize_;
    Redraw();
  });
  connect(ZoomInBtn, &QPushButton::clicked, this, [this] {
    fontSize_ = std::max(1, fontSize_ - 1);
    Redraw();
  });
  // SavePicture chooses the format from the suffix of the chosen name.
  connect(SaveBtn, &QPushButton::clicked, this, [this] {
    const QString file =
        interaction().chooseSaveFile(tr("Save heatmap to disk"), QString(),
                                     QStringLiteral("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)"));
    if (!file.isEmpty()) SavePicture(file);
  });
  // Prints picture_, which never carries the on-screen selection frames.
  connect(PrintBtn, &QPushButton::clicked, this, [this] {
    if (cooccurrenceLinks().printPicture && !picture_.isNull())
      cooccurrenceLinks().printPicture(picture_);
  });
  connect(KeepBtn, &QPushButton::clicked, this, [this] { AppendToReport(); });
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
  return page;
}

// Builds the same page for rows (true) or columns (false) and stores its widgets in the matching
// members. Only the rows page has the View hits button and a mouse filter on its tree.
QWidget* THeatMapDlg::buildTreePage(bool rows) {
  auto* page = new QWidget;
  page->setObjectName(rows ? QStringLiteral("KeywordTreePage") : QStringLiteral("GroupTreePage"));
  auto* layout = new QVBoxLayout(page);
  auto* bar = new QHBoxLayout;
  auto* nb = new QSpinBox(page);
  nb->setObjectName(rows ? QStringLiteral("WNbCluster") : QStringLiteral("GNbCluster"));
  nb->setRange(1, 100);
  auto* font = new QSpinBox(page);
  font->setObjectName(rows ? QStringLiteral("WFontSize") : QStringLiteral("GFontSize"));
  font->setRange(4, 30);
  font->setValue(9);
  auto* display = new QComboBox(page);
  display->setObjectName(rows ? QStringLiteral("WDisplay") : QStringLiteral("GDisplay"));
  display->addItems({tr("Agglomeration Order"), tr("Similarity Index")});
  bar->addWidget(new QLabel(tr("Nb clusters:"), page));
  bar->addWidget(nb);
  bar->addWidget(new QLabel(tr("Font size:"), page));
  bar->addWidget(font);
  bar->addWidget(new QLabel(tr("Display:"), page));
  bar->addWidget(display);
  bar->addStretch();
  if (rows) {
    WViewHits = new QPushButton(tr("View hits for selected cells"), page);
    WViewHits->setObjectName(QStringLiteral("WViewHits"));
    WViewHits->setEnabled(false);
    bar->addWidget(WViewHits);
    connect(WViewHits, &QPushButton::clicked, this, [this] {
      if (!selectedCluster_.isEmpty() && cooccurrenceLinks().retrieveCodes)
        cooccurrenceLinks().retrieveCodes(selectedCluster_, 0);
    });
  }
  layout->addLayout(bar);
  QLabel* tree = imageLabel(rows ? QStringLiteral("WTree") : QStringLiteral("GTree"), page);
  if (rows) tree->installEventFilter(this);
  layout->addWidget(scrolled(tree, page), 1);
  (rows ? WNbCluster : GNbCluster) = nb;
  (rows ? WFontSize : GFontSize) = font;
  (rows ? WDisplay : GDisplay) = display;
  (rows ? WTree : GTree) = tree;
  // Forwards the count to the heat page's NbW or NbG, whose handler recomputes the clusters and
  // redraws.
  connect(nb, &QSpinBox::valueChanged, this,
          [this, rows](int k) { (rows ? NbW : NbG)->setValue(k); });
  connect(font, &QSpinBox::valueChanged, this, [this, rows] { drawTree(rows); });
  connect(display, &QComboBox::currentIndexChanged, this, [this, rows] { drawTree(rows); });
  return page;
}

// Three read-only grids: the keyword and group similarities, and the merge steps of both
// directions.
QWidget* THeatMapDlg::buildStatisticsPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("HeatStatisticsPage"));
  auto* layout = new QVBoxLayout(page);
  StatTabs = new QTabWidget(page);
  StatTabs->setObjectName(QStringLiteral("StatTabs"));
  WordGrid = new QTableWidget(page);
  WordGrid->setObjectName(QStringLiteral("WordGrid"));
  GroupGrid = new QTableWidget(page);
  GroupGrid->setObjectName(QStringLiteral("GroupGrid"));
  StatGrid = new QTableWidget(page);
  StatGrid->setObjectName(QStringLiteral("StatGrid"));
  for (QTableWidget* g : {WordGrid, GroupGrid, StatGrid})
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Every column of a similarity grid is an item: all headings turn.
  for (QTableWidget* g : {WordGrid, GroupGrid}) g->setHorizontalHeader(new RotatedHeaderView(g, 0));
  StatTabs->addTab(WordGrid, tr("Keyword x Keyword"));
  StatTabs->addTab(GroupGrid, tr("Group x Group"));
  StatTabs->addTab(StatGrid, tr("Clustering"));
  layout->addWidget(StatTabs);
  auto* bar = new QHBoxLayout;
  PrintStatBtn = new QPushButton(tr("Print"), page);
  PrintStatBtn->setObjectName(QStringLiteral("PrintStatBtn"));
  PrintStatBtn->setVisible(bool(cooccurrenceLinks().printGrid));
  SaveStatBtn = new QPushButton(tr("Save table to disk"), page);
  SaveStatBtn->setObjectName(QStringLiteral("SaveStatBtn"));
  SaveStatBtn->setVisible(bool(cooccurrenceLinks().saveGrid));
  KeepStatBtn = new QPushButton(tr("Append to report"), page);
  KeepStatBtn->setObjectName(QStringLiteral("KeepStatBtn"));
  KeepStatBtn->setVisible(reportStores().DB1.isOpen());
  isVertical2 = new QPushButton(tr("Vertical labels"), page);
  isVertical2->setObjectName(QStringLiteral("isVertical2"));
  isVertical2->setToolTip(tr("Rotate column labels"));
  isVertical2->setCheckable(true);
  for (QPushButton* b : {isVertical2, PrintStatBtn, SaveStatBtn, KeepStatBtn}) bar->addWidget(b);
  connect(isVertical2, &QPushButton::clicked, this, [this] { isVertical2Click(); });
  // The Vertical labels button shows only on the two similarity tabs (0 and 1), the tabs that
  // isVertical2Click rotates.
  connect(StatTabs, &QTabWidget::currentChanged, this,
          [this](int tab) { isVertical2->setVisible(tab < 2); });
  bar->addStretch();
  layout->addLayout(bar);
  connect(PrintStatBtn, &QPushButton::clicked, this, [this] {
    if (cooccurrenceLinks().printGrid)
      cooccurrenceLinks().printGrid(currentStatGrid(), statSaveTitle());
  });
  connect(SaveStatBtn, &QPushButton::clicked, this, [this] {
    if (cooccurrenceLinks().saveGrid)
      cooccurrenceLinks().saveGrid(currentStatGrid(), statSaveTitle());
  });
  connect(KeepStatBtn, &QPushButton::clicked, this,
          [this] { AppendTableToReport(currentStatGrid(), statReportTitle()); });
  return page;
}

// After rotating or restoring the headings, each column is fitted to its contents plus 6 px,
// capped at 400 px.
void THeatMapDlg::isVertical2Click() {
  for (QTableWidget* g : {WordGrid, GroupGrid}) {
    SetRotatedHeadings(g, isVertical2->isChecked(), 0);
    g->resizeColumnsToContents();
    for (int c = 0; c < g->columnCount(); ++c)
      g->setColumnWidth(c, std::min(g->columnWidth(c) + 6, 400));
  }
}

// Tabs 0 and 1 are the similarity grids, and any other tab is the clustering grid.
QTableWidget* THeatMapDlg::currentStatGrid() const {
  const int tab = StatTabs->currentIndex();
  return tab == 0 ? WordGrid : tab == 1 ? GroupGrid : StatGrid;
}

QString THeatMapDlg::statSaveTitle() const {
  const int tab = StatTabs->currentIndex();
  return tab == 0   ? tr("Word by Word matrix")
         : tab == 1 ? tr("Group by Group matrix")
                    : tr("Clustering statistics");
}

// Differs from statSaveTitle only in the keyword tab's wording.
QString THeatMapDlg::statReportTitle() const {
  const int tab = StatTabs->currentIndex();
  return tab == 0   ? tr("Keyword by Keyword Matrix")
         : tab == 1 ? tr("Group by Group matrix")
                    : tr("Clustering statistics");
}

// Rows are clustered by their profiles across the columns, and columns by theirs across the rows,
// using trimmed group names. The cluster spin boxes get the range 1..count (at least 1, so the
// range is valid when empty) and are reset to one cluster with signals blocked, so that no handler
// redraws halfway through.
void THeatMapDlg::RunClusterClick() {
  ShowProgress(tr("Preparing matrix"), false, 0);
  QStringList groups;
  for (const QString& g : input_.columnLabels) groups << g.trimmed();
  ShowProgress(tr("Clustering rows - ") + tr("cluster items"), false, 25);
  rows_ = ClusterHeatProfiles(input_.rowLabels, input_.cells, false);
  ShowProgress(tr("Clustering columns - ") + tr("cluster items"), false, 50);
  columns_ = ClusterHeatProfiles(groups, input_.cells, true);
  const int n = std::max(1, int(rows_.names.size()));
  const int m = std::max(1, int(columns_.names.size()));
  for (QSpinBox* b : {NbW, WNbCluster}) {
    const QSignalBlocker block(b);
    b->setRange(1, n);
    b->setValue(1);
  }
  for (QSpinBox* b : {NbG, GNbCluster}) {
    const QSignalBlocker block(b);
    b->setRange(1, m);
    b->setValue(1);
  }
  for (QComboBox* d : {WDisplay, GDisplay}) {
    const QSignalBlocker block(d);
    d->setCurrentIndex(0);
  }
  // With k = 1, every element lands in cluster 1.
  rowClusters_ = HeatClusters(rows_, 1);
  columnClusters_ = HeatClusters(columns_, 1);
  fillStatistics();
  ShowProgress(QString(), false, 0);
  // During construction, the constructor itself applies the order after restoring the options.
  if (ready_) ApplyOrder();
}

// Swatch l is painted in the current scheme's colour at x = 10 l, for example x = 50 for the sixth
// swatch. Its caption is the scale value at that position.
void THeatMapDlg::UpdateLegend() {
  for (int l = 0; l < 11; ++l) {
    R[l]->setText(scale_.legendCaption(l));
    QPalette p = S[l]->palette();
    p.setColor(QPalette::Window, HeatColor(ColorScheme->currentIndex(), 10.0 * l));
    S[l]->setPalette(p);
  }
}

// Renumbers one direction's clusters from its spin box. For rows, the picked dendrogram cluster is
// dropped and View hits disabled, since the cluster numbers may have changed.
void THeatMapDlg::SetClusterColor(bool rows) {
  if (rows) {
    rowClusters_ = HeatClusters(rows_, NbW->value());
    selectedCluster_.clear();
    WViewHits->setEnabled(false);
  } else {
    columnClusters_ = HeatClusters(columns_, NbG->value());
  }
  drawTree(rows);
  Redraw();
}

// Only the value range changes, and the track bar positions are kept.
void THeatMapDlg::SetLimits(double minimum, double maximum) {
  scale_.minValue = minimum;
  scale_.maxValue = maximum;
  UpdateLegend();
  Redraw();
}

// The dialog's accept has already checked the pair, so an accepted result is applied as it stands.
void THeatMapDlg::SetLimitsClick() {
  THeatmapScaleDlg dialog(scale_.minValue, scale_.maxValue, this);
  if (dialog.exec() == QDialog::Accepted)
    SetLimits(dialog.FromXEdit->value(), dialog.ToXEdit->value());
}

// Clustered rows take the leaf order. Otherwise rows are sorted by the chosen key, and stable_sort
// keeps ties in input order: frequency and case occurrence descending, dictionary order ascending,
// or label by QString comparison. A row without a value counts as 0, so frequencies {3, 5, 3} give
// the order 1, 0, 2.
void THeatMapDlg::ApplyOrder() {
  const int n = input_.rowLabels.size();
  if (ClusterRow->isChecked()) {
    rowOrder_ = rows_.order;
  } else {
    rowOrder_.resize(n);
    std::iota(rowOrder_.begin(), rowOrder_.end(), 0);
    const int sort = SortOrder->currentIndex();
    const auto value = [&](const std::vector<double>& v, int r) {
      return r < int(v.size()) ? v[r] : 0.0;
    };
    std::stable_sort(rowOrder_.begin(), rowOrder_.end(), [&](int a, int b) {
      switch (sort) {
        case 1:
          return value(input_.frequency, a) > value(input_.frequency, b);
        case 2:
          return value(input_.cases, a) > value(input_.cases, b);
        case 3:
          return value(input_.dictionaryOrder, a) < value(input_.dictionaryOrder, b);
        default:
          return input_.rowLabels[a] < input_.rowLabels[b];
      }
    });
  }
  // Unclustered columns keep their input order, since there is no column sort.
  if (ClusterCol->isChecked()) {
    columnOrder_ = columns_.order;
  } else {
    columnOrder_.resize(input_.columnLabels.size());
    std::iota(columnOrder_.begin(), columnOrder_.end(), 0);
  }
  NbW->setEnabled(ClusterRow->isChecked());
  SortOrder->setEnabled(!ClusterRow->isChecked());
  anchorRow_ = anchorColumn_ = -1;  // the chosen cells stay, the rectangle starts anew
  drawTree(true);
  drawTree(false);
  Redraw();
}

// Rebuilds the whole picture input. The pointers refer to the dialog's own rows_ and columns_,
// which live as long as the dialog. pictureInput_ is kept so that SVG and PDF exports repaint the
// same picture.
void THeatMapDlg::Redraw() {
  if (!ready_) return;
  pictureInput_ = HeatPictureInput{};
  pictureInput_.rowNames = input_.rowLabels;
  for (const QString& g : input_.columnLabels) pictureInput_.columnNames << g.trimmed();
  pictureInput_.cells = input_.cells;
  pictureInput_.rowOrder = rowOrder_;
  pictureInput_.columnOrder = columnOrder_;
  pictureInput_.rows = ClusterRow->isChecked() ? &rows_ : nullptr;
  pictureInput_.columns = ClusterCol->isChecked() ? &columns_ : nullptr;
  pictureInput_.rowClusters = rowClusters_;
  pictureInput_.columnClusters = columnClusters_;
  pictureInput_.scale = scale_;
  pictureInput_.scheme = ColorScheme->currentIndex();
  pictureInput_.fontSize = fontSize_;
  // picture_ and geometry_ come from the same input, so hit tests match the drawn cells.
  picture_ = RenderHeatPicture(pictureInput_);
  geometry_ = MeasureHeatPicture(pictureInput_);
  showHeatPicture();
}

// The chosen cells are framed on screen only; saved, printed and reported pictures
// stay plain.
void THeatMapDlg::showHeatPicture() {
  // Works on a copy of picture_, so the frames never reach picture_ itself.
  QImage shown = picture_;
  if (!selected_.empty() && !shown.isNull()) {
    std::vector<int> rowAt(input_.rowLabels.size(), -1), columnAt(input_.columnLabels.size(), -1);
    // Maps each input index to its shown position. An index that is not shown stays -1 and its
    // cell is skipped.
    for (int p = 0; p < int(rowOrder_.size()); ++p) rowAt[rowOrder_[p]] = p;
    for (int p = 0; p < int(columnOrder_.size()); ++p) columnAt[columnOrder_[p]] = p;
    QPainter painter(&shown);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    const int left = geometry_.treeWidth + geometry_.nameWidth;
    const int top = geometry_.headingHeight + geometry_.topTree;
    for (const auto& [r, c] : selected_) {
      if (rowAt[r] < 0 || columnAt[c] < 0) continue;
      // Each frame lies 1 px inside its cell, at the cell's shown row and column offset from the
      // top-left corner of the cell area.
      painter.drawRect(left + columnAt[c] * geometry_.cell + 1,
                       top + rowAt[r] * geometry_.rowHeight + 1, geometry_.cell - 2,
                       geometry_.rowHeight - 2);
    }
  }
  HeatGrid->setPixmap(QPixmap::fromImage(shown));
  HeatGrid->resize(shown.size());
  ViewHitsBtn->setEnabled(!selected_.empty() && bool(input_.retrieveCells));
}

// Chooses every cell of the rectangle between the anchor and the given shown cell, storing input
// indices. For example, an anchor at (2, 1) and a cell at (0, 3) choose rows 0..2 by columns 1..3,
// nine cells. Both callers make sure the anchor is set first.
void THeatMapDlg::spanSelection(int shownRow, int shownColumn) {
  selected_.clear();
  for (int r = std::min(anchorRow_, shownRow); r <= std::max(anchorRow_, shownRow); ++r)
    for (int c = std::min(anchorColumn_, shownColumn); c <= std::max(anchorColumn_, shownColumn);
         ++c)
      selected_.insert({rowOrder_[r], columnOrder_[c]});
  showHeatPicture();
}

// A press outside the cells clears the choice and the anchor. A shift press keeps the existing
// anchor, so the rectangle grows from it. Any other press starts a new rectangle at the pressed
// cell.
void THeatMapDlg::HeatGridPress(const QPoint& at, bool extend) {
  const int r = geometry_.rowAt(at.y()), c = geometry_.columnAt(at.x());
  if (r < 0 || c < 0 || r >= int(rowOrder_.size()) || c >= int(columnOrder_.size())) {
    selected_.clear();
    anchorRow_ = anchorColumn_ = -1;
    showHeatPicture();
    return;
  }
  if (!extend || anchorRow_ < 0) {
    anchorRow_ = r;
    anchorColumn_ = c;
  }
  spanSelection(r, c);
}

// Dragging only resizes a rectangle that a press started, and it ignores points outside the cells.
void THeatMapDlg::HeatGridDrag(const QPoint& at) {
  if (anchorRow_ < 0) return;
  const int r = geometry_.rowAt(at.y()), c = geometry_.columnAt(at.x());
  if (r < 0 || c < 0 || r >= int(rowOrder_.size()) || c >= int(columnOrder_.size())) return;
  spanSelection(r, c);
}

// Returns the chosen cells as (row label, trimmed column label), sorted by shown row and then
// shown column. Cells that are not currently shown are left out.
std::vector<std::pair<QString, QString>> THeatMapDlg::SelectedCells() const {
  std::vector<std::pair<int, int>> shown;
  std::vector<int> rowAt(input_.rowLabels.size(), -1), columnAt(input_.columnLabels.size(), -1);
  for (int p = 0; p < int(rowOrder_.size()); ++p) rowAt[rowOrder_[p]] = p;
  for (int p = 0; p < int(columnOrder_.size()); ++p) columnAt[columnOrder_[p]] = p;
  for (const auto& [r, c] : selected_)
    if (rowAt[r] >= 0 && columnAt[c] >= 0) shown.push_back({rowAt[r], columnAt[c]});
  std::sort(shown.begin(), shown.end());
  std::vector<std::pair<QString, QString>> cells;
  for (const auto& [r, c] : shown)
    cells.push_back(
        {input_.rowLabels[rowOrder_[r]], input_.columnLabels[columnOrder_[c]].trimmed()});
  return cells;
}

// One direction's dendrogram in the current display, font and cluster count. A direction with
// fewer than two elements gets an empty label instead.
void THeatMapDlg::drawTree(bool rows) {
  const HeatClustering& c = rows ? rows_ : columns_;
  QLabel* target = rows ? WTree : GTree;
  if (c.names.size() < 2) {
    target->clear();
    return;
  }
  DendrogramInput in;
  in.displayList = c.clusterFile;
  in.mergeLines = c.mergeLevels;
  in.similarityScale = (rows ? WDisplay : GDisplay)->currentIndex() == 1;
  in.fontSize = (rows ? WFontSize : GFontSize)->value();
  in.clusterCount = (rows ? NbW : NbG)->value();
  in.itemNames = c.names;
  in.itemClusters = rows ? rowClusters_ : columnClusters_;
  in.title = rows ? tr("Keyword dendrogram") : tr("Group Dendrogram");
  // The tree is laid out for the width of the label's parent, at least 300 px, or 600 when the
  // label has no parent.
  in.controlWidth = std::max(300, target->parentWidget() ? target->parentWidget()->width() : 600);
  in.clusterColor = [](int n) { return PaletteColor(0, n); };
  if (rows) in.selection = selectedCluster_;
  const DendrogramDrawing drawing = LayoutDendrogram(in, FontDendrogramMetrics());
  // The row layout is kept so that WTreeClick can find the leaf under a click.
  if (rows) rowDrawing_ = drawing;
  const QImage image = RenderDendrogram(drawing);
  target->setPixmap(QPixmap::fromImage(image));
  target->resize(image.size());
}

// Presses and moves on the heat picture are always consumed. A left press starts or, with Shift,
// extends the choice, and a move with the left button held drags it. Any press on the keyword tree
// picks a cluster there.
bool THeatMapDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == HeatGrid &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
      HeatGridPress(mouse->position().toPoint(), mouse->modifiers() & Qt::ShiftModifier);
    else if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton))
      HeatGridDrag(mouse->position().toPoint());
    return true;
  }
  if (watched == WTree && event->type() == QEvent::MouseButtonPress) {
    WTreeClick(int(static_cast<QMouseEvent*>(event)->position().y()));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Picks the cluster of the leaf under the click, but only while rows are cut into more than one
// cluster. selectedCluster_ becomes character 31 followed by each member's name and another
// character 31. For example, names A, B, C in clusters 1, 2, 1 and a click on C give A and C.
void THeatMapDlg::WTreeClick(int pictureY) {
  selectedCluster_.clear();
  const QString leaf = NbW->value() > 1 ? DendrogramLeafAt(rowDrawing_, pictureY) : QString();
  const int k = rows_.names.indexOf(leaf);
  if (k >= 0 && k < int(rowClusters_.size())) {
    selectedCluster_ = QChar(31);
    for (int i = 0; i < rows_.names.size(); ++i)
      if (rowClusters_[i] == rowClusters_[k]) selectedCluster_ += rows_.names[i] + QChar(31);
  }
  WViewHits->setEnabled(!selectedCluster_.isEmpty() && bool(cooccurrenceLinks().retrieveCodes));
  drawTree(true);
}

// The clustering grid holds the rows' merge table, an empty row, then the columns' merge table. A
// row whose first cell starts with 'C' spans all four columns and is left-aligned, and a row whose
// first cell starts with a letter is bold.
void THeatMapDlg::fillStatistics() {
  fillSimilarityGrid(WordGrid, rows_);
  fillSimilarityGrid(GroupGrid, columns_);
  QList<QStringList> rows =
      ClusteringProgressRows(tr("Clustering progress of rows"), rows_.mergeLevels);
  rows << QStringList{}
       << ClusteringProgressRows(tr("Clustering progress of columns"), columns_.mergeLevels);
  StatGrid->clear();
  StatGrid->setColumnCount(4);
  StatGrid->setRowCount(rows.size());
  StatGrid->horizontalHeader()->setVisible(false);
  StatGrid->verticalHeader()->setVisible(false);
  for (int r = 0; r < rows.size(); ++r) {
    const QString first = rows[r].value(0);
    if (first.startsWith(u'C')) StatGrid->setSpan(r, 0, 1, 4);
    for (int c = 0; c < rows[r].size(); ++c) {
      auto* item = new QTableWidgetItem(rows[r][c]);
      QFont f = item->font();
      f.setBold(!first.isEmpty() && first[0].isLetter());
      item->setFont(f);
      item->setTextAlignment(first.startsWith(u'C') ? Qt::AlignLeft | Qt::AlignVCenter
                                                    : Qt::AlignCenter);
      StatGrid->setItem(r, c, item);
    }
  }
  StatGrid->setColumnWidth(0, 60);
}

// SVG and PDF are repainted as vectors from pictureInput_ at freshly measured geometry. Any other
// suffix writes picture_ as PNG. The PDF page is sized in points equal to the picture's pixels, at
// 96 dpi and with no margins.
void THeatMapDlg::SavePicture(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  const HeatPictureGeometry g = MeasureHeatPicture(pictureInput_);
  bool ok = true;
  if (suffix == QStringLiteral("svg")) {
    QSvgGenerator svg;
    svg.setFileName(fileName);
    svg.setSize(QSize(g.width, g.height));
    svg.setViewBox(QRect(0, 0, g.width, g.height));
    QPainter p(&svg);
    PaintHeatPicture(p, pictureInput_, g);
  } else if (suffix == QStringLiteral("pdf")) {
    QPdfWriter pdf(fileName);
    pdf.setResolution(96);
    pdf.setPageSize(QPageSize(QSizeF(g.width, g.height), QPageSize::Point));
    pdf.setPageMargins(QMarginsF());
    QPainter p(&pdf);
    PaintHeatPicture(p, pictureInput_, g);
  } else {
    ok = picture_.save(fileName, "PNG");
  }
  if (!ok) ShowErrorMessage(tr("The file cannot be written: ") + fileName);
}

// The report receives the plain picture, and any exception from the store is shown as an error
// message.
void THeatMapDlg::AppendToReport() {
  if (picture_.isNull()) return;
  try {
    reportStores().AddBitmapPage(tr("Heatmap"), QString(), false, picture_);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// Runs modally. The dialog is destroyed on return, and its destructor writes the options.
void ShowHeatMap(const HeatMapInput& input, QWidget* parent) {
  THeatMapDlg dialog(input, parent);
  dialog.exec();
}

}  // namespace vx
