/*
 * Builds the Statistics dialog, which has two tabs: the frequencies of one variable and the
 * crosstab of two. ComputeStats and RunBtnClick run the computations and store the results in
 * freqTable_ and crossTable_, with headings in row 0 and no totals. isTotalClick and isTotal2Click
 * then copy those tables, add totals when the box is checked, and fill the grids through fillGrid.
 * RefreshButtons derives the state of the output buttons from what the grids hold. Print, save,
 * filter and chart go through hooks that may be empty, and their buttons are hidden when they are.
 * The "With" variable and the display choice survive between openings in a function-local static.
 */
#include "data/VarStatisticsFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/DataDlgFrm.h"
#include "data/DataModule.h"
#include "data/DateGrouping.h"
#include "data/DateTransformFrm.h"
#include "data/ProjectPackage.h"
#include "data/RecodeFrm.h"
#include "data/ReportStore.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Remembered between openings during the run.
struct Remembered {
  // with is the previous "With" variable and is used at most once by VList1Change; display is the
  // DisplayList text, restored by the constructor.
  QString with, display;
};
// A function-local static, created on the first call and kept for the rest of the run; the
// destructor writes it.
Remembered& remembered() {
  static Remembered r;
  return r;
}

// Column headings written upwards when asked.
class TurnableHeader : public QHeaderView {
 public:
  // The horizontal header of CGrid; isVerticalClick sets vertical and then resizes the sections.
  explicit TurnableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
  bool vertical = false;

 protected:
  // Translating to the bottom-left corner and rotating by -90 makes the local x axis run up the
  // section. The text rectangle is therefore swapped: its width is the section's height and its
  // height is the section's width. The text reads from bottom to top.
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    if (!vertical) return QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->save();
    QFont f = font();
    f.setBold(true);
    painter->setFont(f);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->translate(rect.left(), rect.bottom());
    painter->rotate(-90);
    // The leading space keeps the text off the bottom border; sectionSizeFromContents measures the
    // same space.
    const QString text =
        u' ' + model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    painter->drawText(QRect(0, 0, rect.height(), rect.width()), Qt::AlignVCenter | Qt::AlignLeft,
                      text);
    painter->restore();
  }
  // A turned heading needs one bold line plus 6 pixels of width, and the text's advance plus one
  // 'W' of height. For example, an advance of 80 and a 'W' of 12 ask for 92 pixels of height.
  QSize sectionSizeFromContents(int logicalIndex) const override {
    QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (!vertical) return s;
    QFont f = font();
    f.setBold(true);
    const QFontMetrics m(f);
    const QString text = model()->headerData(logicalIndex, Qt::Horizontal).toString();
    return QSize(m.height() + 6, m.horizontalAdvance(u' ' + text) + m.horizontalAdvance(u'W'));
  }
};

// Only fields of these types are listed in VList0 and VList1.
bool isStatisticsType(int t) {
  return t == ftString || t == ftSmallint || t == ftInteger || t == ftBoolean || t == ftFloat ||
         t == ftDate || t == ftDateTime || t == ftWideString;
}

}  // namespace

// The chart hooks are shared by every dialog and are empty until assigned; the constructor reads
// them once to decide whether the chart buttons are visible.
VariableStatisticsCharts& variableStatisticsCharts() {
  static VariableStatisticsCharts charts;
  return charts;
}

