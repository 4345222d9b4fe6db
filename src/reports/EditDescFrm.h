#pragma once
// The title-and-description dialog of report pages.
#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vx {

class TEditDescDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TEditDescDlg(QWidget* parent = nullptr);

  QLineEdit* Title = nullptr;
  QPlainTextEdit* Description = nullptr;
  QPushButton* BitBtn1 = nullptr;

  // Shows the texts for editing; only OK hands the edited texts back (the description's lines
  // joined by line breaks). False when closed otherwise, the texts unchanged.
  bool EditDescription(QString& title, QString& description);
};

}  // namespace vx
