/*
 * Builds the modal "Data Editing" dialog and keeps, for the whole run, one remembered size per
 * mode and one printer shared by all its prints. The constructor creates a line editor, a label
 * combo and a document panel with two toolbars. setDocumentMode and setListMode choose which of
 * them is visible. The first activation after setDocumentMode applies that mode's remembered size;
 * after that, every resize while the dialog is visible is stored as that mode's size. OK only
 * accepts the dialog, while Cancel first cancels the current case's edit through the data module
 * and then rejects.
 */
#include "data/DataEdDlg.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Function-local static, so the value-mode size starts at 330 x 200 on first use and lives for the
// run; resetRememberedSizes writes the same start values back.
QSize& valueSize() {
  static QSize size(330, 200);
  return size;
}

QSize& documentSize() {
  static QSize size(500, 400);
  return size;
}

// A single printer for the run, so choices made in "Print setup" carry over to every later print
// from this dialog.
QPrinter& documentPrinter() {
  static QPrinter printer;
  return printer;
}

}  // namespace

QSize TDataEdit::rememberedValueSize() { return valueSize(); }
QSize TDataEdit::rememberedDocumentSize() { return documentSize(); }
void TDataEdit::resetRememberedSizes() {
  valueSize() = QSize(330, 200);
  documentSize() = QSize(500, 400);
}

TDataEdit::TDataEdit(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DataEdit"));
  setWindowTitle(tr("Data Editing"));
  setModal(true);

  Label1 = new QLabel(this);
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  EditList = new QComboBox(this);
  EditList->setObjectName(QStringLiteral("EditList"));
  EditList->hide();

  dbMemoPanel = new QWidget(this);
  dbMemoPanel->setObjectName(QStringLiteral("dbMemoPanel"));
  dbToolbar = new QToolBar(dbMemoPanel);
  dbToolBar2 = new QToolBar(dbMemoPanel);
  dbMemo = new QTextEdit(dbMemoPanel);
  dbMemo->setObjectName(QStringLiteral("dbMemo"));
  // Plain text only: pasted rich text keeps just its characters.
  dbMemo->setAcceptRichText(false);
  dbMemo->setLineWrapMode(QTextEdit::WidgetWidth);

  dbToolbar->addAction(tr("Open"), this, &TDataEdit::openDocument);
  dbToolbar->addAction(tr("Save"), this, &TDataEdit::saveDocument);
  dbToolbar->addAction(tr("Print"), this, &TDataEdit::printDocument);
  dbToolbar->addAction(tr("Print setup"), this, &TDataEdit::pageSetup);
  // Each click changes the editor's font size by 2 points.
  dbToolbar->addAction(tr("Zoom in"), dbMemo, [this] { dbMemo->zoomIn(2); });
  dbToolbar->addAction(tr("Zoom out"), dbMemo, [this] { dbMemo->zoomOut(2); });
  QAction* undo = dbToolBar2->addAction(tr("Undo"), dbMemo, &QTextEdit::undo);
  QAction* copy = dbToolBar2->addAction(tr("Copy"), dbMemo, &QTextEdit::copy);
  QAction* cut = dbToolBar2->addAction(tr("Cut"), dbMemo, &QTextEdit::cut);
  dbToolBar2->addAction(tr("Paste"), dbMemo, &QTextEdit::paste);
  dbToolBar2->addAction(tr("Find"), this, &TDataEdit::findText);
  dbToolBar2->addAction(tr("Replace"), this, &TDataEdit::replaceText);
  // Nothing to undo, copy or cut when a document has just been loaded.
  for (QAction* action : {undo, copy, cut}) action->setEnabled(false);
  // From here on the actions follow the editor: undo is enabled while there is history, and copy
  // and cut are enabled while text is selected.
  connect(dbMemo, &QTextEdit::undoAvailable, undo, &QAction::setEnabled);
  connect(dbMemo, &QTextEdit::copyAvailable, copy, &QAction::setEnabled);
  connect(dbMemo, &QTextEdit::copyAvailable, cut, &QAction::setEnabled);

  auto* memoLayout = new QVBoxLayout(dbMemoPanel);
  memoLayout->setContentsMargins(0, 0, 0, 0);
  memoLayout->addWidget(dbToolbar);
  memoLayout->addWidget(dbToolBar2);
  memoLayout->addWidget(dbMemo, 1);
  dbMemoPanel->hide();

  Panel1 = new QWidget(this);
  OkBtn = new QPushButton(tr("Ok"), Panel1);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton(tr("Cancel"), Panel1);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  auto* buttons = new QHBoxLayout(Panel1);
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(Edit1);
  layout->addWidget(EditList);
  // Stretch factor 1 gives the document panel the spare height in document mode; when the panel is
  // hidden, the stretch below takes that height instead.
  layout->addWidget(dbMemoPanel, 1);
  layout->addStretch();
  layout->addWidget(Panel1);

  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &TDataEdit::CancelBtnClick);
}

