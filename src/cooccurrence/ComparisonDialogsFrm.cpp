/*
 * Builds the matrix-comparison dialogs and the free functions that run them. One
 * TMatrixComparisonDlg, kept in a QPointer and rebuilt only after it is destroyed, offers three
 * routes. The first is a subgroup comparison through TDefineComparisonDlg. The second compares
 * with a saved matrix file and then shows TGroupLabelDlg. The third saves the current matrix. Each
 * route writes its choices into the shared state from matrixComparison() before the computation
 * runs, and wraps that work in reported(), which turns an exception into an error message and a
 * false result. The filter and options dialogs read and write the same shared state, and
 * TFilterStatDlg writes its thresholds back when it is destroyed.
 */
#include "cooccurrence/ComparisonDialogsFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "cooccurrence/CompareMatrixFrm.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/MatrixComparisonRun.h"
#include "cooccurrence/WorkFiles.h"
#include "data/Variables.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ProcessFile.h"
#include "dictionaries/TextLines.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// The object name lets findChild locate the button later; TDefineComparisonDlg finds its Cancel
// button this way.
QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

// Builds a right-aligned OK/Cancel row and hands OK back through the reference, so each caller
// connects OK itself. Cancel is wired to reject here, and OK is the default button, so Enter
// triggers it.
QHBoxLayout* okCancel(QDialog* dialog, QPushButton*& ok) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  ok = button(QStringLiteral("OKBtn"), QObject::tr("OK"), dialog);
  ok->setDefault(true);
  auto* cancel = button(QStringLiteral("CancelBtn"), QObject::tr("Cancel"), dialog);
  row->addWidget(ok);
  row->addWidget(cancel);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return row;
}

QLineEdit* edit(const QString& name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

// The value code between semicolons, as the grouping compares it ("03" is 3).
QString criterionKey(const QString& code) {
  // A code that parses as an integer is rewritten from that integer, so " 03 " and "3" both give
  // ";3;". A code that does not parse, such as "ab", is wrapped as it stands and is not trimmed.
  // The surrounding semicolons make a membership test whole-token: ";1;" is not found inside
  // ";11;".
  bool ok = false;
  const int v = code.trimmed().toInt(&ok);
  return ok ? QStringLiteral(";%1;").arg(v) : QStringLiteral(";%1;").arg(code);
}

// Every error of a comparison reaches the user as the program's error message.
template <class F>
bool reported(F&& work) {
  // Only std::exception is caught. The busy cursor is cleared because the work may have set it
  // before throwing. The result is true whenever the work returns normally, even if the work
  // reported its own failure another way.
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    interaction().setBusyCursor(false);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
}

// The function-local static QPointer becomes null when the dialog is deleted, so
// MatrixComparisonDlg builds a new one on its next call.
QPointer<TMatrixComparisonDlg>& keptChoice() {
  static QPointer<TMatrixComparisonDlg> d;
  return d;
}

}  // namespace

// ---- CheckListButton --------------------------------------------------------------------------

CheckListButton::CheckListButton(QWidget* parent) : QToolButton(parent) {
  // The event filter lets clicks toggle items without closing the menu. InstantPopup opens the
  // list on any press of the button. aboutToHide fires on every way the menu closes, so closedUp
  // is emitted each time the list goes away.
  menu_ = new QMenu(this);
  menu_->installEventFilter(this);
  setMenu(menu_);
  setPopupMode(QToolButton::InstantPopup);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setMinimumWidth(160);
  connect(menu_, &QMenu::aboutToHide, this, [this] { Q_EMIT closedUp(); });
  refreshCaption();
}

void CheckListButton::clearItems() {
  menu_->clear();
  refreshCaption();
}

// The code is kept as the action's data, and the caption is rebuilt on every toggle. Item indexes
// follow the order of addItem calls, which the index accessors below rely on.
void CheckListButton::addItem(const QString& text, const QString& code) {
  QAction* a = menu_->addAction(text);
  a->setCheckable(true);
  a->setData(code);
  connect(a, &QAction::toggled, this, [this] { refreshCaption(); });
  refreshCaption();
}

