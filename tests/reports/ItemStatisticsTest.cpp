// Item statistics as case variables, computed over a fake engine: the four data kinds, the
// occurrence criteria, the code, text and compound layouts, and the variables' names.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <cmath>
#include <map>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/StataObj2.h"
#include "platform/Spreadsheet.h"
#include "reports/GridTable.h"
#include "reports/ItemStatistics.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Like TableEngine, but it also keeps the item list of the last call, so a test can check what the
// statistics asked for.
class FakeEngine : public EngineQueries {
 public:
  std::map<int, std::vector<double>> frequencies;  // by record
  std::vector<double> CategoryFrequency(const QStringList& items, int record) override {
    asked = items;
    auto it = frequencies.find(record);
    return it == frequencies.end() ? std::vector<double>(std::size_t(items.size()), 0.0)
                                   : it->second;
  }
  QStringList asked;
};

// Uses EXPECT, not ASSERT, so a file that cannot be opened is recorded as a failure and gives an
// empty array.
QByteArray readAll(const QString& file) {
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  return f.readAll();
}

// Builds a run whose items each carry the case count from `itemCases`, or 1 when that list is
// empty. `caseCount` is the number of cases given.
AnalysisRun runOf(const QStringList& items, std::vector<RunCase> cases,
                  std::vector<int> itemCases = {}) {
  AnalysisRun run;
  for (qsizetype i = 0; i < items.size(); ++i)
    run.items.push_back({items[i], itemCases.empty() ? 1 : itemCases[std::size_t(i)]});
  run.cases = std::move(cases);
  run.caseCount = int(run.cases.size());
  return run;
}

TEST(ItemStatistics, OccurrenceCriteria) {
  struct Case {
    OccurrenceCriterion criterion;
    double frequency;
    bool occurs;
  };
  // Under One, 0.99995 counts but 0.999 does not. Half accepts 0.5 but not 0.49, and Positive
  // accepts anything above 0.
  const Case cases[] = {
      {OccurrenceCriterion::One, 0.99995, true},    {OccurrenceCriterion::One, 0.999, false},
      {OccurrenceCriterion::One, 3, true},          {OccurrenceCriterion::Half, 0.5, true},
      {OccurrenceCriterion::Half, 0.49, false},     {OccurrenceCriterion::Positive, 0, false},
      {OccurrenceCriterion::Positive, 0.001, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Occurs(c.frequency, c.criterion), c.occurs) << c.frequency;
    FakeEngine engine;
    engine.frequencies[7] = {c.frequency};
    const AnalysisRun run = runOf({"CAT"}, {{7, 1, 100}});
    ItemStatisticsOptions o;
    o.kind = ItemDataKind::Occurrence;
    o.criterion = c.criterion;
    // The same criterion must also decide the 1 or 0 produced for a case.
    const auto values = ItemStatisticsPerCase(run, o, engine).ValuesOf(0);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].toInt(), c.occurs ? 1 : 0) << c.frequency;
  }
}

TEST(ItemStatistics, RateAndTfIdf) {
  FakeEngine engine;
  engine.frequencies[1] = {2, 1};
  engine.frequencies[2] = {0, 3};
  engine.frequencies[3] = {0, 1};
  engine.frequencies[4] = {5, 1};
  // A is in 2 of 4 cases, B in all of them; case 3 has no words.
  const AnalysisRun run =
      runOf({"A", "B"}, {{1, 1, 400}, {2, 2, 30}, {3, 3, 0}, {4, 4, 1000}}, {2, 4});
  ItemStatisticsOptions o;
  o.kind = ItemDataKind::Rate;
  ItemStatisticsPerCase rate(run, o, engine);
  // Rates are per 10,000 words: A in case 1 is 2 / 400 × 10,000 = 50, and B is 1 / 400 × 10,000 =
  // 25.
  EXPECT_DOUBLE_EQ(rate.ValuesOf(0)[0].toDouble(), 50.0);
  EXPECT_DOUBLE_EQ(rate.ValuesOf(0)[1].toDouble(), 25.0);
  // Case 3 has 0 words, and its rate is 0.
  EXPECT_DOUBLE_EQ(rate.ValuesOf(2)[1].toDouble(), 0.0);
  // The type code is '2' for rates and '0' for frequencies.
  EXPECT_EQ(rate.Variables(false)[0].typeCode, '2');
  EXPECT_EQ(rate.Variables(false)[1].label, "Percent of B");

  o.kind = ItemDataKind::TfIdf;
  ItemStatisticsPerCase tfidf(run, o, engine);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(tfidf.ValuesOf(i)[1].toDouble(), 0.0);
  // 2 × log10(4 / 2) and 5 × log10(2), by hand.
  EXPECT_DOUBLE_EQ(tfidf.ValuesOf(0)[0].toDouble(), 0.6020599913279624);
  EXPECT_DOUBLE_EQ(tfidf.ValuesOf(3)[0].toDouble(), 1.505149978319906);
  EXPECT_EQ(tfidf.Variables(false)[0].label, "TF*IDF of A");

  o.kind = ItemDataKind::Frequency;
  ItemStatisticsPerCase freq(run, o, engine);
  EXPECT_DOUBLE_EQ(freq.ValuesOf(3)[0].toDouble(), 5.0);
  EXPECT_EQ(freq.Variables(false)[0].typeCode, '0');
  EXPECT_EQ(freq.Variables(false)[0].label, "Frequency of A");
  // The engine was asked for the run's items in their order.
  EXPECT_EQ(engine.asked, QStringList({"A", "B"}));
}

