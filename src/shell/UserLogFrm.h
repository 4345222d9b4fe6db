#pragma once
// "Name and password": the log-on of a project whose users must log on.
#include <QDialog>

#include "shell/ProjectUsers.h"

class QLineEdit;
class QPushButton;

namespace vx {

class TUserLogDlg : public QDialog {
  Q_OBJECT
 public:
  // `optionsFile`: the options file of the project being opened.
  explicit TUserLogDlg(const QString& optionsFile, QWidget* parent = nullptr);

  // OK: the user is checked; the dialog closes only when it was accepted.
  void OKBtnClick();

  QLineEdit* UserName = nullptr;
  QLineEdit* Password = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // After OK: the user who logged on.
  QString LogonUserName;
  QString LogonRights;

 private:
  QString optionsFile_;
};

}  // namespace vx