// The index accessors expect 0 <= i < count(); QList::at is not range-checked in release builds.
int CheckListButton::count() const { return int(menu_->actions().size()); }
QString CheckListButton::itemText(int i) const { return menu_->actions().at(i)->text(); }
QString CheckListButton::itemCode(int i) const { return menu_->actions().at(i)->data().toString(); }
bool CheckListButton::isChecked(int i) const { return menu_->actions().at(i)->isChecked(); }
void CheckListButton::setChecked(int i, bool on) { menu_->actions().at(i)->setChecked(on); }

// Each bool adds 0 or 1.
int CheckListButton::checkedCount() const {
  int n = 0;
  for (const QAction* a : menu_->actions()) n += a->isChecked();
  return n;
}

// When the list is open, hiding it fires aboutToHide, which emits closedUp. When it is already
// closed, the signal is emitted directly, so listeners get exactly one closedUp in either case.
void CheckListButton::closeUp() {
  if (menu_->isVisible())
    menu_->hide();
  else
    Q_EMIT closedUp();
}

// Returning true consumes the release, so QMenu does not trigger the action and close itself. A
// release that lands on no action, or any other event, goes to the base filter unchanged.
bool CheckListButton::eventFilter(QObject* watched, QEvent* event) {
  // A click toggles the value and keeps the list open, so several can be checked.
  if (watched == menu_ && event->type() == QEvent::MouseButtonRelease) {
    auto* e = static_cast<QMouseEvent*>(event);
    if (QAction* a = menu_->actionAt(e->position().toPoint())) {
      a->toggle();
      return true;
    }
  }
  return QToolButton::eventFilter(watched, event);
}

// With "Male" and "Female" checked, the caption becomes "[Male, Female]"; with nothing checked it
// is "[]".
void CheckListButton::refreshCaption() {
  QStringList texts;
  for (const QAction* a : menu_->actions())
    if (a->isChecked()) texts << a->text();
  setText(u'[' + texts.join(QStringLiteral(", ")) + u']');
}

// ---- Group labels ---------------------------------------------------------------------------

