/*
 * Shows an item-by-item co-occurrence grid beside a notebook page. For the selected pair, that
 * page shows either the text segments where the pair co-occurs or two charts comparing it across
 * the values of a variable. layout_ holds the target (column) and row item names: fillGrid writes
 * headings from it, writeCells fills the cells from counts_ for the chosen statistic, and
 * GetCoocMatrix recomputes counts_ only when the counting unit changes. Moving to a data cell
 * calls cellSelected, which hands the pair to ShowHits or to ShowFreq depending on the open tab.
 * ShowFreq fills recordCounts_, which ShowBarChart groups by variable value into bars_ and
 * applyChartType draws. One kept window is docked into a host page or detached as a modal window,
 * and optional callbacks in coocMatrixLinks() gate charts, bubbles, printing, search and word
 * frequencies.
 */
#include "cooccurrence/CoocMatrixFrm.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "charts/ChartEditorFrm.h"
#include "charts/PaletteFrm.h"
#include "charts/Palettes.h"
#include "cooccurrence/DendrogramFrm.h"
#include "data/DataModule.h"
#include "data/DateGrouping.h"
#include "data/ReportStore.h"
#include "data/Variables.h"
#include "dictionaries/ActiveModel.h"
#include "platform/Dbf.h"
#include "platform/HtmlCellDelegate.h"
#include "platform/KeywordMemo.h"
#include "run/RunState.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// The QPointer becomes null when the window is deleted, so CreateCoocMatrixDlg builds a new one
// and CoocMatrixDlg returns null until then.
QPointer<TCoocMatrixDlg>& coocMatrixKeptWindow() {
  static QPointer<TCoocMatrixDlg> w;
  return w;
}

// The tooltip repeats the caption, because these buttons may be shown with an icon only.
QToolButton* coocMatrixButton(const char* name, const QString& text, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(text);
  b->setToolTip(text);
  return b;
}

QAction* action(QMenu* menu, const char* name, const QString& text) {
  QAction* a = menu->addAction(text);
  a->setObjectName(QLatin1String(name));
  return a;
}

// Row 0 drawn turned by 90 degrees while the headings are vertical.
class HeadingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Set by the "Vertical headings" toggle. When it is false, every cell is painted normally.
  bool vertical = false;
  // Only heading cells in row 0, past the corner cell, are turned. The style first draws the
  // cell's background and selection with the text removed; the painter is then moved to the cell's
  // bottom-left corner and rotated -90 degrees, so the text reads from bottom to top. The
  // rectangle's width and height swap with the rotation: a cell 60 wide and 120 high gets a text
  // box 120 wide and 60 high.
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (!vertical || index.row() != 0 || index.column() == 0) {
      QStyledItemDelegate::paint(p, option, index);
      return;
    }
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString text = o.text;
    o.text.clear();
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
    p->save();
    p->translate(o.rect.bottomLeft());
    p->rotate(-90);
    p->drawText(QRect(0, 0, o.rect.height(), o.rect.width()), Qt::AlignLeft | Qt::AlignVCenter,
                text);
    p->restore();
  }
};

// Index of the "Segments" tab, the second tab added in buildFrame.
constexpr int kSegmentsPage = 1;

}  // namespace

// A function-local static; each callback in it is tested before use, and an unset callback
// disables or skips its feature.
CoocMatrixLinks& coocMatrixLinks() {
  static CoocMatrixLinks links;
  return links;
}

TCoocMatrixDlg* CoocMatrixDlg() { return coocMatrixKeptWindow(); }

TCoocMatrixDlg* CreateCoocMatrixDlg() {
  if (!coocMatrixKeptWindow()) coocMatrixKeptWindow() = new TCoocMatrixDlg;
  return coocMatrixKeptWindow();
}

// Progress is reported at most every 500 ms, and the callback returns StopRequested so a stop
// request can end the listing. Data controls are disabled during the listing and re-enabled only
// when ListUnitHits returns normally; after an exception, ShowHits re-enables them.
std::vector<UnitHit> ListUnitHitsWithProgress(const std::vector<LocationKey>& units,
                                              UnitHitOptions options, UnitTextSource& source) {
  QElapsedTimer clock;
  clock.start();
  options.progress = [&clock](double percent) {
    if (clock.elapsed() >= 500) {
      clock.restart();
      ShowProgress(QCoreApplication::translate("TCoocMatrixDlg", "Retrieving hits"), true, percent);
    }
    return StopRequested();
  };
  DM().DisableDataControls();
  std::vector<UnitHit> hits = ListUnitHits(units, options, source);
  DM().EnableDataControls();
  return hits;
}

// Both models are created before buildFrame because the views attach to them there: grid_ holds
// the matrix and hitModel_ holds the hit list.
TCoocMatrixDlg::TCoocMatrixDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CoocMatrixDlg"));
  setWindowTitle(tr("Item x Item Cooccurrences "));
  grid_ = new QStandardItemModel(this);
  hitModel_ = new QStandardItemModel(this);
  buildFrame();
}

// The palette dialog's view of one comparison chart.
class TCoocMatrixDlg::ChartPalette : public ChartPaletteTarget {
 public:
  // Chart 2 maps to slot 1 and any other number to slot 0. The target reads and writes the
  // window's palette_ and colorEach_ entries directly. The colour-each choice is also saved to the
  // settings file as "Color Each 1" or "Color Each 2", and write failures are ignored. Repaint
  // redraws from the toolbar buttons: line wins, then vertical, otherwise horizontal.
  ChartPalette(TCoocMatrixDlg* w, int chart) : w_(w), k_(chart == 2 ? 1 : 0) {}
  int PaletteIndex() const override { return w_->palette_[k_]; }
  void SetPaletteIndex(int index) override { w_->palette_[k_] = index; }
  bool ColorEachPoint() const override { return w_->colorEach_[k_]; }
  void SetColorEachPoint(bool on) override {
    w_->colorEach_[k_] = on;
    try {
      WriteIniBool(QStringLiteral("PANEL"), QStringLiteral("Color Each ") + QString::number(k_ + 1),
                   on);
    } catch (...) {
    }
  }
  void Repaint() override {
    const bool line = (k_ ? w_->isLineChart2 : w_->isLineChart)->isChecked();
    const bool vertical = (k_ ? w_->isVBar2 : w_->isVbar)->isChecked();
    w_->applyChartType(k_ + 1, line ? 'L' : vertical ? 'V' : 'H');
  }

 private:
  TCoocMatrixDlg* w_;
  int k_;
};

// Defined after ChartPalette is complete, which std::unique_ptr needs in order to destroy
// paletteTargets_.
TCoocMatrixDlg::~TCoocMatrixDlg() = default;

