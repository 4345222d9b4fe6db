/*
 * Builds the small entry dialogs of the categorization tools (new words, a substitution pair, a
 * comment with six colour labels, and the memo label editor) and the calls that show them. The
 * new-words and substitution dialogs are created once and kept behind static QPointers, so
 * AskNewWords and AskSubstitution reuse them. The comment and label dialogs live on the stack.
 * Every modal run goes through dialogRunner, which can be swapped. The text rules (typed
 * characters, pasted text, when OK is enabled, the date stamp and the label storage) come from
 * dictionaries/EntryDialogs.
 */
#include "shell/EntryDialogsFrm.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

#include "dictionaries/EntryDialogs.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

// Returns the box and writes its OK button through ok, so callers can enable or disable it.
QDialogButtonBox* okCancel(QDialog* d, QPushButton** ok) {
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  *ok = box->button(QDialogButtonBox::Ok);
  (*ok)->setObjectName("OkBtn");
  QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return box;
}

QPointer<TNewWord>& newWord() {
  // The QPointer turns null if the dialog is deleted, for example along with its parent; the
  // accessors then create a new one.
  static QPointer<TNewWord> d;
  return d;
}
QPointer<TAddSubstitutionDlg>& addSubstitution() {
  static QPointer<TAddSubstitutionDlg> d;
  return d;
}

// The label colours of the comment shapes, labels 1 to 6.
const QColor kShapeColours[6] = {QColor(255, 255, 200), QColor(200, 255, 200),
                                 QColor(200, 230, 255), QColor(255, 220, 180),
                                 QColor(255, 200, 200), QColor(230, 210, 255)};

// Both roles are set: frames paint with Window and edit fields with Base.
void setBackground(QWidget* w, const QColor& c) {
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, c);
  p.setColor(QPalette::Base, c);
  w->setPalette(p);
}

}  // namespace

std::function<int(QDialog&)>& dialogRunner() {
  static std::function<int(QDialog&)> run = [](QDialog& d) { return d.exec(); };
  return run;
}

// --- Add new words -------------------------------------------------------------------------

void TNewWordEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // Only a single printable character typed without Ctrl is checked. NewWordsTypedChar may swap
  // it, based on the current line and case sensitivity.
  if (text.size() == 1 && text[0].isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
    const QChar typed =
        NewWordsTypedChar(text[0], textCursor().block().text(), textSettings().CaseSensitive);
    if (typed != text[0]) {
      // The replacement is inserted and the base handler is skipped, so the original character is
      // not typed as well.
      insertPlainText(QString(typed));
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TNewWordEdit::keyReleaseEvent(QKeyEvent* event) {
  // Releasing Ctrl upper-cases what a paste or shortcut brought in.
  if (event->key() == Qt::Key_Control && !textSettings().CaseSensitive) {
    const QString upper = toPlainText().toUpper();
    if (upper != toPlainText()) {
      const int at = textCursor().position();
      setPlainText(upper);
      QTextCursor c = textCursor();
      // Upper-casing can lengthen the text (e.g. 'ß' becomes "SS"), so the old position is clamped
      // to the new length.
      c.setPosition(std::min(at, static_cast<int>(upper.size())));
      setTextCursor(c);
    }
  }
  QPlainTextEdit::keyReleaseEvent(event);
}

void TNewWordEdit::insertFromMimeData(const QMimeData* source) {
  // This replaces the base insert: only text is taken, filtered by NewWordsPasteText, and other
  // data is dropped.
  if (source && source->hasText()) insertPlainText(NewWordsPasteText(source->text()));
}

TNewWord::TNewWord(QWidget* parent) : QDialog(parent) {
  setObjectName("NewWord");
  setWindowTitle(tr("Add new words"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("New words:"), this));
  Edit1 = new TNewWordEdit(this);
  Edit1->setObjectName("Edit1");
  layout->addWidget(Edit1);
  layout->addWidget(okCancel(this, &OkBtn));
}

// --- Substitution --------------------------------------------------------------------------

TAddSubstitutionDlg::TAddSubstitutionDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("AddSubstitutionDlg");
  setWindowTitle(tr("Substitution"));
  auto* form = new QFormLayout(this);
  FromS = new QLineEdit(this);
  FromS->setObjectName("FromS");
  ToS = new QLineEdit(this);
  ToS->setObjectName("ToS");
  form->addRow(tr("Substitute:"), FromS);
  form->addRow(tr("With:"), ToS);
  form->addRow(okCancel(this, &OkBtn));
  // For example, typing a space at position 2 in "a b" leaves "ab" with the cursor at 2.
  connect(FromS, &QLineEdit::textEdited, this, [this](const QString& text) {
    // A blank is refused in the word to replace.
    if (text.contains(u' ')) {
      const int at = FromS->cursorPosition();
      FromS->setText(QString(text).remove(u' '));
      FromS->setCursorPosition(std::max(0, at - 1));
    }
    refresh();
  });
  connect(ToS, &QLineEdit::textEdited, this, [this] { refresh(); });
  refresh();
}

void TAddSubstitutionDlg::setCaseRule(bool on) {
  caseRule_ = on;
  refresh();
}

void TAddSubstitutionDlg::refresh() {
  // Upper-casing applies only while the case rule is on and matching is case-insensitive. Fields
  // already in upper case are skipped, so their cursor is not reset.
  if (caseRule_ && !textSettings().CaseSensitive) {
    for (QLineEdit* e : {FromS, ToS}) {
      if (e->text() == e->text().toUpper()) continue;
      const int at = e->cursorPosition();
      e->setText(e->text().toUpper());
      e->setCursorPosition(at);
    }
  }
  // Called on every edit of either field, so OK always reflects the current pair.
  OkBtn->setEnabled(SubstitutionOkEnabled(FromS->text(), ToS->text()));
}

// --- Comment -------------------------------------------------------------------------------

TCommentDlg::TCommentDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CommentDlg");
  setWindowTitle(tr("Comment"));
  auto* layout = new QVBoxLayout(this);
  Memo1 = new QTextEdit(this);
  Memo1->setObjectName("Memo1");
  // The filter catches Ctrl+D in the memo; see eventFilter.
  Memo1->installEventFilter(this);
  layout->addWidget(Memo1);
  auto* lower = new QHBoxLayout;
  for (int i = 0; i < 6; ++i) {
    auto* shape = new QFrame(this);
    shape->setObjectName(QStringLiteral("Shape%1").arg(i));
    shape->setFrameShape(QFrame::Box);
    shape->setFixedSize(18, 18);
    setBackground(shape, kShapeColours[i]);
    // A click on a shape selects its label (see eventFilter).
    shape->installEventFilter(this);
    Shapes[i] = shape;
    lower->addWidget(shape);
  }
  LabelPanel = new QLabel(this);
  LabelPanel->setObjectName("LabelPanel");
  lower->addWidget(LabelPanel, 1);
  LabelsBtn = new QPushButton(tr("Labels..."), this);
  LabelsBtn->setObjectName("LabelsBtn");
  lower->addWidget(LabelsBtn);
  layout->addLayout(lower);
  QPushButton* ok = nullptr;
  layout->addWidget(okCancel(this, &ok));
  connect(LabelsBtn, &QPushButton::clicked, this, [this] { EditLabels(); });
}

void TCommentDlg::setTag(int tag) {
  // Out-of-range tags are pulled into 0–5; for example, 9 becomes 5.
  tag_ = std::clamp(tag, 0, 5);
  FormActivate();
}

void TCommentDlg::FormActivate() {
  // This label dialog is never shown; its constructor loads the saved labels, which become the
  // shapes' tooltips.
  TMemoTypeDlg labels(this);
  labels.GetMemoHints(*this);
  const QColor memo = kShapeColours[tag_];
  setBackground(Memo1, memo);
  // The memo takes the label colour and the dialog around it a darker shade of it.
  setBackground(this, DarkenColor(memo));
  LabelPanel->setText(u' ' + Shapes[tag_]->toolTip());
}