TVarStatisticsDlg::TVarStatisticsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("VarStatisticsDlg");
  setWindowTitle(tr("Statistics"));
  resize(720, 520);
  auto* layout = new QVBoxLayout(this);
  Notebook = new QTabWidget(this);
  layout->addWidget(Notebook);
  // Creates a named push button owned by the dialog and adds it to the given layout.
  auto button = [this](const char* name, const QString& text, QLayout* into) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    into->addWidget(b);
    return b;
  };

  auto* page1 = new QWidget;
  auto* p1 = new QVBoxLayout(page1);
  auto* top1 = new QHBoxLayout;
  VList0 = new QComboBox(page1);
  top1->addWidget(VList0, 1);
  ComputeFreqBtn = button("ComputeFreqBtn", tr("Compute"), top1);
  isTotal = new QCheckBox(tr("Total"), page1);
  top1->addWidget(isTotal);
  p1->addLayout(top1);
  // These four headings hold only until fillGrid resets the columns and headings from the table's
  // row 0.
  FGrid = new QTableWidget(0, 4, page1);
  FGrid->setHorizontalHeaderLabels(
      {tr("VALUE"), tr("FREQUENCY"), tr("TOTAL PERCENT"), tr("VALID PERCENT")});
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->verticalHeader()->hide();
  FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  p1->addWidget(FGrid, 1);
  auto* bottom1 = new QHBoxLayout;
  SaveFreqBtn = button("SaveFreqBtn", tr("Save"), bottom1);
  PrintFreqBtn = button("PrintFreqBtn", tr("Print"), bottom1);
  SaveToReport = button("SaveToReport", tr("Report"), bottom1);
  ChartFreqBtn = button("ChartFreqBtn", tr("Chart"), bottom1);
  bottom1->addStretch();
  p1->addLayout(bottom1);
  Notebook->addTab(page1, tr("Frequency"));

  auto* page2 = new QWidget;
  auto* p2 = new QVBoxLayout(page2);
  auto* top2 = new QGridLayout;
  VList1 = new QComboBox(page2);
  VList2 = new QComboBox(page2);
  DisplayList = new QComboBox(page2);
  DisplayList->addItems(
      {tr("Count"), tr("Row percent"), tr("Column percent"), tr("Total percent")});
  top2->addWidget(new QLabel(tr("Tabulate:"), page2), 0, 0);
  top2->addWidget(VList1, 0, 1);
  top2->addWidget(new QLabel(tr("With:"), page2), 1, 0);
  top2->addWidget(VList2, 1, 1);
  top2->addWidget(new QLabel(tr("Display:"), page2), 0, 2);
  top2->addWidget(DisplayList, 0, 3);
  isTotal2 = new QCheckBox(tr("Total"), page2);
  ShowMissing = new QCheckBox(tr("With missing values"), page2);
  top2->addWidget(isTotal2, 1, 2);
  top2->addWidget(ShowMissing, 1, 3);
  auto* runRow = new QHBoxLayout;
  RunBtn = button("RunBtn", tr("Run"), runRow);
  isVertical = button("isVertical", tr("Vertical headers"), runRow);
  // Checkable, so its toggled state drives isVerticalClick.
  isVertical->setCheckable(true);
  ElGraphicButton1 = button("ElGraphicButton1", tr("Filter cases"), runRow);
  DiagBtn = button("DiagBtn", tr("Diagonal"), runRow);
  runRow->addStretch();
  p2->addLayout(top2);
  p2->addLayout(runRow);
  CGrid = new QTableWidget(page2);
  CGrid->setHorizontalHeader(new TurnableHeader(CGrid));
  CGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  p2->addWidget(CGrid, 1);
  auto* bottom2 = new QHBoxLayout;
  SaveBtn = button("SaveBtn", tr("Save"), bottom2);
  PrintBtn = button("PrintBtn", tr("Print"), bottom2);
  SaveToReport2 = button("SaveToReport2", tr("Report"), bottom2);
  ChartBtn = button("ChartBtn", tr("Chart"), bottom2);
  bottom2->addStretch();
  p2->addLayout(bottom2);
  Notebook->addTab(page2, tr("Crosstab"));

  // Copy: the whole table, the selected cells, the selected cells with their headings.
  auto copyMenu = [this](QMenu* popup, QTableWidget* grid, const QString& cells,
                         const QString& cellsWithHeaders) {
    QMenu* copy = popup->addMenu(tr("Copy"));
    const struct {
      QString caption;
      bool selection, headers;
    } items[] = {{tr("Table"), false, true}, {cells, true, false}, {cellsWithHeaders, true, true}};
    // Each action captures the grid and the item by value, so the clipboard text is built from the
    // grid's contents at the moment the action is triggered.
    for (const auto& item : items)
      copy->addAction(item.caption, this, [grid, item] {
        QApplication::clipboard()->setText(GridText(grid, item.selection, item.headers));
      });
  };
  PopupMenu2 = new QMenu(this);
  copyMenu(PopupMenu2, FGrid, tr("Selection"), tr("Selection && Header"));
  // Recode is kept so that the context menu enables it only with right 15 and a chosen variable,
  // the same test that Recode1Click repeats.
  QAction* recode = PopupMenu2->addAction(tr("Recode..."), this, &TVarStatisticsDlg::Recode1Click);
  PopupMenu3 = new QMenu(this);
  copyMenu(PopupMenu3, CGrid, tr("Cells"), tr("Cells && headers"));
  connect(FGrid, &QWidget::customContextMenuRequested, this, [this, recode](const QPoint& p) {
    recode->setEnabled(UserHasRight(15) && !VList0->currentText().isEmpty());
    PopupMenu2->popup(FGrid->viewport()->mapToGlobal(p));
  });
  connect(CGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu3->popup(CGrid->viewport()->mapToGlobal(p)); });

  // A value column wider than 500 pixels, for example one with long labels, is capped at 500.
  connect(ComputeFreqBtn, &QPushButton::clicked, this, [this] {
    ComputeStats(VList0->currentText());
    RefreshButtons();
    if (FGrid->columnWidth(0) > 500) FGrid->setColumnWidth(0, 500);
  });
  connect(VList1, &QComboBox::currentTextChanged, this, &TVarStatisticsDlg::VList1Change);
  // Any change to the second variable, the display or the missing-value option enables Run;
  // RefreshButtons disables it again unless both variables are set.
  connect(VList2, &QComboBox::currentTextChanged, this, [this] { RunBtn->setEnabled(true); });
  connect(DisplayList, &QComboBox::currentIndexChanged, this, [this] { RunBtn->setEnabled(true); });
  connect(ShowMissing, &QCheckBox::toggled, this, [this] { RunBtn->setEnabled(true); });
  connect(RunBtn, &QPushButton::clicked, this, &TVarStatisticsDlg::RunBtnClick);
  connect(isTotal, &QCheckBox::toggled, this, &TVarStatisticsDlg::isTotalClick);
  connect(isTotal2, &QCheckBox::toggled, this, &TVarStatisticsDlg::isTotal2Click);
  connect(isVertical, &QPushButton::toggled, this, &TVarStatisticsDlg::isVerticalClick);
  connect(DiagBtn, &QPushButton::clicked, this, &TVarStatisticsDlg::DiagBtnClick);
  // A filter changes the cases, so Run is enabled to redo the crosstab.
  connect(ElGraphicButton1, &QPushButton::clicked, this, [this] {
    if (dataWindowCommands().Filter) dataWindowCommands().Filter();
    RunBtn->setEnabled(true);
  });
  auto print = [](QTableWidget* grid, const QString& title) {
    if (dataGridOutput().printGrid) dataGridOutput().printGrid(title, grid);
  };
  auto save = [](QTableWidget* grid, const QString& title) {
    if (dataGridOutput().saveGrid) dataGridOutput().saveGrid(title, grid);
  };
  // Titles are built when clicked: the frequency title from the last computed variable, and the
  // crosstab title from the current combo texts.
  auto freqTitle = [this] { return tr("Frequency of ") + lastFrequencies().variable; };
  auto crossTitle = [this] {
    return tr("Crosstab of %1 and %2").arg(VList1->currentText(), VList2->currentText());
  };
  connect(PrintFreqBtn, &QPushButton::clicked, this, [=] { print(FGrid, freqTitle()); });
  connect(PrintBtn, &QPushButton::clicked, this, [=] { print(CGrid, crossTitle()); });
  connect(SaveFreqBtn, &QPushButton::clicked, this, [=] { save(FGrid, freqTitle()); });
  connect(SaveBtn, &QPushButton::clicked, this, [=] { save(CGrid, crossTitle()); });
  connect(SaveToReport, &QPushButton::clicked, this, [=] { saveToReport(FGrid, freqTitle()); });
  connect(SaveToReport2, &QPushButton::clicked, this, [=] { saveToReport(CGrid, crossTitle()); });
  // A button whose hook is empty is hidden rather than disabled. DiagBtn starts hidden;
  // isTotal2Click shows it for square tables.
  ChartFreqBtn->setVisible(bool(variableStatisticsCharts().chartFrequencies));
  ChartBtn->setVisible(bool(variableStatisticsCharts().chartCrosstab));
  connect(ChartFreqBtn, &QPushButton::clicked, this, &TVarStatisticsDlg::ChartFreqBtnClick);
  connect(ChartBtn, &QPushButton::clicked, this, &TVarStatisticsDlg::ChartBtnClick);
  SaveFreqBtn->setVisible(bool(dataGridOutput().saveGrid));
  SaveBtn->setVisible(bool(dataGridOutput().saveGrid));
  PrintFreqBtn->setVisible(bool(dataGridOutput().printGrid));
  PrintBtn->setVisible(bool(dataGridOutput().printGrid));
  ElGraphicButton1->setVisible(bool(dataWindowCommands().Filter));
  DiagBtn->hide();
  // An empty stored value leaves the first display, "Count", selected.
  if (!remembered().display.isEmpty()) DisplayList->setCurrentText(remembered().display);
  RefreshButtons();
}

