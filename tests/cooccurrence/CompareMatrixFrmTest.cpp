// The matrix comparison offscreen, reached from the " Contrast" page of the
// "Cooccurrences" window on a four-case corpus split into two groups.
// Paragraph counts by hand:
//   group 1 (cases 1, 2): A 3, B 3, C 2, D 2; AB 3, AC 1, BC 1, CD 1, AD 0, BD 0
//   group 2 (cases 3, 4): A 3, B 2, C 2, D 2; AC 2, AD 1, BD 1, AB 0, BC 0, CD 0
// Company of {A} (E = share of A's units holding w in group 1, F in group 2):
//   B: E 1, F 0, chi 6, phi 1; C: E 1/3, F 2/3, chi 2/3, phi 1/3; D: E 0, F 1/3,
//   chi 1.2, phi 0.447 (2 x 2 tables by hand, Pearson without correction).
#include <gtest/gtest.h>

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "cooccurrence/CompareMatrixFrm.h"
#include "cooccurrence/ComparisonDialogsFrm.h"
#include "cooccurrence/CoocMatrixFrm.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/MatrixComparisonRun.h"
#include "engine/TW_Common_Interface.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "services/Settings.h"

namespace vx {
namespace {

const char* const kTexts[] = {"Apple banana.\nApple banana.\nCherry date.",
                              "Apple banana cherry.\nDate.",
                              "Apple cherry.\nApple cherry.\nBanana date.", "Apple date.\nBanana."};

class CorpusTexts : public UnitTextSource {
 public:
  QStringList documentVariables() const override { return {"TEXT"}; }
  void goToCase(quint32 record) override { current_ = record; }
  QString caseDescription() override { return QString("Case #%1").arg(current_); }
  QString documentText(int) override {
    return current_ >= 1 && current_ <= 4 ? QString(kTexts[current_ - 1]) : QString();
  }
  QStringList sentences(const QString& text) override {
    return twCommon_ContentAnalysis_Sentences(text).split("\r\n", Qt::SkipEmptyParts);
  }

