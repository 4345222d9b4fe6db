#pragma once
// TJoinAdd ("Table"): all cases of another file, or only those with new key values, and the
// key variables moved between the common list and the key list.
#include <QDialog>
#include <functional>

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

// TJoinMatch ("Append variables"): the key variables and, through "&Select", the variables of
// the other file to add.
class TJoinMatch : public QDialog {
  Q_OBJECT
 public:
  explicit TJoinMatch(const VariableAppendChoice& choice, QWidget* parent = nullptr);
  VariableAppendChoice result() const;

  QListWidget* ListBox1 = nullptr;  // common variables
  QListWidget* ListBox2 = nullptr;  // key variables
  QPushButton* IncludeBtn = nullptr;
  QPushButton* BitBtn1 = nullptr;  // "&Select"
  QPushButton* OKBtn = nullptr;

  void IncludeBtnClick();
  void OKBtnClick();
  void BitBtn1Click();
  // Runs the chooser; tests answer it.
  std::function<int(QDialog&)> ExecChooser;

 private:
  VariableAppendChoice choice_;
};

struct DataWindowCommands;
// The project window's export, statistics and case-append commands, and this dialog as the
// case append's choice; commands already set stay.
void InstallDataExchangeCommands(DataWindowCommands& commands);

}  // namespace vx
