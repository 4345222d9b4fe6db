/*
 * Builds the report window around a rich-text editor, with a menu bar and a toolbar that share the
 * same actions. The retrieval windows fill it through AppendText, AddText and AddRightText, which
 * delegate to the ReportDocument functions and then place the caret so that the next call
 * continues where the last one ended. The window remembers the file it last opened or saved, and
 * it keeps a page layout that printing uses. Find and replace run in a modeless dialog built on
 * demand, and FormActivate refreshes the colour and the Keep button whenever the window is shown
 * or activated.
 */
#include "reports/ReportFrm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "data/DataModule.h"
#include "data/ReportStore.h"
#include "platform/RichText.h"
#include "reports/ReportDocument.h"
#include "services/MessageFrm.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// About 56.69 twips per millimetre, so the 720-twip margin is 12.7 mm.
constexpr double kTwipsPerMillimetre = 1440.0 / 25.4;

// Lower-case suffix that picks a file format; "Report.RTF" gives "rtf".
QString fileKind(const QString& fileName) { return QFileInfo(fileName).suffix().toLower(); }

}  // namespace

TReportDlg::TReportDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ReportDlg"));
  setWindowTitle(tr("Report"));
  setSizeGripEnabled(true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  MainMenu = new QMenuBar(this);
  outer->setMenuBar(MainMenu);
  WPToolBar3 = new QToolBar(this);
  WPToolBar3->setObjectName(QStringLiteral("WPToolBar3"));
  outer->addWidget(WPToolBar3);
  RtfMemo = new QTextEdit(this);
  RtfMemo->setObjectName(QStringLiteral("RtfMemo"));
  RtfMemo->setAcceptRichText(true);
  // Stretch factor 1 gives the editor all the spare height below the toolbar.
  outer->addWidget(RtfMemo, 1);

  // Creates a menu action with an object name and an optional shortcut; the toolbar reuses these
  // same actions, so a toolbar button and its menu command behave identically.
  auto action = [this](QMenu* menu, const char* name, const QString& text,
                       const QKeySequence& key = {}) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
  };
  QMenu* file = MainMenu->addMenu(tr("File"));
  New1 = action(file, "New1", tr("New"));
  Open1 = action(file, "Open1", tr("Open..."));
  Save1 = action(file, "Save1", tr("Save"));
  SaveAs1 = action(file, "SaveAs1", tr("Save as..."));
  PageSetup1 = action(file, "PageSetup1", tr("Page setup..."));
  Print1 = action(file, "Print1", tr("Print..."));
  file->addSeparator();
  Exit1 = action(file, "Exit1", tr("Exit"));
  QMenu* edit = MainMenu->addMenu(tr("Edit"));
  Cut1 = action(edit, "Cut1", tr("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
  Copy1 = action(edit, "Copy1", tr("Copy "), QKeySequence(Qt::CTRL | Qt::Key_C));
  Paste1 = action(edit, "Paste1", tr("Paste"), QKeySequence(Qt::CTRL | Qt::Key_P));
  Erase1 = action(edit, "Erase1", tr("Erase"), QKeySequence(Qt::CTRL | Qt::Key_E));
  SelectAll1 = action(edit, "SelectAll1", tr("Select all..."), QKeySequence(Qt::CTRL | Qt::Key_A));
  QMenu* search = MainMenu->addMenu(tr("Search"));
  Find1 = action(search, "Find1", tr("Find..."), QKeySequence(Qt::CTRL | Qt::Key_F));
  Replace1 = action(search, "Replace1", tr("Replace..."), QKeySequence(Qt::CTRL | Qt::Key_R));

  for (QAction* a : {Open1, Save1, Print1, Copy1, Cut1}) WPToolBar3->addAction(a);
  Keep1 = new QToolButton(this);
  Keep1->setObjectName(QStringLiteral("Keep1"));
  Keep1->setText(tr("Keep"));
  Keep1->setToolTip(tr("Append document to report") + u'\n' +
                    tr("Press SHIFT key to edit/enter description"));
  WPToolBar3->addWidget(Keep1);

  connect(New1, &QAction::triggered, this, [this] { ClearText(); });
  connect(Open1, &QAction::triggered, this, [this] {
    const QString f = interaction().chooseOpenFile(
        tr("Open"), QString(),
        QStringLiteral(
            "Rich text (*.rtf)|*.rtf|HTML (*.htm;*.html)|*.htm;*.html|Text (*.txt)|*.txt"));
    if (!f.isEmpty()) OpenFile(f);
  });
  // Save writes to the remembered file, or asks for a name when nothing has been opened or saved
  // yet.
  connect(Save1, &QAction::triggered, this, [this] {
    if (fileName_.isEmpty())
      saveAs();
    else
      SaveFile(fileName_);
  });
  connect(SaveAs1, &QAction::triggered, this, [this] { saveAs(); });
  // Page setup edits a throwaway printer seeded with the current layout and keeps the result only
  // when the dialog is accepted.
  connect(PageSetup1, &QAction::triggered, this, [this] {
    QPrinter printer;
    printer.setPageLayout(pageLayout_);
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) pageLayout_ = printer.pageLayout();
  });
  connect(Print1, &QAction::triggered, this, [this] { Print(); });
  connect(Exit1, &QAction::triggered, this, &QDialog::close);
  connect(Cut1, &QAction::triggered, RtfMemo, &QTextEdit::cut);
  connect(Copy1, &QAction::triggered, RtfMemo, &QTextEdit::copy);
  connect(Paste1, &QAction::triggered, RtfMemo, &QTextEdit::paste);
  // Erase deletes the selection without touching the clipboard.
  connect(Erase1, &QAction::triggered, this,
          [this] { RtfMemo->textCursor().removeSelectedText(); });
  connect(SelectAll1, &QAction::triggered, RtfMemo, &QTextEdit::selectAll);
  connect(Find1, &QAction::triggered, this, [this] { showFindDialog(false); });
  connect(Replace1, &QAction::triggered, this, [this] { showFindDialog(true); });
  connect(Keep1, &QToolButton::clicked, this, [this] { Keep1Click(); });

  resize(760, 560);
  // Gives a new window the standard report look and page margins.
  ClearText();
}