 private:
  quint32 current_ = 0;
};

// The modal dialog of type T on top, handled by `f` once the loop shows it.
template <class T>
void whenShown(std::function<void(T*)> f, bool* seen = nullptr) {
  QTimer::singleShot(0, [f, seen] {
    auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
    if (seen) *seen = d != nullptr;
    if (!d) {
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
      return;
    }
    f(d);
  });
}

class CompareMatrixFrm : public ::testing::Test {
 protected:
  void SetUp() override {
    twCommon_ContentAnalysis_Clear(0);
    twCommon_ContentAnalysis_DictionaryCustom(
        "A\tAPPLE\t1\r\nB\tBANANA\t1\r\nC\tCHERRY\t1\r\nD\tDATE\t1\r\n", 0);
    twCommon_ContentAnalysis_BeginUpdate(0);
    for (int r = 0; r < 4; ++r)
      twCommon_ContentAnalysis_ProcessTextString(kTexts[r], r + 1, 1, 0, 0);
    twCommon_ContentAnalysis_EndUpdate(0);
    RunState& run = runState();
    run.IncludedItems.ClearWithItems();
    for (const char* item : {"A", "B", "C", "D"}) {
      const int k = run.IncludedItems.Add(item);
      run.IncludedItems.SetValue(k, 1, 4);
      run.IncludedItems.SetValue(k, 2, 4);
    }
    run.ProcessedCaseCount = 4;
    run.Counters.Paragraphs = 10;
    run.Counters.Sentences = 10;
    // GROUP: "1" holds cases 1 and 2 (10 words), "2" cases 3 and 4 (9 words);
    // OTHER has three values.
    run.ValueListVariables = {"GROUP", "OTHER"};
    run.ValueTokenLists.clear();
    auto group = std::make_unique<FastStringList>();
    const int one = group->Add("1");
    group->SetValue(one, 1, 10);
    group->AddRecordNo(one, 1);
    group->AddRecordNo(one, 2);
    const int two = group->Add("2");
    group->SetValue(two, 1, 9);
    group->AddRecordNo(two, 3);
    group->AddRecordNo(two, 4);
    run.ValueTokenLists.push_back(std::move(group));
    auto other = std::make_unique<FastStringList>();
    for (int v = 1; v <= 3; ++v) other->AddRecordNo(other->Add(QString::number(v)), v);
    run.ValueTokenLists.push_back(std::move(other));
    programState().ChosenIndependentVariables = {"GROUP", "OTHER"};
    programState().ChosenTextVariables = {"TEXT"};
    programFolders().WorkFolder = test::freshFolder("compare") + "/";
    runHooks().pause = [](int) { QThread::msleep(1); };
    dendrogramWindow() = DendrogramWindowState{};
    cooccurrenceResults() = CooccurrenceResults{};
    cooccurrenceLinks() = CooccurrenceLinks{};
    coocMatrixLinks() = CoocMatrixLinks{};
    coocMatrixLinks().unitTexts = [] { return std::make_unique<CorpusTexts>(); };
    matrixComparison() = ComparisonRunState{};
    WriteIniInteger("CONTRAST", "MinFreq", 1);
    WriteFilterSettings(FilterSettings{});
  }
  void TearDown() override {
    delete CompareMatrixDlg();
    delete MatrixComparisonDlg();
    twCommon_ContentAnalysis_Clear(0);
    runState().IncludedItems.ClearWithItems();
    runState().ValueListVariables.clear();
    runState().ValueTokenLists.clear();
    runState().ProcessedCaseCount = 0;
    programState().ChosenIndependentVariables.clear();
    runHooks() = RunHooks{};
    dendrogramWindow() = DendrogramWindowState{};
    cooccurrenceResults() = CooccurrenceResults{};
    cooccurrenceLinks() = CooccurrenceLinks{};
    coocMatrixLinks() = CoocMatrixLinks{};
    matrixComparison() = ComparisonRunState{};
  }
  // The Cooccurrences window on its contrast page, groups "First" (value 1) and
  // "Second" (value 2) defined through the choice and group dialogs.
  TCompareMatrixDlg* compareSubgroups(TDendrogram& d) {
    d.resize(1200, 800);
    d.show();
    d.FormActivate();
    bool choiceSeen = false, groupsSeen = false;
    whenShown<TMatrixComparisonDlg>(
        [&](TMatrixComparisonDlg* choice) {
          EXPECT_TRUE(choice->SubgroupBtn->isEnabled());
          whenShown<TDefineComparisonDlg>(
              [&](TDefineComparisonDlg* groups) {
                // Two values: both groups are defined at once, OK is enabled.
                EXPECT_EQ(groups->VariableList->currentText(), "GROUP");
                EXPECT_TRUE(groups->Criteria1->isChecked(0));
                EXPECT_TRUE(groups->Criteria2->isChecked(1));
                EXPECT_EQ(groups->GroupLabel1->text(), "1");
                EXPECT_TRUE(groups->OKBtn->isEnabled());
                groups->GroupLabel1->setText("First");
                groups->GroupLabel2->setText("Second");
                groups->OKBtn->click();
              },
              &groupsSeen);
          choice->SubgroupBtn->click();
        },
        &choiceSeen);
    d.DendroNotebook->setCurrentWidget(d.ContrastPage);
    EXPECT_TRUE(choiceSeen);
    EXPECT_TRUE(groupsSeen);
    return CompareMatrixDlg();
  }
  static int rowOf(const QTableView* grid, const QString& item) {
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      if (grid->model()->index(r, 0).data().toString() == item) return r;
    return -1;
  }
  test::ScopedInteraction script;
};

TEST_F(CompareMatrixFrm, SubgroupsFromTheContrastPage) {
  TDendrogram d;
  TCompareMatrixDlg* w = compareSubgroups(d);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isDocked());
  EXPECT_EQ(w->parentWidget(), d.ContrastPage);
  const ComparisonRunState& s = matrixComparison();
  EXPECT_TRUE(s.SubgroupComparisonDone);
  EXPECT_EQ(s.definition.criterion1, ";1;");
  EXPECT_EQ(s.definition.criterion2, ";2;");
  EXPECT_EQ(s.records1, QStringList({"1", "2"}));
  EXPECT_EQ(s.first.TotWords, 10);
  EXPECT_EQ(s.second.TotWords, 9);

