/*
 * Builds and drives the crosstabulation window: a tool bar of choices, a three-pane splitter
 * (dictionaries drop panel, grid, comparison panel) and the grid menu. Handlers for the choices
 * end in RunCrosstabTable, which gives choices() and source() to the shared crosstab() object.
 * showTable then copies its grid into the QTableWidget and refreshes buttons, value filter and
 * charts. Optional features are std::function hooks in crosstabWindowHooks(), crosstabHooks() and
 * addWordsHooks(); an absent hook disables or skips its feature. The window sets its run hooks on
 * construction and clears them on destruction.
 */
#include "crosstab/CrosstabFrm.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDrag>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

#include "crosstab/ChooseIndepFrm.h"
#include "crosstab/Crosstab.h"
#include "crosstab/CrosstabEngineSource.h"
#include "crosstab/TopWordFrm.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ExclusionEdits.h"
#include "run/RunState.h"
#include "services/ControlLayoutFrm.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/RotatedHeaderFrm.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// A QPointer, so CrosstabDlg() yields null once the window is destroyed.
QPointer<TCrosstabDlg>& instance() {
  static QPointer<TCrosstabDlg> dialog;
  return dialog;
}

QToolButton* toolButton(QWidget* parent, QLayout* layout, const char* name, const QString& text,
                        const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(text);
  b->setToolTip(hint);
  layout->addWidget(b);
  return b;
}

// A list that tells its window before it drops down, and whether Ctrl was held
// by the click or key that opened it.
class DropDownBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void(bool ctrl)> dropDown;

 protected:
  // ctrl_ is set only while the base handler runs, which may open the popup; showPopup then knows
  // whether Ctrl was held for this press.
  void mousePressEvent(QMouseEvent* e) override {
    ctrl_ = e->modifiers().testFlag(Qt::ControlModifier);
    QComboBox::mousePressEvent(e);
    ctrl_ = false;
  }
  void keyPressEvent(QKeyEvent* e) override {
    ctrl_ = e->modifiers().testFlag(Qt::ControlModifier);
    QComboBox::keyPressEvent(e);
    ctrl_ = false;
  }
  void showPopup() override {
    // The live modifiers are read as well, for popups opened outside these two handlers.
    if (dropDown)
      dropDown(ctrl_ || QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    QComboBox::showPopup();
  }

 private:
  bool ctrl_ = false;
};

// Cells of the first column sort as text without regard to case, the others as
// numbers with any "%" ignored.
class CrossCell : public QTableWidgetItem {
 public:
  using QTableWidgetItem::QTableWidgetItem;
  bool operator<(const QTableWidgetItem& other) const override {
    if (column() == 0) return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    const auto number = [](QString t) {
      t.remove(QLatin1Char('%'));
      bool ok = false;
      const double v = t.trimmed().toDouble(&ok);
      // Text that does not parse sorts as minus infinity, below every number, so empty cells come
      // first in ascending order.
      return ok ? v : -std::numeric_limits<double>::infinity();
    };
    return number(text()) < number(other.text());
  }
};

// Entries naming no variable ("<other keywords>", "<cases number>") in navy.
void markOwnEntries(QComboBox* box) {
  // Any entry containing '<' is coloured, not only the two named in the comment.
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).contains(QLatin1Char('<')))
      box->setItemData(i, QBrush(QColor(0x00, 0x00, 0x80)), Qt::ForegroundRole);
}

// An existing box, such as a DropDownBox, can be passed in to get the label and name; otherwise a
// plain QComboBox is made. The label is the box's buddy, so its mnemonic focuses the box.
QComboBox* comboBox(QWidget* parent, QLayout* layout, const char* name, const QString& label,
                    QLabel** labelOut = nullptr, QComboBox* box = nullptr) {
  auto* l = new QLabel(label, parent);
  auto* c = box ? box : new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  l->setBuddy(c);
  layout->addWidget(l);
  layout->addWidget(c);
  if (labelOut) *labelOut = l;
  return c;
}

}  // namespace

TCrosstabDlg* CrosstabDlg() { return instance(); }

CrosstabWindowHooks& crosstabWindowHooks() {
  static CrosstabWindowHooks hooks;
  return hooks;
}

