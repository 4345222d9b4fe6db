#include "crosstab/CrosstabFrm.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "crosstab/ChooseIndepFrm.h"
#include "crosstab/Crosstab.h"
#include "crosstab/CrosstabEngineSource.h"
#include "run/RunState.h"
#include "services/ControlLayoutFrm.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

QPointer<TCrosstabDlg>& instance() {
  static QPointer<TCrosstabDlg> dialog;
  return dialog;
}

// Column headings drawn bottom to top while "Vertical labels" is down.
class RotatedHeader : public QHeaderView {
 public:
  explicit RotatedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
  }
  bool rotated = false;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    if (!rotated || logicalIndex == 0) {
      QHeaderView::paintSection(painter, rect, logicalIndex);
      return;
    }
    painter->save();
    QHeaderView::paintSection(painter, rect, -1);
    const QString text =
        model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    painter->translate(rect.left(), rect.bottom());
    painter->rotate(-90);
    painter->drawText(QRect(2, 0, rect.height() - 4, rect.width()), Qt::AlignVCenter, text);
    painter->restore();
  }
  QSize sizeHint() const override {
    QSize s = QHeaderView::sizeHint();
    if (rotated && model()) {
      int longest = 0;
      for (int c = 1; c < model()->columnCount(); ++c)
        longest = std::max(longest, fontMetrics().horizontalAdvance(
                                        model()->headerData(c, Qt::Horizontal).toString()));
      s.setHeight(longest + 12);
    }
    return s;
  }
};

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
    if (dropDown)
      dropDown(ctrl_ || QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    QComboBox::showPopup();
  }

 private:
  bool ctrl_ = false;
};

// Entries naming no variable ("<other keywords>", "<cases number>") in navy.
void markOwnEntries(QComboBox* box) {
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).contains(QLatin1Char('<')))
      box->setItemData(i, QBrush(QColor(0x00, 0x00, 0x80)), Qt::ForegroundRole);
}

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

TCrosstabDlg::TCrosstabDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CrosstabDlg"));
  setWindowTitle(tr("Crosstabulation"));
  instance() = this;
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
  displayBox->dropDown = [this](bool ctrl) { DisplayStatDropDown(ctrl); };
  DisplayStat = comboBox(CrosstabBar, bar, "DisplayStat", tr("Displ&ay:"), nullptr, displayBox);
  auto* sortBox = new DropDownBox(CrosstabBar);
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
  RunCrosstab = new QPushButton(CrosstabBar);
  RunCrosstab->setObjectName(QStringLiteral("RunCrosstab"));
  RunCrosstab->setVisible(false);
  bar->addWidget(RunCrosstab);
  bar->addStretch(1);
  outer->addWidget(ScrollingBar(CrosstabBar, this));

  CrossGrid = new QTableWidget(this);
  CrossGrid->setObjectName(QStringLiteral("CrossGrid"));
  CrossGrid->setHorizontalHeader(new RotatedHeader(CrossGrid));
  CrossGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CrossGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  CrossGrid->verticalHeader()->setVisible(false);
  outer->addWidget(CrossGrid, 1);

  // The windows these buttons open belong to other parts of the program; until
  // they exist the buttons stay hidden.
  for (QWidget* w : std::initializer_list<QWidget*>{ChartRow, PCOChart, HeatBtn, BubbleBtn,
                                                    CrossMenu, MappingBtn2, TopWordsBtn,
                                                    SaveCrossBtn, PrintCrossBtn, Keep2})
    w->setVisible(false);

  DisplayStat->addItems(DisplayStatEntries(false, false));
  SortTableList->addItems(SortTableEntries(false));
  SortTableList->setCurrentIndex(1);  // "Keyword frequency"
  CrossWith->addItems({kOtherKeywords, kCasesNumber});
  markOwnEntries(CrossWith);
  CrossWith->setCurrentIndex(1);
  ResetStatType();

  connect(SaveCrossBtn, &QToolButton::clicked, this, [this] {
    if (saveGrid_) saveGrid_(CrossGrid, tr("Save crosstab"));
  });
  connect(Recount2, &QToolButton::clicked, this, [this] {
    if (recount) recount();
  });
  connect(CGrid, &QToolButton::toggled, CrossGrid, &QTableWidget::setAlternatingRowColors);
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

  // The run reaches the window through its hooks.
  RunHooks& hooks = runHooks();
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

TCrosstabDlg::~TCrosstabDlg() {
  RunHooks& hooks = runHooks();
  hooks.clearCrosstabResultMarks = nullptr;
  hooks.checkCrosstabButtons = nullptr;
  hooks.clearCrosstabIndependentChanged = nullptr;
  hooks.crosstabStatisticTable = nullptr;
}

CrosstabSource& TCrosstabDlg::source() const {
  return source_ ? *source_ : static_cast<CrosstabSource&>(engineCrosstabSource());
}

