#pragma once
// "Text Filter": edits the words and phrases of the paragraph text filter, its mode (Select or
// Remove) and the paragraphs kept around each match. The settings live in the project's
// options file; OK stores them and describes the filter in the main window's summary label.
#include <QDialog>

#include "engine/TextFilter.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vx {

class TTextFilterDlg : public QDialog {
  Q_OBJECT
 public:
  // The filter in force (textFilter()) lives apart from the dialog, so creating or freeing a
  // dialog never changes it.
  explicit TTextFilterDlg(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QPlainTextEdit* FilterList = nullptr;  // one word or phrase per line, "_" for a blank
  QRadioButton* isIncluded = nullptr;    // "Select"
  QRadioButton* isExcluded = nullptr;    // "Remove"
  QLabel* NbBeforelbl = nullptr;
  QSpinBox* NbBefore = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* NbAfterLbl = nullptr;
  QSpinBox* NbAfter = nullptr;
  QLabel* Label3 = nullptr;
  QPushButton* OkBtn = nullptr;

  // FormActivate: the stored settings of the open project into the controls.
  void FormActivate();
  // The memo tidied (lines trimmed, blank lines dropped) and the filter in force set.
  void CleanFilterList();
  // CleanFilterList, the summary into the main window's label, the settings stored.
  void SettingsToLabel();
  // The controls' content.
  TextFilterSettings settings() const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OkBtnClick();
};

}  // namespace vx