TCrosstabDlg::TCrosstabDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CrosstabDlg"));
  setWindowTitle(tr("Crosstabulation"));
  // Registering here makes CrosstabDlg() return this window.
  instance() = this;
  // showModal can be replaced; by default it runs the dialog with exec.
  showModal = [](QDialog& d) { return d.exec(); };

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  CrosstabBar = new QWidget(this);
  CrosstabBar->setObjectName(QStringLiteral("CrosstabBar"));
  auto* bar = new QHBoxLayout(CrosstabBar);
  bar->setContentsMargins(4, 2, 4, 2);
  Recount2 = toolButton(CrosstabBar, bar, "Recount2", tr("Recompute"), tr("Recompute statistics"));
  ChartRow = toolButton(CrosstabBar, bar, "ChartRow", tr("Chart"), tr("Chart selected rows"));
  PCOChart = toolButton(CrosstabBar, bar, "PCOChart", tr("CA"), tr("Correspondence plot"));
  HeatBtn = toolButton(CrosstabBar, bar, "HeatBtn", tr("Heatmap"), tr("Clustering and heatmap"));
  CGrid = toolButton(CrosstabBar, bar, "CGrid", tr("Lines"), tr("Guidelines"));
  CGrid->setCheckable(true);
  BubbleBtn = toolButton(CrosstabBar, bar, "BubbleBtn", tr("Bubble"), tr("Bubble plot"));
  isVertical = toolButton(CrosstabBar, bar, "isVertical", tr("Vertical"), tr("Vertical labels"));
  isVertical->setCheckable(true);
  CrossMenu =
      toolButton(CrosstabBar, bar, "CrossMenu", tr("Lists"), tr("Add to / remove from a list"));
  MappingBtn2 = toolButton(CrosstabBar, bar, "MappingBtn2", tr("Map"), tr("Map selected items"));
  TopWordsBtn = toolButton(CrosstabBar, bar, "TopWordsBtn", tr("Deviation"), tr("Deviation Table"));
  CrossWith = comboBox(CrosstabBar, bar, "CrossWith", tr("W&ith:"));
  auto* displayBox = new DropDownBox(CrosstabBar);
  // The Display list is rebuilt on every drop-down; holding Ctrl adds the residual entries.
  displayBox->dropDown = [this](bool ctrl) { DisplayStatDropDown(ctrl); };
  DisplayStat = comboBox(CrosstabBar, bar, "DisplayStat", tr("Displ&ay:"), nullptr, displayBox);
  auto* sortBox = new DropDownBox(CrosstabBar);
  // The sort list is rebuilt on every drop-down, with or without statistic entries.
  sortBox->dropDown = [this](bool) { SortTableListDropDown(); };
  SortTableList = comboBox(CrosstabBar, bar, "SortTableList", tr("Sort &by:"), nullptr, sortBox);
  StatType = comboBox(CrosstabBar, bar, "StatType", tr("&Statistic:"), &StatLabel);
  ProbabilityLabel = new QLabel(tr("Probability:"), CrosstabBar);
  bar->addWidget(ProbabilityLabel);
  OneTail = new QRadioButton(tr("&1 tail"), CrosstabBar);
  OneTail->setObjectName(QStringLiteral("OneTail"));
  TwoTails = new QRadioButton(tr("&2 tails"), CrosstabBar);
  TwoTails->setObjectName(QStringLiteral("TwoTails"));
  TwoTails->setChecked(true);
  bar->addWidget(OneTail);
  bar->addWidget(TwoTails);
  FreqPanel = new QWidget(CrosstabBar);
  FreqPanel->setObjectName(QStringLiteral("FreqPanel"));
  auto* freq = new QHBoxLayout(FreqPanel);
  freq->setContentsMargins(0, 0, 0, 0);
  freq->addWidget(new QLabel(tr("Frequency:"), FreqPanel));
  AbsFreq = new QRadioButton(tr("Absolute"), FreqPanel);
  AbsFreq->setObjectName(QStringLiteral("AbsFreq"));
  AbsFreq->setChecked(true);
  RelFreq = new QRadioButton(tr("Relative"), FreqPanel);
  RelFreq->setObjectName(QStringLiteral("RelFreq"));
  freq->addWidget(AbsFreq);
  freq->addWidget(RelFreq);
  bar->addWidget(FreqPanel);
  CrossWhat = comboBox(CrosstabBar, bar, "CrossWhat", tr("&Tabulate:"));
  CrossWhat->addItems({tr("Total Frequency"), tr("Case Occurrence")});
  DistanceList = comboBox(CrosstabBar, bar, "DistanceList", tr("Distance:"), &DistanceLabel);
  DistanceList->addItems({tr("Case"), tr("Document"), tr("Paragraph"), tr("Sentence")});
  SaveCrossBtn = toolButton(CrosstabBar, bar, "SaveCrossBtn", tr("Save"), tr("Save crosstab"));
  PrintCrossBtn = toolButton(CrosstabBar, bar, "PrintCrossBtn", tr("Print"), tr("Print crosstab"));
  Keep2 = toolButton(CrosstabBar, bar, "Keep2", tr("Report"),
                     tr("Append table to report") + QLatin1Char('\n') +
                         tr("Press SHIFT key to edit/enter description"));
  // Starts hidden. BigCrosstab shows it with a caption, and while it shows the handlers that test
  // runButtonShown() skip recomputing.
  RunCrosstab = new QPushButton(CrosstabBar);
  RunCrosstab->setObjectName(QStringLiteral("RunCrosstab"));
  RunCrosstab->setVisible(false);
  bar->addWidget(RunCrosstab);
  bar->addStretch(1);
  outer->addWidget(ScrollingBar(CrosstabBar, this));

  GridSplitter = new QSplitter(Qt::Horizontal, this);
  GridSplitter->setObjectName(QStringLiteral("GridSplitter"));
  // Panes cannot collapse to zero; both side panels also keep at least kCollapsedSidePanel pixels.
  GridSplitter->setChildrenCollapsible(false);
  outer->addWidget(GridSplitter, 1);

  // The host of the dictionaries drop panel, left of the grid.
  DropPanel2 = new QWidget(GridSplitter);
  DropPanel2->setObjectName(QStringLiteral("DropPanel2"));
  DropPanel2->setMinimumWidth(kCollapsedSidePanel);
  auto* drop = new QVBoxLayout(DropPanel2);
  drop->setContentsMargins(0, 0, 0, 0);
  OpenDropPanelBtn = new QPushButton(QStringLiteral("\u00bb"), DropPanel2);
  OpenDropPanelBtn->setObjectName(QStringLiteral("OpenDropPanelBtn"));
  OpenDropPanelBtn->setFixedWidth(kCollapsedSidePanel - 2);
  drop->addWidget(OpenDropPanelBtn);
  // The label takes the height so that a docked panel gets it when the label hides.
  drop->addWidget(new QLabel(tr("Dictionaries"), DropPanel2), 1, Qt::AlignTop);
  GridSplitter->addWidget(DropPanel2);

  CrossGrid = new QTableWidget(GridSplitter);
  CrossGrid->setObjectName(QStringLiteral("CrossGrid"));
  // Headings turn bottom to top while "Vertical labels" is down.
  CrossGrid->setHorizontalHeader(new RotatedHeaderView(CrossGrid));
  CrossGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CrossGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  CrossGrid->verticalHeader()->setVisible(false);
  CrossGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // The viewport filter drives the row drag, the grid filter catches Ctrl+Delete and the bar
  // filter the double click; see eventFilter.
  CrossGrid->viewport()->installEventFilter(this);
  CrossGrid->installEventFilter(this);
  CrosstabBar->installEventFilter(this);
  GridSplitter->addWidget(CrossGrid);

  // The comparison charts of the selected rows and their value filter.
  RightPanel = new QWidget(GridSplitter);
  RightPanel->setObjectName(QStringLiteral("RightPanel"));
  RightPanel->setMinimumWidth(kCollapsedSidePanel);
  auto* right = new QVBoxLayout(RightPanel);
  right->setContentsMargins(0, 0, 0, 0);
  auto* rightBar = new QHBoxLayout;
  ExpandRightBtn = new QPushButton(QStringLiteral("\u00ab"), RightPanel);
  ExpandRightBtn->setObjectName(QStringLiteral("ExpandRightBtn"));
  ExpandRightBtn->setFixedWidth(kCollapsedSidePanel - 2);
  CollapseRightBtn = new QPushButton(QStringLiteral("\u00bb"), RightPanel);
  CollapseRightBtn->setObjectName(QStringLiteral("CollapseRightBtn"));
  CollapseRightBtn->setFixedWidth(kCollapsedSidePanel - 2);
  rightBar->addWidget(ExpandRightBtn);
  rightBar->addWidget(CollapseRightBtn);
  rightBar->addStretch(1);
  right->addLayout(rightBar);
  CrossComparison = new QWidget(RightPanel);
  CrossComparison->setObjectName(QStringLiteral("CrossComparison"));
  auto* comparison = new QVBoxLayout(CrossComparison);
  comparison->setContentsMargins(2, 2, 2, 2);
  auto* filter = new QHBoxLayout;
  ValueListLabel = new QLabel(tr("Filter:"), CrossComparison);
  ValueList = new QComboBox(CrossComparison);
  ValueList->setObjectName(QStringLiteral("ValueList"));
  filter->addWidget(ValueListLabel);
  filter->addWidget(ValueList, 1);
  comparison->addLayout(filter);
  comparison->addStretch(1);
  right->addWidget(CrossComparison, 1);
  GridSplitter->addWidget(RightPanel);
  // Only the grid, index 1, takes extra width when the window grows.
  GridSplitter->setStretchFactor(1, 1);
  // Index 0 is the drop panel, 1 the grid and 2 the right panel; every size routine below relies
  // on this order.
  GridSplitter->setSizes({keptDropWidth_, 600, keptRightWidth_});
  ExpandRightBtn->setVisible(false);
  // Until a chart panel exists the comparison stays closed.
  if (!crosstabWindowHooks().displayCharts) {
    CrossComparison->setVisible(false);
    ExpandRightBtn->setVisible(false);
  }

  // The grid menu.
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  // Writes the new action into the member passed by reference, so each QAction member is set
  // before the connects below use it.
  const auto item = [this](QMenu* menu, QAction*& action, const char* name, const QString& text) {
    action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
  };
  item(PopupMenu2, ToExclusionList1, "ToExclusionList1", tr("To exclusion list"));
  item(PopupMenu2, ToCategorization1, "ToCategorization1", tr("To categorization dictionary..."));
  item(PopupMenu2, DragDropEditor1, "DragDropEditor1", tr("Drag and drop editor..."));
  item(PopupMenu2, RemoveFromCategorization1, "RemoveFromCategorization1",
       tr("Remove from categorization list"));
  PopupMenu2->addSeparator();
  item(PopupMenu2, KeyWordInContext1, "KeyWordInContext1", tr("Key-Word-In-Context"));
  item(PopupMenu2, KeywordRetrieval1, "KeywordRetrieval1", tr("Keyword retrieval..."));
  item(PopupMenu2, ChartSelectedRows1, "ChartSelectedRows1", tr("Chart selected rows..."));
  item(PopupMenu2, RemoveTemporarily1, "RemoveTemporarily1", tr("Remove temporarily"));
  PopupMenu2->addSeparator();
  CopyToClipboard1 = PopupMenu2->addMenu(tr("Copy to clipboard"));
  CopyToClipboard1->setObjectName(QStringLiteral("CopyToClipboard1"));
  item(CopyToClipboard1, TableAsText1, "TableAsText1", tr("Table as text"));
  item(CopyToClipboard1, TableAsHtml1, "TableAsHtml1", tr("Table as HTML"));
  item(CopyToClipboard1, TableAsBitmap1, "TableAsBitmap1", tr("Table as bitmap"));
  item(CopyToClipboard1, SelectedRows1, "SelectedRows1", tr("Selected rows"));
  item(PopupMenu2, Find1, "Find1", tr("Find..."));
  NumberOfDecimals1 = PopupMenu2->addMenu(tr("Number of decimals"));
  NumberOfDecimals1->setObjectName(QStringLiteral("NumberOfDecimals1"));
  // Actions for 0 to 3 decimals, checked in PopupMenu2Popup against the current percent decimals.
  for (int d = 0; d <= 3; ++d) {
    QAction* a = NumberOfDecimals1->addAction(QString::number(d));
    a->setObjectName(QStringLiteral("Decimals%1").arg(d));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, d] { AdjustNbDec(d); });
  }
  item(PopupMenu2, DictionaryPanel1, "DictionaryPanel1", tr("Dictionary panel"));
  DictionaryPanel1->setCheckable(true);
  DictionaryPanel1->setChecked(true);

  // The bubble plot joins its button when it exists.
  BubbleBtn->setVisible(false);

  DisplayStat->addItems(DisplayStatEntries(false, false));
  SortTableList->addItems(SortTableEntries(false));
  SortTableList->setCurrentIndex(1);  // "Keyword frequency"
  CrossWith->addItems({kOtherKeywords, kCasesNumber});
  markOwnEntries(CrossWith);
  // With only the two own entries, index 1 is kCasesNumber.
  CrossWith->setCurrentIndex(1);
  ResetStatType();

  connect(Recount2, &QToolButton::clicked, this, [this] {
    if (recount) recount();
  });
  connect(CGrid, &QToolButton::toggled, this, [this](bool on) {
    CrossGrid->setAlternatingRowColors(on);
    // Guidelines: selected rows and the current cell in one blue.
    CrossGrid->setStyleSheet(on ? QStringLiteral("QTableWidget::item:selected { background: "
                                                 "#7297D6; color: white; }")
                                : QString());
  });
  connect(isVertical, &QToolButton::toggled, this, [this] { isVerticalClick(); });
  connect(RunCrosstab, &QPushButton::clicked, this, [this] { RunCrosstabClick(); });
  connect(CrossWith, &QComboBox::activated, this, [this] { CrossWithChange(); });
  connect(DistanceList, &QComboBox::activated, this, [this] { CrossWithChange(); });
  connect(DisplayStat, &QComboBox::activated, this, [this] { DisplayStatChange(); });
  connect(SortTableList, &QComboBox::activated, this, [this] { SortTableListChange(); });
  connect(StatType, &QComboBox::activated, this, [this] { StatTypeChange(); });
  connect(CrossWhat, &QComboBox::activated, this, [this] { CrossWhatChange(); });
  connect(OneTail, &QRadioButton::clicked, this, [this] { OneTailClick(); });
  connect(TwoTails, &QRadioButton::clicked, this, [this] { TwoTailsClick(); });
  connect(AbsFreq, &QRadioButton::clicked, this, [this] { FreqClick(); });
  connect(RelFreq, &QRadioButton::clicked, this, [this] { FreqClick(); });
  connect(ChartRow, &QToolButton::clicked, this, [this] { ChartRowClick(); });
  connect(PCOChart, &QToolButton::clicked, this, [this] { PCOChartClick(); });
  connect(HeatBtn, &QToolButton::clicked, this, [this] { HeatBtnClick(); });
  connect(MappingBtn2, &QToolButton::clicked, this, [this] { MappingBtn2Click(); });
  connect(TopWordsBtn, &QToolButton::clicked, this, [this] { TopWordsBtnClick(); });
  connect(SaveCrossBtn, &QToolButton::clicked, this, [this] { SaveCrossBtnClick(); });
  connect(PrintCrossBtn, &QToolButton::clicked, this, [this] { PrintCrossBtnClick(); });
  connect(Keep2, &QToolButton::clicked, this, [this] { Keep2Click(); });
  connect(CrossMenu, &QToolButton::clicked, this, [this] {
    // The menu states are set before popping up; aboutToShow sets them again.
    PopupMenu2Popup();
    PopupMenu2->popup(CrossMenu->mapToGlobal(QPoint(0, CrossMenu->height())));
  });
  connect(CrossGrid, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
    PopupMenu2Popup();
    PopupMenu2->popup(CrossGrid->viewport()->mapToGlobal(p));
  });
  connect(PopupMenu2, &QMenu::aboutToShow, this, [this] { PopupMenu2Popup(); });
  connect(ToExclusionList1, &QAction::triggered, this, [this] { ToExclusionListClick(); });
  connect(ToCategorization1, &QAction::triggered, this, [this] { ToCategorizationClick(); });
  connect(DragDropEditor1, &QAction::triggered, this, [] {
    if (crosstabWindowHooks().dragDropEditor) crosstabWindowHooks().dragDropEditor();
  });
  connect(RemoveFromCategorization1, &QAction::triggered, this,
          [this] { RemoveFromCategorizationClick(); });
  connect(KeyWordInContext1, &QAction::triggered, this, [this] { KeyWordInContextClick(); });
  connect(KeywordRetrieval1, &QAction::triggered, this, [this] { KeywordRetrievalClick(); });
  connect(ChartSelectedRows1, &QAction::triggered, this, [this] { ChartRowClick(); });
  connect(RemoveTemporarily1, &QAction::triggered, this, [this] { RemoveTemporarilyClick(); });
  connect(TableAsText1, &QAction::triggered, this, [this] { CopyClick(0); });
  connect(TableAsHtml1, &QAction::triggered, this, [this] { CopyClick(1); });
  connect(TableAsBitmap1, &QAction::triggered, this, [this] { CopyClick(2); });
  connect(SelectedRows1, &QAction::triggered, this, [this] { CopyClick(3); });
  connect(Find1, &QAction::triggered, this, [this] {
    if (crosstabWindowHooks().findInGrid) crosstabWindowHooks().findInGrid(CrossGrid);
  });
  connect(DictionaryPanel1, &QAction::toggled, this, [this](bool on) { SetCrosstabDropPanel(on); });
  connect(CrossGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
    // Clicking the same header again reverses the order, and a new column starts ascending. The
    // sort list turns grey while the grid order no longer follows it.
    sortAscending_ = sortedColumn_ == c ? !sortAscending_ : true;
    sortedColumn_ = c;
    CrossGrid->sortItems(c, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (CrossGrid->rowCount() > 0) CrossGrid->setCurrentCell(0, 0);
    SortTableList->setStyleSheet(QStringLiteral("color: #808080"));
  });
  connect(CrossGrid, &QTableWidget::itemSelectionChanged, this,
          [this] { CrossGridSelectionChanged(); });
  connect(ValueList, &QComboBox::activated, this, [this] { ValueListChange(); });
  // After any drag of a splitter handle both side panels apply their width rules.
  connect(GridSplitter, &QSplitter::splitterMoved, this, [this] {
    RightPanelResize();
    DropPanelResize();
  });
  connect(CollapseRightBtn, &QPushButton::clicked, this, [this] { CollapseRightPanel(); });
  connect(ExpandRightBtn, &QPushButton::clicked, this, [this] { ExpandRightPanel(); });
  connect(OpenDropPanelBtn, &QPushButton::clicked, this, [this] {
    // Opening clears the user-closed flag, so DropPanelResize shows the dialog again.
    dropDialogClosed_ = false;
    QList<int> sizes = GridSplitter->sizes();
    const int wanted = std::max(keptDropWidth_, 150);
    // The panel gets its kept width, at least 150, taken from the grid, which keeps at least 50:
    // e.g. sizes 25 and 600 with kept 200 become 200 and 425.
    sizes[1] = std::max(50, sizes[1] - (wanted - sizes[0]));
    sizes[0] = wanted;
    GridSplitter->setSizes(sizes);
    DropPanelResize();
  });
  // execDrag can be replaced; by default the drag prefers a move and allows a copy.
  execDrag = [](QDrag& drag) { return drag.exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction); };
  showDeviationTable = [](QDialog& dialog) { dialog.exec(); };

  // The run reaches the window through its hooks.
  RunHooks& hooks = runHooks();
  // Run hooks: results marks invalidate the statistics, and the button check also marks results
  // pending so that the next PageShown recomputes.
  hooks.clearCrosstabResultMarks = [] { crosstab().StatisticsValid = false; };
  hooks.checkCrosstabButtons = [this] {
    resultsPending_ = true;
    CheckCrosstabButtons();
  };
  hooks.clearCrosstabIndependentChanged = [this] { variablesChanged_ = false; };
  hooks.crosstabStatisticTable = [this](int item, const QString& with) {
    return StatisticTable(item, with);
  };
  CheckCrosstabButtons();
}

