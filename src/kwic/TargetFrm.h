#pragma once
// TTargetDlg ("Target value"): a target variable and one of its values, for
// the crosstab's target specificity (and the keyword-in-context outline).
#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

namespace vx {

class TTargetDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TTargetDlg(QWidget* parent = nullptr);

  // Crosstab mode: the variable fixed to the crossed one, the values the
  // labels of the crosstab's columns. The 1-based position of the value chosen
  // with OK, -1 after Cancel (targetState() holds the same).
  int ExecuteForCrosstab(const QString& variable, const QStringList& values);

  void ValueChange();
  void OkBtnClick();
  // Cancel, Escape or closing the window.
  void reject() override;

  QComboBox* VariableBox = nullptr;
  QComboBox* ValueBox = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
};

// The one dialog, made by the first window that needs it.
TTargetDlg* TargetDlg(QWidget* parent = nullptr);

}  // namespace vx
