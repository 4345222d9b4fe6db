// The input questions and the Find dialog, driven offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "services/FindFrm.h"
#include "services/GridHelpers.h"
#include "services/ProgramState.h"
#include "services/QueryFrm.h"
#include "services/WidgetInteraction.h"

using namespace vx;

namespace {

// Separator between items in the stored list form that InputQueryLines edits.
const QChar kDagger(0x2020);

// Runs `act` on the modal window once it is shown (the call under test blocks).
template <class Dialog>
void whenShown(std::function<void(Dialog*)> act) {
  // Queued with zero delay, so it runs once the blocking call below has entered its event loop and
  // shown the window.
  QTimer::singleShot(0, [act] {
    auto* dlg = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    // On the wrong window the test fails and closes that window, so the blocking call returns
    // instead of hanging.
    if (!dlg) {
      ADD_FAILURE() << "no modal window of the expected kind";
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
      return;
    }
    act(dlg);
  });
}

void typeKey(QWidget* target, int key, const QString& text = QString()) {
  // sendEvent delivers the key at once, so the widget has handled it before the next assertion.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
}

}  // namespace

// --- TMyQuery ----------------------------------------------------------------------------------

TEST(InputQueryLine, OkGivesTheEditedTextCancelKeepsTheCallers) {
  QString text = "old name";
  int height = 0;
  whenShown<TMyQuery>([&](TMyQuery* q) {
    // Read while shown, after the dialog has sized itself.
    height = q->height();
    EXPECT_EQ(q->windowTitle(), "Rename");
    EXPECT_EQ(q->Label1->text(), "New name:");
    EXPECT_EQ(q->Edit1->text(), "old name");
    EXPECT_FALSE(q->Memo1->isVisible());
    q->Edit1->setText("new name");
    // BitBtn1 accepts and BitBtn2 cancels, as the return values below show.
    q->BitBtn1->click();
  });
  EXPECT_TRUE(InputQueryLine("Rename", "New name:", text));
  EXPECT_EQ(text, "new name");
  // Shrunk until the buttons sit 5 pixels under the edit: 25 + 21 + 5 + 41.
  EXPECT_EQ(height, 92);

  whenShown<TMyQuery>([](TMyQuery* q) {
    q->Edit1->setText("typed, then cancelled");
    q->BitBtn2->click();
  });
  EXPECT_FALSE(InputQueryLine("Rename", "New name:", text));
  // Cancel returns false and leaves the string as the earlier OK set it.
  EXPECT_EQ(text, "new name");
}

TEST(InputQueryLines, EditsTheListAsLinesAndEncodesItAgain) {
  // Two lines, the second with a TAB (character 26 in the stored form).
  QString text = "first" + QString(kDagger) + "a" + QChar(26) + "b";
  whenShown<TMyQuery>([](TMyQuery* q) {
    EXPECT_TRUE(q->Memo1->isVisible());
    EXPECT_FALSE(q->Edit1->isVisible());
    // Items show one per line, and character 26 is shown as a TAB again.
    EXPECT_EQ(q->Memo1->toPlainText(), "first\na\tb");
    q->Memo1->appendPlainText("third");
    q->BitBtn1->click();
  });
  EXPECT_TRUE(InputQueryLines("Routines", "One per line:", text));
  // The appended line becomes a new item joined by kDagger, and the TAB is stored as character 26
  // again.
  EXPECT_EQ(text, "first" + QString(kDagger) + "a" + QChar(26) + "b" + kDagger + "third");

  const QString before = text;
  whenShown<TMyQuery>([](TMyQuery* q) {
    q->Memo1->clear();
    q->BitBtn2->click();
  });
  EXPECT_FALSE(InputQueryLines("Routines", "One per line:", text));
  // Clearing the memo and then cancelling leaves the string untouched.
  EXPECT_EQ(text, before);

  // Unchanged on OK, the text comes back as it was.
  whenShown<TMyQuery>([](TMyQuery* q) { q->BitBtn1->click(); });
  EXPECT_TRUE(InputQueryLines("Routines", "One per line:", text));
  EXPECT_EQ(text, before);
}

// --- TMyInputQueryDlg --------------------------------------------------------------------------

