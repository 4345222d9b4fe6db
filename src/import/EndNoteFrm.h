#pragma once
// TEndNoteX8Dlg: "Select the variables" of an EndNote library, its groups and documents.
#include <QDialog>

#include "import/EndNoteImport.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace vx {

class TEndNoteX8Dlg : public QDialog {
  Q_OBJECT
 public:
  explicit TEndNoteX8Dlg(QWidget* parent = nullptr);
  // Reads the library and shows the dialog; true when the table was made in `targetFolder`.
  bool ImportEndNoteX(const QString& libraryFile, const QString& targetFolder);
  void RefreshButtons();
  void btnOKClick();
  void checkAll(QListWidget* list, bool on);

  QListWidget* tvGroups = nullptr;
  QListWidget* chkListField = nullptr;
  QCheckBox* chkPDF = nullptr;
  QCheckBox* chkRemoveImage = nullptr;
  QCheckBox* chkOnDisk = nullptr;
  QCheckBox* FastPDF = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  void LoadOptions();
  void SaveOptions();
  TEndNoteLibrary library_;
  QString target_;
};

}  // namespace vx
