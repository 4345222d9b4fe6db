// The classification window's core on a fake run: matrix, transform, learning and
// validation, measures against scikit-learn (measures_expected.py), options, and
// the window offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <cmath>

#include "FakeClassificationSource.h"
#include "ScriptedInteraction.h"
#include "classification/ClassificationFrm.h"
#include "classification/FeaturesPageFrm.h"
#include "platform/IniFile.h"

namespace vx {
namespace {

using test::FakeClassificationSource;

// PrepareData on GROUP gives three class labels. There is one feature-by-class matrix per base
// statistic, counting cases for Occurrence and summing counts for Frequency. The case list has one
// entry per case.
TEST(ClassificationData, MatrixPerBaseAndCaseList) {
  FakeClassificationSource source;
  ClassificationState s;
  s.PrepareData(source, QStringLiteral("GROUP"));
  EXPECT_EQ(s.Features.Data.ClassLabels, QStringList({"Low", "Mid", "High"}));
  // Rows are features and columns are classes, as at(feature, class) shows in the checks below.
  const FeatureClassMatrix occ = s.BuildFeatureClassMatrix(source, BaseStatistic::Occurrence);
  const FeatureClassMatrix freq = s.BuildFeatureClassMatrix(source, BaseStatistic::Frequency);
  // apple: cases 4 / 1 / 1, frequencies 10 / 1 / 1; record 99 (value "7") adds nowhere.
  EXPECT_EQ(occ.at(0, 0), 4);
  EXPECT_EQ(occ.at(0, 1), 1);
  EXPECT_EQ(occ.at(0, 2), 1);
  EXPECT_EQ(freq.at(0, 0), 10);
  EXPECT_EQ(freq.at(3, 2), 8);  // fig in class 3: 2 + 2 + 3 + 1
  // Builds one entry per case of the fake run. Entry 4 has class value "2" and a WordTotal of -1.
  s.BuildCaseList(source);
  ASSERT_EQ(s.CaseList.size(), 12u);
  EXPECT_EQ(s.CaseList[4].ClassValue, QStringLiteral("2"));
  EXPECT_EQ(s.CaseList[4].WordTotal, -1);
  // The feature grid gets one row per feature, four here.
  EXPECT_EQ(s.Features.Grid.rowCount(), 4);
}

TEST(ClassificationData, TransformTable) {
  // v is the raw count, kind selects the transform, words and keywords are the case's totals, and
  // weight multiplies the result. For example, the kind 2 row computes 2/10*10+1 = 3 and then
  // log10(3), about 0.477.
  struct Row {
    double v;
    int kind;
    double words, keywords, weight, expected;
  };
  const Row rows[] = {
      {0, 0, 10, 5, 1, 0},
      {3, 0, 10, 5, 1, 1},                              // occurrence caps at 1
      {0.5, 0, 10, 5, 2, 1},                            // a weighted count stays, times the weight
      {3, 1, 10, 5, 1, std::log10(4.0)},                // frequency: log10(v + 1)
      {2, 2, 10, 5, 1, std::log10(2.0 / 10 * 10 + 1)},  // share of words x 10
      {2, 2, 0, 5, 1, std::log10(3.0)},                 // no word total: the count itself
      {2, 3, 10, 4, 1.5, std::log10(2.0 / 4 * 10 + 1) * 1.5},  // share of keywords, weighted
      {2, 3, 10, 0, 1, std::log10(3.0)},                       // no keywords
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.v << " kind " << r.kind << " words " << r.words);
    // The expected values use the same formulas, so a very tight tolerance is used.
    EXPECT_NEAR(TransformValue(r.v, r.kind, r.words, r.keywords, r.weight), r.expected, 1e-12);
  }
}

// For every transform kind and weighting, a case's vector built from the stored data equals the
// vector built from its text. Classifying a typed text therefore sees the same values as
// classifying the case.
TEST(ClassificationData, SameValuesForACaseAndItsText) {
  FakeClassificationSource source;
  ClassificationState s;
  s.PrepareData(source, QStringLiteral("GROUP"));
  s.BuildCaseList(source);
  for (int kind = 0; kind < 4; ++kind)
    for (int weighting = 0; weighting < 4; ++weighting) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " weighting " << weighting);
      s.Options.LearnUsing = kind;
      s.Options.Weighting = weighting;
      // Both the option and the grid's weights are set, because the vectors read the feature
      // weights from the grid.
      s.Features.ApplyWeighting(static_cast<FeatureWeighting>(weighting));
      s.LearnProcess(source, 5);
      for (int i = 0; i < 12; ++i) {
        const std::vector<double> a = s.CaseVector(source, i);
        const std::vector<double> b = s.TextVector(source, source.textOfCase(i));
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t f = 0; f < a.size(); ++f) EXPECT_NEAR(a[f], b[f], 1e-12) << "case " << i;
      }
    }
}

