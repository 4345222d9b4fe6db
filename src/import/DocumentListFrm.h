#pragma once
// The document dialog: files and whole folders (with their subfolders) gathered into the list
// of documents to import. It serves as the import library's document chooser.
#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace vx {

class TDocumentListDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDocumentListDlg(QWidget* parent = nullptr);

  void AddFiles(const QStringList& files);
  void AddFolder(const QString& folder);
  QStringList Documents() const;

  QListWidget* FileList = nullptr;
  QPushButton* AddFilesBtn = nullptr;
  QPushButton* AddFolderBtn = nullptr;
  QPushButton* RemoveBtn = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  // The filter of "Add files..." (the documents' filter when empty).
  QString FileFilter;
};

// Installs the dialog as the import library's document chooser.
void InstallDocumentChooser(QWidget* owner);

}  // namespace vx
