/*
 * Exercises TStringList through its editing calls, its per-item objects and its sorting, checking
 * each step through ToStringList, Text and IndexOf. The first test takes one list through insert,
 * swap, replace and delete, then tests the object slots and how SetText splits lines. The second
 * sorts with a caller-supplied comparison that receives the list and two indexes. The third sets
 * the process-wide default locale and puts it back to C at its end.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "TestEnv.h"
#include "services/StringList.h"

using namespace vx;

TEST(StringList, EditsTextsAndObjects) {
  TStringList list;
  list.AddStrings(QStringList{"one", "two", "three"});
  list.Insert(1, "one and a half");
  // After Insert the list reads one, one and a half, two, three; swapping 0 and 3 gives three, one
  // and a half, two, one, and Put then Delete leave three, TWO, one.
  list.Exchange(0, 3);
  list.Put(2, "TWO");
  list.Delete(1);
  EXPECT_EQ(list.ToStringList(), QStringList({"three", "TWO", "one"}));
  EXPECT_EQ(list.Text(), "three\r\nTWO\r\none\r\n");
  // Only three items remain, so both indexes lie beyond the list.
  EXPECT_THROW(list.Strings(3), EStringListError);
  EXPECT_THROW(list.Insert(5, "x"), EStringListError);

  list.SetIntObject(0, 17);
  list.SetItem(1, std::make_unique<ItemType>());
  EXPECT_EQ(list.IntObject(0), 17);
  // Item 1 holds a record rather than an int, and IntObject reads 0 for it.
  EXPECT_EQ(list.IntObject(1), 0);
  EXPECT_NE(list.Item(1), nullptr);
  EXPECT_EQ(list.ItemS(1), nullptr);
  list.SetIntObject(1, 5);  // replaces (and releases) the record
  EXPECT_EQ(list.Item(1), nullptr);
  list.ReleaseObject(1);
  EXPECT_FALSE(list.HasObject(1));

  // CR LF, a lone LF and a lone CR each end a line, and the trailing break adds no empty item.
  list.SetText("a\r\nb\nc\rd\r\n");
  EXPECT_EQ(list.ToStringList(), QStringList({"a", "b", "c", "d"}));
}

// Comparisons of number texts, as the program's sort helpers supply them.
TEST(StringList, CustomSortIsStableAndLeavesSortedListsAlone) {
  TStringList list;
  list.AddStrings(QStringList{"10", "9", "x", "9.0", "100", "y"});
  // Each object records its item's starting index, so the final objects show where every text came
  // from.
  for (int i = 0; i < list.Count(); ++i) list.SetIntObject(i, i);
  list.CustomSort([](const TStringList& l, int a, int b) {
    bool okA, okB;
    const double x = l.Strings(a).toDouble(&okA);
    const double y = l.Strings(b).toDouble(&okB);
    // For x against 9, okA is false and okB true, giving 0 - 1 = -1, so texts rank before numbers;
    // 9 and 9.0 compare equal, and keeping them in their first order shows the sort is stable.
    if (!okA || !okB) return int(okA) - int(okB);  // texts first, in their order
    return (x > y) - (x < y);
  });
  EXPECT_EQ(list.ToStringList(), QStringList({"x", "y", "9", "9.0", "10", "100"}));
  EXPECT_EQ(list.IntObject(0), 2);  // objects moved with their texts

  list.SetSorted(true);
  const QStringList sorted = list.ToStringList();
  // This comparison would reverse the list, so an unchanged result shows CustomSort leaves a list
  // marked sorted as it is.
  list.CustomSort([](const TStringList&, int a, int b) { return b - a; });
  EXPECT_EQ(list.ToStringList(), sorted);
}

TEST(StringList, PlainListComparesByLocaleIgnoringCase) {
  // Collation follows the default locale, which is set here and reset to C at the end.
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  TStringList list;
  list.AddStrings(QStringList{"Etre", "Zoo", "abc", "\u00C9toile"});
  list.SetSorted(true);
  // Letters before accents: "etoile" < "etre" whatever the accent on the first e.
  EXPECT_EQ(list.ToStringList(), QStringList({"abc", "\u00C9toile", "Etre", "Zoo"}));
  // Searching ignores case by default: ZOO finds Zoo and an upper-case É finds Étoile.
  EXPECT_EQ(list.IndexOf("ZOO"), 3);
  EXPECT_EQ(list.IndexOf("\u00E9TOILE"), 1);
  EXPECT_EQ(list.IndexOf("etoile"), -1);  // accents still count
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("ZOO"), -1);
  QLocale::setDefault(QLocale::c());
}