void TDataEdit::setDocumentMode(bool document) {
  documentMode_ = document;
  dbMemoPanel->setVisible(document);
  // Edit1 reappears only if setListMode did not show the list earlier. isVisibleTo ignores whether
  // the dialog itself is shown yet, so setListMode(true) followed by setDocumentMode(false) keeps
  // the list.
  Edit1->setVisible(!document && !EditList->isVisibleTo(this));
  if (document) EditList->hide();
  // Arms the next FormActivate to resize the dialog to this mode's remembered size.
  applyingSize_ = true;
}

void TDataEdit::setListMode(bool list) {
  EditList->setVisible(list);
  Edit1->setVisible(!list);
}

void TDataEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TDataEdit::FormActivate() {
  // The resize runs while applyingSize_ is still set, so FormResize skips storing during it. Only
  // the call after the flag is cleared records the size.
  if (applyingSize_) resize(documentMode_ ? documentSize() : valueSize());
  applyingSize_ = false;
  FormResize();
}

void TDataEdit::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TDataEdit::FormResize() {
  // A size the user gives the dialog is the one its mode opens with next time.
  if (applyingSize_ || !isVisible()) return;
  if (documentMode_)
    documentSize() = size();
  else
    valueSize() = size();
}

void TDataEdit::CancelBtnClick() {
  try {
    // A failure to cancel is reported, but the dialog is still rejected.
    DM().CancelRecord();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
  }
  reject();
}

void TDataEdit::openDocument() {
  const QString path =
      interaction().chooseOpenFile(tr("Open"), QString(), tr("Text files (*.txt);;All files (*)"));
  // An empty path means the user cancelled the file chooser.
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowErrorMessage(tr("%1 cannot be read!").arg(path));
    return;
  }
  // The file's bytes go through DecodeListText before they replace the editor's whole text. A file
  // that cannot be opened leaves the text unchanged.
  dbMemo->setPlainText(DecodeListText(file.readAll(), false));
}

void TDataEdit::saveDocument() {
  const QString path =
      interaction().chooseSaveFile(tr("Save"), QString(), tr("Text files (*.txt);;All files (*)"));
  if (path.isEmpty()) return;
  // QSaveFile writes to a temporary file and replaces the target only on commit. A short write or
  // a failed commit leaves any existing file as it was and reports the error. The text is saved as
  // UTF-8.
  QSaveFile file(path);
  const QByteArray bytes = dbMemo->toPlainText().toUtf8();
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    ShowErrorMessage(tr("Unable to write to %1").arg(path));
}

void TDataEdit::printDocument() {
  QPrintDialog dialog(&documentPrinter(), this);
  if (dialog.exec() == QDialog::Accepted) dbMemo->print(&documentPrinter());
}

void TDataEdit::pageSetup() {
  QPageSetupDialog dialog(&documentPrinter(), this);
  dialog.exec();
}

void TDataEdit::findText() {
  QString text = dbMemo->textCursor().selectedText();
  if (!interaction().inputQuery(tr("Find"), tr("Text to find:"), text, false, 1) || text.isEmpty())
    return;
  // The search runs forward from the cursor and, on a miss, wraps once to the start. "Not found"
  // therefore means the text is nowhere in the document. Matches ignore case.
  if (!dbMemo->find(text)) {
    dbMemo->moveCursor(QTextCursor::Start);
    if (!dbMemo->find(text)) ShowMessageText(tr("%1 not found!").arg(text));
  }
}

void TDataEdit::replaceText() {
  QString from = dbMemo->textCursor().selectedText();
  if (!interaction().inputQuery(tr("Replace"), tr("Text to find:"), from, false, 1) ||
      from.isEmpty())
    return;
  QString to;
  if (!interaction().inputQuery(tr("Replace"), tr("Replace with:"), to, false, 1)) return;
  // One edit block makes all the replacements a single undo step.
  QTextCursor cursor(dbMemo->document());
  cursor.beginEditBlock();
  int count = 0;
  // Each search resumes where the previous insertion ended, so the replacement text is never
  // searched again. Replacing "a" by "aa" in "aa" gives "aaaa" after two hits.
  for (QTextCursor hit = dbMemo->document()->find(from); !hit.isNull();
       hit = dbMemo->document()->find(from, hit)) {
    hit.insertText(to);
    ++count;
  }
  cursor.endEditBlock();
  if (count == 0) ShowMessageText(tr("%1 not found!").arg(from));
}

}  // namespace vx
