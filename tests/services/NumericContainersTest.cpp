/*
 * Tests the numeric containers: one-dimensional arrays of doubles, ints, long ints and pointers,
 * and a two-dimensional matrix. Elements are addressed from 1, data() exposes the zero-based
 * storage, and new containers hold zeros or nulls. QuickSortLoc sorts the values in place and
 * fills a second array with the zero-based original position of each sorted value. Assign copies
 * element by element and throws when the target is too small.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "services/KCSdyn.h"

using namespace vx;

TEST(NumericContainers, StartAtZeroAndCountFromOne) {
  THugeDoubleArray d(4);
  THugeIntArray i(3);
  THugeLongIntArray l(2);
  THugePointerArray p(2);
  T2dMatrix m(2, 3);
  EXPECT_EQ(d.NumElem, 4);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(d.GetDat(k), 0.0);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(i.GetDat(k), 0);
  EXPECT_EQ(l.GetDat(2), 0);
  EXPECT_EQ(p.GetDat(1), nullptr);
  EXPECT_EQ(m.NumVars(), 2);
  EXPECT_EQ(m.NumCases(), 3);
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(m.GetVal(r, c), 0.0);

  d.SetDat(4, 2.5);
  // SetDat(4) lands in data()[3], because element k is stored at index k - 1.
  EXPECT_EQ(d.data()[3], 2.5);
  m.SetVal(2, 3, -1);
  EXPECT_EQ(m.GetVal(2, 3), -1);
  EXPECT_EQ(m.GetVal(1, 3), 0);
  EXPECT_EQ(THugeDoubleArray(0).NumElem, 0);
}

TEST(NumericContainers, QuickSortLocExamples) {
  struct Row {
    std::vector<double> values;
    std::vector<double> sorted;
    std::vector<int> loc;
  };
  const Row rows[] = {
      {{3, 1, 2}, {1, 2, 3}, {1, 2, 0}},
      {{5}, {5}, {0}},
      {{}, {}, {}},
      // Longer than seven: partitioning with the median of three.
      {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {{0.5, -2, 10, 3, 3.5, -7, 1e9, 0, 2, 8, -1},
       {-7, -2, -1, 0, 0.5, 2, 3, 3.5, 8, 10, 1e9},
       {5, 1, 10, 7, 0, 8, 3, 4, 9, 2, 6}},
  };
  for (const Row& row : rows) {
    const int n = int(row.values.size());
    THugeDoubleArray v(n);
    THugeLongIntArray loc(n);
    for (int k = 0; k < n; ++k) v.SetDat(k + 1, row.values[k]);
    v.QuickSortLoc(loc);
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(v.GetDat(k + 1), row.sorted[k]) << k;
      EXPECT_EQ(loc.GetDat(k + 1), row.loc[k]) << k;
    }
  }
}

TEST(NumericContainers, QuickSortLocAgreesWithStdSortOnRepeatedValues) {
  // A fresh random seed is drawn each run, and the trace prints it so that a failing run can be
  // repeated.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  for (int n : {8, 9, 50, 1000, 20000}) {
    // Range 3 gives many equal values and range 1000000 gives few. Ties may land in any order, so
    // positions are checked only as a permutation that points at equal values.
    for (int range : {3, 1000000}) {
      std::vector<double> values(n);
      for (double& x : values) x = double(rng() % range) / 4;
      THugeDoubleArray v(n);
      THugeLongIntArray loc(n);
      for (int k = 0; k < n; ++k) v.SetDat(k + 1, values[k]);
      v.QuickSortLoc(loc);
      std::vector<double> expected = values;
      std::sort(expected.begin(), expected.end());
      std::vector<bool> seen(n, false);
      for (int k = 0; k < n; ++k) {
        ASSERT_EQ(v.GetDat(k + 1), expected[k]);
        const int from = loc.GetDat(k + 1);
        // Each position must be in range and used only once.
        ASSERT_TRUE(from >= 0 && from < n && !seen[from]);
        seen[from] = true;
        ASSERT_EQ(values[from], v.GetDat(k + 1));
      }
    }
  }
}

// NaN values break the comparisons the partition relies on; the sort must stay
// inside the vector and keep loc a permutation.
TEST(NumericContainers, QuickSortLocSurvivesNaN) {
  const int n = 200;
  THugeDoubleArray v(n);
  THugeLongIntArray loc(n);
  for (int k = 1; k <= n; ++k) v.SetDat(k, k % 3 == 0 ? std::nan("") : double((k * 37) % 101));
  v.QuickSortLoc(loc);
  std::vector<bool> seen(n, false);
  for (int k = 1; k <= n; ++k) {
    const int from = loc.GetDat(k);
    ASSERT_TRUE(from >= 0 && from < n && !seen[from]);
    seen[from] = true;
  }
}

TEST(NumericContainers, AssignCopiesIndependently) {
  THugeDoubleArray a(3), b(3);
  for (int k = 1; k <= 3; ++k) a.SetDat(k, k * 1.5);
  b.Assign(a);
  a.SetDat(1, 99);
  EXPECT_EQ(b.GetDat(1), 1.5);
  EXPECT_EQ(b.GetDat(3), 4.5);
  THugeDoubleArray shorter(2);
  EXPECT_THROW(b.Assign(shorter), std::runtime_error);

  T2dMatrix m(2, 2), big(3, 4);
  m.SetVal(1, 2, 7);
  m.SetVal(2, 1, -3);
  big.SetVal(3, 4, 5);
  // Assigning a smaller matrix into a bigger one overwrites only the cells with the same indices.
  big.Assign(m);
  m.SetVal(1, 2, 0);
  EXPECT_EQ(big.GetVal(1, 2), 7);
  EXPECT_EQ(big.GetVal(2, 1), -3);
  EXPECT_EQ(big.GetVal(3, 4), 5);  // outside the source: unchanged
  // A bigger source assigned into a smaller target throws.
  EXPECT_THROW(m.Assign(big), std::runtime_error);
  EXPECT_FALSE(big.Similarity());
  big.SetSimilarity(true);
  EXPECT_TRUE(big.Similarity());
}