  // Item grid: every item against the other three, so N = 1 (3 div 2).
  const QAbstractItemModel* a = w->AGrid->model();
  EXPECT_EQ(a->headerData(1, Qt::Horizontal).toString(), "First\nFreq");
  EXPECT_EQ(a->headerData(4, Qt::Horizontal).toString(), "Top 1\nPhi");
  const int rowA = rowOf(w->AGrid, "A");
  ASSERT_GE(rowA, 0);
  EXPECT_EQ(a->index(rowA, 1).data().toString(), "3");
  EXPECT_EQ(a->index(rowA, 2).data().toString(), "3");
  // A's phi entries 333, 447, 1000: 2 x 0.1 + 0.0333.
  EXPECT_EQ(a->index(rowA, 4).data().toString(), "0.233");

  // Search for "a": A's row alone is selected and its company drawn.
  w->SearchExp->setText("a");
  w->SearchClick();
  EXPECT_EQ(w->selection(), "A");
  const CompanyTable& t = w->companyTable();
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[0].item, "D");
  EXPECT_EQ(t.rows[1].item, "C");
  EXPECT_EQ(t.rows[2].item, "B");
  EXPECT_EQ(t.block1, 2);
  EXPECT_EQ(t.block2, 1);
  EXPECT_EQ(w->BGrid->model()->index(0, 4).data().toString(), "Second");
  EXPECT_EQ(w->BGrid->model()->index(2, 5).data().toString(), "1.000");
  EXPECT_EQ(w->chartTitle(1), "Proportion of A");
  // D, C, the spacer, B; group 1 to the left.
  EXPECT_EQ(w->barLabels(1).size(), 4);
  EXPECT_EQ(w->barLabels(1)[2].trimmed(), "");
  const std::vector<double> left = w->barValues(1, 0), right = w->barValues(1, 1);
  EXPECT_NEAR(left[1], -1.0 / 3, 1e-9);
  EXPECT_NEAR(right[0], 1.0 / 3, 1e-9);
  EXPECT_NEAR(left[3], -1.0, 1e-9);
  EXPECT_EQ(w->axisRange(1), std::make_pair(-1.1, 1.1));
  EXPECT_EQ(w->separatorLines(), 2);
  // Rates: 3 units / 10 words and 3 / 9 words per 10,000; axis to 1.2 x 3333 = 4000.
  EXPECT_EQ(w->chartTitle(2), "Frequency of A (Rate per 10,000)");
  EXPECT_NEAR(w->barValues(2, 0)[0], 3000, 1e-9);
  EXPECT_NEAR(w->barValues(2, 1)[0], 30000.0 / 9, 1e-9);
  EXPECT_EQ(w->axisRange(2), std::make_pair(0.0, 4000.0));

  // Group 2's bar of C: the units of cases 3 and 4 where C meets A.
  w->BarClick(1, 1, 1);
  EXPECT_EQ(w->clickedItem(), "C");
  EXPECT_EQ(w->hitTitle(), "C with A for Second");
  ASSERT_EQ(w->hits().size(), 2u);
  EXPECT_EQ(w->hits()[0].key.record, 3u);
  EXPECT_EQ(w->HitGrid->model()->index(0, 1).data().toString(),
            "<B><FONT color=\"clPurple\">APPLE</FONT></B> <B><FONT "
            "color=\"clRed\">CHERRY</FONT></B>.");
  EXPECT_EQ(w->HitGrid->model()->index(0, 2).data().toString(), "3\t1");
  EXPECT_EQ(w->Panel5->text(), "HITS: 2    CASE: Case #3");
  EXPECT_EQ(w->barColor(1, 1, 1), QColor(Qt::black));
  // Group 1's bar of the same item: only case 2's first paragraph; the first bar
  // gets its colour back. Twice gives the same hits.
  w->BarClick(1, 0, 1);
  EXPECT_NE(w->barColor(1, 1, 1), QColor(Qt::black));
  ASSERT_EQ(w->hits().size(), 1u);
  w->BarClick(1, 0, 1);
  ASSERT_EQ(w->hits().size(), 1u);
  EXPECT_EQ(w->hits()[0].key.record, 2u);
  // A rate bar: title after the hits, the other chart's bar restored.
  w->BarClick(2, 1, 0);
  EXPECT_EQ(w->hitTitle(), "A for Second");
  EXPECT_NE(w->barColor(1, 0, 1), QColor(Qt::black));

