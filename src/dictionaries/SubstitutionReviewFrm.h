#pragma once
// The substitution review (`TTestLemDLG`): the engine's replacements of the
// last run and the lexicon exceptions of the current lemmatization list, with
// the entry dialog "Add Substitution" (`TEnterExceptionDlg`).
#include <QDialog>
#include <functional>

class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace vx {

class TEnterExceptionDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TEnterExceptionDlg(QWidget* parent = nullptr);
  QLineEdit* FromS = nullptr;
  QLineEdit* ToS = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
};

class TTestLemDLG : public QDialog {
  Q_OBJECT
 public:
  // `transformations`: the engine's lines of the last run.
  explicit TTestLemDLG(const QString& transformations, QWidget* parent = nullptr);

  QTabWidget* Pages = nullptr;
  QTableWidget* Grid1 = nullptr;
  QMenu* GridPopup = nullptr;
  QListWidget* ExList = nullptr;
  QPushButton* AddBtn = nullptr;
  QPushButton* RemoveBtn = nullptr;
  QPushButton* UndoBtn = nullptr;

  // The lexicon is shared by every project: edits only while this allows them.
  std::function<bool()> mayEdit;
  // The change list with its process filter "S".
  std::function<void()> showUndo;

  void FormActivate();
  void LoadList();
  void ResetButtons();
  // Asks for the replacement of `word` (upper-cased) and stores the pair.
  bool AddEntry(const QString& word);
  void KeepInvariantClick();
  void SubstituteClick();
  void RemoveClick();
  void UndoClick();

 private:
  void showEvent(QShowEvent* event) override;
  QString currentWord() const;
  bool editable() const { return !mayEdit || mayEdit(); }
  bool activated_ = false;
};

// Shows the dictionary dialogs modally; tests answer them in place.
std::function<int(QDialog&)>& exceptionDialogRunner();

}  // namespace vx
