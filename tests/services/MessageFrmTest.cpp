/*
 * Drives the message window, the flash notice and a few helpers with real widgets.
 * TCustomMessageDlg::prepare uses Label1 for short single-line text and Memo1 for text with line
 * breaks or wider than 550 pixels. It also sizes the window from the font metrics, and the tests
 * check the chosen widget, the buttons and the exact sizes. Modal dialogs are answered by keys
 * sent from a zero-delay timer once the dialog's own event loop runs. Other tests cover Ctrl+arrow
 * resizing, the flash timer, pipe-style file filters, the main window's page colour and capture of
 * form and monitor bounds.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "services/WorkFolder.h"
#include "services/MessageFrm.h"
#include "services/Messages.h"
#include "services/WidgetInteraction.h"

using namespace vx;

namespace {

// Height of the primary screen, which caps how tall a message window may grow.
int screenHeight() { return QGuiApplication::primaryScreen()->geometry().height(); }

// Presses keys on the modal window once it is shown.
void pressWhenShown(std::vector<std::pair<int, Qt::KeyboardModifiers>> keys) {
  // A zero-delay single shot runs only when an event loop turns, which for a modal call happens
  // inside the dialog's own loop, so the dialog is already the active modal widget.
  QTimer::singleShot(0, [keys] {
    QWidget* modal = QApplication::activeModalWidget();
    // An ASSERT inside a lambda only returns from the lambda, so no keys are sent when no modal
    // window is up.
    ASSERT_NE(modal, nullptr);
    for (const auto& [key, modifiers] : keys) {
      // Each key is sent only as a press, straight to the modal widget.
      QKeyEvent press(QEvent::KeyPress, key, modifiers);
      QApplication::sendEvent(modal, &press);
    }
  });
}

}  // namespace

TEST(MessageWindow, ShortTextUsesTheLabelAndTheMinimumWidth) {
  TCustomMessageDlg dlg;
  // Thirty characters without a break fit on the label, and false gives a notice with only an OK
  // button.
  dlg.prepare(QString(30, 'x'), "", false);
  EXPECT_TRUE(dlg.Label1->isVisibleTo(&dlg));
  EXPECT_FALSE(dlg.Memo1->isVisibleTo(&dlg));
  // Short text gets the minimum width of 250.
  EXPECT_EQ(dlg.width(), 250);
  // 4 x label top + label height + button panel.
  EXPECT_EQ(dlg.height(), 4 * 8 + dlg.Label1->height() + 34);
  EXPECT_TRUE(dlg.OkBtn->isVisibleTo(&dlg));
  EXPECT_FALSE(dlg.YesBtn->isVisibleTo(&dlg));
  EXPECT_FALSE(dlg.NoBtn->isVisibleTo(&dlg));
  // The window has no close button in its title bar.
  EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);

  // Preparing again turns the same window into a question with Yes and No, and the text reaches
  // the label unchanged, & included.
  dlg.prepare("Save & close", "", true);
  EXPECT_EQ(dlg.Label1->text(), "Save & close");
  EXPECT_TRUE(dlg.YesBtn->isVisibleTo(&dlg));
  EXPECT_TRUE(dlg.NoBtn->isVisibleTo(&dlg));
  EXPECT_FALSE(dlg.OkBtn->isVisibleTo(&dlg));
}

TEST(MessageWindow, LongFormsUseTheMemo) {
  {
    SCOPED_TRACE("a line break, however short");
    TCustomMessageDlg dlg;
    dlg.prepare("a\r\nb", "", false);
    EXPECT_TRUE(dlg.Memo1->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.Label1->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.displayedLines(), QStringList({"a", "b"}));
    // The memo width is at least 250, plus 20 and a margin of 8 on each side, which gives 286 for
    // short lines.
    EXPECT_EQ(dlg.width(), 250 + 20 + 2 * 8);
  }
  {
    SCOPED_TRACE("one line wider than 550 pixels wraps there");
    TCustomMessageDlg dlg;
    // About 1000 characters on one line, far wider than 550 pixels.
    const QString text = QString("word ").repeated(200).trimmed();
    dlg.prepare(text, "", false);
    EXPECT_TRUE(dlg.Memo1->isVisibleTo(&dlg));
    const QStringList lines = dlg.displayedLines();
    ASSERT_GT(lines.size(), 1);
    // Wrapping only moves spaces, so with the spaces removed the joined lines equal the text.
    EXPECT_EQ(lines.join("").remove(' '), QString(text).remove(' '));
    int widest = 0;
    for (const QString& line : lines) {
      const int w = dlg.fontMetrics().horizontalAdvance(line);
      EXPECT_LE(w, 550) << line.toStdString();
      widest = std::max(widest, w);
    }
    // The width follows the widest wrapped line and never drops below 250.
    EXPECT_EQ(dlg.width(), std::max(widest, 250) + 20 + 2 * 8);
  }
  {
    SCOPED_TRACE("200 lines: as tall as the screen allows, with a scroll bar");
    TCustomMessageDlg dlg;
    QStringList many;
    for (int i = 1; i <= 200; ++i) many << QString("Line %1").arg(i);
    dlg.prepare(many.join("\r\n"), "", false);
    // The height is capped at the screen height less 150, and the vertical scroll bar is forced
    // on.
    EXPECT_EQ(dlg.height(), screenHeight() - 150);
    EXPECT_EQ(dlg.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  }
}

TEST(MessageWindow, TabsCountFiveMWidths) {
  TCustomMessageDlg plain;
  TCustomMessageDlg tabbed;
  // Both second lines have 60 X's; the tabbed one adds two tabs in the middle, and each tab counts
  // as five M widths.
  plain.prepare("first\r\n" + QString(60, 'X'), "", false);
  tabbed.prepare("first\r\n" + QString(30, 'X') + "\t\t" + QString(30, 'X'), "", false);
  const int m = plain.fontMetrics().horizontalAdvance('M');
  // The extra width of the tabs only shows in the window width when the line is wider than the
  // minimum.
  ASSERT_GT(plain.width(), 250 + 36) << "the line must be wider than the minimum";
  EXPECT_EQ(tabbed.width() - plain.width(), 2 * 5 * m);
  // TabExtraWidth counts five M widths per tab, so two tabs give 10 widths and no tabs give 0.
  EXPECT_EQ(plain.TabExtraWidth("a\tb\tc"), 10 * m);
  EXPECT_EQ(plain.TabExtraWidth("abc"), 0);
}

TEST(MessageWindow, CtrlArrowsEnlargeTheWindow) {
  TCustomMessageDlg dlg;
  dlg.prepare("a\r\nb", "", false);
  const QSize before = dlg.size();
  const int memoWidth = dlg.Memo1->width();
  // Ctrl+Right widens both the window and its memo by 10 pixels.
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
  QApplication::sendEvent(&dlg, &right);
  EXPECT_EQ(dlg.width(), before.width() + 10);
  EXPECT_EQ(dlg.Memo1->width(), memoWidth + 10);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
  // Sent to the memo, Ctrl+Down still makes the window 10 pixels taller.
  QApplication::sendEvent(dlg.Memo1, &down);
  EXPECT_EQ(dlg.height(), before.height() + 10);
  // With Shift added, Ctrl+Right leaves the width as it was after the first press.
  QKeyEvent shiftRight(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::sendEvent(&dlg, &shiftRight);
  EXPECT_EQ(dlg.width(), before.width() + 10);
}

TEST(MessageWindow, KeysAnswerQuestionsAndNotices) {
  // Enter answers a question with Yes, and Escape answers it with No.
  pressWhenShown({{Qt::Key_Return, Qt::NoModifier}});
  EXPECT_EQ(ShowMessageDialogWindow("Continue?", "", true), mrYes);
  pressWhenShown({{Qt::Key_Escape, Qt::NoModifier}});
  EXPECT_EQ(ShowMessageDialogWindow("Continue?", "", true), mrNo);
  // A notice has no cancel button: Escape leaves it open, Enter is OK.
  pressWhenShown({{Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}});
  EXPECT_EQ(ShowMessageDialogWindow("Done.", "", false), mrOk);

  // Through the program's routines: neither key counts as cancelled.
  auto previous = installInteraction(std::make_unique<WidgetInteraction>());
  pressWhenShown({{Qt::Key_Escape, Qt::NoModifier}});
  // Escape gives No rather than Cancel, so QuestionCancelled stays false.
  EXPECT_FALSE(AskYesNo("Do you want to quit Verbolex?"));
  EXPECT_FALSE(QuestionCancelled());
  pressWhenShown({{Qt::Key_Return, Qt::NoModifier}});
  EXPECT_TRUE(AskYesNo("Do you want to quit Verbolex?"));
  EXPECT_FALSE(QuestionCancelled());
  installInteraction(std::move(previous));
}

TEST(FlashNotice, ShowsAndHidesItself) {
  TFlashDlg flash;
  // Execute shows the notice at once and starts Timer1 with the given number of milliseconds.
  flash.Execute("Copied to the clipboard", 500);
  EXPECT_TRUE(flash.isVisible());
  EXPECT_EQ(flash.Panel1->text(), "Copied to the clipboard");
  EXPECT_TRUE(flash.Timer1->isActive());
  EXPECT_EQ(flash.Timer1->interval(), 500);
  EXPECT_EQ(flash.size(), QSize(223, 41));
  // Calling the timer handler directly, without waiting, hides the notice and stops the timer.
  flash.Timer1Timer();
  EXPECT_FALSE(flash.isVisible());
  EXPECT_FALSE(flash.Timer1->isActive());
}

TEST(FileFilters, PipeFormIsConverted) {
  // Pairs of description and pattern separated by | become Qt filters joined by ;;, and
  // descriptions that already list their patterns are kept as they are.
  EXPECT_EQ(QtFileFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*"),
            "Text files (*.txt);;All files (*.*)");
  // A description without patterns gets them appended in parentheses, with ; turned into spaces.
  EXPECT_EQ(QtFileFilter("Data|*.dbf;*.dta"), "Data (*.dbf *.dta)");
  // Text without | passes through unchanged.
  EXPECT_EQ(QtFileFilter("Images (*.png *.jpg)"), "Images (*.png *.jpg)");
}

TEST(MessageWindow, TakesTheMainWindowPageColourWhenThereIsOne) {
  // The design colour is read from a window prepared before any main page colour is set.
  TCustomMessageDlg before;
  before.prepare("x", "", false);
  before.show();
  const QColor design = before.palette().color(QPalette::Window);
  before.hide();
  // MainPageColor is a shared setting reached by reference. The test resets it to an invalid
  // QColor at the end so later tests see no main page colour.
  MainPageColor() = QColor(10, 20, 30);
  TCustomMessageDlg dlg;
  dlg.prepare("x", "", false);
  dlg.show();
  EXPECT_EQ(dlg.palette().color(QPalette::Window), QColor(10, 20, 30));
  EXPECT_NE(design, QColor(10, 20, 30));
  dlg.hide();
  MainPageColor() = QColor();
}

TEST(WorkFolderBounds, FormAndItsMonitor) {
  QWidget form;
  // The window is shown because its window handle and screen exist only after that.
  form.setGeometry(120, 60, 300, 200);
  form.show();
  FormBounds b;
  CaptureFormBounds(form.windowHandle(), b);
  const QRect screen = form.windowHandle()->screen()->geometry();
  // The form bounds match the frame geometry, borders included, and the monitor bounds are the
  // geometry of the window's screen.
  EXPECT_EQ(QRect(b.FormLeft, b.FormTop, b.FormWidth, b.FormHeight), form.frameGeometry());
  EXPECT_EQ(QRect(b.MonitorLeft, b.MonitorTop, b.MonitorWidth, b.MonitorHeight), screen);
  // A null window resets the bounds that were filled before, so the form width becomes 0.
  CaptureFormBounds(nullptr, b);
  EXPECT_EQ(b.FormWidth, 0);
}
