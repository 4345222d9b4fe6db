// The suggestions' gathering, sections, sorting and filter over fixed look-ups.
#include <gtest/gtest.h>

#include <QMap>

#include "shell/Suggestions.h"

namespace vx {
namespace {

// Separator character: it joins several selected words into one request ("happy", separator,
// "sad"), and in phrase hits and phrase lists it joins a phrase to its count, which the sections
// then show as "great joy (3)".
const QChar kUnit(31);

// Fixed look-ups for ComputeSuggestions: each override answers from the maps and fields below, so
// a test sets only the entries it needs and any other word gets an empty list.
struct FakeSources : SuggestionSources {
  QMap<QString, QStringList> synonyms, antonyms, related, thesaurus, unknown;
  // A word with no entry in these maps stands for itself, because the look-ups use value() with
  // the word as the default.
  QMap<QString, QString> lemmas, headwords;
  // hasThesaurus answers true only for thesaurus 0, and only when this flag is set.
  bool files = false;
  int unknownState = 0;
  Vectors vectorState = Vectors::Absent;
  std::vector<ScoredText> similar, phraseHits;
  // Receives the lines given to writePhraseScores, so a test can check which phrases were scored
  // and in what order.
  QStringList scores;
  // A hook run between the words of a long request (a new selection arriving).
  std::function<void()> events;

  QString englishLemma(const QString& w) override { return lemmas.value(w, w); }
  QStringList wordNetSynonyms(const QString& w) override { return synonyms.value(w); }
  QStringList wordNetAntonyms(const QString& w) override { return antonyms.value(w); }
  QStringList wordNetRelated(const QString& w, bool) override { return related.value(w); }
  bool hasThesaurus(int t) override { return files && t == 0; }
  QStringList thesaurusSynonyms(int, const QString& w) override { return thesaurus.value(w); }
  QString thesaurusHeadword(int, const QString& w) override { return headwords.value(w, w); }
  int unknownWordsState() override { return unknownState; }
  QStringList unknownWordsWith(const QString& w) override { return unknown.value(w); }
  Vectors vectors() override { return vectorState; }
  std::vector<ScoredText> similarWords(const QString&, double) override { return similar; }
  // Fills a one-entry list and reports success only when phraseHits is non-empty, so the phrase
  // sections appear only in tests that set hits.
  bool phraseList(QStringList& list) override {
    list = {QStringLiteral("x")};
    return !phraseHits.empty();
  }
  std::vector<ScoredText> similarPhrases(const QString&, const QStringList&, double) override {
    return phraseHits;
  }
  void writePhraseScores(const QStringList& lines) override { scores = lines; }
  // The abort test uses this hook to set SuggestionsAbort partway through a request of several
  // words.
  void processEvents() override {
    if (events) events();
  }
};

class SuggestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh state for each test, so the ShownSuggestionText and computation count of an earlier
    // test never carry over.
    state = SuggestionPanelState();
    state.PrimaryThesaurusIndex = 1;
    // The words of the text with their frequencies; only these can appear in a section, each with
    // its count in parentheses, e.g. cheerful 7 shows as "cheerful (7)".
    state.index.build({{"happy", 12},
                       {"glad", 4},
                       {"gladly", 5},
                       {"cheerful", 7},
                       {"sad", 9},
                       {"happiness", 3},
                       {"happier", 6},
                       {"joy", 2},
                       {"unknownword", 1}});
    // "content" has no entry in the index, and "glad" is both a synonym and a related word, which
    // exercises dropping and de-duplication.
    src.synonyms["happy"] = {"glad", "cheerful", "content"};
    src.antonyms["happy"] = {"sad"};
    src.related["happy"] = {"joy", "glad"};
  }
  QStringList texts(const SuggestionRows& rows) {
    QStringList out;
    for (const SuggestionRow& r : rows) out << r.text;
    return out;
  }
  // The state persists within a test, so running the same text again computes nothing unless
  // ShownSuggestionText is cleared first, as several tests do.
  SuggestionRows run(const QString& words, const QStringList& moved = {}) {
    return ComputeSuggestions(words, src, state, moved).rows;
  }
  SuggestionPanelState state;
  FakeSources src;
};