// Keeps the choices for the next opening in this run.
TVarStatisticsDlg::~TVarStatisticsDlg() {
  remembered().with = VList2->currentText();
  remembered().display = DisplayList->currentText();
}

// Lists are filled on the first show only, so a later showNormal (for example after Recode1Click)
// keeps the current choices.
void TVarStatisticsDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!activated_) {
    activated_ = true;
    FormActivate();
  }
}

// Lists every field of a statistics type except R3C_N0 in both combos. Signals are blocked while
// filling, so VList1Change is called explicitly at the end. If the variable stored by
// RunVariableStatistics is listed, it is selected in both combos and its frequencies are computed
// at once.
void TVarStatisticsDlg::FormActivate() {
  QStringList names;
  TDM& dm = DM();
  for (int i = 0; i < dm.GetFieldCount(); ++i) {
    const QString name = dm.GetFieldName(i);
    if (name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0) continue;
    if (isStatisticsType(dm.GetFieldTypeByIndex(i))) names << name;
  }
  const QString wanted = lastFrequencies().variable;
  for (QComboBox* box : {VList0, VList1}) {
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(names);
  }
  if (names.contains(wanted)) {
    VList0->setCurrentText(wanted);
    VList1->setCurrentText(wanted);
    ComputeStats(wanted);
  }
  VList1Change();
  RefreshButtons();
}

