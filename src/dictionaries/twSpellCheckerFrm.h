#pragma once
// "Spellchecker" (TSpellCheckDlg): the dialog of the word-by-word check of an
// editor, and the two entry points for rich-text and plain-text editors.
#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

namespace vx {

class TTwSpeller;

class TSpellCheckDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSpellCheckDlg(QWidget* parent = nullptr);

  // Fills the dialog for one unknown word.
  void ShowWord(TTwSpeller* speller, const QString& word, const QStringList& suggestions);
  void RefreshButtons();
  QString Replacement() const { return replacement_; }

  QLineEdit* NotFound = nullptr;
  QListWidget* Suggestions = nullptr;
  QPushButton* btnChange = nullptr;
  QPushButton* BtnChangeAll = nullptr;
  QPushButton* btnAddToDictionary = nullptr;
  QPushButton* btnIgnoreAll = nullptr;
  QPushButton* BtnIgnoreOnce = nullptr;
  QPushButton* btnUndoEdit = nullptr;
  QPushButton* CancelBtn = nullptr;
  QCheckBox* IsIgnoreUpCase = nullptr;
  QCheckBox* isIgnoreNumber = nullptr;

 private:
  void change(bool everywhere);
  bool edited() const;
  TTwSpeller* speller_ = nullptr;
  QString found_;
  QString replacement_;
};

// The one dialog, created on first use.
TSpellCheckDlg& SpellCheckDlg();
// Shows the dialog modally; tests answer it in place.
std::function<int(QDialog&)>& spellCheckRunner();

// Check the whole text of the editor; false when the user cancelled.
bool SpellCheckRichEdit(TTwSpeller& speller, QTextEdit* editor, bool release, bool ignoreUpperCase,
                        bool ignoreNumbers);
bool SpellCheckPlusMemo(TTwSpeller& speller, QPlainTextEdit* memo, bool release,
                        bool ignoreUpperCase, bool ignoreNumbers);

}  // namespace vx
