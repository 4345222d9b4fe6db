#pragma once
// "Data Editing": the small modal dialog in which one value of the current case is changed,
// either in a one-line editor or label list (value mode) or in a document editor (document
// mode). It remembers its size per mode for the whole run.
#include <QDialog>
#include <QSize>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QToolBar;
class QWidget;

namespace vx {

class TDataEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TDataEdit(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;        // bold caption: the variable name and ":"
  QLineEdit* Edit1 = nullptr;      // value mode
  QComboBox* EditList = nullptr;   // value mode, labelled variables
  QWidget* dbMemoPanel = nullptr;  // document mode
  QTextEdit* dbMemo = nullptr;
  QToolBar* dbToolbar = nullptr;
  QToolBar* dbToolBar2 = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // Chooses the mode: document mode shows dbMemoPanel, value mode Edit1 or EditList.
  void setDocumentMode(bool document);
  bool documentMode() const { return documentMode_; }
  // Value mode: shows EditList instead of Edit1.
  void setListMode(bool list);

  // Sizes kept for the whole run: value mode 330 x 200, document mode 500 x 400 at start.
  static QSize rememberedValueSize();
  static QSize rememberedDocumentSize();
  static void resetRememberedSizes();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormActivate();
  void FormResize();
  void CancelBtnClick();
  void openDocument();
  void saveDocument();
  void printDocument();
  void pageSetup();
  void findText();
  void replaceText();

  bool documentMode_ = false;
  bool applyingSize_ = true;  // the next activation applies the remembered size
};

}  // namespace vx