// Offers every variable except the one in VList1, so a variable is never crossed with itself. The
// selection prefers the remembered variable (once), then the former choice; otherwise the first
// item is selected. Blocking VList2's signals keeps the refill from firing its change handler.
void TVarStatisticsDlg::VList1Change() {
  const QString former = VList2->currentText();
  QStringList others;
  for (int i = 0; i < VList1->count(); ++i)
    if (i != VList1->currentIndex()) others << VList1->itemText(i);
  const QSignalBlocker block(VList2);
  VList2->clear();
  VList2->addItems(others);
  if (!remembered().with.isEmpty() && others.contains(remembered().with)) {
    VList2->setCurrentText(remembered().with);
    remembered().with.clear();  // used once
  } else if (others.contains(former)) {
    VList2->setCurrentText(former);
  }
  RunBtn->setEnabled(true);
  RefreshButtons();
}

// share runs from 0 to 1 and is shown as a percent, so 0.25 shows 25. Processing events lets a
// stop request arrive; returning false asks the computation to stop.
StatisticsProgress TVarStatisticsDlg::progress() {
  return [](double share) {
    interaction().showProgress(tr("Computing"), true, share * 100);
    interaction().processEvents();
    return !StopRequested();
  };
}

// Asks only when a date variable is involved. A negative answer keeps the stored grouping, which
// is returned in either case.
int TVarStatisticsDlg::chooseGrouping(bool needed) {
  if (!needed) return dateGrouping().currentType;
  const int type = ChooseDateGrouping(tr("Group dates by"));
  if (type >= 0) dateGrouping().currentType = type;
  return dateGrouping().currentType;
}