// The hooks capture this, so they are cleared before the window goes.
TCrosstabDlg::~TCrosstabDlg() {
  RunHooks& hooks = runHooks();
  hooks.clearCrosstabResultMarks = nullptr;
  hooks.checkCrosstabButtons = nullptr;
  hooks.clearCrosstabIndependentChanged = nullptr;
  hooks.crosstabStatisticTable = nullptr;
}

CrosstabSource& TCrosstabDlg::source() const {
  // A set source_ overrides the engine's source.
  return source_ ? *source_ : static_cast<CrosstabSource&>(engineCrosstabSource());
}

// A hidden StatType counts as statistic 0 whatever its current index.
int TCrosstabDlg::statIndex() const { return StatType->isVisible() ? StatType->currentIndex() : 0; }

// Uses isHidden, so the answer does not depend on whether the window itself is on screen.
bool TCrosstabDlg::runButtonShown() const { return !RunCrosstab->isHidden(); }

CrosstabChoices TCrosstabDlg::choices() const {
  CrosstabChoices c;
  c.withText = CrossWith->currentText();
  c.withIndex = CrossWith->currentIndex();
  c.combineFirst = combineFirst_;
  c.combineSecond = combineSecond_;
  c.crossWhat = CrossWhat->currentIndex();
  c.distance = DistanceList->currentIndex();
  c.displayStat = DisplayStat->currentIndex();
  c.displayText = DisplayStat->currentText();
  c.statType = StatType->currentIndex();
  c.statVisible = !StatType->isHidden();
  c.twoTails = TwoTails->isChecked();
  c.relFreq = RelFreq->isChecked();
  const CrosstabHooks& h = crosstabHooks();
  // Without hooks, zero cells are off and percentages have 1 decimal.
  c.zeroCells = h.zeroCells ? h.zeroCells() : false;
  c.pctDecimals = h.percentDecimals ? h.percentDecimals() : 1;
  return c;
}

void TCrosstabDlg::setEntries(QComboBox* box, const QStringList& entries, int keepIndex) {
  // Signals are blocked, so refilling emits no change signals.
  const QSignalBlocker block(box);
  box->clear();
  box->addItems(entries);
  // A keepIndex outside the new entries falls back to 0, e.g. keeping 5 in a 3-entry list selects
  // 0.
  box->setCurrentIndex(keepIndex >= 0 && keepIndex < entries.size() ? keepIndex : 0);
}