  // "most frequently associated": two lines per item, so C shows in both blocks
  // (group 2's shares C 2/3, D 1/3 first, then group 1's B 1, C 1/3); no Favor column.
  w->cbSelection->setCurrentIndex(2);
  EXPECT_EQ(w->companyTable().block1, 2);
  EXPECT_EQ(w->companyTable().block2, 2);
  EXPECT_TRUE(w->BGrid->isColumnHidden(4));
  ASSERT_EQ(w->barLabels(1).size(), 5);
  EXPECT_EQ(w->barLabels(1)[0].trimmed(), "C");
  EXPECT_EQ(w->barLabels(1)[4].trimmed(), "C");
  EXPECT_NE(w->barLabels(1)[0], w->barLabels(1)[4]);
  w->cbSelection->setCurrentIndex(0);
  EXPECT_FALSE(w->BGrid->isColumnHidden(4));

  // The statistic filter: phi below 0.4 filtered out drops C; Cancel-free OK.
  bool filterSeen = false;
  whenShown<TFilterStatDlg>(
      [](TFilterStatDlg* f) {
        f->isFilter->setChecked(true);
        f->Stat2->setChecked(true);
        f->Criteria2->setValue(0.4);
        f->OKBtn->click();
      },
      &filterSeen);
  w->FilterBtn->click();
  EXPECT_TRUE(filterSeen);
  EXPECT_TRUE(w->FilterBtn->isChecked());
  EXPECT_EQ(w->companyTable().block1, 1);
  EXPECT_EQ(w->companyTable().block2, 1);
  EXPECT_EQ(ReadIniInteger("CONTRACT", "Stat", 0), 2);

  // Search for text no item starts with: red, selection kept.
  w->SearchExp->setText("zz");
  w->SearchClick();
  EXPECT_TRUE(w->SearchExp->styleSheet().contains("red"));
  EXPECT_EQ(w->selection(), "A");
}

TEST_F(CompareMatrixFrm, PairsViewFilterAndHits) {
  TDendrogram d;
  TCompareMatrixDlg* w = compareSubgroups(d);
  ASSERT_NE(w, nullptr);
  w->isCell->setChecked(true);
  EXPECT_FALSE(w->AGrid->isVisible());
  EXPECT_TRUE(w->CGrid->isVisible());
  EXPECT_FALSE(w->SelectionBar->isVisible());
  EXPECT_EQ(w->cbSelection->currentIndex(), 1);
  const QAbstractItemModel* c = w->CGrid->model();
  ASSERT_EQ(c->rowCount(), 6);  // every pair moved by more than 0.1
  EXPECT_EQ(c->headerData(2, Qt::Horizontal).toString(), "First\nDice");
  // AB: Dice 1 in group 1, 0 in group 2: the largest difference first.
  EXPECT_EQ(c->index(0, 0).data().toString(), "B");
  EXPECT_EQ(c->index(0, 1).data().toString(), "A");
  EXPECT_EQ(c->index(0, 4).data().toString(), "1.000");
  EXPECT_EQ(w->selection(), "A;B");
  ASSERT_EQ(w->pairRows().size(), 2u);
  EXPECT_EQ(w->BGrid->model()->index(0, 0).data().toString(), "A when B");
  EXPECT_EQ(w->BGrid->model()->index(0, 1).data().toString(), "1.000");
  EXPECT_EQ(w->BGrid->model()->index(0, 2).data().toString(), "0.000");
  EXPECT_EQ(w->separatorLines(), 0);

  // A when B in group 1: the three paragraphs of cases 1 and 2 holding both.
  w->BarClick(1, 0, 0);
  EXPECT_EQ(w->hitTitle(), "A when B for First");
  EXPECT_EQ(w->hits().size(), 3u);

  // Filter on the first letters: no match releases the toggle at once.
  w->SearchExp->setText("zz");
  w->SearchFilterBtn->setChecked(true);
  EXPECT_FALSE(w->SearchFilterBtn->isChecked());
  EXPECT_TRUE(w->SearchExp->styleSheet().contains("red"));
  EXPECT_EQ(c->rowCount(), 6);
  w->SearchExp->setText("c");
  w->SearchFilterBtn->setChecked(true);
  EXPECT_EQ(c->rowCount(), 3);
  w->SearchFilterBtn->setChecked(false);
  EXPECT_EQ(c->rowCount(), 6);
}

