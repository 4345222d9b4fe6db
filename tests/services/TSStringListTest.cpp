/*
 * Tests TS_StringList under a German default locale set by the fixture: locale-ordered sorting and
 * search, sorting by numeric columns attached to items, counts per item, copying lists and loading
 * files. Each test creates its lists after SetUp, so they take German collation, and TearDown puts
 * the default back to C. FastStringList appears once to contrast its column sort with
 * TS_StringList's.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "TestEnv.h"
#include "services/F_StrLst.h"
#include "services/S_StrLst.h"

using namespace vx;

namespace {

// The lists take the default locale when created.
class TSStringListTest : public testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

}  // namespace

TEST_F(TSStringListTest, SortsAndFindsInLocaleOrder) {
  TS_StringList list;
  list.AddStrings(QStringList{"Birne", "\u00C4pfel", "apfel", "Zebra", "Apfel"});
  list.SetSorted(true);
  // German collation: a/A/Ä share a primary weight; accents before case; lower case first.
  EXPECT_EQ(list.ToStringList(), QStringList({"apfel", "Apfel", "\u00C4pfel", "Birne", "Zebra"}));
  EXPECT_EQ(list.IndexOf("Birne"), 3);
  EXPECT_EQ(list.IndexOf("\u00C4pfel"), 2);
  list.SetCaseSensitive(false);  // not consulted
  EXPECT_EQ(list.IndexOf("BIRNE"), -1);
  // Add on a sorted list puts Banane in collation order after the apples and before Birne, at 3.
  EXPECT_EQ(list.Add("Banane"), 3);
}

TEST_F(TSStringListTest, SortByColumnRoundsToIntegers) {
  TS_StringList list;
  const std::pair<const char*, double> items[] = {{"b", 1.0}, {"a", 1.4}, {"c", 1.6}};
  // Rounded, the values are 1, 1 and 2: c goes last ascending and first descending, while the tie
  // between a and b comes out as a, b in both directions.
  for (const auto& [text, value] : items) list.AddItemWithValues(text, 1, value);
  list.SortByColumn(1, true);
  EXPECT_EQ(list.ToStringList(), QStringList({"a", "b", "c"}));
  list.SortByColumn(1, false);
  EXPECT_EQ(list.ToStringList(), QStringList({"c", "a", "b"}));
  EXPECT_FALSE(list.Sorted());

  // The same values in a FastStringList are told apart by their hundredths.
  FastStringList fast;
  // Unrounded, 1.0 < 1.4 < 1.6 keeps b, a, c.
  for (const auto& [text, value] : items) fast.AddItemWithValues(text, 1, value);
  fast.SortByColumn(1, true);
  EXPECT_EQ(fast.ToStringList(), QStringList({"b", "a", "c"}));
}

TEST_F(TSStringListTest, CountsAndCopiesRecords) {
  TS_StringList list;
  list.SetSorted(true);
  list.AddOccurrence("wort", 1, 2);
  // Case still counts, so Wort becomes a second item beside wort.
  list.AddOccurrence("Wort", 1, 1);
  list.AddOccurrence("wort", 2, 1);
  EXPECT_EQ(list.Count(), 2);
  const int i = list.IndexOf("wort");
  EXPECT_EQ(list.GetValue(i, 1), 3);
  EXPECT_EQ(list.GetValue(i, 2), 2);

  TS_StringList copy;
  // AddList gives the copy its own records: zeroing the copy's value leaves the original's 3.
  copy.AddList(list);
  copy.SetValue(copy.IndexOf("wort"), 1, 0);
  EXPECT_EQ(list.GetValue(i, 1), 3);
  copy.ClearWithItems();
  EXPECT_EQ(copy.Count(), 0);
}

TEST_F(TSStringListTest, KeepsInheritedLoadFromFile) {
  const QString folder = test::freshFolder("tsl");
  TS_StringList list;
  // A missing file throws, while a UTF-8 BOM is recognised and dropped and CR LF splits the lines.
  EXPECT_THROW(list.LoadFromFile(folder + "/missing.txt"), std::runtime_error);
  test::writeAll(folder + "/utf8.txt", QByteArray("\xEF\xBB\xBF\xC3\xA4rger\r\nb"));
  list.LoadFromFile(folder + "/utf8.txt");
  EXPECT_EQ(list.ToStringList(), QStringList({"\u00E4rger", "b"}));
}

// A column sort used to cut item texts to 255 characters.
TEST_F(TSStringListTest, FormerBugColumnSortKeepsLongTexts) {
  TS_StringList list;
  // The 1500-character text has the larger value and sorts first descending, so Strings(0) is the
  // long text.
  list.AddItemWithValues(QString(1500, QChar('t')), 1, 1);
  list.AddItemWithValues("u", 1, 0);
  list.SortByColumn(1, false);
  EXPECT_EQ(list.Strings(0).size(), 1500);
}
