// The crosstab window offscreen: its lists follow "With:", the separator line,
// the Run button of a large table, the statistic controls, and the independent
// variables chooser reached from "With:".
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "FakeCrosstabSource.h"
#include "QStringPrinter.h"
#include "crosstab/ChooseIndepFrm.h"
#include "crosstab/CrosstabFrm.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

using test::FakeCrosstabSource;

// The text of every entry of the box, in order.
QStringList entriesOf(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

// Emits activated after setting the index, since setCurrentIndex does not, so the window acts as
// on a user's pick; a missing entry fails and returns from this helper only.
void crosstabFormChoose(QComboBox* box, const QString& text) {
  const int i = box->findText(text);
  ASSERT_GE(i, 0) << text.toStdString();
  box->setCurrentIndex(i);
  Q_EMIT box->activated(i);
}

// The same six cases and four hits as the actions tests, but no "With:" choice is made in SetUp;
// TearDown clears the variable list that some tests fill.
class CrosstabWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    programState() = ProgramState();
    programState().ChosenTextVariables = {QStringLiteral("TEXT")};
    crosstab().reset();
    source.variables = {QStringLiteral("AGE")};
    // Age is 20 + 10 × (i mod 3): cases 3 and 6 are 20, 1 and 4 are 30, 2 and 5 are 40.
    for (int i = 1; i <= 6; ++i)
      source.cases.push_back({i, 10, {QString::number(20 + 10 * (i % 3))}});
    source.hits = {{"APPLE", 1, 1, 2}, {"APPLE", 2, 1, 1}, {"PEAR", 3, 1, 1}, {"PEAR", 6, 1, 3}};
    source.finish();
    window = std::make_unique<TCrosstabDlg>();
    window->setSource(&source);
    window->resize(1200, 500);
    window->show();
  }
  void TearDown() override {
    window.reset();
    variableList().clear();
  }
  // Sets the chosen independent variables and rebuilds the window's lists from them.
  void chooseVariables(const QStringList& names) {
    programState().ChosenIndependentVariables = names;
    window->ResetIndepLists();
  }

  FakeCrosstabSource source;
  std::unique_ptr<TCrosstabDlg> window;
};

TEST_F(CrosstabWindow, WithListFollowsTheChosenVariables) {
  chooseVariables({"AGE"});
  // One variable: no combining; one document variable: no "Variables".
  EXPECT_EQ(entriesOf(window->CrossWith), QStringList({kOtherKeywords, kCasesNumber, "AGE",
                                                       kCrossWithSeparator, kSelectVariables}));
  EXPECT_EQ(window->CrossWith->currentText(), "AGE");
  // Choosing the separator line selects the entry above it and computes nothing.
  window->CrossGrid->clear();
  // The grid was cleared just before, so an empty grid afterwards shows that nothing was computed.
  crosstabFormChoose(window->CrossWith, kCrossWithSeparator);
  EXPECT_EQ(window->CrossWith->currentText(), "AGE");
  EXPECT_EQ(window->CrossGrid->rowCount(), 0);
  crosstabFormChoose(window->CrossWith, "AGE");
  ASSERT_EQ(window->CrossGrid->rowCount(), 2);
  // Sorted by keyword frequency: PEAR (4) before APPLE (3).
  EXPECT_EQ(window->CrossGrid->item(0, 0)->text(), "PEAR");
  // Column 0 holds the items, so the first age heading is in column 1.
  EXPECT_EQ(window->CrossGrid->horizontalHeaderItem(1)->text(), "20");
}

// Ctrl held while "Display:" drops down adds the residuals; the entries of "With:"
// that name no variable are drawn in navy.
TEST_F(CrosstabWindow, CombinationOfTwoVariables) {
  // The hooks are copied here and put back at the end of the test.
  CrosstabHooks& hooks = crosstabHooks();
  const CrosstabHooks saved = hooks;
  chooseVariables({"AGE", "SEX"});
  // Without a chooseCombination hook, the combine entry is not offered.
  EXPECT_EQ(window->CrossWith->findText(kCombineVariables), -1);  // no dialog, no entry
  bool answer = false;
  // The hook answers AGE for both sides, and the window keeps both as answered.
  hooks.chooseCombination = [&](const QStringList& entries, QString& first, QString& second) {
    EXPECT_EQ(entries, QStringList({"AGE", "SEX"}));
    first = "AGE";
    second = "AGE";
    return answer;
  };
  // The lists are rebuilt after the hook is set, so the entry appears.
  chooseVariables({"AGE", "SEX"});
  crosstabFormChoose(window->CrossWith, "AGE");
  crosstabFormChoose(window->CrossWith, kCombineVariables);  // cancelled: back to the former choice
  EXPECT_EQ(window->CrossWith->currentText(), "AGE");
  EXPECT_TRUE(window->choices().combineFirst.isEmpty());
  answer = true;
  crosstabFormChoose(window->CrossWith, kCombineVariables);
  EXPECT_EQ(window->CrossWith->currentText(), kCombineVariables);
  EXPECT_EQ(window->choices().combineFirst, "AGE");
  EXPECT_EQ(window->choices().combineSecond, "AGE");
  hooks = saved;
}

