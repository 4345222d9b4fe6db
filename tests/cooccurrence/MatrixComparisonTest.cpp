// Two co-occurrence matrices compared: the matrix file written and read back, bad
// files refused with both matrices untouched, the item, pair and company statistics,
// the axis bounds. Chi-square, phi and p: matrix_comparison_expected.py beside this
// file (SciPy); the rest by hand.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cooccurrence/MatrixComparison.h"
#include "platform/Zip.h"
#include "services/SystemServices.h"

namespace vx {
namespace {

// Items s, w1..w4 (group 1) and s, w1..w3 (group 2) of the script.
TMatrixType Group1() {
  TMatrixType m;
  SetMatrixItems(m, {"s", "w1", "w2", "w3", "w4"});
  const int diag[] = {40, 30, 20, 25, 10};
  // Each diagonal cell and its Freq entry get the same count, and ExpectSame later compares both,
  // so the two must stay equal.
  for (int i = 0; i < 5; ++i) m.at(i, i) = m.Freq[i] = diag[i];
  // Every pair is written to both cells, keeping the matrix symmetric whichever order a test reads
  // it in.
  auto set = [&](int i, int j, quint32 v) { m.at(i, j) = m.at(j, i) = v; };
  set(0, 1, 20), set(0, 2, 5), set(0, 3, 10), set(0, 4, 4), set(1, 2, 3), set(1, 3, 6),
      set(2, 3, 2);
  // TotWords is the base for the rates: w1 gives 30 / 2000 × 10,000 = 150 per ten thousand.
  m.TotWords = 2000;
  m.SLabel = "G1";
  return m;
}

// Group2 has no w4, so every comparison below sees w4 in group 1 only; with 4000 words, w1's rate
// is 20 / 4000 × 10,000 = 50.
TMatrixType Group2() {
  TMatrixType m;
  SetMatrixItems(m, {"s", "w1", "w2", "w3"});
  const int diag[] = {50, 20, 30, 25};
  for (int i = 0; i < 4; ++i) m.at(i, i) = m.Freq[i] = diag[i];
  auto set = [&](int i, int j, quint32 v) { m.at(i, j) = m.at(j, i) = v; };
  set(0, 1, 10), set(0, 2, 25), set(0, 3, 13), set(1, 2, 4), set(1, 3, 5), set(2, 3, 7);
  m.TotWords = 4000;
  m.SLabel = "G2";
  return m;
}

// strLevel is not among the compared fields, so the round trip checks it on its own.
void ExpectSame(const TMatrixType& x, const TMatrixType& y) {
  EXPECT_EQ(x.TotWords, y.TotWords);
  EXPECT_EQ(x.Dimension, y.Dimension);
  EXPECT_EQ(x.WordList, y.WordList);
  EXPECT_EQ(x.Freq, y.Freq);
  EXPECT_EQ(x.Data, y.Data);
  EXPECT_EQ(x.SLabel, y.SLabel);
  EXPECT_EQ(x.WDict, y.WDict);
}

// The bytes go to a temporary file and are zipped under any member name, so tests choose the
// member's name and case apart from the archive name. The temporary directory is removed after the
// archive is written.
void WriteArchive(const QString& archive, const QString& member, const QByteArray& bytes) {
  QTemporaryDir dir;
  QFile f(dir.filePath("member"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  WriteZipArchive(archive, {{member, f.fileName()}});
}

TEST(MatrixFile, RoundTripKeepsItemsCountsAndLabel) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TMatrixType m;
  // Items with a tab, quotes at the edges and inside, and non-ASCII letters exercise the quoting
  // of the item line.
  SetMatrixItems(m, {"plain", "tab\there", "say \"hi\"", "\"quoted\"", "été"});
  for (int i = 0; i < 5; ++i) m.at(i, i) = m.Freq[i] = 10 + i;
  m.at(1, 0) = m.at(0, 1) = 3;
  m.at(4, 2) = m.at(2, 4) = 7;  // the other cells stay 0
  m.TotWords = 12345;
  m.strLevel = "P";

  // The text is split on '\n' alone, so each line keeps the trailing '\r' of its CRLF ending.
  const QByteArray text = MatrixFileText(m);
  const QList<QByteArray> lines = text.split('\n');
  // The header holds total words, dimension and the level letter, separated by tabs.
  EXPECT_EQ(lines[0], "12345\t5\tP\r");
  // Fields with a tab or a quote are wrapped in quotes and their inner quotes doubled; "plain" and
  // "été" stay bare.
  EXPECT_EQ(lines[1], QString("plain\t\"tab\there\"\t\"say \"\"hi\"\"\"\t\"\"\"quoted\"\"\"\t"
                              "été\r")
                          .toUtf8());
  // From the fourth line on, row i holds the lower triangle through the diagonal, i + 1 cells: row
  // 0 is just 10, row 1 is 3 and 11.
  EXPECT_EQ(lines[3], "10\r");
  EXPECT_EQ(lines[4], "3\t11\r");
  EXPECT_EQ(lines[5], "\t\t12\r");  // zero cells are empty fields
  // Row 4 has cells (4,0) to (4,4): 0, 0, 7, 0, 14, with the zeros as empty fields.
  EXPECT_EQ(lines[7], "\t\t7\t\t14\r");

  // The file name has a space and sits in a subdirectory; its base name becomes the label on
  // loading.
  const QString file = dir.filePath("sub/Study 2012.vmtx");
  QDir().mkpath(dir.filePath("sub"));
  bool modelAsked = false;
  // The callback is handed a path for a model file and writes it, so the archive then holds two
  // members.
  MatrixSaveToFile(m, file, [&](const QString& model) {
    modelAsked = true;
    QFile f(model);
    return f.open(QIODevice::WriteOnly) && f.write("model") == 5;
  });
  EXPECT_TRUE(modelAsked);
  EXPECT_EQ(ZipMemberNames(file).size(), 2);

  TMatrixType back;
  LoadMatrixFile(back, file);
  // The loaded label comes from the file's base name, so m is given the same label before the
  // comparison.
  m.SLabel = "Study 2012";
  ExpectSame(back, m);
  EXPECT_EQ(back.strLevel, "P");
  EXPECT_EQ(back.indexOf("tab\there"), 1);

  // Saving again into the same archive replaces the matrix.
  m.TotWords = 1;
  // Saving again without a callback still leaves two members, so the matrix member is replaced
  // rather than added.
  MatrixSaveToFile(m, file);
  LoadMatrixFile(back, file);
  EXPECT_EQ(back.TotWords, 1);
  EXPECT_EQ(ZipMemberNames(file).size(), 2);
}

// The member "Matrix.DAT" is found despite its case, and a header of two fields leaves strLevel
// empty. The frequencies are 3 and 4; rows "3" and "1 4" give the off-diagonal 1 in both cells.
TEST(MatrixFile, MemberNameInAnyCaseAndNoThirdField) {
  QTemporaryDir dir;
  const QString file = dir.filePath("old.vmtx");
  WriteArchive(file, "Matrix.DAT", "7\t2\r\na\tb\r\n3\t4\r\n3\r\n1\t4\r\n");
  TMatrixType m;
  LoadMatrixFile(m, file);
  EXPECT_EQ(m.TotWords, 7);
  EXPECT_EQ(m.WordList, QStringList({"a", "b"}));
  EXPECT_EQ(m.at(0, 1), 1u);
  EXPECT_EQ(m.at(1, 0), 1u);
  EXPECT_EQ(m.strLevel, "");
  EXPECT_EQ(m.SLabel, "old");
}

TEST(MatrixFile, BadFilesLeaveBothMatricesUnchanged) {
  struct Case {
    const char* name;
    const char* member;  // nullptr: not a zip at all
    QByteArray text;
    const char* message;  // part of the error
  };
  const Case cases[] = {
      {"not a zip", nullptr, "7\t2\r\n", "not a matrix file"},
      {"no member", "other.txt", "7\t2\r\n", "not a matrix file"},
      {"empty member", "matrix.dat", "", "line 1"},
      {"dimension above limit", "matrix.dat", "7\t7001\r\n", "line 1"},
      {"negative dimension", "matrix.dat", "7\t-2\r\na\r\n", "line 1"},
      {"zero dimension", "matrix.dat", "7\t0\r\n\r\n\r\n", "line 1"},
      {"non-numeric words", "matrix.dat", "x7\t2\r\na\tb\r\n1\t1\r\n1\r\n0\t1\r\n", "line 1"},
      {"non-numeric dimension", "matrix.dat", "7\t2.0\r\na\tb\r\n1\t1\r\n1\r\n0\t1\r\n", "line 1"},
      {"fewer items", "matrix.dat", "7\t3\r\na\tb\r\n1\t1\t1\r\n", "line 2"},
      {"more items", "matrix.dat", "7\t1\r\na\tb\r\n1\r\n1\r\n", "line 2"},
      {"open quote", "matrix.dat", "7\t2\r\na\t\"b\r\n1\t1\r\n", "line 2"},
      {"fewer frequencies", "matrix.dat", "7\t2\r\na\tb\r\n1\r\n1\r\n0\t1\r\n", "line 3"},
      {"non-numeric frequency", "matrix.dat", "7\t2\r\na\tb\r\n1\tx\r\n1\r\n0\t1\r\n", "line 3"},
      {"row too long", "matrix.dat", "7\t2\r\na\tb\r\n1\t1\r\n1\t5\r\n0\t1\r\n", "line 4"},
      {"last row too long", "matrix.dat", "7\t2\r\na\tb\r\n1\t1\r\n1\r\n0\t1\t9\r\n", "line 5"},
      {"rows missing", "matrix.dat", "7\t2\r\na\tb\r\n1\t1\r\n1\r\n", "line 5"},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = dir.filePath(QString("%1.vmtx").arg(c.name));
    if (c.member) {
      WriteArchive(file, c.member, c.text);
    } else {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.text);
    }
    TMatrixType first = Group1(), second = Group2();
    // ADD_FAILURE records the acceptance without leaving the loop body, so the unchanged checks
    // still run for that case.
    try {
      LoadMatrixFile(first, file);
      ADD_FAILURE() << "accepted";
    } catch (const MatrixFileError& e) {
      const QString what = QString::fromUtf8(e.what());
      EXPECT_TRUE(what.contains(QString("%1.vmtx").arg(c.name))) << what.toStdString();
      EXPECT_TRUE(what.contains(c.message)) << what.toStdString();
    }
    // Group1 and Group2 build the same matrices on every call, so a fresh copy is the reference.
    ExpectSame(first, Group1());
    ExpectSame(second, Group2());
  }
}

TEST(MatrixFile, UnreadableCellsCountZero) {
  // Unlike the header and frequency lines, an unreadable or negative cell such as "x" or "-3" and
  // an empty field all count as 0, with no error.
  const TMatrixType m = ParseMatrixText("0\t2\r\na\tb\r\n1\t1\r\nx\r\n-3\t\r\n", "f");
  EXPECT_EQ(m.Data, std::vector<quint32>(4, 0));
}

// Only Count reaches the cells; the Value set on one pair does not show in Data.
TEST(MatrixCurrent, CountsOfThePairTable) {
  TCrossArray table(2 * 2 + 1);
  table[PairIndex(1, 1, 2)].Count = 5;
  table[PairIndex(1, 2, 2)].Count = 2;
  table[PairIndex(2, 1, 2)].Count = 2;
  table[PairIndex(2, 2, 2)].Count = 4;
  table[PairIndex(1, 2, 2)].Value = 0.4f;
  TMatrixType m;
  LoadCurrentMatrix(m, {"a", "b"}, {5.5, 4.4}, table, 900);
  EXPECT_EQ(m.Data, std::vector<quint32>({5, 2, 2, 4}));
  // Frequencies are rounded half to even: 5.5 gives 6 and 4.4 gives 4.
  EXPECT_EQ(m.Freq, std::vector<int>({6, 4}));  // halves to even
  EXPECT_EQ(m.SLabel, "Current");
  EXPECT_EQ(m.TotWords, 900);
  // Three item names against a table and frequencies for two are refused with MatrixFileError.
  EXPECT_THROW(LoadCurrentMatrix(m, {"a", "b", "c"}, {}, table, 0), MatrixFileError);
}

// 46,341 squared is above 2^31 − 1, so margins this large overflow 32-bit integer products.
TEST(MatrixStatistics, ChiPhiAndProbabilityWithLargeMargins) {
  // matrix_comparison_expected.py: margins far above 46,341 units.
  struct Row {
    double a, b, c, d, chi;
  };
  // Each row is a 2 × 2 table a, b, c, d and its chi-square.
  const Row rows[] = {{30000, 70000, 20000, 100000, 5521.568627450983},
                      {30000, 50000, 20000, 70000, 4761.574074074077},
                      {50000, 1000000, 60000, 900000, 2146.701982228297}};
  for (const Row& r : rows) EXPECT_NEAR(ChiSquare2x2(r.a, r.b, r.c, r.d), r.chi, 1e-7);

  TMatrixType a, b;
  SetMatrixItems(a, {"x", "y"});
  // b lists its items in the opposite order, so the statistics have to match items by name, not by
  // index.
  SetMatrixItems(b, {"y", "x"});
  a.at(0, 0) = 100000, a.at(1, 1) = 80000, a.at(0, 1) = a.at(1, 0) = 30000;
  b.at(1, 1) = 120000, b.at(0, 0) = 90000, b.at(0, 1) = b.at(1, 0) = 20000;
  // stats[0] is conditioned on x: 30000 of x's 100000 in a, and 20000 of x's 120000 in b. This
  // gives the first chi row, with 70000 and 100000 as the complements.
  const auto stats = PairStatistics(a, b, "x", "y");
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0].first, "y");
  EXPECT_EQ(stats[0].second, "x");
  EXPECT_DOUBLE_EQ(stats[0].p1, 0.3);
  EXPECT_NEAR(stats[0].p2, 20000.0 / 120000, 1e-12);
  EXPECT_NEAR(stats[0].chi, 5521.568627450983, 1e-7);
  EXPECT_NEAR(stats[0].phi, 0.15842360687626791, 1e-12);
  EXPECT_NEAR(stats[0].probability, 0, 1e-12);
  EXPECT_EQ(stats[1].first, "x");
  // stats[1] uses y's totals: 80000 − 30000 = 50000 in a and 90000 − 20000 = 70000 in b, the
  // second chi row.
  EXPECT_NEAR(stats[1].chi, 4761.574074074077, 1e-7);
  EXPECT_NEAR(stats[1].phi, 0.1673596703488008, 1e-12);
  // An item absent from both matrices yields no statistics.
  EXPECT_TRUE(PairStatistics(a, b, "x", "z").empty());
}

