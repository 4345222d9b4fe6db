#pragma once
// "Merge Topic" and "Topic Items": the two dialogs that reshape a topic row.
#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace vx {

class TMergeFactorDlg : public QDialog {
 public:
  // Lists every topic but the selected row, the topic above preselected.
  TMergeFactorDlg(int selectedRow, QWidget* parent = nullptr);
  void CheckButtons();

  QListWidget* FactorList = nullptr;
  QPushButton* OKBtn = nullptr;
};

class TEditTopicDlg : public QDialog {
 public:
  TEditTopicDlg(int row, QWidget* parent = nullptr);
  void ApplyBtnClick();
  void RemoveTopics(bool exclude);
  void RefreshButtons();

  QPlainTextEdit* TopicName = nullptr;
  QPushButton* ApplyBtn = nullptr;
  QTreeWidget* ItemTree = nullptr;
  QPushButton* RemoveBtn = nullptr;
  QPushButton* ExcludeBtn = nullptr;

 private:
  int row_;
};

}  // namespace vx