void TVarStatisticsDlg::ComputeStats(const QString& variable) {
  if (variable.isEmpty()) return;
  setWindowTitle(tr("Statistics - ") + variable);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int type = DM().GetFieldType(variable);
  // The wait cursor is lifted while the grouping dialog may be open, then set again for the
  // computation.
  QApplication::restoreOverrideCursor();
  const int grouping = chooseGrouping(type == ftDate || type == ftDateTime);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FrequencyResult r;
  try {
    r = ComputeFrequencies(variable, grouping, progress());
  } catch (const std::exception& e) {
    // On failure the cursor and the progress display are cleared before the error is shown, and
    // the previous table stays in the grid.
    QApplication::restoreOverrideCursor();
    interaction().showProgress(QString(), false, 0);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  interaction().showProgress(QString(), false, 0);
  QApplication::restoreOverrideCursor();
  freqTable_.clear();
  // The heading row is written even for a stopped run. That leaves freqTable_ with headings only,
  // and Compute stays enabled for a retry.
  freqTable_.push_back({tr("VALUE"), tr("FREQUENCY"), tr("TOTAL PERCENT"), tr("VALID PERCENT")});
  if (r.stopped) {
    ComputeFreqBtn->setEnabled(true);
    return;
  }
  // With no valid cases this only warns; the rows of the result are still listed.
  if (r.valid == 0) ShowMessageText(tr("No data!"));
  for (const ValueFrequency& v : r.values)
    freqTable_.push_back(FrequencyRowCells(v, r.valid, r.missing));
  // isTotalClick puts freqTable_ into FGrid. A completed run disables Compute here.
  isTotalClick();
  ComputeFreqBtn->setEnabled(false);
}

// Row 0 of the table becomes the headings and table row r becomes grid row r-1, so a table of 5
// rows shows 4. Column 0 is right-aligned and the other columns centred. An empty table leaves no
// rows.
void TVarStatisticsDlg::fillGrid(QTableWidget* grid, const std::vector<QStringList>& table) {
  grid->clear();
  if (table.empty()) {
    grid->setRowCount(0);
    return;
  }
  grid->setColumnCount(int(table.front().size()));
  grid->setRowCount(int(table.size()) - 1);
  grid->setHorizontalHeaderLabels(table.front());
  for (size_t r = 1; r < table.size(); ++r)
    for (int c = 0; c < table[r].size(); ++c) {
      auto* item = new QTableWidgetItem(table[r][c]);
      item->setTextAlignment(c == 0 ? int(Qt::AlignRight | Qt::AlignVCenter)
                                    : int(Qt::AlignCenter));
      grid->setItem(int(r) - 1, c, item);
    }
  grid->resizeColumnsToContents();
}

// Reads back what fillGrid shows, totals included, with the headings as row 0 and an empty string
// for each missing item.
std::vector<QStringList> TVarStatisticsDlg::gridTable(const QTableWidget* grid) const {
  std::vector<QStringList> table;
  QStringList head;
  for (int c = 0; c < grid->columnCount(); ++c)
    head << (grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString());
  table.push_back(head);
  for (int r = 0; r < grid->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < grid->columnCount(); ++c)
      row << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    table.push_back(row);
  }
  return table;
}

// Works on a copy, so freqTable_ never holds totals and unchecking the box removes them again; row
// 0, the headings, is skipped.
void TVarStatisticsDlg::isTotalClick() {
  std::vector<QStringList> table = freqTable_;
  if (isTotal->isChecked() && table.size() > 1) AddTotals(table, 1, false);
  fillGrid(FGrid, table);
  RefreshButtons();
}

