// The document viewer's text routines: search with its options, the hyphen join and the report.
#include <gtest/gtest.h>

#include <map>

#include "kwic/DocumentViewer.h"
#include "kwic/WordHighlight.h"

namespace vx {
namespace {

// In "Tax taxes tax. TAX" the words start at 0, 4, 10 and 15. Case-blind forward from 1 finds
// "taxes" at 4, or 10 if whole words only; backward from 14 finds 10; case-sensitive whole-word
// backward from 9 finds nothing, and forward from 16 is past the last match.
TEST(DocumentViewerText, FindHonoursCaseWholeWordAndDirection) {
  const QString text = QStringLiteral("Tax taxes tax. TAX");
  struct Case {
    bool caseSensitive, wholeWord, forward;
    int from, expected;
  };
  const Case cases[] = {
      {false, false, true, 0, 0},   {false, false, true, 1, 4}, {false, true, true, 1, 10},
      {true, false, true, 0, 4},    {true, true, true, 0, 10},  {false, true, false, 18, 15},
      {false, true, false, 14, 10}, {true, true, false, 9, -1}, {false, true, true, 16, -1},
  };
  for (const Case& c : cases) {
    TextSearchOptions o;
    o.caseSensitive = c.caseSensitive;
    o.wholeWord = c.wholeWord;
    o.forward = c.forward;
    EXPECT_EQ(FindInText(text, QStringLiteral("tax"), c.from, o), c.expected)
        << c.caseSensitive << c.wholeWord << c.forward << " from " << c.from;
  }
  // An empty search string finds nothing.
  EXPECT_EQ(FindInText(text, QString(), 0, {}), -1);
}

TEST(DocumentViewerText, ReplaceAllCountsAndDoesNotRescanTheReplacement) {
  QString text = QStringLiteral("a cat, a Cat; cats");
  TextSearchOptions whole;
  whole.wholeWord = true;
  // "Cat" matches ignoring case, "cats" is not a whole word, and the inserted "cat cat" is not
  // searched again, so the count is 2.
  EXPECT_EQ(ReplaceAllInText(text, QStringLiteral("cat"), QStringLiteral("cat cat"), whole), 2);
  EXPECT_EQ(text, QStringLiteral("a cat cat, a cat cat; cats"));
}

TEST(DocumentViewerText, HyphenJoinStopsAt255Characters) {
  QString city = QStringLiteral("New York City");
  EXPECT_TRUE(JoinWordsWithHyphens(city));
  EXPECT_EQ(city, QStringLiteral("New-York-City"));
  // 254 letters plus a blank is 255 characters and is joined; one letter more is refused and the
  // text is left unchanged.
  QString limit = QString(254, u'a') + u' ';
  EXPECT_TRUE(JoinWordsWithHyphens(limit));
  EXPECT_TRUE(limit.endsWith(u'-'));
  QString tooLong = QString(255, u'a') + u' ';
  EXPECT_FALSE(JoinWordsWithHyphens(tooLong));
  EXPECT_TRUE(tooLong.endsWith(u' '));
}

TEST(DocumentViewerText, HandedKeywordPosition) {
  const QString text =
      QStringLiteral("Taxes rise. The tax bill passed; then tax  reform came. TAX!");
  struct Case {
    const char *keyword, *right;
    qsizetype expected;
  };
  // The occurrence whose right-hand text agrees, ignoring case and runs of blanks, is chosen; when
  // none agrees the last one is, an empty right text gives the first, even inside "Taxes", and a
  // missing or empty keyword gives -1.
  const Case cases[] = {
      {"tax", " bill passed", text.indexOf("tax bill")},
      {"tax", " reform came", text.indexOf("tax  reform")},  // blanks differ
      {"TAX", " Bill Passed", text.indexOf("tax bill")},     // letter case aside
      {"tax", " nowhere", text.lastIndexOf("TAX")},          // none agrees: the last
      {"tax", "", 0},
      {"zebra", " bill", -1},
      {"", "x", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HandedKeywordPosition(text, c.keyword, c.right), c.expected) << c.keyword << c.right;
}

TEST(DocumentViewerText, ReplacementReport) {
  EXPECT_EQ(ReplacementReport(0), QStringLiteral("Search string not found!"));
  EXPECT_EQ(ReplacementReport(1), QStringLiteral("1 replacement"));
  EXPECT_EQ(ReplacementReport(6), QStringLiteral("6 replacements"));
}

// The model and analysis the marking cases share: ECONOMY has a pattern and a phrase,
// POLITICS a plain word, SPORT is not among the included items.
HighlightRequest highlightFixture() {
  HighlightRequest r;
  r.entries = {{"ECONOM*", "ECONOMY"},
               {"UNITED_STATES", "ECONOMY"},
               {"ELECTION", "POLITICS"},
               {"VOTE*", "POLITICS"},
               {"GOAL", "SPORT"}};
  r.analysedWords = {"ECONOMY", "ECONOMIC", "VOTERS", "GOAL", "RAIN", "UNITED_STATES"};
  // Colours are (background, foreground) per category; POLITICS's {-1, 0} comes out as
  // kMarkWindowColour on kMarkBlack below.
  r.colours = {{"ECONOMY", {0x0000FF, 0xFFFFFF}}, {"POLITICS", {-1, 0}}};
  return r;
}

// Maps each mark's text to its colours and fails if a text is marked twice.
std::map<QString, std::pair<int, int>> looks(const std::vector<HighlightMark>& marks) {
  std::map<QString, std::pair<int, int>> out;
  for (const HighlightMark& m : marks) {
    EXPECT_TRUE(out.emplace(m.text, std::make_pair(m.background, m.foreground)).second)
        << "registered twice: " << m.text.toStdString();
  }
  return out;
}

TEST(WordHighlight, AllCategoriesInTheirColours) {
  // ECONOM* marks both analysed forms, VOTE* marks VOTERS, ELECTION is marked though not analysed,
  // and UNITED_STATES is shown with a blank.
  const auto marks = HighlightMarks(highlightFixture());
  using L = std::pair<int, int>;
  const std::map<QString, L> expected = {
      {"UNITED STATES", L{0x0000FF, 0xFFFFFF}},     {"ELECTION", L{kMarkWindowColour, kMarkBlack}},
      {"ECONOMY", L{0x0000FF, 0xFFFFFF}},           {"ECONOMIC", L{0x0000FF, 0xFFFFFF}},
      {"VOTERS", L{kMarkWindowColour, kMarkBlack}},
  };
  EXPECT_EQ(looks(marks), expected);  // GOAL: its category has no item, so no mark
  ASSERT_FALSE(marks.empty());
  EXPECT_EQ(marks.front().text, "UNITED STATES");  // phrases first
}

TEST(WordHighlight, OneCategoryOnYellowTheRestPlain) {
  HighlightRequest r = highlightFixture();
  // With one category chosen its words turn yellow and the others plain, now including GOAL.
  r.category = "ECONOMY";
  using L = std::pair<int, int>;
  const L yellow{kMarkYellow, kMarkBlack}, plain{kMarkWindowColour, kMarkBlack};
  const std::map<QString, L> expected = {{"UNITED STATES", yellow}, {"ELECTION", plain},
                                         {"GOAL", plain},           {"ECONOMY", yellow},
                                         {"ECONOMIC", yellow},      {"VOTERS", plain}};
  EXPECT_EQ(looks(HighlightMarks(r)), expected);
}

TEST(WordHighlight, ComparisonFormsRetrievalWordsAndAnEmptyCategory) {
  HighlightRequest r = highlightFixture();
  r.category = "POLITICS";
  r.analysedWords << "ELECTIONS";
  // ELECTIONS counts as POLITICS through its comparison form ELECTION.
  r.comparisonForm = [](const QString& w) { return w == "ELECTIONS" ? QString("ELECTION") : w; };
  // Retrieval words are marked yellow too, with the underscore of "fiscal_policy" read as a blank.
  r.retrievalWords = {"tax", "fiscal_policy"};
  const auto l = looks(HighlightMarks(r));
  EXPECT_EQ(l.at("ELECTIONS").first, kMarkYellow);  // through its lemma
  EXPECT_EQ(l.at("VOTERS").first, kMarkYellow);
  EXPECT_EQ(l.at("ECONOMY").first, kMarkWindowColour);
  EXPECT_EQ(l.at("tax").first, kMarkYellow);
  EXPECT_EQ(l.at("fiscal policy").first, kMarkYellow);

  HighlightRequest none;
  none.category = "SPORT";
  // With no entries at all, the chosen category's own name is the only mark.
  const auto only = HighlightMarks(none);
  ASSERT_EQ(only.size(), 1u);
  EXPECT_EQ(only[0].text, "SPORT");
  EXPECT_EQ(only[0].background, kMarkYellow);
}

TEST(WordHighlight, ColourCodes) {
  const QColor window(Qt::white);
  // Codes are BGR: 0x00FFFF has red and green full, giving yellow; 0x0000FF is red;
  // kMarkWindowColour gives back the window colour passed in.
  EXPECT_EQ(ColourFromCode(0x00FFFF, window), QColor(Qt::yellow));
  EXPECT_EQ(ColourFromCode(0x0000FF, window), QColor(Qt::red));
  EXPECT_EQ(ColourFromCode(kMarkWindowColour, window), window);
}

}  // namespace
}  // namespace vx
