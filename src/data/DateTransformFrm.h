#pragma once
// The choice of a date grouping for the windows that group cases by date.
#include <QDialog>
#include <vector>

class QRadioButton;
class QPushButton;

namespace vx {

class TDateTransformDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDateTransformDlg(QWidget* parent = nullptr);
  // Sets the caption and the enabled types (hours and date-and-time only for date-and-time
  // variables) and checks the current grouping type.
  void Prepare(const QString& caption);
  // OK: the checked type becomes the current grouping type.
  void OKBtnClick();
  QRadioButton* button(int type) const;

  std::vector<QRadioButton*> buttons;  // by type 0 to 9
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
};

// Shows the dialog modally; the chosen type, -1 on Cancel.
int ChooseDateGrouping(const QString& caption);

}  // namespace vx
