// Naive Bayes and k nearest neighbours against scikit-learn (classifier_expected.py),
// hand-made vote cases, and the round trip through the model sections.
#include <gtest/gtest.h>

#include <QLocale>
#include <thread>

#include "ClassifierExpected.h"
#include "classification/ClassifierText.h"
#include "classification/MyKnn.h"
#include "classification/MyNB.h"

namespace vx {
namespace {

using namespace classifier_expected;

// Turns a one-letter class code from the fixture tables into the QString the classifiers use as a
// class name.
QString cls(char c) { return QString(QLatin1Char(c)); }

// Views a fixture row as a span of n doubles without copying it, so the row pointer must outlive
// the call that receives the span.
std::span<const double> row(const double* r, std::size_t n) { return {r, n}; }

// Learns the 40 fixture vectors with their folds; features 3 and 7 switched off.
void learnNb(TMyNaiveBayes& nb) {
  nb.NumberOfFolds = 4;
  nb.Reset(12);
  for (int i = 0; i < 40; ++i) nb.AddExample(cls(kNbY[i]), row(kNbX[i], 12), kNbFold[i]);
  nb.SetActive(3, false);
  nb.SetActive(7, false);
}

// ClassCount is asserted before the loop so that Stat(0) to Stat(2) stay in range; each class's
// Probability must match the reference value within 1e-9.
void expectNb(TMyNaiveBayes& nb, const QString& got, const NbRow& want, int i) {
  SCOPED_TRACE(i);
  EXPECT_EQ(got, cls(want.cls));
  ASSERT_EQ(nb.ClassCount(), 3);
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(static_cast<double>(nb.Stat(c).Probability), want.p[c], 1e-9);
}

TEST(NaiveBayes, ClassifiesLikeMultinomialNB) {
  TMyNaiveBayes nb;
  learnNb(nb);
  nb.UniformPrior = true;
  for (int i = 0; i < 40; ++i) expectNb(nb, nb.Classify(row(kNbX[i], 12)), kNbUniform[i], i);
}

TEST(NaiveBayes, HoldOutEqualsRefitWithoutFoldOrCase) {
  TMyNaiveBayes nb;
  learnNb(nb);
  // Twice over: the first validation must leave the fold sums readable for the second.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // Each case is scored with its own fold's sums taken out and must match a model refitted
    // without that fold.
    for (int i = 0; i < 40; ++i)
      expectNb(nb, nb.ClassifyHoldOut(cls(kNbY[i]), row(kNbX[i], 12), kNbFold[i]),
               kNbFoldHoldOut[i], i);
    // Fold 0 leaves out only the case itself, which gives the leave-one-out reference rows.
    for (int i = 0; i < 40; ++i)
      expectNb(nb, nb.ClassifyHoldOut(cls(kNbY[i]), row(kNbX[i], 12), 0), kNbLeaveOneOut[i], i);
    // A plain classification in between does not change what validation scores.
    nb.Classify(row(kNbX[0], 12));
  }
  // NumberOfFolds is 4, so fold 5 has no sums and must throw rather than read past them.
  EXPECT_THROW(nb.ClassifyHoldOut(QStringLiteral("A"), row(kNbX[0], 12), 5), std::out_of_range);
}

TEST(NaiveBayes, TiesPriorsAndFloor) {
  TMyNaiveBayes nb(2);
  const double x[2] = {1, 1};
  // "b" is added before "a", yet "a" wins the tie below, so list order is not the order in which
  // examples were added.
  nb.AddExample(QStringLiteral("b"), x, 0);
  nb.AddExample(QStringLiteral("a"), x, 0);
  // Equal examples and counts: the first class in list order.
  EXPECT_EQ(nb.Classify(x), QStringLiteral("a"));
  nb.AddExample(QStringLiteral("B"), x, 0);  // same class as "b"
  EXPECT_EQ(nb.ClassCount(), 2);
  const double none[2] = {0, 0};
  // With an all-zero case every feature term is zero and only the prior counts: b has 2 examples
  // and a has 1, so b wins.
  EXPECT_EQ(nb.Classify(none), QStringLiteral("b"));  // more examples
  nb.UniformPrior = true;
  // With the uniform prior both scores are equal again, and the tie goes back to "a".
  EXPECT_EQ(nb.Classify(none), QStringLiteral("a"));
  // Scores at or below -100000 are never chosen.
  const double huge[2] = {1e9, 1e9};
  // Every smoothed share is below 1, so 1e9 units of each feature push every class under the
  // floor, and no class is returned.
  EXPECT_EQ(nb.Classify(huge), QString());
  // Leave one out of a class's single example leaves only the pseudo-counts.
  TMyNaiveBayes one(2);
  const double y[2] = {3, 0};
  one.AddExample(QStringLiteral("x"), y, 0);
  one.AddExample(QStringLiteral("z"), x, 0);
  one.UniformPrior = true;
  one.ClassifyHoldOut(QStringLiteral("x"), y, 0);
  // Class x without its case: log10(0.5 / 1) per unit of feature 0; class z: log10(1.5 / 3).
  EXPECT_NEAR(one.Stat(0).Score, std::log10(0.5) + 3 * std::log10(0.5), 1e-12);
  EXPECT_NEAR(one.Stat(1).Score, std::log10(0.5) + 3 * std::log10(1.5 / 3), 1e-12);
}

TEST(NaiveBayes, SectionRoundTripAfterDeactivation) {
  for (const QChar decimal : {QLatin1Char('.'), QLatin1Char(',')}) {
    SCOPED_TRACE(QString(decimal).toStdString());
    // The default locale is process-wide. Switching it to German tests that saving and loading do
    // not depend on the decimal sign.
    QLocale::setDefault(decimal == QLatin1Char(',') ? QLocale(QLocale::German) : QLocale::c());
    TMyNaiveBayes nb(12);
    for (int i = 0; i < 40; ++i) {
      double scaled[12];
      for (int j = 0; j < 12; ++j) scaled[j] = kNbX[i][j] * 1.25;
      nb.AddExample(cls(kNbY[i]), scaled, 0);
    }
    nb.SetActive(3, false);
    nb.SetActive(7, false);
    nb.UniformPrior = true;
    for (int c = 0; c < nb.ClassCount(); ++c)
      nb.Stat(c).Label = QStringLiteral("Label ") + nb.Classes.at(c);
    QStringList lines;
    nb.SaveToStrings(lines);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("[Naive bayes]"));
    EXPECT_EQ(lines[1], QStringLiteral("A\t14\tLabel A"));
    // The tab count reflects only the ten active features; features 3 and 7 are not written.
    EXPECT_EQ(lines[2].count(QLatin1Char('\t')), 10);
    EXPECT_EQ(lines[2].contains(decimal), true);

    // The loaded model has only ten features, so its queries must be packed without features 3 and
    // 7, as in the loop below.
    TMyNaiveBayes loaded(10);
    loaded.UniformPrior = true;
    // mid(1) drops the "[Naive bayes]" header, which LoadFromStrings is not given.
    loaded.LoadFromStrings(lines.mid(1));
    ASSERT_EQ(loaded.ClassCount(), 3);
    EXPECT_EQ(loaded.TotalExamples, 40);
    for (int i = 0; i < 40; ++i) {
      double full[12], packed[10];
      int k = 0;
      for (int j = 0; j < 12; ++j) {
        full[j] = kNbX[i][j];
        if (j != 3 && j != 7) packed[k++] = kNbX[i][j];
      }
      const QString a = nb.Classify(full);
      // The saved class lines carry the labels, so the loaded model answers with "Label " plus the
      // original class.
      EXPECT_EQ(loaded.Classify(packed), QStringLiteral("Label ") + a);
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(static_cast<double>(loaded.Stat(c).Probability),
                    static_cast<double>(nb.Stat(c).Probability), 1e-12);
    }
  }
  // The default locale is reset so that later tests do not run under the German locale.
  QLocale::setDefault(QLocale::c());
}