// Six items, five present in record 9 (C absent); E and B tie at 3.
class Layouts : public ::testing::Test {
 protected:
  void SetUp() override {
    // Record 9 has F 5, B 3, E 3, D 2, A 1 and C 0. Record 10 has only C.
    engine.frequencies[9] = {1, 3, 0, 2, 3, 5};
    engine.frequencies[10] = {0, 0, 4, 0, 0, 0};
    o.kind = ItemDataKind::Occurrence;
    o.nbVar = 3;
    o.prefix = "OC";
  }
  std::vector<QVariant> values(int index = 0) {
    return ItemStatisticsPerCase(run, o, engine).ValuesOf(index);
  }
  FakeEngine engine;
  AnalysisRun run = runOf({"A", "B", "C", "D", "E", "F"}, {{9, 1, 50}, {10, 2, 20}});
  ItemStatisticsOptions o;
};

TEST_F(Layouts, PolynomialCodes) {
  o.layout = OccurrenceLayout::Polynomial;
  const auto vars = ItemStatisticsPerCase(run, o, engine).Variables(true);
  ASSERT_EQ(vars.size(), 3u);
  EXPECT_EQ(vars[2].name, "OC3");
  EXPECT_EQ(vars[2].typeCode, '0');
  auto v = values();
  // In item order, the first three occurring items are A, B and D, codes 1, 2 and 4.
  EXPECT_EQ((std::vector<int>{v[0].toInt(), v[1].toInt(), v[2].toInt()}),
            (std::vector<int>{1, 2, 4}));
  o.orderByFreq = true;
  v = values();
  // By frequency: F with 5 is code 6. The tie between B and E at 3 keeps item order, so B (2)
  // comes before E (5).
  EXPECT_EQ((std::vector<int>{v[0].toInt(), v[1].toInt(), v[2].toInt()}),
            (std::vector<int>{6, 2, 5}));
  // A case with one item leaves the other slots empty.
  v = values(1);
  EXPECT_EQ(v[0].toInt(), 3);
  EXPECT_TRUE(v[1].isNull());
  EXPECT_TRUE(v[2].isNull());
}

TEST_F(Layouts, StringsAndCompound) {
  o.layout = OccurrenceLayout::Strings;
  auto v = values();
  EXPECT_EQ((QStringList{v[0].toString(), v[1].toString(), v[2].toString()}),
            (QStringList{"A", "B", "D"}));
  EXPECT_EQ(ItemStatisticsPerCase(run, o, engine).Variables(false)[0].typeCode, 'S');

  o.layout = OccurrenceLayout::Compound;
  o.orderByFreq = true;
  const auto vars = ItemStatisticsPerCase(run, o, engine).Variables(false);
  ASSERT_EQ(vars.size(), 1u);
  // The compound layout makes one text variable named by the prefix alone.
  EXPECT_EQ(vars[0].name, "OC");
  EXPECT_EQ(values()[0].toString(), "F; B; E");
  o.includeFreq = true;
  EXPECT_EQ(values()[0].toString(), "F (5); B (3); E (3)");
  o.orderByFreq = false;
  // Without ordering by frequency, items keep their own order, so D follows B despite its lower
  // count.
  EXPECT_EQ(values()[0].toString(), "A (1); B (3); D (2)");
}

