// The features page offscreen: grid, class filter, selection dialog, base
// change, chart and popup commands on a small fixture.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

#include "classification/FeaturesPageFrm.h"
#include "classification/SelectFeaturesFrm.h"

namespace vx {
namespace {

// Four features over two classes of 4 and 6 cases.
FeatureClassData pageData() {
  FeatureClassData d;
  d.Features = {"apple", "pear", "plum", "fig"};
  d.F1 = {6, 4, 5, 3};
  d.F2 = {4, 3, 4, 2};
  d.ClassLabels = {"Red", "Green"};
  d.ClassValues = {"1", "2"};
  d.ClassCases = {4, 6};
  d.ClassWords = {100, 150};
  d.N = 10;
  d.W = 250;
  return d;
}

FeatureClassMatrix pageMatrix(BaseStatistic base) {
  // Occurrence: cases; frequency: counts.
  const float occ[4][2] = {{4, 0}, {0, 3}, {2, 2}, {1, 1}};
  const float freq[4][2] = {{6, 0}, {0, 4}, {3, 2}, {2, 1}};
  FeatureClassMatrix m;
  m.resize(4, 2);
  for (int f = 0; f < 4; ++f)
    for (int c = 0; c < 2; ++c)
      m.cell(f, c) = base == BaseStatistic::Occurrence ? occ[f][c] : freq[f][c];
  return m;
}

TEST(FeaturesPage, GridFilterSelectionAndChart) {
  FeatureSelection selection;
  selection.Fill(pageData(), pageMatrix);
  TFeaturesPage page(selection);
  int changes = 0;
  page.SelectionChanged = [&changes] { ++changes; };
  page.Refill();
  EXPECT_EQ(page.FeatureGrid->model()->rowCount(), 4);
  EXPECT_EQ(page.LfLBL->text(), QStringLiteral("Selection: 4 of 4 features"));
  EXPECT_EQ(page.ClassList->count(), 4);
  // The first row (highest "Max Chi²": apple, all of Red) is current and charted.
  EXPECT_EQ(page.FeatureGrid->model()->index(0, FeatureGridModel::ColName).data().toString(),
            QStringLiteral("apple"));
  EXPECT_EQ(page.chartTitle(), QStringLiteral("Percentage of cases with apple"));
  const auto bars = page.chartBars();
  ASSERT_EQ(bars.size(), 2);
  EXPECT_EQ(bars[0].first, QStringLiteral("Green"));
  EXPECT_DOUBLE_EQ(bars[1].second, 100.0);

  // Class filter: the features predicting Green.
  page.ClassList->setCurrentIndex(3);
  page.ClassListChange(3);
  EXPECT_EQ(page.FeatureGrid->model()->rowCount(), 1);
  page.ClassListChange(0);

  // The selection dialog, answered: the best 2 by global chi-square.
  page.ExecDialog = [](TSelectFeaturesDlg& dlg) {
    EXPECT_EQ(dlg.NBFeatures->maximum(), 4);
    dlg.NBFeatures->setValue(2);
    dlg.OnStat->setCurrentIndex(0);
    return true;
  };
  page.SelectBtn->click();
  EXPECT_EQ(page.LfLBL->text(), QStringLiteral("Selection: 2 of 4 features"));
  EXPECT_TRUE(selection.RuleSelectionActive);
  EXPECT_EQ(selection.SelectionLabel, QStringLiteral("Chi²-O"));
  EXPECT_GT(changes, 0);

  // Another base refills the grid and applies the rule again.
  page.BaseStat->setCurrentIndex(1);
  page.BaseStatChange(1);
  EXPECT_EQ(selection.Grid.selectedCount(), 2);
  EXPECT_EQ(selection.SelectionLabel, QStringLiteral("Chi²-F"));
  EXPECT_TRUE(page.chartTitle().startsWith(QStringLiteral("Average frequency of ")));

  page.Unselectall1->trigger();
  EXPECT_EQ(page.LfLBL->text(), QStringLiteral("Selection: 0 of 4 features"));
  EXPECT_EQ(selection.SelectionLabel, QStringLiteral("None"));
  page.Selectall1->trigger();
  EXPECT_EQ(selection.Grid.selectedCount(), 4);

  // A click on a check box is a manual selection.
  QAbstractItemModel* model = page.FeatureGrid->model();
  model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_TRUE(selection.ManualSelection);
  EXPECT_EQ(page.LfLBL->text(), QStringLiteral("Selection: 3 of 4 features"));

  page.isIDFChange(1);
  EXPECT_FLOAT_EQ(selection.Weight[0], static_cast<float>(std::log10(10.0 / 4) + 1e-6));
}

TEST(FeaturesPage, SelectionDialogControls) {
  TSelectFeaturesDlg dlg;
  FeatureSelectionCriteria c;
  c.Choice = FeatureSelectionCriteria::All;
  c.Count = 7;
  dlg.setCriteria(c, 20);
  EXPECT_FALSE(dlg.NBFeatures->isEnabled());
  dlg.Select->setChecked(true);
  EXPECT_TRUE(dlg.NBFeatures->isEnabled());
  dlg.isCycle2->setChecked(true);
  dlg.isCycle->setChecked(true);
  EXPECT_FALSE(dlg.isCycle2->isChecked());
  const FeatureSelectionCriteria back = dlg.criteria();
  EXPECT_EQ(back.Choice, FeatureSelectionCriteria::Select);
  EXPECT_EQ(back.Count, 7);
  EXPECT_TRUE(back.Cycle);
}

}  // namespace
}  // namespace vx
