/*
 * Shows the log-on dialog of a project whose users must log on and checks the typed name and
 * password with LogonToProject. The dialog closes with accept only after an accepted check. The
 * user's name and rights are then left in public fields for the caller to read.
 */
#include "shell/UserLogFrm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

TUserLogDlg::TUserLogDlg(const QString& optionsFile, QWidget* parent)
    : QDialog(parent), optionsFile_(optionsFile) {
  setObjectName("UserLogDlg");
  setWindowTitle(tr("Name and password"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  UserName = new QLineEdit(this);
  UserName->setObjectName("UserName");
  Password = new QLineEdit(this);
  Password->setObjectName("Password");
  Password->setEchoMode(QLineEdit::Password);
  form->addRow(new QLabel(tr("Username:"), this), UserName);
  form->addRow(new QLabel(tr("Enter password:"), this), Password);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &TUserLogDlg::OKBtnClick);
  // Return in the password field runs the same check as OK.
  connect(Password, &QLineEdit::returnPressed, this, &TUserLogDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  UserName->setFocus();
}

void TUserLogDlg::OKBtnClick() {
  UserRecord user;
  const LogonOutcome out = LogonToProject(optionsFile_, UserName->text(), Password->text(), &user);
  Password->clear();  // the typed password is not kept
  // On refusal the dialog stays open with the name kept, and the password field is empty for a new
  // try.
  if (out.check != LogonCheck::Accepted) return;
  LogonUserName = user.name;
  LogonRights = user.rights;
  accept();
}

}  // namespace vx
