/*
 * Modal plain-text window whose File and Edit menus and tool bar share the same QAction objects.
 * The current file name lives in fileName_ and is echoed in the first status panel; the second
 * panel's text becomes the second argument of the report page that Save to report creates. Files
 * are written as UTF-8 with a byte order mark and CRLF line ends, and opening strips that mark.
 * The menu's Word wrap and the tool bar button are kept in opposite checked states by two
 * connections.
 */
#include "ai/TextEditor.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "data/ReportStore.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

TTextEditorDlg::TTextEditorDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TextEditorDlg"));
  setWindowTitle(tr("Text Editor Tutorial"));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  MainMenu = new QMenuBar(this);
  ToolBar1 = new QToolBar(this);
  // Creates an action owned by the dialog, named for lookup by object name, with a tooltip only
  // when one is given.
  const auto action = [this](const char* name, const QString& text, const QString& hint = {}) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) a->setToolTip(hint);
    return a;
  };
  New1 = action("New1", tr("&New"), tr("Create File"));
  Open1 = action("Open1", tr("&Open"), tr("Open File"));
  Save1 = action("Save1", tr("&Save"), tr("Save File"));
  SaveAs1 = action("SaveAs1", tr("Save &As..."));
  SaveToReport1 = action("SaveToReport1", tr("Save to report"));
  Exit1 = action("Exit1", tr("E&xit"));
  Cut1 = action("Cut1", tr("Cu&t"), tr("Cut (Ctrl+X)"));
  Copy1 = action("Copy1", tr("&Copy"), tr("Copy (Ctrl+C)"));
  Paste1 = action("Paste1", tr("&Paste"), tr("Paste (Ctrl+V)"));
  WordWrap1 = action("WordWrap1", tr("Word wrap"));
  Cut1->setShortcut(QKeySequence::Cut);
  Copy1->setShortcut(QKeySequence::Copy);
  Paste1->setShortcut(QKeySequence::Paste);
  // These initial states are set before the connections below, so no handler runs for them;
  // QPlainTextEdit already wraps at widget width and WordWrapBtn starts unchecked, which matches.
  WordWrap1->setCheckable(true);
  WordWrap1->setChecked(true);
  WordWrapBtn = action("WordWrapBtn", tr("Word wrap"));
  WordWrapBtn->setCheckable(true);
  QMenu* file = MainMenu->addMenu(tr("&File"));
  file->addActions({New1, Open1, Save1, SaveAs1, SaveToReport1});
  file->addSeparator();
  file->addAction(Exit1);
  MainMenu->addMenu(tr("&Edit"))->addActions({Cut1, Copy1, Paste1, WordWrap1});
  ToolBar1->addActions({New1, Open1, Save1, SaveToReport1, Cut1, Copy1, Paste1, WordWrapBtn});
  StatusBar1 = new QStatusBar(this);
  Panel0 = new QLabel(StatusBar1);
  Panel0->setMinimumWidth(150);
  Panel1 = new QLabel(StatusBar1);
  Panel1->setMinimumWidth(50);
  StatusBar1->addWidget(Panel0);
  StatusBar1->addWidget(Panel1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(MainMenu);
  layout->addWidget(ToolBar1);
  layout->addWidget(Memo1, 1);
  layout->addWidget(StatusBar1);
  resize(700, 500);

  connect(New1, &QAction::triggered, this, [this] { NewClick(); });
  connect(Open1, &QAction::triggered, this, [this] { OpenClick(); });
  connect(Save1, &QAction::triggered, this, [this] { SaveClick(); });
  connect(SaveAs1, &QAction::triggered, this, [this] { SaveAsClick(); });
  connect(SaveToReport1, &QAction::triggered, this, [this] { SaveToReportClick(); });
  connect(Exit1, &QAction::triggered, this, &QDialog::accept);
  connect(Cut1, &QAction::triggered, Memo1, &QPlainTextEdit::cut);
  connect(Copy1, &QAction::triggered, Memo1, &QPlainTextEdit::copy);
  connect(Paste1, &QAction::triggered, Memo1, &QPlainTextEdit::paste);
  connect(WordWrap1, &QAction::toggled, this, [this](bool on) {
    Memo1->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // setChecked emits toggled, not triggered, so this does not call the button's handler back.
    WordWrapBtn->setChecked(!on);
  });
  // triggered fires only on user action and passes the button's new state; setting the menu action
  // to the opposite runs the toggled handler above, which sets the wrap mode.
  connect(WordWrapBtn, &QAction::triggered, this,
          [this](bool pressed) { WordWrap1->setChecked(!pressed); });
}

// The editor text and status panels are left as they were.
void TTextEditorDlg::Execute() {
  fileName_.clear();
  exec();
}

// 0 selects the first panel; any other number selects the second.
void TTextEditorDlg::SetPanel(int panel, const QString& text) {
  (panel == 0 ? Panel0 : Panel1)->setText(text);
}

void TTextEditorDlg::NewClick() {
  Memo1->clear();
  fileName_.clear();
  Panel0->setText(fileName_);
}

void TTextEditorDlg::OpenClick() {
  const QString file = interaction().chooseOpenFile(tr("Open File"), QString(),
                                                    tr("Text files (*.txt);;All files (*)"));
  if (file.isEmpty()) return;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    ShowErrorMessage(f.errorString());
    return;
  }
  QString text = QString::fromUtf8(f.readAll());
  // Removes a leading byte order mark, such as writeTo adds, so it never shows up as text;
  // fromUtf8 replaces bytes that are not valid UTF-8.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  Memo1->setPlainText(text);
  fileName_ = file;
  Panel0->setText(fileName_);
}

bool TTextEditorDlg::writeTo(const QString& file) {
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves the old file intact.
  QSaveFile f(file);
  QString text = Memo1->toPlainText();
  // Example: "a\nb" is written as the mark followed by a, CR, LF, b.
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const QByteArray bytes = "\xEF\xBB\xBF" + text.toUtf8();
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
    ShowErrorMessage(f.errorString());
    return false;
  }
  return true;
}

// With no file name yet, Save behaves as Save As.
void TTextEditorDlg::SaveClick() {
  if (fileName_.isEmpty()) {
    SaveAsClick();
    return;
  }
  // The result is ignored here because writeTo has already shown any error.
  writeTo(fileName_);
}

void TTextEditorDlg::SaveAsClick() {
  // Same encoding as Save, so a file reads back alike whichever command wrote it.
  QString file = interaction().chooseSaveFile(tr("Save As"), fileName_,
                                              tr("Text files (*.txt);;All files (*)"));
  if (file.isEmpty()) return;
  // A name without an extension gets .txt: "notes" becomes "notes.txt", while "notes.md" stays as
  // typed.
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".txt");
  if (!writeTo(file)) return;
  // The name is adopted only after a successful write, so a failed Save As keeps the earlier
  // target.
  fileName_ = file;
  Panel0->setText(fileName_);
}

void TTextEditorDlg::SaveToReportClick() {
  // The text is HTML-escaped inside a pre block, so any markup it contains shows literally and its
  // line breaks are kept.
  QString html = QStringLiteral("<html><body><pre>") + Memo1->toPlainText().toHtmlEscaped() +
                 QStringLiteral("</pre></body></html>");
  try {
    reportStores().AddRichTextPage(tr("AI answer"), Panel1->text(), false, PageRichText,
                                   html.toUtf8());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

}  // namespace vx
