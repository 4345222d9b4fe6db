/*
 * Builds the spell-check dialog and runs it over a rich-text or plain-text editor. Each entry
 * point wraps its editor in an adapter that exposes the raw text and the cursor selection, then
 * passes it to SpellCheckEditorText together with a callback. For each unknown word, the callback
 * fills the one shared dialog with ShowWord, runs it through spellCheckRunner, and returns the
 * chosen replacement, or nothing when the dialog was not accepted. Before closing, the buttons
 * record what the user chose (ignored words, change-all pairs, cancellation, the two ignore
 * options) in the shared spellCheckState.
 */
#include "dictionaries/twSpellCheckerFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "dictionaries/SpellCheckScan.h"
#include "dictionaries/TwSpellcheck.h"
#include "services/Messages.h"

namespace vx {
namespace {

// Both editors' cursors count one position per character of the raw text.
template <class Editor>
class EditorText final : public SpellCheckText {
 public:
  explicit EditorText(Editor* editor) : editor_(editor) {}
  QString text() const override { return editor_->document()->toRawText(); }
  // Anchors at start and moves to start + length with KeepAnchor, so the cursor handed to the
  // editor selects exactly that span of the raw text.
  void select(int start, int length) override {
    QTextCursor cursor(editor_->document());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    editor_->setTextCursor(cursor);
  }
  // Relies on select() having selected the word: insertText replaces the selected text. The cursor
  // is set back because textCursor() hands out a copy, so the editor's own cursor would otherwise
  // not move past the inserted text.
  void replaceSelection(const QString& replacement) override {
    QTextCursor cursor = editor_->textCursor();
    cursor.insertText(replacement);
    editor_->setTextCursor(cursor);
  }
  void clearSelection() override {
    QTextCursor cursor = editor_->textCursor();
    cursor.clearSelection();
    editor_->setTextCursor(cursor);
  }