TEST_F(CompareMatrixFrm, MenuSavesComparesAndSetsOptions) {
  TDendrogram d;
  TCompareMatrixDlg* w = compareSubgroups(d);
  ASSERT_NE(w, nullptr);

  // Settings...: a minimum of 3 units in both groups leaves only A.
  bool optionsSeen = false;
  whenShown<TContrastOptionsDlg>(
      [](TContrastOptionsDlg* o) {
        EXPECT_EQ(o->MinFreq->value(), 1);
        o->MinFreq->setValue(3);
        o->OKBtn->click();
      },
      &optionsSeen);
  w->SettingsItem->trigger();
  EXPECT_TRUE(optionsSeen);
  EXPECT_EQ(ReadIniInteger("CONTRAST", "MinFreq", 0), 3);
  EXPECT_EQ(w->AGrid->model()->rowCount(), 1);

  // Save to external data...: the current matrix with its model beside it.
  const QString file = test::freshFolder("vmtx") + "/Study 2012";
  script->files.push_back(file);
  w->SaveItem->trigger();
  ASSERT_TRUE(QFileInfo::exists(file + ".vmtx"));
  TMatrixType back;
  LoadMatrixFile(back, file + ".vmtx");
  EXPECT_EQ(back.Dimension, 4);
  EXPECT_EQ(back.TotWords, int(twCommon_ContentAnalysis_NumberOfTokens(0)));

  // Compare with external data...: the file against the current matrix, labels edited.
  script->files.push_back(file + ".vmtx");
  bool labelsSeen = false;
  whenShown<TGroupLabelDlg>(
      [](TGroupLabelDlg* l) {
        EXPECT_EQ(l->GroupLabel1->text(), "Study 2012");
        EXPECT_EQ(l->GroupLabel2->text(), "Current");
        l->GroupLabel2->setText("Today");
        l->OKBtn->click();
      },
      &labelsSeen);
  w->ExternalItem->trigger();
  EXPECT_TRUE(labelsSeen);
  EXPECT_FALSE(matrixComparison().SubgroupComparisonDone);
  EXPECT_EQ(w->AGrid->model()->headerData(1, Qt::Horizontal).toString(), "Study 2012\nFreq");
  EXPECT_EQ(w->AGrid->model()->headerData(2, Qt::Horizontal).toString(), "Today\nFreq");
  EXPECT_TRUE(matrixComparison().cells.empty());  // the same matrix twice

  // The contrast page shown again computes the subgroups of the last definition.
  d.DendroNotebook->setCurrentIndex(1);
  d.DendroNotebook->setCurrentWidget(d.ContrastPage);
  EXPECT_TRUE(matrixComparison().SubgroupComparisonDone);
  EXPECT_EQ(w->AGrid->model()->headerData(1, Qt::Horizontal).toString(), "First\nFreq");

  // Undocking clears both matrices.
  w->Detach();
  EXPECT_EQ(matrixComparison().first.Dimension, 0);
  EXPECT_FALSE(matrixComparison().SubgroupComparisonDone);
}

