// The data editing dialog and EditVar over a real case table, driven offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "ProjectTable.h"
#include "ScriptedInteraction.h"
#include "data/DataEdDlg.h"
#include "data/DataEditing.h"
#include "data/FieldEditor.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "platform/RichText.h"
#include "platform/RtfReader.h"

#include "QStringPrinter.h"

namespace vx {
namespace {

// Opens the project table used by the data editing tests, gives SEX its value labels, and runs
// EditVar with a callback that shows the TDataEdit dialog, acts on its widgets and clicks OK or
// Cancel instead of waiting for a user. Each test then checks what EditVar returned and what the
// table holds for the current case. SetUp clears the sizes the dialog remembers and grants the
// right to edit data, because both outlive a dialog and single tests change them. TearDown closes
// the table and empties the variable list.
class DataEditDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Remembered sizes outlive a dialog; without this reset the size test would not see the 500 by
    // 400 default.
    TDataEdit::resetRememberedSizes();
    UserMayEditData() = true;
    path = test::openProjectTable();
    // The project state is reset before the data file name is set, and the variable list is
    // reloaded from the open table so that FindVariableInfo finds SEX.
    projectState() = ProjectState{};
    projectState().DataFileName = path;
    ReloadVariableListFromDM();
    // The labels 1 and 2 make the dialog edit SEX through its label list.
    FindVariableInfo("SEX")->ValueLabels.add(1, "male");
    FindVariableInfo("SEX")->ValueLabels.add(2, "female");
  }
  void TearDown() override {
    DM().Table1.close();
    variableList().clear();
    // One test withdraws the right to edit, so it is granted again for the next test.
    UserMayEditData() = true;
  }

  // Shows the dialog, lets `act` work on it, then clicks `button` (OkBtn or CancelBtn).
  static std::function<int(TDataEdit&)> drive(std::function<void(TDataEdit&)> act, bool ok) {
    // The dialog is shown so that the visibility checks mean something; the result read after the
    // click is what EditVar receives.
    return [act, ok](TDataEdit& dialog) {
      dialog.show();
      act(dialog);
      QTest::mouseClick(ok ? dialog.OkBtn : dialog.CancelBtn, Qt::LeftButton);
      return dialog.result();
    };
  }

  QString path;
};

TEST_F(DataEditDialog, ValueModeStoresTheTypedNumber) {
  DM().GoToRecord(1);
  QString result;
  bool labelShown = true;
  const bool stored = EditVar("AGE", "31", result, nullptr,
                              drive(
                                  [&](TDataEdit& d) {
                                    EXPECT_EQ(d.windowTitle(), "Data Editing");
                                    EXPECT_EQ(d.Label1->text(), "AGE:");
                                    EXPECT_EQ(d.Edit1->text(), "31");
                                    // Visibility is recorded while the dialog is still open and
                                    // reached through the callback.
                                    labelShown = d.EditList->isVisible();
                                    EXPECT_FALSE(d.dbMemoPanel->isVisible());
                                    d.Edit1->selectAll();
                                    // Selecting all and then typing replaces 31 with 64.
                                    QTest::keyClicks(d.Edit1, "64");
                                  },
                                  true));
  EXPECT_TRUE(stored);
  EXPECT_FALSE(labelShown);
  EXPECT_EQ(result, "64");
  EXPECT_EQ(DM().GetFieldAsString("AGE"), "64");
}

TEST_F(DataEditDialog, LabelledVariableUsesTheLabelList) {
  DM().GoToRecord(2);  // SEX = 2
  QString result;
  QStringList items;
  QString selected;
  EditVar("SEX", "2", result, nullptr,
          drive(
              [&](TDataEdit& d) {
                EXPECT_TRUE(d.EditList->isVisible());
                EXPECT_FALSE(d.Edit1->isVisible());
                // The list starts with an empty entry and then the labels in code order, so index
                // 1 is male.
                for (int i = 0; i < d.EditList->count(); ++i) items << d.EditList->itemText(i);
                selected = d.EditList->currentText();
                d.EditList->setCurrentIndex(1);
              },
              true));
  EXPECT_EQ(items, QStringList({"", "male", "female"}));
  EXPECT_EQ(selected, "female");
  // EditVar hands back the label text, while the table stores the code 1.
  EXPECT_EQ(result, "male");
  EXPECT_EQ(DM().GetFieldAsString("SEX"), "1");
}