TGroupLabelDlg::TGroupLabelDlg(QWidget* parent) : QDialog(parent) {
  // Only OK and Cancel are wired here; CompareWithSavedMatrix fills both fields before exec and
  // reads them back after it.
  setObjectName(QStringLiteral("GroupLabelDlg"));
  setWindowTitle(tr("Group label edition"));
  auto* grid = new QGridLayout(this);
  GroupLabel1 = edit(QStringLiteral("GroupLabel1"), this);
  GroupLabel2 = edit(QStringLiteral("GroupLabel2"), this);
  grid->addWidget(new QLabel(tr("Group #1 Label:"), this), 0, 0);
  grid->addWidget(GroupLabel1, 0, 1);
  grid->addWidget(new QLabel(tr("Group #2 label:"), this), 1, 0);
  grid->addWidget(GroupLabel2, 1, 1);
  grid->addLayout(okCancel(this, OKBtn), 2, 0, 1, 2);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// ---- Group definition -----------------------------------------------------------------------

TDefineComparisonDlg::TDefineComparisonDlg(QWidget* parent) : QDialog(parent) {
  // OK starts disabled and only UpdateOK enables it. The value lists are not filled here;
  // FirstActivation fills them on the first show.
  setObjectName(QStringLiteral("DefineComparisonDlg"));
  setWindowTitle(tr("Define groups to compare"));
  auto* grid = new QGridLayout(this);
  VariableList = new QComboBox(this);
  VariableList->setObjectName(QStringLiteral("VariableList"));
  Criteria1 = new CheckListButton(this);
  Criteria1->setObjectName(QStringLiteral("Criteria1"));
  Criteria2 = new CheckListButton(this);
  Criteria2->setObjectName(QStringLiteral("Criteria2"));
  GroupLabel1 = edit(QStringLiteral("GroupLabel1"), this);
  GroupLabel2 = edit(QStringLiteral("GroupLabel2"), this);
  grid->addWidget(new QLabel(tr("Variable:"), this), 0, 0);
  grid->addWidget(VariableList, 0, 1, 1, 3);
  grid->addWidget(new QLabel(tr("Group 1 criteria:"), this), 1, 0);
  grid->addWidget(Criteria1, 1, 1);
  grid->addWidget(new QLabel(tr("Label:"), this), 1, 2);
  grid->addWidget(GroupLabel1, 1, 3);
  grid->addWidget(new QLabel(tr("Group 2 criteria:"), this), 2, 0);
  grid->addWidget(Criteria2, 2, 1);
  grid->addWidget(new QLabel(tr("Label:"), this), 2, 2);
  grid->addWidget(GroupLabel2, 2, 3);
  grid->addLayout(okCancel(this, OKBtn), 3, 0, 1, 4);
  // Found by the object name that okCancel gave the button.
  CancelBtn = findChild<QPushButton*>(QStringLiteral("CancelBtn"));
  OKBtn->setEnabled(false);
  // A change of variable rebuilds both value lists. Closing either list keeps the two groups
  // disjoint and refreshes OK.
  connect(VariableList, &QComboBox::currentIndexChanged, this, [this] { VariableListChange(); });
  connect(Criteria1, &CheckListButton::closedUp, this, [this] { CriteriaCloseUp(1); });
  connect(Criteria2, &CheckListButton::closedUp, this, [this] { CriteriaCloseUp(2); });
  connect(GroupLabel1, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
  connect(GroupLabel2, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKClick(); });
}

// The base showEvent runs first, and FirstActivation then runs only once in the dialog's life.
void TDefineComparisonDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!activated_) FirstActivation();
}

// The variable list is filled with signals blocked, so VariableListChange runs exactly once,
// explicitly. The previous definition is restored only when a variable was stored and it is still
// among the chosen variables; otherwise the defaults from VariableListChange stay.
void TDefineComparisonDlg::FirstActivation() {
  if (activated_) return;
  activated_ = true;
  const ComparisonRunState& s = matrixComparison();
  {
    QSignalBlocker block(VariableList);
    VariableList->clear();
    VariableList->addItems(programState().ChosenIndependentVariables);
    const int last = VariableList->findText(s.variable);
    // When the stored variable is absent, the first variable is selected.
    VariableList->setCurrentIndex(last >= 0 ? last : 0);
  }
  VariableListChange();
  if (VariableList->currentText() != s.variable || s.variable.isEmpty()) return;
  // The previous definition checked again, with its labels.
  const auto restore = [](CheckListButton* list, const QString& criterion, QLineEdit* label,
                          const QString& text) {
    // The stored criterion has the form ";1;3;", and each item's key is tested inside it: an item
    // with code "03" gives ";3;" and is checked. The label is restored only if at least one value
    // ends up checked.
    for (int i = 0; i < list->count(); ++i)
      list->setChecked(i, criterion.contains(criterionKey(list->itemCode(i))));
    if (list->checkedCount() > 0) label->setText(text);
  };
  restore(Criteria1, s.definition.criterion1, GroupLabel1, s.definition.label1);
  restore(Criteria2, s.definition.criterion2, GroupLabel2, s.definition.label2);
  UpdateOK();
}

