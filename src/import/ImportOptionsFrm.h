#pragma once
// TImportOptionsDlg, "Importation Options": how documents enter a new project (plain text,
// pictures, fast PDF) and which file facts become variables (folder, dates).
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QPushButton;

namespace vx {

struct DocumentProjectChoice;

class TImportOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TImportOptionsDlg(QWidget* parent = nullptr);
  ~TImportOptionsDlg() override;

  // Shows the dialog for the documents; on OK fills the choice and the loader's options.
  bool Execute(const QStringList& documents, DocumentProjectChoice& choice);

  void CheckFileInfo(const QStringList& documents);
  void RefreshButtons();
  void isRemoveImageClick();
  void BitBtn1Click();

  QCheckBox* IsRemoveFormat = nullptr;
  QCheckBox* isRemoveImage = nullptr;
  QCheckBox* FastPDF = nullptr;
  QCheckBox* isImportLocation = nullptr;
  QCheckBox* isImportDate = nullptr;
  QCheckBox* isImportModfied = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  bool HasRichDocuments = false;
  bool HasPdf = false;

 private:
  void saveTicks() const;
  bool restoring_ = false;
};

}  // namespace vx