// Lays out a toolbar panel above a horizontal splitter. The grid is on the left; on the right are
// the pair caption and a notebook with the comparison charts on tab 0 and the segments on tab 1,
// which opens first. The grid and toolbar actions are created here and wired at the end.
void TCoocMatrixDlg::buildFrame() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  auto* bar = new QHBoxLayout(panel);
  bar->addWidget(new QLabel(tr("Display:"), panel));
  StatList = new QComboBox(panel);
  StatList->setObjectName(QStringLiteral("StatList"));
  StatList->addItems(MatrixStatisticTexts());
  bar->addWidget(StatList);
  bar->addWidget(new QLabel(tr("Count:"), panel));
  DistanceList = new QComboBox(panel);
  DistanceList->setObjectName(QStringLiteral("DistanceList"));
  DistanceList->addItems(MatrixUnitTexts());
  // Starts on the third counting unit of the list.
  DistanceList->setCurrentIndex(2);
  bar->addWidget(DistanceList);
  Keep2 = coocMatrixButton("Keep2", tr("Append to report"), panel);
  SaveCrossBtn = coocMatrixButton("SaveCrossBtn", tr("Save to disk"), panel);
  PrintCrossBtn = coocMatrixButton("PrintCrossBtn", tr("Print"), panel);
  BubbleBtn = coocMatrixButton("BubbleBtn", tr("Create bubble plot"), panel);
  ChartRow = coocMatrixButton("ChartRow", tr("Chart selected rows"), panel);
  isVertical = coocMatrixButton("isVertical", tr("Vertical headings"), panel);
  isVertical->setCheckable(true);
  MainMenuBtn = coocMatrixButton("MainMenuBtn", tr("Menu"), panel);
  for (QToolButton* b :
       {Keep2, SaveCrossBtn, PrintCrossBtn, BubbleBtn, ChartRow, isVertical, MainMenuBtn})
    bar->addWidget(b);
  StaticText1 = new QLabel(
      tr("Drag rows names (leftmost column) on top row to select as a target item.\r\nDrag "
         "column header below to the leftmost column to remove a target item."),
      panel);
  StaticText1->setObjectName(QStringLiteral("StaticText1"));
  bar->addWidget(StaticText1, 1);
  layout->addWidget(panel);

  auto* split = new QSplitter(Qt::Horizontal, this);
  Agrid = new QTableView(split);
  Agrid->setObjectName(QStringLiteral("Agrid"));
  Agrid->setModel(grid_);
  // Both headers are hidden because row 0 and column 0 of the model hold the item names. Data
  // cells therefore start at (1, 1), which is the layout that cell(), fillGrid and writeCells rely
  // on.
  Agrid->horizontalHeader()->hide();
  Agrid->verticalHeader()->hide();
  Agrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Agrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  Agrid->setItemDelegate(new HeadingDelegate(Agrid));
  // Mouse presses and releases on the viewport are watched for dragging headings between the row
  // and column positions.
  Agrid->viewport()->installEventFilter(this);
  Agrid->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* right = new QWidget(split);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  Panel2b = new QLabel(right);
  Panel2b->setObjectName(QStringLiteral("Panel2b"));
  Panel2b->setAlignment(Qt::AlignCenter);
  Panel2b->setTextFormat(Qt::RichText);
  rightLayout->addWidget(Panel2b);
  Notebook = new QTabWidget(right);
  Notebook->setObjectName(QStringLiteral("Notebook"));
  auto* comparisons = new QWidget;
  auto* segments = new QWidget;
  Notebook->addTab(comparisons, tr("Comparisons"));
  Notebook->addTab(segments, tr("Segments"));
  buildComparisons(comparisons);
  buildSegments(segments);
  Notebook->setCurrentIndex(kSegmentsPage);
  rightLayout->addWidget(Notebook, 1);
  split->addWidget(Agrid);
  split->addWidget(right);
  layout->addWidget(split, 1);

  // The actions are kept as members so RefreshButtons can enable or disable them; BubbleMenu
  // reuses the same two bubble actions.
  GridPopup = new QMenu(this);
  GridPopup->setObjectName(QStringLiteral("GridPopup"));
  ChartSelected = action(GridPopup, "ChartSelected", tr("Chart selected cells..."));
  QMenu* bubbles = GridPopup->addMenu(tr("Create bubble plot"));
  BubbleEntire = action(bubbles, "BubbleEntire", tr("Entire grid..."));
  BubbleSelected = action(bubbles, "BubbleSelected", tr("Selected cells..."));
  QMenu* move = GridPopup->addMenu(tr("Move"));
  RowsAsColumns = action(move, "RowsAsColumns", tr("Selected rows as columns"));
  ColumnsAsRows = action(move, "ColumnsAsRows", tr("Selected columns as rows"));
  QMenu* remove = GridPopup->addMenu(tr("Remove"));
  RemoveRows = action(remove, "RemoveRows", tr("Selected row(s)"));
  RemoveColumns = action(remove, "RemoveColumns", tr("Selected column(s)"));
  QMenu* copy = GridPopup->addMenu(tr("Copy"));
  CopyEntire = action(copy, "CopyEntire", tr("Entire grid"));
  CopySelected = action(copy, "CopySelected", tr("Selected cells"));
  DictionaryOrder = action(GridPopup, "DictionaryOrder", tr("Sort on dictionary order"));
  Find1 = action(GridPopup, "Find1", tr("Find..."));
  BubbleMenu = new QMenu(this);
  BubbleMenu->addAction(BubbleEntire);
  BubbleMenu->addAction(BubbleSelected);

  // Both combos call GetCoocMatrix, which recomputes counts only for a new unit and otherwise just
  // rewrites the cells.
  connect(StatList, &QComboBox::currentIndexChanged, this, [this] { GetCoocMatrix(); });
  connect(DistanceList, &QComboBox::currentIndexChanged, this, [this] { GetCoocMatrix(); });
  // A double-click on the heading row sorts by that column; column 0 sorts by row name.
  connect(Agrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    if (i.row() == 0) SortByColumn(i.column());
  });
  connect(Agrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { cellSelected(); });
  connect(Agrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { RefreshButtons(); });
  // Switching tabs re-shows the current pair on the page that has just opened.
  connect(Notebook, &QTabWidget::currentChanged, this, [this] { cellSelected(); });
  connect(Agrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { GridPopup->popup(Agrid->viewport()->mapToGlobal(p)); });
  connect(GridPopup, &QMenu::aboutToShow, this, [this] { RefreshButtons(); });
  connect(ChartSelected, &QAction::triggered, this, [this] { ChartSelectedCells(); });
  connect(ChartRow, &QToolButton::clicked, this, [this] { ChartSelectedCells(); });
  connect(BubbleEntire, &QAction::triggered, this, [this] { ShowBubbles(false); });
  connect(BubbleSelected, &QAction::triggered, this, [this] { ShowBubbles(true); });
  // With more than one cell selected, the button offers a choice between the entire grid and the
  // selection; otherwise it plots the entire grid directly.
  connect(BubbleBtn, &QToolButton::clicked, this, [this] {
    if (Agrid->selectionModel()->selectedIndexes().size() > 1)
      BubbleMenu->popup(BubbleBtn->mapToGlobal(QPoint(0, BubbleBtn->height())));
    else
      ShowBubbles(false);
  });
  connect(RowsAsColumns, &QAction::triggered, this, [this] { MoveRowsToColumns(); });
  connect(ColumnsAsRows, &QAction::triggered, this, [this] { MoveColumnsToRows(); });
  connect(RemoveRows, &QAction::triggered, this, [this] { RemoveSelectedRows(); });
  connect(RemoveColumns, &QAction::triggered, this, [this] { RemoveSelectedColumns(); });
  connect(CopyEntire, &QAction::triggered, this, [this] { CopyGrid(false); });
  connect(CopySelected, &QAction::triggered, this, [this] { CopyGrid(true); });
  connect(Find1, &QAction::triggered, this, [this] {
    if (coocMatrixLinks().findInGrid) coocMatrixLinks().findInGrid(Agrid);
  });
  connect(DictionaryOrder, &QAction::triggered, this, [this] { SortOnDictionaryOrder(); });
  connect(Keep2, &QToolButton::clicked, this, [this] { AppendToReport(); });
  connect(SaveCrossBtn, &QToolButton::clicked, this, [this] {
    if (cooccurrenceLinks().saveGrid) cooccurrenceLinks().saveGrid(Agrid, windowTitle().trimmed());
  });
  connect(PrintCrossBtn, &QToolButton::clicked, this, [this] {
    QString title = windowTitle().trimmed();
    if (coocMatrixLinks().printGrid &&
        interaction().inputQuery(tr("Print"), tr("Title:"), title, false, 1))
      coocMatrixLinks().printGrid(Agrid, title);
  });
  // The delegate is the HeadingDelegate set in buildFrame, so the cast holds. sizeColumns adapts
  // the header row's height and the column widths to the new orientation.
  connect(isVertical, &QToolButton::toggled, this, [this](bool on) {
    static_cast<HeadingDelegate*>(Agrid->itemDelegate())->vertical = on;
    sizeColumns();
    Agrid->viewport()->update();
  });
  connect(MainMenuBtn, &QToolButton::clicked, this,
          [this] { GridPopup->popup(MainMenuBtn->mapToGlobal(QPoint(0, MainMenuBtn->height()))); });
}

