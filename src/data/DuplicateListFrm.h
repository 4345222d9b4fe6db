#pragma once
// "List of duplicate cases": the groups found, reviewed before deletion; "Keep" takes a whole
// group out of it; the list can be saved and printed.
#include <QDialog>

#include "data/Duplicates.h"

class QPushButton;
class QTableWidget;

namespace vx {

class TDuplicateListDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDuplicateListDlg(QWidget* parent = nullptr);
  // Fills the grid from the search (which "Keep" then changes).
  void Fill(DuplicateSearch& search);
  void BitBtn3Click();  // Keep

  QTableWidget* DupGrid = nullptr;
  QPushButton *KeepBtn = nullptr, *SaveBtn = nullptr, *PrintBtn = nullptr, *OkBtn = nullptr,
              *CancelBtn = nullptr;

 private:
  DuplicateSearch* search_ = nullptr;
};

}  // namespace vx
