/*
 * Runs the "Numeric transformation" dialog, where a target name and a formula, or an If/Then/Else
 * triple, are typed into line edits. Every button and list inserts text into whichever edit is the
 * current target. The target is set by the event filter on focus or click, by a history choice, or
 * by a failed run, and SetTarget then calls ResetQButtons to enable only the inserts that suit
 * that box. OKBtnClick hands the texts to RunCompute and either closes the dialog or puts the
 * caret where the run stopped.
 */
#include "data/NumericTransformFrm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/ComputeExpression.h"
#include "data/DataModule.h"
#include "data/TransformVarFrm.h"
#include "data/VariableTransform.h"
#include "platform/Dbf.h"
#include "services/Messages.h"

namespace vx {

TNumericTransformDlg::TNumericTransformDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("NumericTransformDlg"));
  setWindowTitle(tr("Numeric transformation"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // Each edit gets this dialog as its event filter, which makes it the insertion target when
  // focused or clicked.
  const auto box = [this](const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->installEventFilter(this);
    return edit;
  };
  const auto history = [this](const char* name, QLineEdit* edit) {
    auto* list = new QComboBox(this);
    list->setObjectName(QLatin1String(name));
    // Choosing a history entry replaces the whole box text and makes that box the target, so later
    // inserts go there.
    connect(list, &QComboBox::activated, this, [this, list, edit] {
      edit->setText(list->currentText());
      SetTarget(edit);
      edit->setFocus();
    });
    return list;
  };
  grid->addWidget(new QLabel(tr("&Store in:"), this), 0, 0);
  NewVar = box("NewVar");
  NewVar->setMaxLength(10);
  // textEdited fires only on user edits, not on the setText below, so the cleaning does not
  // re-enter; the caret is put back rather than jumping to the end.
  connect(NewVar, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString clean = CleanStoreInName(text);
    if (clean != text) {
      const int caret = NewVar->cursorPosition();
      NewVar->setText(clean);
      NewVar->setCursorPosition(caret);
    }
  });
  grid->addWidget(NewVar, 0, 1);
  isInteger = new QRadioButton(tr("Integer"), this);
  isInteger->setObjectName(QStringLiteral("isInteger"));
  IsFloatingPoint = new QRadioButton(tr("Floating point"), this);
  IsFloatingPoint->setObjectName(QStringLiteral("IsFloatingPoint"));
  // Floating point is the default result type; the button group keeps the two choices exclusive.
  IsFloatingPoint->setChecked(true);
  auto* types = new QButtonGroup(this);
  types->addButton(isInteger);
  types->addButton(IsFloatingPoint);
  grid->addWidget(isInteger, 0, 2);
  grid->addWidget(IsFloatingPoint, 0, 3);
  Conditional = new QCheckBox(tr("&Conditional transformation"), this);
  Conditional->setObjectName(QStringLiteral("Conditional"));
  grid->addWidget(Conditional, 1, 0, 1, 4);
  IfLabel = new QLabel(tr("If:"), this);
  IfStr = box("IfStr");
  IfStr2 = history("IfStr2", IfStr);
  ThenLabel = new QLabel(tr("Then:"), this);
  ThenStr = box("ThenStr");
  ThenStr2 = history("ThenStr2", ThenStr);
  ElseLabel = new QLabel(tr("Else:"), this);
  ElseStr = box("ElseStr");
  ElseStr2 = history("ElseStr2", ElseStr);
  grid->addWidget(IfLabel, 2, 0);
  grid->addWidget(IfStr, 2, 1, 1, 2);
  grid->addWidget(IfStr2, 2, 3);
  grid->addWidget(ThenLabel, 3, 0);
  grid->addWidget(ThenStr, 3, 1, 1, 2);
  grid->addWidget(ThenStr2, 3, 3);
  grid->addWidget(ElseLabel, 4, 0);
  grid->addWidget(ElseStr, 4, 1, 1, 2);
  grid->addWidget(ElseStr2, 4, 3);
  layout->addLayout(grid);

  auto* buttons = new QGridLayout;
  // The 26 captions are also the keys of operators; the decimal point follows the locale, so
  // ResetQButtons must look it up the same way.
  const QStringList captions = {"=",   "<>",
                                ">",   "<",
                                "<=",  ">=",
                                "AND", "OR",
                                "NOT", "(...)",
                                "\"",  "7",
                                "8",   "9",
                                "4",   "5",
                                "6",   "1",
                                "2",   "3",
                                "0",   QString(QLocale().decimalPoint()),
                                "+",   "-",
                                "*",   "/"};
  for (int i = 0; i < captions.size(); ++i) {
    auto* b = new QPushButton(captions[i], this);
    b->setObjectName(QStringLiteral("Op%1").arg(i));
    // NoFocus keeps the keyboard focus, and with it the selection, in the target edit when a
    // button is clicked.
    b->setFocusPolicy(Qt::NoFocus);
    // Nine buttons a row: index 9, "(...)", lands in row 1, column 0, and the last, "/" at 25, in
    // row 2, column 7.
    buttons->addWidget(b, i / 9, i % 9);
    operators[captions[i]] = b;
    connect(b, &QPushButton::clicked, this, [this, c = captions[i]] { OperatorClick(c); });
  }
  layout->addLayout(buttons);

  auto* lists = new QHBoxLayout;
  auto* vars = new QVBoxLayout;
  VarType = new QComboBox(this);
  VarType->setObjectName(QStringLiteral("VarType"));
  VarType->addItems({tr("All"), tr("Numeric"), tr("Date"), tr("String")});
  FieldList = new QListWidget(this);
  FieldList->setObjectName(QStringLiteral("FieldList"));
  FieldList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  vars->addWidget(VarType);
  vars->addWidget(FieldList);
  auto* add = new QPushButton(tr("Insert"), this);
  add->setObjectName(QStringLiteral("InsertVariables"));
  add->setFocusPolicy(Qt::NoFocus);
  vars->addWidget(add);
  lists->addLayout(vars);
  FunctionList = new QListWidget(this);
  FunctionList->setObjectName(QStringLiteral("FunctionList"));
  FunctionList->addItems(ComputeFunctionItems());
  // Mouse tracking makes itemEntered fire on hover, which shows the function's description in the
  // title.
  FunctionList->setMouseTracking(true);
  FunctionList->setFocusPolicy(Qt::NoFocus);
  lists->addWidget(FunctionList);
  xBaseList = new QListWidget(this);
  xBaseList->setObjectName(QStringLiteral("xBaseList"));
  xBaseList->addItems(ComputeXbaseItems());
  xBaseList->setFocusPolicy(Qt::NoFocus);
  lists->addWidget(xBaseList);
  layout->addLayout(lists, 1);
  OKBtn = AddOkCancel(this, layout, &CancelBtn);

  connect(Conditional, &QCheckBox::toggled, this, &TNumericTransformDlg::ResetButtons);
  connect(VarType, &QComboBox::currentIndexChanged, this, &TNumericTransformDlg::ResetVarList);
  connect(FieldList, &QListWidget::itemDoubleClicked, this, [this] { FieldListClick(); });
  connect(add, &QPushButton::clicked, this, &TNumericTransformDlg::FieldListClick);
  connect(FunctionList, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { FunctionListClick(item->text()); });
  connect(FunctionList, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) {
    const QString description = ComputeFunctionDescription(item->text());
    setWindowTitle(description.isEmpty() ? tr("Numeric transformation")
                                         : tr("Numeric transformation") + " - " + description);
  });
  connect(xBaseList, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { Insert(u' ' + item->text()); });
  connect(OKBtn, &QPushButton::clicked, this, &TNumericTransformDlg::OKBtnClick);
}