// Stores both names and their date flags in the shared date-grouping state before computing. Each
// cell is taken in the form chosen in DisplayList.
void TVarStatisticsDlg::RunBtnClick() {
  const QString r = VList1->currentText(), c = VList2->currentText();
  if (r.isEmpty() || c.isEmpty()) return;
  DateGroupingState& g = dateGrouping();
  const int rt = DM().GetFieldType(r), ct = DM().GetFieldType(c);
  g.firstName = r;
  g.secondName = c;
  g.firstIsDate = rt == ftDate || rt == ftDateTime;
  g.secondIsDate = ct == ftDate || ct == ftDateTime;
  const int grouping = chooseGrouping(g.firstIsDate || g.secondIsDate);
  VariableCrosstab x;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    x = ComputeVariableCrosstab(r, c, ShowMissing->isChecked(), grouping, progress());
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    interaction().showProgress(QString(), false, 0);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  interaction().showProgress(QString(), false, 0);
  QApplication::restoreOverrideCursor();
  crossTable_.clear();
  // The corner cell stays empty above the column of row headings.
  crossTable_.push_back(QStringList{QString()} + x.columnHeadings);
  for (int i = 0; i < x.rows.size(); ++i) {
    QStringList row{x.rowHeadings[i]};
    for (int j = 0; j < x.columns.size(); ++j) row << x.cell(i, j, DisplayList->currentIndex());
    crossTable_.push_back(row);
  }
  // A completed run disables Run until a change handler enables it again; a stopped run leaves it
  // enabled.
  RunBtn->setEnabled(x.stopped);
  isTotal2Click();
  CGrid->setWordWrap(DisplayList->currentIndex() == kTotalPercent);
  // Applies the heading orientation and the widths to the refilled grid.
  isVerticalClick();
}

void TVarStatisticsDlg::isTotal2Click() {
  std::vector<QStringList> table = crossTable_;
  // A copy again, so crossTable_ stays without totals.
  if (isTotal2->isChecked() && table.size() > 1) AddTotals(table, 1, true);
  fillGrid(CGrid, table);
  // The diagonal of a square table only (TOTAL row and column left out).
  DiagBtn->setVisible(!crossTable_.empty() &&
                      crossTable_.size() == size_t(crossTable_.front().size()));
  RefreshButtons();
}

// The static_cast holds because the constructor installs a TurnableHeader on CGrid.
// ResizeToContents sizes the sections through sectionSizeFromContents.
void TVarStatisticsDlg::isVerticalClick() {
  auto* header = static_cast<TurnableHeader*>(CGrid->horizontalHeader());
  header->vertical = isVertical->isChecked();
  header->resizeSections(QHeaderView::ResizeToContents);
  header->updateGeometry();
  header->viewport()->update();
  CGrid->resizeColumnsToContents();
}

// Column 0 and row 0 hold headings, so cell [i][i] is the i-th category crossed with itself. '%'
// is stripped before adding, so cells "4" and "7%" sum to 11.
void TVarStatisticsDlg::DiagBtnClick() {
  qint64 sum = 0;
  const int n = int(crossTable_.size()) - 1;
  for (int i = 1; i <= n && i < crossTable_[size_t(i)].size(); ++i) {
    QString t = crossTable_[size_t(i)][i];
    t.remove(u'%');
    sum += t.trimmed().toLongLong();
  }
  ShowMessageText(QString::number(sum));
}

// The dialog is minimized while the recode dialog works. The scope destroys the recode dialog
// before the window is restored, and the frequencies are recomputed because the values may have
// changed.
void TVarStatisticsDlg::Recode1Click() {
  if (!UserHasRight(15) || VList0->currentText().isEmpty()) return;
  showMinimized();
  {
    TRecodeDlg recode(parentWidget());
    recode.Execute(VList0->currentText());
  }
  showNormal();
  ComputeStats(VList0->currentText());
  RefreshButtons();
}

// ANDs Run's current state, so this can only disable it; only the change handlers enable it. cross
// requires a second heading, which only a shown crosstab has.
void TVarStatisticsDlg::RefreshButtons() {
  RunBtn->setEnabled(RunBtn->isEnabled() && !VList1->currentText().isEmpty() &&
                     !VList2->currentText().isEmpty());
  const bool freq = FGrid->rowCount() > 0;
  SaveToReport->setEnabled(freq);
  SaveFreqBtn->setEnabled(freq);
  PrintFreqBtn->setEnabled(freq);
  const bool cross = CGrid->columnCount() > 1 && CGrid->horizontalHeaderItem(1);
  SaveToReport2->setEnabled(cross);
  SaveBtn->setEnabled(cross);
  PrintBtn->setEnabled(cross);
  isVertical->setEnabled(cross);
  // Beyond 100 values only numbers and dates chart (as a histogram or box plot).
  const FrequencyResult& last = lastFrequencies();
  const bool numbers = (last.isNumeric || last.isDate) && !last.isCoded;
  // For example, 150 distinct coded values disable the chart, while 150 uncoded numeric values
  // enable it.
  ChartFreqBtn->setEnabled(freq && (last.values.size() <= 100 || numbers));
  ChartBtn->setEnabled(cross && !crossTable_.empty());
}