// The cut grows with length: up to four letters the word stays whole, "walks" (5) loses one
// letter, "walking" (7) loses two to "walki", "information" (11) loses three, and
// "internationalism" (16) loses four.
TEST(SuggestionStemOfPanel, CutsByLength) {
  const struct {
    const char* word;
    const char* stem;
  } cases[] = {{"", ""},
               {"cat", "cat"},
               {"walk", "walk"},
               {"walks", "walk"},
               {"walked", "walke"},
               {"walking", "walki"},
               {"happiness", "happine"},
               {"wonderful", "wonderf"},
               {"information", "informat"},
               {"internationals", "internation"},
               {"internationalism", "internationa"}};
  for (const auto& c : cases) EXPECT_EQ(PanelSuggestionStem(c.word), c.stem) << c.word;
}

TEST_F(SuggestionsTest, SectionsHoldOnlyWordsOfTheTextWithTheirFrequencies) {
  src.unknownState = 2;
  src.unknown["happy"] = {"hapy", "unknownword"};
  const SuggestionRows rows = run("happy");
  // "content" is not in the text, "happy" itself never shows, "glad" is a synonym
  // and so not repeated under the related words, "hapy" has no frequency.
  EXPECT_EQ(texts(rows), (QStringList{"SYNONYMS", "cheerful (7)", "glad (4)", "ANTONYMS", "sad (9)",
                                      "RELATED WORDS", "joy (2)", "MISSPELLINGS", "unknownword (1)",
                                      "SAME START", "happier (6)", "happiness (3)"}));
  // Headings are level 0 and cannot be checked; word rows below them are checkable.
  EXPECT_EQ(rows[0].level, 0);
  EXPECT_FALSE(rows[0].checkable());
  EXPECT_TRUE(rows[1].checkable());
}

TEST_F(SuggestionsTest, MovedWordsAndEmptySectionsDoNotShow) {
  src.antonyms.clear();
  src.related.clear();
  // Moved words match regardless of case: "GLAD" removes glad, and with happier and happiness gone
  // the SAME START heading disappears along with its rows.
  const SuggestionRows rows = run("happy", {"GLAD", "happier", "happiness"});
  EXPECT_EQ(texts(rows), (QStringList{"SYNONYMS", "cheerful (7)"}));
  state.ShownSuggestionText.clear();
  src.synonyms.clear();
  // When nothing is found for "joy", no heading is left, so the result is empty.
  EXPECT_TRUE(run("joy").empty());
}

TEST_F(SuggestionsTest, InflectedFormsComeThroughTheLemma) {
  // gladly is in the text but is no synonym; its lemma glad is one, so gladly shows with its own
  // frequency 5.
  src.lemmas["gladly"] = "glad";
  const SuggestionRows rows = run("happy");
  EXPECT_TRUE(texts(rows).contains("gladly (5)"));
}

TEST_F(SuggestionsTest, TheSameRequestComputesOnce) {
  run("happy");
  // Same text a second time: computed is false and the counter stays at 1.
  const SuggestionOutcome again = ComputeSuggestions("happy", src, state, {});
  EXPECT_FALSE(again.computed);
  EXPECT_EQ(state.computations, 1);
}

TEST_F(SuggestionsTest, ANewSelectionDuringAComputationBuildsNoTree) {
  // The hook runs between "happy" and "sad"; setting the abort flag there makes the computation
  // stop with no rows and reset both its busy and abort flags for the next request.
  src.events = [this] { state.SuggestionsAbort = true; };
  const SuggestionOutcome out =
      ComputeSuggestions(QString("happy") + kUnit + "sad", src, state, {});
  EXPECT_TRUE(out.aborted);
  EXPECT_TRUE(out.rows.empty());
  EXPECT_FALSE(state.SuggestionsBusy);
  EXPECT_FALSE(state.SuggestionsAbort);
}