// Both lists get the same values in the same order, with the raw value as each item's code. The
// displayed text falls back to the raw value when formatting gives nothing. Labels that are
// already set are kept across variable changes.
void TDefineComparisonDlg::VariableListChange() {
  Criteria1->clearItems();
  Criteria2->clearItems();
  const QString variable = VariableList->currentText();
  const std::vector<GroupValue> values = VariableGroupValues(variable);
  for (const GroupValue& v : values) {
    QString text = FormatFieldValue(variable, v.value);
    if (text.isEmpty()) text = v.value;
    Criteria1->addItem(text, v.value);
    Criteria2->addItem(text, v.value);
  }
  // When there are exactly two values, they are split between the groups and any empty label takes
  // its value's text. FirstActivation later overrides these checks with the restored definition.
  if (values.size() == 2) {
    Criteria1->setChecked(0, true);
    Criteria2->setChecked(1, true);
    if (GroupLabel1->text().isEmpty()) GroupLabel1->setText(Criteria1->itemText(0));
    if (GroupLabel2->text().isEmpty()) GroupLabel2->setText(Criteria2->itemText(1));
  }
  UpdateOK();
}

// Every value checked in this list is unchecked in the other, which stays valid because both lists
// share the same item order. The variable only tracks the selection: -1 means nothing checked, an
// index means exactly one checked, and -2 means several. Checking items 0 and 2 gives 0, then -2,
// so the label is auto-filled only for a single checked value and only when the label is empty.
void TDefineComparisonDlg::CriteriaCloseUp(int list) {
  CheckListButton* mine = list == 1 ? Criteria1 : Criteria2;
  CheckListButton* other = list == 1 ? Criteria2 : Criteria1;
  QLineEdit* label = list == 1 ? GroupLabel1 : GroupLabel2;
  int only = -1;
  for (int i = 0; i < mine->count(); ++i) {
    if (!mine->isChecked(i)) continue;
    if (i < other->count()) other->setChecked(i, false);
    only = only == -1 ? i : -2;
  }
  if (only >= 0 && label->text().isEmpty()) label->setText(mine->itemText(only));
  UpdateOK();
}

// Labels are trimmed, so a label of spaces alone keeps OK disabled.
void TDefineComparisonDlg::UpdateOK() {
  OKBtn->setEnabled(!GroupLabel1->text().trimmed().isEmpty() &&
                    !GroupLabel2->text().trimmed().isEmpty() && Criteria1->checkedCount() > 0 &&
                    Criteria2->checkedCount() > 0);
}

// accepting_ blocks a second run, for example from a repeated click while the computation is
// going. The dialog hides before the computation starts.
void TDefineComparisonDlg::OKClick() {
  if (accepting_ || !OKBtn->isEnabled()) return;
  accepting_ = true;
  hide();
  ComparisonRunState& s = matrixComparison();
  s.variable = VariableList->currentText();
  const auto criterion = [](const CheckListButton* list) {
    // The criterion string starts with ";" and gets each key without its leading semicolon:
    // checked codes "1" and "03" give ";1;3;". This is the format that FirstActivation tests
    // against.
    QString c = QStringLiteral(";");
    for (int i = 0; i < list->count(); ++i)
      if (list->isChecked(i)) c += criterionKey(list->itemCode(i)).mid(1);
    return c;
  };
  s.definition.criterion1 = criterion(Criteria1);
  s.definition.criterion2 = criterion(Criteria2);
  s.definition.label1 = GroupLabel1->text();
  s.definition.label2 = GroupLabel2->text();
  // done stays false when an exception is thrown or when the computation returns false. Results
  // are shown only on success, and the dialog result tells RunSubgroupDialog whether a comparison
  // was made.
  bool done = false;
  reported([&] {
    interaction().setBusyCursor(true);
    done = ComputeSubgroupComparison(dendrogramWindow().options, EngineOccurrenceMatrices());
    ShowProgress(QString(), false, 0);
    interaction().setBusyCursor(false);
    if (!done) ShowErrorMessage(tr("The co-occurrences of the two groups could not be computed."));
  });
  if (done) ShowComparisonResults();
  done ? accept() : reject();
}

// ---- Statistic filter -----------------------------------------------------------------------

