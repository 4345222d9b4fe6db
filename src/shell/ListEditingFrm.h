#pragma once
// The Exclusion and Substitution tabs of the Text Processing page (their
// buttons, keys and "Active" switches), the word-grid commands that send words
// to these lists, the controls around the category tree (sort, search, the
// warnings check) and the Undo buttons. The edits are those of
// dictionaries/ExclusionEdits.h and SubstitutionEdits.h.
#include <QObject>
#include <vector>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace vx {

class TForm1;

class TListEditing : public QObject {
  Q_OBJECT
 public:
  explicit TListEditing(TForm1* main);

  // Exclusion tab.
  void AddExclusionBtnClick();
  void RemoveExclusionBtnClick();
  void EditExclusionBtnClick();
  void MergeExclusionBtnClick();
  void ExportExclusionBtnClick();
  void ShowExclusionClick();
  void RefreshExclusionButtons();
  // Substitution tab.
  void AddSubBtnClick();
  void RemoveSubBtnClick();
  void EditSubBtnClick();
  void ImportSubBtnClick();
  void ExportSubstitutionBtnClick();
  void PrintSubBtnClick();
  void CheckSubButtons();
  // Word grid.
  void ToRemoveListClick();
  void SubstituteWords();
  void Lemmatizeto1Click();
  // Around the category tree.
  void SortBtnClick(bool fromControl);
  void SearchCodeChange(const QString& text);
  void CheckWarningsClick();
  void UndoClick(const QString& processFilter);
  // Development commands (debug mode only): Alt cuts the tree down for
  // testing after a confirmation, Ctrl lists the top-level entries.
  void AdvPanel4DblClick(Qt::KeyboardModifiers modifiers);
  // Ctrl+click on the Frequencies tool bar (debug mode): the first document variable of the
  // analysis becomes plain text in every case.
  void FrequencyBarClick(Qt::KeyboardModifiers modifiers);

  // The lists show the model again.
  void showLists();
  QStringList selectedExclusionItems() const;
  std::vector<int> selectedSubstitutionRows() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void afterEdit();
  TForm1* main_;
};

// Builds the tabs' buttons and wiring; called once the page exists.
TListEditing* InstallListEditing(TForm1* main);
// The entry dialogs and the list of changes in the form registry, and the
// tabs of the main window (when it exists).
void RegisterListEditingForms();
// The page's lists show the current model (after loads).
void ShowDictionaryLists(TForm1* main);

}  // namespace vx