// --- Lists -------------------------------------------------------------------------------------

void TCrosstabDlg::ResetIndepLists() {
  ProgramState& state = programState();
  QStringList names = state.ChosenIndependentVariables;
  const QString signature = names.join(QLatin1Char('\n'));
  const int documents = static_cast<int>(state.ChosenTextVariables.size());
  QStringList entries = CrossWithEntries(names, documents);
  // Combining needs the Combination of Variables dialog; without it the entry stays out.
  if (!crosstabHooks().chooseCombination) entries.removeAll(kCombineVariables);
  setEntries(CrossWith, entries, DefaultCrossWithIndex(entries));
  markOwnEntries(CrossWith);
  // A signature of "nil" counts as no earlier list, so that fill is no change. After that, a
  // different joined name list sets variablesChanged_, and CrossWithChange then recounts once.
  variablesChanged_ =
      variablesSignature_ != QLatin1String("nil") && variablesSignature_ != signature;
  variablesSignature_ = signature;
  // keptWithIndex_ is the With: index the buttons follow.
  keptWithIndex_ = CrossWith->currentIndex();
  resultsPending_ = true;
  ResetStatType();
  CheckCrosstabButtons();
}

void TCrosstabDlg::ResetStatType() {
  QStringList entries =
      StatTypeEntries(CrossWith->currentText(), programState().ChosenIndependentVariables);
  // Target specificity needs the "Target value" dialog; until it exists the entry stays out.
  if (!crosstabHooks().chooseTargetValue)
    entries.removeAll(QStringLiteral("Target specificity..."));
  setEntries(StatType, entries, StatType->currentIndex());
}

void TCrosstabDlg::DisplayStatDropDown(bool withResiduals) {
  const int k = CrossWith->currentIndex();
  // Occurrence entries are offered only when independent variables exist, With: is past its first
  // two entries and Case Occurrence is tabulated.
  const bool variableWithOccurrence = !programState().ChosenIndependentVariables.isEmpty() &&
                                      k > 1 && CrossWhat->currentIndex() == 1;
  // Once a Ctrl drop-down has added the residual entries, they stay in later rebuilds because
  // "Adjusted Residual" is found in the list.
  const bool residuals =
      withResiduals || DisplayStat->findText(QStringLiteral("Adjusted Residual")) >= 0;
  int index = DisplayStat->currentIndex();
  const QString text = DisplayStat->currentText();
  const QStringList entries = DisplayStatEntries(variableWithOccurrence, residuals);
  // Outside occurrence mode, a choice past index 4 that is not a residual resets to 0. The current
  // text is then looked up in the new list and wins over the index when found.
  if (!variableWithOccurrence && index > 4 && !text.contains(QLatin1String("Residual"))) index = 0;
  const int found = static_cast<int>(entries.indexOf(text));
  setEntries(DisplayStat, entries, found >= 0 ? found : index);
}

void TCrosstabDlg::SortTableListDropDown() {
  // Statistic sort entries need a statistic chosen and With: past index 0. Without them a choice
  // past index 3 drops to 0.
  const bool withStatistics = statIndex() > 0 && CrossWith->currentIndex() > 0;
  const int index = SortTableList->currentIndex();
  setEntries(SortTableList, SortTableEntries(withStatistics),
             !withStatistics && index > 3 ? 0 : index);
}

// --- Buttons -----------------------------------------------------------------------------------

void TCrosstabDlg::CheckCrosstabButtons() {
  // Visibility follows keptWithIndex_, the last applied With: index, not the combo's current
  // index: the distance choice for 0, statistics past 1.
  const int k = keptWithIndex_;
  const int stat = StatType->currentIndex();
  StatType->setVisible(k > 1);
  StatLabel->setVisible(k > 1);
  DistanceList->setVisible(k == 0);
  DistanceLabel->setVisible(k == 0);
  // The tail choice shows for statistics kStatTauA..kStatPearson.
  const bool ordinal = k > 1 && stat >= kStatTauA && stat <= kStatPearson;
  ProbabilityLabel->setVisible(ordinal);
  OneTail->setVisible(ordinal);
  TwoTails->setVisible(ordinal);
  // The frequency panel shows for statistics kStatF..kStatPearson, and only under Total Frequency.
  FreqPanel->setVisible(k > 1 && stat >= kStatF && stat <= kStatPearson &&
                        CrossWhat->currentIndex() == 0);
  // Vertical headings need a second row with a non-empty item.
  isVertical->setEnabled(CrossGrid->rowCount() > 1 && CrossGrid->item(1, 0) &&
                         !CrossGrid->item(1, 0)->text().isEmpty());
  RefreshCrossTabButtons();
}

void TCrosstabDlg::RefreshCrossTabButtons() {
  const CrosstabWindowHooks& h = crosstabWindowHooks();
  const int k = CrossWith->currentIndex();
  // Rows and columns counted with the heading row and the item column.
  const int rows = CrossGrid->rowCount() + 1;
  const int columns = crosstab().columnCount() + 1;
  // The table is ready when its first row has an item and the run button is not waiting; every
  // export and chart button needs this.
  const bool ready = CrossGrid->rowCount() > 0 && CrossGrid->item(0, 0) &&
                     !CrossGrid->item(0, 0)->text().isEmpty() && !runButtonShown();
  const bool chartRows = k > 1 && ready;
  // Correspondence needs With: other than index 1, at least two data rows (rows counts the heading
  // too) and the size limits; e.g. 2 grid rows give rows 3, which passes.
  const bool correspondence = k != 1 && rows <= 10'000 && columns <= 9'999 && rows > 2 && ready;
  ChartRow->setEnabled(chartRows && bool(h.showChart));
  PCOChart->setEnabled(correspondence && bool(h.showCorrespondence));
  // The heat map needs at least three data rows.
  HeatBtn->setEnabled(chartRows && rows > 3 && bool(h.showHeatMap));
  // The deviation table also needs correspondence, at most 200 columns, and no hook.
  TopWordsBtn->setEnabled(columns <= 200 && correspondence);
  MappingBtn2->setEnabled(chartRows && bool(h.showMap));
  CrossMenu->setEnabled(ready);
  SaveCrossBtn->setEnabled(ready && bool(h.saveGrid));
  PrintCrossBtn->setEnabled(ready && bool(h.printGrid));
  Keep2->setEnabled(ready && bool(h.reportGrid));
}

bool TCrosstabDlg::BigCrosstab() {
  CrosstabSource& s = source();
  const QString caption =
      Crosstab::bigTableCaption(choices(), s.rowItems().Count(), s.analysedCases().Count());
  // An empty caption means the table is computed at once; the caller then runs it.
  if (caption.isEmpty()) return false;
  // The grid becomes a blank 5 x 5, and the run button shows the caption, 40 pixels wider than its
  // text.
  CrossGrid->clear();
  CrossGrid->setRowCount(5);
  CrossGrid->setColumnCount(5);
  RunCrosstab->setText(caption);
  RunCrosstab->setFixedWidth(RunCrosstab->fontMetrics().horizontalAdvance(caption) + 40);
  RunCrosstab->setVisible(true);
  CheckCrosstabButtons();
  return true;
}

void TCrosstabDlg::RunCrosstabClick() {
  RunCrosstab->setVisible(false);
  // Hiding the button first lets SortTableListChange run the table.
  SortTableListChange();
}

// --- Computing and showing ---------------------------------------------------------------

void TCrosstabDlg::RunCrosstabTable() {
  Crosstab& x = crosstab();
  // A run already in progress is not started again.
  if (x.Busy) return;
  // The separator line is not a choice: the entry above it is.
  if (CrossWith->currentText() == kCrossWithSeparator)
    CrossWith->setCurrentIndex(CrossWith->currentIndex() - 1);
  RunCrosstab->setVisible(false);
  // The bar stays disabled and the cursor busy for the run, and the stop flag is reset before it
  // starts.
  CrosstabBar->setEnabled(false);
  interaction().setBusyCursor(true);
  stopFlag() = false;
  try {
    // The row items are sorted before the run.
    source().rowItems().SetSorted(true);
    x.run(source(), choices());
    x.sortRows(source(), SortTableList->currentText());
  } catch (const std::exception& e) {
    interaction().showErrorBox(QString::fromUtf8(e.what()));
  }
  interaction().setBusyCursor(false);
  CrosstabBar->setEnabled(true);
  resultsPending_ = false;
  showTable();
}

void TCrosstabDlg::ClearGrid() {
  // updating_ keeps selection changes from redrawing charts while the grid changes.
  updating_ = true;
  CrossGrid->clearContents();
  CrossGrid->setRowCount(0);
  updating_ = false;
  CheckCrosstabButtons();
}

