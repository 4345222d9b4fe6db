/*
 * Provides the program's message window and a flash notice, plus two process-wide colours that
 * both windows read when shown. TCustomMessageDlg::prepare measures the text, picks a label for a
 * short single line or a read-only memo otherwise, sizes the window and chooses OK or Yes/No. On
 * show, FormActivate applies the page colour and centres the window over its owner inside the
 * screen. Buttons end the dialog through done; close requests are refused. TFlashDlg shows centred
 * text and hides when its single-shot timer fires.
 */
#include "services/MessageFrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <cmath>

#include "services/UserInteraction.h"

namespace vx {
namespace {

// Layout offsets in pixels: the label sits at 16,8 and the memo at 8,8.
constexpr int kLabelLeft = 16;
constexpr int kLabelTop = 8;
constexpr int kMemoLeft = 8;
constexpr int kMemoTop = 8;
// Wide enough for Yes at x 10 and No at x 100, each 75 pixels wide.
constexpr int kPanelWidth = 185;
constexpr int kPanelHeight = 34;
constexpr int kMinWidth = 250;
// A label wider than this switches prepare to the memo.
constexpr int kMaxLabelWidth = 550;

// Falls back to the primary screen when the widget has no screen yet.
QScreen* screenOf(const QWidget* w) {
  if (QScreen* s = w->screen()) return s;
  return QGuiApplication::primaryScreen();
}

}  // namespace

// Function-local static; a default QColor is invalid until the main window assigns one.
QColor& MainPageColor() {
  static QColor color;
  return color;
}

void FillBackground(QWidget* w, const QColor& colour) {
  // An invalid colour leaves the widget untouched.
  if (!colour.isValid()) return;
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

QColor& MainTabColor() {
  static QColor color;
  return color;
}

TCustomMessageDlg::TCustomMessageDlg(QWidget* owner)
    // A tool window without a close button: the buttons are the only way out.
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("CustomMessageDlg");
  setWindowTitle(" ");
  setFont(QFont("Tahoma", 8));
  setMinimumWidth(200);
  resize(461, 148);

  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  // Shown as it is: no "&" accelerators in a message.
  Label1->setTextFormat(Qt::PlainText);
  Label1->move(kLabelLeft, kLabelTop);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setReadOnly(true);
  Memo1->document()->setDocumentMargin(0);
  Memo1->setBackgroundRole(QPalette::Window);
  Memo1->viewport()->setAutoFillBackground(false);
  // Five "M" widths per tab, the same figure TabExtraWidth and wrapLines use.
  Memo1->setTabStopDistance(5 * fontMetrics().horizontalAdvance('M'));
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->move(kMemoLeft, kMemoTop);
  // Hidden until prepare chooses the memo path.
  Memo1->hide();
  // Lets eventFilter see the memo's key presses before the memo handles them.
  Memo1->installEventFilter(this);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->resize(kPanelWidth, kPanelHeight);
  YesBtn = new QPushButton(tr("&Yes "), Panel1);
  YesBtn->setObjectName("YesBtn");
  NoBtn = new QPushButton(tr("&No "), Panel1);
  NoBtn->setObjectName("NoBtn");
  OkBtn = new QPushButton(tr("OK"), Panel1);
  OkBtn->setObjectName("OkBtn");
  for (QPushButton* b : {YesBtn, NoBtn, OkBtn}) {
    // With auto-default off, only the button prepare marks as default reacts to Enter.
    b->setAutoDefault(false);
    b->resize(75, 25);
  }
  YesBtn->move(10, 4);
  NoBtn->move(100, 4);
  // Centred in the panel: (185 - 75) / 2 = 55.
  OkBtn->move((kPanelWidth - 75) / 2, 4);
  // The code passed to done becomes the return value of exec.
  connect(YesBtn, &QPushButton::clicked, this, [this] { done(mrYes); });
  connect(NoBtn, &QPushButton::clicked, this, [this] { done(mrNo); });
  connect(OkBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
  // For the initial 461 by 148 size the panel lands at x 138, y 114.
  layoutPanel();
}

// Tabs are removed here; TabExtraWidth adds their width separately.
int TCustomMessageDlg::textWidth(const QString& line) const {
  QString plain = line;
  plain.remove('\t');
  return fontMetrics().horizontalAdvance(plain);
}

int TCustomMessageDlg::TabExtraWidth(const QString& line) const {
  return static_cast<int>(line.count('\t')) * 5 * fontMetrics().horizontalAdvance('M');
}

int TCustomMessageDlg::CountWrappedLines() const {
  // At least 1, so the division below never divides by zero.
  const int client = std::max(1, Memo1->width() - 10);
  int count = 0;
  // Each line counts width / client + 1; a 900 pixel line in a 400 pixel client counts 3.
  for (const QString& line : displayed_) count += textWidth(line) / client + 1;
  return count;
}

// Splits at CR LF, CR or LF; an empty paragraph gives one empty line, and each other paragraph is
// laid out at `width` pixels, breaking at words or, failing that, anywhere.
QStringList TCustomMessageDlg::wrapLines(const QString& text, int width) const {
  QString normalized = text;
  normalized.replace("\r\n", "\n").replace('\r', '\n');
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTabStopDistance(5 * fontMetrics().horizontalAdvance('M'));
  QStringList lines;
  for (const QString& paragraph : normalized.split('\n')) {
    if (paragraph.isEmpty()) {
      lines.append(QString());
      continue;
    }
    QTextLayout layout(paragraph, font());
    layout.setTextOption(option);
    layout.beginLayout();
    // createLine returns an invalid line once the paragraph's text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines.append(paragraph.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
  }
  return lines;
}

void TCustomMessageDlg::prepare(const QString& text, const QString& caption, bool yesNo) {
  setWindowTitle(caption);
  Label1->setText(text);
  Label1->adjustSize();
  Label1->show();
  Memo1->hide();
  // The full screen height, not the available area, bounds the window.
  const int screenHeight = screenOf(this)->geometry().height();
  const int labelWidth = Label1->width();
  const int labelHeight = Label1->height();

  int width = 0;
  int height = 0;
  int memoHeight = 0;
  const bool lineBreak = text.contains('\r') || text.contains('\n');
  if (labelWidth <= kMaxLabelWidth && !lineBreak) {
    // A 300 pixel label gives width 332; a 100 pixel label gives the 250 minimum.
    width = std::max(labelWidth + 2 * kLabelLeft, kMinWidth);
    // With a 14 pixel label: 32 + 14 + 34 = 80.
    height = 4 * kLabelTop + labelHeight + kPanelHeight;
    while (kLabelTop + labelHeight + 10 >= height - kPanelHeight) ++height;
  } else {
    // Kept for CountWrappedLines and displayedLines; the memo itself receives the unwrapped text.
    displayed_ = wrapLines(text, kMaxLabelWidth);
    int largest = kMinWidth;
    for (const QString& line : displayed_)
      largest = std::max(largest, textWidth(line) + TabExtraWidth(line));
    Memo1->setPlainText(text);
    Memo1->resize(largest + 20, Memo1->height());
    memoHeight =
        static_cast<int>(std::lround(fontMetrics().height() * (CountWrappedLines() + 1.0)));
    height = memoHeight + kPanelHeight + kMemoLeft;
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Taller than the screen less 150: the height is capped and the memo gets a permanent vertical
    // scroll bar.
    if (height > screenHeight - 150) {
      height = screenHeight - 150;
      memoHeight = height - (kPanelHeight + 2 * kMemoLeft);
      Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
      // The loop starts at memoHeight + 42 and stops at memoHeight + 53 (or past the screen less
      // 50): 130 gives 172, then 183.
      while (kMemoTop + memoHeight + 10 >= height - kPanelHeight && height <= screenHeight - 50)
        ++height;
    }
    Label1->hide();
    Memo1->show();
    // A 400 pixel widest line gives a 420 pixel memo and a 436 pixel window.
    width = Memo1->width() + 2 * kMemoLeft;
  }

  // A question shows Yes and No with Yes as default; a notice shows OK alone as default.
  YesBtn->setVisible(yesNo);
  NoBtn->setVisible(yesNo);
  OkBtn->setVisible(!yesNo);
  YesBtn->setDefault(yesNo);
  OkBtn->setDefault(!yesNo);

  // Applies to both paths, after the memo path's own limits.
  if (height > screenHeight - 100) height = screenHeight - 100;
  resize(width, height);
  // Must follow the resize: the memo geometry below is measured from the panel's new top.
  layoutPanel();
  // The memo ends 5 pixels above the button panel.
  Memo1->setGeometry(kMemoLeft, kMemoTop, width - 30, Panel1->y() - (kMemoTop + 5));
  // Vertically centred on the screen; FormActivate moves the window again when it is shown.
  move(x(), (screenHeight - height) / 2);
}

void TCustomMessageDlg::layoutPanel() {
  Panel1->move((width() - kPanelWidth) / 2, height() - kPanelHeight);
}

void TCustomMessageDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

// Centred over the owner's window, kept inside its screen.
void TCustomMessageDlg::FormActivate() {
  // The page colour applies only when the main window has set it.
  if (MainPageColor().isValid()) {
    QPalette p = palette();
    p.setColor(QPalette::Window, MainPageColor());
    setPalette(p);
  }
  const QRect screen = screenOf(this)->availableGeometry();
  QRect area = screen;
  // The owner's top-level frame; without an owner, the screen's available area.
  if (const QWidget* owner = parentWidget()) area = owner->window()->frameGeometry();
  QRect frame = frameGeometry();
  frame.moveCenter(area.center());
  // Right and bottom are clamped before left and top, so a frame larger than the screen keeps its
  // top-left corner visible.
  if (frame.right() > screen.right()) frame.moveRight(screen.right());
  if (frame.bottom() > screen.bottom()) frame.moveBottom(screen.bottom());
  if (frame.left() < screen.left()) frame.moveLeft(screen.left());
  if (frame.top() < screen.top()) frame.moveTop(screen.top());
  move(frame.topLeft());
  raise();
  activateWindow();
}

bool TCustomMessageDlg::FormKeyDown(QKeyEvent* event) {
  // Exactly Ctrl: Ctrl with Shift or Alt passes through.
  if (event->modifiers() != Qt::ControlModifier) return false;
  // Each press widens window and memo by 10 pixels; Ctrl+Down makes them 10 pixels taller.
  if (event->key() == Qt::Key_Right) {
    resize(width() + 10, height());
    Memo1->resize(Memo1->width() + 10, Memo1->height());
  } else if (event->key() == Qt::Key_Down) {
    resize(width(), height() + 10);
    Memo1->resize(Memo1->width(), Memo1->height() + 10);
  } else {
    return false;
  }
  // Re-anchors the panel at the new bottom edge.
  layoutPanel();
  return true;
}

void TCustomMessageDlg::keyPressEvent(QKeyEvent* event) {
  // Handled resizes stop here; other keys get QDialog's handling of Enter and Escape.
  if (FormKeyDown(event)) return;
  QDialog::keyPressEvent(event);
}

bool TCustomMessageDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (FormKeyDown(key)) return true;
    // Enter and Escape answer the window, as they do outside the memo.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
        key->key() == Qt::Key_Escape) {
      // Forwarded so QDialog presses the default button on Enter and calls reject on Escape.
      keyPressEvent(key);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Every close request is refused, so the dialog ends only through done from a button or reject.
void TCustomMessageDlg::closeEvent(QCloseEvent* event) { event->ignore(); }

// Escape is the No button of a question; a notice has no cancel button.
void TCustomMessageDlg::reject() {
  // In an OK-only notice, Escape does nothing.
  if (NoBtn->isVisible()) done(mrNo);
}

int ShowMessageDialogWindow(const QString& text, const QString& caption, bool yesNo) {
  // Owned by the active window, so FormActivate centres over it; with none, over the screen.
  TCustomMessageDlg dialog(QApplication::activeWindow());
  dialog.prepare(text, caption, yesNo);
  return dialog.exec();
}

// A frameless tool window that stays above others.
TFlashDlg::TFlashDlg(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("FlashDlg");
  setFixedSize(223, 41);
  Panel1 = new QLabel(this);
  Panel1->setObjectName("Panel1");
  Panel1->setGeometry(0, 0, 223, 41);
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setFrameShape(QFrame::Box);
  Panel1->setAutoFillBackground(true);
  QPalette palette = Panel1->palette();
  palette.setColor(QPalette::Window, QColor(240, 251, 255));
  palette.setColor(QPalette::WindowText, Qt::black);
  Panel1->setPalette(palette);
  QFont bold("Tahoma", 9);
  bold.setBold(true);
  Panel1->setFont(bold);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // Single-shot with 500 ms by default; Execute replaces the interval.
  Timer1->setSingleShot(true);
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, &TFlashDlg::Timer1Timer);
}

void TFlashDlg::Execute(const QString& text, int interval) {
  // Setting the interval then starting restarts the timer, so a second Execute extends the notice.
  Timer1->setInterval(interval);
  Timer1->start();
  Panel1->setText(text);
  QRect frame(QPoint(), size());
  // Centred on the screen, not on an owner.
  frame.moveCenter(screenOf(this)->geometry().center());
  move(frame.topLeft());
  show();
  QApplication::beep();
}

void TFlashDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormActivate();
}

// Only a valid tab colour is applied; otherwise the window keeps its own palette.
void TFlashDlg::FormActivate() {
  if (!MainTabColor().isValid()) return;
  QPalette p = palette();
  p.setColor(QPalette::Window, MainTabColor());
  setPalette(p);
}

void TFlashDlg::Timer1Timer() {
  Timer1->stop();
  hide();
}

}  // namespace vx
