#pragma once
// "Language Selection": the languages whose labels the concept tree keeps,
// and the language that captions the concepts.
#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QAction;

namespace vx {

class TSKOSLangSelectDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSKOSLangSelectDlg(QWidget* parent = nullptr);

  // Fills the lists with the names of `codes` (blank ones left out), selects
  // the name of `defaultCode` as label language and, with `checkNames`, checks
  // the names of the last choice; then runs the dialog.
  int Execute(const QStringList& codes, bool checkNames, const QString& defaultCode);
  QStringList checkedNames() const;
  void RefreshBtn();
  void setAllChecked(bool checked);

  QListWidget* ListBox;
  QMenu* PopupMenu1;
  QAction* Selectall1;
  QAction* Deselectall1;
  QLabel* Label1;
  QComboBox* LabelLanguage;
  QLabel* Label2;
  QPushButton* OKBtn;
  QPushButton* BitBtn2;

 private:
  void OKBtnClick();
};

}  // namespace vx