TEST_F(DataEditDialog, EmptyNumberBecomesTheMissingCode) {
  DM().GoToRecord(1);
  QString result;
  // A cleared number box stores SystemMissingValue, not 0.
  EditVar("SCORE", "0", result, nullptr, drive([](TDataEdit& d) { d.Edit1->clear(); }, true));
  EXPECT_EQ(DM().GetFieldAsFloat("SCORE"), SystemMissingValue);
}

TEST_F(DataEditDialog, BadNumberIsReportedAndNothingChanges) {
  test::ScopedInteraction script;
  DM().GoToRecord(1);
  QString result;
  EXPECT_FALSE(EditVar("AGE", "31", result, nullptr,
                       drive([](TDataEdit& d) { d.Edit1->setText("abc"); }, true)));
  EXPECT_EQ(script->texts("error").size(), 1);
  EXPECT_EQ(DM().Table1.state(), XbaseTable::State::Browse);
  EXPECT_EQ(DM().GetFieldAsString("AGE"), "31");
}

TEST_F(DataEditDialog, DocumentModeEditsTheDocument) {
  DM().GoToRecord(3);
  QString result;
  QString shown;
  EditVar("DOC", "", result, nullptr,
          drive(
              [&](TDataEdit& d) {
                EXPECT_TRUE(d.dbMemoPanel->isVisible());
                EXPECT_FALSE(d.Edit1->isVisible());
                shown = d.dbMemo->toPlainText();
                // Typing goes to the end of the text that was shown.
                d.dbMemo->moveCursor(QTextCursor::End);
                QTest::keyClicks(d.dbMemo, " - neu ");
                d.dbMemo->insertPlainText("✓");
              },
              true));
  EXPECT_EQ(shown, "Ein Text über Cléo");
  // ReadDocumentForEditing reads the stored document back, so this checks what reached the table,
  // not only the editor.
  EXPECT_EQ(ReadDocumentForEditing("DOC").text, "Ein Text über Cléo - neu ✓");
}

TEST_F(DataEditDialog, CancelAfterTypingLeavesTheDocumentUnchanged) {
  DM().GoToRecord(3);
  QString result;
  EXPECT_FALSE(EditVar(
      "NOTE", "", result, nullptr,
      drive([](TDataEdit& d) { QTest::keyClicks(d.dbMemo, "typed, then cancelled"); }, false)));
  EXPECT_EQ(DM().Table1.state(), XbaseTable::State::Browse);
  EXPECT_EQ(DM().GetFieldAsString("NOTE"), "note 3");
}

// An RTF document is edited as rich text: the edit keeps its formatting, and a
// document opened and confirmed without an edit keeps its bytes.
TEST_F(DataEditDialog, FormattedDocumentKeepsItsFormatting) {
  test::ScopedInteraction script;
  DM().GoToRecord(4);
  const int field = DM().Table1.fieldIndexOrThrow(u"DOC");
  const QByteArray rtf = DM().Table1.asBytes(field);
  QString result;
  // Confirming without an edit returns false and leaves the RTF bytes identical.
  EXPECT_FALSE(EditVar("DOC", "", result, nullptr, drive([](TDataEdit&) {}, true)));
  EXPECT_EQ(DM().Table1.asBytes(field), rtf);

  bool boldShown = false;
  EXPECT_TRUE(EditVar("DOC", "", result, nullptr,
                      drive(
                          [&](TDataEdit& d) {
                            QTextCursor c(d.dbMemo->document());
                            c.setPosition(7);  // after the "b" of "bold"
                            // A cursor's char format is that of the character before it, here the
                            // bold b, so it shows bold and the typed er joins the bold run.
                            boldShown = c.charFormat().fontWeight() >= QFont::Bold;
                            d.dbMemo->setTextCursor(c);
                            QTest::keyClicks(d.dbMemo, "er");
                            d.dbMemo->moveCursor(QTextCursor::Start);
                            QTest::keyClicks(d.dbMemo, "x");
                          },
                          true)));
  EXPECT_TRUE(boldShown);
  // No question appears, because plain text and bold can both be kept.
  EXPECT_EQ(script->texts("question").size(), 0);
  EXPECT_EQ(result, "xPlain berold end");
  const EditableDocument stored = ReadDocumentForEditing("DOC");
  EXPECT_TRUE(stored.richText);
  EXPECT_EQ(stored.text, "xPlain berold end");
  // The bold run is still there, grown by the letters typed inside it.
  const RtfPlainDocument plain = RtfToPlainDocument(stored.rtf);
  EXPECT_EQ(plain.text, "xPlain berold end");
  const auto doc = RtfToTextDocument(stored.rtf);
  QString bold;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().fontWeight() >= QFont::Bold) bold += it.fragment().text();
  EXPECT_EQ(bold, "berold");
}

