/*
 * Builds and drives the matrix comparison window, which has three columns. The left column holds
 * the item or cell difference grid, the middle a back-to-back proportion chart with its table
 * above a rate chart, and the right a list of text hits. All results are read from the shared run
 * state returned by matrixComparison(). AdjustDisplay refills the grids, selects the first row and
 * calls PlotSelectedRows, which builds the table, the proportion chart and the rate chart from the
 * selection. Clicking a bar stores the clicked item and group and lists the matching units. One
 * instance is kept in a guarded pointer; it can dock into a contrast page or stand alone.
 */
#include "cooccurrence/CompareMatrixFrm.h"

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <set>

#include "cooccurrence/ComparisonDialogsFrm.h"
#include "cooccurrence/CoocMatrixFrm.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/ItemMatrix.h"
#include "cooccurrence/MatrixComparisonRun.h"
#include "data/DataModule.h"
#include "data/ReportStore.h"
#include "platform/HtmlCellDelegate.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// A guarded pointer that reads as null after the window is destroyed, so CreateCompareMatrixDlg
// then builds a new one.
QPointer<TCompareMatrixDlg>& keptWindow() {
  static QPointer<TCompareMatrixDlg> w;
  return w;
}

// The contrast page last shown: the window docks there.
QPointer<QWidget>& contrastHost() {
  static QPointer<QWidget> page;
  return page;
}

QToolButton* toolButton(const QString& name, const QString& text, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(text);
  return b;
}

// Fixed-point text. The optional overload writes 3 decimals, or an empty cell when there is no
// value.
QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }
QString fixed(const std::optional<double>& v) { return v ? fixed(*v, 3) : QString(); }

QStandardItem* centred(const QString& text) {
  auto* item = new QStandardItem(text);
  item->setTextAlignment(Qt::AlignCenter);
  return item;
}

// The pair grid's search filter: rows whose first or second item starts with the text.
class PairFilter : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  // invalidateFilter makes the proxy run filterAcceptsRow again over every source row.
  void setPrefix(const QString& prefix) {
    prefix_ = prefix;
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    if (prefix_.isEmpty()) return true;
    // Only columns 0 and 1 (Item 1 and Item 2) are tested, case-insensitively. An empty prefix
    // accepts every row.
    for (int c = 0; c < 2; ++c)
      if (sourceModel()
              ->index(row, c, parent)
              .data()
              .toString()
              .startsWith(prefix_, Qt::CaseInsensitive))
        return true;
    return false;
  }

 private:
  QString prefix_;
};

// Separator between the two items in a pair bar's label. It splits the label over three lines, and
// ShowHits splits the clicked label on it again.
const QString kWhen = QStringLiteral("\nwhen\n");

// The result table: a black line above the first row of each block (the "Favor"
// column changes there).
class BlockLineDelegate : public HtmlCellDelegate {
 public:
  using HtmlCellDelegate::HtmlCellDelegate;
  bool blocks = true;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    HtmlCellDelegate::paint(painter, option, index);
    // Column 4 is Favor. The line is drawn only where its value differs from the row above, never
    // above row 0, and not at all when blocks is off (the pair table).
    if (!blocks || index.row() == 0) return;
    const QAbstractItemModel* m = index.model();
    if (m->index(index.row(), 4).data() == m->index(index.row() - 1, 4).data()) return;
    painter->save();
    painter->setPen(QPen(Qt::black, 2));
    painter->drawLine(option.rect.topLeft(), option.rect.topRight());
    painter->restore();
  }
};

}  // namespace

CompareMatrixLinks& compareMatrixLinks() {
  static CompareMatrixLinks links;
  return links;
}

TCompareMatrixDlg* CompareMatrixDlg() { return keptWindow(); }

TCompareMatrixDlg* CreateCompareMatrixDlg() {
  // Creates the window on first use only; later calls return the same instance.
  if (!keptWindow()) keptWindow() = new TCompareMatrixDlg;
  return keptWindow();
}

TCompareMatrixDlg::TCompareMatrixDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CompareMatrixDlg"));
  setWindowTitle(tr("Matrix comparison"));
  try {
    ReadContrastOptions();
  } catch (const std::exception&) {
    // Unreadable settings keep the defaults.
  }
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  CompareBar = new QWidget(this);
  CompareBar->setObjectName(QStringLiteral("CompareBar"));
  auto* bar = new QHBoxLayout(CompareBar);
  bar->setContentsMargins(4, 2, 4, 2);
  bar->addWidget(new QLabel(tr("Compare:"), CompareBar));
  isItem = new QRadioButton(tr("Items (entire row)"), CompareBar);
  isItem->setObjectName(QStringLiteral("isItem"));
  isItem->setChecked(true);
  isCell = new QRadioButton(tr("Single cells"), CompareBar);
  isCell->setObjectName(QStringLiteral("isCell"));
  bar->addWidget(isItem);
  bar->addWidget(isCell);
  bar->addStretch();
  CompareMatrixBtn = toolButton(QStringLiteral("CompareMatrixBtn"), tr("Compare"), CompareBar);
  ComparisonMenu = new QMenu(CompareMatrixBtn);
  ComparisonMenu->setObjectName(QStringLiteral("ComparisonMenu"));
  // The menu actions forward to the comparison dialog, which runs the subgroup, external-file and
  // save operations.
  SubgroupItem = ComparisonMenu->addAction(tr("Compare subgroups..."), this,
                                           [] { MatrixComparisonDlg()->SubgroupClick(); });
  ExternalItem = ComparisonMenu->addAction(tr("Compare with external data..."), this,
                                           [] { MatrixComparisonDlg()->CompareFileClick(); });
  SaveItem = ComparisonMenu->addAction(tr("Save to external data..."), this,
                                       [] { MatrixComparisonDlg()->SaveFileClick(); });
  SettingsItem = ComparisonMenu->addAction(tr("Settings..."), this, [this] {
    if (GetOptions(this)) AdjustDisplay();
  });
  // Before each showing, the dialog's buttons are refreshed and the subgroup entry copies its
  // button's enabled state.
  connect(ComparisonMenu, &QMenu::aboutToShow, this, [this] {
    MatrixComparisonDlg()->RefreshButtons();
    SubgroupItem->setEnabled(MatrixComparisonDlg()->SubgroupBtn->isEnabled());
  });
  CompareMatrixBtn->setMenu(ComparisonMenu);
  CompareMatrixBtn->setPopupMode(QToolButton::InstantPopup);
  bar->addWidget(CompareMatrixBtn);
  // eventFilter watches this bar: a double-click on it toggles the side panel, which starts
  // hidden.
  CompareBar->installEventFilter(this);
  root->addWidget(CompareBar);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  SidePanel = new QWidget(this);
  SidePanel->setObjectName(QStringLiteral("SidePanel"));
  auto* side = new QVBoxLayout(SidePanel);
  FindCellBtn = toolButton(QStringLiteral("FindCellBtn"), tr("Find cell difference"), SidePanel);
  CopyGridBtn = toolButton(QStringLiteral("CopyGridBtn"), tr("Copy"), SidePanel);
  side->addWidget(FindCellBtn);
  side->addWidget(CopyGridBtn);
  side->addStretch();
  SidePanel->setVisible(false);
  body->addWidget(SidePanel);
  columns_ = new QSplitter(Qt::Horizontal, this);
  auto* left = new QWidget(columns_);
  auto* middle = new QWidget(columns_);
  auto* right = new QWidget(columns_);
  buildLeft(left);
  buildMiddle(middle);
  buildRight(right);
  columns_->addWidget(left);
  columns_->addWidget(middle);
  columns_->addWidget(right);
  body->addWidget(columns_, 1);
  root->addLayout(body, 1);
  // Dragging either splitter stores the new shares so that applyProportions can restore them after
  // a resize or a docking.
  connect(columns_, &QSplitter::splitterMoved, this, [this] { rememberProportions(); });
  connect(middle_, &QSplitter::splitterMoved, this, [this] { rememberProportions(); });

  // Runs the row comparison again, then refreshes every grid and chart from the new results.
  connect(FindCellBtn, &QToolButton::clicked, this, [this] {
    RunRowComparison();
    AdjustDisplay();
  });
  // Copies the item grid (aModel_) as tab-separated text with CRLF line ends, turning header line
  // breaks into spaces. It does this whichever grid is shown.
  connect(CopyGridBtn, &QToolButton::clicked, this, [this] {
    QString text;
    for (int c = 0; c < aModel_->columnCount(); ++c)
      text += (c ? QStringLiteral("\t") : QString()) +
              aModel_->headerData(c, Qt::Horizontal).toString().replace(u'\n', u' ');
    text += QStringLiteral("\r\n");
    for (int r = 0; r < aModel_->rowCount(); ++r) {
      for (int c = 0; c < aModel_->columnCount(); ++c)
        text += (c ? QStringLiteral("\t") : QString()) + aModel_->item(r, c)->text();
      text += QStringLiteral("\r\n");
    }
    QApplication::clipboard()->setText(text);
  });
  connect(isItem, &QRadioButton::toggled, this, [this] { AdjustDisplay(); });
}

