#pragma once
// "Suggested words": the synonyms and inflected forms the category tree's words
// call for, per category, ticked by the user and added in one step. The search
// and the additions come from the caller (`find`, `add`); the window shows,
// ticks, sorts and hands on.
#include <QWidget>
#include <functional>
#include <optional>

#include "dictionaries/SuggestedWords.h"

class QCheckBox;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

class TSuggestDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TSuggestDlg(QWidget* parent = nullptr);

  QTabWidget* Notebook = nullptr;
  QWidget* PageSynonym = nullptr;
  QWidget* AdvOfficePage2 = nullptr;
  QTreeWidget* Suggestions = nullptr;   // synonyms: word, score, frequency
  QTreeWidget* Suggestions2 = nullptr;  // inflected forms: word, frequency
  QPushButton *AddBtn2 = nullptr, *OkBtn2 = nullptr, *StopBtn2 = nullptr, *RefreshBtn2 = nullptr;
  QPushButton *AddBtn = nullptr, *OKBtn = nullptr, *StopBtn = nullptr, *RefreshBtn = nullptr;
  QCheckBox* isWordExists = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Keywordincontext1 = nullptr;
  QAction* ViewDef = nullptr;

  int CheckedSynonyms = 0;
  int CheckedForms = 0;
  bool SuggestStop = false;

  // The search: given the stop test and the per-category pump. Returns
  // nothing when it was refused (the trees stay as they were).
  std::function<std::optional<SuggestResult>(const std::function<bool()>& stop,
                                             const std::function<void()>& pump)>
      find;
  // Adds a word to a category; false when refused.
  std::function<bool(const QString& word, const QString& category)> add;
  // True while the user may edit the model; checked before adding.
  std::function<bool()> mayEdit;
  // Called around the search (recount buttons) and after additions.
  std::function<void(bool running)> searchRunning;
  std::function<void()> added;
  // Definitions and context of the selection.
  std::function<bool()> viewDefinition;
  std::function<void(bool on)> setViewDefinition;
  std::function<void(const QString& word)> showDefinition;
  std::function<void(const QString& category)> showCategory;
  std::function<bool()> contextVisible;
  std::function<void(const QString& word)> showInContext;
  // Frequencies exist (the leftover-words list of the last run is not empty).
  std::function<bool()> frequenciesExist;

  void FindSuggestedWords();
  void AddBtnClick();
  void StopBtnClick() { SuggestStop = true; }
  void RefreshBtnClick();
  void OKBtnClick();
  void isWordExistsClick();
  // Sorts a tree by a column (0 word ascending, else the number descending).
  void SortTree(QTreeWidget* tree, int column);
  void SelectionChanged(QTreeWidget* tree);

  const SuggestionTree& synonyms() const { return synonyms_; }
  const SuggestionTree& forms() const { return forms_; }
  // Ticks the item `word` under `category` of a page (0 synonyms, 1 forms).
  bool tick(int page, const QString& category, const QString& word, bool on);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void fill(QTreeWidget* tree, const SuggestionTree& data, bool withScore);
  void applyHiding();
  void syncChecks();
  void recount();
  void setRunning(bool running);
  SuggestionTree& dataOf(QTreeWidget* tree) { return tree == Suggestions ? synonyms_ : forms_; }
  int& countOf(QTreeWidget* tree) { return tree == Suggestions ? CheckedSynonyms : CheckedForms; }
  QPushButton* addOf(QTreeWidget* tree) { return tree == Suggestions ? AddBtn2 : AddBtn; }

  SuggestionTree synonyms_, forms_;
  bool filling_ = false;
};

}  // namespace vx
