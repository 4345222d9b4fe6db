#pragma once
// "Print categorization dictionary" / "Print exclusion list": the tree or the list in columns,
// with title and footer; the layout comes from PrintLayout.
#include <QDialog>
#include <QFont>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QSpinBox;

namespace vx {

class TPrintTreeDlg : public QDialog {
  Q_OBJECT
 public:
  // dictionary: the category tree, else the exclusion list; treeFont: the tree window's font.
  TPrintTreeDlg(bool dictionary, const QFont& treeFont, QWidget* parent = nullptr);
  ~TPrintTreeDlg() override;

  QSpinBox* FontSize = nullptr;
  QSpinBox* LastColNo = nullptr;
  QComboBox* PrintWhat = nullptr;
  QCheckBox* IsNoWeight = nullptr;
  QCheckBox* isPageBreak = nullptr;
  QCheckBox* isTitle = nullptr;
  QLineEdit* TitleText = nullptr;
  QCheckBox* isFooter = nullptr;
  QCheckBox* isFilename = nullptr;
  QCheckBox* isPageNumber = nullptr;
  QCheckBox* isDate = nullptr;
  QComboBox* PrinterList = nullptr;
  QPushButton* PrintBtn = nullptr;
  QPushButton* SetupBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  void CheckButtons();
  void PrintBtnClick();
  // Prints on `printer` (already set up); false when the printer could not be started.
  bool printOn(QPrinter& printer);

 private:
  bool dictionary_;
  QFont font_;
  QLabel* footerLabel_ = nullptr;
};

// Sets up the printer of a print job before it starts (tests print to PDF).
std::function<void(QPrinter&)>& printTreePrinterSetup();
// Opens the dialog modally (the main window's two Print buttons).
void PrintDictionary(bool dictionary, const QFont& treeFont, QWidget* parent);

}  // namespace vx
