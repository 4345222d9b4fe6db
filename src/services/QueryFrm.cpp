/*
 * Runs the program's text-input dialogs. TMyQuery is one kept window whose one-line edit and memo
 * occupy the same place. InputQueryLine and InputQueryLines choose which of the two shows, size
 * the window to suit, run it modally and write the text back only on OK. TMyInputQueryDlg is made
 * afresh for each MyInputQuery call and deleted when the call returns; while it runs,
 * MyInputQueryDlg() returns it. The memo paths turn line breaks into "\n" on the way in and
 * rebuild CR LF or bare line feeds on the way out.
 */
#include "services/QueryFrm.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "services/GridHelpers.h"
#include "services/MessageFrm.h"
#include "services/TextUtilities.h"

namespace vx {
namespace {

// TMyQuery's design: the edit and memo start at top 25, 8 pixels in; the
// button panel follows the bottom edge.
constexpr int kQueryPanelWidth = 178;
// The button panel occupies this height at the bottom edge.
constexpr int kQueryPanelHeight = 41;
// The memo stops this far above the bottom edge, which leaves room for the button panel.
constexpr int kQueryMemoBottomGap = 45;

// TMyInputQueryDlg's design: the memo sits 44 pixels above the bottom edge.
constexpr int kInputMemoTop = 30;
// MemoHeightFor takes kInputMemoTop and this gap off the client height: a 102-pixel client area
// gives a 28-pixel memo, the height the memo is created with.
constexpr int kInputMemoBottomGap = 44;
constexpr int kInputPanelWidth = 273;
constexpr int kInputPanelHeight = 35;

// This is set only while MyInputQuery runs, and the QPointer also clears it if the window is
// deleted first.
QPointer<TMyInputQueryDlg>& currentInputDialog() {
  static QPointer<TMyInputQueryDlg> dlg;
  return dlg;
}

void queryApplyPageColour(QWidget* w) { FillBackground(w, MainPageColor()); }

QPushButton* dialogButton(const QString& caption, const char* name, QWidget* panel) {
  auto* b = new QPushButton(caption, panel);
  b->setObjectName(name);
  b->resize(75, 25);
  return b;
}

// The memo works with "\n"; the text goes back with the caller's line breaks
// (CR LF unless the text came with bare line feeds).
QString forMemo(QString text) {
  // CR LF is replaced first so that it becomes one "\n" rather than two.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QString fromMemo(QString edited, const QString& original) {
  // Only text that has "\n" and no CR LF anywhere keeps bare line feeds. Text without line breaks,
  // or with CR alone, gets CR LF.
  const bool bareLineFeeds =
      original.contains(QLatin1Char('\n')) && !original.contains(QLatin1String("\r\n"));
  if (!bareLineFeeds) edited.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return edited;
}

}  // namespace

// --- TMyQuery ----------------------------------------------------------------------------------

TMyQuery::TMyQuery(QWidget* owner) : QDialog(owner, Qt::Tool) {
  setObjectName("MyQuery");
  setWindowTitle("MyQuery");
  setFont(QFont("Tahoma", 8));
  resize(362, 143);

  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setTextFormat(Qt::PlainText);
  Label1->move(8, 8);

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->setGeometry(8, 25, 349, 21);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(8, 25, 349, 73);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->resize(kQueryPanelWidth, kQueryPanelHeight);
  BitBtn1 = dialogButton(tr("OK "), "BitBtn1", Panel1);
  BitBtn1->move(8, 8);
  BitBtn1->setDefault(true);
  BitBtn2 = dialogButton(tr("Cancel "), "BitBtn2", Panel1);
  BitBtn2->move(95, 8);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TMyQuery::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The edit and the memo keep a 5-pixel right margin (8 pixels in, width minus 13 wide), and the
  // memo never shrinks below 21 pixels.
  Edit1->resize(width() - 13, Edit1->height());
  Memo1->resize(width() - 13, std::max(21, height() - Memo1->y() - kQueryMemoBottomGap));
  // The button panel is centred across the width and pinned to the bottom edge.
  Panel1->move((width() - kQueryPanelWidth) / 2, height() - kQueryPanelHeight);
}

void TMyQuery::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  queryApplyPageColour(this);
  PlaceFormOnScreen(this, true);
}

TMyQuery* MyQuery() {
  // The QPointer lets a deleted window be recreated on the next call.
  static QPointer<TMyQuery> query;
  if (!query) {
    query = new TMyQuery();
    DeleteWithApplication(query);
  }
  return query;
}

bool InputQueryLine(const QString& caption, const QString& prompt, QString& text) {
  TMyQuery* q = MyQuery();
  q->setWindowTitle(caption);
  q->Label1->setText(prompt);
  q->Label1->adjustSize();
  q->Edit1->setText(text);
  q->Memo1->hide();
  q->Edit1->show();
  // As low as the edit and the buttons allow.
  int height = 6 * q->Edit1->height();
  const int editBottom = q->Edit1->y() + q->Edit1->height() + 5;
  while (height > 1 && editBottom < height - kQueryPanelHeight) --height;
  // Equal minimum and maximum heights fix the height, so only the width can change.
  q->setMinimumSize(300, height);
  q->setMaximumSize(QWIDGETSIZE_MAX, height);
  q->resize(q->width(), height);
  q->Edit1->setFocus();
  q->Edit1->selectAll();
  if (q->exec() != QDialog::Accepted) return false;
  text = q->Edit1->text();
  return true;
}

