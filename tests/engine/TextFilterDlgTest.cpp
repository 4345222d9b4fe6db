// The "Text Filter" dialog, driven headlessly.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "TestEnv.h"
#include "engine/TextFilter.h"
#include "engine/TextFilterFrm.h"
#include "services/ProgramState.h"
#include "services/Settings.h"

using namespace vx;

namespace {

class TextFilterDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options = test::freshFolder("dlg") + "/HLDProj.vpj";
    // The character between "tax" and "income_tax" separates lines in the stored text; the dialog
    // shows it as a line break.
    test::writeAll(options,
                   QString::fromUtf8("[TEXT FILTER]\r\nIncluded=0\r\nText=tax\u2020income_tax\r\n"
                                     "Before=2\r\nAfter=1\r\n")
                       .toUtf8());
    OptionsFileName() = options;
    // The filter state and the label are program-wide, so they are reset here or one test would
    // see another's results.
    textFilter() = TextFilterState{};
    textSettings().TextFilterLbl = QStringLiteral("Empty");
  }
  void TearDown() override { OptionsFileName().clear(); }

  // Shows the dialog modally and clicks OK once it is up.
  static int execAndOk(TTextFilterDlg& dlg) {
    // A zero-delay timer fires only once exec() runs its event loop, so the click lands on the
    // shown dialog and ends that loop.
    QTimer::singleShot(0, [&] { QTest::mouseClick(dlg.OkBtn, Qt::LeftButton); });
    return dlg.exec();
  }

  QString options;
};

}  // namespace

TEST_F(TextFilterDlgTest, ShowsTheStoredSettingsAtEachActivation) {
  TTextFilterDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Text Filter");
  EXPECT_EQ(dlg.Label1->text(), "Paragraphs containing:");
  EXPECT_EQ(dlg.NbBefore->minimum(), 0);
  EXPECT_EQ(dlg.NbBefore->maximum(), 99);
  EXPECT_EQ(dlg.NbAfter->maximum(), 99);
  // The stored settings are not read at construction, so the radio buttons still hold their
  // built-in default here.
  EXPECT_TRUE(dlg.isIncluded->isChecked());  // until a project says otherwise
  EXPECT_EQ(dlg.FilterList->lineWrapMode(), QPlainTextEdit::NoWrap);

  dlg.show();
  // Showing the dialog loads the stored settings: Included=0 checks the exclude button, and Before
  // and After follow the file.
  EXPECT_TRUE(dlg.isExcluded->isChecked());
  EXPECT_EQ(dlg.FilterList->toPlainText(), "tax\nincome_tax");
  EXPECT_EQ(dlg.NbBefore->value(), 2);
  EXPECT_EQ(dlg.NbAfter->value(), 1);

  // Edits that are not confirmed are gone at the next activation.
  dlg.FilterList->setPlainText("other");
  dlg.hide();
  dlg.show();
  EXPECT_EQ(dlg.FilterList->toPlainText(), "tax\nincome_tax");
  dlg.hide();
}

TEST_F(TextFilterDlgTest, TypedBlanksBecomeUnderscores) {
  TTextFilterDlg dlg;
  dlg.show();
  dlg.FilterList->clear();
  dlg.FilterList->setFocus();
  QTest::keyClicks(dlg.FilterList, "income tax");
  EXPECT_EQ(dlg.FilterList->toPlainText(), "income_tax");
  dlg.hide();
}

TEST_F(TextFilterDlgTest, OkTidiesStoresAndDescribes) {
  TTextFilterDlg dlg;
  dlg.show();
  dlg.FilterList->setPlainText("  vat \n\n   \nincome_tax\ncustoms");
  dlg.isIncluded->setChecked(true);
  dlg.NbBefore->setValue(0);
  dlg.NbAfter->setValue(3);
  EXPECT_EQ(execAndOk(dlg), QDialog::Accepted);

  // OK trims each line and drops the blank ones, then puts the tidied list back into the edit.
  EXPECT_EQ(dlg.FilterList->toPlainText(), "vat\nincome_tax\ncustoms");
  EXPECT_EQ(textSettings().TextFilterLbl,
            "Select paragraphs using 3 item(s) (vat, income_tax, customs)");
  // The words in force turn underscores back into blanks and are upper-cased, while the edit and
  // the stored text keep the lower-case, underscored form.
  EXPECT_EQ(textFilter().TextFilterWords, (QStringList{"VAT", "INCOME TAX", "CUSTOMS"}));
  EXPECT_TRUE(textFilter().TextFilterSelect);
  EXPECT_EQ(textFilter().TextFilterAfter, 3);
  const TextFilterSettings stored = ReadTextFilterSettings();
  EXPECT_TRUE(stored.Included);
  // The stored text joins the lines with CR LF and has no break after the last one.
  EXPECT_EQ(stored.Text, "vat\r\nincome_tax\r\ncustoms");
  EXPECT_EQ(stored.Before, 0);
  EXPECT_EQ(stored.After, 3);
}

TEST_F(TextFilterDlgTest, EmptiedListStaysEmpty) {
  TTextFilterDlg dlg;
  dlg.show();
  dlg.FilterList->setPlainText("   \n");
  EXPECT_EQ(execAndOk(dlg), QDialog::Accepted);
  // A list holding only blanks counts as empty, so the label falls back to the prompt.
  EXPECT_EQ(textSettings().TextFilterLbl, "Click here to set text filter");
  EXPECT_TRUE(textFilter().TextFilterWords.isEmpty());
  dlg.show();
  // The emptied list was stored, so the next activation reads back nothing instead of the
  // fixture's words.
  EXPECT_EQ(dlg.FilterList->toPlainText(), QString());
  dlg.hide();
}

TEST_F(TextFilterDlgTest, ClosingWithoutOkStoresNothing) {
  const QByteArray before = test::readAll(options);
  TTextFilterDlg dlg;
  QTimer::singleShot(0, [&] {
    dlg.FilterList->setPlainText("changed");
    // Editing and then rejecting from inside the running loop mimics a user closing the dialog
    // without OK.
    dlg.reject();
  });
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
  // The options file is compared byte for byte, so even rewriting the same values would fail this.
  EXPECT_EQ(test::readAll(options), before);
  EXPECT_EQ(textSettings().TextFilterLbl, "Empty");
}

TEST_F(TextFilterDlgTest, CreatingOrFreeingTheDialogKeepsTheFilterInForce) {
  // RefreshTextFilter builds the words in force from the stored text, turning "income_tax" into
  // "INCOME TAX".
  RefreshTextFilter();
  ASSERT_EQ(textFilter().TextFilterWords, (QStringList{"TAX", "INCOME TAX"}));
  { TTextFilterDlg dlg; }
  EXPECT_EQ(textFilter().TextFilterWords, (QStringList{"TAX", "INCOME TAX"}));
}
