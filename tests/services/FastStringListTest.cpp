/*
 * Checks FastStringList, a string list that compares texts by code unit and folds only ASCII
 * letters when case-insensitive. Items can carry a record of numeric columns, which counting calls
 * such as AddOccurrence and AddToItem fill and column sorts reorder. Sorted lists find items by
 * binary search, and look-ups also use a hash index. Every operation that moves items or changes
 * their texts must keep that index in step. A randomized test checks this against a plain vector,
 * and other tests trace the record columns step by step.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <random>

#include "TestEnv.h"
#include "services/F_StrLst.h"

using namespace vx;

namespace {

// Gives the item texts in list order, so whole contents can be compared in one expectation.
QStringList texts(const TStringList& list) { return list.ToStringList(); }

}  // namespace

// ---- comparison, search and sort --------------------------------------------------

TEST(FastStringList, SortsOrdinallyFoldingOnlyAsciiLetters) {
  struct Row {
    bool caseSensitive;
    QStringList input;
    QStringList expected;
  };
  // Code units: 'A' 65, 'B' 66, '_' 95, 'a' 97, 'b' 98, 'É' 201, 'é' 233.
  const Row rows[] = {
      {false, {"b", "_", "B2", "a", "ab"}, {"a", "ab", "b", "B2", "_"}},
      {true, {"b", "_", "B", "a", "A"}, {"A", "B", "_", "a", "b"}},
      {false, {"é", "É", "z"}, {"z", "É", "é"}},
      {false, {"abc", "ab", "abcd", "a"}, {"a", "ab", "abc", "abcd"}},
      // Long common prefixes and an embedded zero character.
      {true,
       {"prefix-b", "prefix-a", "pre", QString("pre") + QChar(0), "prefix"},
       {"pre", QString("pre") + QChar(0), "prefix", "prefix-a", "prefix-b"}},
  };
  // Items are added unsorted and SetSorted(true) then sorts them in place. 'É' (201) and 'é' (233)
  // are not folded, so 'z' (122) precedes both. "pre" precedes "pre" plus a zero character, so the
  // zero does not end the text.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input.join(QChar(',')).toStdString());
    FastStringList list;
    list.SetCaseSensitive(row.caseSensitive);
    list.AddStrings(row.input);
    list.SetSorted(true);
    EXPECT_EQ(texts(list), row.expected);
  }
}

TEST(FastStringList, CaseInsensitiveFindsAsciiButNotAccentedVariants) {
  for (bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted" : "unsorted");
    FastStringList list;
    list.SetSorted(sorted);
    list.Add("Apple");
    list.Add(QString::fromUtf8("École"));
    EXPECT_EQ(list.IndexOf("APPLE"), list.IndexOf("Apple"));
    EXPECT_GE(list.IndexOf("apple"), 0);
    // "école" misses because 'é' and 'É' are not folded. "ÉCOLE" hits because only the ASCII
    // letters C, O, L, E fold.
    EXPECT_EQ(list.IndexOf(QString::fromUtf8("école")), -1);
    EXPECT_GE(list.IndexOf(QString::fromUtf8("ÉCOLE")), 0);

    // Case sensitivity can change after items are added, and later look-ups follow the new rule.
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("APPLE"), -1);
    EXPECT_GE(list.IndexOf("Apple"), 0);
  }
}

TEST(FastStringList, FindGivesPositionOrInsertionPoint) {
  FastStringList list;
  list.SetSorted(true);
  list.SetDuplicates(dupAccept);
  for (const char* t : {"b", "d", "d", "d", "f"}) list.Add(t);
  struct Row {
    const char* text;
    bool found;
    int index;
  };
  // Find returns the first of equal items ("d" gives 1) or, when absent, the insertion point: "e"
  // gives 4, after the three "d" items at 1..3. "D" matches because the list folds ASCII case by
  // default.
  const Row rows[] = {{"a", false, 0}, {"b", true, 0},  {"c", false, 1}, {"d", true, 1},
                      {"D", true, 1},  {"e", false, 4}, {"f", true, 4},  {"g", false, 5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    int index = -1;
    EXPECT_EQ(list.Find(row.text, index), row.found);
    EXPECT_EQ(index, row.index);
  }
}

TEST(FastStringList, SortedAddAppliesDuplicatesRule) {
  FastStringList list;
  list.SetSorted(true);
  list.Add("m");
  list.Add("a");
  // Under the default duplicates rule the add is dropped and the index of "m", now 1 after "a", is
  // returned.
  EXPECT_EQ(list.Add("M"), 1);  // ignored: the existing index
  EXPECT_EQ(list.Count(), 2);

  list.SetDuplicates(dupAccept);
  // With dupAccept the new equal item goes in front of the existing one, at index 1.
  EXPECT_EQ(list.Add("M"), 1);  // placed before the equal item
  EXPECT_EQ(texts(list), QStringList({"a", "M", "m"}));

  list.SetDuplicates(dupError);
  EXPECT_THROW(list.Add("a"), EStringListError);
  // Insert and Put at a position throw here too, even with a new text. The count of 3 shows that
  // no throwing call changed the list.
  EXPECT_THROW(list.Insert(0, "z"), EStringListError);
  EXPECT_THROW(list.Put(0, "z"), EStringListError);
  EXPECT_EQ(list.Count(), 3);
}

// The hash index must follow every change that moves items or changes texts: run
// random operations against a plain vector and compare every look-up.
TEST(FastStringList, LookupsAgreeWithNaiveListUnderRandomChanges) {
  // The seed comes from random_device and is traced, so a failing run can be replayed with that
  // seed.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  // Case variants and an empty string exercise folding and the empty key in the hash index.
  const QStringList words = {"alpha", "Alpha", "ALPHA", "beta", "gamma", "Gamma", "delta",
                             "eps",   "zeta",  "eta",   "x",    "",      "theta", "iota"};
  auto pick = [&] { return words[rng() % words.size()]; };

  // Bit 0 sets case sensitivity and bit 1 sets sorting, so all four combinations run.
  for (int config = 0; config < 4; ++config) {
    const bool caseSensitive = config & 1;
    const bool sorted = config & 2;
    SCOPED_TRACE(testing::Message() << "caseSensitive " << caseSensitive << " sorted " << sorted);
    FastStringList list;
    list.SetCaseSensitive(caseSensitive);
    list.SetSorted(sorted);
    list.SetDuplicates(dupAccept);
    std::vector<QString> naive;
    // Matches the list's own equality: exact when case-sensitive, otherwise Compare, which folds
    // ASCII only.
    auto equal = [&](const QString& a, const QString& b) {
      return caseSensitive ? a == b : list.Compare(a, b) == 0;
    };
    for (int step = 0; step < 3000; ++step) {
      const int op = rng() % 8;
      if (op <= 2) {
        const QString w = pick();
        const int at = list.Add(w);
        // Add returns where the item landed: the end when unsorted, the insertion point when
        // sorted. The vector inserts at the same place.
        naive.insert(naive.begin() + at, w);
      } else if (op == 3 && !naive.empty()) {
        const int at = rng() % naive.size();
        list.Delete(at);
        naive.erase(naive.begin() + at);
      } else if (op == 4 && naive.size() > 1 && !sorted) {
        const int a = rng() % naive.size();
        const int b = rng() % naive.size();
        list.Exchange(a, b);
        std::swap(naive[a], naive[b]);
      } else if (op == 5 && !naive.empty() && !sorted) {
        const int at = rng() % naive.size();
        const QString w = pick();
        list.Put(at, w);
        naive[at] = w;
      } else if (op == 6 && !sorted && rng() % 20 == 0) {
        list.Sort();
        // The order of equal items after Sort is the list's, so the vector is copied back from it.
        for (size_t i = 0; i < naive.size(); ++i) naive[i] = list.Strings(int(i));
      } else {
        const int at = list.AddOccurrence(pick(), step, 1);
        // AddOccurrence either counts onto an existing equal item, leaving Count unchanged, or
        // adds a new one. The size comparison tells which happened.
        if (naive.size() != size_t(list.Count()))
          naive.insert(naive.begin() + at, list.Strings(at));
      }
      ASSERT_EQ(size_t(list.Count()), naive.size());
      // Now and then a burst of look-ups, so that sorted lists build their hash index.
      const int probes = rng() % 50 == 0 ? 400 : 1;
      for (int k = 0; k < probes; ++k) {
        const QString probe = pick();
        int expected = -1;
        // The expected value is the first equal item, so IndexOf must return the lowest matching
        // index.
        for (size_t i = 0; i < naive.size(); ++i)
          if (equal(naive[i], probe)) {
            expected = int(i);
            break;
          }
        ASSERT_EQ(list.IndexOf(probe), expected)
            << "step " << step << " probe " << probe.toStdString();
        // On sorted lists Find must agree with IndexOf on the first equal item.
        if (sorted && expected >= 0) {
          int found = -1;
          ASSERT_TRUE(list.Find(probe, found));
          ASSERT_EQ(found, expected);
        }
      }
    }
    for (size_t i = 0; i < naive.size(); ++i) ASSERT_EQ(list.Strings(int(i)), naive[i]);
  }
}

TEST(FastStringList, SortedListKeepsHashIndexAcrossAppends) {
  FastStringList list;
  list.SetSorted(true);
  // Zero-padded keys k000..k099 arrive in order, so each is appended at the end.
  for (int i = 0; i < 100; ++i) list.Add(QString("k%1").arg(i, 3, 10, QChar('0')));
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 100; ++i)  // enough look-ups to build the index
      ASSERT_EQ(list.IndexOf(QString("K%1").arg(i, 3, 10, QChar('0'))), i);
  EXPECT_EQ(list.Add("z-last"), 100);  // appended: the index stays valid
  EXPECT_EQ(list.IndexOf("Z-LAST"), 100);
  EXPECT_EQ(list.AddOccurrence("z-last", 1, 1), 100);
  // Inserting in front shifts every item by one: z-last goes to 101 and k050 to 51.
  EXPECT_EQ(list.Add("a-first"), 0);  // inserted in front: every index moves
  EXPECT_EQ(list.IndexOf("z-last"), 101);
  EXPECT_EQ(list.IndexOf("k050"), 51);
  EXPECT_EQ(list.IndexOf("k1000"), -1);
}

// ---- records and counting ---------------------------------------------------------

TEST(FastStringList, ReadsZeroWithoutRecordAndCreatesOneOnWrite) {
  FastStringList list;
  list.Add("plain");
  // An item without a record reads 0 and an empty text, and so does index -1. Only a row past the
  // end throws.
  EXPECT_EQ(list.GetValue(-1, 1), 0);
  EXPECT_EQ(list.GetValue(0, 5), 0);
  EXPECT_EQ(list.GetItemText(-1), QString());
  EXPECT_EQ(list.GetItemText(0), QString());

  // SetValue creates the record. The other columns read 0, and only columns 1..5 are accepted.
  list.SetValue(0, 3, 7.5);
  ASSERT_NE(list.Item(0), nullptr);
  for (int column : {1, 2, 4, 5}) EXPECT_EQ(list.GetValue(0, column), 0) << column;
  EXPECT_EQ(list.GetValue(0, 3), 7.5);
  EXPECT_THROW(list.GetValue(0, 6), EStringListError);
  EXPECT_THROW(list.SetValue(0, 0, 1), EStringListError);
  EXPECT_THROW(list.GetValue(1, 1), EStringListError);
}

TEST(FastStringList, AddOccurrenceCountsFrequencyCasesAndOrder) {
  FastStringList list;
  list.SetSorted(true);
  struct Step {
    const char* text;
    int caseNo;
    double weight;
    // expected record after the step
    double freq, nbCases, lastCase, order;
  };
  // "WORD" counts onto "word" through case folding: frequency 3.5+1=4.5 and a second case. "alpha"
  // keeps order 2 though it sorts first, because order is fixed when the item is created.
  const Step steps[] = {
      {"word", 3, 1.5, 1.5, 1, 3, 1},  // new: NbCases 1, Order = Count after the add
      {"word", 3, 2, 3.5, 1, 3, 1},    // same case: no new case
      {"WORD", 4, 1, 4.5, 2, 4, 1},    // new case (and case-insensitive match)
      {"alpha", 0, 1, 1, 1, 0, 2},     // new item with case 0 still gets one case
      {"alpha", 0, 1, 2, 2, 0, 2},     // case 0: every occurrence is a new case
      {"alpha", 0, 0.5, 2.5, 3, 0, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    const int index = list.AddOccurrence(s.text, s.caseNo, s.weight);
    // The stored text keeps the first spelling, "word", so texts are compared upper-cased.
    EXPECT_EQ(list.Strings(index).toUpper(), QString(s.text).toUpper());
    EXPECT_EQ(list.GetValue(index, 1), s.freq);
    EXPECT_EQ(list.GetValue(index, 2), s.nbCases);
    EXPECT_EQ(list.GetValue(index, 3), s.lastCase);
    EXPECT_EQ(list.GetValue(index, 4), s.order);
  }
  EXPECT_EQ(texts(list), QStringList({"alpha", "word"}));
}

TEST(FastStringList, AddToItemAndAddItemWithValues) {
  FastStringList list;
  list.AddItemWithValues("first", 9, 2.5);  // Order = Count before the add
  EXPECT_EQ(list.GetValue(0, 4), 0);
  EXPECT_EQ(list.GetValue(0, 1), 2.5);
  EXPECT_EQ(list.GetValue(0, 2), 1);
  EXPECT_EQ(list.GetValue(0, 3), 9);

  list.AddToItem(0, 9, 1);  // same case: no case added
  EXPECT_EQ(list.GetValue(0, 2), 1);
  list.AddToItem(0, 10, 1);
  EXPECT_EQ(list.GetValue(0, 2), 2);
  list.AddToItem(0, 0, 1);
  // The counts run: case 9 repeats (1), case 10 (2), case 0 (3), then case 0 equal to LastCase
  // (still 3). Frequency is 2.5+4=6.5.
  list.AddToItem(0, 0, 1);  // unlike AddOccurrence, case 0 equal to LastCase adds nothing
  EXPECT_EQ(list.GetValue(0, 2), 3);
  EXPECT_EQ(list.GetValue(0, 1), 6.5);

  FastStringList empty;
  empty.AddOccurrence("x", 1, 1);
  EXPECT_EQ(empty.GetValue(0, 4), 1);
}

TEST(FastStringList, ItemTextsRecordNumbersAndIntegers) {
  FastStringList list;
  list.Add("entry");
  list.SetItemText(0, "Category\\Sub");
  EXPECT_EQ(list.GetItemText(0), "Category\\Sub");
  // SetItemText creates a record only when none exists, so this second call leaves the text as it
  // was.
  list.SetItemText(0, "ignored");  // a record is there: unchanged
  EXPECT_EQ(list.GetItemText(0), "Category\\Sub");
  // Records made by SetItemText have columns 1..4 only, with column 2 holding NbCases, so column 5
  // throws.
  list.SetValue(0, 2, 4);  // columns 1..4 of an ItemTypeS
  EXPECT_EQ(list.ItemS(0)->NbCases, 4);
  EXPECT_THROW(list.SetValue(0, 5, 1), EStringListError);

  list.Add("counted");
  // Record numbers are appended in call order, duplicates kept.
  for (int r : {12, 3, 12}) list.AddRecordNo(1, r);
  EXPECT_EQ(list.Item(1)->RecordNumbers, (std::vector<std::int32_t>{12, 3, 12}));

  // An integer is kept in the object slot. Such an item reads 0 like one without a record, and
  // counting onto it throws.
  list.AddObject("number", qintptr(42));
  EXPECT_EQ(list.IntObject(2), 42);
  EXPECT_EQ(list.GetValue(2, 1), 0);
  EXPECT_THROW(list.AddToItem(2, 1, 1), EStringListError);
}

TEST(FastStringList, AttachItemsAddsCopiesWithEmptyRecords) {
  FastStringList list;
  list.AddStrings(QStringList{"x", "y"});
  // Each item gets a copy appended with a fresh empty record, while the originals stay without
  // one.
  list.AttachItems();
  EXPECT_EQ(texts(list), QStringList({"x", "y", "x", "y"}));
  EXPECT_EQ(list.Item(0), nullptr);
  ASSERT_NE(list.Item(2), nullptr);
  EXPECT_EQ(list.GetValue(2, 1), 0);

  FastStringList sorted;
  sorted.SetSorted(true);
  sorted.AddStrings(QStringList{"x", "y"});
  // Under the default duplicates rule each copy equals an existing item and is dropped.
  sorted.AttachItems();  // duplicates ignored: nothing added
  EXPECT_EQ(sorted.Count(), 2);
  EXPECT_EQ(sorted.Item(0), nullptr);
}

TEST(FastStringList, RecordsLiveAndDieWithTheirItems) {
  FastStringList list;
  list.SetSorted(true);
  list.SetDuplicates(dupAccept);
  // The weight is the letter's code, so column 1 holds 99, 98 and 97 for c, b and a.
  for (const char* t : {"c", "a", "b"}) list.AddOccurrence(t, 1, QString(t).at(0).unicode());
  list.SortByColumn(1, false);  // by weight: c, b, a
  EXPECT_EQ(texts(list), QStringList({"c", "b", "a"}));
  EXPECT_EQ(list.GetValue(0, 1), 'c');
  EXPECT_EQ(list.GetValue(2, 1), 'a');

  // DeleteItem drops the item together with its record, and the record of "a" moves to index 1.
  list.DeleteItem(1);
  EXPECT_EQ(texts(list), QStringList({"c", "a"}));
  EXPECT_EQ(list.GetValue(1, 1), 'a');

  FastStringList copy;
  copy.AddStrings(list);  // copies, never shares, the records
  copy.SetValue(0, 1, -1);
  EXPECT_EQ(list.GetValue(0, 1), 'c');

  // ClearWithItems releases only this list's records. The copy's own records still read 'a'.
  list.ClearWithItems();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(copy.GetValue(1, 1), 'a');
}

// ---- column sorts -----------------------------------------------------------------

TEST(FastStringList, SortByColumnOrdersByRoundedValueThenText) {
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, double>> items;
    bool ascending;
    QStringList expected;
  };
  // Ties are broken by ascending folded text even when values descend: "x" first, then "a" before
  // "b".
  const Row rows[] = {
      {"descending, ties by text", {{"b", 2.5}, {"x", 10}, {"a", 2.5}}, false, {"x", "a", "b"}},
      {"ascending, ties by text", {{"b", 2.5}, {"x", 10}, {"a", 2.5}}, true, {"a", "b", "x"}},
      // 1.004 and 1.0 are both 100 hundredths: text order, not value order.
      {"hundredths decide", {{"b", 1.0}, {"a", 1.004}, {"c", 1.006}}, true, {"a", "b", "c"}},
      // 12.5 hundredths round to 12, like 0.12.
      {"halves to even", {{"a", 0.125}, {"b", 0.12}}, true, {"a", "b"}},
      {"case folded text ties", {{"b", 1}, {"B2", 1}, {"a", 1}}, false, {"a", "b", "B2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FastStringList list;
    list.SetSorted(true);
    for (const auto& [text, value] : row.items) list.AddItemWithValues(text, 1, value);
    // A column sort leaves the list no longer sorted by text, so Sorted() turns false.
    list.SortByColumn(1, row.ascending);
    EXPECT_EQ(texts(list), row.expected);
    EXPECT_FALSE(list.Sorted());
  }
}

TEST(FastStringList, SortByTwoColumnsUsesSecondForTies) {
  FastStringList list;
  const struct {
    const char* text;
    double c1, c2;
  } items[] = {{"p", 5, 1}, {"q", 5, 3}, {"r", 7, 0}, {"s", 5, 3}};
  for (const auto& it : items) {
    const int i = list.Add(it.text);
    list.SetValue(i, 1, it.c1);
    list.SetValue(i, 5, it.c2);
  }
  // Descending: r (7) first, then q and s tie at 5 and 3 and fall back to text, then p (5, 1).
  // Ascending reverses only the values: p, q, s, r.
  list.SortByTwoColumns(1, 5, false);
  EXPECT_EQ(texts(list), QStringList({"r", "q", "s", "p"}));
  list.SortByTwoColumns(1, 5, true);
  EXPECT_EQ(texts(list), QStringList({"p", "q", "s", "r"}));
}

TEST(FastStringList, SortedAgainAfterColumnSortFindsByText) {
  FastStringList list;
  list.SetSorted(true);
  // Weights run 50 down to 1, so the ascending column sort puts w49 first and w7 at 49-7=42.
  for (int i = 0; i < 50; ++i) list.AddOccurrence(QString("w%1").arg(i), i, 50 - i);
  list.SortByColumn(1, true);
  EXPECT_EQ(list.Strings(0), "w49");
  EXPECT_EQ(list.IndexOf("w7"), 42);  // unsorted: found by scan/hash
  // Re-sorting by text gives w0, w1, w10, ..., so "W10" is found at 2.
  list.SetSorted(true);
  EXPECT_EQ(list.Strings(0), "w0");
  EXPECT_EQ(list.IndexOf("W10"), 2);
}

// ---- files ------------------------------------------------------------------------

TEST(FastStringList, LoadFromFileReadsAnsiAndReleasesRecords) {
  const QString folder = test::freshFolder("fsl-load");
  FastStringList list;
  list.AddOccurrence("old", 1, 1);
  // A missing file still empties the list and releases the old record.
  list.LoadFromFile(folder + "/missing.txt");
  EXPECT_EQ(list.Count(), 0);

  // Windows-1252 bytes: "café" (E9), "naïve" (EF), a CR LF and a lone LF.
  test::writeAll(folder + "/ansi.txt", QByteArray("caf\xE9\r\nna\xEFve\nlast"));
  list.SetSorted(true);
  list.LoadFromFile(folder + "/ansi.txt");
  // Bytes are read as Windows-1252, and both CR LF and a lone LF end a line. The sorted list
  // orders the lines, and loaded items carry no record.
  EXPECT_EQ(texts(list), QStringList({"caf\u00E9", "last", "na\u00EFve"}));
  EXPECT_EQ(list.Item(0), nullptr);
}

// ---- Former bugs ------------------------------------------------------------------

// A column sort used to cut item texts to 1000 characters.
TEST(FastStringListFormerBugs, ColumnSortKeepsLongTexts) {
  FastStringList list;
  // 1500 characters must survive both column sorts intact.
  const QString longText(1500, QChar('k'));
  list.AddItemWithValues(longText, 1, 1);
  list.AddItemWithValues("short", 1, 2);
  list.SortByColumn(1, false);
  EXPECT_EQ(list.Strings(1), longText);
  list.SortByTwoColumns(1, 2, true);
  EXPECT_EQ(list.Strings(0), longText);
}

// Fixed-width keys put values outside 0..1e9 out of order.
TEST(FastStringListFormerBugs, ColumnSortOrdersNegativeAndLargeValues) {
  FastStringList list;
  const std::pair<const char*, double> items[] = {
      {"minus", -1}, {"big", 5e12}, {"zero", 0}, {"nan", std::nan("")}, {"mid", 3e9}};
  for (const auto& [text, value] : items) list.AddItemWithValues(text, 1, value);
  list.Add("norecord");  // counts as 0
  list.SortByColumn(1, true);
  // Ascending: NaN first, then -1. "norecord" and "zero" tie at 0 and fall back to text. Then 3e9
  // and 5e12.
  EXPECT_EQ(texts(list), QStringList({"nan", "minus", "norecord", "zero", "mid", "big"}));
}

// Counting on an item without record dereferenced nothing.
TEST(FastStringListFormerBugs, CountingGivesPlainItemsARecord) {
  FastStringList list;
  list.Add("plain");
  // Counting onto an item without a record creates one: frequency 3 and one case. AddRecordNo then
  // has a record to append to.
  list.AddOccurrence("plain", 2, 3);
  list.AddRecordNo(0, 5);
  EXPECT_EQ(list.GetValue(0, 1), 3);
  EXPECT_EQ(list.GetValue(0, 2), 1);
  EXPECT_EQ(list.Item(0)->RecordNumbers.size(), 1u);
}