void TCrosstabDlg::showTable() {
  const Crosstab& x = crosstab();
  updating_ = true;
  CrossGrid->clear();
  QFont font = CrossGrid->font();
  font.setItalic(false);
  CrossGrid->setFont(font);
  // -1 means no clicked sort column, so the print title uses the "Sort by" text.
  sortedColumn_ = -1;
  const int rows = static_cast<int>(x.grid.size());
  const int columns = rows > 0 ? static_cast<int>(x.grid.first().size()) : 0;
  // Grid row 0 holds the headings, so the widget gets one row fewer: grid row r goes to widget row
  // r-1.
  CrossGrid->setRowCount(std::max(0, rows - 1));
  CrossGrid->setColumnCount(columns);
  if (rows > 0) CrossGrid->setHorizontalHeaderLabels(x.grid.first());
  // Rows shorter than the first leave their last cells empty.
  for (int r = 1; r < rows; ++r)
    for (int c = 0; c < columns && c < x.grid[r].size(); ++c) {
      auto* item = new CrossCell(x.grid[r][c]);
      item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
      if (c == 0) {
        // Categories of the model bold, words italic.
        QFont font = CrossGrid->font();
        (IsActiveModelCategory(x.grid[r][0]) ? font.setBold(true) : font.setItalic(true));
        item->setFont(font);
      }
      CrossGrid->setItem(r - 1, c, item);
    }
  updating_ = false;
  sizeColumns();
  isVerticalClick();
  // A categorized table without words has nothing to drop on the dictionaries.
  const TextProcessingSettings& t = textSettings();
  // With categorization on and no forced words (ForceInclude 0), the drop panel closes.
  if (t.CategorizationActive && t.ForceInclude == 0 && !DropPanel2->isHidden())
    SetCrosstabDropPanel(false);
  CheckCrosstabButtons();
  fillValueList();
  // Selecting the first row happens after updating_ is cleared, so DisplayCharts has a selection
  // to chart.
  if (CrossGrid->rowCount() > 0) CrossGrid->selectRow(0);
  DisplayCharts();
}

void TCrosstabDlg::sizeColumns() {
  const QFontMetrics metrics = CrossGrid->fontMetrics();
  // The statistic columns are the last statisticColumns columns.
  const int statisticStart = CrossGrid->columnCount() - crosstab().statisticColumns;
  for (int c = 0; c < CrossGrid->columnCount(); ++c) {
    if (c == 0) {
      CrossGrid->resizeColumnToContents(0);
      // The item column fits its content plus 4, at most 300 pixels.
      CrossGrid->setColumnWidth(0, std::min(CrossGrid->columnWidth(0) + 4, 300));
    } else if (c < statisticStart) {
      const QTableWidgetItem* heading = CrossGrid->horizontalHeaderItem(c);
      const int width = heading ? metrics.horizontalAdvance(heading->text()) + 4 : 0;
      // Value columns are as wide as their heading text plus 4, at least 50; statistic columns fit
      // their content.
      CrossGrid->setColumnWidth(c, std::max(width, 50));
    } else {
      CrossGrid->resizeColumnToContents(c);
    }
  }
}

void TCrosstabDlg::isVerticalClick() { SetRotatedHeadings(CrossGrid, isVertical->isChecked()); }

// --- Handlers ----------------------------------------------------------------------------

void TCrosstabDlg::SortTableListChange() {
  // Clearing the stylesheet undoes the grey set after a header click sorted the grid.
  SortTableList->setStyleSheet(QString());
  if (runButtonShown()) return;
  RunCrosstabTable();
}

void TCrosstabDlg::DisplayStatChange() {
  SortTableList->setStyleSheet(QString());
  if (runButtonShown()) return;
  RunCrosstabTable();
}

void TCrosstabDlg::StatTypeChange() {
  Crosstab& x = crosstab();
  // The statistics are marked stale before any target is chosen.
  x.StatisticsValid = false;
  // The target dialog opens only for "Target specificity..." and only with its hook; any other
  // choice clears the target column.
  if (StatType->currentText() == QLatin1String("Target specificity...") &&
      crosstabHooks().chooseTargetValue) {
    ChooseTargetValue();
  } else {
    x.targetColumn = -1;
  }
  SortTableListDropDown();
  CheckCrosstabButtons();
  if (!runButtonShown()) RunCrosstabTable();
}

void TCrosstabDlg::ChooseTargetValue() {
  Crosstab& x = crosstab();
  // The values are the table's columns: made first when no table was run yet.
  if (x.columnCount() == 0 || x.grid.isEmpty()) {
    x.targetColumn = -1;
    RunCrosstabTable();
  }
  QStringList values;
  // The headings of columns 1..columnCount become the values; picking position p means column p
  // with heading values[p-1].
  if (!x.grid.isEmpty())
    for (int c = 1; c <= x.columnCount() && c < x.grid.first().size(); ++c)
      values << x.grid.first()[c];
  // A kept target whose column still carries its value is not asked again.
  if (x.targetColumn > 0 && x.targetColumn <= values.size() &&
      values[x.targetColumn - 1] == x.targetValue)
    return;
  // A position outside 1..values.size(), as on a cancel, clears the target and returns StatType to
  // entry 0 without firing its handler.
  const int position = crosstabHooks().chooseTargetValue(CrossWith->currentText(), values);
  if (position < 1 || position > values.size()) {
    x.targetColumn = -1;
    x.targetValue.clear();
    const QSignalBlocker block(StatType);
    StatType->setCurrentIndex(0);
    return;
  }
  x.targetColumn = position;
  x.targetValue = values[position - 1];
}

void TCrosstabDlg::OneTailClick() {
  // The keys hold the one-tailed probabilities: only the column is drawn again.
  if (crosstab().StatisticsValid) RunCrosstabTable();
}

void TCrosstabDlg::TwoTailsClick() { OneTailClick(); }

void TCrosstabDlg::FreqClick() {
  // The frequency choice reruns through StatTypeChange only while the statistics are valid.
  if (crosstab().StatisticsValid) StatTypeChange();
}

void TCrosstabDlg::CrossWhatChange() {
  if (runButtonShown()) return;
  // Under Total Frequency, a display past index 3 that is not a residual falls back to 0 before
  // the list is rebuilt.
  if (CrossWhat->currentIndex() == 0 && DisplayStat->currentIndex() > 3 &&
      !DisplayStat->currentText().contains(QLatin1String("Residual")))
    DisplayStat->setCurrentIndex(0);
  crosstab().StatisticsValid = false;
  DisplayStatDropDown();
  SortTableListChange();
  CheckCrosstabButtons();
  CrossGrid->setFocus();
}

void TCrosstabDlg::CrossWithChange() {
  Crosstab& x = crosstab();
  // Every change of With: clears the target column.
  x.targetColumn = -1;
  const QString text = CrossWith->currentText();
  if (text == kCrossWithSeparator) {
    CrossWith->setCurrentIndex(CrossWith->currentIndex() - 1);
    return;
  }
  // After the chooser, a cancel selects the default entry again. Either way the code goes on with
  // the remaining steps, since text still holds the old entry.
  if (text == kSelectVariables) {
    TChooseIndepDlg dialog(this);
    // The dialog can rebuild these lists and reprocess the documents through these callbacks.
    dialog.reset = [this] { ResetIndepLists(); };
    dialog.rerun = [] {
      if (crosstabHooks().processDocuments) crosstabHooks().processDocuments();
    };
    if (showModal(dialog) != QDialog::Accepted) {
      QStringList entries;
      for (int i = 0; i < CrossWith->count(); ++i) entries << CrossWith->itemText(i);
      CrossWith->setCurrentIndex(DefaultCrossWithIndex(entries));
    }
  }
  if (text == kCombineVariables) {
    QString first, second;
    const CrosstabHooks& h = crosstabHooks();
    // Without the combination hook, or on a cancel, With: returns to the last applied index and
    // nothing runs.
    if (!h.chooseCombination ||
        !h.chooseCombination(programState().ChosenIndependentVariables, first, second)) {
      CrossWith->setCurrentIndex(keptWithIndex_);
      return;
    }
    combineFirst_ = first;
    combineSecond_ = second;
  }
  ResetStatType();
  // A changed variable list is recounted once before the table.
  if (variablesChanged_) {
    if (recount) recount();
    variablesChanged_ = false;
  }
  keptWithIndex_ = CrossWith->currentIndex();
  // With: entries 0 and 1 allow no display past index 3.
  if (keptWithIndex_ < 2 && DisplayStat->currentIndex() > 3) DisplayStat->setCurrentIndex(0);
  DisplayStatDropDown();
  SortTableListDropDown();
  x.StatisticsValid = false;
  // Pending events are processed before a run that may take long.
  interaction().processEvents();
  if (BigCrosstab()) return;
  RunCrosstabTable();
}

void TCrosstabDlg::PageShown() {
  const QString signature = programState().ChosenIndependentVariables.join(QLatin1Char('\n'));
  // The lists are rebuilt when only the two own entries exist or the chosen variables changed. The
  // table is computed only when results are pending.
  if (CrossWith->count() <= 2 || signature != variablesSignature_) ResetIndepLists();
  if (!resultsPending_) return;
  keptWithIndex_ = CrossWith->currentIndex();
  if (BigCrosstab()) return;
  RunCrosstabTable();
}