TEST(MatrixStatistics, TopDifferenceScore) {
  std::vector<DifferenceEntry> seven = {{5, "a"}, {-3, "b"}, {10, "c"}, {0, "d"},
                                        {7, "e"}, {-8, "f"}, {2, "g"}};
  int n = -1;
  // Sorted -8 -3 0 2 5 7 10; N = 3: L = -11 / 10,000, H = 22 / 10,000.
  const auto score = TopDifferenceScore(seven, 10, &n);
  EXPECT_EQ(n, 3);
  ASSERT_TRUE(score);
  EXPECT_NEAR(*score, 2 * 0.0022 / 3 + 0.0011, 1e-12);
  // With limit 1, N is 1: only the lowest, −8, and the highest, 10, enter, as 0.0008 and 0.0010.
  EXPECT_NEAR(*TopDifferenceScore(seven, 1, &n), 2 * 0.0010 + 0.0008, 1e-12);
  EXPECT_EQ(n, 1);
  // A single entry gives N = 0 and no score.
  EXPECT_FALSE(TopDifferenceScore({{4, "a"}}, 10, &n));
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(TopDifferenceScore({}, 10));
}

TEST(MatrixStatistics, RowDifferences) {
  // matrix_comparison_expected.py: w4 is missing from group 2; scores of N = 1.
  struct Row {
    const char* item;
    double diff, phi, chi;
    const char* p;
  };
  const Row expected[] = {{"w2", 11.8333, 0.119, 1.707, "0.191"},
                          {"s", 7.6, 0.0801, 3.2062, "0.073"},
                          {"w3", 4.4, 0.0568, 0.3622, "0.547"},
                          {"w1", 3.8334, 0.0393, 0.3775, "0.539"}};
  int topN = -1;
  const auto rows = FindRowDifferences(Group1(), Group2(), 10, 10, &topN);
  // Rows come sorted by difference, largest first; w4 is in group 1 only and gets no row.
  EXPECT_EQ(topN, 1);
  ASSERT_EQ(rows.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].item);
    EXPECT_EQ(rows[i].item, expected[i].item);
    EXPECT_NEAR(*rows[i].difference, expected[i].diff, 1e-9);
    EXPECT_NEAR(*rows[i].phi, expected[i].phi, 1e-9);
    EXPECT_NEAR(*rows[i].chi, expected[i].chi, 1e-9);
    EXPECT_EQ(rows[i].probability, expected[i].p);
  }
  EXPECT_EQ(rows[1].freq1, 40);
  EXPECT_EQ(rows[1].freq2, 50);

  // An item below the minimum in only one matrix gets no row.
  const auto fewer = FindRowDifferences(Group1(), Group2(), 21, 10);
  ASSERT_EQ(fewer.size(), 2u);
  EXPECT_EQ(fewer[0].item, "s");
  EXPECT_EQ(fewer[1].item, "w3");
  // Only one other item in common: N = 0 and the scores stay empty.
  TMatrixType one = Group2();
  // The matrix is cut to s and w1, both with frequency 30, so each row has only one other item to
  // compare against.
  SetMatrixItems(one, {"s", "w1"});
  one.at(0, 0) = one.at(1, 1) = 30;
  const auto lone = FindRowDifferences(Group1(), one, 10, 10);
  ASSERT_EQ(lone.size(), 2u);
  EXPECT_FALSE(lone[0].phi);
  EXPECT_EQ(lone[0].probability, "");
}

