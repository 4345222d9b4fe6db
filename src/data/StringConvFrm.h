/*
 * Declares four dialogs for string conversions and for choosing a pair of variables to combine.
 * Every widget is a public pointer that stays null until the constructor runs, so code outside the
 * class can reach the controls directly. The first two dialogs share one shape: destination radio
 * buttons with a new-name field, their own options, and OK and Cancel. Both take the source
 * variable's name through Prepare and keep it in a private string.
 */
#pragma once
// "String to Numeric", "Document to String", "Concatenate into a string" and "Combination of
// Variables".
#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vx {

class TStringToNumericDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TStringToNumericDlg(QWidget* parent = nullptr);
  void Prepare(const QString& variable);
  void CheckButtons();
  void OKBtnClick();

  QRadioButton *isOverwrite = nullptr, *isNew = nullptr;
  QLineEdit* NewVarName = nullptr;
  QRadioButton *rbInteger = nullptr, *rbFloating = nullptr;
  QLineEdit* IgnoreChars = nullptr;
  QComboBox *ThousandSep = nullptr, *DecimalSep = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

 private:
  // Private, so outside code can supply the source only through a member call such as Prepare.
  QString source_;
};

class TDocToStringDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDocToStringDlg(QWidget* parent = nullptr);
  void Prepare(const QString& variable);
  void CheckButtons();
  void OKBtnClick();

  QRadioButton *isOverwrite = nullptr, *isNew = nullptr;
  QLineEdit* NewVarName = nullptr;
  QRadioButton *isAutoSize = nullptr, *isMaxLength = nullptr;
  QSpinBox* VarSize = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

 private:
  QString source_;
};

class TConcatenateDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TConcatenateDlg(QWidget* parent = nullptr);
  void FillVarList();
  void VarListClick(const QString& name);
  void RefreshButtons();
  void OkBtnClick();

  QLineEdit* DescString = nullptr;
  QListWidget* VarList = nullptr;
  QLineEdit* NewVarname = nullptr;
  QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;
};

// Chooses the two variables whose value pairs act as one combined variable.
class TCombineVarDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCombineVarDlg(QWidget* parent = nullptr);
  // Fills both lists and preselects the pair chosen last.
  void Prepare(const QStringList& entries);
  void VarList1Change(QListWidget* changed);
  void RefreshButtons();
  void OkBtnClick();

  // Two lists filled from the same entries handed to Prepare, one for each variable of the pair.
  QListWidget *VarList1 = nullptr, *VarList2 = nullptr;
  QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;
};

}  // namespace vx