TEST_F(Layouts, OtherKindsIgnoreTheOccurrenceLayout) {
  o.kind = ItemDataKind::Frequency;
  o.layout = OccurrenceLayout::Compound;
  // Kinds other than Occurrence give one value per item, here 6.
  EXPECT_EQ(values().size(), 6u);
}

TEST(ItemStatistics, Names) {
  FakeEngine engine;
  // Two items end in DOG, and "$$$" is no usable word, which exercises the fallbacks when names
  // come from words.
  AnalysisRun run = runOf({"ANIMALS\\DOG", "$$$", "PETS\\DOG", "CAT"}, {{1, 1, 10}});
  run.emptyCategories = {"BIRD"};
  ItemStatisticsOptions o;
  o.prefix = "KW";
  o.saveEmpty = true;
  ItemStatisticsPerCase byPrefix(run, o, engine);
  auto vars = byPrefix.Variables(true);
  ASSERT_EQ(vars.size(), 5u);
  EXPECT_EQ(vars[0].name, "KW1");
  EXPECT_EQ(vars[4].name, "KW5");
  // With `saveEmpty`, the empty category BIRD becomes a fifth variable whose value is 0.
  EXPECT_EQ(vars[4].label, "Frequency of BIRD");
  const auto values = byPrefix.ValuesOf(0);
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values[4].toInt(), 0);

  o.useWord = true;
  ItemStatisticsPerCase byWord(run, o, engine);
  vars = byWord.Variables(true);
  const QStringList appended{vars[0].name, vars[1].name, vars[2].name, vars[3].name, vars[4].name};
  // The word after the backslash gives DOG. "$$$" and the second DOG fall back to prefix names
  // numbered by position, KW2 and KW3.
  EXPECT_EQ(appended, (QStringList{"DOG", "KW2", "KW3", "CAT", "BIRD"}));
  vars = byWord.Variables(false);
  // Variables(false) keeps the full item names.
  EXPECT_EQ(vars[0].name, "ANIMALS\\DOG");
  EXPECT_EQ(vars[1].name, "$$$");
}

TEST(ItemStatistics, Delimiters) {
  // A comma list delimiter clashes with a comma decimal mark and becomes ';'. Otherwise it stays
  // as given.
  EXPECT_EQ(DelimiterFor(u',', u','), u';');
  EXPECT_EQ(DelimiterFor(u',', u'.'), u',');
  EXPECT_EQ(DelimiterFor(u'\t', u','), u'\t');
  // Doubles are written in full round-trip form, whole numbers without a fraction, and a null
  // value as empty text.
  EXPECT_EQ(ItemValueText(QVariant(0.1 + 0.2)), "0.30000000000000004");
  EXPECT_EQ(ItemValueText(QVariant(50.0)), "50");
  EXPECT_EQ(ItemValueText(QVariant()), "");
}

}  // namespace
}  // namespace vx

// New data files: the heading, ascending case order, the number forms and the delimiter.
namespace vx {
namespace {

class ItemFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.frequencies[5] = {0.5, 2};
    engine.frequencies[6] = {0, 1};
    // Cases are given out of order, case 9 before case 2. Files list them by ascending case
    // number.
    run = runOf({"A", "B"}, {{6, 9, 10}, {5, 2, 40}}, {1, 2});
    o.prefix = "F";
    o.saveTotal = true;
  }
  QString path(const QString& name) const { return dir.path() + u'/' + name; }
  // QTemporaryDir deletes its folder when the fixture ends.
  QTemporaryDir dir;
  FakeEngine engine;
  AnalysisRun run;
  ItemStatisticsOptions o;
};