// Column 1 of the hit list is drawn as HTML. Hidden column 2 holds "record<TAB>document" for each
// hit, and a change of row loads that hit's document.
void TCoocMatrixDlg::buildSegments(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  Panel2 = new QLabel(page);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  WordCloudBtn = coocMatrixButton("WordCloudBtn", tr("Word frequencies"), page);
  WordCloudBtn->setEnabled(false);
  top->addWidget(Panel2, 1);
  top->addWidget(WordCloudBtn);
  layout->addLayout(top);
  auto* split = new QSplitter(Qt::Vertical, page);
  HitGrid = new QTableView(split);
  HitGrid->setObjectName(QStringLiteral("HitGrid"));
  HitGrid->setModel(hitModel_);
  HitGrid->setItemDelegateForColumn(1, new HtmlCellDelegate(HitGrid));
  HitGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  HitGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  HitGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  HitGrid->verticalHeader()->hide();
  HitGrid->setWordWrap(true);
  RecMemo = new KeywordMemo(split);
  RecMemo->setObjectName(QStringLiteral("RecMemo"));
  RecMemo->setReadOnly(true);
  layout->addWidget(split, 1);
  hitModel_->setHorizontalHeaderLabels({tr("Case"), tr("Text"), QString()});
  HitGrid->setColumnHidden(2, true);
  // During a reload, changes of the current row caused by clearing the list are ignored. ShowHits
  // clears the flag before its final selectRow(0), so the first hit's document is still loaded.
  connect(HitGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) {
            if (!loadingHits_ && i.isValid()) HitSelected(i.row());
          });
  connect(WordCloudBtn, &QToolButton::clicked, this, [this] {
    if (coocMatrixLinks().wordFrequencies)
      coocMatrixLinks().wordFrequencies(HitGrid, QStringLiteral("Text"));
  });
}

// chartBox builds the toolbar and chart for tag 1 or 2 and returns every widget through its
// reference parameters into the matching members. The line, horizontal-bar and vertical-bar
// buttons are auto-exclusive, and horizontal bars are checked first. colorEach_ is read before the
// boxes are built, and a read failure keeps the earlier value.
void TCoocMatrixDlg::buildComparisons(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  const auto chartBox = [&](int tag, QWidget*& toolbar, QToolButton*& line, QToolButton*& hbar,
                            QToolButton*& vbar, QComboBox*& variable, QComboBox*& statistic,
                            QChartView*& view, QToolButton*& menu) {
    toolbar = new QWidget(page);
    toolbar->setObjectName(tag == 1 ? QStringLiteral("TopChartToolbar")
                                    : QStringLiteral("MiddleChartToolbar"));
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    line = coocMatrixButton(tag == 1 ? "isLineChart" : "isLineChart2", tr("Line chart"), toolbar);
    hbar = coocMatrixButton(tag == 1 ? "isHBar" : "isHBar2", tr("Horizontal bars"), toolbar);
    vbar = coocMatrixButton(tag == 1 ? "isVbar" : "isVBar2", tr("Vertical bars"), toolbar);
    for (QToolButton* b : {line, hbar, vbar}) {
      b->setCheckable(true);
      b->setAutoExclusive(true);
      bar->addWidget(b);
    }
    hbar->setChecked(true);
    menu = coocMatrixButton(tag == 1 ? "ChartMenu1" : "ChartMenu2", tr("Chart menu"), toolbar);
    bar->addWidget(menu);
    variable = new QComboBox(toolbar);
    variable->setObjectName(tag == 1 ? QStringLiteral("IndepList") : QStringLiteral("IndepList2"));
    statistic = new QComboBox(toolbar);
    statistic->setObjectName(tag == 1 ? QStringLiteral("TheStat") : QStringLiteral("TheStat2"));
    statistic->addItems(ComparisonStatisticTexts(QString(), QString()));
    bar->addWidget(variable, 1);
    bar->addWidget(statistic, 1);
    layout->addWidget(toolbar);
    view = new QChartView(page);
    view->setObjectName(tag == 1 ? QStringLiteral("Chart1") : QStringLiteral("Chart2"));
    view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(view, 1);
    connect(line, &QToolButton::clicked, this, [this, tag] { applyChartType(tag, 'L'); });
    connect(hbar, &QToolButton::clicked, this, [this, tag] { applyChartType(tag, 'H'); });
    connect(vbar, &QToolButton::clicked, this, [this, tag] { applyChartType(tag, 'V'); });
    // activated fires only on user choice, not on programmatic changes, so refilling the lists in
    // FirstActivation does not redraw the charts.
    connect(variable, &QComboBox::activated, this, [this, tag] { variableChosen(tag); });
    connect(statistic, &QComboBox::activated, this, [this, tag] { ShowBarChart(tag); });
    // Each chart gets its own menu, shared by the menu button and the chart's context menu.
    QMenu* popup = ChartMenu(tag);
    connect(menu, &QToolButton::clicked, this,
            [menu, popup] { popup->popup(menu->mapToGlobal(QPoint(0, menu->height()))); });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [view, popup](const QPoint& p) { popup->popup(view->mapToGlobal(p)); });
  };
  for (int k = 0; k < 2; ++k) {
    try {
      colorEach_[k] = ReadIniBool(QStringLiteral("PANEL"),
                                  QStringLiteral("Color Each ") + QString::number(k + 1), true);
    } catch (...) {
    }
  }
  chartBox(1, TopChartToolbar, isLineChart, isHBar, isVbar, IndepList, TheStat, Chart1, ChartMenu1);
  chartBox(2, MiddleChartToolbar, isLineChart2, isHBar2, isVBar2, IndepList2, TheStat2, Chart2,
           ChartMenu2);
}

// viewOf picks the chart view when an action runs, not when the menu is built.
QMenu* TCoocMatrixDlg::ChartMenu(int chart) {
  auto* menu = new QMenu(this);
  menu->setObjectName(chart == 1 ? QStringLiteral("Chartmenu1") : QStringLiteral("Chartmenu2"));
  const auto viewOf = [this, chart] { return chart == 1 ? Chart1 : Chart2; };
  menu->addAction(tr("Copy as bitmap"), this,
                  [viewOf] { QApplication::clipboard()->setImage(viewOf()->grab().toImage()); });
  menu->addAction(tr("Copy as text table"), this,
                  [this, chart] { QApplication::clipboard()->setText(ChartTable(chart)); });
  menu->addAction(tr("Save to disk..."), this, [this, viewOf] {
    const QString file = interaction().chooseSaveFile(tr("Save to disk..."), QString(),
                                                      QStringLiteral("PNG (*.png)"));
    if (!file.isEmpty() && !viewOf()->grab().toImage().save(file))
      ShowErrorMessage(tr("Cannot write %1").arg(file));
  });
  menu->addAction(tr("Save to Reportdesk"), this, [this, chart] { AppendChartToReport(chart); });
  QAction* palette =
      menu->addAction(tr("Palette..."), this, [this, chart] { ChoosePalette(chart); });
  palette->setObjectName(QStringLiteral("Palette1"));
  QAction* edit = menu->addAction(tr("Edit Chart..."), this, [this, viewOf] {
    TChartEditor::Edit(tr("Edit descriptive chart"), viewOf());
  });
  edit->setObjectName(QStringLiteral("EditChart1"));
  return menu;
}

