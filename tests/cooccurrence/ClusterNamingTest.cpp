// Cluster names on a fake engine and record set (counts worked by hand), and the
// pair list of the statistics page.
#include <gtest/gtest.h>

#include <QMap>

#include "cooccurrence/ClusterCharts.h"
#include "cooccurrence/ClusterNaming.h"
#include "cooccurrence/CooccurrenceMatrix.h"

namespace vx {
namespace {

constexpr QChar kClusterNamingUnit(31);

QString cluster(const QStringList& items) {
  return kClusterNamingUnit + items.join(kClusterNamingUnit) + kClusterNamingUnit;
}

struct FakeCorpus {
  QMap<QString, QStringList> keys;  // item -> its paragraph keys
  QMap<int, QString> texts;
  QList<int> read;
  ClusterNameSource source() {
    ClusterNameSource s;
    s.unitKeys = [this](const QString& item, QChar unit) {
      EXPECT_EQ(unit, u'P');
      return keys.value(item);
    };
    s.recordText = [this](int record) {
      read << record;
      return texts.value(record);
    };
    return s;
  }
  // Units "r-1-1-1" holding the items.
  void unit(int record, const QStringList& items) {
    for (const QString& item : items) keys[item] << QStringLiteral("%1-1-1-1").arg(record);
  }
};

TEST(ClusterName, CentralItemsInOneTwoAndThreeParts) {
  {
    FakeCorpus c;
    EXPECT_EQ(FindClusterName(cluster({"ALONE"}), kSameParagraph, c.source()), "ALONE");
    // No shared unit: every total is 0 and the first item names the cluster.
    c.unit(1, {"B1"});
    c.unit(2, {"A1"});
    EXPECT_EQ(FindClusterName(cluster({"B1", "A1"}), kSameParagraph, c.source()), "A1");
  }
  {
    // A1 is in every unit: one part.
    FakeCorpus c;
    for (int r = 1; r <= 4; ++r) c.unit(r, {"A1", r % 2 ? "B1" : "C1"});
    EXPECT_EQ(FindClusterName(cluster({"C1", "B1", "A1"}), kSameParagraph, c.source()), "A1");
  }
  {
    // After A1, 2 of 6 units are uncovered (> 20 %): a second name; 2 are not
    // above 40 %, so no third. B1 keeps its counts with the chosen A1.
    FakeCorpus c;
    for (int r = 1; r <= 4; ++r) c.unit(r, {"A1", "B1"});
    for (int r = 5; r <= 6; ++r) c.unit(r, {"C1", "D1"});
    EXPECT_EQ(FindClusterName(cluster({"A1", "B1", "C1", "D1"}), kSameParagraph, c.source()),
              "A1; B1");
  }
  {
    // Three pairs of two units: 4 of 6 stay uncovered after two names (> 40 %).
    FakeCorpus c;
    c.unit(1, {"A1", "B1"});
    c.unit(2, {"A1", "B1"});
    c.unit(3, {"C1", "D1"});
    c.unit(4, {"C1", "D1"});
    c.unit(5, {"E1", "F1"});
    c.unit(6, {"E1", "F1"});
    EXPECT_EQ(
        FindClusterName(cluster({"A1", "B1", "C1", "D1", "E1", "F1"}), kSameParagraph, c.source()),
        "A1; B1; C1");
  }
}

TEST(ClusterName, JoiningPhraseFoundAfterMoreThanTwoRecords) {
  const QString phrase = QStringLiteral("Social in the media. ");
  FakeCorpus c;
  for (int r = 1; r <= 4; ++r) c.unit(r, {"MEDIA", "SOCIAL"});
  c.texts = {
      {1, phrase.repeated(30)}, {2, phrase.repeated(10)}, {3, phrase.repeated(4)}, {4, phrase}};
  // The 15th sighting comes with the third record read (the first unit is skipped).
  EXPECT_EQ(FindClusterName(cluster({"SOCIAL", "MEDIA"}), kSameParagraph, c.source()),
            "SOCIAL IN THE MEDIA");
  EXPECT_EQ(c.read, QList<int>({2, 3, 4}));

  // Twenty sightings in one record are not enough, and the phrase is too long to
  // be taken as the most frequent candidate: the central item names the cluster.
  c.texts = {{2, phrase.repeated(20)}};
  c.read.clear();
  EXPECT_EQ(FindClusterName(cluster({"SOCIAL", "MEDIA"}), kSameParagraph, c.source()), "MEDIA");
  // A short phrase seen more than 4 times is taken.
  c.texts = {{2, QStringLiteral("social media ").repeated(5)}};
  EXPECT_EQ(FindClusterName(cluster({"SOCIAL", "MEDIA"}), kSameParagraph, c.source()),
            "SOCIAL MEDIA");
  // Only whole words count.
  c.texts = {{2, QStringLiteral("social medias ").repeated(20)}};
  EXPECT_EQ(FindClusterName(cluster({"SOCIAL", "MEDIA"}), kSameParagraph, c.source()), "MEDIA");
}

TEST(ClusterName, UnitLetterOfTheOccurrence) {
  EXPECT_EQ(OccurrenceUnitLetter(kSameCase), u'R');
  EXPECT_EQ(OccurrenceUnitLetter(kSameDocument), u'D');
  EXPECT_EQ(OccurrenceUnitLetter(kSameParagraph), u'P');
  EXPECT_EQ(OccurrenceUnitLetter(kSameSentence), u'S');
  EXPECT_EQ(OccurrenceUnitLetter(kWindowOfWords), u'S');
}

TEST(PairList, MinimumZeroListsEveryPairAndRaisingKeepsTheRest) {
  const QStringList names = {"A", "B", "C"};
  TCrossArray t(10);
  const auto set = [&](int i, int j, int count, float value) {
    t[PairIndex(i, j, 3)] = {count, value};
    t[PairIndex(j, i, 3)] = {count, value};
  };
  set(1, 2, 4, 0.5f);
  set(1, 3, 0, 0.0f);
  set(2, 3, 4, 0.25f);
  std::vector<PairFrequency> pairs = PairFrequencies(names, t, 0);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].first + pairs[0].second, "AB");
  EXPECT_EQ(pairs[1].first + pairs[1].second, "BC");
  EXPECT_EQ(pairs[2].count, 0);
  RaisePairMinimum(pairs, 1);
  EXPECT_EQ(pairs.size(), 2u);
  RaisePairMinimum(pairs, 5);
  EXPECT_TRUE(pairs.empty());
  EXPECT_EQ(PairFrequencies(names, t, 4).size(), 2u);
  EXPECT_EQ(PairSimilarityTitle(1), "JACCARD");
  EXPECT_EQ(PairSimilarityTitle(4), "COSINE");
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Counts per value worked by hand; a value without cases gives 0, not an error.
TEST(ClusterCharts, FourStatisticsPerValue) {
  const std::vector<ValueCases> values = {
      {"A", 300, 3, {1, 2, 3}}, {"B", 100, 2, {4, 5}}, {"C", 0, 0, {}}};
  const auto f = CountItemFrequenciesByValue({{1, 2}, {1, 1}, {2, 1}, {4, 5}, {9, 3}}, values);
  ASSERT_EQ(f.size(), 3u);
  const double expected[3][4] = {
      {2, 200.0 / 3, 4, 4.0 / 300 * 10000}, {1, 50, 5, 500}, {0, 0, 0, 0}};
  for (int v = 0; v < 3; ++v)
    for (int s = 0; s < 4; ++s)
      EXPECT_NEAR(ClusterChartValue(f[v], s), expected[v][s], 1e-9) << v << " " << s;
  EXPECT_EQ(ClusterChartStatistics().value(3), "Rate per 10,000 words");
}

TEST(ClusterCharts, LabelsAboveThirtyCharactersAreCut) {
  QStringList longLabels;
  const QString thirty = QString(30, u'x');
  EXPECT_EQ(ShortChartLabel(thirty, &longLabels), thirty);
  EXPECT_TRUE(longLabels.isEmpty());
  const QString thirtyOne = QString(30, u'x') + u'y';
  EXPECT_EQ(ShortChartLabel(thirtyOne, &longLabels), QString(27, u'x') + "...");
  EXPECT_EQ(longLabels, QStringList({QString(27, u'x') + "...\t" + thirtyOne}));
}

}  // namespace
}  // namespace vx