TFilterStatDlg::TFilterStatDlg(QWidget* parent) : QDialog(parent) {
  // Each statistic gets a radio button and a spin box, created in a loop through arrays of member
  // pointers. All spin boxes range from 0 to 1; the probability one has 4 decimals and the others
  // 2. Thresholds and the chosen statistic come from the stored settings, while the on/off state
  // comes from the shared filter.
  setObjectName(QStringLiteral("FilterStatDlg"));
  setWindowTitle(tr("Filter out items"));
  auto* grid = new QGridLayout(this);
  isFilter = new QCheckBox(tr("Filter out items with:"), this);
  isFilter->setObjectName(QStringLiteral("isFilter"));
  grid->addWidget(isFilter, 0, 0, 1, 2);
  const QString texts[3] = {tr("Difference in proportion lower than:"), tr("Phi value lower than:"),
                            tr("Probability higher than:")};
  QRadioButton** radios[3] = {&Stat1, &Stat2, &Stat3};
  QDoubleSpinBox** spins[3] = {&Criteria1, &Criteria2, &Criteria3};
  const FilterSettings f = ReadFilterSettings();
  for (int k = 0; k < 3; ++k) {
    *radios[k] = new QRadioButton(texts[k], this);
    (*radios[k])->setObjectName(QStringLiteral("Stat%1").arg(k + 1));
    *spins[k] = new QDoubleSpinBox(this);
    (*spins[k])->setObjectName(QStringLiteral("Criteria%1").arg(k + 1));
    (*spins[k])->setDecimals(k == 2 ? 4 : 2);
    (*spins[k])->setRange(0, 1);
    (*spins[k])->setSingleStep(0.01);
    (*spins[k])->setValue(f.thresholds[k]);
    grid->addWidget(*radios[k], k + 1, 0);
    grid->addWidget(*spins[k], k + 1, 1);
  }
  // Below 0.01 the probability step becomes 0.001: from 0.005 the up arrow goes to 0.006, and from
  // 0.05 it goes to 0.06. The step is recomputed on every value change.
  const auto step = [this] { Criteria3->setSingleStep(Criteria3->value() < 0.01 ? 0.001 : 0.01); };
  step();
  connect(Criteria3, &QDoubleSpinBox::valueChanged, this, step);
  (f.stat == 1 ? Stat1 : f.stat == 2 ? Stat2 : Stat3)->setChecked(true);
  isFilter->setChecked(matrixComparison().filter.on);
  grid->addLayout(okCancel(this, OKBtn), 4, 0, 1, 2);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKClick(); });
}

// The destructor runs whether the dialog was closed with OK or Cancel, at the end of
// ShowFilterDialog. Exceptions are swallowed because a destructor is noexcept by default, and an
// escaping exception would end the program.
TFilterStatDlg::~TFilterStatDlg() {
  FilterSettings f;
  f.thresholds[0] = Criteria1->value();
  f.thresholds[1] = Criteria2->value();
  f.thresholds[2] = Criteria3->value();
  f.stat = Stat1->isChecked() ? 1 : Stat2->isChecked() ? 2 : 3;
  try {
    WriteFilterSettings(f);
  } catch (const std::exception&) {
    // An unwritable settings file loses the thresholds only.
  }
}

// The kind is 1 to 3 to match the chosen radio button, or 0 when filtering is off. The threshold
// is taken from the spin box of the chosen statistic; when filtering is off, the previous
// threshold is left as it was.
void TFilterStatDlg::OKClick() {
  StatisticFilter& filter = matrixComparison().filter;
  if (isFilter->isChecked()) {
    filter.kind = Stat1->isChecked() ? 1 : Stat2->isChecked() ? 2 : 3;
    filter.threshold = (filter.kind == 1   ? Criteria1
                        : filter.kind == 2 ? Criteria2
                                           : Criteria3)
                           ->value();
  } else {
    filter.kind = 0;
  }
  filter.on = isFilter->isChecked();
  accept();
}

