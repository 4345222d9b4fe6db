#pragma once
// TSelectVarDlg, "Variable Selection": where added documents, their file names and their
// locations go in the open project.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace vx {

struct DocumentTargets;

class TSelectVarDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSelectVarDlg(QWidget* parent = nullptr);

  void FillVarLists();
  void VarList4Change(QComboBox* changed);
  // Shows the dialog; on OK fills the targets.
  bool Execute(DocumentTargets& targets);

  QComboBox* VarList1 = nullptr;  // file name
  QComboBox* VarList4 = nullptr;  // location
  QComboBox* VarList2 = nullptr;  // document
  QLabel* LocationLabel = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
};

}  // namespace vx