// The comparison data is cleared on destruction, as it is by Detach.
TCompareMatrixDlg::~TCompareMatrixDlg() { ClearComparisonData(); }

void TCompareMatrixDlg::buildLeft(QWidget* side) {
  auto* layout = new QVBoxLayout(side);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* search = new QHBoxLayout;
  SearchExp = new QLineEdit(side);
  SearchExp->setObjectName(QStringLiteral("SearchExp"));
  SearchFilterBtn = toolButton(QStringLiteral("SearchFilterBtn"), tr("Search again"), side);
  search->addWidget(SearchExp, 1);
  search->addWidget(SearchFilterBtn);
  layout->addLayout(search);
  // Seven columns, filled by fillItemGrid: item, two frequencies, difference, phi, chi-square and
  // probability.
  aModel_ = new QStandardItemModel(0, 7, this);
  AGrid = new QTableView(side);
  AGrid->setObjectName(QStringLiteral("AGrid"));
  AGrid->setModel(aModel_);
  AGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  AGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  AGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AGrid->verticalHeader()->setVisible(false);
  AGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  cModel_ = new QStandardItemModel(0, 5, this);
  // The pair grid shows rows through PairFilter, so its selections and indexes are proxy rows and
  // are read through the proxy.
  cFilter_ = new PairFilter(this);
  cFilter_->setSourceModel(cModel_);
  CGrid = new QTableView(side);
  CGrid->setObjectName(QStringLiteral("CGrid"));
  CGrid->setModel(cFilter_);
  CGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  CGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  CGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CGrid->verticalHeader()->setVisible(false);
  CGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  CGrid->setVisible(false);
  layout->addWidget(AGrid, 1);
  layout->addWidget(CGrid, 1);
  auto* buttons = new QHBoxLayout;
  LeftKeep = toolButton(QStringLiteral("LeftKeep"), tr("Append to report"), side);
  LeftSave = toolButton(QStringLiteral("LeftSave"), tr("Save proximity plot to disk"), side);
  LeftPrint = toolButton(QStringLiteral("LeftPrint"), tr("Print table"), side);
  for (QToolButton* b : {LeftKeep, LeftSave, LeftPrint}) buttons->addWidget(b);
  buttons->addStretch();
  layout->addLayout(buttons);
  // Saving and printing depend on optional hooks; without a hook the button stays disabled.
  LeftSave->setEnabled(bool(cooccurrenceLinks().saveGrid));
  LeftPrint->setEnabled(bool(coocMatrixLinks().printGrid));

  // ready_ keeps selection changes from replotting while AdjustDisplay is still refilling the
  // grids.
  const auto changed = [this] {
    if (ready_) PlotSelectedRows();
  };
  connect(AGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
  connect(CGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
  // Editing the text clears the red "not found" colour set by SearchClick or FilterPairs.
  connect(SearchExp, &QLineEdit::textEdited, this, [this] { SearchExp->setStyleSheet(QString()); });
  // In the item view Enter searches. In the pair view it checks the filter button, and that
  // button's toggled handler applies the filter.
  connect(SearchExp, &QLineEdit::returnPressed, this, [this] {
    if (isItemsView())
      SearchClick();
    else
      SearchFilterBtn->setChecked(true);
  });
  connect(SearchFilterBtn, &QToolButton::clicked, this, [this] {
    if (isItemsView()) SearchClick();
  });
  // The button is checkable only in the pair view, so toggling filters pairs there and is ignored
  // in the item view.
  connect(SearchFilterBtn, &QToolButton::toggled, this, [this](bool on) {
    if (!isItemsView()) FilterPairs(on);
  });
  connect(LeftKeep, &QToolButton::clicked, this, [this] {
    AppendGridToReport(visibleGrid(), isItemsView() ? tr("Items") : tr("Single cells"));
  });
  connect(LeftSave, &QToolButton::clicked, this,
          [this] { SaveGrid(visibleGrid(), tr("Save proximity plot to disk")); });
  connect(LeftPrint, &QToolButton::clicked, this,
          [this] { PrintGrid(visibleGrid(), isItemsView() ? tr("Items") : tr("Single cells")); });
}

QMenu* TCompareMatrixDlg::copyMenu(int chart) {
  auto* menu = new QMenu(this);
  // The view is resolved when the action is triggered, so the action always uses the current chart
  // view.
  const auto view = [this, chart] { return chart == 1 ? Chart1 : Chart2; };
  // The bitmap copy grabs the view with the chart's border pen removed, then restores the pen and
  // the brush.
  menu->addAction(tr("Copy as bitmap"), this, [view] {
    QChart* c = view()->chart();
    const QBrush background = c->backgroundBrush();
    const QPen border = c->backgroundPen();
    c->setBackgroundPen(Qt::NoPen);
    QApplication::clipboard()->setImage(view()->grab().toImage());
    c->setBackgroundPen(border);
    c->setBackgroundBrush(background);
  });
  menu->addAction(tr("Copy as metafile"), this,
                  [view] { QApplication::clipboard()->setImage(view()->grab().toImage()); });
  menu->addAction(tr("Copy as a text table"), this,
                  [this, chart] { QApplication::clipboard()->setText(ChartAsText(chart)); });
  return menu;
}

void TCompareMatrixDlg::buildMiddle(QWidget* sidePanel) {
  auto* layout = new QVBoxLayout(sidePanel);
  layout->setContentsMargins(2, 2, 2, 2);
  SelectionBar = new QWidget(sidePanel);
  SelectionBar->setObjectName(QStringLiteral("SelectionBar"));
  auto* bar = new QHBoxLayout(SelectionBar);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->addWidget(new QLabel(tr("Show:"), SelectionBar));
  MaxWords = new QSpinBox(SelectionBar);
  MaxWords->setObjectName(QStringLiteral("MaxWords"));
  // Number of bars passed to ShowRows, limited to 6 to 250.
  MaxWords->setRange(6, 250);
  MaxWords->setValue(10);
  cbSelection = new QComboBox(SelectionBar);
  cbSelection->setObjectName(QStringLiteral("cbSelection"));
  // The entry order maps to CompanyMode values 0 to 2 (ShowRows clamps the index into that range).
  cbSelection->addItems({tr("highest phi value"), tr("most different in proportion"),
                         tr("most frequently associated")});
  FilterBtn = toolButton(QStringLiteral("FilterBtn"), tr("Filter on statistics"), SelectionBar);
  FilterBtn->setCheckable(true);
  SortBtn = toolButton(QStringLiteral("SortBtn"), tr("Sort in descending order of proportion"),
                       SelectionBar);
  SortBtn->setCheckable(true);
  for (QWidget* w : {static_cast<QWidget*>(MaxWords), static_cast<QWidget*>(cbSelection),
                     static_cast<QWidget*>(FilterBtn), static_cast<QWidget*>(SortBtn)})
    bar->addWidget(w);
  bar->addStretch();
  layout->addWidget(SelectionBar);

  middle_ = new QSplitter(Qt::Vertical, sidePanel);
  auto* top = new QWidget(middle_);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  auto* topButtons = new QHBoxLayout;
  MiddleCopy = toolButton(QStringLiteral("MiddleCopy"), tr("Copy to clipboard"), top);
  MiddleSave = toolButton(QStringLiteral("MiddleSave"), tr("Save to disk"), top);
  MiddlePrint = toolButton(QStringLiteral("MiddlePrint"), tr("Print graphic or table"), top);
  MiddleKeep = toolButton(QStringLiteral("MiddleKeep"), tr("Append to report"), top);
  MiddlePalette = toolButton(QStringLiteral("MiddlePalette"), tr("Palette"), top);
  for (QToolButton* b : {MiddleCopy, MiddleSave, MiddlePrint, MiddleKeep, MiddlePalette})
    topButtons->addWidget(b);
  topButtons->addStretch();
  topLayout->addLayout(topButtons);
  ANotebook = new QTabWidget(top);
  ANotebook->setObjectName(QStringLiteral("ANotebook"));
  Chart1 = new QChartView(new QChart);
  Chart1->setObjectName(QStringLiteral("Chart1"));
  Chart1->setRenderHint(QPainter::Antialiasing);
  Chart1->chart()->legend()->setAlignment(Qt::AlignBottom);
  // Nine columns for the item table; fillTable switches to six for pair rows.
  bModel_ = new QStandardItemModel(0, 9, this);
  BGrid = new QTableView;
  BGrid->setObjectName(QStringLiteral("BGrid"));
  BGrid->setModel(bModel_);
  BGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  BGrid->verticalHeader()->setVisible(false);
  // Draws the block lines. fillTable sets its blocks flag to match the view.
  BGrid->setItemDelegate(new BlockLineDelegate(BGrid));
  ANotebook->addTab(Chart1, tr("Graphic"));
  ANotebook->addTab(BGrid, tr("Table"));
  topLayout->addWidget(ANotebook, 1);
  auto* bottom = new QWidget(middle_);
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  auto* rateButtons = new QHBoxLayout;
  RateCopy = toolButton(QStringLiteral("RateCopy"), tr("Copy to clipboard"), bottom);
  RateSave = toolButton(QStringLiteral("RateSave"), tr("Save to disk"), bottom);
  RatePrint = toolButton(QStringLiteral("RatePrint"), tr("Print graphic"), bottom);
  RateKeep = toolButton(QStringLiteral("RateKeep"), tr("Append to report"), bottom);
  RatePalette = toolButton(QStringLiteral("RatePalette"), tr("Palette"), bottom);
  for (QToolButton* b : {RateCopy, RateSave, RatePrint, RateKeep, RatePalette})
    rateButtons->addWidget(b);
  rateButtons->addStretch();
  bottomLayout->addLayout(rateButtons);
  Chart2 = new QChartView(new QChart, bottom);
  Chart2->setObjectName(QStringLiteral("Chart2"));
  Chart2->setRenderHint(QPainter::Antialiasing);
  bottomLayout->addWidget(Chart2, 1);
  middle_->addWidget(top);
  middle_->addWidget(bottom);
  // The chart area gets two thirds of the height and the rate chart one third, until stored
  // proportions are applied.
  middle_->setStretchFactor(0, 2);
  middle_->setStretchFactor(1, 1);
  layout->addWidget(middle_, 1);

  MiddleCopy->setMenu(copyMenu(1));
  MiddleCopy->setPopupMode(QToolButton::InstantPopup);
  RateCopy->setMenu(copyMenu(2));
  RateCopy->setPopupMode(QToolButton::InstantPopup);
  // The middle save button stays enabled because on the Table tab it saves the grid; on the
  // Graphic tab it saves only if saveChart exists. The rate save needs saveChart.
  for (QToolButton* b : {MiddleSave, RateSave}) {
    const bool chartOnly = b == RateSave;
    b->setEnabled(chartOnly ? bool(compareMatrixLinks().saveChart) : true);
  }
  MiddlePalette->setEnabled(bool(compareMatrixLinks().setPalette));
  RatePalette->setEnabled(bool(compareMatrixLinks().setPalette));

  // These controls sit on the selection bar, which the pair view hides, so they replot only in the
  // item view.
  const auto redraw = [this] {
    if (ready_ && isItemsView()) PlotSelectedRows();
  };
  connect(MaxWords, &QSpinBox::valueChanged, this, redraw);
  connect(cbSelection, &QComboBox::currentIndexChanged, this, redraw);
  connect(SortBtn, &QToolButton::toggled, this, redraw);
  connect(FilterBtn, &QToolButton::clicked, this, [this] { FilterBtnClick(); });
  // Copy and palette act on the graphic only, so they are hidden on the Table tab.
  connect(ANotebook, &QTabWidget::currentChanged, this, [this](int page) {
    MiddleCopy->setVisible(page == 0);
    MiddlePalette->setVisible(page == 0);
  });
  connect(MiddleSave, &QToolButton::clicked, this, [this] {
    if (ANotebook->currentIndex() == 0) {
      if (compareMatrixLinks().saveChart) compareMatrixLinks().saveChart(Chart1);
    } else {
      SaveGrid(BGrid, chartTitle(1));
    }
  });
  connect(MiddlePrint, &QToolButton::clicked, this, [this] {
    if (ANotebook->currentIndex() == 0)
      PrintChart(Chart1);
    else
      PrintGrid(BGrid, chartTitle(1));
  });
  connect(MiddleKeep, &QToolButton::clicked, this, [this] {
    if (ANotebook->currentIndex() == 0)
      AppendChartToReport(Chart1);
    else
      AppendGridToReport(BGrid, chartTitle(1));
  });
  connect(MiddlePalette, &QToolButton::clicked, this, [this] {
    if (compareMatrixLinks().setPalette) compareMatrixLinks().setPalette(Chart1);
  });
  connect(RateSave, &QToolButton::clicked, this, [this] {
    if (compareMatrixLinks().saveChart) compareMatrixLinks().saveChart(Chart2);
  });
  connect(RatePrint, &QToolButton::clicked, this, [this] { PrintChart(Chart2); });
  connect(RateKeep, &QToolButton::clicked, this, [this] { AppendChartToReport(Chart2); });
  connect(RatePalette, &QToolButton::clicked, this, [this] {
    if (compareMatrixLinks().setPalette) compareMatrixLinks().setPalette(Chart2);
  });
}

void TCompareMatrixDlg::buildRight(QWidget* side) {
  auto* layout = new QVBoxLayout(side);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* bar = new QHBoxLayout;
  HitToolBar = new QLabel(side);
  HitToolBar->setObjectName(QStringLiteral("HitToolBar"));
  HitToolBar->setWordWrap(true);
  HitKeep = toolButton(QStringLiteral("HitKeep"), tr("Append to report"), side);
  HitSave = toolButton(QStringLiteral("HitSave"), tr("Save to disk"), side);
  HitPrint = toolButton(QStringLiteral("HitPrint"), tr("Print table"), side);
  bar->addWidget(HitToolBar, 1);
  for (QToolButton* b : {HitKeep, HitSave, HitPrint}) bar->addWidget(b);
  layout->addLayout(bar);
  hitModel_ = new QStandardItemModel(0, 3, this);
  hitModel_->setHorizontalHeaderLabels({tr("Case"), tr("Text"), QString()});
  HitGrid = new QTableView(side);
  HitGrid->setObjectName(QStringLiteral("HitGrid"));
  HitGrid->setModel(hitModel_);
  // The hidden column 2 holds each hit's record and document numbers, separated by a tab.
  HitGrid->setColumnHidden(2, true);
  // Hit text is HTML and is drawn by HtmlCellDelegate.
  HitGrid->setItemDelegateForColumn(1, new HtmlCellDelegate(HitGrid));
  HitGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  HitGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  HitGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  HitGrid->setWordWrap(true);
  HitGrid->verticalHeader()->setVisible(false);
  QFont font = HitGrid->font();
  font.setPointSize(9);
  HitGrid->setFont(font);
  layout->addWidget(HitGrid, 1);
  Panel5 = new QLabel(side);
  Panel5->setObjectName(QStringLiteral("Panel5"));
  layout->addWidget(Panel5);
  LeftSave->setEnabled(bool(cooccurrenceLinks().saveGrid));
  HitSave->setEnabled(bool(cooccurrenceLinks().saveGrid));
  HitPrint->setEnabled(bool(coocMatrixLinks().printGrid));
  // Moving the current hit refreshes the status line with that hit's case.
  connect(HitGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { Panel5->setText(hitStatus()); });
  connect(HitKeep, &QToolButton::clicked, this,
          [this] { AppendGridToReport(HitGrid, HitToolBar->text()); });
  connect(HitSave, &QToolButton::clicked, this, [this] { SaveGrid(HitGrid, HitToolBar->text()); });
  connect(HitPrint, &QToolButton::clicked, this,
          [this] { PrintGrid(HitGrid, HitToolBar->text()); });
}

// ---- Docking --------------------------------------------------------------------------------

void TCompareMatrixDlg::Attach(QWidget* page) {
  // A null page changes nothing and the window keeps its current parent.
  if (!page) return;
  if (compareMatrixLinks().applyTheme) compareMatrixLinks().applyTheme(this);
  // Qt::Widget turns the top-level window into a child so it can sit in the page's layout.
  setWindowFlags(Qt::Widget);
  setParent(page);
  if (!page->layout()) new QVBoxLayout(page);
  page->layout()->setContentsMargins(0, 0, 0, 0);
  page->layout()->addWidget(this);
  docked_ = true;
  show();
  // The window is shown first so the splitters have real sizes before the stored shares are
  // applied.
  applyProportions();
  if (firstActivation_) {
    firstActivation_ = false;
    // The combo box's size policy is changed only once, on the first docking.
    cbSelection->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  }
}

void TCompareMatrixDlg::Detach() {
  hide();
  if (parentWidget() && parentWidget()->layout()) parentWidget()->layout()->removeWidget(this);
  setParent(nullptr);
  // Undocking clears the comparison data and marks the view unready, so selection signals do not
  // replot until the next AdjustDisplay.
  ClearComparisonData();
  ready_ = false;
  docked_ = false;
}

void TCompareMatrixDlg::rememberProportions() {
  const QList<int> w = columns_->sizes();
  // Widths become shares of their total, with a floor of 1 so a zero-sized splitter does not
  // divide by zero. For example sizes 200, 500, 300 give 0.2, 0.5, 0.3.
  const double total = std::max(1, w.value(0) + w.value(1) + w.value(2));
  for (int k = 0; k < 3; ++k) shares_[k] = w.value(k) / total;
  const QList<int> h = middle_->sizes();
  const double height = std::max(1, h.value(0) + h.value(1));
  rateShare_ = h.value(1) / height;
}

void TCompareMatrixDlg::applyProportions() {
  const int total = std::max(1, columns_->width());
  // The third column takes the remainder, so truncation never makes the sizes add up to more than
  // the width. For example width 999 with shares 0.2 and 0.5 gives 199, 499 and 301.
  const int a = int(shares_[0] * total), b = int(shares_[1] * total);
  columns_->setSizes({a, b, std::max(0, total - a - b)});
  const int height = std::max(1, middle_->height());
  // The rate chart's height comes from its share; the chart area above it takes the rest.
  const int rates = int(rateShare_ * height);
  middle_->setSizes({height - rates, rates});
}

void TCompareMatrixDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyProportions();
}

bool TCompareMatrixDlg::eventFilter(QObject* watched, QEvent* event) {
  // The double-click is consumed; every other event goes to the default handling.
  if (watched == CompareBar && event->type() == QEvent::MouseButtonDblClick) {
    ToggleSidePanel();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TCompareMatrixDlg::ToggleSidePanel() { SidePanel->setVisible(!SidePanel->isVisible()); }

// ---- Display --------------------------------------------------------------------------------

bool TCompareMatrixDlg::isItemsView() const { return isItem->isChecked(); }

QTableView* TCompareMatrixDlg::visibleGrid() const { return isItemsView() ? AGrid : CGrid; }

void TCompareMatrixDlg::fillItemGrid() {
  const ComparisonRunState& s = matrixComparison();
  // Signals are blocked so that clearing and adding rows does not reach PlotSelectedRows through
  // selectionChanged.
  QSignalBlocker block(AGrid->selectionModel());
  aModel_->removeRows(0, aModel_->rowCount());
  // The run's TopN goes into three headers, and the line breaks make the headers two lines high.
  const QString top = tr("Top ") + QString::number(s.TopN) + u'\n';
  aModel_->setHorizontalHeaderLabels({tr("Item"), s.first.SLabel + QStringLiteral("\nFreq"),
                                      s.second.SLabel + QStringLiteral("\nFreq"), top + tr("Diff"),
                                      top + tr("Phi"), top + tr("Chi²"), top + tr("Prob")});
  for (const RowDifference& r : s.rows)
    aModel_->appendRow({new QStandardItem(r.item), centred(QString::number(r.freq1)),
                        centred(QString::number(r.freq2)), centred(fixed(r.difference)),
                        centred(fixed(r.phi)), centred(fixed(r.chi)), centred(r.probability)});
}

void TCompareMatrixDlg::fillPairGrid() {
  const ComparisonRunState& s = matrixComparison();
  QSignalBlocker block(CGrid->selectionModel());
  cModel_->removeRows(0, cModel_->rowCount());
  cModel_->setHorizontalHeaderLabels(
      {tr("Item 1"), tr("Item 2"), s.first.SLabel + QStringLiteral("\nDice"),
       s.second.SLabel + QStringLiteral("\nDice"), QStringLiteral("Diff \r\nDice")});
  for (const CellDifference& c : s.cells)
    cModel_->appendRow({new QStandardItem(c.item1), new QStandardItem(c.item2),
                        centred(fixed(c.dice1, 3)), centred(fixed(c.dice2, 3)),
                        centred(fixed(c.difference, 3))});
}

void TCompareMatrixDlg::AdjustDisplay() {
  // ready_ stays false while the grids refill, so selection handlers do nothing until the first
  // row is selected below.
  ready_ = false;
  SearchExp->clear();
  SearchExp->setStyleSheet(QString());
  fillItemGrid();
  fillPairGrid();
  for (QTableView* grid : {AGrid, CGrid})
    grid->horizontalHeader()->setMinimumHeight(
        int(grid->verticalHeader()->defaultSectionSize() * 1.5 * 2));
  const bool items = isItemsView();
  AGrid->setVisible(items);
  CGrid->setVisible(!items);
  SelectionBar->setVisible(items);
  {
    QSignalBlocker block(SearchFilterBtn);
    // Unchecked with signals blocked so FilterPairs does not run; afterwards the button is
    // checkable only in the pair view.
    SearchFilterBtn->setChecked(false);
    SearchFilterBtn->setCheckable(!items);
  }
  // Any pair filter is cleared, to match the search box that was just emptied.
  static_cast<PairFilter*>(cFilter_)->setPrefix(QString());
  SearchFilterBtn->setToolTip(items ? tr("Search again") : tr("Filter items starting with text"));
  if (!items) {
    QSignalBlocker block(cbSelection);
    // The pair view always uses mode 1, "most different in proportion". It is set with signals
    // blocked so no redraw fires.
    cbSelection->setCurrentIndex(1);
  }
  QTableView* grid = visibleGrid();
  grid->resizeColumnsToContents();
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    grid->setColumnWidth(c, grid->columnWidth(c) + 20);
  ready_ = true;
  // With ready_ set, selecting the first row already plots through selectionChanged. The explicit
  // call below also covers an empty grid or a selection that did not change.
  if (grid->model()->rowCount() > 0) {
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // Not selectRow: it follows the keyboard's modifiers in extended selection.
    grid->selectionModel()->select(grid->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  PlotSelectedRows();
  if (compareMatrixLinks().applyTheme) compareMatrixLinks().applyTheme(this);
}

void TCompareMatrixDlg::PlotSelectedRows() {
  // Pending events are processed before reading the selection and building the charts.
  interaction().processEvents();
  if (isItemsView()) {
    ShowRows(MaxWords->value());
  } else {
    // A std::set holds each item once, sorted, taken from both columns of every selected pair. For
    // example pairs (A, B) and (B, C) give "A;B;C".
    std::set<QString> items;
    for (const QModelIndex& i : CGrid->selectionModel()->selectedRows()) {
      items.insert(i.siblingAtColumn(0).data().toString());
      items.insert(i.siblingAtColumn(1).data().toString());
    }
    selection_ = QStringList(items.begin(), items.end()).join(u';');
    ShowCells();
  }
  ShowRates();
}

void TCompareMatrixDlg::ShowRows(int max) {
  QStringList items;
  // Rows are sorted by model index, so items keep grid order whatever order they were clicked in.
  QModelIndexList rows = AGrid->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end());
  for (const QModelIndex& i : rows) items << i.data().toString();
  // With no selection, the table, the proportion chart and selection_ are left unchanged.
  if (items.isEmpty()) return;
  const ComparisonRunState& s = matrixComparison();
  const auto mode = static_cast<CompanyMode>(std::clamp(cbSelection->currentIndex(), 0, 2));
  table_ = BuildCompanyTable(CompanyLines(s.first, s.second, items, mode), max, s.filter,
                             SortBtn->isChecked());
  // pairRows_ is emptied so that fillTable and TableToChart read only table_.
  pairRows_.clear();
  fillTable();
  TableToChart(items.join(u';'));
}

void TCompareMatrixDlg::ShowCells() {
  const ComparisonRunState& s = matrixComparison();
  pairRows_.clear();
  // table_ is reset so item rows from an earlier item view cannot reach the chart.
  table_ = CompanyTable{};
  for (const QModelIndex& i : CGrid->selectionModel()->selectedRows()) {
    // Each selected pair adds the rows from PairStatistics, in selection order.
    const std::vector<PairStatistic> two =
        PairStatistics(s.first, s.second, i.siblingAtColumn(0).data().toString(),
                       i.siblingAtColumn(1).data().toString());
    pairRows_.insert(pairRows_.end(), two.begin(), two.end());
  }
  fillTable();
  TableToChart(selection_);
}

void TCompareMatrixDlg::fillTable() {
  const ComparisonRunState& s = matrixComparison();
  bModel_->removeRows(0, bModel_->rowCount());
  if (isItemsView()) {
    // Column 8 (U) is filled but hidden. Favor (column 4) is hidden in mode 2, "most frequently
    // associated".
    bModel_->setColumnCount(9);
    bModel_->setHorizontalHeaderLabels({tr("Item"), s.first.SLabel, s.second.SLabel,
                                        tr("Difference"), tr("Favor"), tr("Phi"), tr("Chi²"),
                                        tr("Prob"), QStringLiteral("U")});
    for (const CompanyLine& l : table_.rows)
      bModel_->appendRow({new QStandardItem(l.item), centred(fixed(l.e, 3)), centred(fixed(l.f, 3)),
                          centred(fixed(l.q, 3)), centred(l.favour), centred(fixed(l.phi, 3)),
                          centred(fixed(l.chi, 2)), centred(fixed(l.probability, 3)),
                          centred(QString::number(l.u))});
    BGrid->setColumnHidden(8, true);
    BGrid->setColumnHidden(4, cbSelection->currentIndex() == 2);
    // Block lines are drawn only in the item table, where a change in Favor marks a new block.
    static_cast<BlockLineDelegate*>(BGrid->itemDelegate())->blocks = true;
  } else {
    bModel_->setColumnCount(6);
    bModel_->setHorizontalHeaderLabels({tr("Proportion of"), tr("for") + u'\n' + s.first.SLabel,
                                        tr("for") + u'\n' + s.second.SLabel, tr("Phi"), tr("Chi²"),
                                        tr("Probability")});
    for (const PairStatistic& p : pairRows_)
      bModel_->appendRow({new QStandardItem(p.first + tr(" when ") + p.second),
                          centred(fixed(p.p1, 3)), centred(fixed(p.p2, 3)),
                          centred(fixed(p.phi, 3)), centred(fixed(p.chi, 2)),
                          centred(fixed(p.probability, 3))});
    // Every column is unhidden, because the item view may have hidden column 4.
    for (int c = 0; c < 6; ++c) BGrid->setColumnHidden(c, false);
    static_cast<BlockLineDelegate*>(BGrid->itemDelegate())->blocks = false;
  }
  BGrid->resizeColumnsToContents();
}

QString TCompareMatrixDlg::chartTitle(int chart) const {
  return (chart == 1 ? Chart1 : Chart2)->chart()->title();
}

void TCompareMatrixDlg::TableToChart(const QString& selection) {
  const ComparisonRunState& s = matrixComparison();
  selection_ = selection;
  QChart* chart = Chart1->chart();
  // Series and axes from the previous plot are removed and the axes deleted. The clicked bar, hit
  // list and status are reset because they refer to the old bars.
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  clickedSeries_ = -1;
  hitModel_->removeRows(0, hitModel_->rowCount());
  hits_.clear();
  HitToolBar->clear();
  Panel5->clear();
  separators_ = 0;
  chart->setTitle(tr("Proportion of ") + QString(selection).replace(u';', QStringLiteral(" + ")));
  auto* series = new QHorizontalStackedBarSeries;
  auto* set1 = new QBarSet(s.first.SLabel);
  auto* set2 = new QBarSet(s.second.SLabel);
  for (QBarSet* set : {set1, set2}) {
    set->setPen(Qt::NoPen);
    set->setSelectedColor(Qt::black);
  }
  QStringList labels;
  std::set<QString> used;
  double largest = 0;
  // First-group values are stored negated and drawn left of 0, second-group values right of it,
  // giving a back-to-back chart. ChartAsText prints absolute values.
  const auto addBar = [&](QString label, double v1, double v2) {
    // A trailing space is added, and more are added while the label is taken, so duplicate names
    // and repeated spacers still get distinct categories. For example two empty labels become " "
    // and "  ".
    label += u' ';
    while (used.count(label)) label += u' ';  // categories must differ
    used.insert(label);
    labels << label;
    set1->append(-v1);
    set2->append(v2);
    largest = std::max({largest, v1, v2});
  };
  const bool items = isItemsView();
  if (items) {
    for (int r = 0; r < int(table_.rows.size()); ++r) {
      const CompanyLine& l = table_.rows[r];
      addBar(l.item, l.e, l.f);
      // After the last row of block 1, an empty spacer bar is inserted when a second block exists.
      // BarClick recognises it by its blank label.
      if (r == table_.block1 - 1 && table_.block2 > 0) addBar(QString(), 0, 0);
    }
  } else {
    for (const PairStatistic& p : pairRows_) addBar(p.first + kWhen + p.second, p.p1, p.p2);
  }
  series->append(set1);
  series->append(set2);
  series->setBarWidth(0.8);
  chart->addSeries(series);
  auto* categories = new QBarCategoryAxis;
  categories->append(labels);
  chart->addAxis(categories, Qt::AlignLeft);
  series->attachAxis(categories);
  auto* values = new QValueAxis;
  // The range is symmetric about 0 so both groups share one scale.
  const double b = CompanyAxisBound(largest);
  values->setRange(-b, b);
  chart->addAxis(values, Qt::AlignBottom);
  series->attachAxis(values);
  // The left axis shows every label: the font shrinks from 8 down to 3 until they fit.
  const int bars = std::max<int>(1, int(labels.size()));
  const int lines = items ? 1 : 3;
  // Room per bar is three quarters of the view height (at least 40) divided by the number of bars,
  // and pair labels need three lines. For example height 400 and 20 bars gives 15 pixels.
  const double room = std::max(40.0, Chart1->height() * 0.75) / bars;
  int size = 8;
  // The loop stops at size 3 even if the labels are still too tall.
  for (; size > 3; --size) {
    QFont f = categories->labelsFont();
    f.setPointSize(size);
    if (QFontMetrics(f).height() * lines <= room) break;
  }
  QFont f = categories->labelsFont();
  f.setPointSize(size);
  categories->setLabelsFont(f);
  values->setLabelsFont(f);
  // Separator lines are drawn only when both blocks are present.
  if (items && table_.block1 > 0 && table_.block2 > 0) {
    // Grey lines: across the value range at the spacer, and along 0 over all bars.
    auto* rows = new QValueAxis;
    // A hidden axis maps bar indexes 0 to bars - 1 onto y, so the line at y = block1 passes
    // through the spacer bar, which comes right after block 1's rows.
    rows->setRange(-0.5, bars - 0.5);
    rows->setVisible(false);
    chart->addAxis(rows, Qt::AlignRight);
    auto* across = new QLineSeries;
    across->append(-b, table_.block1);
    across->append(b, table_.block1);
    across->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    auto* zero = new QLineSeries;
    // The zero line runs from -0.4 to bars - 0.6, just inside the outer bars' edges.
    zero->append(0, -0.7 + 0.3);
    zero->append(0, bars - 1 + 0.7 - 0.3);
    zero->setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    for (QLineSeries* line : {across, zero}) {
      chart->addSeries(line);
      line->attachAxis(values);
      line->attachAxis(rows);
    }
    const auto markers = chart->legend()->markers();
    // The legend entries for the two lines are hidden, so only the two groups appear.
    for (QLegendMarker* m : markers)
      if (m->series() == across || m->series() == zero) m->setVisible(false);
    // separators_ reports the two lines through separatorLines().
    separators_ = 2;
  }
  // Clicks report chart 1, with series 0 for the first group and 1 for the second.
  connect(set1, &QBarSet::clicked, this, [this](int index) { BarClick(1, 0, index); });
  connect(set2, &QBarSet::clicked, this, [this](int index) { BarClick(1, 1, index); });
}

void TCompareMatrixDlg::ShowRates() {
  const ComparisonRunState& s = matrixComparison();
  // Items come from selection_, which TableToChart or PlotSelectedRows set; empty pieces are
  // dropped.
  const QStringList items = selection_.split(u';', Qt::SkipEmptyParts);
  rateItems_ = items;
  QChart* chart = Chart2->chart();
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  // The clicked bar is forgotten only if it was on this chart, since only these bars are rebuilt.
  if (clickedChart_ == 2) clickedSeries_ = -1;
  if (items.isEmpty()) {
    chart->setTitle(QString());
    return;
  }
  chart->setTitle(tr("Frequency of ") + items.join(QStringLiteral(", ")) +
                  tr(" (Rate per 10,000)"));
  auto* series = new QHorizontalBarSeries;
  auto* set1 = new QBarSet(s.first.SLabel);
  auto* set2 = new QBarSet(s.second.SLabel);
  double largest = 0;
  for (const QString& item : items) {
    const auto [r1, r2] = ItemRates(s.first, s.second, item);
    set1->append(r1);
    set2->append(r2);
    largest = std::max({largest, r1, r2});
  }
  for (QBarSet* set : {set1, set2}) {
    set->setPen(Qt::NoPen);
    set->setSelectedColor(Qt::black);
    series->append(set);
  }
  chart->addSeries(series);
  auto* categories = new QBarCategoryAxis;
  categories->append(items);
  chart->addAxis(categories, Qt::AlignLeft);
  series->attachAxis(categories);
  auto* values = new QValueAxis;
  const double t = RateAxisMaximum(largest);
  // If every rate is 0 the range is still 0 to 1. Custom ticks anchored at 0 are used only when
  // RateAxisIncrement returns a positive step.
  values->setRange(0, t > 0 ? t : 1);
  if (const double step = RateAxisIncrement(t); step > 0) {
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(0);
    values->setTickInterval(step);
  }
  chart->addAxis(values, Qt::AlignBottom);
  series->attachAxis(values);
  connect(set1, &QBarSet::clicked, this, [this](int index) { BarClick(2, 0, index); });
  connect(set2, &QBarSet::clicked, this, [this](int index) { BarClick(2, 1, index); });
}

namespace {

QList<QBarSet*> barSets(QChartView* view) {
  // Returns the sets of the view's first bar series, in order, so index 0 is the first group.
  for (QAbstractSeries* series : view->chart()->series())
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) return bars->barSets();
  return {};
}

QStringList categoriesOf(QChartView* view) {
  // Categories sit on the vertical axis because both charts draw horizontal bars.
  for (QAbstractAxis* axis : view->chart()->axes(Qt::Vertical))
    if (auto* c = qobject_cast<QBarCategoryAxis*>(axis)) return c->categories();
  return {};
}

}  // namespace

QStringList TCompareMatrixDlg::barLabels(int chart) const {
  return categoriesOf(chart == 1 ? Chart1 : Chart2);
}

std::vector<double> TCompareMatrixDlg::barValues(int chart, int series) const {
  std::vector<double> out;
  const QList<QBarSet*> sets = barSets(chart == 1 ? Chart1 : Chart2);
  // A series index out of range gives an empty list.
  if (series < 0 || series >= sets.size()) return out;
  for (int i = 0; i < sets[series]->count(); ++i) out.push_back(sets[series]->at(i));
  return out;
}

QColor TCompareMatrixDlg::barColor(int chart, int series, int index) const {
  const QList<QBarSet*> sets = barSets(chart == 1 ? Chart1 : Chart2);
  if (series < 0 || series >= sets.size()) return {};
  // A selected bar reports the selected colour (black); other bars report the set colour.
  return sets[series]->isBarSelected(index) ? sets[series]->selectedColor() : sets[series]->color();
}

std::pair<double, double> TCompareMatrixDlg::axisRange(int chart) const {
  // Returns the first horizontal value axis, or {0, 0} when there is none, as after an empty rate
  // selection.
  for (QAbstractAxis* axis : (chart == 1 ? Chart1 : Chart2)->chart()->axes(Qt::Horizontal))
    if (auto* v = qobject_cast<QValueAxis*>(axis)) return {v->min(), v->max()};
  return {0, 0};
}

int TCompareMatrixDlg::separatorLines() const { return separators_; }

void TCompareMatrixDlg::restoreClickedColor() {
  // Only the remembered bar set is deselected; -1 means no bar is remembered.
  if (clickedSeries_ < 0) return;
  const QList<QBarSet*> sets = barSets(clickedChart_ == 1 ? Chart1 : Chart2);
  if (clickedSeries_ < sets.size()) sets[clickedSeries_]->deselectAllBars();
  clickedSeries_ = -1;
}

void TCompareMatrixDlg::BarClick(int chart, int series, int index) {
  QChartView* view = chart == 1 ? Chart1 : Chart2;
  const QStringList labels = categoriesOf(view);
  const QList<QBarSet*> sets = barSets(view);
  // Indexes outside the current labels or sets are ignored and the previous selection stays.
  if (index < 0 || index >= labels.size() || series < 0 || series >= sets.size()) return;
  restoreClickedColor();
  sets[series]->selectBar(index);
  clickedChart_ = chart;
  clickedSeries_ = series;
  clickedIndex_ = index;
  // Labels carry the padding spaces added by addBar, and trimming removes them; the spacer trims
  // to empty.
  clickedItem_ = labels[index].trimmed();
  // The group is the series: 0 selects the first group's records in listHits, 1 the second's.
  clickedGroup_ = series;
  const QString seriesTitle = sets[series]->label();
  if (clickedItem_.isEmpty()) return;  // the spacer between the blocks
  QString title;
  if (chart == 2)
    title = clickedItem_ + tr(" for ") + seriesTitle;
  else if (!isItemsView())
    title = QString(clickedItem_).replace(u'\n', u' ') + tr(" for ") + seriesTitle;
  else
    title = clickedItem_ + tr(" with ") + QString(selection_).replace(u';', QStringLiteral(" + ")) +
            tr(" for ") + seriesTitle;
  // The proportion chart's title is shown before listing and the rate chart's after, so both stay
  // shown once the list is built.
  if (chart == 1) HitToolBar->setText(title);
  ShowHits();
  if (chart == 2) HitToolBar->setText(title);
}

void TCompareMatrixDlg::ShowHits() {
  // Nothing is listed during a listing already in progress or when no item was clicked.
  if (listing_ || clickedItem_.isEmpty()) return;
  QString clicked = clickedItem_;
  QStringList others;
  if (!isItemsView()) {
    // A pair label splits on kWhen into the clicked item and its partner. A label without the
    // separator pairs the item with itself.
    const QStringList two = clickedItem_.split(kWhen);
    clicked = two.value(0).trimmed();
    others << (two.size() > 1 ? two.value(1).trimmed() : clicked);
  } else {
    // In the item view the other items are the selected ones named in the chart title.
    others = selection_.split(u';', Qt::SkipEmptyParts);
  }
  listHits(clicked, others, clickedGroup_);
}

void TCompareMatrixDlg::listHits(const QString& clicked, const QStringList& others, int group) {
  const ComparisonRunState& s = matrixComparison();
  // listing_ stays true until the list is finished, so ShowHits ignores clicks in the meantime.
  listing_ = true;
  interaction().setBusyCursor(true);
  hitModel_->removeRows(0, hitModel_->rowCount());
  hits_.clear();
  hitOptions_ = UnitHitOptions{};
  // An empty unit letter falls back to "S".
  hitOptions_.unit = s.unit.letter.isEmpty() ? QStringLiteral("S") : s.unit.letter;
  hitOptions_.rowColour = QStringLiteral("clPurple");
  try {
    hitOptions_.columnExpressions = ItemExpressions(clicked);
    std::vector<TtwArrayOfExpressionLocation> locations;
    for (const QString& o : others) {
      hitOptions_.rowExpressions << ItemExpressions(o);
      locations.push_back(ItemLocations(o, hitOptions_.unit));
    }
    // A group's cases, when the group was made of cases (a saved matrix has none).
    const QStringList& records = group == 0 ? s.records1 : s.records2;
    QSet<quint32> chosen;
    // Record numbers are parsed from text into a set. With no records, or a negative group, no set
    // is passed to ComparisonHitUnits.
    for (const QString& r : records) chosen.insert(r.toUInt());
    const std::vector<LocationKey> units =
        ComparisonHitUnits(ItemLocations(clicked, hitOptions_.unit), locations, hitOptions_.unit,
                           group >= 0 && !records.isEmpty() ? &chosen : nullptr);
    std::unique_ptr<UnitTextSource> source =
        coocMatrixLinks().unitTexts ? coocMatrixLinks().unitTexts() : nullptr;
    if (!units.empty() && source) hits_ = ListUnitHitsWithProgress(units, hitOptions_, *source);
  } catch (const std::exception& e) {
    DM().EnableDataControls();
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  // Updates are off while rows are added and sized, so the grid repaints once at the end.
  HitGrid->setUpdatesEnabled(false);
  for (const UnitHit& h : hits_)
    hitModel_->appendRow({centred(h.caseText), new QStandardItem(h.text),
                          new QStandardItem(QString::number(h.key.record) + u'\t' +
                                            QString::number(h.key.document))});
  HitGrid->resizeColumnToContents(0);
  // The case column is capped at 300 pixels. The text column takes the rest of the viewport less
  // 20, but at least 100.
  HitGrid->setColumnWidth(0, std::min(300, HitGrid->columnWidth(0)));
  HitGrid->setColumnWidth(
      1, std::max(100, HitGrid->viewport()->width() - HitGrid->columnWidth(0) - 20));
  HitGrid->resizeRowsToContents();
  HitGrid->setUpdatesEnabled(true);
  // Clears the progress display the listing left behind.
  ShowProgress(QString(), false, 0);
  interaction().setBusyCursor(false);
  listing_ = false;
  if (!hits_.empty()) HitGrid->selectRow(0);
  Panel5->setText(hitStatus());
}

QString TCompareMatrixDlg::hitTitle() const { return HitToolBar->text(); }

QString TCompareMatrixDlg::hitStatus() const {
  const int row = HitGrid->currentIndex().row();
  const QString desc =
      row >= 0 && row < hitModel_->rowCount() ? hitModel_->item(row, 0)->text() : QString();
  // The hit count, then the current row's case text; the case text is empty when there is no
  // current row.
  return tr("HITS: ") + QString::number(hitModel_->rowCount()) + tr("    CASE: ") + desc;
}

// ---- Search and filter ----------------------------------------------------------------------

void TCompareMatrixDlg::SearchClick() {
  // The search runs on the item column only and ignores case because both sides are uppercased.
  const QString text = SearchExp->text().trimmed().toUpper();
  if (text.isEmpty() || aModel_->rowCount() == 0) return;
  const int n = aModel_->rowCount();
  // The search starts after the current row and wraps around, so repeated searches step through
  // every match. For example with 5 rows and current row 3 the order is 4, 0, 1, 2, 3.
  const int start = AGrid->currentIndex().isValid() ? AGrid->currentIndex().row() + 1 : 0;
  for (int k = 0; k < n; ++k) {
    const int row = (start + k) % n;
    if (aModel_->item(row, 0)->text().toUpper().startsWith(text)) {
      SearchExp->setStyleSheet(QString());
      AGrid->setCurrentIndex(aModel_->index(row, 0));
      AGrid->selectionModel()->select(
          aModel_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      AGrid->scrollTo(aModel_->index(row, 0), QAbstractItemView::PositionAtCenter);
      return;
    }
  }
  // If no row matches, the text turns red.
  SearchExp->setStyleSheet(QStringLiteral("color: red"));
}

void TCompareMatrixDlg::FilterPairs(bool on) {
  auto* filter = static_cast<PairFilter*>(cFilter_);
  const QString text = SearchExp->text().trimmed();
  // Unchecking, or empty text, clears the filter. A check with empty text is undone without a
  // signal.
  if (!on || text.isEmpty()) {
    filter->setPrefix(QString());
    if (on) {
      QSignalBlocker block(SearchFilterBtn);
      SearchFilterBtn->setChecked(false);
    }
    return;
  }
  filter->setPrefix(text);
  // A prefix that matches no pair is undone: the text turns red, the filter is cleared and the
  // button is unchecked without a signal.
  if (filter->rowCount() == 0) {
    SearchExp->setStyleSheet(QStringLiteral("color: red"));
    filter->setPrefix(QString());
    QSignalBlocker block(SearchFilterBtn);
    SearchFilterBtn->setChecked(false);
    return;
  }
  SearchExp->setStyleSheet(QString());
}

void TCompareMatrixDlg::FilterBtnClick() {
  // Replots only if the filter dialog is accepted and the view is ready. The button's check state
  // always follows the run's filter flag.
  if (ShowFilterDialog(this) && ready_) PlotSelectedRows();
  FilterBtn->setChecked(matrixComparison().filter.on);
  if (compareMatrixLinks().applyTheme) compareMatrixLinks().applyTheme(this);
}

// ---- Exports --------------------------------------------------------------------------------

void AppendTableToReport(const QTableView* grid, const QString& title) {
  // Copies only the visible columns: the header goes in row 0 and the data below it. The page has
  // at least one column and two rows, so an empty grid still produces a page.
  const QAbstractItemModel* m = grid->model();
  std::vector<int> columns;
  for (int c = 0; c < m->columnCount(); ++c)
    if (!grid->isColumnHidden(c)) columns.push_back(c);
  ReportGrid page(std::max<int>(1, int(columns.size())), std::max(2, m->rowCount() + 1));
  for (int k = 0; k < int(columns.size()); ++k) {
    // ReportGrid is addressed as (column, row); header line breaks become spaces.
    page.setText(k, 0, m->headerData(columns[k], Qt::Horizontal).toString().replace(u'\n', u' '));
    for (int r = 0; r < m->rowCount(); ++r)
      page.setText(k, r + 1, m->index(r, columns[k]).data().toString());
  }
  try {
    // A report failure is shown to the user instead of being thrown on.
    reportStores().AddGridPage(title, QString(), false, page);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TCompareMatrixDlg::AppendGridToReport(QTableView* grid, const QString& title) {
  AppendTableToReport(grid, title);
}

void TCompareMatrixDlg::AppendChartToReport(QChartView* chart) {
  try {
    reportStores().AddBitmapPage(chart->chart()->title(), QString(), false,
                                 chart->grab().toImage());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TCompareMatrixDlg::SaveGrid(QTableView* grid, const QString& title) {
  if (cooccurrenceLinks().saveGrid) cooccurrenceLinks().saveGrid(grid, title);
}

void TCompareMatrixDlg::PrintGrid(QTableView* grid, const QString& title) {
  if (coocMatrixLinks().printGrid) coocMatrixLinks().printGrid(grid, title);
}

void TCompareMatrixDlg::PrintChart(QChartView* chart) {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  QPainter p(&printer);
  // A 5-pixel margin; the chart image is scaled to fit the page and keeps its aspect ratio.
  const QRect page = p.viewport().adjusted(5, 5, -5, -5);
  const QImage image = chart->grab().toImage();
  p.drawImage(page.topLeft(),
              image.scaled(page.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QString TCompareMatrixDlg::ChartAsText(int chart) const {
  QString out = chartTitle(chart) + QStringLiteral("\r\n");
  const QList<QBarSet*> sets = barSets(chart == 1 ? Chart1 : Chart2);
  const QStringList labels = barLabels(chart);
  // The header is a tab then each set's label. Each row is the label with line breaks flattened,
  // followed by each set's absolute bar value, which undoes the negated left bars.
  for (const QBarSet* set : sets) out += u'\t' + set->label();
  out += QStringLiteral("\r\n");
  for (int i = 0; i < labels.size(); ++i) {
    out += QString(labels[i]).replace(u'\n', u' ').trimmed();
    for (const QBarSet* set : sets) out += u'\t' + QString::number(std::abs(set->at(i)));
    out += QStringLiteral("\r\n");
  }
  return out;
}

// ---- The contrast page ------------------------------------------------------------------------

void ShowComparisonResults() {
  // Docks into the remembered contrast page, else the dendrogram's page, else shows as its own
  // window. It then refills the display and marks the contrast as done.
  TCompareMatrixDlg* w = CreateCompareMatrixDlg();
  QWidget* page = contrastHost();
  if (!page && Dendrogram()) page = Dendrogram()->ContrastPage;
  // Attach is skipped when the window is already docked, even in a different page.
  if (!w->isDocked() && page) w->Attach(page);
  if (!page) w->show();
  w->AdjustDisplay();
  dendrogramWindow().contrastDone = true;
}

void ShowContrastPage(QWidget* page) {
  contrastHost() = page;
  MatrixComparisonDlg();
  TCompareMatrixDlg* w = CompareMatrixDlg();
  ComparisonRunState& s = matrixComparison();
  // Inside this page, the subgroup comparison is recomputed only if both criteria are set and
  // either the comparison or the contrast display is not done; otherwise nothing changes.
  if (w && w->isDocked() && w->parentWidget() == page) {
    const bool defined = !s.definition.criterion1.isEmpty() && !s.definition.criterion2.isEmpty();
    if ((!s.SubgroupComparisonDone || !dendrogramWindow().contrastDone) && defined) {
      bool done = false;
      try {
        done = ComputeSubgroupComparison(dendrogramWindow().options, EngineOccurrenceMatrices());
      } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
        return;
      }
      if (done) ShowComparisonResults();
    }
    return;
  }
  // In every other case the comparison dialog runs through exec().
  MatrixComparisonDlg()->exec();
}

}  // namespace vx
