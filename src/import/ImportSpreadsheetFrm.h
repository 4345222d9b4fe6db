#pragma once
// TImportSpreadsheetDlg: one worksheet of a workbook, or a block of it, chosen for import and
// written as the tab-separated file that the delimited import then reads.
#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

namespace vx {

class Workbook;
class Worksheet;

class TImportSpreadsheetDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TImportSpreadsheetDlg(QWidget* parent = nullptr);
  ~TImportSpreadsheetDlg() override;

  // Loads the workbook (throws std::runtime_error when it cannot be read), fills the sheet
  // list and shows the dialog; true when the output file was written.
  bool LoadSpreadsheet(const QString& fileName);
  // The workbook without showing the dialog (tests and callers that drive it themselves).
  void OpenWorkbook(const QString& fileName);
  // "Next >": writes the output file; false (dialog left open) for a range that does not read.
  bool ConvertSpreadsheet();
  void PreviewBtnClick();
  void PageListChange();

  QString OutputFile;
  QComboBox* PageList = nullptr;
  QRadioButton* rbAll = nullptr;
  QRadioButton* rbRange = nullptr;
  QLineEdit* edRange = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* PreviewBtn = nullptr;
  QTableWidget* PGrid = nullptr;

 private:
  const Worksheet& sheet();
  void fillPreview();
  std::unique_ptr<Workbook> book_;
  std::unique_ptr<Worksheet> sheet_;
  int sheetIndex_ = -1;
};

}  // namespace vx