void TReportDlg::ClearText() {
  ClearReportDocument(*RtfMemo->document());
  RtfMemo->setCurrentFont(RtfMemo->document()->defaultFont());
  const double mm = kReportMarginTwips / kTwipsPerMillimetre;
  pageLayout_.setUnits(QPageLayout::Millimeter);
  // On the first call the default layout is invalid, so A4 portrait is set; later calls keep the
  // size and orientation chosen in page setup and reset only the margins.
  if (!pageLayout_.isValid())
    pageLayout_ = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(),
                              QPageLayout::Millimeter);
  pageLayout_.setMargins(QMarginsF(mm, mm, mm, mm));
}

void TReportDlg::AppendText(const QString& text, int kind) {
  // Inserts at the caret, then hands the moved cursor back so that successive calls continue after
  // the inserted text.
  QTextCursor cursor = RtfMemo->textCursor();
  AppendReportText(cursor, text, kind);
  RtfMemo->setTextCursor(cursor);
}

void TReportDlg::AddText(const QString& text, int spacing) {
  AddReportText(*RtfMemo->document(), text, spacing);
  // Moves the caret to the end, so a following AppendText adds runs to the paragraph just created.
  RtfMemo->moveCursor(QTextCursor::End);
}

void TReportDlg::AddRightText(const QString& text) {
  AddReportRightText(*RtfMemo->document(), text);
  RtfMemo->moveCursor(QTextCursor::End);
}

