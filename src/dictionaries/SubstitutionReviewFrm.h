#pragma once
// The substitution review (`TTestLemDLG`): the engine's replacements of the
// last run and the lexicon exceptions of the current lemmatization list, with
// the entry dialog "Add Substitution" (`TEnterExceptionDlg`).
#include <QDialog>
#include <functional>

class QLineEdit;
class QListWidget;
class QGroupBox;
class QMenu;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace vx {

// The program's table output, filled by the window's wiring (this library
// cannot reach it itself).
struct SubstitutionReviewHooks {
  // The table saver; the file written, empty when none.
  std::function<QString(const QString& title, const QTableView* grid)> saveTable;
  // Asks for the print title (proposed: `title`); without a printer the print dialog chooses one.
  std::function<bool(const QString& title, const QTableView* grid, QPrinter* printer)> printTable;
  // A table page in the project's report.
  std::function<void(const QString& title, const QTableView* grid)> appendToReport;
  std::function<bool()> reportOpen;
  // The program's find window on the table (its search target).
  std::function<void(int target)> showFind;
};
SubstitutionReviewHooks& substitutionReviewHooks();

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
  QPushButton* SaveTableBtn = nullptr;
  QPushButton* PrintTableBtn = nullptr;
  QPushButton* KeepBtn = nullptr;
  QGroupBox* InternalProcess = nullptr;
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
  void FindClick();
  void SaveTableClick();
  bool PrintTableClick(QPrinter* printer = nullptr);
  void KeepClick();

 private:
  void showEvent(QShowEvent* event) override;
  QString currentWord() const;
  bool editable() const { return !mayEdit || mayEdit(); }
  bool activated_ = false;
};

// Shows the dictionary dialogs modally; tests answer them in place.
std::function<int(QDialog&)>& exceptionDialogRunner();

}  // namespace vx