int TCrosstabDlg::statIndex() const { return StatType->isVisible() ? StatType->currentIndex() : 0; }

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
  c.zeroCells = h.zeroCells ? h.zeroCells() : false;
  c.pctDecimals = h.percentDecimals ? h.percentDecimals() : 1;
  return c;
}

void TCrosstabDlg::setEntries(QComboBox* box, const QStringList& entries, int keepIndex) {
  const QSignalBlocker block(box);
  box->clear();
  box->addItems(entries);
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
  variablesChanged_ =
      variablesSignature_ != QLatin1String("nil") && variablesSignature_ != signature;
  variablesSignature_ = signature;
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
  const bool variableWithOccurrence = !programState().ChosenIndependentVariables.isEmpty() &&
                                      k > 1 && CrossWhat->currentIndex() == 1;
  const bool residuals =
      withResiduals || DisplayStat->findText(QStringLiteral("Adjusted Residual")) >= 0;
  int index = DisplayStat->currentIndex();
  const QString text = DisplayStat->currentText();
  const QStringList entries = DisplayStatEntries(variableWithOccurrence, residuals);
  if (!variableWithOccurrence && index > 4 && !text.contains(QLatin1String("Residual"))) index = 0;
  const int found = static_cast<int>(entries.indexOf(text));
  setEntries(DisplayStat, entries, found >= 0 ? found : index);
}

void TCrosstabDlg::SortTableListDropDown() {
  const bool withStatistics = statIndex() > 0 && CrossWith->currentIndex() > 0;
  const int index = SortTableList->currentIndex();
  setEntries(SortTableList, SortTableEntries(withStatistics),
             !withStatistics && index > 3 ? 0 : index);
}

// --- Buttons -----------------------------------------------------------------------------------

void TCrosstabDlg::CheckCrosstabButtons() {
  const int k = keptWithIndex_;
  const int stat = StatType->currentIndex();
  StatType->setVisible(k > 1);
  StatLabel->setVisible(k > 1);
  DistanceList->setVisible(k == 0);
  DistanceLabel->setVisible(k == 0);
  const bool ordinal = k > 1 && stat >= kStatTauA && stat <= kStatPearson;
  ProbabilityLabel->setVisible(ordinal);
  OneTail->setVisible(ordinal);
  TwoTails->setVisible(ordinal);
  FreqPanel->setVisible(k > 1 && stat >= kStatF && stat <= kStatPearson &&
                        CrossWhat->currentIndex() == 0);
  isVertical->setEnabled(CrossGrid->rowCount() > 1 && CrossGrid->item(1, 0) &&
                         !CrossGrid->item(1, 0)->text().isEmpty());
  RefreshCrossTabButtons();
}

void TCrosstabDlg::RefreshCrossTabButtons() {
  // The chart, map and export windows are not part of this build; their buttons stay hidden.
}

bool TCrosstabDlg::BigCrosstab() {
  CrosstabSource& s = source();
  const QString caption =
      Crosstab::bigTableCaption(choices(), s.rowItems().Count(), s.analysedCases().Count());
  if (caption.isEmpty()) return false;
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
  SortTableListChange();
}

// --- Computing and showing ---------------------------------------------------------------