// For both methods, leave-one-out learns once and a repeated click with unchanged options only
// tests again, giving identical results. Five folds learn on every click.
TEST(ClassificationRun, LeaveOneOutLearnsOnceFoldsLearnEachRun) {
  FakeClassificationSource source;
  for (int method = 0; method < 2; ++method) {
    SCOPED_TRACE(method);
    ClassificationState s;
    s.PrepareData(source, QStringLiteral("GROUP"));
    s.BuildCaseList(source);
    s.Options.Method = method;
    s.Options.Neighbours = 3;
    // Learning with seed 11 tests all 12 cases. The second click passes seed 12 but does not learn
    // again.
    s.LearnBtnClick(source, 11);
    EXPECT_EQ(s.LearnCount, 1);
    EXPECT_EQ(s.Result.tested(), 12);
    const int correct = s.Result.Correct;
    const QStringList errors = s.Result.ErrorLines;
    s.LearnBtnClick(source, 12);
    EXPECT_EQ(s.LearnCount, 1);  // nothing changed: test only
    EXPECT_EQ(s.Result.Correct, correct);
    EXPECT_EQ(s.Result.ErrorLines, errors);
    s.Options.Validation = ClassificationOptions::Folds5;
    s.LearnBtnClick(source, 13);
    s.LearnBtnClick(source, 13);
    EXPECT_EQ(s.LearnCount, 3);  // every k-fold run learns again
    // SavedSeed keeps the seed of the last k-fold run.
    EXPECT_EQ(s.SavedSeed, 13u);
    EXPECT_EQ(s.Result.tested(), 12);
  }
}

TEST(ClassificationRun, FoldsOfTestingAreThoseOfLearning) {
  // A case scored with the folds of learning is scored as by a model learned
  // without its fold; with other folds its own values would help it.
  FakeClassificationSource source;
  for (const unsigned seed : {21u, 22u, 23u}) {
    SCOPED_TRACE(seed);
    ClassificationState s;
    s.PrepareData(source, QStringLiteral("GROUP"));
    s.BuildCaseList(source);
    s.Options.Validation = ClassificationOptions::Folds5;
    s.Options.UniformPrior = true;
    s.LearnBtnClick(source, seed);
    QStringList wrong;
    for (const QString& line : s.Result.ErrorLines) wrong << line.section(QLatin1Char('\t'), 0, 0);
    // Rebuilds the fold draws: an mt19937 with the same seed, with DrawFold called once per case
    // in case order. This matches the window only if it draws folds the same way.
    std::mt19937 random(seed);
    std::vector<int> folds;
    for (int i = 0; i < 12; ++i)
      folds.push_back(ClassificationState::DrawFold(random, ClassificationOptions::Folds5));
    int compared = 0;
    for (int i = 0; i < 12; ++i) {
      TMyNaiveBayes nb(4);
      nb.UniformPrior = true;
      for (int j = 0; j < 12; ++j)
        if (folds[j] != folds[i]) nb.AddExample(source.valueOf(j), s.CaseVector(source, j), 0);
      if (nb.ClassCount() < 3) continue;  // the uniform prior would differ
      const bool right = nb.Classify(s.CaseVector(source, i)) == source.valueOf(i);
      // The first tab-separated field of an error line is the 1-based case number.
      EXPECT_EQ(right, !wrong.contains(QString::number(i + 1))) << "case " << i + 1;
      ++compared;
    }
    // More than six of the twelve cases must be compared, so the check is not passed by skipping.
    EXPECT_GT(compared, 6);
  }
}