// The variable list is refreshed on every call, while histories and boxes are reset only on the
// first, as activated_ is never cleared here.
void TNumericTransformDlg::Activate() {
  ResetVarList();
  if (activated_) return;
  activated_ = true;
  for (const auto& [list, key] : {std::pair{IfStr2, "IfStr"}, std::pair{ThenStr2, "ThenStr"},
                                  std::pair{ElseStr2, "ElseStr"}}) {
    list->clear();
    list->addItems(LoadHistory(QLatin1String(key)));
  }
  for (QLineEdit* edit : {NewVar, IfStr, ThenStr, ElseStr}) edit->clear();
  SetTarget(NewVar);
  ResetButtons();
}

void TNumericTransformDlg::ResetButtons() {
  const bool conditional = Conditional->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(IfLabel), static_cast<QWidget*>(IfStr),
                     static_cast<QWidget*>(IfStr2), static_cast<QWidget*>(ElseLabel),
                     static_cast<QWidget*>(ElseStr), static_cast<QWidget*>(ElseStr2)})
    w->setVisible(conditional);
  ThenLabel->setText(conditional ? tr("Then:") : tr("Formula:"));
  // Hiding the If and Else boxes would leave the target invisible, so the target moves to the
  // formula box.
  if (!conditional && (target == IfStr || target == ElseStr)) SetTarget(ThenStr);
  ResetQButtons();
}

