#pragma once
// "Color codes" (TColorDlg): the text and background colour of each included item, kept in the
// item list while the program runs and in the project options file on OK.
#include <QColor>
#include <QDialog>
#include <functional>

class QPushButton;
class QTableWidget;

namespace vx {

class FastStringList;

class TColorDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TColorDlg(FastStringList& items, QWidget* parent = nullptr);

  QTableWidget* ColorGrid = nullptr;
  QPushButton* FColor = nullptr;
  QPushButton* BColor = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* ClearBtn = nullptr;

  // Gives the selected row's item a text (FColor) or background (BColor) colour.
  void SetTextColour(const QColor& colour);
  void SetBackgroundColour(const QColor& colour);
  void ClearBtnClick();
  void OkBtnClick();

  // Chooses a colour for a button; the colour dialog when unset (tests choose through it).
  static std::function<QColor(const QColor& current)>& colourChooser();
  // The width kept from one use to the next while the program runs.
  static int& RememberedWidth();

 protected:
  void done(int result) override;

 private:
  void paintRow(int row);
  void loadButtons();
  FastStringList& items_;
  bool loading_ = false;
};

}  // namespace vx