// ---- Options --------------------------------------------------------------------------------

TContrastOptionsDlg::TContrastOptionsDlg(QWidget* parent) : QDialog(parent) {
  // The spin boxes are filled before exec and read after it by GetOptions. The minimum frequency
  // may be 0, while the count of top cells is at least 1.
  setObjectName(QStringLiteral("ContrastOptionsDlg"));
  setWindowTitle(tr("Options"));
  auto* grid = new QGridLayout(this);
  MinFreq = new QSpinBox(this);
  MinFreq->setObjectName(QStringLiteral("MinFreq"));
  MinFreq->setRange(0, 1000000);
  NbTopCells = new QSpinBox(this);
  NbTopCells->setObjectName(QStringLiteral("NbTopCells"));
  NbTopCells->setRange(1, 10000);
  grid->addWidget(new QLabel(tr("Ignore items with frequency less than: "), this), 0, 0);
  grid->addWidget(MinFreq, 0, 1);
  grid->addWidget(new QLabel(tr("Compute statistics of top:"), this), 1, 0);
  grid->addWidget(NbTopCells, 1, 1);
  grid->addWidget(new QLabel(tr("differences (for both matrix)"), this), 1, 2);
  grid->addLayout(okCancel(this, OKBtn), 2, 0, 1, 3);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// ---- Comparison choice ----------------------------------------------------------------------

TMatrixComparisonDlg::TMatrixComparisonDlg(QWidget* parent) : QDialog(parent) {
  // A failure to read the stored contrast options is ignored, so the values already in the shared
  // state stay in force. The three large buttons are stacked in the order they are created.
  setObjectName(QStringLiteral("MatrixComparisonDlg"));
  setWindowTitle(QString());
  // The options in force from the first comparison on.
  try {
    ReadContrastOptions();
  } catch (const std::exception&) {
  }
  auto* layout = new QVBoxLayout(this);
  const auto big = [this, layout](const QString& name, const QString& text) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(40);
    layout->addWidget(b);
    return b;
  };
  SubgroupBtn = big(QStringLiteral("SubgroupBtn"), tr("Compare subgroups..."));
  CompareFileBtn = big(QStringLiteral("CompareFileBtn"), tr("Compare with a saved matrix file..."));
  SaveFileBtn = big(QStringLiteral("SaveFileBtn"), tr("Save to an external matrix file..."));
  connect(SubgroupBtn, &QToolButton::clicked, this, [this] { SubgroupClick(); });
  connect(CompareFileBtn, &QToolButton::clicked, this, [this] { CompareFileClick(); });
  connect(SaveFileBtn, &QToolButton::clicked, this, [this] { SaveFileClick(); });
}

// The buttons are refreshed before the base showEvent, so the dialog appears with the right
// enabled state.
void TMatrixComparisonDlg::showEvent(QShowEvent* event) {
  RefreshButtons();
  QDialog::showEvent(event);
}

// A subgroup comparison needs at least one chosen independent variable.
void TMatrixComparisonDlg::RefreshButtons() {
  SubgroupBtn->setEnabled(!programState().ChosenIndependentVariables.isEmpty());
}

// Enablement is checked again because the chosen variables can change while this dialog is open.
// The dialog hides during the modal group dialog, which takes this dialog's parent rather than
// this dialog. On success the dialog accepts; otherwise it reappears only if it was visible
// before.
bool TMatrixComparisonDlg::SubgroupClick() {
  RefreshButtons();
  if (!SubgroupBtn->isEnabled()) return false;
  const bool wasVisible = isVisible();
  hide();
  const bool done = RunSubgroupDialog(parentWidget());
  if (done) {
    accept();
  } else if (wasVisible) {
    show();
  }
  return done;
}

