#pragma once
// "Misspellings & Unknowns" (TUnknownDlg): the unknown words of the last run
// under the categories of their proposed corrections ("Categories") or in a
// grid with their best correction ("Others"), and the list of actions queued
// on them until "Perform actions".
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "dictionaries/UnknownWords.h"

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

// What the window needs of the program; set by the main window's wiring.
struct UnknownWindowHost {
  // The search; false when nothing could be searched. Prior corrections the
  // user agreed to apply come back as actions.
  std::function<bool(ReviewLists& lists, bool inPhraseColumn, std::vector<UnknownAction>& prior)>
      search;
  std::function<bool()> inPhraseColumn;
  std::function<void()> showSettings;
  // "Replace Word": the replacement chosen for the word, nothing when cancelled.
  std::function<std::optional<QString>(const QString& word, const QString& proposed)> replaceWith;
  // "Add Words / Categories" with the words; true when they were filed.
  std::function<bool(const QStringList& words, const QString& location)> addWords;
  std::function<void(const QString& words)> showInContext;
  // Performs the actions; returns the ones that failed.
  std::function<std::vector<UnknownAction>(const std::vector<UnknownAction>&)> perform;
  std::function<bool()> mayEditDocuments;
  std::function<bool()> mayModifyModel;
  std::function<double(const QString& word)> frequency;
  std::function<QString(const QString& word)> caseForm;
  std::function<void(QTableWidget* grid, const QString& title)> saveGrid;
  std::function<void(QTableWidget* grid, const QString& title)> printGrid;
  std::function<void(QTableWidget* grid, const QString& title)> appendToReport;
  std::function<void(int target)> showFind;
  std::function<bool()> ctrlHeld;
  // Words went into the model through the drop panel.
  std::function<void()> dictionaryChanged;
};
UnknownWindowHost& unknownWindowHost();

class TUnknownDlg : public QWidget {
  Q_OBJECT
 public:
  enum NodeKind { KindCategory = 1, KindWord = 2, KindUnknown = 5 };
  enum Page { PageCategories = 0, PageOthers = 1 };

  explicit TUnknownDlg(QWidget* parent = nullptr);

  // Docks the window into the main window's page, filling it.
  void Attach(QWidget* page);
  void ShowLists(const ReviewLists& lists, bool inPhraseColumn);
  // Tree, grid and queued actions emptied (the analysis pages were hidden).
  void ClearLists();

  void SuggestBtnClick();
  void ReplaceInTextBtnClick();
  void ToSubstitutionBtnClick();
  void CategorizeBtnClick();
  void ToSpellBtnClick();
  void Keywordincontext2Click();
  void RemoveActionBtnClick();
  void ApplyChangesBtnClick();
  void CheckButtons();
  void Remove1Click();
  void SetAllChecked(bool checked);
  void SavePhrasesBtnClick();
  void PrintPhrasesBtnClick();
  void Keep3Click();

  // What a drag onto the drop panel carries: the selected node's unknown
  // words (tree) or the selected words (grid), one per line.
  QStringList DragWords() const;
  // The words the drop panel took leave the tree or the grid.
  void RemoveDraggedWords(const QStringList& words);

  // Queued actions, in queue order.
  const std::vector<UnknownAction>& Actions() const { return actions_; }
  void QueueAction(const UnknownAction& action);

  QTabWidget* UNotebook = nullptr;
  QTreeWidget* UTree = nullptr;
  QTableWidget* Ogrid = nullptr;
  QListWidget* Actionlist = nullptr;
  QPushButton* SuggestBtn = nullptr;
  QPushButton* SettingsBtn = nullptr;
  QPushButton* ReplaceInTextBtn = nullptr;
  QPushButton* ToSubstitutionBtn = nullptr;
  QPushButton* CategorizeBtn = nullptr;
  QPushButton* ToSpellBtn = nullptr;
  QPushButton* Keywordincontext2 = nullptr;
  QPushButton* RemoveActionBtn = nullptr;
  QPushButton* ApplyChangesBtn = nullptr;
  QPushButton* SavePhrasesBtn = nullptr;
  QPushButton* PrintPhrasesBtn = nullptr;
  QPushButton* Keep3 = nullptr;
  QMenu* ExpandPopup = nullptr;
  // Host of the dictionaries drop panel, closed to its "»" button.
  QWidget* DropPanel4 = nullptr;
  QPushButton* SpeedButton2 = nullptr;

 private:
  enum class Queue { Replace, Substitute };
  void queueReplacements(Queue kind);
  std::vector<QTreeWidgetItem*> checkedUnknownNodes() const;
  std::vector<int> selectedGridRows() const;
  QString gridWord(int row) const;
  void removeNode(QTreeWidgetItem* node);
  void removeGridRows(std::vector<int> rows);
  void addGridRow(const QString& word, const QString& suggestion, bool inPhrase, int frequency);
  QString categoryPath(const QTreeWidgetItem* category) const;
  void treeItemChanged(QTreeWidgetItem* item, int column);
  void popupAboutToShow();
  bool anySelection() const;
  QString caseForm(const QString& word) const;
  void notYet();
  void startDrag(QWidget* source);

  std::vector<UnknownAction> actions_;
  bool inPhraseColumn_ = false;
  bool checking_ = false;
};

}  // namespace vx