void TVarStatisticsDlg::ChartFreqBtnClick() {
  const auto& chart = variableStatisticsCharts().chartFrequencies;
  if (!chart || FGrid->rowCount() == 0) return;
  // The grid lists the values in their order; the total row is left out.
  const FrequencyResult& r = lastFrequencies();
  // Takes as many leading values as the grid has rows, capped at the result's size, so a shown
  // total row is dropped.
  const size_t shown = std::min(r.values.size(), size_t(FGrid->rowCount()));
  const std::vector<ValueFrequency> rows(r.values.begin(), r.values.begin() + long(shown));
  chart(r, rows);
}

void TVarStatisticsDlg::ChartBtnClick() {
  const auto& chart = variableStatisticsCharts().chartCrosstab;
  // crossTable_ never holds totals, even when the grid shows them.
  if (!chart || crossTable_.empty()) return;
  chart(crossTable_, DisplayList->currentText(), VList2->currentText());
}

// Copies the grid as shown, totals included, with its column widths. page.cell takes the column
// first. The heading row is bold; body cells in column 0 get alignment 1 and all other cells get
// 2. A storage error is shown rather than passed on.
void TVarStatisticsDlg::saveToReport(QTableWidget* grid, const QString& title) {
  const std::vector<QStringList> table = gridTable(grid);
  if (table.empty()) return;
  ReportGrid page(int(table.front().size()), int(table.size()));
  for (int c = 0; c < page.colCount(); ++c) {
    page.setColumnWidth(c, grid->columnWidth(c));
    for (int r = 0; r < page.rowCount(); ++r) {
      ReportGridCell& cell = page.cell(c, r);
      cell.text = table[size_t(r)].value(c);
      cell.alignment = r == 0 ? 2 : c == 0 ? 1 : 2;
      cell.bold = r == 0;
    }
  }
  try {
    reportStores().AddGridPage(title, QString(), false, page);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// With a selection, the bounding rectangle of all selected ranges is copied, so cells between two
// separate selections come too; no selection gives an empty text. Columns are joined with tabs and
// rows with newlines.
QString TVarStatisticsDlg::GridText(const QTableWidget* grid, bool selectionOnly,
                                    bool withHeaders) {
  int top = 0, left = 0, bottom = grid->rowCount() - 1, right = grid->columnCount() - 1;
  if (selectionOnly) {
    const QList<QTableWidgetSelectionRange> ranges = grid->selectedRanges();
    if (ranges.isEmpty()) return QString();
    top = ranges.first().topRow();
    bottom = ranges.first().bottomRow();
    left = ranges.first().leftColumn();
    right = ranges.first().rightColumn();
    for (const auto& r : ranges) {
      top = std::min(top, r.topRow());
      bottom = std::max(bottom, r.bottomRow());
      left = std::min(left, r.leftColumn());
      right = std::max(right, r.rightColumn());
    }
  }
  QStringList lines;
  if (withHeaders) {
    QStringList head;
    for (int c = left; c <= right; ++c)
      head << (grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString());
    lines << head.join(u'\t');
  }
  for (int r = top; r <= bottom; ++r) {
    QStringList row;
    for (int c = left; c <= right; ++c)
      row << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    lines << row.join(u'\t');
  }
  return lines.join(u'\n');
}

// The variable is stored where FormActivate looks for it. The dialog runs modally, and its
// destructor stores the remembered choices when exec returns.
void RunVariableStatistics(const QString& variable) {
  lastFrequencies().variable = variable;
  TVarStatisticsDlg dialog(DataDlg());
  dialog.exec();
}

}  // namespace vx
