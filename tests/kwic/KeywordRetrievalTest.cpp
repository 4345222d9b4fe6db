// Keyword retrieval without the engine: hit units from locations, the two
// lists combined, the variable filter expression with safe literals, rows
// with NOT FOUND texts, FastRetrieve lines, and the two sorts.
#include <gtest/gtest.h>

#include <map>

#include "ScriptedInteraction.h"
#include "data/Variables.h"
#include "kwic/KeywordRetrieval.h"
#include "kwic/RetrievalModel.h"

#include "QStringPrinter.h"

namespace vx {
namespace {

TtwExpressionLocation loc(quint32 record, quint8 document, quint32 paragraph, quint32 sentence,
                          double frequency = 1) {
  TtwExpressionLocation l;
  l.RecordNo = record;
  l.DocumentNo = document;
  l.ParagraphNo = paragraph;
  l.SentenceNo = sentence;
  l.Frequency = frequency;
  return l;
}

// Locations by keyword, the unit letter ignored (the tests give unit-level locations).
RetrievalLocator fixed(std::map<QString, TtwArrayOfExpressionLocation> byKeyword) {
  return [byKeyword](const QString& keyword, const QString&) {
    const auto it = byKeyword.find(keyword);
    return it == byKeyword.end() ? TtwArrayOfExpressionLocation{} : it->second;
  };
}

QStringList keys(const std::vector<HitUnit>& units, int unit) {
  QStringList k;
  for (const HitUnit& u : units) k << HitKeyText(u, unit).replace(u'\t', u'|');
  return k;
}

// Checks how the minimum-keyword count n keeps or drops units, and how hits on the same unit
// merge.
TEST(RetrievalGroupingTest, Thresholds) {
  const RetrievalLocator locate = fixed({
      {"A", {loc(1, 1, 2, 3, 2), loc(2, 1, 1, 1), loc(10, 1, 1, 1)}},
      {"B", {loc(1, 1, 2, 4, 1.5), loc(3, 1, 1, 1)}},
  });
  // Paragraphs, n = 2: only case 1's paragraph 2 holds both.
  std::vector<HitUnit> units = GroupKeywordHits({"A", "B"}, UnitParagraphs, 2, locate);
  // With n = 2 only case 1 paragraph 2 qualifies: A hits it with frequency 2 and B with 1.5, so
  // the unit lists both keywords and sums to 3.5.
  ASSERT_EQ(units.size(), 1u);
  // Key text pads the document number to width 3 and the paragraph to width 5, so the numeric
  // order has to be checked on its own.
  EXPECT_EQ(HitKeyText(units[0], UnitParagraphs), "1\t  1\t    2");
  EXPECT_EQ(units[0].keywords.join("; "), "A; B");
  EXPECT_DOUBLE_EQ(units[0].frequency, 3.5);
  // n = 1: every unit once, ordered as numbers (case 10 after case 3).
  units = GroupKeywordHits({"A", "B"}, UnitParagraphs, 1, locate);
  // Case 10 comes last, so units are ordered by case number and not by key strings, where "10"
  // would sort before "2".
  EXPECT_EQ(keys(units, UnitParagraphs),
            QStringList({"1|  1|    2", "2|  1|    1", "3|  1|    1", "10|  1|    1"}));
  // Sentences of one paragraph are separate units, by number.
  units = GroupKeywordHits({"A", "B"}, UnitSentences, 1, locate);
  // At sentence level, A's sentence 3 and B's sentence 4 of case 1 paragraph 2 become two units;
  // only the first two keys are compared.
  EXPECT_EQ(keys(units, UnitSentences).mid(0, 2),
            QStringList({"1|  1|    2|    3", "1|  1|    2|    4"}));
}

// Combines a one-keyword first list with a two-keyword second list under AND, OR and NOT.
TEST(RetrievalGroupingTest, SecondListCombinations) {
  const RetrievalLocator locate = fixed({
      {"A", {loc(1, 1, 1, 1), loc(2, 1, 1, 1), loc(3, 1, 1, 1)}},
      {"C", {loc(2, 1, 1, 1, 2), loc(4, 1, 1, 1, 5)}},
      {"D", {loc(2, 1, 1, 1, 1), loc(4, 1, 1, 1)}},
  });
  // The first list holds cases 1, 2 and 3, each hit once by A.
  const std::vector<HitUnit> first = GroupKeywordHits({"A"}, UnitParagraphs, 1, locate);
  // The second list with n = 2 needs both of its keywords: cases 2 and 4.
  const std::vector<HitUnit> second = GroupKeywordHits({"C", "D"}, UnitParagraphs, 2, locate);
  ASSERT_EQ(second.size(), 2u);
  // Each boolean mode is paired with the case numbers that should remain after combining.
  struct Case {
    int boolean;
    QStringList cases;
  } cases[] = {{BooleanAnd, {"2"}}, {BooleanOr, {"1", "2", "3", "4"}}, {BooleanNot, {"1", "3"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boolean);
    // Copied for each mode because CombineHitLists changes its first argument in place.
    std::vector<HitUnit> units = first;
    CombineHitLists(units, second, c.boolean);
    QStringList found;
    for (const HitUnit& u : units) found << QString::number(u.caseNo);
    EXPECT_EQ(found, c.cases);
    // Under OR, case 2 is the merged unit at index 1 and case 4 sits at index 3, its frequency
    // being C's 5 plus D's 1.
    if (c.boolean == BooleanOr) {
      EXPECT_EQ(units[1].count, 3);              // 1 of A + 2 of the second list
      EXPECT_DOUBLE_EQ(units[1].frequency, 4);   // 1 + 2 + 1
      EXPECT_TRUE(units[3].keywords.isEmpty());  // only in the second list
      EXPECT_DOUBLE_EQ(units[3].frequency, 6);
    }
  }
}

TEST(RetrievalGroupingTest, UnitLetterAndCaseFilter) {
  std::vector<QString> asked;
  // Records each keyword with the unit letter it is asked for, so the test can see exactly which
  // lookups were made.
  const RetrievalLocator locate = [&asked](const QString& k, const QString& letter) {
    asked.push_back(k + letter);
    return k == "CAR" ? TtwArrayOfExpressionLocation{loc(5, 1, 1, 1), loc(6, 1, 1, 1)}
                      : TtwArrayOfExpressionLocation{};
  };
  std::vector<HitUnit> units = GroupKeywordHits({"CAR"}, UnitDocuments, 1, locate);
  // Document level asks for "CAR" with the letter "D", and a single keyword gives a single lookup.
  EXPECT_EQ(asked, std::vector<QString>({"CARD"}));
  // Only units whose case number is in the list survive: case 5 goes, and case 7 matches no unit.
  KeepCasesPassing(units, {6, 7});
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].caseNo, 6u);
  // An empty case list removes every unit.
  KeepCasesPassing(units, {});
  EXPECT_TRUE(units.empty());
}

// --- Variable conditions -----------------------------------------------------------------

FilterRow condition(const QString& variable, int type, const QString& op, const QString& criteria,
                    const QString& joiner = QString()) {
  // The joiner is what links a second row to the first, e.g. "OR".
  FilterRow r;
  r.variable = variable;
  r.fieldType = type;
  r.op = op;
  r.criteria = criteria;
  r.joiner = joiner;
  return r;
}

// Checks the expression text built from up to two condition rows and a project filter.
TEST(RetrievalFilterTest, Expressions) {
  constexpr int text = 1, number = 6;
  const FilterRow none = condition("<none>", 0, "", "");
  const FilterBackend table = FilterBackend::Table;
  // "contains" becomes a quoted literal tested with $ against the trimmed field; a single
  // condition starts with two blanks.
  EXPECT_EQ(GetKWFilterString(condition("NAME", text, "contains", "abc"), false, none, false, table,
                              QString()),
            "  ('abc' $ TRIM(NAME))");
  EXPECT_EQ(GetKWFilterString(condition("NAME", text, "is empty", ""), false, none, false, table,
                              QString()),
            "  (EMPTY(NAME) OR ISNULL(NAME))");
  // The negated emptiness test is wrapped in NOT, and the second row follows after its joiner,
  // each in its own parentheses.
  EXPECT_EQ(GetKWFilterString(condition("NAME", text, "is not empty", ""), false,
                              condition("AGE", number, "is greater than", "30", "OR"), false, table,
                              QString()),
            "  (NOT (EMPTY(NAME) OR ISNULL(NAME))) OR (AGE>30)");
  // Row 2 without a complete row 1 is ignored.
  EXPECT_EQ(GetKWFilterString(condition("NAME", text, "contains", ""), false,
                              condition("AGE", number, "is greater than", "30", "OR"), false, table,
                              QString()),
            "");
  // The project filter alone, or around the conditions.
  EXPECT_EQ(GetKWFilterString(none, false, none, false, table, "AGE > 1"), "AGE > 1");
  // The project filter is parenthesised and joined with AND before the conditions, which get
  // another pair, so "AGE=2" ends up doubly enclosed.
  EXPECT_EQ(GetKWFilterString(condition("AGE", number, "equals", "2"), false, none, false, table,
                              "AGE > 1"),
            "(AGE > 1) AND ((AGE=2))");
}

TEST(RetrievalFilterTest, HostileValuesStayLiterals) {
  constexpr int text = 1;
  const FilterRow none = condition("<none>", 0, "", "");
  // Each value holds a quote, parenthesis, tab, $ or operator text that has meaning in the
  // expression syntax.
  for (const QString& value :
       {QString("it's"), QString("a)"), QString("x\ty"), QString("$"), QString(".OR. .T.")}) {
    SCOPED_TRACE(value.toStdString());
    const QString e = GetKWFilterString(condition("NAME", text, "contains", value), false, none,
                                        false, FilterBackend::Table, QString());
    // The value is one literal: the expression is the literal, " $ TRIM(NAME)" and nothing else.
    EXPECT_TRUE(e.endsWith(" $ TRIM(NAME))")) << e.toStdString();
    // Had the value leaked out of its literal, ".OR. .T." would stand right before " $".
    EXPECT_FALSE(e.contains(".OR. .T. $")) << e.toStdString();
    // A single TRIM( shows the value added no second comparison.
    EXPECT_EQ(e.count("TRIM("), 1);
  }
}

// --- Rows ------------------------------------------------------------------------------------

class Cases : public RetrievalCaseSource {
 public:
  // Texts per case, indexed by document number minus one.
  std::map<quint32, QStringList> documents;
  // Set by goToCase and read by documentText, addedValues and caseDescriptor, so reads reflect the
  // last case moved to.
  quint32 current = 0;
  // Counts documentText calls, so a test can check that several units of one document cause one
  // read.
  int reads = 0;
  QStringList documentVariables() const override { return {"TITLE", "BODY"}; }
  void goToCase(quint32 c) override { current = c; }
  QString documentText(int d) override {
    ++reads;
    // QStringList::value gives an empty string for an index out of range, so a missing document
    // reads as empty.
    return documents[current].value(d - 1);
  }
  QStringList addedValues() override { return {QStringLiteral("v%1").arg(current)}; }
  QString caseDescriptor() override { return QStringLiteral("Case #%1").arg(current); }
  // Splits at '.', drops blank parts and puts the period back, so "Second line. More here." gives
  // two sentences.
  QStringList sentences(const QString& text) override {
    QStringList s;
    for (const QString& part : text.split(u'.', Qt::SkipEmptyParts))
      if (!part.trimmed().isEmpty()) s << part.trimmed() + u'.';
    return s;
  }
};

// Sentence defaults to 0 for paragraph- and document-level units; count is always 1.
HitUnit unit(quint32 c, quint32 d, quint32 p, quint32 s = 0, QStringList k = {}, double f = 1) {
  HitUnit u;
  u.caseNo = c;
  u.document = d;
  u.paragraph = p;
  u.sentence = s;
  u.keywords = k;
  u.frequency = f;
  u.count = 1;
  return u;
}

TEST(RetrievalRowsTest, ParagraphsSentencesAndNotFound) {
  Cases cases;
  // The [..] and {..} fragments come out of the row text, leaving the double blanks seen below.
  cases.documents[1] = {"Title one", "First [cut] line.\r\nSecond line. More {gone} here."};
  std::vector<RetrievalRow> rows =
      FillHitRows({unit(1, 2, 1, 0, {"A", "B"}, 2.5), unit(1, 2, 2), unit(1, 2, 5)}, UnitParagraphs,
                  cases, UnitTextOptions{true, true});
  ASSERT_EQ(rows.size(), 3u);
  // Three units on the same case and document need only one read.
  EXPECT_EQ(cases.reads, 1);
  EXPECT_EQ(rows[0].text, "First  line.");
  EXPECT_EQ(rows[0].matching, "A; B");
  EXPECT_EQ(rows[0].variable, "BODY");
  // Paragraph numbers are right-aligned to width 5.
  EXPECT_EQ(rows[0].paragraph, "    1");
  EXPECT_EQ(rows[0].descriptor, "Case #1");
  EXPECT_EQ(rows[0].values, QStringList({"v1"}));
  // The removed fragment does not count as a word, leaving 2.
  EXPECT_EQ(rows[0].wordCount, 2);
  EXPECT_EQ(rows[1].text, "Second line. More  here.");
  // Paragraph 5 is past the end: the marker is followed by the document and paragraph numbers and
  // then the whole document text, fragments removed.
  EXPECT_EQ(rows[2].text, "**** NOT FOUND **** 2 5\r\nFirst  line.\r\nSecond line. More  here.");

  rows = FillHitRows({unit(1, 2, 2, 2), unit(1, 2, 2, 9)}, UnitSentences, cases, {});
  EXPECT_EQ(rows[0].text, "Second line.");
  EXPECT_EQ(rows[0].sentence, "    2");
  EXPECT_EQ(rows[1].text, "**** NOT FOUND **** 3 9");
  // Document-level rows show a fixed prompt instead of text, and document 1 maps to the first
  // document variable, TITLE.
  rows = FillHitRows({unit(1, 1, 0)}, UnitDocuments, cases, {});
  EXPECT_EQ(rows[0].text, "Click to see the case");
  EXPECT_EQ(rows[0].variable, "TITLE");
}

TEST(RetrievalRowsTest, LimitAndFastRetrieve) {
  Cases cases;
  cases.documents[3] = {"", "One.\r\nTwo words."};
  test::ScopedInteraction script;
  // One unit more than the row cap.
  std::vector<HitUnit> many(size_t(kRetrievalRowLimit) + 1, unit(3, 2, 1));
  bool limited = false;
  // The list is cut to the cap, the flag is set and one message is shown through the scripted
  // interaction.
  EXPECT_EQ(FillHitRows(many, UnitParagraphs, cases, {}, &limited).size(),
            size_t(kRetrievalRowLimit));
  EXPECT_TRUE(limited);
  EXPECT_EQ(script->texts("message"), QStringList({"Results limited to the first 300,000 hits!"}));

  std::vector<int> weights;
  // Only the paragraph 2 unit yields a line, with a single weight.
  const QStringList lines =
      FastRetrieveLines({unit(3, 2, 1, 0, {}, 0.5), unit(3, 2, 2, 0, {}, 2.5)}, UnitParagraphs, 1,
                        cases, {}, &weights);
  // Character 31, the ASCII unit separator, divides the case number, padded paragraph number and
  // text within a line.
  const QChar us(31);
  EXPECT_EQ(lines, QStringList({"3" + QString(us) + "    2" + us + "\tTwo words."}));
  EXPECT_EQ(weights, std::vector<int>({2}));
  // Splits at commas, blanks and tabs, but keeps a double-quoted phrase as one word without its
  // quotes.
  EXPECT_EQ(SplitRetrievalWords("apple, \"red car\"\tpear"),
            QStringList({"apple", "red car", "pear"}));
}

TEST(RetrievalSortTest, NaturalAndRelevance) {
  const auto row = [](quint32 c, const QString& p, const QString& s) {
    RetrievalRow r;
    r.caseNo = c;
    r.paragraph = p;
    r.sentence = s;
    return r;
  };
  // Case 2 paragraph 9 sentence 100 stays before paragraph 10, which stays before case 3.
  EXPECT_TRUE(NaturalOrderLess(row(2, "    9", "  100"), row(2, "   10", "    1")));
  // The case number decides before the paragraph, and the paragraph before the sentence.
  EXPECT_TRUE(NaturalOrderLess(row(2, "   10", ""), row(3, "    1", "")));
  EXPECT_FALSE(NaturalOrderLess(row(3, "    1", ""), row(2, "   10", "")));
  RetrievalRow r;
  r.matching = "a; b";
  r.frequency = 3;
  r.text = QString(" ").repeated(9);
  // The expected value is 2 plus 3/1010, for two matching keywords, frequency 3 and a
  // nine-character text.
  EXPECT_DOUBLE_EQ(RelevanceValue(r), 2 + 3.0 / 1010);
}

TEST(RetrievalReportTest, ReferencesAndLayouts) {
  const auto row = [](quint32 c, const QString& text, const QString& matching,
                      const QString& variable, const QString& paragraph) {
    RetrievalRow r;
    r.caseNo = c;
    r.text = text;
    r.matching = matching;
    r.descriptor = QString("Case %1").arg(c);
    r.values = QStringList{c == 1 ? "North" : "South"};
    r.variable = variable;
    r.paragraph = paragraph;
    return r;
  };
  RetrievalTableModel model;
  // Two paragraph rows with one REGION value each, REGION being the added variable.
  model.setResult({row(1, "The red car.", "VEHICLE", "BODY", "    2"),
                   row(2, "A car.", "VEHICLE", "BODY", "    1")},
                  UnitParagraphs, true, {"REGION"}, false);
  struct Case {
    const char* name;
    SegmentReportOptions options;
    const char* reference;  // of the first row
  };
  SegmentReportOptions none;
  // caseLabel is on by default, so default options print only the CASE part.
  none.caseLabel = false;
  SegmentReportOptions all;
  all.variables = all.matching = all.documentVariable = all.position = true;
  SegmentReportOptions onlyMany = all;
  onlyMany.manyMatches = onlyMany.manyDocuments = true;  // one keyword set, one variable
  // With the many-flags set, MATCHING and VARIABLE are left out here because both rows share them.
  const Case cases[] = {
      {"default", SegmentReportOptions{}, "CASE: Case 1"},
      {"none", none, ""},
      {"all", all,
       "CASE: Case 1   REGION: North   MATCHING: VEHICLE   VARIABLE: BODY   "
       "PARAGRAPH:     2"},
      {"only when many", onlyMany, "CASE: Case 1   REGION: North   PARAGRAPH:     2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reference parts are separated by three blanks.
    EXPECT_EQ(SegmentReference(model, 0, c.options), QString(c.reference));
  }
  // Reference then segment, indented: empty line, reference (kind 1), empty line, empty
  // indented line, the segment indented, empty line, and the row's closing line.
  using P = std::vector<KwicReportPiece>;
  const P first = BuildSegmentReport(model, SegmentReportOptions{}, {});
  // Two rows give eight pieces each; only the first row's eight are compared.
  ASSERT_EQ(first.size(), 16u);
  EXPECT_EQ(P(first.begin(), first.begin() + 8), (P{{0, "", 0},
                                                    {0, "", 0},
                                                    {1, "CASE: Case 1", 0},
                                                    {0, "", 0},
                                                    {0, "", 300},
                                                    {0, "The red car.", 300},
                                                    {0, "", 0},
                                                    {0, "", 0}}));
  // Segment then reference, flush right; without options the references stay empty.
  none.layout = 1;
  // In layout 1 the callback supplies each row's segment, and the piece with its fourth field set,
  // empty here, is the reference.
  const P second = BuildSegmentReport(model, none, [](int r) { return QString("seg %1").arg(r); });
  EXPECT_EQ(second, (P{{0, "seg 0", 0},
                       {0, "", 0},
                       {0, "", 0, true},
                       {0, "", 0},
                       {0, "", 0},
                       {0, "seg 1", 0},
                       {0, "", 0},
                       {0, "", 0, true},
                       {0, "", 0},
                       {0, "", 0}}));
}

TEST(RetrievalTextPaneTest, WordAtSelection) {
  // Letters and dashes count as word characters, so "well-known" is one word.
  const auto letterOrDash = [](QChar c) { return c.isLetter() || c == u'-'; };
  const QString text = "The well-known car, again";
  struct Case {
    int start, end;
    QString word;
  };
  const Case cases[] = {
      {6, 6, "well-known"},       // caret inside a word
      {0, 0, "The"},              // caret at the start
      {3, 3, "The"},              // caret just after a word: backward only
      {5, 16, "well-known car"},  // selection widened on both sides, blank kept inside
      {16, 5, "well-known car"},  // reversed selection
      {18, 20, "car, again"},     // a selection touching words takes them whole
      {19, 19, ""},               // caret between a comma and a blank
      {25, 25, "again"},          // caret at the end
      {-3, 99, text},             // out-of-range positions clamp
  };
  // Start and end may come in either order and out of range.
  for (const Case& c : cases)
    EXPECT_EQ(WordAtSelection(text, c.start, c.end, letterOrDash), c.word)
        << c.start << "," << c.end;
  // Forward at most 100 characters from a caret, 200 from a selection.
  const QString longWord = QString(300, u'a');
  EXPECT_EQ(WordAtSelection(longWord, 0, 0, letterOrDash).size(), 100);
  // One selected character plus 200 forward gives 201.
  EXPECT_EQ(WordAtSelection(longWord, 0, 1, letterOrDash).size(), 201);
}

}  // namespace
}  // namespace vx