QList<QStringList> TCrosstabDlg::StatisticTable(int statisticItem, const QString& crossWith) {
  // A table for another variable and statistic with the display forced to Count, computed into a
  // scratch Crosstab.
  CrosstabChoices c = choices();
  c.withText = crossWith;
  c.withIndex = 2;
  c.statType = statisticItem;
  c.statVisible = true;
  c.displayStat = 0;
  c.displayText = QStringLiteral("Count");
  // The window's own table and keys stay as they were.
  Crosstab scratch;
  scratch.DateGrouping = crosstab().DateGrouping;
  FastStringList& items = source().rowItems();
  QHash<QString, std::pair<double, double>> kept;
  // The run writes fields 3 and 4 of each row item, so they are saved by item text and put back
  // afterwards.
  for (int i = 0; i < items.Count(); ++i)
    kept.insert(items[i], {items.GetValue(i, 3), items.GetValue(i, 4)});
  scratch.run(source(), c);
  for (int i = 0; i < items.Count(); ++i) {
    // An item missing from the saved map is written back as zeros.
    const auto k = kept.value(items[i]);
    items.SetValue(i, 3, k.first);
    items.SetValue(i, 4, k.second);
  }
  // The heading row is dropped.
  return scratch.grid.mid(1);
}

// --- Grid actions --------------------------------------------------------------------------

QList<int> TCrosstabDlg::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex& i : CrossGrid->selectionModel()->selectedRows()) rows << i.row();
  // Ascending, whatever order the selection was made in.
  std::sort(rows.begin(), rows.end());
  return rows;
}

QStringList TCrosstabDlg::SelectedItems() const {
  QStringList items;
  // Rows with a missing or empty item are skipped, so the count can be less than the selection.
  for (int r : SelectedRows())
    if (const QTableWidgetItem* cell = CrossGrid->item(r, 0); cell && !cell->text().isEmpty())
      items << cell->text();
  return items;
}

CrosstabMenuInputs TCrosstabDlg::MenuInputs() const {
  const CrosstabWindowHooks& h = crosstabWindowHooks();
  const TextProcessingSettings& t = textSettings();
  const ModelInformation& info = currentModel().info;
  CrosstabMenuInputs in;
  const QStringList items = SelectedItems();
  in.selectedRows = static_cast<int>(items.size());
  // One selected category is enough to mark the whole selection.
  for (const QString& item : items) in.categorySelected |= IsActiveModelCategory(item);
  in.lockExclusion = info.lock(ModelLock::Exclusion);
  in.lockInclusion = info.lock(ModelLock::Inclusion);
  // Without a canEditModel hook, editing is allowed.
  in.canEditModel = !h.canEditModel || h.canEditModel();
  in.categorizationActive = t.CategorizationActive;
  // Only ForceInclude 1 counts as forced.
  in.categorizationForced = t.ForceInclude == 1;
  in.addWordsAvailable = bool(addWordsHooks().showAddWords);
  in.dragDropEditorAvailable = bool(h.dragDropEditor);
  in.kwicAvailable = bool(h.keywordInContext);
  in.retrievalAvailable = bool(h.retrieve);
  in.chartAvailable = bool(h.showChart);
  in.chartRows = CrossWith->currentIndex() > 1;
  return in;
}

void TCrosstabDlg::PopupMenu2Popup() {
  const CrosstabMenuState m = CrosstabMenu(MenuInputs());
  const CrosstabWindowHooks& h = crosstabWindowHooks();
  ToExclusionList1->setEnabled(m.ToExclusionList);
  ToCategorization1->setEnabled(m.ToCategorization);
  DragDropEditor1->setEnabled(m.DragDropEditor);
  RemoveFromCategorization1->setEnabled(m.RemoveFromCategorization);
  KeyWordInContext1->setEnabled(m.KeyWordInContext);
  KeywordRetrieval1->setEnabled(m.KeywordRetrieval);
  ChartSelectedRows1->setVisible(m.ChartSelectedRowsVisible);
  ChartSelectedRows1->setEnabled(m.ChartSelectedRows);
  RemoveTemporarily1->setEnabled(m.RemoveTemporarily);
  const bool table = CrossGrid->rowCount() > 0;
  CopyToClipboard1->setEnabled(table && bool(h.copyGrid));
  SelectedRows1->setEnabled(m.SelectedRows);
  Find1->setEnabled(table && bool(h.findInGrid));
  NumberOfDecimals1->setEnabled(bool(h.setPercentDecimals));
  const int decimals = crosstabHooks().percentDecimals ? crosstabHooks().percentDecimals() : 1;
  // Each decimals action is checked when its label equals the current value, which is 1 without a
  // hook.
  for (QAction* a : NumberOfDecimals1->actions()) a->setChecked(a->text().toInt() == decimals);
  const QSignalBlocker block(DictionaryPanel1);
  DictionaryPanel1->setChecked(!DropPanel2->isHidden());
}

void TCrosstabDlg::RemoveRows(const QStringList& items) {
  // Widget rows are removed from the bottom up, so the indices still to visit stay valid.
  for (int r = CrossGrid->rowCount() - 1; r >= 0; --r)
    if (const QTableWidgetItem* cell = CrossGrid->item(r, 0); cell && items.contains(cell->text()))
      CrossGrid->removeRow(r);
  QList<QStringList>& grid = crosstab().grid;
  // Grid rows are removed from index 1 down, so the heading row stays.
  for (int r = static_cast<int>(grid.size()) - 1; r >= 1; --r)
    if (items.contains(grid[r].value(0))) grid.removeAt(r);
}

namespace {
void setItalic(QTableWidget* grid) {
  QFont font = grid->font();
  font.setItalic(true);
  grid->setFont(font);
}
void callHook(const std::function<void()>& hook) {
  if (hook) hook();
}
}  // namespace

void TCrosstabDlg::ToExclusionListClick() {
  const QStringList items = SelectedItems();
  // The menu rule is checked again, so nothing happens if it no longer allows the action.
  if (items.isEmpty() || !CrosstabMenu(MenuInputs()).ToExclusionList) return;
  exclusionEditor().AddWordsToExclusionList(items);
  RemoveRows(items);
  currentModel().NotifyDictionaryChanged();
  callHook(crosstabWindowHooks().enableRecount);
  callHook(crosstabWindowHooks().dictionaryListsChanged);
}

void TCrosstabDlg::ToCategorizationClick() {
  const AddWordsHooks& add = addWordsHooks();
  const QStringList items = SelectedItems();
  if (items.isEmpty() || !add.showAddWords || !CrosstabMenu(MenuInputs()).ToCategorization) return;
  AddWordsRequest request;
  // The words are passed with the model's case sensitivity applied; RemoveRows still uses the
  // shown texts.
  for (const QString& item : items) request.items << currentModel().ApplyCaseSensitivity(item);
  // The rows leave the table only when the dialog took the words.
  if (!add.showAddWords(request)) return;
  RemoveRows(items);
  currentModel().NotifyDictionaryChanged();
  callHook(crosstabWindowHooks().dictionaryListsChanged);
}

void TCrosstabDlg::RemoveFromCategorizationClick() {
  currentModel().NotifyDictionaryChanged();
  // The whole grid font turns italic.
  setItalic(CrossGrid);
  callHook(crosstabWindowHooks().enableRecount);
}

void TCrosstabDlg::KeyWordInContextClick() {
  // Uses the current row, not the selection.
  const int r = CrossGrid->currentRow();
  const QTableWidgetItem* cell = r >= 0 ? CrossGrid->item(r, 0) : nullptr;
  if (cell && crosstabWindowHooks().keywordInContext)
    crosstabWindowHooks().keywordInContext(cell->text());
}

void TCrosstabDlg::KeywordRetrievalClick() {
  CrosstabRetrievalPreset preset;
  preset.items = SelectedItems();
  // firstValues starts as ";"; it is emptied, so the preset carries items only.
  preset.firstValues.clear();
  if (!preset.items.isEmpty() && crosstabWindowHooks().retrieve)
    crosstabWindowHooks().retrieve(preset);
}

void TCrosstabDlg::CrossGridDeleteItems() {
  QStringList items = SelectedItems();
  const int current = CrossGrid->currentRow();
  // With nothing selected, the current row's item is used.
  if (items.isEmpty() && current >= 0 && CrossGrid->item(current, 0))
    items << CrossGrid->item(current, 0)->text();
  if (items.isEmpty()) return;
  FastStringList& rows = source().rowItems();
  // The items are deleted from the source's row list, and the table is then computed again from
  // it.
  for (const QString& item : items)
    if (const int i = rows.IndexOf(item); i >= 0) rows.Delete(i);
  SortTableListChange();
}