// A target is created once for each chart and kept in paletteTargets_, so it outlives this call
// while the palette dialog may still use it. Nothing happens when no palette dialog is available.
void TCoocMatrixDlg::ChoosePalette(int chart) {
  TColorPaletteDlg* dialog = ColorPaletteDlg();
  if (!dialog) return;
  const int k = chart == 2 ? 1 : 0;
  if (!paletteTargets_[k]) paletteTargets_[k] = std::make_unique<ChartPalette>(this, chart);
  // Palette slots 4 and 5 of the program's charts.
  dialog->SetPalette(paletteTargets_[k].get(), chart == 2 ? 5 : 4);
}

// The first line is "variable<TAB>statistic", followed by one CRLF-terminated line per bar. A bar
// with a value gives a line such as "Male<TAB>0.25", and a bar with no value gets an empty second
// field.
QString TCoocMatrixDlg::ChartTable(int chart) const {
  const int k = chart == 2 ? 1 : 0;
  QString out = (k ? IndepList2 : IndepList)->currentText() + u'\t' +
                (k ? TheStat2 : TheStat)->currentText() + QStringLiteral("\r\n");
  for (const ComparisonBar& b : bars_[k])
    out += b.label + u'\t' + (b.value ? QString::number(*b.value) : QString()) +
           QStringLiteral("\r\n");
  return out;
}

