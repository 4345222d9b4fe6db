#pragma once
// "Case description": edits the case descriptor's template, with a list of the variables that
// can be inserted in braces.
#include <QDialog>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vx {

class CaseDescriptor;

class TCaseDescDlg : public QDialog {
  Q_OBJECT
 public:
  // FormCreate: reads the template and the variables into `descriptor` and shows them.
  explicit TCaseDescDlg(CaseDescriptor& descriptor, QWidget* parent = nullptr);

  QLineEdit* DescString = nullptr;
  QListWidget* VarList = nullptr;
  QPushButton* BitBtn1 = nullptr;  // OK
  QPushButton* BitBtn2 = nullptr;  // Cancel

  // FormActivate: shows the descriptor's current text and variable list again.
  void refreshFromDescriptor();
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void VarListClick(QListWidgetItem* item);
  void rememberSelection();

  CaseDescriptor& descriptor_;
  // The edit box's selection while it last had the focus (a click in the list takes it).
  int savedStart_ = -1;
  int savedLength_ = 0;
};

}  // namespace vx