void TCrosstabDlg::RemoveTemporarilyClick() {
  const QStringList items = SelectedItems();
  if (items.isEmpty()) return;
  FastStringList& rows = source().rowItems();
  for (const QString& item : items) {
    // Each item joins the program's temporarily removed list as well as leaving the row list.
    programState().TemporarilyRemovedItems << item;
    const int i = rows.IndexOf(item);
    if (i >= 0) rows.Delete(i);
  }
  // The removal hook runs before the recompute, the recount hook after it.
  callHook(crosstabWindowHooks().itemsRemovedTemporarily);
  SortTableListChange();
  callHook(crosstabWindowHooks().enableRecount);
  CheckCrosstabButtons();
}

void TCrosstabDlg::CopyClick(int kind) {
  if (crosstabWindowHooks().copyGrid) crosstabWindowHooks().copyGrid(CrossGrid, kind);
}

void TCrosstabDlg::SaveCrossBtnClick() {
  if (crosstabWindowHooks().saveGrid)
    crosstabWindowHooks().saveGrid(CrossGrid, tr("Save Crosstabulation table"));
}

void TCrosstabDlg::Keep2Click() {
  if (crosstabWindowHooks().reportGrid) crosstabWindowHooks().reportGrid(CrossGrid, tr("Crosstab"));
}

QString TCrosstabDlg::PrintTitle() const {
  QString heading;
  // A clicked sort column supplies the heading for the print title.
  if (sortedColumn_ >= 0)
    if (const QTableWidgetItem* h = CrossGrid->horizontalHeaderItem(sortedColumn_))
      heading = h->text().trimmed();
  return CrosstabPrintTitle(DisplayStat->currentText(), CrossWhat->currentText(),
                            CrossWith->currentText(), heading, SortTableList->currentText());
}

void TCrosstabDlg::PrintCrossBtnClick() {
  if (crosstabWindowHooks().printGrid) crosstabWindowHooks().printGrid(CrossGrid, PrintTitle());
}

void TCrosstabDlg::AdjustNbDec(int decimals) {
  if (!crosstabWindowHooks().setPercentDecimals) return;
  crosstabWindowHooks().setPercentDecimals(decimals);
  if (!runButtonShown()) RunCrosstabTable();
}

void TCrosstabDlg::RetrieveFromGridSelection(const QTableView* grid, int unit) {
  // Nothing happens without a grid, a model or the retrieve hook.
  if (!grid || !grid->model() || !crosstabWindowHooks().retrieve) return;
  QModelIndexList chosen =
      grid->selectionModel() ? grid->selectionModel()->selectedIndexes() : QModelIndexList();
  // Sorting by row, then column, gives the cells in reading order, e.g. (2,1), (1,3), (1,2) become
  // (1,2), (1,3), (2,1).
  std::sort(chosen.begin(), chosen.end(), [](const QModelIndex& a, const QModelIndex& b) {
    return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
  });
  const QAbstractItemModel& model = *grid->model();
  std::vector<CrosstabSelectedCell> cells;
  for (const QModelIndex& i : chosen) {
    // Cells of the item column are skipped; each other cell gives its row's item and its column's
    // heading.
    if (i.column() < 1) continue;
    cells.push_back({model.index(i.row(), 0).data().toString(),
                     model.headerData(i.column(), Qt::Horizontal).toString()});
  }
  crosstabWindowHooks().retrieve(RetrievalPresetFromSelection(cells, CrossWith->currentText(),
                                                              combineFirst_, combineSecond_, unit));
}

QStringList TCrosstabDlg::DragItems() const {
  const QStringList items = SelectedItems();
  // A single category in the selection cancels the whole drag.
  for (const QString& item : items)
    if (IsActiveModelCategory(item)) return {};
  return items;
}

void TCrosstabDlg::StartRowDrag() {
  const QStringList items = DragItems();
  if (items.isEmpty()) return;
  auto* drag = new QDrag(CrossGrid);
  auto* data = new QMimeData;
  // The items go out as text, one per line.
  data->setText(items.join(QLatin1Char('\n')));
  drag->setMimeData(data);
  // Rows leave only when the drop was taken; without execDrag there is no drag at all.
  if (!execDrag || execDrag(*drag) == Qt::IgnoreAction) return;
  RemoveRows(items);
  setItalic(CrossGrid);
  currentModel().NotifyDictionaryChanged();
}

bool TCrosstabDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == CrosstabBar && event->type() == QEvent::MouseButtonDblClick) {
    CrosstabBarDblClick();
    return true;
  }
  if (watched == CrossGrid && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Delete deletes the selected items and is consumed; other keys pass on.
    if (key->key() == Qt::Key_Delete && key->modifiers().testFlag(Qt::ControlModifier)) {
      CrossGridDeleteItems();
      return true;
    }
  }
  if (watched == CrossGrid->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        // Only a left press arms the drag; a release disarms it.
        dragPending_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        break;
      case QEvent::MouseButtonRelease:
        dragPending_ = false;
        break;
      case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        // The drag begins when the pointer leaves the grid with the button held,
        // so that pressing and moving inside still selects rows.
        const bool allowed = textSettings().DragDrop && !DropPanel2->isHidden() &&
                             DropPanel2->width() > kCollapsedSidePanel;
        // The drag needs DragDrop on and the drop panel open wider than its collapsed width. The
        // flag is cleared first, so one press starts at most one drag.
        if (dragPending_ && (e->buttons() & Qt::LeftButton) && allowed &&
            !CrossGrid->viewport()->rect().contains(e->position().toPoint())) {
          dragPending_ = false;
          StartRowDrag();
          return true;
        }
        break;
      }
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- Charts and other windows ----------------------------------------------------------

void TCrosstabDlg::ChartRowClick() {
  const Crosstab& x = crosstab();
  // Nothing happens while busy or with an empty grid.
  if (x.Busy || CrossGrid->rowCount() == 0) return;
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty()) {
    ShowMessageText(tr("Please select rows to chart"));
    return;
  }
  if (!crosstabWindowHooks().showChart) return;
  CrosstabChartInput in;
  in.displayText = DisplayStat->currentText();
  in.occurrence = CrossWhat->currentIndex() == 1;
  in.withText = CrossWith->currentText();
  in.combined = in.withText == kCombineVariables;
  in.combineFirst = combineFirst_;
  in.combineSecond = combineSecond_;
  // Value columns only: the lesser of the crosstab's column count and the widget's columns less
  // the item column.
  const int m = std::min(x.columnCount(), CrossGrid->columnCount() - 1);
  for (int c = 1; c <= m; ++c) {
    const QTableWidgetItem* h = CrossGrid->horizontalHeaderItem(c);
    in.headings << (h ? h->text() : QString());
  }
  for (int r : rows) {
    QStringList cells;
    for (int c = 1; c <= m; ++c) {
      const QTableWidgetItem* cell = CrossGrid->item(r, c);
      cells << (cell ? cell->text() : QString());
    }
    const QTableWidgetItem* item = CrossGrid->item(r, 0);
    in.rows.emplace_back(item ? item->text() : QString(), cells);
  }
  crosstabWindowHooks().showChart(BuildCrosstabChart(in));
}

void TCrosstabDlg::HeatBtnClick() {
  const Crosstab& x = crosstab();
  if (x.Busy || CrossGrid->rowCount() == 0 || !crosstabWindowHooks().showHeatMap) return;
  QStringList items, headings;
  // Takes every row in the grid's shown order, not only the selection.
  for (int r = 0; r < CrossGrid->rowCount(); ++r)
    if (const QTableWidgetItem* cell = CrossGrid->item(r, 0)) items << cell->text();
  for (int c = 1; c <= x.columnCount() && c < CrossGrid->columnCount(); ++c) {
    const QTableWidgetItem* h = CrossGrid->horizontalHeaderItem(c);
    headings << (h ? h->text().trimmed() : QString());
  }
  // The heat map gets the source's row items as well, for finding each shown item's counts row.
  crosstabWindowHooks().showHeatMap(BuildCrosstabHeatMap(
      x, source().rowItems().ToStringList(), items, headings, CrossWhat->currentIndex() == 1));
}

void TCrosstabDlg::PCOChartClick() {
  if (crosstab().Busy || CrossGrid->rowCount() == 0) return;
  callHook(crosstabWindowHooks().showCorrespondence);
}

void TCrosstabDlg::MappingBtn2Click() {
  if (crosstab().Busy || CrossGrid->rowCount() == 0) return;
  // Before the map the right panel opens to at least a quarter of the bar.
  CrosstabBarDblClick();
  callHook(crosstabWindowHooks().showMap);
}

void TCrosstabDlg::TopWordsBtnClick() {
  if (crosstab().Busy || CrossGrid->rowCount() == 0) return;
  TTopWordsDlg dialog(this);
  dialog.Execute();
}

void TCrosstabDlg::fillValueList() {
  const QSignalBlocker block(ValueList);
  ValueList->clear();
  ValueList->addItem(tr("All"));
  // The filter works only when With: names a chosen independent variable, but it is filled either
  // way.
  const bool variable =
      programState().ChosenIndependentVariables.contains(CrossWith->currentText());
  ValueList->setEnabled(variable);
  ValueListLabel->setEnabled(variable);
  for (int c = 1; c <= crosstab().columnCount() && c < CrossGrid->columnCount(); ++c)
    if (const QTableWidgetItem* h = CrossGrid->horizontalHeaderItem(c))
      ValueList->addItem(h->text().trimmed());
  // "All" sits at index 0, the headings next and "Multiple..." last; ValueListChange relies on
  // this layout.
  ValueList->setCurrentIndex(0);
  ValueList->addItem(tr("Multiple..."));
  // Refilling always clears the filter.
  valueFilter.clear();
}