void TReportDlg::Keep1Click() {
  // Does nothing while the project's report store is closed; errors from storing the page are
  // shown to the user rather than passed on.
  if (!DM().ReportStoreOpen) return;
  try {
    reportStores().AddRichTextPage(tr("Keyword retrieval"), QString(), false, PageRichText,
                                   TextDocumentToRtf(*RtfMemo->document()));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TReportDlg::OpenFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    ShowErrorMessage(tr("Cannot open %1: %2").arg(fileName, f.errorString()));
    return;
  }
  const QByteArray bytes = f.readAll();
  const QString kind = fileKind(fileName);
  // Content starting with the RTF signature is read as RTF whatever its suffix, so an RTF file
  // named .txt still opens as rich text.
  if (kind == u"rtf" || bytes.startsWith("{\\rtf")) {
    std::unique_ptr<QTextDocument> doc = RtfToTextDocument(bytes);
    // The editor does not own a document it is given unless it is that document's parent, so the
    // released document is reparented to the editor for cleanup.
    RtfMemo->setDocument(doc.release());
    RtfMemo->document()->setParent(RtfMemo);
  } else if (kind == u"htm" || kind == u"html") {
    // HTML and plain text are decoded as UTF-8.
    RtfMemo->setHtml(QString::fromUtf8(bytes));
  } else {
    RtfMemo->setPlainText(QString::fromUtf8(bytes));
  }
  // The name is remembered only after a successful read, so a later Save writes back in this
  // file's format.
  fileName_ = fileName;
}

void TReportDlg::SaveFile(const QString& fileName) {
  const QString kind = fileKind(fileName);
  QByteArray bytes;
  // The suffix picks the format; anything other than htm, html or txt, including no suffix at all,
  // is written as RTF.
  if (kind == u"htm" || kind == u"html")
    bytes = RtfMemo->document()->toHtml().toUtf8();
  else if (kind == u"txt")
    bytes = RtfMemo->document()->toPlainText().toUtf8();
  else
    bytes = TextDocumentToRtf(*RtfMemo->document());
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
  // short write leaves the existing file unchanged and keeps the previously remembered name.
  QSaveFile out(fileName);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    ShowErrorMessage(tr("Cannot write %1: %2").arg(fileName, out.errorString()));
    return;
  }
  fileName_ = fileName;
}

void TReportDlg::saveAs() {
  const QString f = interaction().chooseSaveFile(
      tr("Save as"), QString(),
      QStringLiteral(
          "Rich text (*.rtf)|*.rtf|HTML (*.htm;*.html)|*.htm;*.html|Text (*.txt)|*.txt"));
  if (f.isEmpty()) return;
  // A name without a suffix gets .rtf: "notes" becomes "notes.rtf", while "notes.txt" stays plain
  // text.
  SaveFile(QFileInfo(f).suffix().isEmpty() ? f + QStringLiteral(".rtf") : f);
}

bool TReportDlg::Print(QPrinter* printer) {
  std::unique_ptr<QPrinter> owned;
  // Without a printer, a high-resolution one is created here and freed on return, and the user can
  // cancel the print in the print dialog.
  if (!printer) {
    owned = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer = owned.get();
    printer->setPageLayout(pageLayout_);
    QPrintDialog dialog(printer, this);
    if (dialog.exec() != QDialog::Accepted) return false;
  } else {
    // A printer passed in by the caller also gets the window's layout, replacing its own, and no
    // dialog is shown.
    printer->setPageLayout(pageLayout_);
  }
  printer->setDocName(tr("Report"));
  RtfMemo->document()->print(printer);
  return true;
}

void TReportDlg::FormActivate() {
  // The page colour is applied only when the main window provides a valid one.
  if (MainPageColor().isValid()) {
    QPalette p = palette();
    p.setColor(QPalette::Window, MainPageColor());
    setPalette(p);
  }
  // Keep is hidden whenever no report store is open, matching the guard in Keep1Click.
  Keep1->setVisible(DM().ReportStoreOpen);
  raise();
}

void TReportDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // FormActivate runs on show here and on every later activation through event(), after the base
  // class has handled the event.
  FormActivate();
}