TEST(MatrixStatistics, PairsBeyondOneTenth) {
  TMatrixType a, b;
  SetMatrixItems(a, {"p", "q", "r", "s"});
  SetMatrixItems(b, {"p", "q", "r", "s"});
  for (int i = 0; i < 4; ++i) a.at(i, i) = b.at(i, i) = 10;
  a.at(2, 2) = a.at(3, 3) = b.at(2, 2) = b.at(3, 3) = 10000;
  // Dice is 2 × pair / (fi + fj): 2 / 20 = 0.1, and a difference of exactly 0.1 is not kept.
  a.at(0, 1) = a.at(1, 0) = 1;     // Dice 0.1 against 0: dropped
  a.at(2, 3) = a.at(3, 2) = 1001;  // 0.1001 against 0: kept
  b.at(0, 2) = b.at(2, 0) = 5;     // 10 / 10010 against 0: dropped
  a.at(1, 3) = a.at(3, 1) = 5;     // 10 / 10010 ...
  b.at(1, 3) = b.at(3, 1) = 3000;  // ... against 6000 / 10010: kept, first
  // Cells are ordered by difference: (6000 − 10) / 10010, about 0.598, comes before 0.1001.
  const auto cells = FindCellDifferences(a, b, 0);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].item1, "s");
  EXPECT_EQ(cells[0].item2, "q");
  EXPECT_NEAR(cells[0].dice2, 6000.0 / 10010, 1e-12);
  EXPECT_EQ(cells[1].item1, "s");
  EXPECT_EQ(cells[1].item2, "r");
  EXPECT_NEAR(cells[1].difference, 0.1001, 1e-12);
  // Item j is not held to the minimum (q and r below it still pair with s); item i is.
  EXPECT_EQ(FindCellDifferences(a, b, 11).size(), 2u);
  // A minimum of 10001 is above s's 10000, so no item i qualifies.
  EXPECT_TRUE(FindCellDifferences(a, b, 10001).empty());
}