bool InputQueryLines(const QString& caption, const QString& prompt, QString& text) {
  TMyQuery* q = MyQuery();
  q->setWindowTitle(caption);
  q->Label1->setText(prompt);
  q->Label1->adjustSize();
  q->Edit1->hide();
  q->Memo1->show();
  // The stored one-line form is decoded before the memo sees it.
  q->Memo1->setPlainText(forMemo(DecodeIniText(text)));
  q->setMinimumSize(300, 92);
  q->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // The list starts at thirty edit heights, which is 630 pixels with a 21-pixel edit.
  q->resize(q->width(), 30 * q->Edit1->height());
  q->Memo1->setFocus();
  if (q->exec() != QDialog::Accepted) return false;
  // Passing "\r\n" as the original makes fromMemo always rejoin the lines with CR LF before they
  // are encoded back into the one-line form.
  text = EncodeIniText(fromMemo(q->Memo1->toPlainText(), QStringLiteral("\r\n")));
  return true;
}

// --- TMyInputQueryDlg --------------------------------------------------------------------------

TMyInputQueryDlg::TMyInputQueryDlg(QWidget* owner) : QDialog(owner) {
  setObjectName("MyInputQueryDlg");
  setSizeGripEnabled(true);
  setMinimumSize(384, 102);
  resize(384, 102);

  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setTextFormat(Qt::PlainText);
  Label1->move(12, 8);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(15, kInputMemoTop, 361, 28);

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->setGeometry(13, 28, 359, 21);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->resize(kInputPanelWidth, kInputPanelHeight);
  BitBtn1 = dialogButton(tr("OK"), "BitBtn1", Panel1);
  BitBtn1->move(50, 5);
  BitBtn1->setDefault(true);
  BitBtn2 = dialogButton(tr("Cancel"), "BitBtn2", Panel1);
  BitBtn2->move(148, 5);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

int TMyInputQueryDlg::MemoHeightFor(int clientHeight) {
  return clientHeight - kInputMemoTop - kInputMemoBottomGap;
}

void TMyInputQueryDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The memo height follows MemoHeightFor but never goes below 1.
  Memo1->resize(width() - 23, std::max(1, MemoHeightFor(height())));
  Edit1->resize(width() - 25, Edit1->height());
  // The button panel is centred and sits 2 pixels above the bottom edge.
  Panel1->move((width() - kInputPanelWidth) / 2, height() - kInputPanelHeight - 2);
}

void TMyInputQueryDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  queryApplyPageColour(this);
  PlaceFormOnScreen(this, true);
}

TMyInputQueryDlg* MyInputQueryDlg() { return currentInputDialog(); }

bool MyInputQuery(const QString& caption, const QString& prompt, QString& text, bool multiLine,
                  int lines) {
  // The dialog is owned here and deleted when MyInputQuery returns.
  auto dlg = std::make_unique<TMyInputQueryDlg>();
  currentInputDialog() = dlg.get();
  dlg->setWindowTitle(caption);
  dlg->Label1->setText(prompt);
  dlg->Label1->adjustSize();
  dlg->Memo1->setVisible(multiLine);
  dlg->Edit1->setVisible(!multiLine);
  if (multiLine) {
    dlg->Memo1->setPlainText(forMemo(text));
    const int step = std::max(1, QFontMetrics(dlg->font()).height());
    // Example: a three-line text with -1 asks for 5 lines, which the minimum raises to 10. With a
    // 21-pixel edit, that wants a 210-pixel memo.
    if (lines == -1) lines = static_cast<int>(SplitTextLines(text).size()) + 2;
    lines = std::max(lines, 10);
    const int wanted = lines * dlg->Edit1->height();
    // The window grows no further than its monitor, so that the buttons stay reachable.
    const int highest = std::max(dlg->height(), MainMonitorRect().height() - 40);
    int height = dlg->height();
    // The window grows by one font line at a time until the memo (the height minus 74) reaches the
    // wanted size, or until the next step would pass highest. Starting from 102 with 210 wanted,
    // it needs at least 284.
    while (TMyInputQueryDlg::MemoHeightFor(height) < wanted && height + step <= highest)
      height += step;
    dlg->resize(dlg->width(), height);
    dlg->Memo1->setFocus();
  } else {
    dlg->Edit1->setText(text);
    dlg->Edit1->setFocus();
    dlg->Edit1->selectAll();
  }
  const bool ok = dlg->exec() == QDialog::Accepted;
  // The original text decides the line breaks of the result, so a caller's bare-line-feed text
  // comes back with bare line feeds.
  if (ok) text = multiLine ? fromMemo(dlg->Memo1->toPlainText(), text) : dlg->Edit1->text();
  // Cleared before the unique_ptr deletes the dialog, so MyInputQueryDlg() returns null once the
  // call is over.
  currentInputDialog() = nullptr;
  return ok;
}

}  // namespace vx