TEST(MyInputQuery, MemoIsSizedForTheLinesAsked) {
  // Height of one edit line; the memo must be at least this many lines tall and less than one font
  // line taller.
  const int editHeight = 21;
  struct Row {
    const char* name;
    QString text;
    int lines;
    int sizedFor;  // lines the memo must hold
  };
  // As the row names show, -1 sizes the memo from the text, and any figure under 10 is raised to
  // 10.
  const Row rows[] = {
      {"3 lines of text and -1: 5, raised to 10", "a\r\nb\r\nc", -1, 10},
      {"empty text and -1", "", -1, 10},
      {"fewer than 10 asked", "a", 4, 10},
      {"20 lines asked", "a", 20, 20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int memo = 0, step = 0;
    whenShown<TMyInputQueryDlg>([&](TMyInputQueryDlg* dlg) {
      memo = dlg->Memo1->height();
      step = QFontMetrics(dlg->font()).height();
      EXPECT_TRUE(dlg->Memo1->isVisible());
      EXPECT_FALSE(dlg->Edit1->isVisible());
      dlg->BitBtn2->click();
    });
    QString text = row.text;
    EXPECT_FALSE(MyInputQuery("Notes", "Text:", text, true, row.lines));
    EXPECT_EQ(text, row.text);
    // The bounds are [lines x 21, lines x 21 + step), so for 20 lines the memo is 420 up to one
    // font line more.
    EXPECT_GE(memo, row.sizedFor * editHeight);
    EXPECT_LT(memo, row.sizedFor * editHeight + step);
  }

  // 40 lines do not fit the screen: the window stops growing at the monitor.
  int windowHeight = 0;
  whenShown<TMyInputQueryDlg>([&](TMyInputQueryDlg* dlg) {
    windowHeight = dlg->frameGeometry().height();
    dlg->BitBtn2->click();
  });
  QString text = "a";
  MyInputQuery("Notes", "Text:", text, true, 40);
  EXPECT_LE(windowHeight, MainMonitorRect().height());
  // The dialog lives only while MyInputQuery runs.
  EXPECT_EQ(MyInputQueryDlg(), nullptr);  // freed after the call
}

TEST(MyInputQuery, OneLineAndBlockAnswersThroughTheInteraction) {
  // inputQuery goes through the global interaction, so the widget one is installed here and the
  // previous one restored at the end.
  auto previous = installInteraction(std::make_unique<WidgetInteraction>());
  whenShown<TMyInputQueryDlg>([](TMyInputQueryDlg* dlg) {
    EXPECT_TRUE(dlg->Edit1->isVisible());
    EXPECT_FALSE(dlg->Memo1->isVisible());
    EXPECT_EQ(dlg->Edit1->text(), "0.05");
    dlg->Edit1->setText("0.01");
    dlg->BitBtn1->click();
  });
  QString value = "0.05";
  EXPECT_TRUE(interaction().inputQuery("Threshold", "Value:", value, false, 0));
  EXPECT_EQ(value, "0.01");

  whenShown<TMyInputQueryDlg>([](TMyInputQueryDlg* dlg) {
    dlg->Edit1->setText("0.5");
    dlg->BitBtn2->click();
  });
  EXPECT_FALSE(interaction().inputQuery("Threshold", "Value:", value, false, 0));
  EXPECT_EQ(value, "0.01");

  // A block keeps the caller's kind of line break.
  struct Row {
    QString given, expected;
  };
  for (const Row& row :
       {Row{"one\r\ntwo", "one\r\ntwo\r\nthree"}, Row{"one\ntwo", "one\ntwo\nthree"}}) {
    whenShown<TMyInputQueryDlg>([](TMyInputQueryDlg* dlg) {
      // Both kinds of break show as plain "\n" lines; the result then uses the break found in the
      // given text.
      EXPECT_EQ(dlg->Memo1->toPlainText(), "one\ntwo");
      dlg->Memo1->appendPlainText("three");
      dlg->BitBtn1->click();
    });
    QString block = row.given;
    EXPECT_TRUE(interaction().inputQuery("Prompt", "Text:", block, true, -1));
    EXPECT_EQ(block, row.expected);
  }
  installInteraction(std::move(previous));
}

// --- TFindDialog -------------------------------------------------------------------------------

TEST(FindDialog, CaseFollowsTheMainWindowOption) {
  // The same dialog comes back in the next test, so this test leaves it hidden and the option
  // reset.
  TFindDialog* dlg = FindDialog();
  textSettings().CaseSensitive = false;
  dlg->show();
  EXPECT_FALSE(dlg->isCaseSensitive->isVisible());
  // The search field takes focus when the dialog is shown.
  EXPECT_EQ(dlg->focusWidget(), dlg->FindText);
  dlg->FindText->clear();
  // With the option off, typed letters are upper-cased as they are entered.
  typeKey(dlg->FindText, Qt::Key_A, "a");
  typeKey(dlg->FindText, Qt::Key_B, "b");
  EXPECT_EQ(dlg->FindText->text(), "AB");
  dlg->FindText->setText("  mixed Case  ");
  // SearchText trims the spaces and upper-cases when case does not matter.
  EXPECT_EQ(dlg->SearchText(), "MIXED CASE");
  dlg->hide();

  textSettings().CaseSensitive = true;
  dlg->show();
  EXPECT_TRUE(dlg->isCaseSensitive->isVisible());
  dlg->FindText->clear();
  typeKey(dlg->FindText, Qt::Key_A, "a");
  EXPECT_EQ(dlg->FindText->text(), "a");
  dlg->FindText->setText("  mixed Case  ");
  dlg->isCaseSensitive->setChecked(false);
  // With the option on, the check box decides whether case is kept.
  EXPECT_EQ(dlg->SearchText(), "MIXED CASE");
  dlg->isCaseSensitive->setChecked(true);
  EXPECT_EQ(dlg->SearchText(), "mixed Case");
  dlg->hide();
  textSettings().CaseSensitive = false;
}

TEST(FindDialog, FindAndEnterHandTheDialogToTheSearchAndKeepItOpen) {
  TFindDialog* dlg = FindDialog();
  // The handler gets the dialog itself and reads Tag and the whole-word box from it.
  dlg->Tag = 2;
  std::vector<std::pair<int, bool>> searches;  // the list searched, whole-word option
  QObject::connect(dlg, &TFindDialog::findRequested, dlg, [&](TFindDialog* sender) {
    searches.emplace_back(sender->Tag, sender->isWholeWord->isChecked());
  });
  dlg->show();
  dlg->FindText->setText("WORD");
  dlg->isWholeWord->setChecked(true);
  dlg->Button1->click();
  dlg->isWholeWord->setChecked(false);
  // Return acts like Button1 and fires findRequested with the current options.
  typeKey(dlg->FindText, Qt::Key_Return);
  EXPECT_EQ(searches, (std::vector<std::pair<int, bool>>{{2, true}, {2, false}}));
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->FindText->text(), "WORD");  // Enter is not typed into the text

  // Button2 closes the dialog.
  dlg->Button2->click();
  EXPECT_FALSE(dlg->isVisible());
  // The lambda captures a local vector, so it is disconnected before the test ends.
  QObject::disconnect(dlg, &TFindDialog::findRequested, dlg, nullptr);
}
