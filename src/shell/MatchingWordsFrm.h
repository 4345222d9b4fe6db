#pragma once
// "Preview Stemming" (TMatchWords): the panel beside the Exclusion and
// Categorization tabs listing what the selected entry matches. Its rules are
// in dictionaries/MatchingWords.h.
#include <QWidget>

class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QSlider;
class QToolButton;
class QTreeWidget;

namespace vx {

class TMatchWords : public QWidget {
  Q_OBJECT
 public:
  explicit TMatchWords(QWidget* parent = nullptr);

  QPushButton* OpenPanelBtn = nullptr;
  QLabel* CaptionLbl = nullptr;
  QWidget* Panel7 = nullptr;
  QLabel* Label1 = nullptr;
  QSlider* PatternLength = nullptr;
  QLabel* PatternLbl = nullptr;
  QToolButton* InTheCorpus = nullptr;
  QToolButton* MenuBtn = nullptr;
  QPushButton* ClosePanelBtn = nullptr;
  QTreeWidget* MatchingList = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QMenu* ReplaceMnu = nullptr;
  QAction* ReplacePatternMnu = nullptr;
  QAction* ReplaceSelectedMNU = nullptr;
  QAction* ToCategorizationList = nullptr;
  QAction* ToRemoveList = nullptr;

  QString MatchEntry;
  int MatchEntryIndex = 0;
  QString MatchPattern;
  bool open = true;
  int rememberedWidth = 0;

  // Docks the panel into the main window's preview area.
  void Attach();
  void ShowMatches(const QString& entry, int origin);
  void UpdateList();
  void PatternLengthChange();
  void InTheCorpus1Click();
  void ClosePanelBtnClick();
  void OpenPanelBtnClick();
  void PopupMenu1Popup();
  void ReplacePatternMnuClick();
  void ReplaceSelectedMNUClick();
  void ToCategorizationListClick();
  void ToRemoveListClick();
  void MatchingListItemSelectedChange();
  QStringList checkedWords() const;

 private:
  void clearEntry();
  void afterCommand();
  bool updating_ = false;
};

TMatchWords* MatchWordsPanel();
// Registers the panel, docks it and follows the selections of the tree and
// of the exclusion list.
void WireMatchingWords();

}  // namespace vx
