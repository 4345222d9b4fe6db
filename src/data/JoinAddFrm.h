#pragma once
// TJoinAdd ("Table"): all cases of another file, or only those with new key values, and the
// key variables moved between the common list and the key list.
#include <QDialog>

#include "data/DataMerge.h"

class QListWidget;
class QPushButton;
class QRadioButton;
class QGroupBox;

namespace vx {

class TJoinAdd : public QDialog {
  Q_OBJECT
 public:
  explicit TJoinAdd(const CaseAppendChoice& choice, QWidget* parent = nullptr);
  // The choice as the controls show it.
  CaseAppendChoice result() const;

  QRadioButton* isAllCases = nullptr;
  QRadioButton* isNewCases = nullptr;
  QGroupBox* KeyGroup = nullptr;
  QListWidget* ListBox1 = nullptr;  // common variables
  QListWidget* ListBox2 = nullptr;  // key variables
  QPushButton* IncludeBtn = nullptr;
  QPushButton* OKBtn = nullptr;

  void IncludeBtnClick();
  void ListBox1Click();
  void ListBox2Click();
  void RefreshButtons();

 private:
  CaseAppendChoice choice_;
};

struct DataWindowCommands;
// The project window's export, statistics and case-append commands, and this dialog as the
// case append's choice; commands already set stay.
void InstallDataExchangeCommands(DataWindowCommands& commands);

}  // namespace vx