void TNumericTransformDlg::SetTarget(QLineEdit* box) {
  target = box;
  ResetQButtons();
}

void TNumericTransformDlg::ResetQButtons() {
  const bool inIf = target == IfStr;
  const bool storeIn = target == NewVar;
  // Comparisons and logic suit only the condition; digits are in neither list and stay enabled,
  // while arithmetic, the decimal point, parentheses and quotes are off for the Store in name.
  for (const char* c : {"=", "<>", ">", "<", "<=", ">=", "AND", "OR", "NOT"})
    operators[QLatin1String(c)]->setEnabled(inIf);
  for (const QString& c :
       {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/"),
        QString(QLocale().decimalPoint()), QStringLiteral("(...)"), QStringLiteral("\"")})
    operators[c]->setEnabled(!storeIn);
  FunctionList->setEnabled(target == ThenStr || target == ElseStr);
  xBaseList->setVisible(inIf);
}

void TNumericTransformDlg::ResetVarList() {
  FieldList->clear();
  TDM& dm = DM();
  if (!dm.Table1.active()) return;
  const int kind = VarType->currentIndex();
  // Field 0 is skipped; VarType's index picks the filter (0 All, 1 Numeric, 2 Date, 3 String), and
  // a field type outside these groups is listed only under All.
  for (int i = 1; i < dm.GetFieldCount(); ++i) {
    const int type = dm.GetFieldTypeByIndex(i);
    const bool numeric =
        type == ftInteger || type == ftSmallint || type == ftWord || type == ftFloat;
    const bool date = type == ftDate || type == ftDateTime;
    const bool text = type == ftString || type == ftWideString;
    if (kind == 0 || (kind == 1 && numeric) || (kind == 2 && date) || (kind == 3 && text))
      FieldList->addItem(dm.GetFieldName(i));
  }
}

void TNumericTransformDlg::Insert(const QString& text) {
  if (!target) return;
  // The insertion point is the selection start when text is selected, otherwise the caret; the
  // selection length lets InsertIntoBox replace it, and the last flag marks the Store in box.
  BoxText box{target->text(),
              target->hasSelectedText() ? target->selectionStart() : target->cursorPosition(),
              int(target->selectedText().size())};
  const BoxText out = InsertIntoBox(box, text, target == NewVar);
  target->setText(out.text);
  target->setFocus();
  // A returned selection is restored as a selection, otherwise only the caret is placed.
  if (out.selectionLength > 0)
    target->setSelection(out.selectionStart, out.selectionLength);
  else
    target->setCursorPosition(out.selectionStart);
}

void TNumericTransformDlg::FunctionListClick(const QString& item) {
  // Mirrors the list's enabled state, so a click never inserts a function into the name or the
  // condition.
  if (target == ThenStr || target == ElseStr) Insert(u' ' + item);
}