// Rows are flattened to "item:favour" strings so a whole table can be compared with one list.
QStringList Items(const CompanyTable& t) {
  QStringList out;
  for (const auto& r : t.rows) out << r.item + ":" + r.favour;
  return out;
}

TEST(MatrixStatistics, CompanyModesAndFilters) {
  const TMatrixType a = Group1(), b = Group2();
  const auto phi = CompanyLines(a, b, {"s"}, CompanyMode::HighestPhi);
  ASSERT_EQ(phi.size(), 4u);
  // matrix_comparison_expected.py
  EXPECT_EQ(phi[0].item, "w2");
  // The key's sign follows the favoured group: w2 favours G2 and is negative, w1 favours G1 and is
  // positive.
  EXPECT_EQ(phi[0].key, -3953);
  EXPECT_NEAR(phi[0].chi, 14.0625, 1e-9);
  EXPECT_NEAR(phi[0].probability, 0.00017683457040160785, 1e-12);
  EXPECT_EQ(phi[3].item, "w1");
  EXPECT_EQ(phi[3].key, 3162);
  EXPECT_EQ(phi[3].u, 5000);
  EXPECT_EQ(phi[2].item, "w4");  // absent from group 2: F = 0, favours group 1
  EXPECT_EQ(phi[2].f, 0);
  EXPECT_NEAR(phi[2].phi, 0.24112141108520607, 1e-12);
  // The text line is tab-separated and ends with the key, here −2600 for w3.
  EXPECT_EQ(phi[1].text, "w3\t0.250\t0.260\t0.010\tG2\t0.011\t0.01\t0.914\t-2600");

  const StatisticFilter none;
  struct Case {
    CompanyMode mode;
    StatisticFilter filter;
    int max;
    bool sortByU;
    QStringList rows;
    int block1;
  };
  // max caps the rows of each block, so max 1 leaves one row per group. block1 counts the rows of
  // the first block, and the two blocks together cover every row.
  const Case cases[] = {
      {CompanyMode::HighestPhi, none, 10, false, {"w2:G2", "w3:G2", "w1:G1", "w4:G1"}, 2},
      {CompanyMode::HighestPhi, none, 1, false, {"w2:G2", "w1:G1"}, 1},
      {CompanyMode::HighestPhi, none, 10, true, {"w2:G2", "w3:G2", "w1:G1", "w4:G1"}, 2},
      {CompanyMode::MostDifferent, none, 10, false, {"w2:G2", "w3:G2", "w1:G1", "w4:G1"}, 2},
      {CompanyMode::MostDifferent, {1, 0.3, true}, 10, false, {"w2:G2", "w1:G1"}, 1},
      {CompanyMode::MostDifferent,
       {1, 0.3, false},
       10,
       false,
       {"w2:G2", "w3:G2", "w1:G1", "w4:G1"},
       2},
      {CompanyMode::HighestPhi, {2, 0.25, true}, 10, false, {"w2:G2", "w1:G1"}, 1},
      {CompanyMode::HighestPhi, {3, 0.05, true}, 10, false, {"w2:G2", "w1:G1", "w4:G1"}, 1},
      // Two lines per item; w4's group-1 line has key 0 and belongs to neither block.
      {CompanyMode::MostAssociated,
       none,
       10,
       false,
       {"w2:GR1", "w3:GR1", "w1:GR1", "w1:GR2", "w3:GR2", "w2:GR2", "w4:GR2"},
       3},
      {CompanyMode::MostAssociated,
       {3, 0.05, true},
       10,
       false,
       {"w2:GR1", "w1:GR1", "w1:GR2", "w2:GR2", "w4:GR2"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << int(c.mode) << " filter " << c.filter.kind << " max " << c.max);
    const auto table =
        BuildCompanyTable(CompanyLines(a, b, {"s"}, c.mode), c.max, c.filter, c.sortByU);
    EXPECT_EQ(Items(table), c.rows);
    EXPECT_EQ(table.block1, c.block1);
    EXPECT_EQ(table.block1 + table.block2, int(c.rows.size()));
  }
  // With no centre items there are no lines at all.
  EXPECT_TRUE(CompanyLines(a, b, {}, CompanyMode::HighestPhi).empty());
}

TEST(MatrixStatistics, RatesAndAxisBounds) {
  const auto [r1, r2] = ItemRates(Group1(), Group2(), "w1");
  EXPECT_DOUBLE_EQ(r1, 30.0 / 2000 * 10000);
  EXPECT_DOUBLE_EQ(r2, 20.0 / 4000 * 10000);
  // w4 is absent from group 2, so its second rate is 0.
  EXPECT_EQ(ItemRates(Group1(), Group2(), "w4").second, 0);

  // Pairs of largest rate and axis maximum; note that 4.2 gives 5.0, not 4.2 × 1.2 = 5.04, and 0
  // stays 0.
  const std::pair<double, double> maxima[] = {{0.5, 0.6}, {0.7, 0.84}, {1.0, 1.2}, {4.0, 4.8},
                                              {4.2, 5.0}, {100, 120},  {0, 0}};
  for (const auto& [largest, t] : maxima) EXPECT_DOUBLE_EQ(RateAxisMaximum(largest), t);
  // The increment is an integer, so a maximum of 0.84 gives 0.
  EXPECT_EQ(RateAxisIncrement(120), 12);
  EXPECT_EQ(RateAxisIncrement(0.84), 0);
  EXPECT_DOUBLE_EQ(CompanyAxisBound(0.36), 0.5);
  EXPECT_DOUBLE_EQ(CompanyAxisBound(0.34), 0.4);
}

TEST(MatrixSubgroups, GroupsUnitsAndMatrices) {
  // The value lists are semicolon-delimited, so "35" matches neither 3 nor 5.
  const SubgroupDefinition def{";3;5;", ";5;7;", "Low", "High"};
  // The second group wins a value in both; "03" is 3.
  const std::pair<const char*, int> groups[] = {{"3", 1}, {"03", 1}, {"5", 2},
                                                {"7", 2}, {"4", 0},  {"35", 0}};
  for (const auto& [value, group] : groups) EXPECT_EQ(GroupOfValue(value, def), group) << value;
  // A non-numeric value throws std::invalid_argument instead of counting as no group.
  EXPECT_THROW(GroupOfValue("x", def), std::invalid_argument);

  const std::vector<GroupValue> values = {
      {"3", 10.5, {"1", "4"}}, {"5", 20.4, {"2"}}, {"4", 99, {"3"}}, {"7", 1.5, {"5"}}};
  const SubgroupRecords records = AssignGroups(values, def);
  // Records keep the input order within each group; value "4" belongs to neither group, so its
  // records and its 99 words are left out.
  EXPECT_EQ(records.records1, QStringList({"1", "4"}));
  EXPECT_EQ(records.records2, QStringList({"2", "5"}));
  EXPECT_EQ(records.totWords1, 10);      // 10.5 to even
  // Words are rounded per value, half to even: 20.4 gives 20 and 1.5 gives 2.
  EXPECT_EQ(records.totWords2, 20 + 2);  // each value rounded

  EXPECT_EQ(ComparisonUnitOf(2, "S", 9).letter, "P");
  EXPECT_EQ(ComparisonUnitOf(2, "S", 9).windowSize, 0);
  EXPECT_EQ(ComparisonUnitOf(4, "S", 9).letter, "S");
  EXPECT_EQ(ComparisonUnitOf(4, "S", 9).windowSize, 9);

  QStringList calls;
  auto provider = [&](const QString& items, const QString& recs, TtwArrayOfArrayOfLongWord& m,
                      const ComparisonUnit& unit) {
    calls << items + "|" + recs + "|" + unit.letter + QString::number(unit.windowSize);
    m.resize(2, 2);
    const quint32 base = recs.startsWith("1") ? 10 : 20;
    m(0, 0) = base, m(1, 1) = base + 1, m(0, 1) = m(1, 0) = 3;
    return true;
  };
  TMatrixType first, second;
  SubgroupRecords got;
  ASSERT_TRUE(ComputeTwoMatrix(first, second, {"a", "b"}, values, def, {"S", 9}, provider, &got));
  // Items and records are passed joined by newlines, with one call per group, group 1 first.
  EXPECT_EQ(calls, QStringList({"a\nb|1\n4|S9", "a\nb|2\n5|S9"}));
  EXPECT_EQ(first.SLabel, "Low");
  EXPECT_EQ(second.SLabel, "High");
  EXPECT_EQ(first.Freq, std::vector<int>({10, 11}));
  EXPECT_EQ(second.Freq, std::vector<int>({20, 21}));
  // TotWords comes from the group's rounded word total, not from the engine.
  EXPECT_EQ(second.TotWords, 22);
  EXPECT_EQ(first.at(1, 0), 3u);
  EXPECT_EQ(got.records2, records.records2);

  // The engine refusing the second group leaves both matrices as they were.
  TMatrixType keep1 = Group1(), keep2 = Group2();
  int n = 0;
  // This engine succeeds only on its first call, so group 1 is computed and group 2 is refused.
  // Both matrices must still come out as they went in.
  auto failing = [&](const QString& i, const QString& r, TtwArrayOfArrayOfLongWord& m,
                     const ComparisonUnit& u) { return ++n == 1 && provider(i, r, m, u); };
  EXPECT_FALSE(ComputeTwoMatrix(keep1, keep2, {"a", "b"}, values, def, {"R", 0}, failing));
  ExpectSame(keep1, Group1());
  ExpectSame(keep2, Group2());
}

}  // namespace
}  // namespace vx