void TCrosstabDlg::ValueListChange() {
  const int i = ValueList->currentIndex();
  if (i <= 0) {
    valueFilter.clear();
  } else if (i == ValueList->count() - 1) {
    QStringList values;
    // The headings between "All" and "Multiple..." are offered. The choice is joined with tabs,
    // and an empty choice returns to "All".
    for (int k = 1; k < ValueList->count() - 1; ++k) values << ValueList->itemText(k);
    const QStringList checked = valueFilter.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    const QStringList chosen = crosstabWindowHooks().selectValues
                                   ? crosstabWindowHooks().selectValues(values, checked)
                                   : QStringList();
    valueFilter = chosen.join(QLatin1Char('\t'));
    if (chosen.isEmpty()) ValueList->setCurrentIndex(0);
  } else {
    valueFilter = ValueList->currentText();
  }
  DisplayCharts();
}

void TCrosstabDlg::DisplayCharts() {
  // Nothing is drawn while the grid updates, while the comparison is hidden, without the hook or
  // without a selected item.
  if (updating_ || CrossComparison->isHidden() || !crosstabWindowHooks().displayCharts) return;
  const QStringList items = SelectedItems();
  if (items.isEmpty()) return;
  crosstabWindowHooks().displayCharts(items, valueFilter);
}

void TCrosstabDlg::CrossGridSelectionChanged() {
  if (updating_ || CrossComparison->isHidden()) return;
  DisplayCharts();
}

// --- Panels ----------------------------------------------------------------------------

void TCrosstabDlg::SetCrosstabDropPanel(bool show) {
  DropPanel2->setVisible(show);
  // Shown narrower than collapsed, the panel gets its kept width, at least 25.
  if (show && DropPanel2->width() < kCollapsedSidePanel) {
    QList<int> sizes = GridSplitter->sizes();
    sizes[0] = std::max(keptDropWidth_, kCollapsedSidePanel);
    GridSplitter->setSizes(sizes);
  }
  const QSignalBlocker block(DictionaryPanel1);
  DictionaryPanel1->setChecked(show);
}

void TCrosstabDlg::RightPanelResize() {
  QList<int> sizes = GridSplitter->sizes();
  const int width = sizes.value(2);
  RightPanelLayout l = vx::RightPanelResize(width, !CrossComparison->isHidden());
  // Dragged below 150: closed.
  if (width < 150 && width > kCollapsedSidePanel) l = {kCollapsedSidePanel, false};
  // Without a chart hook the comparison stays hidden at any width.
  if (!crosstabWindowHooks().displayCharts) l.comparisonVisible = false;
  if (l.width != width) {
    // Only widths above 150 are kept, and the grid takes up the difference, e.g. right 60
    // collapsed to 25 gives the grid 35 more.
    if (width > 150) keptRightWidth_ = width;
    sizes[1] += width - l.width;
    sizes[2] = l.width;
    GridSplitter->setSizes(sizes);
  }
  CrossComparison->setVisible(l.comparisonVisible);
  ExpandRightBtn->setVisible(!l.comparisonVisible);
  CollapseRightBtn->setVisible(l.comparisonVisible);
}

void TCrosstabDlg::CollapseRightPanel() {
  QList<int> sizes = GridSplitter->sizes();
  // The width is kept only while the panel is open past its collapsed size.
  if (sizes.value(2) > kCollapsedSidePanel) keptRightWidth_ = sizes[2];
  sizes[1] += sizes[2] - kCollapsedSidePanel;
  sizes[2] = kCollapsedSidePanel;
  GridSplitter->setSizes(sizes);
  CrossComparison->setVisible(false);
  ExpandRightBtn->setVisible(true);
  CollapseRightBtn->setVisible(false);
}

void TCrosstabDlg::ExpandRightPanel() {
  QList<int> sizes = GridSplitter->sizes();
  // The panel reopens to its kept width, at least 150; the grid keeps at least 50.
  const int wanted = std::max(keptRightWidth_, 150);
  sizes[1] = std::max(50, sizes[1] - (wanted - sizes[2]));
  sizes[2] = wanted;
  GridSplitter->setSizes(sizes);
  const bool charts = bool(crosstabWindowHooks().displayCharts);
  // Without a chart hook the panel widens but the comparison stays closed.
  CrossComparison->setVisible(charts);
  ExpandRightBtn->setVisible(!charts);
  CollapseRightBtn->setVisible(charts);
  DisplayCharts();
}

void TCrosstabDlg::DropPanelResize() {
  // A hidden panel changes nothing, not even its kept width.
  if (DropPanel2->isHidden()) return;
  QList<int> sizes = GridSplitter->sizes();
  const int width = sizes.value(0);
  const DropPanelLayout l = vx::DropPanelResize(width, dropDialogClosed_);
  // Any width from 150 up is kept, even when the rule changes nothing.
  if (width >= 150) keptDropWidth_ = width;
  if (l.width != width) {
    sizes[1] += width - l.width;
    sizes[0] = l.width;
    GridSplitter->setSizes(sizes);
  }
}

void TCrosstabDlg::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Each activation of the window runs FormActivate.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TCrosstabDlg::FormActivate() {
  // Activation makes the right panel visible with at least its collapsed width.
  RightPanel->setVisible(true);
  QList<int> sizes = GridSplitter->sizes();
  if (sizes.value(2) < kCollapsedSidePanel) {
    sizes[1] = std::max(50, sizes[1] - (kCollapsedSidePanel - sizes[2]));
    sizes[2] = kCollapsedSidePanel;
    GridSplitter->setSizes(sizes);
  }
  // A docked window stops here. A floating one refills the value filter and keeps the previous
  // choice when a heading of that name still exists.
  if (docked_) return;
  const QString filter = ValueList->currentText();
  fillValueList();
  const int kept = ValueList->findText(filter);
  // kept > 0 excludes "All", and kept < count - 1 excludes "Multiple...".
  if (kept > 0 && kept < ValueList->count() - 1) {
    ValueList->setCurrentIndex(kept);
    valueFilter = filter;
  }
  DisplayCharts();
}

void TCrosstabDlg::CrosstabBarDblClick() {
  QList<int> sizes = GridSplitter->sizes();
  // A 1000-pixel bar gives 250; below 600 pixels the minimum of 150 applies.
  const int wanted = std::max(150, CrosstabBar->width() / 4);
  sizes[1] = std::max(50, sizes[1] - (wanted - sizes[2]));
  sizes[2] = wanted;
  GridSplitter->setSizes(sizes);
  RightPanelResize();
}

// --- Docking -------------------------------------------------------------------------------

void TCrosstabDlg::Attach(QWidget* page) {
  if (docked_ || !page) return;
  // The window flags are dropped first, so the window becomes a child widget in the page.
  setWindowFlags(Qt::Widget);
  setParent(page);
  if (!page->layout()) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  page->layout()->addWidget(this);
  setVisible(true);
  const CrosstabWindowHooks& h = crosstabWindowHooks();
  if (h.setPageTabEnabled) h.setPageTabEnabled(true);
  docked_ = true;
  DropPanel2->setVisible(true);
  QList<int> sizes = GridSplitter->sizes();
  // A kept width below 2 counts as none, and the collapsed width is used.
  const int width = keptDropWidth_ < 2 ? kCollapsedSidePanel : keptDropWidth_;
  sizes[1] = std::max(50, sizes[1] - (width - sizes[0]));
  sizes[0] = width;
  GridSplitter->setSizes(sizes);
}

void TCrosstabDlg::Detach() {
  if (!docked_) return;
  const CrosstabWindowHooks& h = crosstabWindowHooks();
  // While the page is active, the frequency page is shown before the window leaves it.
  if (h.pageIsActive && h.pageIsActive() && h.showFrequencyPage) h.showFrequencyPage();
  QWidget* main = window();
  // The floating window is 60 pixels smaller than the main window and centred on it, or 800 x 600
  // around (460, 330) without one.
  const QSize size = main ? main->size() - QSize(60, 60) : QSize(800, 600);
  const QPoint centre = main ? main->geometry().center() : QPoint(460, 330);
  // The drop panel's width is kept for the next Attach.
  if (!DropPanel2->isHidden()) keptDropWidth_ = GridSplitter->sizes().value(0);
  setParent(nullptr);
  setWindowFlags(Qt::Window);
  resize(size);
  move(centre - QPoint(size.width() / 2, size.height() / 2));
  setVisible(true);
  // A floating window shows no drop panel.
  DropPanel2->setVisible(false);
  if (h.setPageTabEnabled) h.setPageTabEnabled(false);
  docked_ = false;
}

}  // namespace vx
