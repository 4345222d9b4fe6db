#pragma once
// "Select values": picks several values of a variable from a check list.
#include <QDialog>

class QListWidget;
class QPushButton;

namespace vx {

class TSelectValuesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSelectValuesDlg(QWidget* parent = nullptr);
  // Values and result are value texts joined by ";"; anything but OK gives the values back.
  QString GetValues(const QString& values);

  QListWidget* VList = nullptr;
  QPushButton* OkBtn = nullptr;
};

// "Select variables": the other file's new variables split into those to add and the others.
class TSelectVar : public QDialog {
  Q_OBJECT
 public:
  explicit TSelectVar(QWidget* parent = nullptr);
  void IncludeBtnClick();
  void OKBtnClick();

  QListWidget* ListBox1 = nullptr;  // "New variables:", sorted
  QListWidget* VarToAdd = nullptr;  // "Variables to add:"
  QPushButton* IncludeBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
};

}  // namespace vx