bool TReportDlg::event(QEvent* event) {
  // Activation is handled before the event is passed on; the base class's result is returned
  // unchanged.
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(event);
}

void TReportDlg::showFindDialog(bool replace) {
  auto* dialog = new QDialog(this);
  // The dialog is modeless and deleted when closed, so each command opens a fresh one.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(replace ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
  dialog->setWindowTitle(replace ? tr("Replace") : tr("Find"));
  auto* grid = new QGridLayout(dialog);
  grid->addWidget(new QLabel(tr("Find what:"), dialog), 0, 0);
  // Prefilled with the current selection.
  auto* what = new QLineEdit(RtfMemo->textCursor().selectedText(), dialog);
  what->setObjectName(QStringLiteral("FindText"));
  grid->addWidget(what, 0, 1);
  QLineEdit* with = nullptr;
  if (replace) {
    grid->addWidget(new QLabel(tr("Replace with:"), dialog), 1, 0);
    with = new QLineEdit(dialog);
    with->setObjectName(QStringLiteral("ReplaceText"));
    grid->addWidget(with, 1, 1);
  }
  auto* matchCase = new QCheckBox(tr("Match case"), dialog);
  auto* wholeWord = new QCheckBox(tr("Whole word"), dialog);
  grid->addWidget(matchCase, 2, 1);
  grid->addWidget(wholeWord, 3, 1);
  // Reads the check boxes at each click, so a change to them applies to the next search.
  auto flags = [matchCase, wholeWord] {
    QTextDocument::FindFlags f;
    if (matchCase->isChecked()) f |= QTextDocument::FindCaseSensitively;
    if (wholeWord->isChecked()) f |= QTextDocument::FindWholeWords;
    return f;
  };
  auto* buttons = new QDialogButtonBox(Qt::Vertical, dialog);
  QPushButton* next = buttons->addButton(tr("Find next"), QDialogButtonBox::ActionRole);
  next->setObjectName(QStringLiteral("FindNext"));
  connect(next, &QPushButton::clicked, this, [this, what, flags] {
    // The search continues from the caret; on failure it wraps once to the start, and it reports
    // "not found" only when the whole document lacks the text.
    if (!RtfMemo->find(what->text(), flags())) {
      RtfMemo->moveCursor(QTextCursor::Start);
      if (!RtfMemo->find(what->text(), flags()))
        ShowMessageText(tr("\"%1\" was not found.").arg(what->text()));
    }
  });
  if (replace) {
    QPushButton* one = buttons->addButton(tr("Replace"), QDialogButtonBox::ActionRole);
    one->setObjectName(QStringLiteral("ReplaceOne"));
    connect(one, &QPushButton::clicked, this, [this, what, with, flags, next] {
      QTextCursor c = RtfMemo->textCursor();
      const Qt::CaseSensitivity cs =
          flags() & QTextDocument::FindCaseSensitively ? Qt::CaseSensitive : Qt::CaseInsensitive;
      // Replaces only when the current selection is the search text, compared with the case
      // option, and then finds the next match; so the first click merely selects a match and the
      // second click replaces it.
      if (c.hasSelection() && c.selectedText().compare(what->text(), cs) == 0)
        c.insertText(with->text());
      next->click();
    });
    QPushButton* all = buttons->addButton(tr("Replace all"), QDialogButtonBox::ActionRole);
    all->setObjectName(QStringLiteral("ReplaceAll"));
    connect(all, &QPushButton::clicked, this, [this, what, with, flags] {
      // All matches are replaced as one undo step; the returned count is not shown.
      ReplaceAllInReport(*RtfMemo->document(), what->text(), with->text(), flags());
    });
  }
  QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
  connect(close, &QPushButton::clicked, dialog, &QDialog::close);
  // The button column spans all four grid rows to the right of the fields.
  grid->addWidget(buttons, 0, 2, 4, 1);
  dialog->show();
}

}  // namespace vx