TEST_F(DataEditDialog, ContentTheEditorCannotKeepIsNamedBeforeStoring) {
  test::ScopedInteraction script;
  DM().GoToRecord(4);
  DM().EditRecord();
  // A footnote is written into case 4's document; the dialog cannot keep it, so storing an edit
  // asks first.
  DM().SetFieldAsDocument("DOC", "{\\rtf1\\ansi Text{\\footnote a note} and {\\b more}.}");
  DM().PostRecord();
  const int field = DM().Table1.fieldIndexOrThrow(u"DOC");
  const QByteArray rtf = DM().Table1.asBytes(field);
  auto typeSomething = drive([](TDataEdit& d) { QTest::keyClicks(d.dbMemo, "x"); }, true);
  QString result;
  // Answering mrNo stores nothing, so the bytes stay as they were.
  script->answers.push_back(mrNo);
  EXPECT_FALSE(EditVar("DOC", "", result, nullptr, typeSomething));
  ASSERT_EQ(script->texts("question").size(), 1);
  EXPECT_TRUE(script->texts("question")[0].contains("footnotes"));
  EXPECT_EQ(DM().Table1.asBytes(field), rtf);

  // With mrYes the edit is stored without the footnote, and the reread document lists nothing it
  // cannot hold.
  script->answers.push_back(mrYes);
  EXPECT_TRUE(EditVar("DOC", "", result, nullptr, typeSomething));
  EXPECT_EQ(ReadDocumentForEditing("DOC").text, "xText and more.");
  EXPECT_EQ(ReadDocumentForEditing("DOC").cannotHold, QStringList());
}

TEST_F(DataEditDialog, EachModeOpensAtItsRememberedSize) {
  DM().GoToRecord(1);
  QString result;
  QSize first;
  EditVar("DOC", "", result, nullptr,
          drive(
              [&](TDataEdit& d) {
                first = d.size();
                // The resize happens before Cancel, yet it is still remembered.
                d.resize(620, 455);
              },
              false));
  EXPECT_EQ(first, QSize(500, 400));
  QSize second, value;
  EditVar("NOTE", "", result, nullptr, drive([&](TDataEdit& d) { second = d.size(); }, false));
  EditVar("AGE", "31", result, nullptr, drive([&](TDataEdit& d) { value = d.size(); }, false));
  // NOTE opens at the size DOC was given, so document fields share one size; AGE opens in value
  // mode at its own 330 by 200.
  EXPECT_EQ(second, QSize(620, 455));
  EXPECT_EQ(value, QSize(330, 200));
}

TEST_F(DataEditDialog, NothingHappensWithoutTheRightToEdit) {
  UserMayEditData() = false;
  DM().GoToRecord(1);
  QString result;
  bool shown = false;
  // Without the right, EditVar returns false before it ever calls the callback.
  EXPECT_FALSE(EditVar("AGE", "31", result, nullptr, [&](TDataEdit&) {
    shown = true;
    return int(QDialog::Accepted);
  }));
  EXPECT_FALSE(shown);
}

}  // namespace
}  // namespace vx
