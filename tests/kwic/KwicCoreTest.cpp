// The keyword-in-context core without the engine: context cuts, rows built
// from locations over a small set of cases, the user's words as dictionary
// lines, candidate records, sort keys, filter rows and whole-word marks.
// Expected texts are worked out by hand from the rules in the comments.
#include <gtest/gtest.h>

#include <map>

#include "ScriptedInteraction.h"
#include "dictionaries/CategoryTree.h"
#include "kwic/KwicOutline.h"
#include "kwic/KwicReport.h"
#include "kwic/KwicSearch.h"
#include "kwic/KwicTable.h"
#include "kwic/KwicTrim.h"

#include "QStringPrinter.h"

namespace vx {
namespace {

// --- Context cuts ---------------------------------------------------------------------------

struct ContextCase {
  // The name only labels the case in the trace. The fields after expected have defaults, so a case
  // sets options by position in the order nWords, withinSentence, sameSegment, caseSensitive,
  // paragraphMarks; "5, false, false, true" switches on only case sensitivity.
  const char* name;
  // One of ContextSentences, ContextParagraph, ContextNone or ContextWindow, or -1 for no mode.
  // With no mode the text is only trimmed and each run of blanks and tabs becomes one blank, so "
  // keep\tas is " gives "keep as is".
  int mode;
  bool left;  // left context, else right
  QString text;
  QString expected;
  // Window size in words: "window left" keeps the last five of seven words, "three four five six
  // seven".
  int nWords = 5;
  bool withinSentence = false;
  // With sameSegment a window stops at a comma. On the right, "It was, in fact, a" shrinks to "It
  // was,"; on the left, "alpha, beta gamma" keeps only the words after the comma.
  bool sameSegment = false;
  bool caseSensitive = false;
  // Only the ContextNone cases set this. With it, a line break becomes a pilcrow sign between
  // blanks, so "a\r\nb" gives the marked text instead of "a b".
  bool paragraphMarks = false;
};

// Each case makes one left or one right cut. Left texts end where a keyword would start and right
// texts begin just after one, so right texts such as " went home." begin with a blank that the cut
// trims.
TEST(KwicContextTest, CutsByMode) {
  // Two worked cuts: "sentence right" stops at the first true end, giving "went home." from " went
  // home. Then it rained."; "window in sentence" stops at "It ends." although five words would
  // reach further.
  const ContextCase cases[] = {
      // The point after "Smith" is the last true end: "J." is an initial.
      {"initials", ContextSentences, true, "He met Dr. Smith. Then J. Brown saw the",
       "Then J. Brown saw the"},
      // "approx. the": a lower-case letter after point and blank is no end unless case sensitive.
      {"abbreviation", ContextSentences, true, "We paid approx. the", "We paid approx. the"},
      {"abbreviation case sensitive", ContextSentences, true, "We paid approx. the", "the", 5,
       false, false, true},
      {"sentence right", ContextSentences, false, " went home. Then it rained.", "went home."},
      // Paragraph: after the last line feed, before the first carriage return; no mark.
      {"paragraph left", ContextParagraph, true, "first one\r\nsecond part of the",
       "second part of the"},
      {"paragraph right", ContextParagraph, false, " runs fast.\r\nNext one", "runs fast."},
      {"none marks", ContextNone, true, "a\r\nb", "a \u00B6 b", 5, false, false, false, true},
      {"none blank", ContextNone, true, "a\r\nb", "a b"},
      {"window right", ContextWindow, false, "It was, in fact, a (very) good day",
       "It was, in fact, a"},
      {"window right segment", ContextWindow, false, "It was, in fact, a (very) good day",
       "It was,", 5, false, true},
      {"window left", ContextWindow, true, "one two three four five six seven",
       "three four five six seven"},
      {"window left segment", ContextWindow, true, "alpha, beta gamma", "beta gamma", 5, false,
       true},
      // Fewer than n words: kept whole; a final non-letter of the right text goes.
      {"short right", ContextWindow, false, "a b.", "a b"},
      {"short left", ContextWindow, true, "x y.", "x y."},
      {"window in sentence", ContextWindow, false, "It ends. Then more words", "It ends.", 5, true},
      {"window in sentence left", ContextWindow, true, "one. Two three", "Two three", 5, true},
      // A lower-case word after the point: no sentence end.
      {"window in sentence lower", ContextWindow, true, "one. two three", "one. two three", 5,
       true},
      {"no mode", -1, true, "  keep\tas is ", "keep as is"},
  };
  // Each case builds its options from the defaults of KwicContextOptions plus its own fields, so
  // no setting carries over from an earlier case.
  for (const ContextCase& c : cases) {
    SCOPED_TRACE(c.name);
    KwicContextOptions o;
    o.mode = c.mode;
    o.nWords = c.nWords;
    o.withinSentence = c.withinSentence;
    o.sameSegment = c.sameSegment;
    o.caseSensitive = c.caseSensitive;
    o.paragraphMarks = c.paragraphMarks;
    // left picks one of the two cut functions; both take the same options.
    EXPECT_EQ(c.left ? KwicLeftContext(c.text, o) : KwicRightContext(c.text, o), c.expected);
  }
}

// ContextNone keeps at most 2000 characters. The left cut keeps the last 2000, which are all the
// b's of the 5000 characters. The right cut keeps the first 2000: the 1000 c's and the first 1000
// of the 1500 d's.
TEST(KwicContextTest, LongContextsAreCapped) {
  KwicContextOptions o;
  o.mode = ContextNone;
  const QString left = QString(3000, u'a') + QString(2000, u'b');
  EXPECT_EQ(KwicLeftContext(left, o), QString(2000, u'b'));
  EXPECT_EQ(KwicRightContext(QString(1000, u'c') + QString(1500, u'd'), o),
            QString(1000, u'c') + QString(1000, u'd'));
}

// The position is the index just past the point, which is the text's length up to and including
// it: 2 in "J.", 6 in "see J. Brown". A single capital before the point makes an initial. A
// lower-case word after the point makes a false end only when case is ignored.
TEST(KwicContextTest, FalseSentenceEnds) {
  EXPECT_TRUE(IsFalseSentenceEnd("J.", 2, false));
  EXPECT_TRUE(IsFalseSentenceEnd("see J. Brown", 6, false));
  EXPECT_FALSE(IsFalseSentenceEnd("Smith. Then", 6, false));
  EXPECT_TRUE(IsFalseSentenceEnd("approx. the", 7, false));
  EXPECT_FALSE(IsFalseSentenceEnd("approx. the", 7, true));
  EXPECT_FALSE(IsFalseSentenceEnd("end!", 4, false));  // only points
  EXPECT_FALSE(IsFalseSentenceEnd("x", 5, false));     // outside the text
}

// The result is the 1-based position of the first occurrence of the first word that the second
// word follows, with punctuation between them skipped. In "car one. car, two. car three" the
// second "car" starts at index 9, giving 10, and the third at 19, giving 20. No match, or an empty
// first word, gives -1.
TEST(KwicContextTest, FindPhraseInText) {
  const auto word = [](QChar c) { return c.isLetterOrNumber(); };
  const QString doc = "car one. car, two. car three";
  EXPECT_EQ(FindPhraseInText("car", "two", doc, word), 10);
  EXPECT_EQ(FindPhraseInText("car", "three", doc, word), 20);
  EXPECT_EQ(FindPhraseInText("car", "four", doc, word), -1);
  EXPECT_EQ(FindPhraseInText("", "x", doc, word), -1);
}

// --- Rows from locations ------------------------------------------------------------------

class KwicCoreFakeCases : public KwicCaseSource {
 public:
  // Texts are kept in document order. documentText(d) reads index d - 1, so document numbers start
  // at 1, and an unknown record or document gives an empty text.
  std::map<quint32, QStringList> documents;  // record -> texts of documents 1..
  // Independent-variable values of each record, in the order of variableNames; a record without an
  // entry yields an empty list.
  std::map<quint32, QStringList> values;
  // One document variable unless a test sets more. KwicLayoutFor reads these names for the
  // document column.
  QStringList documentNames{"TEXT"};
  QStringList variableNames;
  // Set by goToRecord; it is the record that documentText and variableValues answer for.
  quint32 current = 0;
  // Counts documentText calls, so a test can check that a document is read once however many hits
  // it holds.
  int documentReads = 0;