TEST_F(SuggestionsTest, ThesaurusFilesWithMoreGiveSynonymsOfSynonyms) {
  state.PrimaryThesaurusIndex = 2;
  src.files = true;
  src.thesaurus["happy"] = {"glad"};
  // With MoreSuggestions on, the synonyms of glad are offered under RELATED WORDS: happy is the
  // word itself and joy's headword is happy, so only cheerful (7) remains.
  src.thesaurus["glad"] = {"cheerful", "happy", "joy"};
  src.headwords["joy"] = "happy";
  state.MoreSuggestions = true;
  const QStringList rows = texts(run("happy"));
  // "joy" has "happy" as its headword, so it is no synonym of a synonym.
  EXPECT_EQ(rows.mid(0, 4), (QStringList{"SYNONYMS", "glad (4)", "RELATED WORDS", "cheerful (7)"}));
}

TEST_F(SuggestionsTest, WordVectorSections) {
  // While vectors are still being computed, the section holds two placeholder rows with count 0
  // instead of words.
  src.vectorState = SuggestionSources::Vectors::Computing;
  QStringList rows = texts(run("joy"));
  EXPECT_EQ(rows.mid(0, 3),
            (QStringList{"ASSOCIATED WORDS", "*** computing word associations *** (0)",
                         "*** try later *** (0)"}));
  src.vectorState = SuggestionSources::Vectors::Ready;
  // "joy" is the word itself and "elsewhere" is not in the text, leaving only sad (9).
  src.similar = {{"joy", 9000}, {"sad", 8000}, {"elsewhere", 7000}};
  // Phrases containing the target word get their own section; the rest go under OTHER ASSOCIATED
  // PHRASES, where new year (5) comes before big day (2) despite its lower score, while the
  // written scores keep the order of the hits.
  src.phraseHits = {{QString("great joy") + kUnit + "3", 9000},
                    {QString("big day") + kUnit + "2", 8000},
                    {QString("new year") + kUnit + "5", 7000}};
  state.ShownSuggestionText.clear();
  rows = texts(run("joy"));
  EXPECT_EQ(rows, (QStringList{"ASSOCIATED WORDS", "sad (9)", "ASSOCIATED PHRASES WITH TARGET WORD",
                               "great joy (3)", "OTHER ASSOCIATED PHRASES", "new year (5)",
                               "big day (2)"}));
  EXPECT_EQ(src.scores, (QStringList{"great joy", "big day", "new year"}));
}

// Each order sorts words only within their own section and leaves the headings in place; the check
// mark travels with its row.
TEST(SuggestionSorting, KeysOfTheThreeOrders) {
  auto rows = [] {
    SuggestionRows r = {{"SYNONYMS", 0},   {"glad (4)", 1},   {"Cheerful (7)", 1},
                        {"bright (7)", 1}, {"SAME START", 0}, {"happier (6)", 1},
                        {"happen (20)", 1}};
    r[1].checked = true;  // the check stays with "glad"
    return r;
  };
  auto texts = [](const SuggestionRows& r) {
    QStringList out;
    for (const SuggestionRow& x : r) out << x.text + (x.checked ? "*" : "");
    return out;
  };
  SuggestionRows r = rows();
  // Alphabetical ignores case, so bright sorts before Cheerful; Frequency gives falling counts,
  // with the tie at 7 broken by letters, and happen (20) before happier (6).
  SortSuggestionRows(r, SuggestionSort::Alphabetical);
  EXPECT_EQ(texts(r), (QStringList{"SYNONYMS", "bright (7)", "Cheerful (7)", "glad (4)*",
                                   "SAME START", "happen (20)", "happier (6)"}));
  r = rows();
  SortSuggestionRows(r, SuggestionSort::Frequency);
  EXPECT_EQ(texts(r), (QStringList{"SYNONYMS", "bright (7)", "Cheerful (7)", "glad (4)*",
                                   "SAME START", "happen (20)", "happier (6)"}));
  r = rows();
  // Ranked words first in rank order, then the others by falling frequency.
  SortSuggestionRows(r, SuggestionSort::Relevance, {"glad", "happier"}, {});
  EXPECT_EQ(texts(r), (QStringList{"SYNONYMS", "glad (4)*", "bright (7)", "Cheerful (7)",
                                   "SAME START", "happier (6)", "happen (20)"}));
}