// Twelve actual and predicted pairs, one of them with an empty prediction, are scored and compared
// with values from scikit-learn.
TEST(ClassificationMeasures, AgainstScikitLearn) {
  ClassificationState s;
  const char* actual[] = {"1", "1", "1", "2", "2", "2", "3", "3", "3", "3", "4", "4"};
  const char* predicted[] = {"1", "2", "1", "2", "2", "", "3", "1", "3", "3", "1", "2"};
  for (int i = 0; i < 12; ++i)
    s.CountPrediction(QString::fromLatin1(actual[i]), QString::fromLatin1(predicted[i]));
  s.ComputeMeasures();
  const ClassificationResult& r = s.Result;
  EXPECT_EQ(r.Correct, 7);
  EXPECT_EQ(r.Wrong, 5);
  // confusion_matrix (actual rows): [[2 1 0 0] [0 2 0 0] [1 0 3 0] [1 1 0 0]]
  const int cm[4][4] = {{2, 1, 0, 0}, {0, 2, 0, 0}, {1, 0, 3, 0}, {1, 1, 0, 0}};
  for (int a = 0; a < 4; ++a)
    for (int p = 0; p < 4; ++p) EXPECT_EQ(r.Confusion[p][a], cm[a][p]) << a << " " << p;
  // The corner cell holds 11, the sum of the 4 x 4 cells, which leaves out the case with the empty
  // prediction.
  EXPECT_EQ(r.Confusion[4][4], 11);  // the empty prediction is outside the matrix
  // Class 1 is predicted four times (cases 1, 3, 8 and 11), and two of those are right, giving
  // 0.5.
  EXPECT_NEAR(r.Precision[0], 0.5, 1e-12);
  // Class 4 is never predicted, so its precision has no denominator.
  EXPECT_TRUE(std::isnan(r.Precision[3]));
  EXPECT_NEAR(r.Recall[0], 2.0 / 3, 1e-12);
  EXPECT_NEAR(r.Recall[3], 0.0, 1e-12);
  // The precisions are 0.5, 0.5, 1 and NaN. The average is 0.5 only if NaN counts as 0 and the sum
  // is divided by four: (0.5+0.5+1+0)/4.
  EXPECT_NEAR(r.AveragePrecision, 0.5, 1e-12);
  // The recalls are 2/3, 1, 3/4 and 0. Class 2's recall is 2/2 because its empty prediction is not
  // counted, so (2/3+1+3/4+0)/4 is about 0.604.
  EXPECT_NEAR(r.AverageRecall, 0.604166666667, 1e-11);
  // Equals 2PR/(P+R) from the two averages: 2*0.5*0.604/1.104, about 0.547.
  EXPECT_NEAR(r.F1, 0.547169811321, 1e-11);
  // Seven correct out of twelve.
  EXPECT_NEAR(r.Accuracy, 0.583333333333, 1e-11);
  EXPECT_NEAR(r.OrdinalAccuracy, 0.7, 1e-12);
  EXPECT_TRUE(r.OrdinalShown);
}

TEST(ClassificationMeasures, ErrorLinesAndTwoClasses) {
  FakeClassificationSource source;
  ClassificationState s;
  s.PrepareData(source, QStringLiteral("GROUP"));
  s.BuildCaseList(source);
  s.Options.Method = ClassificationOptions::NearestNeighbours;
  s.Options.Neighbours = 3;
  s.LearnBtnClick(source, 3);
  ASSERT_EQ(s.Result.ErrorLines.size(), s.Result.Wrong);
  // Each error line has six fields: the case number, the actual class, the predicted class and one
  // score per each of the three classes.
  for (const QString& line : s.Result.ErrorLines) EXPECT_EQ(line.count(QLatin1Char('\t')), 2 + 3);
  ClassificationState two;
  two.CountPrediction("A", "B");
  two.CountPrediction("B", "B");
  two.ComputeMeasures();
  // The labels "A" and "B" are not numbers, so the ordinal measure is hidden and each error counts
  // as one step.
  EXPECT_FALSE(two.Result.OrdinalShown);
  EXPECT_EQ(two.Result.OrdinalErrorSum, 1);  // classes that are not numbers count one step
}

// Reading an empty options file gives the defaults, and the saved options come back the same.
TEST(ClassificationOptionsFile, DefaultsAndRoundTrip) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("HLDProj.vpj"));
  {
    TIniFile empty(file);
    ClassificationState s;
    // Method is set away from its default first, to show that ReadOptions overwrites it even when
    // the key is absent.
    s.Options.Method = 1;
    s.ReadOptions(empty);
    EXPECT_EQ(s.Options.Method, 0);
    EXPECT_EQ(s.Options.Neighbours, 30);
    EXPECT_EQ(s.Options.Validation, 0);
    EXPECT_EQ(s.Features.Criteria.Choice, FeatureSelectionCriteria::Select);
    EXPECT_EQ(s.Features.Criteria.Count, 100);
    EXPECT_EQ(s.Features.Criteria.OnStat, 1);
    EXPECT_TRUE(s.Features.Criteria.Optimization);
  }
  {
    TIniFile ini(file);
    ClassificationState s;
    s.Options.Weighting = 2;
    s.Options.Neighbours = 7;
    s.Features.Base = BaseStatistic::Frequency;
    s.Features.Criteria.Choice = FeatureSelectionCriteria::None;
    s.SaveOptions(ini);
    ini.UpdateFile();
  }
  TIniFile back(file);
  ClassificationState s;
  s.ReadOptions(back);
  EXPECT_EQ(s.Options.Weighting, 2);
  EXPECT_EQ(s.Options.Neighbours, 7);
  EXPECT_EQ(s.Features.Base, BaseStatistic::Frequency);
  EXPECT_EQ(s.Features.Criteria.Choice, FeatureSelectionCriteria::None);
}

