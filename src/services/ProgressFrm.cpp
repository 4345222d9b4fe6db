/*
 * Builds the two progress windows and turns the main window's status-bar widgets into a
 * StatusBarSink. TProgressDlg is driven through Progress(). It shows itself for any text or
 * nonzero percent and hides on an empty text with 0. It also switches its Stop button and height,
 * and processes pending events so the caller's work stays responsive. Its Stop button ends in
 * RequestStop. TProgress2 holds three count labels and a Cancel button that sets stopFlag()
 * directly. Each window is one program-wide instance held by a QPointer, so a deleted window is
 * recreated on the next request, or reported as null by ProgressDlg(false).
 */
#include "services/ProgressFrm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <cmath>

#include "services/GridHelpers.h"
#include "services/MessageFrm.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// kStopTop and kStopHeight fix both the button's place and the window height: 99 pixels with the
// Stop button (63 + 26 + 10), 65 without it (63 + 2).
constexpr int kStopTop = 63;
constexpr int kStopHeight = 26;

// The caption as a label shows it: "&&" is an ampersand, a lone "&" only marks
// the accelerator.
QString shownCaption(const QString& caption) {
  // Each lone ampersand is dropped and each "&&" becomes one, with the second skipped: "Save &&
  // &Exit" gives "Save & Exit", and a trailing lone "&" is dropped as well.
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption.at(i) != QLatin1Char('&')) {
      out += caption.at(i);
    } else if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
      out += QLatin1Char('&');
      ++i;
    }
  }
  return out;
}

void applyPageColour(QWidget* w) { FillBackground(w, MainPageColor()); }

QPointer<TProgressDlg>& progressDlgPointer() {
  // The QPointer clears itself when the window is deleted, so ProgressDlg() can create it again
  // instead of handing out a dangling pointer.
  static QPointer<TProgressDlg> dlg;
  return dlg;
}

}  // namespace

// --- TProgressDlg ------------------------------------------------------------------------------

TProgressDlg::TProgressDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("ProgressDlg");
  setFont(QFont("Tahoma", 9));
  setMinimumHeight(63);
  resize(600, 105);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);

  Label1 = new QLabel(Panel1);
  Label1->setObjectName("Label1");
  Label1->setTextFormat(Qt::PlainText);
  Label1->move(8, 8);

  ProgressBar1 = new QProgressBar(Panel1);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setGeometry(8, 28, 580, 25);

  StopButton = new QPushButton(tr("Stop"), Panel1);
  StopButton->setObjectName("StopButton");
  StopButton->setToolTip(tr("Stop processing"));
  StopButton->setAutoDefault(false);
  StopButton->setGeometry(255, kStopTop, 88, kStopHeight);
  connect(StopButton, &QPushButton::clicked, this, &TProgressDlg::StopButtonClick);

  // The window starts with the Stop button hidden and at its short height.
  FormCreate();
}

void TProgressDlg::FormCreate() { HideStop(); }

void TProgressDlg::ShowStop() {
  resize(width(), kStopTop + kStopHeight + 10);
  StopButton->setEnabled(true);
  StopButton->show();
  stopButtonShown_ = true;
}

void TProgressDlg::HideStop() {
  resize(width(), kStopTop + 2);
  StopButton->hide();
  StopButton->setEnabled(false);
  stopButtonShown_ = false;
}

void TProgressDlg::setCaption(const QString& text) {
  caption_ = text;
  // Label1 shows plain text, so the ampersands are resolved here. caption_ keeps the text as
  // given, so that Progress() can compare it with the next call's text.
  Label1->setText(shownCaption(text));
  Label1->adjustSize();
}

void TProgressDlg::Progress(const QString& text, bool showStop, double percent) {
  try {
    // An empty text with 0 is the close request, but the steps below still run, so the Stop button
    // state and the bar are updated while the window is hidden.
    if (percent == 0 && text.isEmpty()) {
      setCaption(QString());
      Label1->show();
      hide();
    } else if (!isVisible()) {
      show();
      const QWidget* main = MainForm();
      // When the main window is minimized, the dialog is shown without being restored or raised
      // above other windows.
      if (!main || !main->isMinimized()) {
        showNormal();
        raise();
      }
    }
    if (showStop && !stopButtonShown_)
      ShowStop();
    else if (!showStop && stopButtonShown_)
      HideStop();
    // Comparing with caption_ avoids laying out the label again on every tick that carries the
    // same text.
    if (caption_ != text) setCaption(text);
    // NaN and negative values show an empty bar; the bar ends at 100.
    const int position =
        !(percent >= 0) ? 0 : static_cast<int>(std::nearbyint(std::min(percent, 100.0)));
    // Example: 42.6 is rounded to 43 and 130 is capped at 100.
    ProgressBar1->setValue(position);
    // Lets repaints and a Stop click get through while the caller's loop runs on the main thread.
    QCoreApplication::processEvents();
  } catch (...) {
    // Any exception from the updates hides the window instead of reaching the caller.
    hide();
  }
}