// --- k nearest neighbours --------------------------------------------------------------

void learnKnn(TKNN& knn) {
  knn.Reset(8);
  knn.NumberOfNeighbours = 5;
  for (int i = 0; i < 30; ++i)
    knn.AddExample(i + 1, 1 + i % 3, {}, cls(kKnnY[i]), row(kKnnX[i], 8));
}

TEST(KNearestNeighbours, VotesLikeKNeighborsClassifier) {
  TKNN knn;
  learnKnn(knn);
  ASSERT_EQ(knn.ClassesList.size(), 3);
  for (int q = 0; q < 6; ++q) {
    SCOPED_TRACE(q);
    EXPECT_EQ(knn.Classify(row(kKnnQ[q], 8)), cls(kKnnQueries[q].cls));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(knn.GetClassVotes(c), kKnnQueries[q].votes[c]);
  }
  // Leaving example i out removes its whole fold; the same on worker threads.
  std::vector<QString> serial(30), threaded(30);
  // GetClassVotes reads the votes of the last serial call on knn itself, so the check must follow
  // each call directly.
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    serial[static_cast<std::size_t>(i)] = knn.ClassifyLeaveOut(row(kKnnX[i], 8), i + 1);
    EXPECT_EQ(serial[static_cast<std::size_t>(i)], cls(kKnnLeaveOut[i].cls));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(knn.GetClassVotes(c), kKnnLeaveOut[i].votes[c]);
  }
  std::vector<std::thread> workers;
  for (int w = 0; w < 3; ++w)
    workers.emplace_back([&, w] {
      KnnQuery query;
      for (int i = w; i < 30; i += 3)
        threaded[static_cast<std::size_t>(i)] =
            knn.ClassifyLeaveOut(row(kKnnX[i], 8), i + 1, query);
    });
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(threaded, serial);
}