// An empty file name means the user cancelled the file dialog.
bool TMatrixComparisonDlg::CompareFileClick() {
  const QString file = interaction().chooseOpenFile(
      tr("Compare with a saved matrix file..."), QString(),
      tr("Cooccurrence matrix (*.vmtx)") + QStringLiteral(";;") + tr("All files (*)"));
  if (file.isEmpty()) return false;
  if (!CompareWithSavedMatrix(file, this)) return false;
  accept();
  return true;
}

// A name without a suffix gets ".vmtx" added ("results" becomes "results.vmtx"), while
// "results.txt" is kept as typed. After the save, a visible dialog is raised so it gets the focus
// back from the file dialog.
void TMatrixComparisonDlg::SaveFileClick() {
  QString file = interaction().chooseSaveFile(tr("Save to an external matrix file..."), QString(),
                                              tr("Cooccurrence matrix (.vmtx) (*.vmtx)"));
  if (file.isEmpty()) return;
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".vmtx");
  SaveMatrixToFile(file);
  if (isVisible()) {
    raise();
    activateWindow();
  }
}

// Created on first use, with the main window from the links as its parent when that callback is
// set, otherwise with no parent.
TMatrixComparisonDlg* MatrixComparisonDlg() {
  if (!keptChoice()) {
    QWidget* main = cooccurrenceLinks().mainWindow ? cooccurrenceLinks().mainWindow() : nullptr;
    keptChoice() = new TMatrixComparisonDlg(main);
  }
  return keptChoice();
}

// A stack dialog; true only when OKClick computed the comparison and accepted.
bool RunSubgroupDialog(QWidget* parent) {
  TDefineComparisonDlg dialog(parent);
  return dialog.exec() == QDialog::Accepted;
}

// loaded is false only when the load threw an exception. Cancelling the label dialog keeps the
// loaded labels, but the results are still shown and true is still returned.
bool CompareWithSavedMatrix(const QString& fileName, QWidget* parent) {
  const bool loaded = reported([&] {
    interaction().setBusyCursor(true);
    CompareWithMatrixFile(fileName, dendrogramWindow().options);
    interaction().setBusyCursor(false);
  });
  if (!loaded) return false;
  ComparisonRunState& s = matrixComparison();
  TGroupLabelDlg labels(parent);
  labels.GroupLabel1->setText(s.first.SLabel);
  labels.GroupLabel2->setText(s.second.SLabel);
  if (labels.exec() == QDialog::Accepted) {
    s.first.SLabel = labels.GroupLabel1->text();
    s.second.SLabel = labels.GroupLabel2->text();
  }
  ShowComparisonResults();
  return true;
}

// The callback is given the model file's path and returns true. An exception from writing that
// file propagates up to reported, which shows it.
void SaveMatrixToFile(const QString& fileName) {
  reported([&] {
    interaction().setBusyCursor(true);
    // The model in force is written beside the matrix without touching its journal or
    // its changed mark: this copy is no save of the user's model.
    SaveCurrentMatrix(fileName, [](const QString& modelFile) {
      WriteFileReplacing(modelFile,
                         EncodeUtf8Lines(CategorizationProcessLines(currentModel(), true), true));
      return true;
    });
    interaction().setBusyCursor(false);
  });
}

bool ShowFilterDialog(QWidget* parent) {
  TFilterStatDlg dialog(parent);
  return dialog.exec() == QDialog::Accepted;
}

// On Cancel nothing is stored and nothing is rerun. If writing the options fails, the error is
// shown, but the row comparison still reruns with the new values kept in memory.
bool GetOptions(QWidget* parent) {
  ComparisonRunState& s = matrixComparison();
  TContrastOptionsDlg dialog(parent);
  dialog.MinFreq->setValue(s.MinFreq);
  dialog.NbTopCells->setValue(s.NbTopCells);
  if (dialog.exec() != QDialog::Accepted) return false;
  s.MinFreq = dialog.MinFreq->value();
  s.NbTopCells = dialog.NbTopCells->value();
  reported([] { WriteContrastOptions(); });
  RunRowComparison();
  return true;
}

}  // namespace vx
