#pragma once
// "Name and password": a user added to or edited in the project's list.
#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace vx {

class TNewUserDlg : public QDialog {
  Q_OBJECT
 public:
  // `otherNames`: the names of the other users of the list (a clash is refused).
  // `editedName`: the user being edited; empty when one is added.
  TNewUserDlg(const QStringList& otherNames, const QString& editedName, QWidget* parent = nullptr);

  // Checks the entries; closes with OK when they can be taken.
  void OKBtnClick();
  // The name typed matched another user and the user agreed to replace it.
  bool replacesOther() const { return replacesOther_; }
  QString replacedName() const { return replacedName_; }

  QLineEdit* UserName = nullptr;
  QLineEdit* Password1 = nullptr;
  QLineEdit* Password2 = nullptr;
  QPushButton* ColorBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  int Color = 0;

 private:
  QStringList otherNames_;
  QString editedName_;
  bool replacesOther_ = false;
  QString replacedName_;
};

}  // namespace vx