void TProgressDlg::StopButtonClick() {
  // The button must not keep the focus, or Enter in the next window would stop again.
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  RequestStop();
}

void TProgressDlg::FormActivate() {
  if (!activatedOnce_) {
    activatedOnce_ = true;
    applyPageColour(this);
    applyPageColour(Panel1);
  }
  // The colours are applied only at the first show, while the placement runs on every show.
  PlaceFormOnScreen(this, true);
}

void TProgressDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TProgressDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Panel1 fills the whole window. The bar keeps 10 pixels free on each side and never gets
  // narrower than 10.
  Panel1->setGeometry(rect());
  ProgressBar1->resize(std::max(10, width() - 20), ProgressBar1->height());
}

// --- TProgress2 --------------------------------------------------------------------------------

TProgress2::TProgress2(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("Progress2");
  setWindowTitle(tr("Execute"));
  setFixedSize(256, 151);

  struct Row {
    const char* caption;
    const char* value;
    QLabel** label;
    const char* name;
  };
  const Row rows[] = {
      {QT_TR_NOOP("Number of analysis:"), QT_TR_NOOP("1 of 1"), &ShowNbAnal, "ShowNbAnal"},
      {QT_TR_NOOP("Number of cases:"), "0", &ShowNbCases, "ShowNbCases"},
      {QT_TR_NOOP("Status:"), QT_TR_NOOP("reading data"), &TaskName, "TaskName"},
  };
  // The three rows sit 34 pixels apart, at tops 8, 42 and 76. After the loop top is 110, so Cancel
  // goes at 114, centred at x 83 in the 256-pixel window.
  int top = 8;
  for (const Row& row : rows) {
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(8, top, 240, 28);
    auto* caption = new QLabel(tr(row.caption), frame);
    caption->move(8, 6);
    *row.label = new QLabel(tr(row.value), frame);
    (*row.label)->setObjectName(row.name);
    (*row.label)->setGeometry(125, 6, 108, 16);
    top += 34;
  }
  BitBtn2 = new QPushButton(tr(" Cancel "), this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setGeometry((256 - 90) / 2, top + 4, 90, 25);
  connect(BitBtn2, &QPushButton::clicked, this, &TProgress2::BitBtn2Click);
}

void TProgress2::BitBtn2Click() {
  hide();
  // The window is hidden rather than closed through done(), so Rejected is recorded here for any
  // caller that reads result().
  setResult(QDialog::Rejected);
  // This writes the same flag that StopRequested() reads, but directly rather than through
  // RequestStop.
  stopFlag() = true;
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  QCoreApplication::processEvents();
}

void TProgress2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  applyPageColour(this);
  PlaceFormOnScreen(this, true);
}

// --- Program-wide windows ----------------------------------------------------------------------

TProgressDlg* ProgressDlg(bool create) {
  QPointer<TProgressDlg>& dlg = progressDlgPointer();
  // With create false, a window that was never created or has been deleted stays null.
  if (!dlg && create) {
    dlg = new TProgressDlg();
    DeleteWithApplication(dlg);
  }
  return dlg;
}

TProgress2* Progress2() {
  static QPointer<TProgress2> dlg;
  if (!dlg) {
    dlg = new TProgress2();
    DeleteWithApplication(dlg);
  }
  return dlg;
}

// --- Status bar --------------------------------------------------------------------------------

StatusBarSink WidgetStatusBarSink(const StatusBarWidgets& widgets,
                                  std::function<void()> showRecomputeButtons,
                                  std::function<QString()> applicationTitle) {
  StatusBarSink sink;
  // Each widget is captured through a QPointer, so a widget deleted after the sink is built is
  // skipped instead of touched.
  std::array<QPointer<QLabel>, 3> panels{widgets.Panels[0], widgets.Panels[1], widgets.Panels[2]};
  sink.SetPanelText = [panels](int panel, const QString& text) {
    // Panel numbers outside 0 to 2 are ignored.
    if (panel >= 0 && panel < 3 && panels[panel]) panels[panel]->setText(text);
  };
  QPointer<QProgressBar> gauge = widgets.Gauge1;
  sink.SetGauge = [gauge](int percent) {
    if (!gauge) return;
    if (percent > 0) {
      // Percentages above the gauge's maximum show as a full gauge.
      gauge->setValue(std::min(percent, gauge->maximum()));
      gauge->show();
    } else {
      gauge->hide();
    }
  };
  QPointer<QAbstractButton> stop = widgets.StopButton;
  sink.StopButtonVisible = [stop] { return stop && stop->isVisible(); };
  QPointer<QWidget> window = widgets.Window;
  sink.SetCaption = [window](const QString& caption) {
    if (window) window->setWindowTitle(caption);
  };
  sink.ApplicationTitle = std::move(applicationTitle);
  sink.ShowRecomputeButtons = std::move(showRecomputeButtons);
  // HideRecomputeButtons is left empty, so routines that reach it through this sink skip it.
  return sink;
}

}  // namespace vx
