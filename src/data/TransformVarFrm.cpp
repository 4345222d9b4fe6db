/*
 * Builds the variable conversion dialog and the shared pieces that other variable dialogs are
 * assembled from: the name box, the OK/Cancel row, the destination radio pair and a wrapper that
 * disables a dialog while its conversion runs. InstallTransformCommands fills the project window's
 * Transforms map from caption to handler. Each handler builds its dialog with the data dialog as
 * parent, prepares it for the chosen variable and runs it modally. TTransformVarDlg must be
 * prepared before it is shown: Prepare stores the variable and the conversion kind, and OKBtnClick
 * later packs these, with the destination and options, into a ConversionRequest for
 * ConvertVariable.
 */
#include "data/TransformVarFrm.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "data/BinningFrm.h"
#include "data/DataDlgFrm.h"
#include "data/DataModule.h"
#include "data/DataWindow.h"
#include "data/NumericTransformFrm.h"
#include "data/ProjectPackage.h"
#include "data/RecodeFrm.h"
#include "data/StringConvFrm.h"
#include "data/StringToDateFrm.h"
#include "data/TransformDateFrm.h"
#include "data/VarPropertiesFrm.h"
#include "data/VariableTransform.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/Messages.h"

namespace vx {

void SetUpNewVariableName(QLineEdit* edit) {
  edit->setObjectName(QStringLiteral("NewVarName"));
  edit->setMaxLength(10);
  // Characters other than letters, digits and "_" are refused before they reach the box, and the
  // length cap above keeps names to 10 characters.
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_]*")), edit));
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
    const QString cleaned = CleanDocumentVariableName(text);
    if (cleaned == text) return;
    // Signals are blocked while the cleaned text is written back, so setText does not re-enter
    // this handler; other textChanged listeners see no second change either.
    const QSignalBlocker block(edit);
    edit->setText(cleaned);
  });
}

// Only Cancel is wired, to reject. The caller connects the returned OK button to its own handler,
// which decides whether the dialog closes.
QPushButton* AddOkCancel(QDialog* dialog, QBoxLayout* layout, QPushButton** cancel) {
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(QDialog::tr("OK"), dialog);
  ok->setObjectName(QStringLiteral("OKBtn"));
  // As the default button, OK is pressed by Return in the dialog's boxes.
  ok->setDefault(true);
  *cancel = new QPushButton(QDialog::tr("Cancel"), dialog);
  (*cancel)->setObjectName(QStringLiteral("CancelBtn"));
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(*cancel);
  layout->addLayout(row);
  QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return ok;
}

// The destination controls shared by two dialogs; a typed name selects the new variable.
void AddDestinationControls(QDialog* dialog, QBoxLayout* layout, QRadioButton** overwrite,
                            QRadioButton** fresh, QLineEdit** name) {
  *overwrite = new QRadioButton(QDialog::tr("Overwrite existing variable"), dialog);
  (*overwrite)->setObjectName(QStringLiteral("isOverwrite"));
  layout->addWidget(*overwrite);
  auto* row = new QHBoxLayout;
  *fresh = new QRadioButton(QDialog::tr("Store into a new variable named:"), dialog);
  (*fresh)->setObjectName(QStringLiteral("isNew"));
  (*fresh)->setChecked(true);
  *name = new QLineEdit(dialog);
  SetUpNewVariableName(*name);
  // Each pair of choices is exclusive on its own, not with the dialog's other radio buttons.
  auto* pair = new QButtonGroup(dialog);
  pair->addButton(*overwrite);
  pair->addButton(*fresh);
  row->addWidget(*fresh);
  row->addSpacing(20);
  row->addWidget(*name, 1);
  layout->addLayout(row);
  // The lambda captures the widgets themselves rather than the out-parameters, which point at the
  // caller's variables.
  QRadioButton* f = *fresh;
  QLineEdit* n = *name;
  // Typing a name switches to the new variable; clearing the name leaves the choice as it is.
  QObject::connect(n, &QLineEdit::textChanged, f, [f, n] {
    if (!n->text().isEmpty()) f->setChecked(true);
  });
}

void RunVariableCommand(QDialog* dialog, const std::function<bool()>& conversion) {
  // The conversion runs synchronously with the whole dialog disabled, and every path below
  // re-enables it before closing or returning.
  dialog->setEnabled(false);
  bool done = false;
  try {
    done = conversion();
  } catch (const TransformStopped&) {
    done = true;
  } catch (const std::exception& e) {
    dialog->setEnabled(true);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    dialog->reject();
    return;
  }
  dialog->setEnabled(true);
  if (done) dialog->accept();
}

namespace {

// The dialog lives only for this call, with the data dialog as parent, so nothing typed into it
// survives to the next opening.
template <class Dialog>
void runModal(const std::function<void(Dialog&)>& prepare) {
  Dialog dialog(DataDlg());
  prepare(dialog);
  dialog.exec();
}

}  // namespace

