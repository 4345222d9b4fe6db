/*
 * Builds the dialog where a project user's name, password (typed twice) and coding color are
 * entered, and checks them when OK is pressed. The name is compared with the other users' names
 * after trimming and raising ASCII letters to upper case. When an existing user is edited, a name
 * clash can become a replacement, which the caller reads back through replacesOther() and
 * replacedName(). Cancel rejects without any check.
 */
#include "shell/NewUserFrm.h"

#include <QColorDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include "services/Messages.h"
#include "shell/ProjectUsers.h"

namespace vx {
namespace {

// Refuses the characters that would break a stored record.
class NameValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Returns Invalid as soon as one character fails IsForbiddenNameCharacter, so the line edit
  // refuses a typed or pasted forbidden character; any other text, empty included, is Acceptable.
  State validate(QString& input, int&) const override {
    for (QChar c : input)
      if (IsForbiddenNameCharacter(c)) return Invalid;
    return Acceptable;
  }
};

// Only a to z are shifted by 32, so other letters keep their case: "Émile" and "émile" stay
// different names.
QString asciiUpper(QString text) {
  for (QChar& c : text)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return text;
}

}  // namespace

TNewUserDlg::TNewUserDlg(const QStringList& otherNames, const QString& editedName, QWidget* parent)
    : QDialog(parent), otherNames_(otherNames), editedName_(editedName) {
  setObjectName("NewUserDlg");
  setWindowTitle(tr("Name and password"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  auto* validator = new NameValidator(this);
  UserName = new QLineEdit(this);
  UserName->setObjectName("UserName");
  Password1 = new QLineEdit(this);
  Password1->setObjectName("Password1");
  Password2 = new QLineEdit(this);
  Password2->setObjectName("Password2");
  // One validator instance serves all three edits, so the forbidden characters are refused in the
  // passwords too.
  for (QLineEdit* e : {UserName, Password1, Password2}) e->setValidator(validator);
  for (QLineEdit* e : {Password1, Password2}) e->setEchoMode(QLineEdit::Password);
  ColorBtn = new QPushButton(tr("Choose..."), this);
  ColorBtn->setObjectName("ColorBtn");
  form->addRow(new QLabel(tr("User name:"), this), UserName);
  form->addRow(new QLabel(tr("Enter password:"), this), Password1);
  form->addRow(new QLabel(tr("Re-enter password:"), this), Password2);
  form->addRow(new QLabel(tr("Color of coding:"), this), ColorBtn);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName("OKBtn");
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &TNewUserDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ColorBtn, &QPushButton::clicked, this, [this] {
    // Color holds 0xRRGGBB and is the dialog's starting color; a cancelled color dialog gives an
    // invalid color, which leaves Color unchanged, and the mask drops the alpha byte.
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(QRgb(Color)), this);
    if (chosen.isValid()) Color = int(chosen.rgb() & 0xFFFFFF);
  });
}

void TNewUserDlg::OKBtnClick() {
  const QString name = UserName->text().trimmed();
  // The passwords are compared untrimmed, and before the name, so a mismatch is reported first.
  if (Password1->text() != Password2->text()) {
    ShowMessageText(tr("Passwords not identical"));
    return;
  }
  if (name.isEmpty()) {
    ShowMessageText(tr("A user name is required."));
    return;
  }
  // Reset on each OK, so a refused replacement from an earlier click does not linger.
  replacesOther_ = false;
  for (const QString& other : otherNames_) {
    // Example: another user " anna " and the typed name "Anna" both become "ANNA", so they clash.
    if (asciiUpper(other.trimmed()) != asciiUpper(name)) continue;
    ShowMessageText(tr("Another user already has this name."));
    // When a user is added (editedName_ is empty), a clash only shows the message and the dialog
    // stays open.
    if (editedName_.isEmpty()) return;
    if (!AskYesNo(tr("Rename %1 to %2 and remove the other user named %2?").arg(editedName_, name)))
      return;
    // Only the first clashing name is recorded, because the loop stops here.
    replacesOther_ = true;
    replacedName_ = other;
    break;
  }
  // Writes back the trimmed name so the caller reads it from UserName.
  UserName->setText(name);
  accept();
}

}  // namespace vx