void TCommentDlg::EditLabels() {
  TMemoTypeDlg labels(this);
  labels.move(pos() + QPoint(50, 60));
  // Labels are saved and tooltips updated only on OK, but the colours are redrawn either way.
  if (dialogRunner()(labels) == QDialog::Accepted) labels.KeepMemoLabels(this);
  FormActivate();
}

bool TCommentDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    for (int i = 0; i < 6; ++i)
      if (watched == Shapes[i]) {
        setTag(i);
        return true;
      }
  }
  if (watched == Memo1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Exactly Ctrl: Ctrl+Shift+D is passed on untouched.
    if (key->key() == Qt::Key_D && key->modifiers() == Qt::ControlModifier) {
      Memo1->textCursor().insertText(CommentDateStamp(QDateTime::currentDateTime()));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// --- Memo labels ---------------------------------------------------------------------------

TMemoTypeDlg::TMemoTypeDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("MemoTypeDlg");
  setWindowTitle(tr("Memo labels"));
  auto* form = new QFormLayout(this);
  const QStringList labels = LoadMemoLabels();
  for (int i = 0; i < 6; ++i) {
    M[i] = new QLineEdit(labels.value(i), this);
    M[i]->setObjectName(QStringLiteral("M%1").arg(i + 1));
    form->addRow(QStringLiteral("%1:").arg(i + 1), M[i]);
  }
  QPushButton* ok = nullptr;
  form->addRow(okCancel(this, &ok));
}

QString TMemoTypeDlg::GetMemoLabel(QChar number) const {
  QStringList labels;
  // Reads the current edit texts, including unsaved changes, not the stored labels.
  for (QLineEdit* e : M) labels << e->text();
  return vx::GetMemoLabel(labels, number);
}

void TMemoTypeDlg::GetMemoHints(TCommentDlg& comment) const {
  for (int i = 0; i < 6; ++i) comment.Shapes[i]->setToolTip(M[i]->text());
}

void TMemoTypeDlg::KeepMemoLabels(TCommentDlg* comment) {
  if (comment) GetMemoHints(*comment);
  QStringList labels;
  for (QLineEdit* e : M) labels << e->text();
  vx::KeepMemoLabels(labels);
}

// --- The run's dialogs ---------------------------------------------------------------------

void CreateEntryDialogs(QWidget* parent) {
  // Created with a parent and only if absent; a later call keeps the existing dialogs.
  if (!newWord()) newWord() = new TNewWord(parent);
  if (!addSubstitution()) addSubstitution() = new TAddSubstitutionDlg(parent);
}

TNewWord* NewWordDialog() {
  // Without an earlier CreateEntryDialogs, the dialog is made without a parent.
  if (!newWord()) newWord() = new TNewWord;
  return newWord();
}

TAddSubstitutionDlg* AddSubstitutionDialog() {
  if (!addSubstitution()) addSubstitution() = new TAddSubstitutionDlg;
  return addSubstitution();
}

bool AskNewWords(const QString& caption, QString& text) {
  TNewWord* d = NewWordDialog();
  d->setWindowTitle(caption);
  d->Edit1->setPlainText(text);
  if (dialogRunner()(*d) != QDialog::Accepted) return false;
  text = d->Edit1->toPlainText();
  return true;
}

bool AskSubstitution(QString& from, QString& to, bool addMode, const QString& caption) {
  TAddSubstitutionDlg* d = AddSubstitutionDialog();
  d->setWindowTitle(caption.isEmpty() ? QObject::tr("Substitution") : caption);
  // The case rule is off while the fields are filled, so the given pair is shown as it is. Turning
  // it on for add mode then upper-cases the pair at once, and it is switched off again afterwards.
  d->setCaseRule(false);
  d->FromS->setText(from);
  d->ToS->setText(to);
  d->setCaseRule(addMode);
  // An accepted result alone is not enough: if OK is disabled at close, the result counts as
  // cancel.
  const bool ok = dialogRunner()(*d) == QDialog::Accepted && d->OkBtn->isEnabled();
  d->setCaseRule(false);
  if (!ok) return false;
  // Only the returned pair is trimmed; the fields keep the text as it was typed.
  from = d->FromS->text().trimmed();
  to = d->ToS->text().trimmed();
  return true;
}

}  // namespace vx
