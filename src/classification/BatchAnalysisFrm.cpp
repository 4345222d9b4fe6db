/*
 * Two dialogs for batch classification experiments. TPermuteDlg offers five groups of check boxes,
 * and choice() reports the checked indices of each group. TBatchAnalysisDlg edits one set of
 * ExperimentSettings through its controls and adds rows built from them to HGrid, one at a time or
 * one per permutation. It runs every row through an ExperimentRunner whose callbacks mark the grid
 * and the status label, and saves or loads the grid as a GridFile. HGrid always keeps at least one
 * row, and a lone row with an empty method cell counts as no analysis. Host callbacks such as
 * ApplySettings, StopLearning and ChooseTestDatabase are called only when set.
 */
#include "classification/BatchAnalysisFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "services/Folders.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Builds a named combo box holding the given items. The current index is what settings() stores.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->addItems(items);
  return c;
}

const char* const kExperimentFilter = "Experiment table (*.vxp)";
// The CrossvalidationMethod index that needs a test database to be chosen before it can stay
// selected.
constexpr int ExternalValidation = 4;

}  // namespace

// --- Option permutation ------------------------------------------------------------------------

TPermuteDlg::TPermuteDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PermuteDlg"));
  setWindowTitle(tr("Option permutation"));
  auto* layout = new QVBoxLayout(this);
  // The group order fixes the order of the five lists that choice() returns.
  const std::vector<std::pair<QString, QStringList>> groups = {
      {tr("Statistics:"), {tr("Global Chi-Square"), tr("Max Chi-Square")}},
      {tr("Based on:"), {tr("Occurrence"), tr("Frequency"), tr("Pct of Words")}},
      {tr("Optimization:"), {tr("Yes"), tr("No")}},
      {tr("Learn using:"), {tr("Case occurrence"), tr("Keyword frequency"), tr("Pct of words")}},
      {tr("Weighting:"), {tr("None"), tr("IDF"), tr("Chi-Square"), tr("Max Chi2")}}};
  auto* row = new QHBoxLayout;
  int g = 1;
  for (const auto& [caption, items] : groups) {
    auto* box = new QGroupBox(caption, this);
    box->setObjectName(QStringLiteral("GR%1").arg(g++));
    auto* boxLayout = new QVBoxLayout(box);
    std::vector<QCheckBox*> checks;
    for (const QString& item : items) {
      auto* check = new QCheckBox(item, box);
      // Every toggle recounts the choice, so OK and the title follow each click.
      connect(check, &QCheckBox::toggled, this, [this] { GR1Click(); });
      boxLayout->addWidget(check);
      checks.push_back(check);
    }
    // Items[g][i] is item i of group g, which is the index that choice() reports.
    Items.push_back(checks);
    row->addWidget(box);
  }
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  auto* cancel = new QPushButton(tr("Cancel"), this);
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // No box is checked yet, so OK starts disabled and the title stays plain.
  GR1Click();
}

PermutationChoice TPermuteDlg::choice() const {
  // Collects the indices of the checked boxes of group g, in display order.
  const auto checked = [this](std::size_t g) {
    std::vector<int> out;
    for (std::size_t i = 0; i < Items[g].size(); ++i)
      if (Items[g][i]->isChecked()) out.push_back(static_cast<int>(i));
    return out;
  };
  return {checked(0), checked(1), checked(2), checked(3), checked(4)};
}

void TPermuteDlg::GR1Click() {
  // A count of zero disables OK and restores the plain title. Otherwise PermutationCaption(n)
  // names the count in the title.
  const int n = choice().count();
  OkBtn->setEnabled(n > 0);
  setWindowTitle(n > 0 ? PermutationCaption(n) : tr("Option permutation"));
}

void TPermuteDlg::FormDblClick() {
  // Double-clicking checks every box in all five groups.
  for (auto& group : Items)
    for (QCheckBox* c : group) c->setChecked(true);
  GR1Click();
}

void TPermuteDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  QDialog::mouseDoubleClickEvent(event);
  FormDblClick();
}

// --- Experiment --------------------------------------------------------------------------------

TBatchAnalysisDlg::TBatchAnalysisDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("BatchAnalysisDlg"));
  setWindowTitle(tr("Experiment"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);

  Panel20 = new QWidget(this);
  Panel20->setObjectName(QStringLiteral("Panel20"));
  // The filter catches double-clicks on the button panel, which add the extra grid column
  // (Panel20DblClick).
  Panel20->installEventFilter(this);
  auto* bar = new QHBoxLayout(Panel20);
  const auto button = [this, bar](const char* name, const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, Panel20);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    bar->addWidget(b);
    return b;
  };
  AddBtn = button("AddBtn", tr("Add analysis"), tr("Add analysis"));
  POBtn = button("POBtn", tr("Permutation..."), tr("Option permutation"));
  RunBtn = button("RunBtn", tr("Run"), tr("Run all analysis"));
  StopBtn = button("StopBtn", tr("Stop"), tr("Stop batch processing"));
  DeleteBtn = button("DeleteBtn", tr("Delete"), tr("Delete selected analysis"));
  SpeedButton1 = button("SpeedButton1", tr("Save"), tr("Save analysis table"));
  SpeedButton2 = button("SpeedButton2", tr("Load"), tr("Load analysis table"));
  bar->addStretch();
  // Stop is shown only while RunBtnClick is running rows.
  StopBtn->hide();
  layout->addWidget(Panel20);

  auto* options = new QHBoxLayout;
  auto* learning = new QGroupBox(tr("Learning:"), this);
  auto* learnForm = new QFormLayout(learning);
  ClassificationMethodList =
      combo(learning, "ClassificationMethodList", {tr("Naive Bayes"), tr("K-Nearest Neighbor")});
  LearnUsing = combo(learning, "LearnUsing",
                     {tr("Case occurrence"), tr("Keyword frequency"), tr("Percentage of words"),
                      tr("Percentage of keywords")});
  NbKNN = new QSpinBox(learning);
  NbKNN->setObjectName(QStringLiteral("NbKNN"));
  // The neighbour count ranges from 1 to 100 and defaults to 30. CheckButtons shows it only for
  // the second method.
  NbKNN->setRange(1, 100);
  NbKNN->setValue(30);
  isIDF = combo(learning, "isIDF", {tr("None"), tr("x IDF"), tr("Chi-square"), tr("Max-chi2")});
  learnForm->addRow(ClassificationMethodList);
  learnForm->addRow(tr("Use:"), LearnUsing);
  learnForm->addRow(tr("No.:"), NbKNN);
  learnForm->addRow(tr("Feature weighting:"), isIDF);
  options->addWidget(learning);

  auto* selection = new QGroupBox(tr("Feature selection"), this);
  auto* selForm = new QFormLayout(selection);
  OnStat = combo(selection, "OnStat",
                 {tr("Global chi-square"), tr("Max chi-square"), tr("Max Biserial r")});
  // Starts from the default Counts text. The validator admits only digits and spaces.
  QuantityList = new QLineEdit(ExperimentSettings{}.Counts, selection);
  QuantityList->setObjectName(QStringLiteral("QuantityList"));
  QuantityList->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), QuantityList));
  isCycle2 = new QCheckBox(tr("Optimization"), selection);
  isCycle2->setObjectName(QStringLiteral("isCycle2"));
  BaseStat = combo(selection, "BaseStat", {tr("Occurrence"), tr("Frequency"), tr("Pct of words")});
  // isCycle and isOptimize are never shown, but settings() still reads their states.
  isCycle = new QCheckBox(tr("Cycle through classes"), selection);
  isCycle->setObjectName(QStringLiteral("isCycle"));
  isCycle->hide();
  isOptimize = new QCheckBox(tr("Optimization"), selection);
  isOptimize->setObjectName(QStringLiteral("isOptimize"));
  isOptimize->hide();
  selForm->addRow(tr("Statistic:"), OnStat);
  selForm->addRow(tr("Select:"), QuantityList);
  selForm->addRow(isCycle2);
  selForm->addRow(tr("Based on:"), BaseStat);
  options->addWidget(selection);

  auto* testing = new QGroupBox(tr("Testing:"), this);
  auto* testForm = new QFormLayout(testing);
  CrossvalidationMethod = combo(testing, "CrossvalidationMethod", ValidationTexts());
  FileLabel = new QLabel(testing);
  FileLabel->setObjectName(QStringLiteral("FileLabel"));
  VarLbl = new QLabel(testing);
  VarLbl->setObjectName(QStringLiteral("VarLbl"));
  testForm->addRow(tr("Method:"), CrossvalidationMethod);
  testForm->addRow(FileLabel);
  testForm->addRow(VarLbl);
  options->addWidget(testing);
  layout->addLayout(options);

  HGrid = new QTableWidget(this);
  HGrid->setObjectName(QStringLiteral("HGrid"));
  HGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  HGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  HGrid->setColumnCount(ExperimentBaseColumns);
  HGrid->setHorizontalHeaderLabels(ExperimentHeaders());
  // The single empty row is the placeholder that AddBtnClick fills before it appends any new row.
  HGrid->setRowCount(1);
  layout->addWidget(HGrid, 1);

  auto* status = new QHBoxLayout;
  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setRange(0, 100);
  Gauge1->setValue(0);
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  status->addWidget(Gauge1);
  status->addWidget(Label2, 1);
  layout->addLayout(status);

  // The permutation dialog runs modally by default. The member can be replaced so the call does
  // not block.
  ExecPermute = [](TPermuteDlg& d) { return d.exec() == QDialog::Accepted; };
  // The folder starts at the dictionaries folder, and a save or load moves it to the chosen file's
  // folder.
  folder_ = programFolders().DictionariesFolder;
  ChooseSaveFile = [this] {
    return interaction().chooseSaveFile(tr("Save analysis table"), folder_,
                                        QLatin1String(kExperimentFilter));
  };
  ChooseOpenFile = [this] {
    return interaction().chooseOpenFile(tr("Load analysis table"), folder_,
                                        QLatin1String(kExperimentFilter));
  };

  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(true); });
  connect(POBtn, &QPushButton::clicked, this, [this] { POBtnClick(); });
  connect(RunBtn, &QPushButton::clicked, this, [this] { RunBtnClick(); });
  connect(StopBtn, &QPushButton::clicked, this, [this] { StopBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this,
          [this] { DeleteBtnClick(QApplication::keyboardModifiers() & Qt::ControlModifier); });
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  // activated fires only on a user's choice, so setSettings changing the index does not ask for a
  // test database.
  connect(CrossvalidationMethod, &QComboBox::activated, this,
          [this](int i) { CrossvalidationMethodChange(i); });
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(ClassificationMethodList, &QComboBox::currentIndexChanged, this,
          [this] { CheckButtons(); });
  connect(HGrid, &QTableWidget::itemSelectionChanged, this, [this] { CheckButtons(); });
  CheckButtons();
}

