// The "Target value" choice (the base-rate correction, the base rate of a value
// over the open data, the dialog in crosstab mode, offscreen) and the document
// pane's choice of the row's own occurrence, and the outline of the rows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <functional>

#include "data/DataModule.h"
#include "data/Variables.h"
#include "kwic/KwicOutline.h"
#include "kwic/KwicPane.h"
#include "kwic/KwicTable.h"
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
  for (const auto& targetRow : rows)
    EXPECT_NEAR(CorrectProportion(targetRow.p, targetRow.base), targetRow.corrected, 1e-12)
        << targetRow.p << " at " << targetRow.base;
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

KwicRow targetRow(const QString& caseText, const QString& left, const QString& keyword,
                  const QString& right, const QStringList& values = {}) {
  KwicRow r;
  r.caseText = caseText;
  r.left = left;
  r.keyword = keyword;
  r.right = right;
  r.values = values;
  return r;
}

// Texts and counts of the outline, depth by indentation.
QStringList outlineLines(const KwicOutline& o) {
  QStringList lines;
  const std::function<void(int, int)> add = [&](int n, int depth) {
    const OutlineNode& node = o.nodes[size_t(n)];
    lines << QString(depth * 2, u' ') + node.text + QStringLiteral(" (%1)").arg(node.count);
    for (const int c : node.children) add(c, depth + 1);
  };
  for (const int n : o.top) add(n, 0);
  return lines;
}

TEST(KwicOutline, PhrasesBeforeTheKeywordCollapseAndBranch) {
  KwicTable t;
  t.layout.variables = {"REGION"};
  for (int i = 1; i <= 3; ++i)
    t.rows.push_back(targetRow(QString::number(i), "so the red", "car", "", {"North"}));
  t.rows.push_back(targetRow("4", "saw a red", "car", "", {"South"}));
  t.rows.push_back(targetRow("5", "", "bike", "", {"North"}));
  // Keyword & Before: "red car" covers the same four rows as "car" and takes its place; so
  // does each longer phrase over the same rows. Children by count, descending.
  EXPECT_EQ(
      outlineLines(BuildKwicOutline(t, 1)),
      (QStringList{"red car (4)", "  so the red car (3)", "  saw a red car (1)", "bike (1)"}));
  EXPECT_EQ(OutlineStrings(t, t.rows[3], 1),
            (QStringList{"car", "red car", "a red car", "saw a red car"}));
  // A phrase node leaves only its rows; so does a value node.
  EXPECT_EQ(RowsOutsideNode(t, 1, "a red car"), (std::vector<int>{0, 1, 2, 4}));
  EXPECT_EQ(outlineLines(BuildKwicOutline(t, 3)),
            (QStringList{"car (4)", "  car - North (3)", "  car - South (1)", "bike - North (1)"}));
  EXPECT_EQ(RowsOutsideNode(t, 3, "car - South"), (std::vector<int>{0, 1, 2, 4}));
  // Case number; a phrase keyword stays one word.
  t.rows[4].keyword = "blue bike";
  EXPECT_EQ(OutlineStrings(t, t.rows[4], 0),
            (QStringList{"5", QString::fromUtf8("5 - blue\u00A0bike")}));
  EXPECT_EQ(OutlineStrings(t, t.rows[0], 2), QStringList{"car"});
  // Target rows are counted beside.
  const KwicOutline withTarget = BuildKwicOutline(t, 1, 4, "North");
  EXPECT_EQ(withTarget.nodes[size_t(withTarget.top[0])].targetCount, 3);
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

TEST_F(TargetDialog, KeywordInContextModeTakesTheValuesOfTheGridColumn) {
  KwicTable grid;
  grid.layout.variables = {"CITY", "GROUP"};
  grid.rows.push_back(targetRow("1", "", "car", "", {"Oslo", "1"}));
  grid.rows.push_back(targetRow("2", "", "car", "", {"Rome", "3"}));
  grid.rows.push_back(targetRow("3", "", "bike", "", {"Oslo", "3"}));
  TTargetDlg dialog;
  QStringList values;
  QTimer::singleShot(0, [&] {
    dialog.VariableBox->setCurrentIndex(dialog.VariableBox->findText("GROUP"));
    Q_EMIT dialog.VariableBox->activated(dialog.VariableBox->currentIndex());
    for (int i = 0; i < dialog.ValueBox->count(); ++i) values << dialog.ValueBox->itemText(i);
    dialog.ValueBox->setCurrentIndex(1);
    Q_EMIT dialog.ValueBox->activated(1);
    dialog.OkBtn->click();
  });
  ASSERT_TRUE(dialog.ExecuteForKwic(grid));
  EXPECT_TRUE(dialog.VariableBox->isEnabled());
  EXPECT_EQ(values, QStringList({"1", "3"}));
  const TargetState& t = targetState();
  EXPECT_FALSE(t.TargetFromCrosstab);
  EXPECT_EQ(t.TargetColumn, 5);
  EXPECT_EQ(t.TargetVariable, "GROUP");
  EXPECT_EQ(t.TargetValue, "3");
  EXPECT_DOUBLE_EQ(t.TargetBaseRate, 60.0);
  // A variable that is no column of the grid: no column, no variable.
  targetState().TargetVariable = "NOSUCH";
  TTargetDlg::GetTargetPosition(grid);
  EXPECT_EQ(targetState().TargetColumn, 0);
  EXPECT_TRUE(targetState().TargetVariable.isEmpty());
}

}  // namespace
}  // namespace vx