struct Example {
  const char* cls;
  std::vector<double> x;
};

TKNN handKnn(int k, const std::vector<Example>& examples) {
  // The feature count comes from the first example, so every case needs at least one example, all
  // of the same length.
  TKNN knn(static_cast<int>(examples.front().x.size()));
  knn.NumberOfNeighbours = k;
  int id = 1;
  // Each example's id is also its own fold, so leaving out id -1 in the loop below removes
  // nothing.
  for (const Example& e : examples) {
    knn.AddExample(id, id, {}, QString::fromLatin1(e.cls), e.x);
    ++id;
  }
  return knn;
}

TEST(KNearestNeighbours, HandCases) {
  struct Case {
    const char* name;
    int k;
    std::vector<Example> examples;
    std::vector<double> query;
    bool ordinal;
    const char* classify;  // Classify
    const char* leaveOut;  // ClassifyLeaveOut with nothing left out
  };
  const std::vector<Case> cases = {
      {"A B B gives B",
       3,
       {{"A", {1, 0}}, {"B", {1, 0.3}}, {"B", {1, 0.4}}},
       {1, 0},
       false,
       "B",
       "B"},
      {"equal similarities: first listed",
       2,
       {{"B", {1, 0}}, {"A", {1, 0}}},
       {1, 0},
       false,
       "A",
       "A"},
      {"2 against 2: larger similarity sum",
       4,
       {{"A", {1, 0}}, {"A", {0, 1}}, {"B", {1, 0.4}}, {"B", {1, 0.6}}},
       {1, 0.5},
       false,
       "B",
       "B"},
      {"no shared feature: empty, ordinal nearest 0",
       3,
       {{"1", {1, 0}}, {"3", {1, 0}}},
       {0, 1},
       false,
       "",
       "1"},
      {"ordinal: 2 x 1 and 4 gives 2",
       3,
       {{"1", {1, 0, 0}},
        {"1", {1, 0.1, 0}},
        {"4", {1, 0.2, 0}},
        {"2", {0, 0, 1}},
        {"3", {0, 0, 1}},
        {"5", {0, 0, 1}}},
       {1, 0, 0},
       true,
       "1",
       "2"},
      {"ordinal: k' = 2 still divides by k",
       3,
       {{"1", {0, 1, 0}}, {"4", {0, 1, 0.5}}, {"2", {1, 0, 0}}, {"3", {1, 0, 0}}, {"5", {1, 0, 0}}},
       {0, 1, 0},
       true,
       "1",
       "2"},
      {"ordinal: only 1 and 4",
       3,
       {{"1", {1, 0}}, {"1", {1, 0.1}}, {"4", {1, 0.2}}},
       {1, 0},
       true,
       "1",
       "1"},
      {"ordinal: classes not numbers keep the vote",
       3,
       {{"A", {1, 0}}, {"B", {1, 0.5}}},
       {0, 1},
       true,
       "B",
       "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds a fresh model; OrdinalRule is set only after the examples are in.
    TKNN knn = handKnn(c.k, c.examples);
    knn.OrdinalRule = c.ordinal;
    EXPECT_EQ(knn.Classify(c.query), QString::fromLatin1(c.classify));
    // Both methods are checked because the expected answers differ, for example "" against "1"
    // when no feature is shared.
    EXPECT_EQ(knn.ClassifyLeaveOut(c.query, -1), QString::fromLatin1(c.leaveOut));
  }
}

TEST(KNearestNeighbours, LetterCaseAndSectionRoundTrip) {
  TKNN merge(1);
  const double one[1] = {1};
  merge.AddExample(1, 1, {}, QStringLiteral("Yes"), one);
  merge.AddExample(2, 2, {}, QStringLiteral("yes"), one);
  // "Yes" and "yes" fall into one class.
  EXPECT_EQ(merge.ClassesList.size(), 1);

  for (const QChar decimal : {QLatin1Char('.'), QLatin1Char(',')}) {
    SCOPED_TRACE(QString(decimal).toStdString());
    QLocale::setDefault(decimal == QLatin1Char(',') ? QLocale(QLocale::German) : QLocale::c());
    TKNN knn;
    learnKnn(knn);
    knn.SetActive(2, false);
    knn.SetActive(5, false);
    QStringList lines;
    knn.SaveToStrings(lines);
    const qsizetype inverted = lines.indexOf(QStringLiteral("[INVERTED INDEX]"));
    ASSERT_EQ(inverted, 31);
    EXPECT_EQ(lines[0], QStringLiteral("[KNN INDEX]"));
    // TabField counts from 1: the first example line holds id 1 and class A.
    EXPECT_EQ(TabField(lines[1], 1), QStringLiteral("1"));
    EXPECT_EQ(TabField(lines[1], 2), QStringLiteral("A"));
    // Features renumbered over the six active ones.
    QStringList numbers;
    for (qsizetype i = inverted + 1; i < lines.size(); ++i)
      if (!lines[i].startsWith(QLatin1Char('\t'))) numbers << lines[i];
    EXPECT_EQ(numbers, QStringList({"0", "1", "2", "3", "4", "5"}));

    TKNN loaded(6);
    loaded.LoadInvertedIndex(lines.mid(inverted + 1));
    // mid(1, inverted - 1) takes exactly the 30 example lines between the two headers.
    loaded.LoadExamples(lines.mid(1, inverted - 1));
    loaded.NumberOfNeighbours = 5;
    ASSERT_EQ(loaded.FeatureCount, 6);
    for (int q = 0; q < 6; ++q) {
      double packed[6];
      int k = 0;
      for (int j = 0; j < 8; ++j)
        if (j != 2 && j != 5) packed[k++] = kKnnQ[q][j];
      EXPECT_EQ(loaded.Classify(packed), knn.Classify(row(kKnnQ[q], 8)));
      for (int c = 0; c < 3; ++c) EXPECT_EQ(loaded.GetClassVotes(c), knn.GetClassVotes(c));
    }
  }
  QLocale::setDefault(QLocale::c());
  TKNN bad;
  // A posting whose id field is not a number must make loading throw.
  EXPECT_THROW(bad.LoadInvertedIndex({QStringLiteral("0"), QStringLiteral("\tx\t1")}),
               std::runtime_error);
}

TEST(ClassifierText, FieldsAndNumbersEitherSeparator) {
  EXPECT_EQ(TabField(QStringLiteral("a\tb\tc"), 3), QStringLiteral("c"));
  EXPECT_EQ(TabField(QStringLiteral("a\tb"), 3), QString());
  // 0.1 + 0.2 is slightly above 0.3 in double precision, but 15 significant digits round it to
  // "0,3" with the comma requested here.
  EXPECT_EQ(ModelNumberText(0.1 + 0.2, QLatin1Char(',')), QStringLiteral("0,3"));
  // 1/3 shows how far this goes: 15 significant digits, then the output stops.
  EXPECT_EQ(ModelNumberText(1.0 / 3, QLatin1Char('.')), QStringLiteral("0.333333333333333"));
  // Either decimal sign is accepted, whichever one is passed.
  EXPECT_DOUBLE_EQ(ReadModelNumber(QStringLiteral("1,5"), QLatin1Char('.')), 1.5);
  EXPECT_DOUBLE_EQ(ReadModelNumber(QStringLiteral("1.5"), QLatin1Char(',')), 1.5);
  // When both signs occur, the comma before the point is read as grouping, giving 1234.5.
  EXPECT_DOUBLE_EQ(ReadModelNumber(QStringLiteral("1,234.5"), QLatin1Char(',')), 1234.5);
  // Text that is not a number reads as 0.
  EXPECT_DOUBLE_EQ(ReadModelNumber(QStringLiteral("abc"), QLatin1Char('.')), 0.0);
}

}  // namespace
}  // namespace vx