// Takes a snapshot of every control. AddBtnClick turns this snapshot into a row.
ExperimentSettings TBatchAnalysisDlg::settings() const {
  ExperimentSettings s;
  s.Method = ClassificationMethodList->currentIndex();
  s.Neighbours = NbKNN->value();
  s.LearnUsing = LearnUsing->currentIndex();
  s.Weighting = isIDF->currentIndex();
  s.Counts = QuantityList->text();
  s.OnStat = OnStat->currentIndex();
  s.Base = BaseStat->currentIndex();
  s.Optimization = isCycle2->isChecked();
  s.Optimize = isOptimize->isChecked();
  s.Cycle = isCycle->isChecked();
  s.Validation = CrossvalidationMethod->currentIndex();
  return s;
}

void TBatchAnalysisDlg::setSettings(const ExperimentSettings& s) {
  ClassificationMethodList->setCurrentIndex(s.Method);
  NbKNN->setValue(s.Neighbours);
  LearnUsing->setCurrentIndex(s.LearnUsing);
  isIDF->setCurrentIndex(s.Weighting);
  OnStat->setCurrentIndex(s.OnStat);
  BaseStat->setCurrentIndex(s.Base);
  isCycle2->setChecked(s.Optimization);
  QuantityList->setText(s.Counts);
  CrossvalidationMethod->setCurrentIndex(s.Validation);
  // Refreshes the buttons so the visibility of NbKNN follows the method that was set.
  CheckButtons();
}