  QStringList documentVariables() const override { return documentNames; }
  QStringList independentVariables() const override { return variableNames; }
  int recordCount() override { return int(documents.size()); }
  void goToRecord(quint32 record) override { current = record; }
  QString documentText(int d) override {
    ++documentReads;
    return documents[current].value(d - 1);
  }
  QStringList variableValues() override { return values[current]; }
  // Every case is reported complete.
  bool caseHasNoMissing() override { return true; }
};

// Builds an engine location. Positions are 1-based and inclusive: in "The organisation" the span
// 5..9 is "organ", and in "red car" the span 1..3 is "red".
TtwExpressionLocation hit(quint32 record, quint8 document, quint32 start, quint32 end) {
  TtwExpressionLocation l;
  l.RecordNo = record;
  l.DocumentNo = document;
  l.ExpressionPosStart = start;
  l.ExpressionPosEnd = end;
  return l;
}

// The keyword grows from the matched span to the end of its word, and the contexts are cut around
// the whole word.
TEST(KwicRowsTest, KeywordTakesTheRestOfItsWord) {
  KwicCoreFakeCases cases;
  cases.documents[3] = {"The organisation works well"};
  KwicTable table;
  // The layout is taken from the case source first; it supplies the document and variable columns
  // that the rows fill.
  table.layout = KwicLayoutFor(cases);
  KwicContextOptions o;
  o.mode = ContextNone;
  // The engine matched "organ" (positions 5..9) as the beginning of a word.
  BuildKwicRows(table, cases, {hit(3, 1, 5, 9)}, o);
  ASSERT_EQ(table.rows.size(), 1u);
  // caseText is the record number as text.
  EXPECT_EQ(table.rows[0].caseText, "3");
  EXPECT_EQ(table.rows[0].left, "The");
  EXPECT_EQ(table.rows[0].keyword, "organisation");
  EXPECT_EQ(table.rows[0].right, "works well");
}

TEST(KwicRowsTest, ColumnsAndOneReadPerDocument) {
  KwicCoreFakeCases cases;
  cases.documentNames = {"TITLE", "BODY"};
  cases.variableNames = {"REGION"};
  cases.documents[1] = {"red car", "a red car and a red bus"};
  cases.values[1] = {"North"};
  KwicTable table;
  table.layout = KwicLayoutFor(cases);
  KwicContextOptions o;
  o.mode = ContextNone;
  // Three hits: "red" in TITLE, then "red" at 3..5 and at 17..19 of BODY ("a red car and a red
  // bus").
  BuildKwicRows(table, cases, {hit(1, 1, 1, 3), hit(1, 2, 3, 5), hit(1, 2, 17, 19)}, o);
  ASSERT_EQ(table.rows.size(), 3u);
  // Three hits but only two reads, because the two BODY hits of record 1 share one read.
  EXPECT_EQ(cases.documentReads, 2);
  EXPECT_EQ(table.columnCount(), 7);  // case, left, keyword, right, REGION, VARIABLE, flag
  EXPECT_EQ(table.heading(4), "REGION");
  EXPECT_EQ(table.heading(5), "VARIABLE");
  // Column 5 names the document that a row came from.
  EXPECT_EQ(table.cell(0, 5), "TITLE");
  EXPECT_EQ(table.cell(2, 5), "BODY");
  // For the hit at 17..19 the left context is everything before it and the right context is "bus",
  // with the blanks next to the keyword trimmed.
  EXPECT_EQ(table.cell(2, 1), "a red car and a");
  EXPECT_EQ(table.cell(2, 3), "bus");
  EXPECT_EQ(table.cell(1, 4), "North");
}

// The right text is taken 1000 characters long after the keyword, which is the blank plus 999 x's;
// trimming the blank leaves 999.
TEST(KwicRowsTest, RightTextIsTakenAtMost1000Long) {
  KwicCoreFakeCases cases;
  cases.documents[1] = {"key " + QString(1500, u'x')};
  KwicTable table;
  table.layout = KwicLayoutFor(cases);
  KwicContextOptions o;
  o.mode = ContextNone;
  BuildKwicRows(table, cases, {hit(1, 1, 1, 3)}, o);
  EXPECT_EQ(table.rows[0].right.size(), 999);  // the blank after the keyword is trimmed
}

// Rows are capped at 300000. A hit past the cap makes BuildKwicRows return true and show one
// message; exactly at the cap it returns false and shows no message.
TEST(KwicRowsTest, RowsStopAt300000) {
  KwicCoreFakeCases cases;
  cases.documents[1] = {"word"};
  KwicContextOptions o;
  o.mode = -1;
  for (const int count : {300000, 300001}) {
    SCOPED_TRACE(count);
    // A fresh scripted interaction for each count, so the messages of one run are not counted in
    // the other.
    test::ScopedInteraction script;
    KwicTable table;
    table.layout = KwicLayoutFor(cases);
    // The same location repeated count times.
    const TtwArrayOfExpressionLocation locations(size_t(count), hit(1, 1, 1, 4));
    const bool limited = BuildKwicRows(table, cases, locations, o);
    EXPECT_EQ(table.rows.size(), 300000u);
    EXPECT_EQ(limited, count > 300000);
    EXPECT_EQ(script->texts("message").size(), count > 300000 ? 1 : 0);
    if (count > 300000) {
      EXPECT_EQ(script->texts("message")[0], "Results limited to the first 300,000 hits!");
    }
  }
}

// --- The user's words -----------------------------------------------------------------------

TEST(KwicUserWordsTest, DictionaryLines) {
  // The predicate decides which characters belong to words. With the hyphen as a word character,
  // "well-known" stays one word; otherwise the hyphen is replaced like a blank.
  const auto letters = [](QChar c) { return c.isLetter(); };
  const auto withHyphen = [](QChar c) { return c.isLetter() || c == u'-'; };
  // words is the typed text. Each item between semicolons becomes one line "HIT\t<pattern>\t1":
  // parentheses are dropped and runs of separators become one underscore, so "big  (red)  car"
  // gives "big_red_car". In "#1 ?x" the digit goes while '#' and '?' stay, and items left empty,
  // as in " ; ;_", give no line.
  struct Row {
    QString words;
    QStringList lines;
    bool hyphenIsWordChar = false;
  } rows[] = {
      {"red car; blue*", {"HIT\tred_car\t1", "HIT\tblue*\t1"}},
      {"(red)", {"HIT\tred\t1"}},
      {"well-known", {"HIT\twell_known\t1"}},
      {"well-known", {"HIT\twell-known\t1"}, true},
      {"big  (red)  car", {"HIT\tbig_red_car\t1"}},
      {"#1 ?x", {"HIT\t#_?x\t1"}},
      {" ; ;_", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.words.toStdString());
    // Wrapping both lambdas in std::function gives the two branches of the conditional one type.
    EXPECT_EQ(KwicUserWordLines(r.words, r.hyphenIsWordChar ? std::function<bool(QChar)>(withHyphen)
                                                            : std::function<bool(QChar)>(letters)),
              r.lines);
  }
}

// A record qualifies when all the known parts of the pattern, split at underscores, occur in one
// sentence of it. For "red_car" only sentence 2 of record 1 holds both words; record 3 has them in
// sentences 4 and 1, so it does not count.
TEST(KwicUserWordsTest, CandidateRecordsHoldEveryPartInOneSentence) {
  // Only the record and sentence numbers matter to the collector here.
  const auto at = [](quint32 record, quint32 sentence) {
    TtwExpressionLocation l;
    l.RecordNo = record;
    l.SentenceNo = sentence;
    return l;
  };
  const std::map<QString, TtwArrayOfExpressionLocation> known = {
      {"red", {at(1, 1), at(1, 2), at(2, 1), at(3, 4)}},
      {"car", {at(1, 2), at(3, 1), at(4, 1)}},
  };
  // Answers each part from the known map; an unknown part gets no locations.
  const KwicLocator locate = [&known](const QString& part) {
    const auto it = known.find(part);
    return it == known.end() ? TtwArrayOfExpressionLocation{} : it->second;
  };
  std::vector<quint32> records;
  EXPECT_TRUE(CollectKwicCandidateRecords("red_car", records, locate));
  EXPECT_EQ(records, std::vector<quint32>({1}));
  // An unknown part does not count: every sentence with "red" qualifies.
  EXPECT_TRUE(CollectKwicCandidateRecords("red_zebra", records, locate));
  // Records come out sorted and once each, though record 1 has two sentences with "red".
  EXPECT_EQ(records, std::vector<quint32>({1, 2, 3}));
  // A pattern with '*' returns false and leaves the vector as the previous call filled it.
  EXPECT_FALSE(CollectKwicCandidateRecords("blue*", records, locate));
  EXPECT_EQ(records, std::vector<quint32>({1, 2, 3}));
}

// --- Sorting --------------------------------------------------------------------------------

KwicRow row(const QString& caseText, const QString& left, const QString& keyword,
            const QString& right, const QStringList& values = {}) {
  // Fills only the fields that sorting, filtering and highlighting read; every other field keeps
  // its default.
  KwicRow r;
  r.caseText = caseText;
  r.left = left;
  r.keyword = keyword;
  r.right = right;
  r.values = values;
  return r;
}

// Reads column c of each row through table.cell in the current row order, which is how the sort
// tests observe the result.
QStringList column(const KwicTable& table, int c) {
  QStringList cells;
  for (int i = 0; i < int(table.rows.size()); ++i) cells << table.cell(i, c);
  return cells;
}

// Sort key per item. Item 0 is the case number as seven lower-case hexadecimal digits (26 gives
// "000001a"), then the keyword. Item 1 is the keyword, then the left words in reverse order. Item
// 2 is the keyword, then the right text with its tab turned into a blank. Items 3 and 4 put the
// value key after or before the keyword.
TEST(KwicSortTest, Keys) {
  KwicTable table;
  table.layout.variables = {"AGE"};
  table.rows = {row("26", "the big", "dog", "barks\tloud", {"9"})};
  // Every value is classed as a number, yet a text that does not read as one, such as "Young",
  // keeps its own text as its key.
  const auto number = [](const QString&) { return KwicValueKind::Number; };
  EXPECT_EQ(KwicSortKey(table, 0, 0, number), "000001a dog");
  EXPECT_EQ(KwicSortKey(table, 0, 1, number), "dog big the");
  EXPECT_EQ(KwicSortKey(table, 0, 2, number), "dog barks loud");
  EXPECT_EQ(KwicSortKey(table, 0, 3, number), "dog 0000000009 barks loud");
  EXPECT_EQ(KwicSortKey(table, 0, 4, number), "0000000009 dog barks loud");
  // Number values become ten upper-case hexadecimal digits: 10 gives "000000000A" and 9 gives
  // "0000000009".
  EXPECT_EQ(KwicValueKey("10", KwicValueKind::Number), "000000000A");
  EXPECT_EQ(KwicValueKey("2.5", KwicValueKind::Number), "0000000002");  // halves to even
  EXPECT_EQ(KwicValueKey("Young", KwicValueKind::Number), "Young");
  // The item names follow the key numbers 0 to 4, with the variable's name filled in.
  EXPECT_EQ(KwicSortItems(table.layout),
            QStringList({"Case number", "Keyword & Before", "Keyword & After", "Keyword & AGE",
                         "AGE & Keyword"}));
}

// The three sorts run one after another on the same table.
TEST(KwicSortTest, Orders) {
  const auto number = [](const QString&) { return KwicValueKind::Number; };
  KwicTable table;
  table.layout.variables = {"AGE"};
  table.rows = {row("10", "a small", "dog", "x", {"10"}),
                row("9", "the big", "dog", "y", {"Young"}), row("11", "a big", "Dog", "z", {"9"}),
                row("12", "one", "cat", "w", {"9"})};
  // Keyword & Before ignores case. The keys are "cat one", "dog big a", "dog big the" and "dog
  // small a", so the "Dog" of "a big" sorts among the lower-case dogs.
  SortKwicRows(table, 1, number);
  EXPECT_EQ(column(table, 1), QStringList({"one", "a big", "the big", "a small"}));
  SortKwicRows(table, 0, number);  // hexadecimal case numbers: 9 before 10
  EXPECT_EQ(column(table, 0), QStringList({"9", "10", "11", "12"}));
  SortKwicRows(table, 4, number);  // value first: 9, 9, 10, then the label
  // The keys "0000000009 cat w" and "0000000009 dog z" put case 12 before case 11, and
  // "000000000A" follows. The letters of "Young" sort after every digit.
  EXPECT_EQ(column(table, 0), QStringList({"12", "11", "10", "9"}));
}

// The three right texts share 100 characters, so the order comes from the 101st, compared without
// case: B, then c, then z.
TEST(KwicSortTest, LongContextsStillOrderPastTheKeyPrefix) {
  KwicTable table;
  const QString common(100, u'a');
  table.rows = {row("1", "", "k", common + "z"), row("2", "", "k", common + "B"),
                row("3", "", "k", common + "c")};
  SortKwicRows(table, 2, [](const QString&) { return KwicValueKind::Text; });
  EXPECT_EQ(column(table, 0), QStringList({"2", "3", "1"}));
}

// --- Filter ---------------------------------------------------------------------------------

TEST(KwicFilterTest, RowsUnderMatchAllAndAny) {
  // The base is copied for every case, so each filter starts from the same three unflagged rows.
  KwicTable base;
  base.layout.variables = {"REGION"};
  base.rows = {row("1", "the red car", "x", "is fast", {"North"}),
               row("2", "a blue car", "x", "is slow", {"South"}),
               row("3", "my Red bike", "x", "was fast", {"New York"})};
  // Each stored row reads column, tab, operator, tab, criteria. Operator 0 keeps matches and 1
  // keeps the rest. Criteria in brackets are a list of whole values, while plain text is searched
  // for inside the cell without case, so "RED" finds both "the red car" and "my Red bike".
  struct Case {
    const char* name;
    QString rows[3];
    bool matchAll;
    QStringList kept;
  } cases[] = {
      {"context and list",
       {"Before\t0\tRED", "REGION\t0\t[North,\"New York\"]", ""},
       true,
       {"1", "3"}},
      {"quoted item alone", {"REGION\t0\t[\"New York\"]", "", ""}, true, {"3"}},
      {"unquoted blank splits", {"REGION\t0\t[New York]", "", ""}, true, {}},
      {"union", {"After\t0\tslow", "REGION\t0\t[\"New York\"]", ""}, false, {"2", "3"}},
      {"intersection", {"After\t0\tfast", "REGION\t1\t[North]", ""}, true, {"3"}},
      {"either side negated", {"before or after\t1\tfast", "", ""}, true, {"2"}},
      {"column by heading", {"CASENO\t0\t[2]", "", ""}, false, {"2"}},
  };
  // Two traces: in "intersection", "fast" after the keyword keeps cases 1 and 3 and "not North"
  // keeps 2 and 3, so only 3 stays. In "either side negated", only case 2 holds "fast" in neither
  // context. CASENO names the case column by its heading.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwicTable table = base;
    ApplyKwicFilter(table, c.rows, c.matchAll);
    QStringList kept;
    // ApplyKwicFilter marks rows rather than removing them; a set flag means that the row passes.
    for (const KwicRow& r : table.rows)
      if (r.flag) kept << r.caseText;
    EXPECT_EQ(kept, c.kept);
  }
}

// Commas separate items, and so do blanks outside quotes. Quotes keep blanks and commas inside an
// item, and a doubled quote inside quotes stands for one quote.
TEST(KwicFilterTest, CriteriaLists) {
  EXPECT_EQ(ParseKwicCriteriaList("a,\"b c\", d e,\"say \"\"x\"\"\""),
            QStringList({"a", "b c", "d", "e", "say \"x\""}));
  const QStringList values{"A", "New York", "x,y", "q\"r"};
  // Formatting quotes only the items that need it, doubles their quotes and wraps the list in
  // brackets; the text between the brackets parses back to the same values.
  const QString stored = FormatKwicCriteriaList(values);
  EXPECT_EQ(stored, "[A,\"New York\",\"x,y\",\"q\"\"r\"]");
  EXPECT_EQ(ParseKwicCriteriaList(stored.mid(1, stored.size() - 2)), values);
}

// --- Highlights -----------------------------------------------------------------------------

TEST(KwicHighlightTest, WholeWordsOnly) {
  // Marks match whole words and ignore case. "Art" and "art," are marked, while "party" and
  // "artist" hold "art" only inside a word.
  const QStringList art{"art"};
  EXPECT_EQ(MarkKwicHits("Art and art, party artist", art),
            "<HI>Art</HI> and <HI>art</HI>, party artist");
  EXPECT_EQ(MarkKwicHits("art art", art), "<HI>art</HI> <HI>art</HI>");
  // The third argument escapes the text as HTML while the marks stay as tags.
  EXPECT_EQ(MarkKwicHits("a < art & b", art, true), "a &lt; <HI>art</HI> &amp; b");
  // The fourth argument wraps the result in a right-aligned paragraph, but only when something was
  // marked, so "party" comes back bare.
  EXPECT_EQ(MarkKwicHits("x art", art, true, true), "<p align=\"right\">x <HI>art</HI></p>");
  EXPECT_EQ(MarkKwicHits("party", art, true, true), "party");
  // "hi" must not find the marks of an earlier item.
  EXPECT_EQ(MarkKwicHits("hi art", {"art", "hi"}), "<HI>hi</HI> <HI>art</HI>");
  // Where items overlap the longer one wins, so "red" is not marked on its own inside "red car".
  EXPECT_EQ(MarkKwicHits("the red car", {"red", "red car"}), "the <HI>red car</HI>");
  // Items are split at semicolons and trimmed, underscores become blanks, and empty items are
  // dropped.
  EXPECT_EQ(KwicHighlightItems(" red_car ;; art ;"), QStringList({"red car", "art"}));
}

TEST(KwicHighlightTest, KeywordListOfAnIncludedSearch) {
  KwicTable table;
  table.rows = {row("1", "", "Dog", ""), row("2", "", "cat", ""), row("3", "", "DOG", "")};
  // Keywords go through the given function and equal results are kept once; the list is sorted and
  // joined with semicolons, so "Dog" and "DOG" both give one "DOG".
  EXPECT_EQ(KwicKeywordList(table, [](const QString& w) { return w.toUpper(); }), "CAT;DOG");
}

// --- Report ---------------------------------------------------------------------------------

KwicRow reportRow(const QString& caseText, const QString& left, const QString& keyword,
                  const QString& right, const QStringList& values = {}) {
  KwicRow r;
  r.caseText = caseText;
  r.left = left;
  r.keyword = keyword;
  r.right = right;
  r.values = values;
  return r;
}

// Returns the styled body pieces of block number row. A style-1 header starts the next block and
// is skipped together with the two paragraphs after it. Style-0 paragraphs are skipped too, and
// pieces before the first header belong to no block.
std::vector<KwicReportPiece> rowBody(const std::vector<KwicReportPiece>& report, int row) {
  // Each block: paragraph, header, two paragraphs, the body runs, a closing paragraph.
  std::vector<KwicReportPiece> body;
  int block = -1;
  for (size_t i = 0; i < report.size(); ++i) {
    if (report[i].style == 1) {
      ++block;
      // Together with the loop's own increment, this steps past the header and the two paragraphs
      // that follow it.
      i += 2;
      continue;
    }
    if (block == row && report[i].style != 0) body.push_back(report[i]);
  }
  return body;
}

// Three rows with one variable. With the second argument false the report needs no document, so
// the fetcher is left empty.
TEST(KwicReportTest, BlocksHeadersAndJoins) {
  KwicTable table;
  table.layout.variables = QStringList{"REGION"};
  table.rows = {reportRow("3", "the red", "car", ", then home", {"North"}),
                reportRow("5", "", "car", "is fast", {"South"}),
                reportRow("6", "a blue", "car", "", {""})};
  const auto report =
      BuildKwicReport(table, false, {}, [](QChar c) { return c.isLetterOrNumber(); });
  ASSERT_GE(report.size(), 5u);
  const std::vector<KwicReportPiece> first(report.begin(), report.begin() + 4);
  // The header puts two blanks before each variable: "[Case #3  REGION = North]".
  const std::vector<KwicReportPiece> expectedFirst = {
      {0, "", 100}, {1, "[Case #3  REGION = North]", 0}, {0, "", 300}, {0, "", 300}};
  EXPECT_EQ(first, expectedFirst);
  using P = std::vector<KwicReportPiece>;
  // Style 2 is context and style 3 is the keyword. A blank joins context to keyword unless the
  // right text starts with punctuation: "the red " gains one, ", then home" does not, and "is
  // fast" becomes " is fast".
  EXPECT_EQ(rowBody(report, 0), (P{{2, "the red ", 0}, {3, "car", 0}, {2, ", then home", 0}}));
  // An empty left context gives no piece, and neither does an empty right context (row 2).
  EXPECT_EQ(rowBody(report, 1), (P{{3, "car", 0}, {2, " is fast", 0}}));
  EXPECT_EQ(rowBody(report, 2), (P{{2, "a blue ", 0}, {3, "car", 0}}));
  EXPECT_EQ(report.back(), (KwicReportPiece{0, "", 300}));
  // Five fixed pieces per block plus the 3, 2 and 2 body pieces make 15 + 7 = 22, so nothing
  // follows the last block's closing paragraph.
  EXPECT_EQ(report.size(), 3u * 5u + 3u + 2u + 2u);
}

// With the second argument true, a row with a long left cell is rebuilt from the paragraph of its
// document that holds the keyword. Rows with short left cells keep their cells, and the document
// is not fetched for them.
TEST(KwicReportTest, LongContextOfModeNoneIsTheKeywordsParagraph) {
  const QString longLeft = QString("word ").repeated(300);  // 1500 characters
  // The keyword's paragraph starts after "\r\n " and holds two "car"s; its leading blank does not
  // reach the left piece.
  const QString document =
      "First part.\r\n " + longLeft + "car goes home, car stays.\r\nLast part.";
  KwicTable table;
  // Row 7's left cell is the trimmed long text. Row 9 has the untrimmed text and the keyword
  // "bus", which the document does not contain.
  table.rows = {reportRow("7", longLeft.trimmed(), "car", "stays."),
                reportRow("8", "short", "car", "goes"), reportRow("9", longLeft, "bus", "away")};
  const auto isWord = [](QChar c) { return c.isLetterOrNumber(); };
  int asked = 0;
  const auto report = BuildKwicReport(
      table, true,
      [&](const KwicRow&) {
        ++asked;
        return document;
      },
      isWord);
  using P = std::vector<KwicReportPiece>;
  // The second "car" is the row's: the one followed by "stays".
  EXPECT_EQ(rowBody(report, 0),
            (P{{2, longLeft + "car goes home, ", 0}, {3, "car", 0}, {2, " stays.", 0}}));
  EXPECT_EQ(rowBody(report, 1), (P{{2, "short ", 0}, {3, "car", 0}, {2, " goes", 0}}));
  // Not found again: the keyword, then the document's first paragraph, nothing cut away.
  EXPECT_EQ(rowBody(report, 2), (P{{3, "bus", 0}, {2, "First part.", 0}}));
  // Rows 7 and 9 fetched the document; row 8, with its short left cell, did not.
  EXPECT_EQ(asked, 2);
  // Other context modes keep the cells however long.
  EXPECT_EQ(rowBody(BuildKwicReport(table, false, {}, isWord), 0).front().text,
            longLeft.trimmed() + " ");
}

// Depth comes from leading tabs: TRANSPORT holds VEHICLE and WHEEL, COLOUR holds red and blue,
// green sits at the root, and PAINT holds a second blue.
TEST(KwicModelEntriesTest, EntriesBehindAKeyword) {
  CategoryTree tree;
  tree.fromTabLines({"TRANSPORT", "\tVEHICLE", "\t\tcar* (1)", "\t\tbus (1)", "\t\tred_car (2)",
                     "\tWHEEL", "\t\ttyre (1)", "COLOUR", "\tred (1)", "\tblue (1)", "green (1)",
                     "PAINT", "\tblue (1)"});
  // Keyword and entry words are compared after upper-casing, so "Red" reaches "red (1)" and "CARS"
  // reaches "car*".
  const auto upper = [](const QString& w) { return w.toUpper(); };
  // selected is the name picked in the category list, given as a path or as a bare name. entries
  // and category are the expected entry text and its owner. "tyre (1)" names an entry rather than
  // a category, and "WHEELS" names nothing, so neither finds a category.
  struct Case {
    const char* selected;
    const char* keyword;
    bool categoryFound;
    const char* entries;
    const char* category;
  } cases[] = {
      {"TRANSPORT\\VEHICLE", "CARS", true, "car* (1)", "VEHICLE"},
      {"VEHICLE", "red car", true, "red_car (2)", "VEHICLE"},
      // Not among the category's entries: the one entry of the tree that matches.
      {"VEHICLE", "Red", true, "red (1)", "COLOUR"},
      {"VEHICLE", "green", true, "green (1)", "<Root>"},
      // Two entries elsewhere match: none is chosen.
      {"VEHICLE", "blue", true, "", ""},
      {"VEHICLE", "zebra", true, "", ""},
      {"tyre (1)", "tyre", false, "", ""},
      {"WHEELS", "tyre", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.selected) + " / " + c.keyword);
    const KwicModelEntries found = FindKwicModelEntries(tree, c.selected, c.keyword, upper);
    EXPECT_EQ(found.categoryFound, c.categoryFound);
    EXPECT_EQ(found.entryText(), QString(c.entries));
    EXPECT_EQ(found.category, QString(c.category));
  }
}

// Shares are counted per variable over the given row indices, with values in order of first
// appearance and percentages rounded. Rows 0 to 2 hold North once and South twice, giving 33% and
// 67%.
TEST(KwicCaptionSummaryTest, SharesOfTheVisibleRows) {
  KwicTable table;
  table.layout.variables = QStringList{"REGION", "SEX"};
  table.rows = {
      reportRow("1", "", "car", "", {"North", "F"}), reportRow("2", "", "car", "", {"South", "M"}),
      reportRow("3", "", "car", "", {"South", "M"}), reportRow("4", "", "car", "", {"East", "F"})};
  // Each value ends in three blanks, and eight more blanks separate one variable's list from the
  // next; an empty selection gives an empty text.
  EXPECT_EQ(KwicCaptionSummary(table, {0, 1, 2}),
            "North = 33%   South = 67%           F = 33%   M = 67%   ");
  EXPECT_EQ(KwicCaptionSummary(table, {3}), "East = 100%           F = 100%   ");
  EXPECT_EQ(KwicCaptionSummary(table, {}), "");
}

}  // namespace
}  // namespace vx
