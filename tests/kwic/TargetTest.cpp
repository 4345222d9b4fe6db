// The "Target value" choice (the base-rate correction, the base rate of a value
// over the open data, the dialog in crosstab mode, offscreen) and the document
// pane's choice of the row's own occurrence.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>

#include "data/DataModule.h"
#include "data/Variables.h"
#include "kwic/KwicPane.h"
#include "kwic/TargetFrm.h"
#include "kwic/TargetValue.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"

namespace vx {
namespace {

TEST(TargetValue, CorrectsForTheBaseRate) {
  // (P / b) / (P / b + (1 - P) / (100 - b)), worked by hand.
  const struct {
    double p, base, corrected;
  } rows[] = {{0.2, 20, 0.5}, {0.5, 20, 0.8}, {0.5, 50, 0.5},
              {0.0, 20, 0.0}, {1.0, 20, 1.0}, {0.1, 10, 0.5}};
  for (const auto& row : rows)
    EXPECT_NEAR(CorrectProportion(row.p, row.base), row.corrected, 1e-12)
        << row.p << " at " << row.base;
  // No correction exists at a base rate of 0 or 100, or without one.
  EXPECT_TRUE(std::isnan(CorrectProportion(0.3, 0)));
  EXPECT_TRUE(std::isnan(CorrectProportion(0.3, 100)));
  EXPECT_TRUE(std::isnan(CorrectProportion(0.3, std::nan(""))));
  targetState().TargetBaseRate = 20;
  EXPECT_NEAR(CorrectProportion(0.2), 0.5, 1e-12);
}

// Occurrences of `word` in `text` (start, length).
std::vector<std::pair<int, int>> occurrencesOf(const QString& text, const QString& word) {
  std::vector<std::pair<int, int>> found;
  for (int at = int(text.indexOf(word)); at >= 0; at = int(text.indexOf(word, at + 1)))
    found.push_back({at, int(word.size())});
  return found;
}

TEST(KwicPane, TheRowsOwnOccurrenceIsChosen) {
  const QString text =
      "The car stopped near the market square. Later the car turned into a narrow lane. "
      "At night the car rested beside the old stone bridge.";
  const auto found = occurrencesOf(text, "car");
  ASSERT_EQ(found.size(), 3u);
  // Right contexts long enough: the letters that follow decide.
  EXPECT_EQ(AgreeingOccurrence(text, found, "Later the", "turned into a narrow lane."), 1);
  EXPECT_EQ(AgreeingOccurrence(text, found, "At night the", "rested beside the old stone"), 2);
  EXPECT_EQ(AgreeingOccurrence(text, found, "The", "stopped near the market"), 0);
  // A right context under 8 letters compares fewer than 10 characters: the left decides.
  EXPECT_EQ(AgreeingOccurrence(text, found, "At night the", "rests"), 2);
  EXPECT_EQ(AgreeingOccurrence(text, found, "Later the", "goes"), 1);
  // Nothing agrees.
  EXPECT_EQ(AgreeingOccurrence(text, found, "", "flew over the moon and beyond"), -1);
  EXPECT_EQ(LettersOf("a-b c,1d"), "abcd");
}

class TargetDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("CASES.DBF");
    DbfTable::create(
        path, {{"GROUP", DbfKind::Integer, 4, 0, true}, {"CITY", DbfKind::Char, 10, 0, false}});
    XbaseTable t;
    t.tableName = path;
    t.exclusive = true;
    t.open();
    // GROUP: 1 once, 2 once, 3 three times; CITY: "Oslo" twice.
    const int groups[] = {1, 2, 3, 3, 3};
    for (int i = 0; i < 5; ++i) {
      t.append();
      t.setInteger(0, groups[i]);
      t.setString(1, i < 2 ? QStringLiteral("Oslo") : QStringLiteral("Rome"));
      t.post();
    }
    t.close();
    DM().OpenDataFile(path);
    variableList().clear();
    variableList().append(QStringLiteral("GROUP")).FieldType = ftInteger;
    variableList().append(QStringLiteral("CITY")).FieldType = ftString;
    targetState() = TargetState{};
  }
  void TearDown() override {
    DM().CloseDataTable();
    variableList().clear();
    targetState() = TargetState{};
  }
  QTemporaryDir folder;
};

TEST_F(TargetDialog, BaseRateOfAValue) {
  EXPECT_DOUBLE_EQ(TargetBaseRateOf("GROUP", "3"), 60.0);
  EXPECT_DOUBLE_EQ(TargetBaseRateOf("GROUP", "1"), 20.0);
  EXPECT_DOUBLE_EQ(TargetBaseRateOf("CITY", "Oslo"), 40.0);
  EXPECT_DOUBLE_EQ(TargetBaseRateOf("GROUP", "9"), 0.0);
  EXPECT_TRUE(std::isnan(TargetBaseRateOf("NOSUCH", "1")));
}

TEST_F(TargetDialog, CrosstabModeFixesTheVariableAndGivesThePosition) {
  TTargetDlg dialog;
  bool variableFixed = false;
  QStringList values;
  QTimer::singleShot(0, [&] {
    variableFixed =
        !dialog.VariableBox->isEnabled() && dialog.VariableBox->currentText() == "GROUP";
    for (int i = 0; i < dialog.ValueBox->count(); ++i) values << dialog.ValueBox->itemText(i);
    dialog.ValueBox->setCurrentIndex(2);
    Q_EMIT dialog.ValueBox->activated(2);
    dialog.OkBtn->click();
  });
  EXPECT_EQ(dialog.ExecuteForCrosstab("GROUP", {"1", "2", "3"}), 3);
  EXPECT_TRUE(variableFixed);
  EXPECT_EQ(values, QStringList({"1", "2", "3"}));
  const TargetState& t = targetState();
  EXPECT_TRUE(t.TargetFromCrosstab);
  EXPECT_EQ(t.TargetValueIndex, 3);
  EXPECT_EQ(t.TargetValueLabel, "3");
  EXPECT_DOUBLE_EQ(t.TargetBaseRate, 60.0);

  // The kept label is selected again; Cancel forgets it.
  int shownIndex = -2;
  QTimer::singleShot(0, [&] {
    shownIndex = dialog.ValueBox->currentIndex();
    dialog.CancelBtn->click();
  });
  EXPECT_EQ(dialog.ExecuteForCrosstab("GROUP", {"1", "2", "3"}), -1);
  EXPECT_EQ(shownIndex, 2);
  EXPECT_EQ(targetState().TargetValueIndex, -1);
  EXPECT_TRUE(targetState().TargetValueLabel.isEmpty());
}

}  // namespace
}  // namespace vx