// Returns every row, including an empty placeholder row, with a missing item read as an empty
// string.
std::vector<QStringList> TBatchAnalysisDlg::tableRows() const {
  std::vector<QStringList> rows;
  for (int r = 0; r < HGrid->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < HGrid->columnCount(); ++c) {
      const QTableWidgetItem* item = HGrid->item(r, c);
      cells << (item ? item->text() : QString());
    }
    rows.push_back(cells);
  }
  return rows;
}

void TBatchAnalysisDlg::setCell(int row, int column, const QString& text) {
  auto* item = new QTableWidgetItem(text);
  // The Counts column keeps the default alignment. Every other cell is centred.
  if (column != ExpCounts) item->setTextAlignment(Qt::AlignCenter);
  HGrid->setItem(row, column, item);
}

void TBatchAnalysisDlg::AddBtnClick(bool fromButton) {
  const QTableWidgetItem* first = HGrid->item(0, ExpMethod);
  // The placeholder is reused. A fresh grid with one empty row gets row 0 filled, and each later
  // add appends a new row.
  const bool holdsRow = HGrid->rowCount() > 1 || (first && !first->text().isEmpty());
  if (HGrid->rowCount() == 0 || holdsRow) HGrid->setRowCount(HGrid->rowCount() + 1);
  const int row = HGrid->rowCount() - 1;
  const QStringList cells = ExperimentRowCells(settings());
  // value(c) yields an empty string when fewer cells come back than there are base columns.
  for (int c = 0; c < ExperimentBaseColumns; ++c) setCell(row, c, cells.value(c));
  CheckButtons();
  // Columns are resized only for a single add. POBtnClick resizes them once after all its rows.
  if (fromButton)
    for (int c = ExpParameters; c <= ExpValidation; ++c) HGrid->resizeColumnToContents(c);
}

void TBatchAnalysisDlg::POBtnClick() {
  TPermuteDlg dialog(this);
  // Nothing happens when no runner is set or the dialog is not accepted.
  if (!ExecPermute || !ExecPermute(dialog)) return;
  const ExperimentSettings saved = settings();
  // AddBtnClick reads the controls, so each permutation is written into them first. The user's own
  // settings are restored afterwards.
  for (const ExperimentSettings& s : PermuteSettings(saved, dialog.choice())) {
    setSettings(s);
    AddBtnClick(false);
  }
  setSettings(saved);
  for (int c = ExpParameters; c <= ExpValidation; ++c) HGrid->resizeColumnToContents(c);
}