TEST_F(CrosstabWindow, ResidualsWithCtrlAndNavyOwnEntries) {
  chooseVariables({"AGE"});
  crosstabFormChoose(window->CrossWith, "AGE");
  // The click opens the popup, which is then closed; only a click with Ctrl held adds the two
  // residual entries at the end.
  QTest::mouseClick(window->DisplayStat, Qt::LeftButton);
  window->DisplayStat->hidePopup();
  EXPECT_LT(window->DisplayStat->findText("Adjusted Residual"), 0);
  QTest::mouseClick(window->DisplayStat, Qt::LeftButton, Qt::ControlModifier);
  window->DisplayStat->hidePopup();
  EXPECT_EQ(entriesOf(window->DisplayStat).mid(window->DisplayStat->count() - 2),
            QStringList({"Standardized Residual", "Adjusted Residual"}));
  crosstabFormChoose(window->DisplayStat, "Adjusted Residual");
  ASSERT_EQ(window->CrossGrid->rowCount(), 2);
  EXPECT_FALSE(window->CrossGrid->item(0, 1)->text().isEmpty());

  const QColor navy(0x00, 0x00, 0x80);
  // Entries 0 and 1, other keywords and the cases number, are navy; AGE, a variable, has no
  // foreground data.
  EXPECT_EQ(window->CrossWith->itemData(0, Qt::ForegroundRole).value<QBrush>().color(), navy);
  EXPECT_EQ(window->CrossWith->itemData(1, Qt::ForegroundRole).value<QBrush>().color(), navy);
  EXPECT_FALSE(window->CrossWith->itemData(2, Qt::ForegroundRole).isValid());
}

// "With:" decides which list shows: neither for the cases number, the distance list for other
// keywords, the statistic list for a variable. The statistic then sets the extra column heading
// and whether the one-tail switch shows.
TEST_F(CrosstabWindow, StatisticControlsByWithAndStatistic) {
  chooseVariables({"AGE"});
  crosstabFormChoose(window->CrossWith, kCasesNumber);
  EXPECT_TRUE(window->StatType->isHidden());
  EXPECT_TRUE(window->DistanceList->isHidden());
  crosstabFormChoose(window->CrossWith, kOtherKeywords);
  EXPECT_FALSE(window->DistanceList->isHidden());
  crosstabFormChoose(window->CrossWith, "AGE");
  EXPECT_FALSE(window->StatType->isHidden());
  // Target specificity waits for its dialog.
  EXPECT_EQ(window->StatType->count(), 13);
  crosstabFormChoose(window->StatType, "Chi-square");
  EXPECT_TRUE(window->OneTail->isHidden());
  EXPECT_EQ(window->CrossGrid->horizontalHeaderItem(4)->text(), "Chi2");
  crosstabFormChoose(window->StatType, "Tau-b");
  EXPECT_FALSE(window->OneTail->isHidden());
  EXPECT_FALSE(window->FreqPanel->isHidden());
  EXPECT_EQ(window->CrossGrid->horizontalHeaderItem(5)->text(), "P (2-tails)");
  window->OneTail->click();
  EXPECT_EQ(window->CrossGrid->horizontalHeaderItem(5)->text(), "P (1-tail)");
  // A statistic with a probability adds Statistic and Probability to the sort list after its first
  // four entries.
  EXPECT_EQ(entriesOf(window->SortTableList).mid(4), QStringList({"Statistic", "Probability"}));
  // Case occurrence offers percent of cases and category percent.
  crosstabFormChoose(window->CrossWhat, "Case Occurrence");
  EXPECT_EQ(entriesOf(window->DisplayStat).mid(4),
            QStringList({"Percent of cases", "Category percent"}));
  EXPECT_TRUE(window->FreqPanel->isHidden());
  crosstabFormChoose(window->DisplayStat, "Percent of cases");
  // PEAR is in 2 of the 6 cases, both aged 20.
  EXPECT_EQ(window->CrossGrid->item(0, 1)->text(), "33.3%");
  // Back to total frequency: the Display falls back to "Count".
  crosstabFormChoose(window->CrossWhat, "Total Frequency");
  EXPECT_EQ(window->DisplayStat->currentText(), "Count");
}

// An other-keywords table of 201 words waits for the Run button, whose text gives the size;
// Display changes wait as well.
TEST_F(CrosstabWindow, LargeTableWaitsForTheRunButton) {
  source.hits.clear();
  for (int i = 0; i < 201; ++i)
    source.hits.push_back({QStringLiteral("W%1").arg(i, 3, 10, QLatin1Char('0')), 1, 1, 1});
  source.finish();
  chooseVariables({});
  crosstabFormChoose(window->CrossWith, kOtherKeywords);
  EXPECT_FALSE(window->RunCrosstab->isHidden());
  EXPECT_EQ(window->RunCrosstab->text(), "Compute 201 x 201 table");
  // Five rows before the run, not 201.
  EXPECT_EQ(window->CrossGrid->rowCount(), 5);
  // Display and Sort by wait too.
  crosstabFormChoose(window->DisplayStat, "Row percent");
  EXPECT_EQ(window->CrossGrid->rowCount(), 5);
  window->RunCrosstab->click();
  EXPECT_TRUE(window->RunCrosstab->isHidden());
  EXPECT_EQ(window->CrossGrid->rowCount(), 201);
  // 201 word columns plus the item column.
  EXPECT_EQ(window->CrossGrid->columnCount(), 202);
}

