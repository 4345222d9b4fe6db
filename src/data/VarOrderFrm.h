#pragma once
// "Variable order": the variables in a list that the user reorders with Up, Down or by
// dragging; the caller applies the order with ApplyVariableOrder on OK.
#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace vx {

class TVarOrderDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TVarOrderDlg(QWidget* parent = nullptr);

  void setVariables(const QStringList& names);
  QStringList variables() const;
  // Takes the main window's page colour.
  void setPageColor(const QColor& color);

  QListWidget* ListOfCharts;
  QPushButton* UpBtn;
  QPushButton* DownBtn;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;

  void UpBtnClick();
  void DownBtnClick();
  // Drop of the item at `from` on the item at `to` (a drop elsewhere does nothing).
  void moveItem(int from, int to);
};

}  // namespace vx