TEST(SuggestionFilter, HidesBelowTheMinimumAndKeepsHeadings) {
  SuggestionRows rows = {{"SYNONYMS", 0}, {"a (4)", 1}, {"b (5)", 1}, {"c", 1}};
  // A row is hidden when its count is below the minimum: a (4) is hidden, b (5) stays, and
  // headings and a row with no count such as "c" always stay.
  ApplySuggestionFilter(rows, 5);
  EXPECT_FALSE(rows[0].hidden);
  EXPECT_TRUE(rows[1].hidden);
  EXPECT_FALSE(rows[2].hidden);
  EXPECT_FALSE(rows[3].hidden);
  ApplySuggestionFilter(rows, 1);
  EXPECT_FALSE(rows[1].hidden);
}

TEST(SuggestionPopup, EnablingFollowsMarksLocksAndRights) {
  SuggestionRows rows = {{"SYNONYMS", 0}, {"a (4)", 1}, {"b (5)", 1}};
  // Neither call here enables toCategorization; with a selected row and the second argument true,
  // toExclusion and keywordInContext turn on.
  SuggestPopupState s = SuggestPopupFor(rows, false, false, true);
  EXPECT_FALSE(s.toCategorization);
  EXPECT_FALSE(s.keywordInContext);
  EXPECT_TRUE(s.showCheck);
  rows[1].selected = true;
  s = SuggestPopupFor(rows, true, false, true);
  EXPECT_FALSE(s.toCategorization);
  EXPECT_TRUE(s.toExclusion);
  EXPECT_TRUE(s.keywordInContext);
  EXPECT_TRUE(s.showCheck);
  rows[1].checked = true;
  // Once a row is checked, Uncheck replaces Check in the menu, and with the second argument false
  // toExclusion is off.
  s = SuggestPopupFor(rows, false, false, false);
  EXPECT_FALSE(s.toExclusion);
  EXPECT_TRUE(s.showUncheck);
  EXPECT_FALSE(s.showCheck);
  rows[2].checked = true;
  // Marked words lose their " (count)" part: "a (4)" gives "a".
  EXPECT_EQ(MarkedSuggestionWords(rows), (QStringList{"a", "b"}));
}

TEST(SuggestionPanel, FoldedSectionsAndSecondaryThesaurus) {
  QString folded;
  // Folded sections are kept in one string, each name preceded by a tab; unfolding matches
  // regardless of case, so "synonyms" removes "SYNONYMS" and leaves "\tSAME START".
  NoteSectionFolded(folded, "SYNONYMS");
  NoteSectionFolded(folded, "SAME START");
  EXPECT_TRUE(SectionFolded(folded, "SYNONYMS"));
  NoteSectionUnfolded(folded, "synonyms");
  EXPECT_FALSE(SectionFolded(folded, "SYNONYMS"));
  EXPECT_EQ(folded, "\tSAME START");

  const QStringList entries = {"<none>", "English", "French", "German"};
  SecondaryThesaurusChoice c = SecondaryThesaurusFor(entries, 2, "German");
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.entries, (QStringList{"<none>", "English", "German"}));
  EXPECT_EQ(c.index, 2);
  c = SecondaryThesaurusFor(entries, 1, "<none>");
  EXPECT_EQ(c.index, 0);
  EXPECT_FALSE(SecondaryThesaurusFor(entries, 0, "").visible);
  EXPECT_FALSE(SecondaryThesaurusFor({"<none>", "English"}, 1, "").visible);
}

TEST(SuggestionPhrases, RemovedPhrasesLeaveAndTheListIsCapped) {
  const QStringList phrases = {QString("a b") + kUnit + "3", "c d", "e f", "g h"};
  // Phrases named as removed are dropped by their text before the separator, so "a b" removes the
  // entry with count 3; the cap then keeps only the first entries, with cap 2 giving the first two
  // unchanged.
  EXPECT_EQ(CapPhraseList(phrases, {"a b", "e f"}, 5000), (QStringList{"c d", "g h"}));
  EXPECT_EQ(CapPhraseList(phrases, {}, 2), (QStringList{QString("a b") + kUnit + "3", "c d"}));
}

}  // namespace
}  // namespace vx