// The chooser lists every variable except memo fields. Accepting with a newly checked variable
// reruns the analysis once; unchecking only, or cancelling, does not. "With:" moves to the first
// chosen variable.
TEST_F(CrosstabWindow, ChooserRerunsTheAnalysisOnlyForANewVariable) {
  for (const char* name : {"AGE", "CITY", "NOTES"})
    variableList().append(QString::fromLatin1(name));
  // NOTES is a memo field, so the dialog lists only AGE and CITY.
  variableList()[2].FieldType = ftMemo;
  chooseVariables({"AGE"});
  int reruns = 0;
  crosstabHooks().processDocuments = [&] { ++reruns; };
  struct Step {
    QStringList check;
    bool accept;
    QStringList chosen;
    int reruns;
  };
  const Step steps[] = {
      {{"AGE", "CITY"}, true, {"AGE", "CITY"}, 1},  // CITY is new
      {{"CITY"}, true, {"CITY"}, 1},                // only unchecked
      {{"AGE"}, false, {"CITY"}, 1},                // cancelled
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.check.join(",").toStdString());
    // Stands for the modal run: it sets the check marks, then either clicks OK or returns
    // Rejected.
    window->showModal = [&](QDialog& d) {
      auto& dialog = static_cast<TChooseIndepDlg&>(d);
      // Memo fields are no independent variables.
      EXPECT_EQ(dialog.IndepListBox->count(), 2);
      for (int i = 0; i < dialog.IndepListBox->count(); ++i) {
        QListWidgetItem* item = dialog.IndepListBox->item(i);
        item->setCheckState(step.check.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
      }
      if (!step.accept) return int(QDialog::Rejected);
      dialog.OkBtn->click();
      return dialog.result();
    };
    crosstabFormChoose(window->CrossWith, kSelectVariables);
    // A cancel keeps the last accepted list.
    EXPECT_EQ(programState().ChosenIndependentVariables, step.chosen);
    EXPECT_EQ(reruns, step.reruns);
    // The selection goes to the first chosen variable.
    EXPECT_EQ(window->CrossWith->currentText(), step.chosen.first());
  }
  // Reset to default hooks, not to a saved copy.
  crosstabHooks() = CrosstabHooks();
}

// Choosing target specificity passes the variable and its values to the chooseTargetValue hook.
// The answer is a grid column, kept with that column's heading, and -1 cancels.
TEST_F(CrosstabWindow, TargetSpecificityAsksForTheValueOfTheColumns) {
  QString askedVariable;
  QStringList askedValues;
  int answer = 2;
  int asked = 0;
  crosstabHooks().chooseTargetValue = [&](const QString& variable, const QStringList& values) {
    ++asked;
    askedVariable = variable;
    askedValues = values;
    return answer;
  };
  chooseVariables({"AGE"});
  crosstabFormChoose(window->CrossWith, "AGE");
  EXPECT_EQ(window->StatType->itemText(window->StatType->count() - 1), "Target specificity...");
  crosstabFormChoose(window->StatType, "Target specificity...");
  EXPECT_EQ(askedVariable, "AGE");
  EXPECT_EQ(askedValues, QStringList({"20", "30", "40"}));
  // Answer 2 is grid column 2, headed 30, since column 1 is 20.
  EXPECT_EQ(crosstab().targetColumn, 2);
  EXPECT_EQ(crosstab().targetValue, "30");
  EXPECT_EQ(window->CrossGrid->horizontalHeaderItem(4)->text(), "Target = 30");
  // The kept target is not asked again while its column is there.
  crosstabFormChoose(window->StatType, "Target specificity...");
  EXPECT_EQ(asked, 1);
  // Cancel: no target, the statistic back to "None".
  crosstabFormChoose(window->StatType, "Chi-square");
  answer = -1;
  crosstabFormChoose(window->StatType, "Target specificity...");
  // After another statistic is chosen, the next pick of target specificity asks again.
  EXPECT_EQ(asked, 2);
  // The cancel returns StatType to its first entry, "None", and clears the target.
  EXPECT_EQ(window->StatType->currentIndex(), 0);
  EXPECT_EQ(crosstab().targetColumn, -1);
  EXPECT_TRUE(crosstab().targetValue.isEmpty());
  // Cleared so that later tests run without it.
  crosstabHooks().chooseTargetValue = nullptr;
}

}  // namespace
}  // namespace vx