// The report page is titled "<statistic> BY <variable>" and holds an image of the chart.
void TCoocMatrixDlg::AppendChartToReport(int chart) {
  const int k = chart == 2 ? 1 : 0;
  try {
    reportStores().AddBitmapPage((k ? TheStat2 : TheStat)->currentText() + tr(" BY ") +
                                     (k ? IndepList2 : IndepList)->currentText(),
                                 QString(), false, (k ? Chart2 : Chart1)->grab().toImage());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// ---- Matrix ---------------------------------------------------------------------------------

void TCoocMatrixDlg::Execute(const QString& items) {
  counts_.clear();
  firstActivation_ = true;
  layout_.execute(items, IncludedItemNames());
  fillGrid();
  if (!layout_.hasPlaceholder()) {
    GetCoocMatrix();
    lastSorted_ = -1;
    SortByColumn(1);
  }
  if (isVisible()) FirstActivation();
  RefreshButtons();
}

// grid_->clear() drops every item, counts included, so writeCells must follow whenever numbers are
// needed. There are always at least two columns, so an empty target list still leaves a blank
// column 1. With 3 targets and 5 rows, the model has 4 columns and 6 rows.
void TCoocMatrixDlg::fillGrid() {
  const QStringList& targets = layout_.targets();
  const QStringList& rows = layout_.rows();
  grid_->clear();
  grid_->setColumnCount(std::max<int>(2, int(targets.size()) + 1));
  grid_->setRowCount(int(rows.size()) + 1);
  QFont bold = Agrid->font();
  bold.setBold(true);
  const QBrush fixed(QColor(0xF0, 0xF0, 0xF0));
  const auto heading = [&](int r, int c, const QString& text) {
    auto* item = new QStandardItem(text);
    item->setFont(bold);
    item->setBackground(fixed);
    item->setTextAlignment(r == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    grid_->setItem(r, c, item);
  };
  heading(0, 0, QString());
  for (int c = 0; c < targets.size(); ++c) heading(0, c + 1, targets[c]);
  if (targets.isEmpty()) heading(0, 1, QString());
  for (int r = 0; r < rows.size(); ++r) heading(r + 1, 0, rows[r]);
  if (targets.isEmpty()) {
    Agrid->setColumnWidth(1, 100);
    Agrid->resizeColumnToContents(0);
  }
}

// The statistic index is the StatList position; data cell (r + 1, c + 1) gets the count of target
// c against row r.
void TCoocMatrixDlg::writeCells() {
  if (layout_.hasPlaceholder()) return;
  const int statistic = StatList->currentIndex();
  const QStringList& targets = layout_.targets();
  const QStringList& rows = layout_.rows();
  for (int c = 0; c < targets.size(); ++c)
    for (int r = 0; r < rows.size(); ++r) {
      auto* item = new QStandardItem(counts_.cellText(statistic, targets[c], rows[r]));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid_->setItem(r + 1, c + 1, item);
    }
}

// Each column is fitted to its contents plus 4 px, capped at 600. With vertical headings, row 0
// becomes as tall as the longest heading plus 12 px. Data columns then become only as wide as
// "0000.000" or the font height plus 8, whichever is larger.
void TCoocMatrixDlg::sizeColumns() {
  for (int c = 0; c < grid_->columnCount(); ++c) {
    Agrid->resizeColumnToContents(c);
    Agrid->setColumnWidth(c, std::min(600, Agrid->columnWidth(c) + 4));
  }
  if (isVertical->isChecked()) {
    int longest = 0;
    for (int c = 1; c < grid_->columnCount(); ++c)
      longest = std::max(longest, Agrid->fontMetrics().horizontalAdvance(cell(c, 0)) + 12);
    Agrid->setRowHeight(0, std::max(Agrid->verticalHeader()->defaultSectionSize(), longest));
    for (int c = 1; c < grid_->columnCount(); ++c)
      Agrid->setColumnWidth(
          c, std::max(Agrid->fontMetrics().height() + 8,
                      Agrid->fontMetrics().horizontalAdvance(QStringLiteral("0000.000")) + 4));
  } else {
    Agrid->setRowHeight(0, Agrid->verticalHeader()->defaultSectionSize());
  }
}

// Units are compared by their letter. When the count fails, the error is shown and the old counts
// and cells stay as they were.
void TCoocMatrixDlg::GetCoocMatrix() {
  if (layout_.hasPlaceholder()) return;
  const int unit = DistanceList->currentIndex();
  const bool newUnit = MatrixUnitLetter(unit) != counts_.unit();
  if (newUnit) {
    interaction().setBusyCursor(true);
    try {
      counts_ = ComputeOccurrenceCounts(unit);
    } catch (const std::exception& e) {
      interaction().setBusyCursor(false);
      ShowErrorMessage(QString::fromUtf8(e.what()));
      return;
    }
    interaction().setBusyCursor(false);
  }
  writeCells();
  sizeColumns();
  // A statistic change only rewrites the cells; a new unit has other hits for the cell.
  if (newUnit) cellSelected();
}

// Arguments come column first, the reverse of QStandardItemModel::item(row, column). A cell with
// no item reads as empty.
QString TCoocMatrixDlg::cell(int column, int row) const {
  const QStandardItem* item = grid_->item(row, column);
  return item ? item->text() : QString();
}

int TCoocMatrixDlg::columnCount() const { return grid_->columnCount(); }
int TCoocMatrixDlg::rowCount() const { return grid_->rowCount(); }

// Also column first; the cell becomes current and the only cell selected.
void TCoocMatrixDlg::SelectCell(int column, int row) {
  Agrid->selectionModel()->setCurrentIndex(grid_->index(row, column),
                                           QItemSelectionModel::ClearAndSelect);
}

// The order toggles: the first sort of a column is descending, a second sort of the same column is
// ascending, and a third is descending again. Column 0 sorts row names without regard to case.
// Other columns sort by MatrixSortKey of the cell text for the current statistic. stable_sort
// keeps ties in their previous order. layout_ itself is reordered, and the grid is then rebuilt
// from it.
void TCoocMatrixDlg::SortByColumn(int column) {
  if (column < 0 || column >= columnCount() || layout_.rows().isEmpty()) return;
  const Qt::SortOrder order = column == lastSorted_ && lastOrder_ == Qt::DescendingOrder
                                  ? Qt::AscendingOrder
                                  : Qt::DescendingOrder;
  QStringList& rows = layout_.rows();
  if (column == 0) {
    std::stable_sort(rows.begin(), rows.end(), [order](const QString& a, const QString& b) {
      const int c = QString::compare(a, b, Qt::CaseInsensitive);
      return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
  } else {
    const QString target = cell(column, 0);
    const int statistic = StatList->currentIndex();
    std::vector<std::pair<double, QString>> keyed;
    for (const QString& r : rows)
      keyed.emplace_back(MatrixSortKey(counts_.cellText(statistic, target, r)), r);
    std::stable_sort(keyed.begin(), keyed.end(), [order](const auto& a, const auto& b) {
      return order == Qt::AscendingOrder ? a.first < b.first : a.first > b.first;
    });
    rows.clear();
    for (auto& k : keyed) rows << k.second;
  }
  lastSorted_ = column;
  lastOrder_ = order;
  fillGrid();
  writeCells();
}

// Row names are reordered by their category position in the active model. lastSorted_ is reset, so
// the next column sort starts descending.
void TCoocMatrixDlg::SortOnDictionaryOrder() {
  layout_.rows() = vx::DictionaryOrder(
      layout_.rows(), [](const QString& name) { return activeModel().categoryOrder(name); });
  lastSorted_ = -1;
  fillGrid();
  writeCells();
}

// A target heading dropped on column 0 goes back into the rows at position toRow - 1, and never
// above position 0. A row name dropped on row 0 becomes a target at column - 1, or is appended
// when it falls outside the grid. Either move needs more than two columns or rows, so at least one
// target or row remains. While dropping_ is set, cellSelected ignores the current cell.
bool TCoocMatrixDlg::DragDrop(int fromColumn, int fromRow, int toColumn, int toRow) {
  const QString item = cell(fromColumn, fromRow).trimmed();
  if (item.isEmpty()) return false;
  dropping_ = true;
  bool dropped = false;
  int sortColumn = -1;
  if (fromRow == 0 && fromColumn > 0 && columnCount() > 2 && toColumn == 0 && toRow >= 0) {
    dropped = layout_.dropTarget(item, std::max(1, toRow) - 1);
  } else if (fromColumn == 0 && fromRow > 0 && rowCount() > 2 && toRow == 0) {
    // A drop on column 0 of the heading row counts as column 1; any column outside the grid gives
    // -1, which means append.
    const int column = toColumn < 0 || toColumn >= columnCount() ? -1 : std::max(1, toColumn);
    dropped = layout_.dropRow(item, column < 0 ? -1 : column - 1);
    // An appended target lands in column targets.size(), because column 0 holds the row names.
    // With 4 targets after the append, the new column is 4, and the grid is sorted on it.
    sortColumn = column < 0 ? int(layout_.targets().size()) : column;
  }
  dropping_ = false;
  if (!dropped) return false;
  lastSorted_ = -1;
  fillGrid();
  GetCoocMatrix();
  if (sortColumn > 0) SortByColumn(sortColumn);
  RefreshButtons();
  return true;
}

// Names come in selection order, without duplicates, and the heading row is skipped.
QStringList TCoocMatrixDlg::selectedRowNames() const {
  QStringList names;
  for (const QModelIndex& i : Agrid->selectionModel()->selectedIndexes())
    if (i.row() > 0 && !names.contains(cell(0, i.row()))) names << cell(0, i.row());
  return names;
}

QStringList TCoocMatrixDlg::selectedColumnNames() const {
  QStringList names;
  for (const QModelIndex& i : Agrid->selectionModel()->selectedIndexes())
    if (i.column() > 0 && !names.contains(cell(i.column(), 0))) names << cell(i.column(), 0);
  return names;
}

// Moving items changes which cells are needed, so GetCoocMatrix rewrites and resizes them;
// removing items below only rewrites the cells.
void TCoocMatrixDlg::MoveRowsToColumns() {
  layout_.moveRowsToTargets(selectedRowNames());
  fillGrid();
  GetCoocMatrix();
  RefreshButtons();
}

void TCoocMatrixDlg::MoveColumnsToRows() {
  layout_.moveTargetsToRows(selectedColumnNames());
  fillGrid();
  GetCoocMatrix();
  RefreshButtons();
}

void TCoocMatrixDlg::RemoveSelectedRows() {
  layout_.removeRows(selectedRowNames());
  fillGrid();
  writeCells();
  RefreshButtons();
}

void TCoocMatrixDlg::RemoveSelectedColumns() {
  layout_.removeTargets(selectedColumnNames());
  fillGrid();
  writeCells();
  RefreshButtons();
}

// The selection's bounding box decides what is enabled. With nothing selected, top and left stay
// at INT_MAX and every dependent check is guarded by any. Rows can be moved or removed only when
// no heading row is selected and at least one data row stays. With 6 model rows (5 data rows),
// bottom - top must be below 4, so up to 4 rows can go.
void TCoocMatrixDlg::RefreshButtons() {
  const QModelIndexList selected = Agrid->selectionModel()->selectedIndexes();
  int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
  for (const QModelIndex& i : selected) {
    top = std::min(top, i.row());
    bottom = std::max(bottom, i.row());
    left = std::min(left, i.column());
    right = std::max(right, i.column());
  }
  const bool many = selected.size() > 1;
  const bool any = !selected.isEmpty();
  MainMenuBtn->setEnabled(any && !cell(left, top).isEmpty());
  const bool chart = many && bool(coocMatrixLinks().showChart);
  ChartRow->setEnabled(chart);
  ChartSelected->setEnabled(chart);
  const bool bubbles = bool(coocMatrixLinks().showBubbles) && !layout_.hasPlaceholder();
  BubbleBtn->setEnabled(bubbles);
  BubbleEntire->setEnabled(bubbles);
  BubbleSelected->setEnabled(bubbles && many);
  CopySelected->setEnabled(any);
  Find1->setEnabled(bool(coocMatrixLinks().findInGrid));
  const bool rowsOk = any && top > 0 && bottom - top < rowCount() - 2;
  const bool columnsOk = any && left > 0 && right - left < columnCount() - 2;
  RowsAsColumns->setEnabled(rowsOk);
  RemoveRows->setEnabled(rowsOk);
  ColumnsAsRows->setEnabled(columnsOk && !layout_.hasPlaceholder());
  RemoveColumns->setEnabled(columnsOk && !layout_.hasPlaceholder());
  Keep2->setEnabled(!layout_.hasPlaceholder());
  SaveCrossBtn->setEnabled(!layout_.hasPlaceholder() && bool(cooccurrenceLinks().saveGrid));
  PrintCrossBtn->setEnabled(!layout_.hasPlaceholder() && bool(coocMatrixLinks().printGrid));
  StaticText1->setVisible(layout_.hintVisible());
}

// Without selectedOnly, the table covers every data cell. With it, the table covers the
// selection's bounding box, with any heading row or column clamped to 1, since headings always
// come from row 0 and column 0. The first row always holds the corner cell and the column
// headings. An empty selection yields only the corner cell.
std::vector<QStringList> TCoocMatrixDlg::tableOf(bool selectedOnly) const {
  int top = 1, bottom = rowCount() - 1, left = 1, right = columnCount() - 1;
  if (selectedOnly) {
    top = left = INT_MAX;
    bottom = right = -1;
    for (const QModelIndex& i : Agrid->selectionModel()->selectedIndexes()) {
      top = std::min(top, std::max(1, i.row()));
      bottom = std::max(bottom, i.row());
      left = std::min(left, std::max(1, i.column()));
      right = std::max(right, i.column());
    }
  }
  std::vector<QStringList> table;
  QStringList head{cell(0, 0)};
  for (int c = left; c <= right; ++c) head << cell(c, 0);
  table.push_back(head);
  for (int r = top; r <= bottom; ++r) {
    QStringList row{cell(0, r)};
    for (int c = left; c <= right; ++c) row << cell(c, r);
    table.push_back(row);
  }
  return table;
}

// When a statistic other than the first is shown, its name is added to the chart title in
// brackets.
void TCoocMatrixDlg::ChartSelectedCells() {
  if (Agrid->selectionModel()->selectedIndexes().size() <= 1) {
    ShowMessageText(tr("Please select rows to chart"));
    return;
  }
  if (coocMatrixLinks().showChart)
    coocMatrixLinks().showChart(
        tableOf(true),
        tr("Cooccurrences within %1").arg(DistanceList->currentText()) +
            (StatList->currentIndex() > 0 ? QStringLiteral(" (") + StatList->currentText() + u')'
                                          : QString()),
        StatList->currentText());
}

void TCoocMatrixDlg::ShowBubbles(bool selectedOnly) {
  if (coocMatrixLinks().showBubbles)
    coocMatrixLinks().showBubbles(tableOf(selectedOnly),
                                  tr("Cooccurrences within %1").arg(DistanceList->currentText()));
}

// Cell text is HTML-escaped into a bordered table, and the clipboard takes ownership of the
// QMimeData.
void TCoocMatrixDlg::CopyGrid(bool selectedOnly) {
  QString html = QStringLiteral("<table border=1>");
  for (const QStringList& row : tableOf(selectedOnly)) {
    html += QStringLiteral("<tr>");
    for (const QString& c : row) html += QStringLiteral("<td>") + c.toHtmlEscaped() + "</td>";
    html += QStringLiteral("</tr>");
  }
  html += QStringLiteral("</table>");
  auto* data = new QMimeData;
  data->setHtml(html);
  QApplication::clipboard()->setMimeData(data);
}

// The report grid is as wide as the heading row and at least two rows high.
void TCoocMatrixDlg::AppendToReport() {
  const std::vector<QStringList> table = tableOf(false);
  ReportGrid page(int(table.front().size()), std::max(2, int(table.size())));
  for (int r = 0; r < int(table.size()); ++r)
    for (int c = 0; c < table[r].size(); ++c) page.setText(c, r, table[r][c]);
  try {
    reportStores().AddGridPage(windowTitle().trimmed(), QString(), false, page);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// A press is remembered only on a heading that can move: a target heading while there are more
// than 2 columns, or a row name while there are more than 2 rows. On release, the drag goes to
// DragDrop when the cell differs. The base result is returned, so the view still handles clicks
// and selection.
bool TCoocMatrixDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Agrid->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      const QModelIndex i = Agrid->indexAt(e->position().toPoint());
      pressColumn_ = pressRow_ = -1;
      if (e->button() == Qt::LeftButton && i.isValid() &&
          ((i.row() == 0 && i.column() > 0 && columnCount() > 2) ||
           (i.column() == 0 && i.row() > 0 && rowCount() > 2))) {
        pressColumn_ = i.column();
        pressRow_ = i.row();
      }
    } else if (event->type() == QEvent::MouseButtonRelease && pressColumn_ >= 0) {
      auto* e = static_cast<QMouseEvent*>(event);
      const QModelIndex i = Agrid->indexAt(e->position().toPoint());
      const int fromColumn = pressColumn_, fromRow = pressRow_;
      pressColumn_ = pressRow_ = -1;
      // A row name released beyond the last column is appended as a target.
      const int column = i.isValid() ? i.column() : columnCount();
      // A release outside every cell counts as the heading row when it is less than 30 px from the
      // top of the viewport, and as no row otherwise.
      const int row = i.isValid() ? i.row() : (e->position().y() < 30 ? 0 : -1);
      if (column != fromColumn || row != fromRow) DragDrop(fromColumn, fromRow, column, row);
    }
  }
  return QWidget::eventFilter(watched, event);
}

// FirstActivation runs here only after Execute has armed it, and the buttons are refreshed on
// every show.
void TCoocMatrixDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (firstActivation_) FirstActivation();
  RefreshButtons();
}

void TCoocMatrixDlg::FirstActivation() {
  firstActivation_ = false;
  const QStringList variables = runState().ValueListVariables;
  const auto fill = [&](QComboBox* box, int fallback) {
    const QString previous = box->currentText();
    box->clear();
    box->addItem(tr("<none>"));
    box->addItems(variables);
    const int at = box->findText(previous);
    if (box->count() < 3)
      box->setCurrentIndex(0);
    else if (at > 0 && at < box->count() - 1)
      box->setCurrentIndex(at);
    else
      box->setCurrentIndex(fallback);
  };
  fill(IndepList, 1);
  fill(IndepList2, 2);
  const QModelIndex current = Agrid->currentIndex();
  if (current.isValid() && current.row() > 0 && current.column() > 0) cellSelected();
}

// Only a data cell shows anything, and only when no drag is in progress and the layout is not a
// placeholder. The row item appears in green and the target in red, matching the keyword colours
// in ShowHits. Both names are HTML-escaped because the caption is rich text.
void TCoocMatrixDlg::cellSelected() {
  const QModelIndex i = Agrid->currentIndex();
  if (i.isValid() && i.row() > 0 && i.column() > 0 && !dropping_ && !layout_.hasPlaceholder()) {
    Panel2b->setText(QStringLiteral("<B><FONT color=\"green\">") +
                     cell(0, i.row()).toHtmlEscaped() +
                     QStringLiteral("</FONT></B> with <B><FONT color=\"red\">") +
                     cell(i.column(), 0).toHtmlEscaped() + QStringLiteral("</FONT></B>"));
    if (Notebook->currentIndex() == kSegmentsPage)
      ShowHits(i.column(), i.row());
    else
      ShowFreq(i.column(), i.row());
  } else {
    Panel2b->clear();
  }
  RefreshButtons();
}

// ---- Segments -------------------------------------------------------------------------------

void TCoocMatrixDlg::ShowHits(int column, int row) {
  if (loadingHits_) return;
  WordCloudBtn->setEnabled(false);
  loadingHits_ = true;
  interaction().setBusyCursor(true);
  hitModel_->removeRows(0, hitModel_->rowCount());
  hits_.clear();
  RecMemo->clear();
  columnItem_ = cell(column, 0).trimmed();
  rowItem_ = cell(0, row).trimmed();
  hitOptions_ = UnitHitOptions{};
  hitOptions_.unit =
      counts_.isEmpty() ? MatrixUnitLetter(DistanceList->currentIndex()) : counts_.unit();
  try {
    hitOptions_.columnExpressions = ItemExpressions(columnItem_);
    hitOptions_.rowExpressions = ItemExpressions(rowItem_);
    const std::vector<LocationKey> units =
        SharedUnits(ItemLocations(columnItem_, hitOptions_.unit),
                    ItemLocations(rowItem_, hitOptions_.unit), hitOptions_.unit);
    std::unique_ptr<UnitTextSource> source =
        coocMatrixLinks().unitTexts ? coocMatrixLinks().unitTexts() : nullptr;
    if (!units.empty() && source) hits_ = ListUnitHitsWithProgress(units, hitOptions_, *source);
  } catch (const std::exception& e) {
    // ListUnitHitsWithProgress re-enables the data controls only when ListUnitHits returns, so
    // after an exception they are re-enabled here.
    DM().EnableDataControls();
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  // Hits counted by an "R" or "D" unit are shown centred.
  const bool centred =
      hitOptions_.unit == QLatin1String("R") || hitOptions_.unit == QLatin1String("D");
  for (const UnitHit& h : hits_) {
    auto* text = new QStandardItem(h.text);
    if (centred) text->setTextAlignment(Qt::AlignCenter);
    hitModel_->appendRow({new QStandardItem(h.caseText), text,
                          new QStandardItem(QString::number(h.key.record) + u'\t' +
                                            QString::number(h.key.document))});
  }
  // The column item's expressions are highlighted in red and the row item's in green, so the text
  // matches the caption's colours.
  RecMemo->clearKeywords();
  for (const QString& e : hitOptions_.columnExpressions)
    RecMemo->addKeyword({e, true, QColor(255, 0, 0), Qt::transparent, true, false});
  for (const QString& e : hitOptions_.rowExpressions)
    RecMemo->addKeyword({e, true, QColor(0, 128, 0), Qt::transparent, true, false});
  HitGrid->resizeColumnToContents(0);
  HitGrid->setColumnWidth(
      1, std::max(100, HitGrid->viewport()->width() - HitGrid->columnWidth(0) - 20));
  HitGrid->resizeRowsToContents();
  ShowProgress(QString(), false, 0);
  interaction().setBusyCursor(false);
  loadingHits_ = false;
  WordCloudBtn->setEnabled(hits_.size() > 1 && bool(coocMatrixLinks().wordFrequencies));
  Panel2->setText(HitCountCaption(int(hits_.size())));
  if (!hits_.empty()) HitGrid->selectRow(0);
}

// A row outside the current hits is ignored. A text source is requested for each selection, and
// the keywords are applied again after the new text is set.
void TCoocMatrixDlg::HitSelected(int hitRow) {
  if (hitRow < 0 || hitRow >= int(hits_.size())) return;
  std::unique_ptr<UnitTextSource> source =
      coocMatrixLinks().unitTexts ? coocMatrixLinks().unitTexts() : nullptr;
  RecMemo->clear();
  if (source) {
    try {
      RecMemo->setPlainText(HitDocumentText(hits_[hitRow], hitOptions_.unit, hitOptions_, *source));
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  }
  RecMemo->applyKeywords();
  RefreshButtons();
}

// ---- Comparisons ----------------------------------------------------------------------------

void TCoocMatrixDlg::ShowFreq(int column, int row) {
  columnItem_ = cell(column, 0).trimmed();
  rowItem_ = cell(0, row).trimmed();
  const QStringList texts = ComparisonStatisticTexts(columnItem_, rowItem_);
  for (QComboBox* box : {TheStat, TheStat2}) {
    const int at = box->currentIndex();
    QSignalBlocker block(box);
    box->clear();
    box->addItems(texts);
    box->setCurrentIndex(at < 0 ? 2 : at);
  }
  const QString unit =
      counts_.isEmpty() ? MatrixUnitLetter(DistanceList->currentIndex()) : counts_.unit();
  try {
    recordCounts_ =
        CountPerRecord(ItemLocations(columnItem_, unit), ItemLocations(rowItem_, unit), unit);
  } catch (const std::exception& e) {
    recordCounts_ = RecordCountTable{};
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  // With no co-occurrence, both chart toolbars and charts are hidden and disabled and the bars are
  // emptied; otherwise both charts are redrawn.
  const bool shown = recordCounts_.cooccurrences > 0;
  for (QWidget* w : {static_cast<QWidget*>(TopChartToolbar), static_cast<QWidget*>(Chart1),
                     static_cast<QWidget*>(MiddleChartToolbar), static_cast<QWidget*>(Chart2)}) {
    w->setVisible(shown);
    w->setEnabled(shown);
  }
  bars_[0].clear();
  bars_[1].clear();
  if (!shown) return;
  ShowBarChart(1);
  ShowBarChart(2);
}

// For a date or date-time variable, the grouping is asked for; a negative answer keeps the earlier
// grouping.
void TCoocMatrixDlg::variableChosen(int chart) {
  QComboBox* box = chart == 1 ? IndepList : IndepList2;
  const QString variable = box->currentText();
  if (box->currentIndex() > 0 && coocMatrixLinks().chooseDateGrouping) {
    const int type = DM().GetFieldType(variable);
    if (type == ftDate || type == ftDateTime) {
      const int chosen = coocMatrixLinks().chooseDateGrouping(dateGrouping_[chart - 1]);
      if (chosen >= 0) dateGrouping_[chart - 1] = chosen;
    }
  }
  ShowBarChart(chart);
}

void TCoocMatrixDlg::ShowBarChart(int chart) {
  const int k = chart == 2 ? 1 : 0;
  QComboBox* variables = k ? IndepList2 : IndepList;
  QComboBox* statistic = k ? TheStat2 : TheStat;
  QChartView* view = k ? Chart2 : Chart1;
  const QString variable = variables->currentText();
  const int list =
      variables->currentIndex() > 0 ? int(runState().ValueListVariables.indexOf(variable)) : -1;
  bars_[k].clear();
  if (list < 0 || std::size_t(list) >= runState().ValueTokenLists.size() ||
      !runState().ValueTokenLists[list]) {
    view->setVisible(false);
    return;
  }
  // The stored chart settings of the variable: letter, separator, statistic, palette.
  char type = isLineChart->isChecked() && !k        ? 'L'
              : isLineChart2->isChecked() && k      ? 'L'
              : (k ? isVBar2 : isVbar)->isChecked() ? 'V'
                                                    : 'H';
  if (coocMatrixLinks().chartSetting) {
    int stat = -1, palette = -1;
    char stored = 0;
    if (ParseChartSetting(coocMatrixLinks().chartSetting(variable), stored, stat, palette)) {
      type = stored;
      if (palette >= 0) palette_[k] = palette;
      if (stat >= 0 && stat < statistic->count()) {
        QSignalBlocker block(statistic);
        statistic->setCurrentIndex(stat);
      }
    }
  }
  // Each value is paired with its record numbers; a value with no item gets an empty list.
  const FastStringList& values = *runState().ValueTokenLists[list];
  std::vector<std::pair<QString, std::vector<qint32>>> byValue;
  for (int i = 0; i < values.Count(); ++i) {
    const ItemType* item = values.Item(i);
    byValue.push_back({values[i], item ? item->RecordNumbers : std::vector<qint32>{}});
  }
  const int fieldType = DM().GetFieldType(variable);
  const bool isDate = fieldType == ftDate || fieldType == ftDateTime;
  const int grouping = dateGrouping_[k];
  std::vector<ComparisonGroup> groups;
  if (isDate) {
    dateGrouping().dateTimeVariable = fieldType == ftDateTime;
    groups = GroupValues(
        byValue,
        [grouping](const QString& v) {
          QString key = v;
          DateToPeriodKey(v, grouping, key);
          return key;
        },
        [grouping](const QString& key) {
          QString label = key;
          PeriodKeyToLabel(key, grouping, label);
          return label;
        });
  } else {
    groups = GroupValues(byValue, {}, [&variable](const QString& v) {
      const QString label = GetValueLabelByName(variable, v, false);
      return label.isEmpty() ? v : label;
    });
  }
  bars_[k] = ComparisonBars(groups, recordCounts_, statistic->currentIndex());
  view->setVisible(true);
  (k ? isLineChart2 : isLineChart)->setChecked(type == 'L');
  (k ? isHBar2 : isHBar)->setChecked(type == 'H');
  (k ? isVBar2 : isVbar)->setChecked(type == 'V');
  applyChartType(chart, type);
}

// A new chart is built on every call. Whichever of set and line goes unused is deleted, because a
// series or chart owns only what is added to it. With colour-each, n stacked sets each carry a
// value only at their own position: with 3 bars, the set for bar 1 holds 0, v1, 0, so each bar
// keeps its place and its own colour.
void TCoocMatrixDlg::applyChartType(int chart, char type) {
  const int k = chart == 2 ? 1 : 0;
  QChartView* view = k ? Chart2 : Chart1;
  QComboBox* statistic = k ? TheStat2 : TheStat;
  auto* c = new QChart;
  c->legend()->hide();
  QStringList labels;
  auto* set = new QBarSet(statistic->currentText());
  auto* line = new QLineSeries;
  for (int i = 0; i < int(bars_[k].size()); ++i) {
    const ComparisonBar& b = bars_[k][i];
    labels << b.label;
    // An absent bar stands empty; a line leaves its point out.
    *set << b.value.value_or(0);
    if (b.value) line->append(i, *b.value);
  }
  QFont small = c->font();
  small.setPointSize(8);
  auto* categories = new QBarCategoryAxis;
  categories->append(labels);
  categories->setLabelsFont(small);
  auto* values = new QValueAxis;
  values->setLabelsFont(small);
  // Each bar in its own palette colour: one set per bar, stacked, so every bar keeps its place.
  const auto barSeries = [&](bool horizontal) {
    QAbstractBarSeries* series;
    if (colorEach_[k]) {
      series = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                          : new QStackedBarSeries;
      const int n = int(bars_[k].size());
      for (int i = 0; i < n; ++i) {
        auto* one = new QBarSet(labels[i]);
        for (int p = 0; p < n; ++p) *one << (p == i ? bars_[k][i].value.value_or(0) : 0.0);
        one->setColor(ChartPaletteColor(palette_[k], i));
        series->append(one);
      }
      delete set;
    } else {
      series =
          horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries) : new QBarSeries;
      set->setColor(ChartPaletteColor(palette_[k], 0));
      series->append(set);
    }
    return series;
  };
  // Horizontal categories are reversed so the first bar appears at the top.
  if (type == 'H') {
    QAbstractBarSeries* series = barSeries(true);
    c->addSeries(series);
    c->addAxis(categories, Qt::AlignLeft);
    c->addAxis(values, Qt::AlignBottom);
    categories->setReverse(true);
    series->attachAxis(categories);
    series->attachAxis(values);
    delete line;
  } else if (type == 'V') {
    QAbstractBarSeries* series = barSeries(false);
    c->addSeries(series);
    c->addAxis(categories, Qt::AlignBottom);
    c->addAxis(values, Qt::AlignLeft);
    // Vertical bar labels are turned 45 degrees, or 90 once there are more than 14 bars.
    categories->setLabelsAngle(labels.size() > 14 ? 90 : 45);
    series->attachAxis(categories);
    series->attachAxis(values);
    delete line;
  } else {
    delete set;
    QPen pen = line->pen();
    pen.setColor(ChartPaletteColor(palette_[k], 0));
    pen.setWidth(2);
    line->setPen(pen);
    line->setPointsVisible(true);
    c->addSeries(line);
    c->addAxis(categories, Qt::AlignBottom);
    c->addAxis(values, Qt::AlignLeft);
    line->attachAxis(categories);
    line->attachAxis(values);
    double top = 0;
    for (const ComparisonBar& b : bars_[k]) top = std::max(top, b.value.value_or(0));
    // The value axis runs from 0 to 110% of the largest value: a largest value of 0.4 gives 0.44,
    // and all-zero or absent values give a range of 0 to 1.
    values->setRange(0, top > 0 ? 1.1 * top : 1);
  }
  // setChart releases ownership of the previous chart without deleting it, so it is deleted here
  // after the swap.
  QChart* old = view->chart();
  view->setChart(c);
  delete old;
}

// ---- Docking --------------------------------------------------------------------------------

void ShowCoocMatrixPage(QWidget* page, const QString& selection) {
  TCoocMatrixDlg* w = CreateCoocMatrixDlg();
  if (!w->isDocked()) w->Attach(page);
  w->Execute(selection);
}

// The host page is remembered first: the current parent if the window is docked, otherwise the
// dendrogram's "CoocMatrixPage". The window is then filled, detached and shown modally until it is
// hidden or closed, and docked back afterwards. Without a showModal callback, a local event loop
// waits; its filter object quits the loop on Hide or Close and is removed before it goes out of
// scope.
void CooccurWith(const QString& words) {
  TCoocMatrixDlg* w = CreateCoocMatrixDlg();
  QPointer<QWidget> page = w->isDocked() ? w->parentWidget() : nullptr;
  if (!page && Dendrogram())
    page = Dendrogram()->DendroNotebook->findChild<QWidget*>(QStringLiteral("CoocMatrixPage"));
  w->Execute(words);
  w->Detach();
  w->hide();
  if (coocMatrixLinks().showModal) {
    coocMatrixLinks().showModal(w);
  } else {
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    struct Closed : QObject {
      QEventLoop* loop;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close) loop->quit();
        return false;
      }
    } closed;
    closed.loop = &loop;
    w->installEventFilter(&closed);
    w->show();
    loop.exec();
    w->removeEventFilter(&closed);
  }
  if (page) w->Attach(page);
}

// Does nothing when the window is already docked or no host is given. The floating geometry is
// saved, the window becomes a plain child widget, and a zero-margin layout is created on the host
// if it has none.
void TCoocMatrixDlg::Attach(QWidget* host) {
  if (docked_ || !host) return;
  floatingGeometry_ = geometry();
  setWindowModality(Qt::NonModal);
  setParent(host, Qt::Widget);
  if (!host->layout()) new QVBoxLayout(host);
  host->layout()->setContentsMargins(0, 0, 0, 0);
  host->layout()->addWidget(this);
  docked_ = true;
  show();
}

// The host page is told it is being left before the window is taken out of its layout. The window
// becomes a top-level window over the main window, inset on every side by 15% of the main window's
// height, and at least 300 by 200. A main window of 1000 by 800 gives a margin of 120 and a 760 by
// 560 window at +120, +120.
void TCoocMatrixDlg::Detach() {
  QWidget* main = cooccurrenceLinks().mainWindow ? cooccurrenceLinks().mainWindow() : nullptr;
  if (coocMatrixLinks().leaveCrosstabPage) coocMatrixLinks().leaveCrosstabPage();
  if (parentWidget() && parentWidget()->layout()) parentWidget()->layout()->removeWidget(this);
  setParent(main, Qt::Window);
  if (main) {
    const QRect g = main->geometry();
    const int margin = int(std::lround(0.15 * g.height()));
    setGeometry(g.x() + margin, g.y() + margin, std::max(300, g.width() - 2 * margin),
                std::max(200, g.height() - 2 * margin));
  }
  docked_ = false;
  show();
}

}  // namespace vx