void TBatchAnalysisDlg::RunBtnClick() {
  // Breathe processes events during a run, so this guard stops a second click or Ctrl+A from
  // starting another run inside this one.
  if (running_) return;
  for (QPushButton* b : {AddBtn, POBtn, DeleteBtn, RunBtn}) b->hide();
  StopBtn->show();
  interaction().setBusyCursor(true);
  running_ = true;
  stop_ = false;
  QElapsedTimer clock;
  clock.start();
  ExperimentRunner runner;
  runner.SelectRow = [this](int row) { HGrid->selectRow(row); };
  runner.ApplySettings = [this](const ExperimentSettings& s) {
    if (ApplySettings) ApplySettings(s);
  };
  runner.RunCount = [this](int count) {
    if (RunCount) RunCount(count);
  };
  runner.Status = [this](const QString& text) { Label2->setText(text); };
  runner.Breathe = [] { QCoreApplication::processEvents(); };
  runner.StopRequested = [this] { return stop_; };
  // Reports seconds since the run started, as a double.
  runner.Clock = [&clock] { return clock.elapsed() / 1000.0; };
  runner.MarkRow = [this](int row, const QString& executed, const QString& reason, double seconds) {
    setCell(row, ExpExecuted, executed);
    // The item exists because setCell has just created it, so the tooltip can be set on it
    // directly.
    if (!reason.isEmpty()) HGrid->item(row, ExpExecuted)->setToolTip(reason);
    // A duration is written only after the panel double-click has added a column beyond the base
    // ones. For example, 2.6 seconds shows as "3s".
    if (HGrid->columnCount() > ExperimentBaseColumns)
      setCell(row, ExpDuration, QString::number(std::llround(seconds)) + QLatin1Char('s'));
  };
  // Only std::exception is caught. After a caught error, or after a normal end, the buttons and
  // cursor below are restored.
  try {
    RunExperimentRows(tableRows(), runner);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  Label2->clear();
  interaction().setBusyCursor(false);
  running_ = false;
  StopBtn->hide();
  for (QPushButton* b : {AddBtn, POBtn, DeleteBtn, RunBtn}) b->show();
  CheckButtons();
}

void TBatchAnalysisDlg::CrossvalidationMethodChange(int index) {
  // Choosing external validation keeps it only if ChooseTestDatabase exists and returns true.
  // Otherwise the selection falls back to index 0.
  if (index == ExternalValidation && !(ChooseTestDatabase && ChooseTestDatabase()))
    CrossvalidationMethod->setCurrentIndex(0);
}

void TBatchAnalysisDlg::StopBtnClick() {
  // stop_ is what runner.StopRequested reports, so the run sees it the next time it asks.
  stop_ = true;
  if (StopLearning) StopLearning();
}

void TBatchAnalysisDlg::DeleteBtnClick(bool all) {
  if (all) {
    // clearContents keeps the header labels, and one empty row is kept as the placeholder.
    HGrid->clearContents();
    HGrid->setRowCount(1);
  } else {
    std::vector<int> rows;
    for (const QModelIndex& index : HGrid->selectionModel()->selectedRows())
      rows.push_back(index.row());
    // With no row selected, the current row is deleted instead.
    if (rows.empty() && HGrid->currentRow() >= 0) rows.push_back(HGrid->currentRow());
    // Rows are removed from the highest index down, so each removal leaves the lower indices still
    // valid.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int r : rows) HGrid->removeRow(r);
    if (HGrid->rowCount() == 0) HGrid->setRowCount(1);
  }
  CheckButtons();
}

void TBatchAnalysisDlg::CheckButtons() {
  const QTableWidgetItem* first = HGrid->item(0, ExpMethod);
  const bool firstHasMethod = first && !first->text().isEmpty();
  // Delete is enabled for a selection, a current row below the first, or a filled first row. Run
  // needs more than one row or a filled first row.
  DeleteBtn->setEnabled(!HGrid->selectionModel()->selectedRows().isEmpty() ||
                        HGrid->currentRow() > 0 || firstHasMethod);
  RunBtn->setEnabled(HGrid->rowCount() > 1 || firstHasMethod);
  NbKNN->setVisible(ClassificationMethodList->currentIndex() == 1);
}

// Adds one column beyond the base ones, which enables the duration writes in RunBtnClick. Repeated
// double-clicks leave the count unchanged.
void TBatchAnalysisDlg::Panel20DblClick() { HGrid->setColumnCount(ExperimentBaseColumns + 1); }

void TBatchAnalysisDlg::ClearExecuted(int row) {
  // The bounds check makes a current row of -1 (none) do nothing.
  if (row >= 0 && row < HGrid->rowCount()) setCell(row, ExpExecuted, QString());
}

bool TBatchAnalysisDlg::SaveTable(const QString& fileName) {
  GridFile grid;
  grid.Columns = HGrid->columnCount();
  // Rows counts the header line as well, which is stored as Cells[0] ahead of the data rows.
  grid.Rows = HGrid->rowCount() + 1;
  for (int c = 0; c < grid.Columns; ++c) grid.Widths.push_back(HGrid->columnWidth(c));
  QStringList header;
  for (int c = 0; c < grid.Columns; ++c) {
    const QTableWidgetItem* item = HGrid->horizontalHeaderItem(c);
    header << (item ? item->text() : QString());
  }
  grid.Cells.push_back(header);
  for (const QStringList& row : tableRows()) grid.Cells.push_back(row);
  try {
    SaveGridFile(grid, fileName);
    return true;
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
}

bool TBatchAnalysisDlg::LoadTable(const QString& fileName) {
  GridFile grid;
  try {
    // The file is read into a local GridFile, so a failed load returns before the grid is touched.
    grid = LoadGridFile(fileName);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;  // the open table is left as it was
  }
  // clear() drops the header labels as well as the items. The header row of the file supplies new
  // labels.
  HGrid->clear();
  HGrid->setColumnCount(grid.Columns);
  // Rows includes the header line, and one data row is kept at least. For example, a file with
  // only a header gives one empty row.
  HGrid->setRowCount(std::max(1, grid.Rows - 1));
  const QStringList header = grid.Cells.empty() ? QStringList() : grid.Cells.front();
  QStringList labels;
  for (int c = 0; c < grid.Columns; ++c) labels << header.value(c);
  HGrid->setHorizontalHeaderLabels(labels);
  for (int r = 1; r < grid.Rows; ++r) {
    const QStringList& row = grid.Cells[static_cast<std::size_t>(r)];
    for (int c = 0; c < row.size(); ++c)
      if (!row[c].isEmpty()) setCell(r - 1, c, row[c]);
  }
  for (int c = 0; c < grid.Columns; ++c)
    HGrid->setColumnWidth(c, grid.Widths[static_cast<std::size_t>(c)]);
  CheckButtons();
  return true;
}

void TBatchAnalysisDlg::SpeedButton1Click() {
  const QString file = ChooseSaveFile ? ChooseSaveFile() : QString();
  if (file.isEmpty()) return;
  // The folder is remembered even when the save then fails.
  folder_ = QFileInfo(file).absolutePath();
  SaveTable(file);
}

void TBatchAnalysisDlg::SpeedButton2Click() {
  const QString file = ChooseOpenFile ? ChooseOpenFile() : QString();
  if (file.isEmpty()) return;
  folder_ = QFileInfo(file).absolutePath();
  LoadTable(file);
}

void TBatchAnalysisDlg::keyPressEvent(QKeyEvent* event) {
  // Shortcuts work only with Ctrl alone, not with Shift or Alt added. A handled key returns
  // without reaching QDialog, and other keys go on to it.
  if (event->modifiers() == Qt::ControlModifier) {
    switch (event->key()) {
      case Qt::Key_1:
      case Qt::Key_2:
        if (ShowHistoryPage) ShowHistoryPage(event->key() == Qt::Key_1 ? 0 : 1);
        return;
      case Qt::Key_A:
        if (!running_) AddBtnClick(true);
        return;
      case Qt::Key_D:
        if (!running_) DeleteBtnClick(false);
        return;
      case Qt::Key_E:
        if (EditHistoryChart) EditHistoryChart();
        return;
      case Qt::Key_R:
        // Ctrl+R clears the executed mark of the current row so that row can run again.
        ClearExecuted(HGrid->currentRow());
        return;
      default:
        break;
    }
  }
  QDialog::keyPressEvent(event);
}

bool TBatchAnalysisDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel20 && event->type() == QEvent::MouseButtonDblClick) Panel20DblClick();
  // The event is not consumed, so the panel still receives the double-click.
  return QDialog::eventFilter(watched, event);
}

}  // namespace vx
