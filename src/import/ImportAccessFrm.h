#pragma once
// "Import from MS Access": the user picks a table of an Access database, sees its first 100
// records with the field types, and imports it as the case table of a new project.
#include <QDialog>
#include <memory>

#include "import/AccessImport.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;

namespace vx {

class TImportAccessDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TImportAccessDlg(QWidget* parent = nullptr);
  ~TImportAccessDlg() override;

  // Shows the tables of `file`; true when a table became `dataFileBase` + ".DBF". With
  // `askProjectName` the new project's file is asked before the import.
  bool Execute(const QString& file, const QString& dataFileBase, bool askProjectName);

  void OpenMDB();
  void TableNamesChange();
  void Button1Click();
  void SpeedButton1Click();
  void CreateBtnClick();

  static constexpr int kPreviewRows = 100;

  QWidget* Panel1 = nullptr;
  QComboBox* TableNames = nullptr;
  QLineEdit* MSFilename = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QPushButton* CreateBtn = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* Button1 = nullptr;
  QTableWidget* PreviewGrid = nullptr;
  QStringList FieldList;  // the chosen table's field names

 private:
  std::unique_ptr<AccessDatabase> db_;
  QString dataFileBase_;
  bool askProjectName_ = true;
};

}  // namespace vx