// The tests pin the exact strings, including whether they end with a space. Seven gives each count
// from 1 to 7, while 45 ends on 45 itself with no trailing space.
TEST(ClassificationOptionsFile, DefaultBatchSamples) {
  EXPECT_EQ(DefaultBatchSamples(7), QStringLiteral("1 2 3 4 5 6 7 "));
  EXPECT_EQ(DefaultBatchSamples(45), QStringLiteral("10 20 30 40 45"));
  EXPECT_EQ(DefaultBatchSamples(50), QStringLiteral("10 20 30 40 "));
  EXPECT_EQ(DefaultBatchSamples(1500), QStringLiteral("1000 1500"));
  QString big;
  // Builds "2000 4000 ... 18000 " with a trailing space.
  for (int i = 2000; i <= 18000; i += 2000) big += QString::number(i) + QLatin1Char(' ');
  EXPECT_EQ(DefaultBatchSamples(20000), big);
}

// Offscreen, the window runs, fails a run and recovers, learns and tests, classifies typed text,
// opens a document, reports an unknown file kind, and clears its data.
TEST(ClassificationWindow, RunLearnTestAndApplyOffscreen) {
  FakeClassificationSource source;
  ClassificationHooks& h = classificationHooks();
  const ClassificationHooks saved = h;
  h = ClassificationHooks{};
  h.source = [&source]() -> ClassificationSource* { return &source; };
  h.chosenVariables = [] { return QStringList{"GROUP"}; };
  h.clockSeed = [] { return 17u; };
  test::ScopedInteraction ui;
  {
    QWidget page;
    TClassificationDlg w;
    w.Attach(&page);
    // Before any run, the pages after the first stay disabled.
    EXPECT_FALSE(w.Notebook->isTabEnabled(1));
    EXPECT_EQ(w.Criteria->currentText(), QStringLiteral("GROUP"));
    EXPECT_EQ(w.Criteria->count(), 3);  // the variable, the separator, " Select variables..."
    ASSERT_TRUE(w.RunBtn->isEnabled());

    // A failing run reports, and a later run still works.
    source.failClasses = true;
    w.RunBtn->click();
    EXPECT_FALSE(w.Notebook->isTabEnabled(1));
    source.failClasses = false;
    w.RunBtn->click();
    EXPECT_TRUE(w.Notebook->isTabEnabled(1));
    // Page 4 opens only after learning.
    EXPECT_FALSE(w.Notebook->isTabEnabled(4));
    EXPECT_EQ(w.FeaturesPage->FeatureGrid->model()->rowCount(), 4);

    w.LearnBtn->click();
    EXPECT_EQ(w.ClassResult->item(0, 0)->text(), QStringLiteral("Correct ="));
    EXPECT_EQ(w.ClassResult->item(0, 1)->text().toInt() + w.ClassResult->item(1, 1)->text().toInt(),
              12);
    EXPECT_EQ(w.ConfusionMatrix->item(1, 1)->text(), QStringLiteral("Low"));
    EXPECT_EQ(w.ConfusionMatrix->rowCount(), 6);
    EXPECT_TRUE(w.Notebook->isTabEnabled(4));

    w.RichMemo->setPlainText(QStringLiteral("apple apple apple plum words"));
    ASSERT_TRUE(w.ClassifyBtn->isEnabled());
    w.ClassifyBtn->click();
    EXPECT_EQ(w.ClassificationGrid->item(0, 0)->text(), QStringLiteral("Open document"));
    EXPECT_EQ(w.ClassificationGrid->item(0, 1)->text(), QStringLiteral("Low"));
    EXPECT_EQ(w.ClassificationGrid->columnCount(), 5);

    // Opening a document fills the editor; an unknown kind is reported with its name.
    QTemporaryDir dir;
    const QString txt = dir.filePath(QStringLiteral("doc.txt"));
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pear pear fig");
    f.close();
    // Replaces the file dialog with the path of the text file just written.
    w.ChooseDocument = [txt] { return txt; };
    w.OpenBtn->click();
    EXPECT_EQ(w.RichMemo->toPlainText(), QStringLiteral("pear pear fig"));
    w.ChooseDocument = [&dir] { return dir.filePath(QStringLiteral("x.xyz")); };
    w.OpenBtn->click();
    // The error message must name the file it could not open.
    EXPECT_TRUE(ui->texts(QStringLiteral("error"))
                    .join(QLatin1Char(' '))
                    .contains(QStringLiteral("x.xyz")));

    // Clearing drops the prepared data and disables the pages again.
    w.ClearData(true);
    EXPECT_FALSE(w.state().DataPrepared);
    EXPECT_FALSE(w.Notebook->isTabEnabled(1));
  }
  // Restores the global hooks after the window's scope has ended.
  h = saved;
}

}  // namespace
}  // namespace vx