TEST_F(ItemFiles, TabCsvAndWorkbookReadBack) {
  ItemStatisticsPerCase stats(run, o, engine);
  ASSERT_TRUE(WriteItemStatisticsFile(stats, path("m.tab"), 1));
  EXPECT_EQ(QString::fromUtf8(readAll(path("m.tab"))),
            "CASENO\tF1\tF2\tTOTWORDS\r\n2\t0.5\t2\t40\r\n9\t0\t1\t10\r\n");

  const QLocale previous;
  // A German default locale gives a comma decimal mark, so DelimiterFor switches to ';' and 0.5 is
  // written "0,5".
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const bool written = WriteItemStatisticsFile(stats, path("m.csv"), 2);
  // The locale is restored before any assertion, so a failure cannot leave it German for later
  // tests.
  QLocale::setDefault(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(QString::fromUtf8(readAll(path("m.csv"))),
            "CASENO;F1;F2;TOTWORDS\r\n2;0,5;2;40\r\n9;0;1;10\r\n");

  // Entry 7 writes a workbook, read back through the first worksheet.
  ASSERT_TRUE(WriteItemStatisticsFile(stats, path("m.xlsx"), 7));
  const std::vector<QStringList> rows = ReadFirstWorksheet(path("m.xlsx"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (QStringList{"CASENO", "F1", "F2", "TOTWORDS"}));
  EXPECT_EQ(rows[1].value(1), "0.5");
  EXPECT_EQ(rows[2].value(0), "9");
}

// The Stata files, read by our reader; the expected cells are pandas' reading of the same
// files (tests/reports/item_files_read.py, run once on the files this test leaves).
TEST_F(ItemFiles, StataFilesCarryLabelsAndTheContentList) {
  test::ScopedInteraction script;
  const QString folder = test::freshFolder("itemfiles");
  struct Case {
    int entry;
    const char* file;
    int version;
  } cases[] = {{11, "m8.dta", 8}, {12, "m13.dta", 13}, {13, "m14.dta", 14}};
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteItemStatisticsFile(ItemStatisticsPerCase(run, o, engine),
                                        folder + "/" + c.file, c.entry));
    TStataObj s;
    ASSERT_TRUE(s.OpenStataFile(folder + "/" + c.file)) << c.file;
    EXPECT_EQ(s.StataVersion, c.version) << c.file;
    QStringList names, labels;
    // The comma operator appends to both lists in one statement.
    for (const TVarInfo& v : s.varList) names << v.vname, labels << v.vdesc;
    EXPECT_EQ(names, (QStringList{"CASENO", "F1", "F2", "TOTWORDS"})) << c.file;
    EXPECT_EQ(labels, (QStringList{"Case number", "Frequency of A", "Frequency of B",
                                   "Total number of words"}))
        << c.file;
    const char* expected[2][4] = {{"2", "0.5", "2", "40"}, {"9", "0", "1", "10"}};
    for (int r = 0; r < 2; ++r) {
      s.GoToRecord(r + 1);
      for (int v = 0; v < 4; ++v) EXPECT_EQ(s.ReadVarAsString(v), expected[r][v]) << c.file;
    }
    s.CloseStataFile();
  }

  o.kind = ItemDataKind::Occurrence;
  o.layout = OccurrenceLayout::Polynomial;
  o.nbVar = 2;
  // Positive criterion: record 5 (A 0.5, B 2) gives A and B, while record 6 (B only) gives B with
  // the second slot missing.
  o.criterion = OccurrenceCriterion::Positive;
  o.saveTotal = false;
  ASSERT_TRUE(
      WriteItemStatisticsFile(ItemStatisticsPerCase(run, o, engine), folder + "/codes.dta", 13));
  TStataObj s;
  ASSERT_TRUE(s.OpenStataFile(folder + "/codes.dta"));
  ASSERT_EQ(s.NbVar, 3);
  // Both code variables share one value label set, "Content", that names the items.
  EXPECT_EQ(s.varList[1].valueLabelName, "Content");
  EXPECT_EQ(s.varList[2].valueLabelName, "Content");
  const char* expected[2][3] = {{"2", "A", "B"}, {"9", "B", ""}};
  for (int r = 0; r < 2; ++r) {
    s.GoToRecord(r + 1);
    for (int v = 0; v < 3; ++v)
      if (*expected[r][v])
        EXPECT_EQ(s.ReadVarAsString(v, true), expected[r][v]);
      else
        EXPECT_TRUE(s.IsMissing(v));
  }
  s.CloseStataFile();
}

TEST_F(ItemFiles, TooBigForTheFormatWritesNothing) {
  test::ScopedInteraction script;
  // 302 items are too many for the xls format of entry 6. The error is shown and no file is
  // created.
  for (int i = 0; i < 300; ++i) run.items.push_back({QStringLiteral("W%1").arg(i), 1});
  EXPECT_FALSE(WriteItemStatisticsFile(ItemStatisticsPerCase(run, o, engine), path("m.xls"), 6));
  EXPECT_EQ(script->texts("error"), QStringList{"Table too big for the selected file format!"});
  EXPECT_FALSE(QFile::exists(path("m.xls")));
  // The file filter ends with the Stata 14 to 19 entry, and the xls entry sits between others.
  EXPECT_TRUE(ItemFileFilter().endsWith("Stata 14 to 19 File|*.dta"));
  EXPECT_TRUE(ItemFileFilter().contains("|Excel 97-2003 (*.xls)|*.xls|"));
}

}  // namespace
}  // namespace vx