void TNumericTransformDlg::FieldListClick() {
  QStringList selected;
  for (int i = 0; i < FieldList->count(); ++i)
    if (FieldList->item(i)->isSelected()) selected << FieldList->item(i)->text();
  if (selected.isEmpty()) return;
  Insert(VariableListInsertion(selected));
  // After a multiple choice the selection is cleared; a single variable stays selected.
  if (selected.size() > 1) FieldList->clearSelection();
}

void TNumericTransformDlg::OperatorClick(const QString& caption) {
  if (!target) return;
  if (caption == QLatin1String("(...)")) {
    const QString selection = target->selectedText();
    // The selection is wrapped: with "A+B" selected, " (A+B)" replaces it; with none, " ( )" is
    // inserted.
    Insert(selection.isEmpty() ? QStringLiteral(" ( )")
                               : QStringLiteral(" (") + selection + QStringLiteral(")"));
  } else if (caption == QLatin1String("\"")) {
    Insert(QStringLiteral(" \"\""));
  } else if (caption.size() == 1 &&
             (caption.at(0).isDigit() || caption == QLocale().decimalPoint())) {
    // The decimal button's locale caption is passed on as "." in every locale.
    const QString digit = caption.at(0).isDigit() ? caption : QStringLiteral(".");
    BoxText box{target->text(),
                target->hasSelectedText() ? target->selectionStart() : target->cursorPosition(),
                int(target->selectedText().size())};
    Insert(DigitInsertion(digit, box));
  } else {
    // Other operators go in after a space, e.g. " AND".
    Insert(u' ' + caption);
  }
}

bool TNumericTransformDlg::eventFilter(QObject* watched, QEvent* event) {
  // Focus and mouse presses both count, so clicking into an already focused box still retargets
  // it; the event then continues to the base filter.
  if ((event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
    if (auto* edit = qobject_cast<QLineEdit*>(watched);
        edit && (edit == NewVar || edit == IfStr || edit == ThenStr || edit == ElseStr))
      SetTarget(edit);
  return QDialog::eventFilter(watched, event);
}

void TNumericTransformDlg::OKBtnClick() {
  ComputeRequest request;
  request.target = NewVar->text();
  request.integer = isInteger->isChecked();
  request.conditional = Conditional->isChecked();
  request.ifText = IfStr->text();
  // Then and Else are trimmed in the boxes themselves, so the user sees the texts that were run.
  ThenStr->setText(ThenStr->text().trimmed());
  ElseStr->setText(ElseStr->text().trimmed());
  request.thenText = ThenStr->text();
  request.elseText = ElseStr->text();
  ComputeOutcome outcome;
  // The dialog stays disabled during the run; every path below enables it again.
  setEnabled(false);
  try {
    outcome = RunCompute(request);
  } catch (const TransformStopped&) {
    // A stopped transformation counts as finished: the histories are reloaded and the dialog
    // closes as on success.
    outcome.done = true;
  } catch (const std::exception& e) {
    // Any other error shows its message and leaves the dialog open with its texts.
    setEnabled(true);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  setEnabled(true);
  if (outcome.done) {
    for (const auto& [list, key] : {std::pair{IfStr2, "IfStr"}, std::pair{ThenStr2, "ThenStr"},
                                    std::pair{ElseStr2, "ElseStr"}}) {
      list->clear();
      list->addItems(LoadHistory(QLatin1String(key)));
    }
    accept();
    return;
  }
  // Any box value other than If, Then or Else puts the user back in the Store in name.
  QLineEdit* box = outcome.box == ComputeBox::If     ? IfStr
                   : outcome.box == ComputeBox::Then ? ThenStr
                   : outcome.box == ComputeBox::Else ? ElseStr
                                                     : NewVar;
  box->setFocus();
  SetTarget(box);
  // The position is 1-based and 0 means none: position 5 puts the caret at index 4, after the
  // fourth character.
  if (outcome.position > 0) box->setCursorPosition(outcome.position - 1);
}

}  // namespace vx
