#pragma once
// TImportRISDlg: "Import RIS Data File", the choice of the kinds of information to import.
#include <QDialog>

#include "import/RisImport.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace vx {

class TImportRISDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TImportRISDlg(QWidget* parent = nullptr);
  // Scans the file, shows the dialog; true when the table was made at `dataFileBase`.
  bool Execute(const QString& fileName, const QString& dataFileBase);
  void RefreshButtons();
  void OkBtnClick();
  void checkAll();

  QListWidget* FieldsAvailable = nullptr;
  QCheckBox* IsPubyearDate = nullptr;
  QCheckBox* IsPages = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 private:
  bool checked(int category) const;
  QString file_;
  QString base_;
  RisScan scan_;
};

}  // namespace vx
