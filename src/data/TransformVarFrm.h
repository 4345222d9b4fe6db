#pragma once
// "Variable Transformation": converts a variable into another kind, in place or into a new
// variable. InstallTransformCommands puts this dialog, Recode and the string conversions into
// the project window's Transform menu.
#include <QDialog>
#include <functional>

class QBoxLayout;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vx {

// Registers the Transform menu's commands of the variable dialogs with the project window.
void InstallTransformCommands();

// The name box of the dialogs that write a variable: upper case, no leading digits, at most
// 10 characters, only letters, digits and "_".
void SetUpNewVariableName(QLineEdit* edit);
// OK and Cancel in a row at the end of the layout (Cancel rejects); the OK button.
QPushButton* AddOkCancel(QDialog* dialog, QBoxLayout* layout, QPushButton** cancel);
// "Overwrite existing variable" and "Store into a new variable named:" (checked, the two an
// exclusive pair of their own) with the name box; a typed name selects the new variable.
void AddDestinationControls(QDialog* dialog, QBoxLayout* layout, QRadioButton** overwrite,
                            QRadioButton** fresh, QLineEdit** name);
// Runs the command of an OK button with the dialog disabled: true (or a Stop) accepts, a
// failure is reported and rejects, false keeps the dialog open.
void RunVariableCommand(QDialog* dialog, const std::function<bool()>& command);

class TTransformVarDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TTransformVarDlg(QWidget* parent = nullptr);

  // Keeps the variable and the kind, sets the caption and shows the dialog modally.
  int Execute(const QString& variable, int kind, const QString& caption);
  // Prepares without showing (Execute does this first).
  void Prepare(const QString& variable, int kind);
  void CheckButtons();
  void OKBtnClick();

  QRadioButton *isOverwrite = nullptr, *isNew = nullptr;
  QLineEdit* NewVarName = nullptr;
  QCheckBox *isTruncate = nullptr, *IsOrderValue = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

 private:
  QString variable_;
  int kind_ = 0;
};

}  // namespace vx
