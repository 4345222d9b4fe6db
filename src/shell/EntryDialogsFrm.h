#pragma once
// The small entry dialogs of the dictionaries: "Add new words" (TNewWord),
// "Substitution" (TAddSubstitutionDlg), "Comment" (TCommentDlg) and "Memo
// labels" (TMemoTypeDlg). Their rules are in dictionaries/EntryDialogs.h.
#include <QDialog>
#include <QPlainTextEdit>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace vx {

// Shows a dialog modally; tests answer it in place.
std::function<int(QDialog&)>& dialogRunner();

// The multi-line edit of "Add new words": typing and pasting by its rules.
class TNewWordEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
};

class TNewWord : public QDialog {
  Q_OBJECT
 public:
  explicit TNewWord(QWidget* parent = nullptr);
  TNewWordEdit* Edit1 = nullptr;
  QPushButton* OkBtn = nullptr;
};

class TAddSubstitutionDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAddSubstitutionDlg(QWidget* parent = nullptr);
  QLineEdit* FromS = nullptr;
  QLineEdit* ToS = nullptr;
  QPushButton* OkBtn = nullptr;
  // Add mode: both boxes follow the case rule of the dictionaries.
  void setCaseRule(bool on);

 private:
  void refresh();
  bool caseRule_ = false;
};

class TCommentDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCommentDlg(QWidget* parent = nullptr);
  QTextEdit* Memo1 = nullptr;
  QFrame* Shapes[6] = {};
  QLabel* LabelPanel = nullptr;
  QPushButton* LabelsBtn = nullptr;
  // The chosen label, 0 to 5 (the memo's tag).
  int tag() const { return tag_; }
  void setTag(int tag);
  // Labels into the shapes' hints; the memo and panels take their colours.
  void FormActivate();
  void EditLabels();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int tag_ = 0;
};

class TMemoTypeDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TMemoTypeDlg(QWidget* parent = nullptr);
  QLineEdit* M[6] = {};
  QString GetMemoLabel(QChar number) const;
  // Puts the labels into the comment dialog's hints.
  void GetMemoHints(TCommentDlg& comment) const;
  // OK: hints, then both settings files.
  void KeepMemoLabels(TCommentDlg* comment);
};

// The one "Add new words" and "Substitution" of the run (created at start-up).
TNewWord* NewWordDialog();
TAddSubstitutionDlg* AddSubstitutionDialog();
void CreateEntryDialogs(QWidget* parent);

// Shows "Add new words" with the caption and text; false on Cancel.
bool AskNewWords(const QString& caption, QString& text);
// Shows "Substitution"; `addMode` applies the case rule. False on Cancel.
bool AskSubstitution(QString& from, QString& to, bool addMode, const QString& caption = QString());

}  // namespace vx
