// Feature statistics against SciPy and scikit-learn (statistics_expected.py), the
// selection rules on hand-made grids, and the feature weights.
#include <gtest/gtest.h>

#include <cmath>

#include "classification/FeatureSelection.h"
#include "classification/FeatureStatistics.h"

namespace vx {
namespace {

// Pasted from statistics_expected.py: counts of 6 features in 30 cases (three
// classes of ten), and the words of each case.
const double kCounts[30][6] = {
    {1, 3, 1, 3, 2, 0}, {1, 3, 2, 2, 2, 0}, {1, 4, 2, 1, 2, 0}, {1, 2, 1, 1, 2, 0},
    {1, 5, 2, 1, 2, 0}, {0, 3, 2, 1, 2, 0}, {0, 4, 2, 0, 0, 1}, {0, 5, 3, 2, 0, 0},
    {0, 2, 3, 1, 0, 0}, {0, 3, 3, 2, 0, 0}, {1, 0, 1, 0, 2, 3}, {1, 0, 4, 2, 2, 0},
    {1, 0, 2, 3, 2, 6}, {1, 0, 2, 0, 2, 4}, {1, 0, 3, 3, 2, 3}, {0, 1, 1, 2, 2, 2},
    {0, 0, 3, 1, 0, 3}, {0, 1, 3, 0, 0, 1}, {0, 0, 1, 1, 0, 2}, {0, 1, 2, 0, 0, 2},
    {1, 1, 0, 0, 2, 0}, {1, 0, 0, 1, 0, 0}, {1, 0, 0, 2, 0, 2}, {1, 1, 0, 0, 0, 0},
    {1, 0, 0, 0, 0, 1}, {0, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 2}, {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 3, 0, 1}, {0, 0, 0, 1, 0, 1}};
const double kWords[30] = {54,  61,  157, 158, 139, 132, 80, 46, 125, 157, 55,  113, 61, 74,  113,
                           132, 156, 94,  132, 129, 51,  63, 99, 98,  88,  126, 141, 76, 112, 83};

struct Expected {
  double globalChi2, globalP, maxChi2, maxP;
  int cls;
  bool positive;
};
// chi2_contingency(correction=False) for occurrence, sklearn chi2 for frequency,
// chi2.sf for every p; the class the feature points to and the direction.
const Expected kExpected[3][6] = {
    {
        // mode 0: GlobalChi2, GlobalP, MaxChi2, MaxP, class, positive
        {0, 1, 0, 1, 0, true},
        {15.2, 0.000500451433441, 15, 0.00010751117673, 0, true},
        {25.7142857143, 2.60743688083e-06, 25.7142857143, 3.95885676596e-07, 2, false},
        {5.45454545455, 0.0653974032299, 4.59330143541, 0.032097132262, 0, true},
        {6.78733031674, 0.0335853553947, 6.78733031674, 0.00918071032978, 2, false},
        {12.8, 0.00166155727317, 9.6, 0.00194577369374, 1, true},
    },
    {
        // mode 1: GlobalChi2, GlobalP, MaxChi2, MaxP, class, positive
        {0, 1, 0, 1, 0, true},
        {50.9230769231, 8.7537541528e-12, 50.8846153846, 9.79583859636e-13, 0, true},
        {19.1363636364, 6.99183924483e-05, 5.5, 0.0190164736723, 1, true},
        {2.36363636364, 0.306720557577, 1.22727272727, 0.267938084034, 0, true},
        {7.69230769231, 0.021361739175, 1.92307692308, 0.165517858697, 0, true},
        {30.0588235294, 2.97036216439e-07, 28.4705882353, 9.51327285436e-08, 1, true},
    },
    {
        // mode 2: GlobalChi2, GlobalP, MaxChi2, MaxP, class, positive
        {0.0759972189607, 0.962714279563, 0, 1, 2, true},
        {45.0060178269, 1.68681479938e-10, 50.8846153846, 9.79583859636e-13, 0, true},
        {16.3892663785, 0.00027613154617, 5.5, 0.0190164736723, 1, true},
        {1.34390558651, 0.510710291766, 1.22727272727, 0.267938084034, 0, true},
        {6.25533583679, 0.0438198696978, 1.92307692308, 0.165517858697, 1, true},
        {29.1533552794, 4.67120940434e-07, 28.4705882353, 9.51327285436e-08, 1, true},
    },
};

const QString kNbsp = QString(kLabelMark);

FeatureClassData fixtureData() {
  FeatureClassData d;
  d.Features = {"same", "alpha", "nogamma", "noise", "tie", "beta"};
  d.ClassLabels = {"Alpha", "Beta", "Gamma"};
  d.ClassValues = {"1", "2", "3"};
  d.F1.assign(6, 0);
  d.F2.assign(6, 0);
  d.ClassCases.assign(3, 0);
  d.ClassWords.assign(3, 0);
  for (int i = 0; i < 30; ++i) {
    d.ClassCases[static_cast<std::size_t>(i / 10)] += 1;
    d.ClassWords[static_cast<std::size_t>(i / 10)] += kWords[i];
    d.W += kWords[i];
    for (int f = 0; f < 6; ++f) {
      d.F1[static_cast<std::size_t>(f)] += kCounts[i][f];
      d.F2[static_cast<std::size_t>(f)] += kCounts[i][f] > 0 ? 1 : 0;
    }
  }
  d.N = 30;
  return d;
}

FeatureClassMatrix fixtureMatrix(BaseStatistic base) {
  FeatureClassMatrix m;
  m.resize(6, 3);
  for (int i = 0; i < 30; ++i)
    for (int f = 0; f < 6; ++f)
      m.cell(f, i / 10) += base == BaseStatistic::Occurrence ? (kCounts[i][f] > 0 ? 1.0f : 0.0f)
                                                             : static_cast<float>(kCounts[i][f]);
  return m;
}

TEST(FeatureStatistics, AgainstSciPyForEveryBase) {
  const FeatureClassData data = fixtureData();
  const QStringList labels = data.ClassLabels;
  for (int mode = 0; mode < 3; ++mode) {
    const auto base = static_cast<BaseStatistic>(mode);
    const FeatureClassMatrix m = fixtureMatrix(base);
    for (int f = 0; f < 6; ++f) {
      SCOPED_TRACE(QStringLiteral("mode %1 feature %2").arg(mode).arg(f).toStdString());
      const Expected& e = kExpected[mode][f];
      const FeatureStatisticsRecord r = FindStat(data, m, f, base, false);
      EXPECT_NEAR(r.GlobalChi2, e.globalChi2, 1e-8 * std::max(1.0, e.globalChi2));
      EXPECT_NEAR(r.GlobalP, e.globalP, 1e-9);
      EXPECT_NEAR(r.MaxChi2, e.maxChi2, 1e-8 * std::max(1.0, e.maxChi2));
      EXPECT_NEAR(r.MaxP, e.maxP, 1e-9);
      if (e.positive)
        EXPECT_TRUE(r.PredictText.startsWith(kNbsp + labels[e.cls] + kNbsp))
            << r.PredictText.toStdString();
      else
        EXPECT_EQ(r.PredictText, QLatin1Char(' ') + labels[e.cls] + QStringLiteral(" -"));
    }
  }
}

TEST(FeatureStatistics, TextsTiesAndDirection) {
  const FeatureClassData data = fixtureData();
  const FeatureClassMatrix occ = fixtureMatrix(BaseStatistic::Occurrence);
  const FeatureClassMatrix freq = fixtureMatrix(BaseStatistic::Frequency);
  const QString amp = kNbsp + QLatin1Char('&') + kNbsp;
  // Per-class values: share of cases x 1000, mean frequency, words per 1000.
  EXPECT_EQ(FindStat(data, occ, 1, BaseStatistic::Occurrence, false).ClassValuesText,
            QStringLiteral("1000\t300\t200\t"));
  EXPECT_EQ(FindStat(data, freq, 1, BaseStatistic::Frequency, false).ClassValuesText,
            QStringLiteral("3\t0\t0\t"));
  // Equal shares everywhere: nothing to report.
  const FeatureStatisticsRecord same = FindStat(data, occ, 0, BaseStatistic::Occurrence, false);
  EXPECT_EQ(same.GlobalChi2, 0.0);
  EXPECT_EQ(same.GlobalP, 1.0);
  // Two best classes of equal rate, frequency mode.
  EXPECT_EQ(FindStat(data, freq, 4, BaseStatistic::Frequency, false).PredictText,
            kNbsp + "Alpha" + kNbsp + amp + "Beta" + kNbsp);
  // "Pos only" reports the best classes instead of the stronger absent class.
  EXPECT_EQ(FindStat(data, occ, 2, BaseStatistic::Occurrence, true).PredictText,
            kNbsp + "Alpha" + kNbsp + amp + "Beta" + kNbsp);
  EXPECT_EQ(FindStat(data, freq, 1, BaseStatistic::Frequency, false).Biserial, 0.0);

  // Two classes: both 2x2 tables have the same chi-square, so the direction
  // follows the cell counts (best 4 of 5 cases, worst 6 of 15).
  FeatureClassData two;
  two.Features = {"w"};
  two.F1 = {10};
  two.F2 = {10};
  two.ClassLabels = {"A", "B"};
  two.ClassValues = {"1", "2"};
  two.ClassCases = {5, 15};
  two.ClassWords = {50, 150};
  two.N = 20;
  two.W = 200;
  FeatureClassMatrix m;
  m.resize(1, 2);
  m.cell(0, 0) = 4;
  m.cell(0, 1) = 6;
  const FeatureStatisticsRecord neg = FindStat(two, m, 0, BaseStatistic::Occurrence, false);
  EXPECT_EQ(neg.PredictText, QStringLiteral(" B -"));
  // (4 x 9 - 1 x 6)^2 x 20 / (5 x 15 x 10 x 10) = 2.4
  EXPECT_NEAR(neg.MaxChi2, 2.4, 1e-12);
  m.cell(0, 1) = 4;
  two.F2 = {8};
  EXPECT_EQ(FindStat(two, m, 0, BaseStatistic::Occurrence, false).PredictText, kNbsp + "A" + kNbsp);
}

TEST(FeatureStatistics, ChartBarsByBase) {
  const FeatureClassData data = fixtureData();
  const FeatureClassMatrix occ = fixtureMatrix(BaseStatistic::Occurrence);
  const FeatureStatisticsRecord r = FindStat(data, occ, 1, BaseStatistic::Occurrence, false);
  FeatureChart c = FindFreq(data, occ, 1, BaseStatistic::Occurrence, r.PredictText, false);
  EXPECT_EQ(c.Title, QStringLiteral("Percentage of cases with alpha"));
  ASSERT_EQ(c.Bars.size(), 3u);
  // Ascending by value: Gamma 20 %, Beta 30 %, Alpha 100 % (the predicted class).
  EXPECT_EQ(c.Bars[0].Label, QStringLiteral("Gamma"));
  EXPECT_DOUBLE_EQ(c.Bars[0].Value, 20.0);
  EXPECT_EQ(c.Bars[2].Label, QStringLiteral("Alpha"));
  EXPECT_TRUE(c.Bars[2].Predicted);
  EXPECT_FALSE(c.Bars[0].Predicted);
  c = FindFreq(data, fixtureMatrix(BaseStatistic::Frequency), 1, BaseStatistic::Frequency,
               r.PredictText, true);
  EXPECT_EQ(c.Title, QStringLiteral("Average frequency of alpha per case"));
  EXPECT_EQ(c.Bars[0].Label, QStringLiteral("Alpha"));  // class order
  EXPECT_NEAR(c.Bars[0].Value, 3.4, 1e-9);
}

// A grid of hand-made rows: Global chi-square, predicted text, per-class values.
void handGrid(FeatureSelection& s, const std::vector<std::tuple<double, QString, QString>>& rows) {
  s.Data.ClassLabels = {"Alpha", "Beta", "Gamma"};
  std::vector<FeatureRow> grid;
  int item = 0;
  for (const auto& [chi, predict, values] : rows) {
    FeatureRow r;
    r.Name = QStringLiteral("f%1").arg(item);
    r.Item = item++;
    r.Stats.GlobalChi2 = chi;
    r.Stats.MaxChi2 = 100 - chi;
    r.Stats.PredictText = predict;
    r.Stats.ClassValuesText = values;
    s.Data.Features << r.Name;
    grid.push_back(r);
  }
  s.Grid.setRows(std::move(grid));
}

QString pos(const char* label) { return kNbsp + QLatin1String(label) + kNbsp; }

std::vector<int> selectedRows(const FeatureSelection& s) {
  std::vector<int> rows;
  for (const FeatureRow& r : s.Grid.rows())
    if (r.Selected) rows.push_back(r.Item);
  return rows;
}

TEST(FeatureSelectionRules, TopAllAndLabels) {
  FeatureSelection s;
  handGrid(s, {{5, pos("Alpha"), ""},
               {1, pos("Beta"), ""},
               {3, pos("Beta"), ""},
               {4, pos("Gamma"), ""},
               {2, pos("Alpha"), ""}});
  s.Criteria.Count = 2;
  s.SelectFeatures();
  EXPECT_EQ(selectedRows(s), std::vector<int>({0, 3}));
  EXPECT_EQ(s.SelectionLabel, QStringLiteral("Chi²-O"));
  EXPECT_EQ(s.SelectionCountText(), QStringLiteral("Selection: 2 of 5 features"));
  // On "Max chi-square" (100 - chi here) the lowest chi-squares win.
  s.Criteria.OnStat = 1;
  s.Base = BaseStatistic::Frequency;
  s.SelectFeatures();
  EXPECT_EQ(selectedRows(s), std::vector<int>({1, 4}));
  EXPECT_EQ(s.SelectionLabel, QStringLiteral("Max Chi²-F"));
  // As many as there are features: all rows, and the rule keeps its label.
  s.Criteria.Count = 5;
  s.Criteria.Optimization = true;
  s.SelectFeatures();
  EXPECT_EQ(selectedRows(s).size(), 5u);
  EXPECT_EQ(s.SelectionLabel, QStringLiteral("Max Chi²-F opt"));
  s.Criteria.Choice = FeatureSelectionCriteria::None;
  s.SelectFeatures();
  EXPECT_EQ(s.SelectionLabel, QStringLiteral("None"));
  EXPECT_TRUE(selectedRows(s).empty());
}

TEST(FeatureSelectionRules, BalancedAcrossThreeClasses) {
  FeatureSelection s;
  handGrid(s, {{10, pos("Alpha"), "100\t0\t0\t"},
               {9, pos("Alpha"), "50\t10\t0\t"},
               {8, pos("Beta"), "0\t80\t20\t"},
               {7, pos("Gamma"), "0\t0\t30\t"},
               {6, QStringLiteral(" Beta -"), "30\t0\t30\t"},
               {5, pos("Beta"), "10\t40\t10\t"}});
  s.Criteria.Count = 4;
  s.Criteria.Optimization = true;
  s.SelectFeatures();
  // Rounds (penalty (3 - 1) x 10 x 10 = 200): Alpha takes f0; Beta (100, before
  // Gamma's 100) takes f2; Gamma (180) takes f3; Gamma finds nothing more and drops;
  // Beta (470 < Alpha 530) takes f5. The negative f4 never matches a class.
  EXPECT_EQ(selectedRows(s), std::vector<int>({0, 2, 3, 5}));
  ASSERT_EQ(s.ClassContrast.size(), 3u);
  EXPECT_EQ(s.ClassContrast[0][0], 560);
  EXPECT_EQ(s.ClassContrast[1][1], 730);
  EXPECT_EQ(s.ClassContrast[2][2], 670);
  EXPECT_EQ(s.ClassContrast[0][1], 100 + 80 + 30);
  EXPECT_EQ(s.SelectionLabel, QStringLiteral("Chi²-O opt"));
}

TEST(FeatureSelectionRules, BalancedFallbackGivesExactlyN) {
  FeatureSelection s;
  handGrid(s, {{3, QStringLiteral(" Alpha -"), "0\t5\t5\t"},
               {2, QStringLiteral(" Beta -"), "5\t0\t5\t"},
               {1, QStringLiteral(" Gamma -"), "5\t5\t0\t"},
               {9, pos("Alpha"), "9\t0\t0\t"}});
  s.Criteria.Count = 3;
  s.Criteria.Optimization = true;
  s.SelectFeatures();
  // Alpha takes f3, then every class runs dry; the best two of the rest complete it.
  EXPECT_EQ(selectedRows(s), std::vector<int>({0, 1, 3}));
}

TEST(FeatureSelectionRules, WeightsPerChoice) {
  FeatureSelection s;
  const FeatureClassData d = fixtureData();
  s.Fill(d, fixtureMatrix);
  ASSERT_EQ(s.Grid.rowCount(), 6);
  EXPECT_EQ(s.SelectionCountText(), QStringLiteral("Selection: 6 of 6 features"));
  // Sorted on "Max Chi²", highest first.
  for (int r = 1; r < 6; ++r)
    EXPECT_GE(s.Grid.rows()[r - 1].Stats.MaxChi2, s.Grid.rows()[r].Stats.MaxChi2);
  s.ApplyWeighting(FeatureWeighting::None);
  EXPECT_EQ(s.Weight, std::vector<float>(6, 1.0f));
  s.Data.F2[0] = 30;  // in every case
  s.ApplyWeighting(FeatureWeighting::Idf);
  EXPECT_FLOAT_EQ(s.Weight[0], 1e-6f);
  EXPECT_FLOAT_EQ(s.Weight[1], static_cast<float>(std::log10(30.0 / d.F2[1]) + 1e-6));
  s.ApplyWeighting(FeatureWeighting::ChiSquare);
  EXPECT_FLOAT_EQ(s.Weight[2], static_cast<float>((kExpected[0][2].globalChi2 + 1e-6) /
                                                  kExpected[0][2].globalChi2));
  EXPECT_FLOAT_EQ(s.Weight[3], static_cast<float>((kExpected[0][3].globalChi2 + 1e-6) /
                                                  kExpected[0][2].globalChi2));
  s.ApplyWeighting(FeatureWeighting::MaxChi2);
  EXPECT_FLOAT_EQ(s.Weight[2], 1.0f);
  // A changed base refills and reapplies an active rule.
  s.Criteria.Count = 2;
  s.SelectFeatures();
  s.RuleSelectionActive = true;
  s.SetBase(BaseStatistic::Frequency);
  EXPECT_EQ(s.Grid.selectedCount(), 2);
  EXPECT_EQ(s.SelectionLabel, QStringLiteral("Chi²-F"));
}

TEST(FeatureSelectionRules, ClassFilter) {
  FeatureSelection s;
  handGrid(s, {{3, pos("Alpha"), ""},
               {2, QStringLiteral(" Alpha -"), ""},
               {1, kNbsp + "Beta" + kNbsp + kNbsp + "&" + kNbsp + "Alpha" + kNbsp, ""}});
  FeatureGridFilter filter;
  filter.setSourceModel(&s.Grid);
  filter.setClassFilter(2, QStringLiteral("Alpha"));
  EXPECT_EQ(filter.rowCount(), 2);  // positive only, ties included
  s.Grid.setSelected(0, false);
  filter.setClassFilter(1, {});
  EXPECT_EQ(filter.rowCount(), 2);
  filter.setClassFilter(0, {});
  EXPECT_EQ(filter.rowCount(), 3);
}

}  // namespace
}  // namespace vx