void TCrosstabDlg::RunCrosstabTable() {
  Crosstab& x = crosstab();
  if (x.Busy) return;
  // The separator line is not a choice: the entry above it is.
  if (CrossWith->currentText() == kCrossWithSeparator)
    CrossWith->setCurrentIndex(CrossWith->currentIndex() - 1);
  RunCrosstab->setVisible(false);
  CrosstabBar->setEnabled(false);
  interaction().setBusyCursor(true);
  stopFlag() = false;
  try {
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

void TCrosstabDlg::showTable() {
  const Crosstab& x = crosstab();
  updating_ = true;
  CrossGrid->clear();
  const int rows = static_cast<int>(x.grid.size());
  const int columns = rows > 0 ? static_cast<int>(x.grid.first().size()) : 0;
  CrossGrid->setRowCount(std::max(0, rows - 1));
  CrossGrid->setColumnCount(columns);
  if (rows > 0) CrossGrid->setHorizontalHeaderLabels(x.grid.first());
  for (int r = 1; r < rows; ++r)
    for (int c = 0; c < columns && c < x.grid[r].size(); ++c) {
      auto* item = new QTableWidgetItem(x.grid[r][c]);
      item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
      CrossGrid->setItem(r - 1, c, item);
    }
  updating_ = false;
  sizeColumns();
  isVerticalClick();
  CheckCrosstabButtons();
  if (CrossGrid->rowCount() > 0) CrossGrid->selectRow(0);
}

void TCrosstabDlg::sizeColumns() {
  const QFontMetrics metrics = CrossGrid->fontMetrics();
  const int statisticStart = CrossGrid->columnCount() - crosstab().statisticColumns;
  for (int c = 0; c < CrossGrid->columnCount(); ++c) {
    if (c == 0) {
      CrossGrid->resizeColumnToContents(0);
      CrossGrid->setColumnWidth(0, std::min(CrossGrid->columnWidth(0) + 4, 300));
    } else if (c < statisticStart) {
      const QTableWidgetItem* heading = CrossGrid->horizontalHeaderItem(c);
      const int width = heading ? metrics.horizontalAdvance(heading->text()) + 4 : 0;
      CrossGrid->setColumnWidth(c, std::max(width, 50));
    } else {
      CrossGrid->resizeColumnToContents(c);
    }
  }
}

void TCrosstabDlg::isVerticalClick() {
  auto* header = static_cast<RotatedHeader*>(CrossGrid->horizontalHeader());
  header->rotated = isVertical->isChecked();
  header->updateGeometry();
  header->viewport()->update();
}

// --- Handlers ----------------------------------------------------------------------------

void TCrosstabDlg::SortTableListChange() {
  if (runButtonShown()) return;
  RunCrosstabTable();
}

void TCrosstabDlg::DisplayStatChange() {
  if (runButtonShown()) return;
  RunCrosstabTable();
}

void TCrosstabDlg::StatTypeChange() {
  Crosstab& x = crosstab();
  x.StatisticsValid = false;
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
  if (!x.grid.isEmpty())
    for (int c = 1; c <= x.columnCount() && c < x.grid.first().size(); ++c)
      values << x.grid.first()[c];
  // A kept target whose column still carries its value is not asked again.
  if (x.targetColumn > 0 && x.targetColumn <= values.size() &&
      values[x.targetColumn - 1] == x.targetValue)
    return;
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
  if (crosstab().StatisticsValid) StatTypeChange();
}

void TCrosstabDlg::CrossWhatChange() {
  if (runButtonShown()) return;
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
  x.targetColumn = -1;
  const QString text = CrossWith->currentText();
  if (text == kCrossWithSeparator) {
    CrossWith->setCurrentIndex(CrossWith->currentIndex() - 1);
    return;
  }
  if (text == kSelectVariables) {
    TChooseIndepDlg dialog(this);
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
    if (!h.chooseCombination ||
        !h.chooseCombination(programState().ChosenIndependentVariables, first, second)) {
      CrossWith->setCurrentIndex(keptWithIndex_);
      return;
    }
    combineFirst_ = first;
    combineSecond_ = second;
  }
  ResetStatType();
  if (variablesChanged_) {
    if (recount) recount();
    variablesChanged_ = false;
  }
  keptWithIndex_ = CrossWith->currentIndex();
  if (keptWithIndex_ < 2 && DisplayStat->currentIndex() > 3) DisplayStat->setCurrentIndex(0);
  DisplayStatDropDown();
  SortTableListDropDown();
  x.StatisticsValid = false;
  interaction().processEvents();
  if (BigCrosstab()) return;
  RunCrosstabTable();
}

void TCrosstabDlg::PageShown() {
  const QString signature = programState().ChosenIndependentVariables.join(QLatin1Char('\n'));
  if (CrossWith->count() <= 2 || signature != variablesSignature_) ResetIndepLists();
  if (!resultsPending_) return;
  keptWithIndex_ = CrossWith->currentIndex();
  if (BigCrosstab()) return;
  RunCrosstabTable();
}

QList<QStringList> TCrosstabDlg::StatisticTable(int statisticItem, const QString& crossWith) {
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
  for (int i = 0; i < items.Count(); ++i)
    kept.insert(items[i], {items.GetValue(i, 3), items.GetValue(i, 4)});
  scratch.run(source(), c);
  for (int i = 0; i < items.Count(); ++i) {
    const auto k = kept.value(items[i]);
    items.SetValue(i, 3, k.first);
    items.SetValue(i, 4, k.second);
  }
  return scratch.grid.mid(1);
}

// --- Docking -------------------------------------------------------------------------------

void TCrosstabDlg::Attach(QWidget* page) {
  if (docked_ || !page) return;
  setWindowFlags(Qt::Widget);
  setParent(page);
  if (!page->layout()) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  page->layout()->addWidget(this);
  setVisible(true);
  docked_ = true;
}

void TCrosstabDlg::Detach() {
  if (!docked_) return;
  QWidget* main = window();
  const QSize size = main ? main->size() - QSize(60, 60) : QSize(800, 600);
  setParent(nullptr);
  setWindowFlags(Qt::Window);
  resize(size);
  setVisible(true);
  docked_ = false;
}

void TCrosstabDlg::setSaveGrid(std::function<void(QTableView*, const QString&)> save) {
  saveGrid_ = std::move(save);
  SaveCrossBtn->setVisible(bool(saveGrid_));
}

}  // namespace vx