// Captions are the menu texts, with "&&" standing for a literal ampersand. Each handler receives
// the selected variable and a numeric code.
void InstallTransformCommands() {
  auto& transforms = dataWindowCommands().Transforms;
  // Every plain conversion goes through TTransformVarDlg with the code as its kind and an empty
  // caption.
  const auto convert = [](const QString& variable, int code) {
    // The caption is looked up again: the same code serves several items.
    TTransformVarDlg dialog(DataDlg());
    dialog.Execute(variable, code, QString());
  };
  for (const char* caption :
       {"String -> Nominal/Ordinal", "String -> Document", "Float -> Integer", "Float -> String",
        "Float -> Nominal/Ordinal", "Integer -> Float", "Integer -> String",
        "Integer -> Nominal/Ordinal", "Nominal -> String", "Date -> String",
        "Date -> Nominal/Ordinal", "Float -> Date", "Float -> Date && Time", "Integer -> Date",
        "RichText -> Plain Text"})
    transforms[QString::fromLatin1(caption)] = convert;
  transforms[QStringLiteral("Recode...")] = [](const QString& variable, int) {
    TRecodeDlg dialog(DataDlg());
    dialog.Execute(variable);
  };
  // The data dialog's columns are realigned after the conversion, but only if a data dialog
  // exists.
  transforms[QStringLiteral("String -> Numeric")] = [](const QString& variable, int) {
    runModal<TStringToNumericDlg>([&](TStringToNumericDlg& d) { d.Prepare(variable); });
    if (DataDlg()) DataDlg()->FixColumnAlignments();
  };
  transforms[QStringLiteral("Document -> String")] = [](const QString& variable, int) {
    runModal<TDocToStringDlg>([&](TDocToStringDlg& d) { d.Prepare(variable); });
  };
  // Four captions share one handler that derives both flags from the code. For example, code 101
  // gives a date and time read from labels, code 1 a date and time without labels, and code 100 a
  // date read from labels.
  for (const char* caption :
       {"String -> Date", "String -> Date && Time", "Nominal -> Date", "Nominal -> Date && Time"})
    transforms[QString::fromLatin1(caption)] = [](const QString& variable, int code) {
      // Codes 1 and 101 make a date and time, 100 and 101 read the labels.
      runModal<TStringToDateDlg>(
          [&](TStringToDateDlg& d) { d.Prepare(variable, code == 1 || code == 101, code >= 100); });
    };
  transforms[QStringLiteral("Transform Date && Time...")] = [](const QString& variable, int) {
    runModal<TTransformDateDlg>([&](TTransformDateDlg& d) { d.Prepare(variable); });
  };
  transforms[QStringLiteral("Binning...")] = [](const QString& variable, int) {
    TBinningDlg dialog(DataDlg());
    dialog.Execute(variable);
  };
  transforms[QStringLiteral("Compute Number...")] = [](const QString&, int) {
    // One dialog for the run: its boxes stay as they were between openings.
    static QPointer<TNumericTransformDlg> dialog;
    // QPointer becomes null if the kept dialog is destroyed with its parent, so a fresh dialog is
    // built on the next call instead of using a dangling pointer.
    if (!dialog) dialog = new TNumericTransformDlg(DataDlg());
    dialog->Activate();
    dialog->exec();
    // The buttons are refreshed only if a data dialog still exists after the modal run.
    if (DataDlg()) DataDlg()->RefreshButtons();
  };
  transforms[QStringLiteral("Concatenate...")] = [](const QString&, int) {
    runModal<TConcatenateDlg>([](TConcatenateDlg&) {});
  };
}

// --- Variable Transformation -------------------------------------------------------------------