 private:
  Editor* editor_;
};

// A null editor counts as a finished check, not a cancelled one. Setting the check boxes also
// seeds spellCheckState through their toggled handlers, but only when the checked state actually
// changes.
template <class Editor>
bool checkEditor(TTwSpeller& speller, Editor* editor, bool release, bool ignoreUpperCase,
                 bool ignoreNumbers) {
  if (!editor) return true;
  TSpellCheckDlg& dialog = SpellCheckDlg();
  dialog.IsIgnoreUpCase->setChecked(ignoreUpperCase);
  dialog.isIgnoreNumber->setChecked(ignoreNumbers);
  EditorText<Editor> text(editor);
  return SpellCheckEditorText(
      speller, text, release, ignoreUpperCase, ignoreNumbers,
      [&speller, &dialog](const QString& word,
                          const QStringList& suggestions) -> std::optional<QString> {
        dialog.ShowWord(&speller, word, suggestions);
        // Every outcome other than Accepted gives no replacement: Ignore Once, Ignore All, Add to
        // Dictionary, Cancel, or closing the window. The scan tells these apart through
        // spellCheckState.
        if (spellCheckRunner()(dialog) != QDialog::Accepted) return std::nullopt;
        return dialog.Replacement();
      });
}

}  // namespace

TSpellCheckDlg::TSpellCheckDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SpellCheckDlg"));
  setWindowTitle(tr("Spellchecker"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(tr("Not found:")), 0, 0);
  NotFound = new QLineEdit;
  NotFound->setObjectName(QStringLiteral("NotFound"));
  QFont bold = NotFound->font();
  bold.setBold(true);
  NotFound->setFont(bold);
  NotFound->setStyleSheet(QStringLiteral("color: red"));
  layout->addWidget(NotFound, 1, 0);
  layout->addWidget(new QLabel(tr("Suggestions:")), 2, 0);
  Suggestions = new QListWidget;
  Suggestions->setObjectName(QStringLiteral("Suggestions"));
  layout->addWidget(Suggestions, 3, 0, 4, 1);
  auto* buttons = new QVBoxLayout;
  const auto button = [&](const QString& text, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, a focused button does not become the default, so pressing Enter does
    // not trigger it.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  BtnIgnoreOnce = button(tr("Ignore Once"), "BtnIgnoreOnce");
  btnUndoEdit = button(tr("Undo Edit"), "btnUndoEdit");
  // Undo Edit starts hidden; RefreshButtons swaps it with Ignore Once once the word has been typed
  // over.
  btnUndoEdit->hide();
  btnIgnoreAll = button(tr("Ignore All"), "btnIgnoreAll");
  btnAddToDictionary = button(tr("Add to Dictionary"), "btnAddToDictionary");
  btnChange = button(tr("Change"), "btnChange");
  BtnChangeAll = button(tr("Change All"), "BtnChangeAll");
  CancelBtn = button(tr("Cancel"), "CancelBtn");
  buttons->addStretch();
  layout->addLayout(buttons, 0, 1, 7, 1);
  IsIgnoreUpCase = new QCheckBox(tr("Ignore words in UPPERCASE"));
  IsIgnoreUpCase->setObjectName(QStringLiteral("IsIgnoreUpCase"));
  isIgnoreNumber = new QCheckBox(tr("Ignore words with numbers"));
  isIgnoreNumber->setObjectName(QStringLiteral("isIgnoreNumber"));
  layout->addWidget(IsIgnoreUpCase, 7, 0);
  layout->addWidget(isIgnoreNumber, 8, 0);

  // textEdited fires only for user typing, not for setText, which is why ShowWord calls
  // RefreshButtons itself.
  connect(NotFound, &QLineEdit::textEdited, this, &TSpellCheckDlg::RefreshButtons);
  connect(Suggestions, &QListWidget::itemClicked, this, &TSpellCheckDlg::RefreshButtons);
  connect(Suggestions, &QListWidget::itemDoubleClicked, this, [this] { change(false); });
  connect(btnChange, &QPushButton::clicked, this, [this] { change(false); });
  connect(BtnChangeAll, &QPushButton::clicked, this, [this] { change(true); });
  connect(BtnIgnoreOnce, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnIgnoreAll, &QPushButton::clicked, this, [this] {
    // Words are stored in lower case, so ignoring "Teh" also skips "teh" and "TEH" if the lookup
    // lower-cases too.
    spellCheckState().ignored.insert(found_.toLower());
    reject();
  });
  connect(btnAddToDictionary, &QPushButton::clicked, this, [this] {
    try {
      // A failure to add the word is shown as an error, but the dialog still closes, so the check
      // moves past the word.
      if (speller_) speller_->AddToCustomDictionary(found_);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
    reject();
  });
  connect(btnUndoEdit, &QPushButton::clicked, this, [this] {
    // Restoring the original word makes edited() false again, which brings back the suggestion
    // list.
    NotFound->setText(found_);
    RefreshButtons();
  });
  connect(CancelBtn, &QPushButton::clicked, this, [this] {
    spellCheckState().cancelled = true;
    reject();
  });
  connect(IsIgnoreUpCase, &QCheckBox::toggled, this,
          [](bool on) { spellCheckState().ignoreUpperCase = on; });
  connect(isIgnoreNumber, &QCheckBox::toggled, this,
          [](bool on) { spellCheckState().ignoreNumbers = on; });
}

void TSpellCheckDlg::ShowWord(TTwSpeller* speller, const QString& word,
                              const QStringList& suggestions) {
  // The speller pointer is kept only for Add to Dictionary; it must stay alive while the dialog is
  // shown.
  speller_ = speller;
  found_ = word;
  replacement_.clear();
  NotFound->setText(word);
  Suggestions->clear();
  Suggestions->addItems(suggestions);
  // The first suggestion is preselected so that Change works without a click.
  if (Suggestions->count() > 0) Suggestions->setCurrentRow(0);
  Suggestions->setFocus();
  RefreshButtons();
}

// Trimming means surrounding blanks are not an edit: " teh " against the found word "teh" counts
// as unchanged.
bool TSpellCheckDlg::edited() const { return NotFound->text().trimmed() != found_; }

void TSpellCheckDlg::RefreshButtons() {
  const bool changed = edited();
  Suggestions->setEnabled(!changed);
  if (changed) {
    Suggestions->clearSelection();
    Suggestions->setCurrentRow(-1);
  } else if (Suggestions->count() > 0 && Suggestions->selectedItems().isEmpty()) {
    Suggestions->setCurrentRow(0);
  }
  btnUndoEdit->setVisible(changed);
  BtnIgnoreOnce->setVisible(!changed);
  btnAddToDictionary->setEnabled(!changed);
  btnIgnoreAll->setEnabled(!changed);
  // Example: unedited with suggestions ["the", "ten"] and row 0 selected, both Change buttons are
  // enabled; unedited with no suggestions, both are disabled; after any real edit, both are
  // enabled.
  const bool canChange = changed || !Suggestions->selectedItems().isEmpty();
  btnChange->setEnabled(canChange);
  BtnChangeAll->setEnabled(canChange);
}

// Typed text takes priority over the list. With neither an edit nor a current item, nothing is
// recorded and the dialog stays open.
void TSpellCheckDlg::change(bool everywhere) {
  if (edited())
    replacement_ = NotFound->text().trimmed();
  else if (QListWidgetItem* item = Suggestions->currentItem())
    replacement_ = item->text();
  else
    return;
  // Keyed by the lower-cased unknown word, like the ignore list.
  if (everywhere) spellCheckState().changeAll.insert(found_.toLower(), replacement_);
  accept();
}

TSpellCheckDlg& SpellCheckDlg() {
  // QPointer turns null once the dialog is deleted, so a later call builds a fresh one instead of
  // returning a dangling reference.
  static QPointer<TSpellCheckDlg> dialog;
  if (!dialog) {
    dialog = new TSpellCheckDlg;
    // Gone before the application object, like every other window.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, dialog, &QObject::deleteLater);
  }
  return *dialog;
}

std::function<int(QDialog&)>& spellCheckRunner() {
  // Returned by reference so the default modal exec() can be swapped for another runner.
  static std::function<int(QDialog&)> runner = [](QDialog& d) { return d.exec(); };
  return runner;
}

bool SpellCheckRichEdit(TTwSpeller& speller, QTextEdit* editor, bool release, bool ignoreUpperCase,
                        bool ignoreNumbers) {
  return checkEditor(speller, editor, release, ignoreUpperCase, ignoreNumbers);
}

bool SpellCheckPlusMemo(TTwSpeller& speller, QPlainTextEdit* memo, bool release,
                        bool ignoreUpperCase, bool ignoreNumbers) {
  return checkEditor(speller, memo, release, ignoreUpperCase, ignoreNumbers);
}

}  // namespace vx
