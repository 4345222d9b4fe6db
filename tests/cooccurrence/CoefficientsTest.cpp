// Pair coefficients and the pair table file. Expected values: the SciPy /
// scikit-learn script coefficients_expected.py beside this file.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <limits>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "cooccurrence/Coefficients.h"
#include "cooccurrence/CrossArray.h"

namespace vx {
namespace {

// NaN marks a measure with no defined value; expectNear then accepts only a NaN result. For Yule's
// Q on (0, 0, 0, 10) and (0, 0, 5, 5), both ad and bc are 0, so the quotient is 0 / 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Row {
  double a, b, c, d;
  // `phi` is checked against both the adjusted-phi code and PhiCoefficient. `chiPhi` loses the
  // sign, as the second row shows: phi -1, chiPhi 1.
  double jaccard, dice, phi, chiPhi, inclusion, association, smoothedPmi, normalizedPmi, yulesQ;
};

// Output of coefficients_expected.py.
const Row kRows[] = {
    {10, 0, 0, 10, 1.0, 1.0, 1.0, 1.0, 0.0, 1.0, 0.5978370007556204, 1.0, 1.0},
    {0, 10, 10, 0, 0.0, 0.0, -1.0, 1.0, 0.0, 0.0, -1.8000582720427503, 0.0, -1.0},
    {5, 3, 2, 10, 0.5, 0.6666666666666667, 0.47075654176200415, 0.47075654176200427, 0.0,
     0.44642857142857145, 0.5108256237659905, 0.4182506338585603, 0.7857142857142857},
    {0, 4, 6, 10, 0.0, 0.0, -0.3273268353539886, 0.3273268353539886, 0.0, 0.0, -0.5596157879354225,
     0.0, -1.0},
    {3, 2, 1, 0, 0.5, 0.6666666666666667, -0.31622776601683794, 0.31622776601683794, 0.75, 0.45,
     -0.22314355131420985, -0.15200309344505014, -1.0},
    {4, 4, 4, 4, 0.33333333333333337, 0.5, 0.0, 0.0, 0.0, 0.25, -0.012422519998557209, 0.0, 0.0},
    {12, 1, 30, 7, 0.2790697674418605, 0.4363636363636364, 0.13432337117109608, 0.13432337117109608,
     0.0, 0.26373626373626374, 0.07671491758086184, 0.06608478635852877, 0.47368421052631576},
    {0, 0, 0, 10, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 2.3025850929940455, 0.0, kNaN},
    {0, 0, 5, 5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.5108256237659907, 0.0, kNaN},
    {40000, 10001, 20000, 30000, 0.5714204082798817, 0.7272661157625839, 0.4082309403031726,
     0.4082309403031726, 0.0, 0.5333226668799957, 0.2876604063614857, 0.31394940832262147,
     0.7142612248396452},
};

// NaN never compares equal, so it gets its own branch. Other values must lie within an absolute
// 1e-9. The trace names the measure and the table in any failure.
void expectNear(double expected, double actual, const char* what, const Row& r) {
  SCOPED_TRACE(testing::Message() << what << " of (" << r.a << ", " << r.b << ", " << r.c << ", "
                                  << r.d << ")");
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(actual));
  else
    EXPECT_NEAR(expected, actual, 1e-9);
}

// Each measure is reached through CoefficientSimilarity and, where one exists, through its own
// function, and both must give the same expected value.
TEST(Coefficients, EveryMeasureOnTheTable) {
  // Collects the messages the calculations show; the next test reads them back with
  // texts("message").
  test::ScopedInteraction script;
  for (const Row& r : kRows) {
    const double n = r.a + r.b + r.c + r.d;
    // The two trailing arguments show up only in the diagnostic text a failing Jaccard shows, as
    // the next test checks.
    expectNear(r.jaccard, CoefficientSimilarity(kJaccard, r.a, r.b, r.c, r.d, 1, 2), "Jaccard", r);
    expectNear(r.dice, CoefficientSimilarity(kDice, r.a, r.b, r.c, r.d), "Dice", r);
    expectNear(r.phi, CoefficientSimilarity(kAdjustedPhi, r.a, r.b, r.c, r.d), "phi", r);
    expectNear(r.phi, PhiCoefficient(r.a, r.b, r.c, r.d), "PhiCoefficient", r);
    expectNear(r.chiPhi, PhiFromChiSquare(r.a, r.b, r.c, r.d), "PhiFromChiSquare", r);
    expectNear(r.inclusion, CoefficientSimilarity(kInclusion, r.a, r.b, r.c, r.d), "inclusion", r);
    expectNear(r.association, CoefficientSimilarity(kAssociationStrength, r.a, r.b, r.c, r.d),
               "association", r);
    expectNear(r.smoothedPmi, CoefficientSimilarity(kPmi, r.a, r.b, r.c, r.d), "PMI", r);
    expectNear(r.smoothedPmi, SmoothedPMI(r.a, r.a + r.b, r.a + r.c, n), "SmoothedPMI", r);
    expectNear(r.normalizedPmi, NormalizedPMI(r.a, r.a + r.b, r.a + r.c, n), "NormalizedPMI", r);
    expectNear(r.yulesQ, YulesQ(r.a, r.b, r.c, r.d), "YulesQ", r);
  }
}

