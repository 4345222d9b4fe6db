#pragma once
// TTargetDlg ("Target value"): a target variable and one of its values, for
// the crosstab's target specificity (and the keyword-in-context outline).
#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

namespace vx {

class KwicTable;

class TTargetDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TTargetDlg(QWidget* parent = nullptr);

  // Crosstab mode: the variable fixed to the crossed one, the values the
  // labels of the crosstab's columns. The 1-based position of the value chosen
  // with OK, -1 after Cancel (targetState() holds the same).
  int ExecuteForCrosstab(const QString& variable, const QStringList& values);

  // Keyword-in-context mode: any variable; its values are the texts of its column in
  // `grid`. True on OK (targetState() holds the variable, column and value).
  bool ExecuteForKwic(const KwicTable& grid);
  // The column of TargetVariable in the grid (the last from column 3 on whose heading
  // equals it), 0 and the variable emptied when none.
  static void GetTargetPosition(const KwicTable& grid);

  void VariableChange();
  void ValueChange();
  void OkBtnClick();
  // Cancel, Escape or closing the window.
  void reject() override;

  QComboBox* VariableBox = nullptr;
  QComboBox* ValueBox = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 private:
  const KwicTable* grid_ = nullptr;
};

// The one dialog, made by the first window that needs it.
TTargetDlg* TargetDlg(QWidget* parent = nullptr);

}  // namespace vx
