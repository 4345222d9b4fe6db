// The crosstab computation on small tables: columns, counts, the Display
// transformations and the statistic columns. Expected chi-square, likelihood
// ratio, residuals and ordinal values come from tests/fixtures/crosstab/expected.py
// (SciPy 1.10), percentages by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "FakeCrosstabSource.h"
#include "QStringPrinter.h"
#include "crosstab/Crosstab.h"

namespace vx {
namespace {

using test::FakeCrosstabSource;

// 22 cases in four groups of 5, 6, 8 and 3 cases with 100, 150, 200 and 50 words.
// APPLE: in 3, 1, 4, 0 cases, frequencies 7, 2, 9, 0; PEAR: 1, 2, 0, 1 cases, 1, 2, 0, 4.
void fillGroups(FakeCrosstabSource& s) {
  s.variables = {QStringLiteral("GROUP")};
  const int sizes[] = {5, 6, 8, 3};
  const std::vector<std::vector<int>> words = {{20, 20, 20, 20, 20},
                                               {25, 25, 25, 25, 25, 25},
                                               {25, 25, 25, 25, 25, 25, 25, 25},
                                               {16, 17, 17}};
  // Records are numbered from 1 across all groups, and records[g] keeps each group's record
  // numbers, so hit() can name "the nth case of group g"; for example, group index 1 starts at
  // record 6.
  int record = 1;
  std::vector<std::vector<int>> records(4);
  for (int g = 0; g < 4; ++g)
    for (int i = 0; i < sizes[g]; ++i) {
      // Each case carries its record, its word count and its GROUP value "1" to "4"; the word
      // counts add up to 100, 150, 200 and 50 per group.
      s.cases.push_back({record, words[g][i], {QString::number(g + 1)}});
      records[g].push_back(record++);
    }
  // The third field is 1 for every hit here; DocumentVariablesAndCases shows that it selects the
  // document.
  const auto hit = [&](const char* item, int group, int nth, double f) {
    s.hits.push_back({QString::fromLatin1(item), records[group][nth], 1, f});
  };
  // APPLE in group 1 totals 3 + 2 + 2 = 7 over 3 cases, which gives the 7 and the 3 in the first
  // column below.
  hit("APPLE", 0, 0, 3), hit("APPLE", 0, 1, 2), hit("APPLE", 0, 2, 2);
  hit("APPLE", 1, 0, 2);
  hit("APPLE", 2, 0, 3), hit("APPLE", 2, 1, 2), hit("APPLE", 2, 2, 2), hit("APPLE", 2, 3, 2);
  hit("PEAR", 0, 4, 1);
  hit("PEAR", 1, 1, 1), hit("PEAR", 1, 2, 1);
  hit("PEAR", 3, 0, 4);
  s.finish();
}

// In CrossWithEntries, index 2 is the first variable after kOtherKeywords and kCasesNumber, so it
// matches withText GROUP; crossWhat 0 counts frequencies and 1 counts cases.
CrosstabChoices byGroup(int crossWhat, int statType = 0) {
  CrosstabChoices c;
  c.withText = QStringLiteral("GROUP");
  c.withIndex = 2;
  c.crossWhat = crossWhat;
  c.statType = statType;
  return c;
}

QStringList row(const Crosstab& x, int r) { return x.grid[r]; }

TEST(Crosstab, CountsByVariableInBothTabulations) {
  FakeCrosstabSource s;
  fillGroups(s);
  Crosstab x;
  x.run(s, byGroup(0));
  // Row 0 is the header, with an empty corner followed by the column keys in ascending order.
  EXPECT_EQ(row(x, 0), QStringList({"", "1", "2", "3", "4"}));
  EXPECT_EQ(row(x, 1), QStringList({"APPLE", "7", "2", "9", "0"}));
  EXPECT_EQ(row(x, 2), QStringList({"PEAR", "1", "2", "0", "4"}));
  // Case occurrence counts a case once, whatever the item's frequency in it.
  x.run(s, byGroup(1));
  EXPECT_EQ(row(x, 1), QStringList({"APPLE", "3", "1", "4", "0"}));
  EXPECT_EQ(row(x, 2), QStringList({"PEAR", "1", "2", "0", "1"}));
  // Columns row 2 is the group "3" column; field 2 holds its case count and field 5 its word
  // count.
  EXPECT_EQ(x.Columns.GetValue(2, 2), 8);    // cases of the column
  EXPECT_EQ(x.Columns.GetValue(2, 5), 200);  // words of the column
}

TEST(Crosstab, ChiSquareAndLikelihoodRatioAgreeWithSciPy) {
  struct Row {
    int crossWhat, statType;
    const char *statistic, *probability, *heading;
    double value, p;
  };
  // chi2_contingency(rbind(O, S - O), correction=False [, lambda_="log-likelihood"]);
  // total frequency: chisquare / power_divergence of O against S / W0 * T.
  const Row rows[] = {
      {1, kStatChiSquare, "4.570", "0.206", "Chi2", 4.5702380952380945, 0.20611012422470693},
      {1, kStatLikelihoodRatio, "5.614", "0.132", "G2", 5.613991986213936, 0.13197739698762115},
      {0, kStatChiSquare, "7.602", "0.055", "Chi2", 7.601851851851851, 0.05499839255684504},
      {0, kStatLikelihoodRatio, "9.353", "0.025", "G2", 9.353245081920129, 0.02494494366451319},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.crossWhat << " " << r.statType);
    FakeCrosstabSource s;
    fillGroups(s);
    Crosstab x;
    x.run(s, byGroup(r.crossWhat, r.statType));
    // Column 0 is the label and columns 1 to 4 are the groups, so the statistic is at 5 and its
    // probability at 6.
    EXPECT_EQ(x.grid[0].mid(5), QStringList({r.heading, "P (2-tails)"}));
    EXPECT_EQ(x.grid[1].mid(5), QStringList({r.statistic, r.probability}));
    // The row-item list keeps the statistic ×10,000 rounded at field 3, e.g. 4.5702… → 45702, and
    // the probability ×10⁷ at field 4.
    EXPECT_EQ(s.rowItems().GetValue(0, 3), std::llround(r.value * 10'000));
    EXPECT_NEAR(s.rowItems().GetValue(0, 4), r.p * 1e7, 1.0);
    EXPECT_TRUE(x.StatisticsValid);
  }
}

TEST(Crosstab, EveryDisplayOnOneTable) {
  struct Row {
    int crossWhat, display;
    const char* text;
    bool zeroCells;
    int decimals;
    QStringList apple, pear;
  };
  // Worked from fillGroups: row percent 7/18 = 38.9%; column percent 7/(7+1) = 87.5%; total
  // percent 7/25 = 28%, padded to width 3 with 0 decimals; rate 7/100 words ×10,000 = 700.0;
  // percent of cases 3/22 = 13.6%; category percent 3 of 5 cases = 60.0%. With zeroCells set, zero
  // cells are left blank.
  const Row rows[] = {
      {0,
       1,
       "Row percent",
       false,
       1,
       {"38.9%", "11.1%", "50.0%", "0.0%"},
       {"14.3%", "28.6%", "0.0%", "57.1%"}},
      {0,
       1,
       "Row percent",
       true,
       1,
       {"38.9%", "11.1%", "50.0%", ""},
       {"14.3%", "28.6%", "", "57.1%"}},
      {0,
       2,
       "Column percent",
       false,
       1,
       {"87.5%", "50.0%", "100.0%", "0.0%"},
       {"12.5%", "50.0%", "0.0%", "100.0%"}},
      {0,
       3,
       "Total percent",
       false,
       0,
       {" 28%", "  8%", " 36%", "  0%"},
       {"  4%", "  8%", "  0%", " 16%"}},
      {0,
       4,
       "Rate per 10,000",
       false,
       1,
       {"700.0", "133.3", "450.0", "0.0"},
       {"100.0", "133.3", "0.0", "800.0"}},
      {1,
       4,
       "Percent of cases",
       false,
       1,
       {"13.6%", "4.5%", "18.2%", "0.0%"},
       {"4.5%", "9.1%", "0.0%", "4.5%"}},
      {1,
       5,
       "Category percent",
       true,
       1,
       {"60.0%", "16.7%", "50.0%", ""},
       {"20.0%", "33.3%", "", "33.3%"}},
      // Pearson residuals and R's chisq.test(rbind(O, S - O))$stdres, every cell written.
      {1, 6, "Standardized Residual", true, 3, {"0.876", "-0.800", "0.640", "-1.044"}, {}},
      {1, 7, "Adjusted Residual", true, 3, {"1.250", "-1.176", "1.005", "-1.409"}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    FakeCrosstabSource s;
    fillGroups(s);
    CrosstabChoices c = byGroup(r.crossWhat);
    c.displayStat = r.display;
    c.displayText = QString::fromLatin1(r.text);
    c.zeroCells = r.zeroCells;
    c.pctDecimals = r.decimals;
    Crosstab x;
    x.run(s, c);
    EXPECT_EQ(x.grid[1].mid(1), r.apple);
    // The residual rows leave pear empty and check only APPLE.
    if (!r.pear.isEmpty()) {
      EXPECT_EQ(x.grid[2].mid(1), r.pear);
    }
  }
}

// Twelve cases whose SCORE and WORD frequency are the "ties" data of expected.py.
void fillScores(FakeCrosstabSource& s) {
  // Every case has 10 words; as in matrixOf, a zero y gets no hit, so the case simply lacks WORD.
  s.variables = {QStringLiteral("SCORE")};
  const int x[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  const int y[] = {0, 1, 0, 2, 0, 1, 3, 1, 0, 2, 4, 3};
  for (int i = 0; i < 12; ++i) {
    s.cases.push_back({i + 1, 10, {QString::number(x[i])}});
    if (y[i]) s.hits.push_back({QStringLiteral("WORD"), i + 1, 1, double(y[i])});
  }
  s.finish();
}

TEST(Crosstab, OrdinalStatisticsTheirTailsAndRedisplay) {
  struct Row {
    int statType;
    bool twoTails;
    const char *statistic, *probability, *heading;
    double p;                // one-tailed
    const char* otherTails;  // the probability after switching tails
  };
  const Row rows[] = {
      {kStatTauB, true, "0.587", "0.019", "Tau-b", 0.00943533685744, "0.009"},
      {kStatTauB, false, "0.587", "0.009", "Tau-b", 0.00943533685744, "0.019"},
      {kStatTauC, true, "0.593", "0.019", "Tau-c", 0.00943533685744, "0.009"},
      {kStatGamma, true, "0.727", "0.019", "Gamma", 0.00943533685744, "0.009"},
      {kStatSpearman, true, "0.689", "0.013", "Rho", 0.00661144356821, "0.007"},
      {kStatPearson, false, "0.706", "0.005", "r", 0.00516908152736, "0.010"},
      // F is never doubled.
      {kStatF, true, "3.310", "0.078", "F", 0.0781138000704, "0.078"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.heading);
    FakeCrosstabSource s;
    fillScores(s);
    CrosstabChoices c;
    c.withText = QStringLiteral("SCORE");
    c.withIndex = 2;
    c.statType = r.statType;
    c.twoTails = r.twoTails;
    Crosstab x;
    x.run(s, c);
    // The heading reads "P (1-tail)" only for a one-tailed statistic ordered after kStatF; F and
    // the statistics before it always show two tails.
    EXPECT_EQ(x.grid[0].last(), r.twoTails || r.statType <= kStatF ? "P (2-tails)" : "P (1-tail)");
    EXPECT_EQ(x.grid[1].mid(5), QStringList({r.statistic, r.probability}));
    // The stored key is always the one-tailed p; the two-tailed display doubles it, e.g. 0.00944 →
    // 0.019.
    EXPECT_NEAR(s.rowItems().GetValue(0, 4), r.p * 1e7, 1.0);
    // While valid, switching tails only redraws the column from the keys.
    c.twoTails = !r.twoTails;
    // With no hits left, a recomputation would blank the statistic, so a matching value proves
    // that computeStatistics only redrew the column from the stored keys: Pearson's 0.00517
    // doubles to 0.010.
    s.hits.clear();  // a recomputation would now find nothing
    x.computeStatistics(s, c);
    EXPECT_EQ(x.grid[1][6], r.otherTails);
  }
}

TEST(Crosstab, ColumnsOfEveryKind) {
  FakeCrosstabSource s;
  s.variables = {QStringLiteral("CODE"), QStringLiteral("DAY"), QStringLiteral("SEX")};
  s.dateVariables = {QStringLiteral("DAY")};
  // Value labels are keyed by the variable name, a tab and the raw value.
  s.labels.insert(QStringLiteral("SEX\t1"), QStringLiteral("Male"));
  s.labels.insert(QStringLiteral("SEX\t2"), QStringLiteral("Female"));
  s.cases = {{1, 10, {"3", "2024-03-05", "1"}},
             {2, 20, {"", "2024-03-20", "1"}},
             {3, 30, {"abc", "2024-01-31", "1"}},
             {4, 40, {"-2.5", "2024-03-05", "1"}},
             {5, 50, {"10", "2024-04-01", "2"}}};
  s.hits = {{"W", 1, 1, 2}, {"W", 2, 1, 1}, {"W", 5, 1, 4}};
  s.finish();
  crosstabHooks().periodKeyOfValue = [](const QString& value, bool isDate, int grouping) {
    return isDate && grouping == 3 ? value.left(7) : value;
  };
  crosstabHooks().chooseDateGrouping = [] { return 3; };
  Crosstab x;
  CrosstabChoices c;
  c.withIndex = 2;
  // An empty value forms "-9"; numbers ascend and a key that is no number comes last.
  c.withText = QStringLiteral("CODE");
  // Case 2's empty CODE becomes "-9". W is 2 in case 1 (code 3), 1 in case 2 ("-9") and 4 in case
  // 5 (code 10).
  x.run(s, c);
  EXPECT_EQ(x.grid[0], QStringList({"", "-9", "-2.5", "3", "10", "abc"}));
  EXPECT_EQ(x.grid[1], QStringList({"W", "1", "0", "2", "4", "0"}));
  // Two dates of one month share a column whose cases and words are the sums.
  c.withText = QStringLiteral("DAY");
  x.run(s, c);
  EXPECT_EQ(x.DateGrouping, 3);
  // Months: January holds case 3, March holds cases 1, 2 and 4 (10 + 20 + 40 = 70 words), and
  // April holds case 5.
  EXPECT_EQ(x.grid[0], QStringList({"", "2024-01", "2024-03", "2024-04"}));
  EXPECT_EQ(x.Columns.GetValue(1, 2), 3);
  EXPECT_EQ(x.Columns.GetValue(1, 5), 70);
  EXPECT_EQ(x.grid[1], QStringList({"W", "0", "3", "4"}));
  // Combined: pairs without a common case get no column; labels joined by " & ".
  c.withText = kCombineVariables;
  c.combineFirst = QStringLiteral("SEX");
  c.combineSecond = QStringLiteral("CODE");
  // Every Male case pairs with its own CODE, while Female occurs only with 10, so there is no
  // "Female & 3" column.
  x.run(s, c);
  EXPECT_EQ(x.grid[0],
            QStringList({"", "Male & -9", "Male & -2.5", "Male & 3", "Male & abc", "Female & 10"}));
  EXPECT_EQ(x.Columns[2], QStringLiteral("1\t3\t10"));
  crosstabHooks() = CrosstabHooks();
}

TEST(Crosstab, DocumentVariablesAndCases) {
  FakeCrosstabSource s;
  s.documents = {QStringLiteral("TITLE"), QStringLiteral("BODY")};
  s.wordsByDocument = {5, 60};
  s.cases = {{7, 30, {}}, {9, 35, {}}};
  s.hits = {{"W", 7, 1, 1}, {"W", 7, 2, 2}, {"W", 9, 2, 3}, {"Z", 9, 1, 1}};
  s.finish();
  Crosstab x;
  CrosstabChoices c;
  c.withText = kDocumentVariables;
  c.withIndex = 2;
  x.run(s, c);
  EXPECT_EQ(x.grid[0], QStringList({"", "TITLE", "BODY"}));
  // The third hit field picks the document: W has 1 in TITLE and 2 + 3 = 5 in BODY.
  EXPECT_EQ(x.grid[1], QStringList({"W", "1", "5"}));
  c.crossWhat = 1;
  c.displayStat = 4;
  c.displayText = QStringLiteral("Rate per 10,000");
  x.run(s, c);
  // Z occurs once in TITLE, which has 5 words: 1/5 × 10,000 = 2000.0.
  EXPECT_EQ(x.grid[2], QStringList({"Z", "2000.0", "0.0"}));
  // Cases one by one: the keys are record numbers.
  c = CrosstabChoices();
  x.run(s, c);
  EXPECT_EQ(x.grid[0], QStringList({"", "7", "9"}));
  // W totals 1 + 2 = 3 in record 7 and 3 in record 9.
  EXPECT_EQ(x.grid[1], QStringList({"W", "3", "3"}));
}

TEST(Crosstab, NoRowItemsStillShowsAnEmptyRow) {
  FakeCrosstabSource s;
  s.cases = {{1, 3, {}}};
  s.finish();
  Crosstab x;
  x.run(s, CrosstabChoices());
  ASSERT_EQ(x.grid.size(), 2);
  // The single case gives one column, so the row is just an empty label and an empty cell.
  EXPECT_EQ(x.grid[1], QStringList({"", ""}));
}

TEST(Crosstab, RowsSortByStatisticNumerically) {
  FakeCrosstabSource s;
  fillGroups(s);
  Crosstab x;
  x.run(s, byGroup(1, kStatChiSquare));
  // Negative and positive keys: a numeric order, not the order of their texts.
  s.rowItems().SetValue(0, 3, 45702);
  s.rowItems().SetValue(1, 3, -120);
  x.sortRows(s, QStringLiteral("Statistic"));
  EXPECT_EQ(x.grid[1][0], QStringLiteral("PEAR"));
  EXPECT_EQ(x.grid[2][0], QStringLiteral("APPLE"));
  x.run(s, byGroup(1));
  x.sortRows(s, QStringLiteral("Keyword frequency"));
  EXPECT_EQ(x.grid[1][0], QStringLiteral("APPLE"));
  EXPECT_EQ(s.rowItems()[0], QStringLiteral("APPLE"));  // the list is back in text order
}

TEST(CrosstabRules, ListsAndFallBacks) {
  // "Variables" only with two document variables; combining only with two variables.
  EXPECT_EQ(CrossWithEntries({"AGE"}, 1), QStringList({kOtherKeywords, kCasesNumber, "AGE",
                                                       kCrossWithSeparator, kSelectVariables}));
  // kDocumentVariables appears only when the second argument is 2, and kCombineVariables only with
  // two variables; the leading two entries and the separator are always present.
  EXPECT_EQ(CrossWithEntries({"AGE", "SEX"}, 2),
            QStringList({kOtherKeywords, kCasesNumber, "AGE", "SEX", kDocumentVariables,
                         kCrossWithSeparator, kSelectVariables, kCombineVariables}));
  EXPECT_EQ(kCrossWithSeparator.size(), 39);
  // The default is index 2, the first variable, when one exists, and otherwise 1, the case
  // numbers.
  EXPECT_EQ(DefaultCrossWithIndex(CrossWithEntries({"AGE"}, 1)), 2);
  EXPECT_EQ(DefaultCrossWithIndex(CrossWithEntries({}, 2)), 1);
  EXPECT_EQ(StatTypeEntries(kDocumentVariables, {"AGE"}).size(), 3);
  EXPECT_EQ(StatTypeEntries("AGE", {"AGE"}).last(), "Target specificity...");
  EXPECT_EQ(StatTypeEntries("AGE", {"AGE"}).size(), 14);
  EXPECT_EQ(DisplayStatEntries(true, false).mid(4),
            QStringList({"Percent of cases", "Category percent"}));
  EXPECT_EQ(DisplayStatEntries(false, true).mid(4),
            QStringList({"Rate per 10,000", "Standardized Residual", "Adjusted Residual"}));
  CrosstabChoices c;
  c.withIndex = 0;
  c.withText = kOtherKeywords;
  // For other keywords, 201 items ask for confirmation while 200 do not; for cases, the caption is
  // the third argument by the second.
  EXPECT_EQ(Crosstab::bigTableCaption(c, 201, 5), "Compute 201 x 201 table");
  EXPECT_EQ(Crosstab::bigTableCaption(c, 200, 5), "");
  c.withIndex = 1;
  c.withText = kCasesNumber;
  EXPECT_EQ(Crosstab::bigTableCaption(c, 7, 300), "Compute 300 x 7 table");
}

TEST(CrosstabRules, NumberKeys) {
  // A comma is read as the decimal point, and text that is not a number parses as 0.
  EXPECT_EQ(ParseNumberKey("3,5"), 3.5);
  EXPECT_EQ(ParseNumberKey("x"), 0);
  // Numbers compare by value, so "2" equals "2.0"; any number sorts before a non-number, and two
  // non-numbers compare as text.
  EXPECT_LT(CompareNumberKeys("-9", "2"), 0);
  EXPECT_LT(CompareNumberKeys("100", "abc"), 0);
  EXPECT_LT(CompareNumberKeys("abc", "abd"), 0);
  EXPECT_EQ(CompareNumberKeys("2", "2.0"), 0);
  EXPECT_LT(CompareDateKeys("2023-12-31", "2024-01-01"), 0);
  // printf-style formats with a minimum width of 3.
  EXPECT_EQ(PercentFormat(1), "%3.1f%%");
  EXPECT_EQ(NumberFormat(2), "%3.2f");
}

}  // namespace
}  // namespace vx
