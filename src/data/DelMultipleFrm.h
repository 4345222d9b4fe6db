#pragma once
// "Delete Cases": every case of the table (filter and order in force) with a check box; the
// caller deletes the checked ones.
#include <QDialog>
#include <cstdint>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace vx {

class TDelMultipleDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDelMultipleDlg(QWidget* parent = nullptr);

  // Fill the case list on the next activation.
  bool FillOnActivate = false;

  void FillRecordList();
  void CheckButtons();
  void SelectAll(bool checked);
  // Physical record numbers of the checked cases, in list order.
  std::vector<std::uint32_t> checkedRecords() const;

  QTreeWidget* RecordList = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace vx
