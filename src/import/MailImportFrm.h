#pragma once
// The mail import dialogs: "Import Mbox" and "Import from Outlook".
#include <QDialog>
#include <functional>
#include <memory>

#include "import/MailImport.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

class TfrmMbox : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMbox(QWidget* parent = nullptr);
  // Shows the dialog for the file; true when it closed after making the table in `path`.
  bool ImportMbox(const QString& mboxFileName, const QString& path);
  void CheckButtons();
  void btnImportClick();
  void checkAll(bool on);

  QListWidget* chkVarList = nullptr;
  QCheckBox* chkUnread = nullptr;
  QPushButton* btnImport = nullptr;
  QMenu* menuFieldsRight = nullptr;
  TMbox zMbox;
  QString sFileName;
  QString targetFolder;
};

class TFrmImportPST : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmImportPST(QWidget* parent = nullptr);
  // Opens the file, fills the folder tree and shows the dialog; true when the table was made.
  bool OpenPSTFile(const QString& fileName);
  void CheckButtons();
  void btnImportClick();
  void checkSubfolders(bool on);
  void checkAllFields(bool on);

  QGroupBox* gbFolders = nullptr;
  QGroupBox* gbVariables = nullptr;
  QTreeWidget* tvMailBox = nullptr;
  QListWidget* chklFields = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnImport = nullptr;
  QMenu* menuDirectoriesRight = nullptr;
  QMenu* menuFieldsRight = nullptr;
  QString targetFolder;

  // Opens a personal storage file (libpff; tests give a stand-in).
  static std::function<std::unique_ptr<MailStoreSource>(const QString&)>& sourceOpener();

 private:
  void fillTree(const MailFolderTree& tree);
  std::unique_ptr<MailStoreSource> source_;
  std::vector<MailFolderNode> nodes_;  // by the index each tree item carries
  TPstImport import_;
};

}  // namespace vx
