#pragma once
// "Report Options": what the retrieval report writes beside each segment.
#include <QDialog>

#include "reports/ReportOptions.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

namespace vx {

class TReportOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  // Reads the options (FormCreate).
  explicit TReportOptionsDlg(QWidget* parent = nullptr);

  QGroupBox* Reference = nullptr;
  QCheckBox* IsCaseLabel = nullptr;
  QCheckBox* isDocumentVariable = nullptr;
  QCheckBox* isMatching = nullptr;
  QCheckBox* IsVariables = nullptr;
  QCheckBox* IsPosition = nullptr;
  QCheckBox* isManyMatch = nullptr;
  QCheckBox* isManyDocs = nullptr;
  QCheckBox* isHighlight = nullptr;
  QCheckBox* isCategory = nullptr;  // not kept between runs
  QComboBox* LayoutMode = nullptr;
  QPushButton* BitBtn1 = nullptr;

  ReportOptions options;

  // Colours the window like the main window and sets the controls from the options.
  void FormActivate();
  // OK: the controls into the options, written to the settings.
  void BitBtn1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vx