TEST_F(CompareMatrixFrm, GroupDialogMovesValuesAndKeepsTheDefinition) {
  TDefineComparisonDlg dialog;
  dialog.show();
  // GROUP first, whose two values filled both labels.
  EXPECT_EQ(dialog.GroupLabel2->text(), "2");
  dialog.VariableList->setCurrentText("OTHER");
  ASSERT_EQ(dialog.Criteria1->count(), 3);
  dialog.GroupLabel1->clear();
  dialog.GroupLabel2->clear();
  EXPECT_EQ(dialog.Criteria1->text(), "[]");
  dialog.Criteria2->setChecked(0, true);
  dialog.Criteria2->closeUp();
  EXPECT_EQ(dialog.GroupLabel2->text(), "1");  // one value checked fills the empty label
  // Checking it in group 1 takes it out of group 2.
  dialog.Criteria1->setChecked(0, true);
  dialog.Criteria1->setChecked(2, true);
  dialog.Criteria1->closeUp();
  EXPECT_FALSE(dialog.Criteria2->isChecked(0));
  EXPECT_EQ(dialog.Criteria1->text(), "[1, 3]");
  EXPECT_TRUE(dialog.GroupLabel1->text().isEmpty());  // two values: no label
  dialog.Criteria2->setChecked(1, true);
  dialog.Criteria2->closeUp();
  dialog.GroupLabel1->setText("   ");
  EXPECT_FALSE(dialog.OKBtn->isEnabled());  // blank label
  dialog.GroupLabel1->setText("Odd");
  dialog.GroupLabel2->setText("Even");
  EXPECT_TRUE(dialog.OKBtn->isEnabled());
  dialog.OKClick();
  const ComparisonRunState& s = matrixComparison();
  EXPECT_EQ(s.variable, "OTHER");
  EXPECT_EQ(s.definition.criterion1, ";1;3;");
  EXPECT_EQ(s.definition.criterion2, ";2;");

  // A new dialog shows the previous definition again.
  TDefineComparisonDlg again;
  again.show();
  EXPECT_EQ(again.VariableList->currentText(), "OTHER");
  EXPECT_TRUE(again.Criteria1->isChecked(0));
  EXPECT_FALSE(again.Criteria1->isChecked(1));
  EXPECT_TRUE(again.Criteria1->isChecked(2));
  EXPECT_TRUE(again.Criteria2->isChecked(1));
  EXPECT_EQ(again.GroupLabel1->text(), "Odd");
  EXPECT_EQ(again.GroupLabel2->text(), "Even");
}

TEST_F(CompareMatrixFrm, FilterDialogStepsAndWritesOnCancel) {
  {
    TFilterStatDlg dialog;
    EXPECT_TRUE(dialog.Stat2->isChecked());  // "Stat" 2 by default
    EXPECT_DOUBLE_EQ(dialog.Criteria1->value(), 0.10);
    dialog.Criteria3->setValue(0.0095);
    EXPECT_DOUBLE_EQ(dialog.Criteria3->singleStep(), 0.001);
    dialog.Criteria3->setValue(0.01);
    EXPECT_DOUBLE_EQ(dialog.Criteria3->singleStep(), 0.01);
    dialog.Stat3->setChecked(true);
    dialog.Criteria1->setValue(0.25);
    dialog.reject();
  }
  EXPECT_EQ(ReadIniInteger("CONTRACT", "Stat", 0), 3);
  EXPECT_EQ(ReadIniInteger("CONTRAST", "Stat", 0), 0);
  EXPECT_DOUBLE_EQ(ReadFilterSettings().thresholds[0], 0.25);
  EXPECT_FALSE(matrixComparison().filter.on);  // Cancel leaves the filter
  TFilterStatDlg reopened;
  EXPECT_TRUE(reopened.Stat3->isChecked());
  EXPECT_DOUBLE_EQ(reopened.Criteria1->value(), 0.25);
}

}  // namespace
}  // namespace vx