TTransformVarDlg::TTransformVarDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TransformVarDlg"));
  setWindowTitle(tr("Variable Transformation"));
  auto* layout = new QVBoxLayout(this);
  // Both radio buttons have this dialog as parent, so they are auto-exclusive with each other;
  // overwrite is the initial choice.
  isOverwrite = new QRadioButton(tr("Overwrite existing variable"), this);
  isOverwrite->setObjectName(QStringLiteral("isOverwrite"));
  isOverwrite->setChecked(true);
  layout->addWidget(isOverwrite);
  auto* row = new QHBoxLayout;
  isNew = new QRadioButton(tr("Store into a new variable named:"), this);
  isNew->setObjectName(QStringLiteral("isNew"));
  NewVarName = new QLineEdit(this);
  SetUpNewVariableName(NewVarName);
  row->addWidget(isNew);
  row->addWidget(NewVarName, 1);
  layout->addLayout(row);
  isTruncate = new QCheckBox(tr("Truncate values (default is rounding)"), this);
  isTruncate->setObjectName(QStringLiteral("isTruncate"));
  layout->addWidget(isTruncate);
  IsOrderValue = new QCheckBox(tr("Order string values"), this);
  IsOrderValue->setObjectName(QStringLiteral("IsOrderValue"));
  layout->addWidget(IsOrderValue);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  // A toggle of either radio button recomputes whether OK may be pressed.
  connect(isOverwrite, &QRadioButton::toggled, this, &TTransformVarDlg::CheckButtons);
  connect(isNew, &QRadioButton::toggled, this, &TTransformVarDlg::CheckButtons);
  // A typed name selects the new variable before the OK state is recomputed, so the check sees the
  // new selection.
  connect(NewVarName, &QLineEdit::textChanged, this, [this] {
    if (!NewVarName->text().isEmpty()) isNew->setChecked(true);
    CheckButtons();
  });
  connect(OKBtn, &QPushButton::clicked, this, &TTransformVarDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Must run before exec. It resets the name box and adapts the title, options and destination to
// the kind and to the variable's field type. For example, kFloatToInteger shows only the truncate
// box, and kToNominal on a string or wide string field shows only the ordering box.
void TTransformVarDlg::Prepare(const QString& variable, int kind) {
  variable_ = variable;
  kind_ = kind;
  NewVarName->clear();
  // Menu captions double their ampersands, and the replace undoes that for the title, so a word
  // written "Date && Time" would show as "Date & Time".
  setWindowTitle(QStringLiteral("Transform ") + variable + QStringLiteral(" into ") +
                 QString(ConversionWord(kind)).replace(QStringLiteral("&&"), QStringLiteral("&")));
  const int type = DM().GetFieldType(variable);
  isTruncate->setVisible(kind == kFloatToInteger);
  IsOrderValue->setVisible(kind == kToNominal && (type == ftString || type == ftWideString));
  // Without the right to modify variables only a new variable can be written.
  const bool mayModify = UserHasRight(15);
  isOverwrite->setEnabled(mayModify);
  // Conversions to a string default to a new variable, as does a user without the right; every
  // other kind defaults to overwriting.
  if (!mayModify || kind == kFloatToString || kind == kIntegerToString || kind == kDateToString)
    isNew->setChecked(true);
  else
    isOverwrite->setChecked(true);
  // Called explicitly because setChecked emits no toggled when the button was already checked.
  CheckButtons();
}

// caption is not used; the title comes from Prepare.
int TTransformVarDlg::Execute(const QString& variable, int kind, const QString& caption) {
  Q_UNUSED(caption);
  Prepare(variable, kind);
  return exec();
}

void TTransformVarDlg::CheckButtons() {
  // OK needs either overwrite or a non-empty new name; with neither, nothing would name the
  // result.
  OKBtn->setEnabled(isOverwrite->isChecked() || !NewVarName->text().isEmpty());
}

// Packs the dialog state into a ConversionRequest and runs ConvertVariable with the dialog
// disabled, with the same outcomes as RunVariableCommand.
void TTransformVarDlg::OKBtnClick() {
  ConversionRequest request;
  request.variable = variable_;
  request.kind = kind_;
  request.overwrite = isOverwrite->isChecked();
  request.newName = NewVarName->text();
  // truncate is read whether or not its box is shown, so ConvertVariable receives it for every
  // kind.
  request.truncate = isTruncate->isChecked();
  // The ordering callback is attached only when the box is both shown and checked; otherwise
  // orderValues keeps the value ConversionRequest gives it.
  if (IsOrderValue->isVisible() && IsOrderValue->isChecked()) {
    // Called by the conversion with the distinct values. It opens the reorder dialog in pickOnly
    // mode, where ReorderValues writes nothing, and returns false when that dialog is cancelled.
    // Each item remembers its starting index, so values {"b","a","c"} rearranged to a, b, c give
    // the order {1,0,2} and become {"a","b","c"}.
    request.orderValues = [this](QStringList& values) {
      TLabelOrderDlg order(this);
      order.setWindowTitle(tr("Label Reordering"));
      order.pickOnly = true;
      order.prepared.labels = values;
      order.ListBox1->clear();
      for (int i = 0; i < values.size(); ++i) {
        auto* item = new QListWidgetItem(values[i], order.ListBox1);
        item->setData(Qt::UserRole, i);
      }
      if (order.exec() != QDialog::Accepted) return false;
      QStringList ordered;
      for (int position : order.order()) ordered << values[position];
      values = ordered;
      return true;
    };
  }
  setEnabled(false);
  bool done = false;
  try {
    done = ConvertVariable(request);
  } catch (const TransformStopped&) {
    done = true;
  } catch (const std::exception& e) {
    setEnabled(true);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    reject();
    return;
  }
  setEnabled(true);
  if (done) accept();
  // A failed run into a new variable puts the focus on the name box so a different name can be
  // typed at once.
  if (!done && !request.overwrite) NewVarName->setFocus();
}

}  // namespace vx
