#pragma once
// The Suggestions page beside the word grid: the tree of suggestions for the
// selected words, Less/More, the lowest frequency shown and the popup that
// sends checked or selected suggestions on.
#include <QWidget>
#include <functional>

#include "shell/Suggestions.h"

class QAction;
class QMenu;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

class TSuggestionsPanel : public QWidget {
  Q_OBJECT
 public:
  TSuggestionsPanel(SuggestionSources& sources, QWidget* parent = nullptr);

  QTreeWidget* SuggestTree = nullptr;
  QToolButton* Suggestmenubtn = nullptr;
  QRadioButton* LessBtn = nullptr;
  QRadioButton* MoreBtn = nullptr;
  QSpinBox* MinSuggestion = nullptr;
  QToolButton* AiBtn2 = nullptr;
  QMenu* SuggestPopup = nullptr;
  QAction *ToExclusion = nullptr, *ToCategorization = nullptr, *KeywordInContext = nullptr;
  QAction *ByRelevance1 = nullptr, *Byfrequency1 = nullptr, *Alphabetically1 = nullptr;
  QAction *Checkselecteditems1 = nullptr, *Uncheckselecteditems1 = nullptr;

  // What the panel reaches outside itself.
  std::function<void(const QStringList&words)> toExclusion, toCategorization, keywordInContext;
  std::function<bool()> lockInclusion, lockExclusion, mayEdit;
  // The word grid's selection handler, run again for Less/More.
  std::function<void()> rerunSelection;
  std::function<QStringList()> movedWords;

  void ShowSuggestionsForWords(const QString& words);
  void LessBtnClick(bool more);
  void MinSuggestionChange();
  void SuggestmenubtnClick();
  void SuggestPopupPopup();
  void ApplySuggestionSort();
  void Checkselecteditems1Click(bool check);
  void ToExclusionClick();
  void ToCategorizationClick();
  void KeywordInContextClick();
  // A top-level "Wait!" item shows the open picture while expanded, the closed one otherwise.
  void SuggestTreeItemPicDraw(QTreeWidgetItem* item);

  // The tree as rows (headings and suggestions in order) and back.
  SuggestionRows rows() const;
  void setRows(const SuggestionRows& rows);
  void clearTree();

 private:
  void chooseSort(SuggestionSort sort);
  SuggestionSources& sources_;
  QString pending_;
  bool hasPending_ = false;
};

}  // namespace vx
