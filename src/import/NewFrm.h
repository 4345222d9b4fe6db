#pragma once
// TNewDlg: the start of a new project, from a data file (the source menu) or from a list of
// documents.
#include <QDialog>
#include <functional>

class QMenu;
class QPushButton;

namespace vx {

class TNewDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TNewDlg(QWidget* parent = nullptr);

  // A source of the menu, by the number it carries.
  void ImportFileClick(int kind);
  void ImportBtnClick();
  void CreateFromDocumentsClick();
  void SecFilingsClick();

  QPushButton* FromDCW = nullptr;
  QPushButton* ImportBtn = nullptr;
  QPushButton* FromQuery = nullptr;
  QPushButton* CreateFromDocuments = nullptr;
  QPushButton* CloseBtn = nullptr;
  QMenu* PopupMenu1 = nullptr;

  // Called after a project was made (the main window resets its text-processing settings).
  std::function<void()> projectCreated;
};

}  // namespace vx
