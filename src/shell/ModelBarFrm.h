#pragma once
// The model bar of the Text Processing page (`DictionaryBar`): the model list
// `CategorizationList` and the buttons Open (with the recent models), Save,
// Save as, New, Delete and Publish; the Merge and Import buttons of the
// Categorization tab; the File menu's "Publish categorization model..."; and
// "Options", the model's "Information" dialog.
// The commands are those of dictionaries/ModelFiles.h; this unit binds them
// and shows the loaded model in the page's lists.
#include <QWidget>

class QBoxLayout;
class QComboBox;
class QMenu;
class QToolButton;

namespace vx {

class TForm1;

class TModelBar : public QWidget {
  Q_OBJECT
 public:
  explicit TModelBar(TForm1* main, QWidget* parent = nullptr);

  QComboBox* CategorizationList = nullptr;
  QToolButton* OpenCategorizationBtn = nullptr;
  QMenu* MRU2 = nullptr;
  QToolButton* SaveCategorizationDlg = nullptr;
  QToolButton* SaveCategorizationAsBtn = nullptr;
  QToolButton* NewCategorizationBtn = nullptr;
  QToolButton* DeleteCategorizationDlg = nullptr;
  QToolButton* DescribeBtn = nullptr;
  QToolButton* PublishBtn = nullptr;

  // The list shows modelFileState() again.
  void showList();
  // The page's lists show the current model (read-only until tree editing).
  void showModel();

 private:
  void rebuildRecentMenu();
  TForm1* main_;
};

// "Options": the model's information dialog, then its locks on the page.
void DescribeBtnClick(TForm1* main);

// Builds the bar at the top of the Text Processing page, the Merge and Import
// buttons above the category tree (`treeSide`), the File menu entry, and plugs
// the model commands into the start-up and settings hooks.
TModelBar* InstallModelBar(TForm1* main, QWidget* page, QWidget* categorizationTab,
                           QBoxLayout* treeSide);

}  // namespace vx