// Both calls fail on their inputs and return 0. Each shows one message, in call order, holding the
// arguments it was given.
TEST(Coefficients, FailuresShowTheirDiagnosticsAndGiveTheFallback) {
  test::ScopedInteraction script;
  EXPECT_EQ(CoefficientSimilarity(kJaccard, 0, 0, 0, 10, 3, 7), 0.0);
  EXPECT_EQ(PhiFromChiSquare(0, 0, 5, 2.5), 0.0);
  const QStringList messages = script->texts("message");
  ASSERT_EQ(messages.size(), 2);
  EXPECT_EQ(messages[0], "3  7");
  EXPECT_EQ(messages[1], "0 0 5 2.5");

  // pxy = 1: the divisor -ln pxy is 0.
  EXPECT_EQ(NormalizedPMI(20, 20, 20, 20), 1.0);
  // A below its expected count never gives a negative inclusion index.
  EXPECT_EQ(CoefficientSimilarity(kInclusion, 1, 9, 9, 1), 0.0);
  // The cosine is the root of the engine's squared cosine.
  EXPECT_DOUBLE_EQ(CosineSimilarity(0.25), 0.5);
  // A zero squared cosine gives zero rather than a failure.
  EXPECT_EQ(CosineSimilarity(0), 0.0);
}

// The list has one entry per measure code. Codes start at 1, so code k is entry k - 1.
TEST(Coefficients, OptionTextsInCodeOrder) {
  const QStringList texts = CoefficientTexts();
  ASSERT_EQ(texts.size(), 7);
  EXPECT_EQ(texts[kCosine - 1], "Cosine theta (frequency)");
  EXPECT_EQ(texts[kPmi - 1], "Pointwise Mutual Information (PMI)");
}

TEST(PairTable, RoundTripAndTruncation) {
  const QString folder = test::freshFolder("pairs");
  const QString file = folder + "/CROSSDAT.2";
  // Width 2 gives 2 * 2 + 1 = 5 elements, and PairIndex(i, j, 2) picks the element of pair (i, j).
  TCrossArray table(2 * 2 + 1);
  table[PairIndex(1, 2, 2)] = {3, 0.5f};
  table[PairIndex(2, 1, 2)] = {3, -0.25f};
  WriteCrossArray(file, table);
  const QByteArray bytes = test::readAll(file);
  // A four-byte header matching the element count 5, then 8 bytes per element: a count, then a
  // float.
  ASSERT_EQ(bytes.size(), 4 + 5 * 8);
  EXPECT_EQ(bytes.left(4), QByteArray("\x05\x00\x00\x00", 4));
  // Element 2 = pair (1, 2): Count 3, then 0.5f little-endian.
  EXPECT_EQ(bytes.mid(4 + 2 * 8, 8), QByteArray("\x03\x00\x00\x00\x00\x00\x00\x3f", 8));

  // `back` starts empty and takes the file's element count.
  TCrossArray back;
  ReadCrossArray(file, back);
  ASSERT_EQ(back.size(), 5u);
  EXPECT_EQ(back[PairIndex(2, 1, 2)].Value, -0.25f);

  // The writer row by row gives the same bytes.
  {
    // The row buffer holds `width` entries, indexed j - 1. The byte comparison shows the writer
    // produces the header and the leading element itself. The scope closes before the comparison.
    CrossArrayWriter writer(folder + "/rows", 2);
    for (int i = 1; i <= 2; ++i) {
      for (int j = 1; j <= 2; ++j) writer.row()[j - 1] = table[PairIndex(i, j, 2)];
      writer.writeRow();
    }
    writer.finish();
  }
  EXPECT_EQ(test::readAll(folder + "/rows"), bytes);

  // An empty table is a header of zeros alone, and reading it back gives an empty table.
  WriteCrossArray(folder + "/empty", {});
  EXPECT_EQ(test::readAll(folder + "/empty"), QByteArray(4, '\0'));
  ReadCrossArray(folder + "/empty", back);
  EXPECT_TRUE(back.empty());

  // A file 3 bytes short of its header's count throws, like a file that does not exist.
  test::writeAll(folder + "/short", bytes.left(bytes.size() - 3));
  EXPECT_THROW(ReadCrossArray(folder + "/short", back), WorkFileError);
  EXPECT_THROW(ReadCrossArray(folder + "/missing", back), WorkFileError);
}

// The loaded table is shared state, so it is cleared at the end for later tests.
TEST(PairTable, AdjustedPhiMapping) {
  LoadedPairTable& loaded = loadedPairTable();
  loaded.width = 2;
  loaded.table.assign(5, {});
  const float values[] = {-1.0f, 0.0f, 0.25f, 1.0f};
  const double mapped[] = {0.0, 0.5, 0.75, 1.0};
  // k + 1 fills elements 1 to 4, read back as pairs (1, 1), (1, 2), (2, 1), (2, 2). With the
  // mapping on, -1, 0, 0.25 and 1 come back as 0, 0.5, 0.75 and 1.
  for (int k = 0; k < 4; ++k) loaded.table[k + 1].Value = values[k];
  AdjustedPhiMapping() = true;
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(GetPairSimilarity(1 + k / 2, 1 + k % 2), mapped[k]);
  // With the mapping off, the stored 0.25 of pair (2, 1) comes back unchanged.
  AdjustedPhiMapping() = false;
  EXPECT_DOUBLE_EQ(GetPairSimilarity(2, 1), 0.25);
  loaded.clear();
}

}  // namespace
}  // namespace vx
