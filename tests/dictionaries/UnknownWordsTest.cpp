// The unknown-words review without widgets: identification and scoring, the
// tree and grid lists, performing queued actions, replacing words in the
// documents, the replacement file and its import, and the editor spell check.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <map>
#include <stdexcept>

#include "ScriptedInteraction.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/SpellCheckScan.h"
#include "dictionaries/SubstitutionEdits.h"
#include "dictionaries/TwSpellcheck.h"
#include "dictionaries/UnknownWords.h"
#include "platform/RichText.h"
#include "services/ProgramState.h"

using namespace vx;

namespace {

// Ten known words plus phonetic suggestions; each test gets its own copy, so nothing added to it
// carries over to the next test.
TTwSpeller smallSpeller() {
  TTwSpeller s;
  s.AddWords(
      {"THE", "GARDEN", "WINDOW", "LONDON", "HOUSE", "TABLE", "CITY", "COLOR", "RECEIVE", "END"},
      true);
  s.SetPhoneticSuggestions(true);
  return s;
}

// The map hands the words over sorted by key, so every input list here is in alphabetical order.
std::vector<LeftoverWord> leftover(const std::map<QString, double>& words) {
  std::vector<LeftoverWord> out;
  for (const auto& [w, f] : words) out.push_back({w, f});
  return out;
}

// s.unknown is an index into unknownWords; QStringList::value gives an empty string for an index
// out of range.
QStringList suggestionsOf(const IdentifyResult& r, const QString& word) {
  QStringList out;
  for (const UnknownSuggestion& s : r.suggestions)
    if (r.unknownWords.value(s.unknown) == word) out << s.text;
  return out;
}

// --- Settings and case ----------------------------------------------------------------------

TEST(UnknownWordsCase, ConfidenceTableAndCasePatterns) {
  const struct {
    int level;
    double threshold;
    int score;
  } levels[] = {{0, 0.66, 660850}, {1, 0.7, 700850}, {2, 0.8, 800900}, {-1, 0.8, 800900}};
  for (const auto& l : levels) {
    SCOPED_TRACE(l.level);
    EXPECT_DOUBLE_EQ(ConfidenceFor(l.level).threshold, l.threshold);
    EXPECT_EQ(ConfidenceFor(l.level).minimumScore, l.score);
  }
  const struct {
    const char *text, *model, *pattern, *suggestion;
  } cases[] = {
      {"the", "TEH", "THE", "THE"},
      {"the", "Teh", "The", "The"},
      {"the", "teh", "the", "the"},
      {"london", "LONDN", "LONDON", "LONDON"},
      {"LONDON", "Londn", "London", "London"},
      {"london", "londn", "london", "london"},
  };
  // The case of the model word decides the result and the case of the text does not: "LONDON" with
  // model "Londn" gives "London", and "the" with model "TEH" gives "THE".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    EXPECT_EQ(InCasePatternOf(c.text, c.model), c.pattern);
    EXPECT_EQ(SuggestionInCaseOf(c.text, c.model), c.suggestion);
  }
}

// --- Identification -------------------------------------------------------------------------

TEST(IdentifyMisspellings, ListsUnknownWordsAndSuggestsForLongOnes) {
  const TTwSpeller speller = smallSpeller();
  IdentifyOptions options;
  options.isIncluded = [](const QString& w) { return w == "tabel"; };
  // The named-entity word is given in lower case, yet "Darcy" is still left out.
  options.namedEntityWords = {"darcy"};
  const IdentifyResult r = IdentifyMisspellings(speller,
                                                leftover({{"gardn", 5},
                                                          {"hous", 3},
                                                          {"teh", 4},
                                                          {"ab", 2},
                                                          {"the", 9},
                                                          {"b52", 1},
                                                          {"tabel", 2},
                                                          {"Darcy", 7},
                                                          {"windw", 1}}),
                                                options);
  // 3- and 4-letter words are listed but get no suggestions; known, short,
  // non-letter, included and named-entity words are left out.
  EXPECT_EQ(r.unknownWords, QStringList({"GARDN", "HOUS", "TEH", "WINDW"}));
  // With five letters or more, GARDN is matched to GARDEN, one of the speller's words.
  EXPECT_EQ(suggestionsOf(r, "GARDN"), QStringList({"GARDEN"}));
  EXPECT_EQ(suggestionsOf(r, "WINDW"), QStringList({"WINDOW"}));
  EXPECT_TRUE(suggestionsOf(r, "HOUS").isEmpty());
  EXPECT_TRUE(suggestionsOf(r, "TEH").isEmpty());
}

TEST(IdentifyMisspellings, DictionaryWordsBecomeTargets) {
  const TTwSpeller speller = smallSpeller();
  IdentifyOptions options;
  options.dictionaryTargets = true;
  // Patterns, phrases and short items are never targets.
  options.modelExpressions = {"ECONOMY", "ECONOM*", "TAX_RATE", "TAX"};
  const IdentifyResult r = IdentifyMisspellings(speller, leftover({{"econmy", 3}}), options);
  EXPECT_EQ(suggestionsOf(r, "ECONMY"), QStringList({"ECONOMY"}));
  // ECONOMY is not in the speller, so without dictionary targets ECONMY gets no suggestion.
  options.dictionaryTargets = false;
  EXPECT_TRUE(
      suggestionsOf(IdentifyMisspellings(speller, leftover({{"econmy", 3}}), options), "ECONMY")
          .isEmpty());
}

TEST(IdentifyMisspellings, PriorCorrectionsQueuedOnlyOnYes) {
  const TTwSpeller speller = smallSpeller();
  IdentifyOptions options;
  // The form is matched without regard to case ("Recieve" matches "recieve"), and a line whose
  // form is not a leftover word, like "unused", is not counted.
  options.autocorrectLines = {"teh\tthe", "Recieve\treceive", "unused\tword"};
  int asked = 0;
  bool answer = true;
  options.applyPrior = [&](int n) {
    asked = n;
    return answer;
  };
  const auto words = leftover({{"teh", 2}, {"recieve", 1}, {"gardn", 1}});
  IdentifyResult r = IdentifyMisspellings(speller, words, options);
  // applyPrior is asked once with the number of matches, 2, not once per word.
  EXPECT_EQ(asked, 2);
  // The queued actions use the leftover's own form, "recieve", not the file's "Recieve", and the
  // corrected words leave unknownWords.
  EXPECT_EQ(r.priorActions,
            (std::vector<UnknownAction>{{UnknownActionKind::Replace, "recieve", "receive"},
                                        {UnknownActionKind::Replace, "teh", "the"}}));
  EXPECT_EQ(r.unknownWords, QStringList({"GARDN"}));
  EXPECT_EQ(r.priorActions[1].text(), "REPLACE: teh -> the");

  answer = false;
  r = IdentifyMisspellings(speller, words, options);
  EXPECT_TRUE(r.priorActions.empty());
  EXPECT_EQ(r.unknownWords, QStringList({"GARDN", "RECIEVE", "TEH"}));
}

TEST(IdentifyMisspellings, StopKeepsWhatWasFound) {
  const TTwSpeller speller = smallSpeller();
  IdentifyOptions options;
  // Returning true asks to stop; this callback does so on every call, so the word already found is
  // kept but no suggestions are made.
  options.progress = [](int percent) { return percent >= 0; };
  const IdentifyResult r = IdentifyMisspellings(speller, leftover({{"gardn", 1}}), options);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.unknownWords, QStringList({"GARDN"}));
  EXPECT_TRUE(r.suggestions.empty());
}

// --- The two views --------------------------------------------------------------------------

TEST(BuildReviewLists, TreeGridDedupeAndBothPages) {
  IdentifyResult r;
  r.unknownWords = {"1ST", "COLOUR", "GARDN", "RARE", "ZEBRAA"};
  // GARDN: two corrections in "Plants" (GARDEN kept, more similar), GARDEN
  // also under "Places"; COLOUR: one in the dictionary, one outside.
  r.suggestions = {{"COLOR", 1}, {"COLOURS", 1}, {"GARDEN", 2}, {"GUARDIAN", 2}, {"ZEBRA", 4}};
  const std::map<QString, std::vector<CategoryHit>> dictionary = {
      {"GARDEN", {{"PLANTS", 4, {"Nature", "Plants"}}, {"PLACES", 1, {"Places"}}}},
      {"GUARDIAN", {{"PLANTS", 4, {"Nature", "Plants"}}}},
      {"COLOR", {{"PAINT", 2, {"Paint"}}}},
  };
  ReviewInput input;
  input.lookup = [&](const QString& s) {
    const auto it = dictionary.find(s);
    return it == dictionary.end() ? std::vector<CategoryHit>{} : it->second;
  };
  const std::map<QString, double> freq = {
      {"1ST", 9}, {"COLOUR", 3}, {"GARDN", 5}, {"RARE", 1}, {"ZEBRAA", 4}};
  // freq.at throws for a word not in the map, so every word the builder asks about has to be
  // listed.
  input.frequency = [&](const QString& w) { return freq.at(w); };
  input.phraseWords = {"COLOURS"};
  input.minFrequency = 2;
  const ReviewLists lists = BuildReviewLists(r, input);

  QStringList tree;
  for (const ReviewTreeLine& l : lists.tree)
    tree << l.category.category + "/" + l.suggestion + "/" + l.unknown + "/" +
                QString::number(l.frequency);
  // One tree line per category, suggestion and unknown word; they come out in the order of the
  // numbers in the hits (1, 2, 4), and GUARDIAN gets no line.
  EXPECT_EQ(tree, QStringList(
                      {"PLACES/GARDEN/GARDN/5", "PAINT/COLOR/COLOUR/3", "PLANTS/GARDEN/GARDN/5"}));
  QStringList grid;
  for (const ReviewGridRow& g : lists.grid)
    grid << g.word + "/" + g.suggestion + "/" + (g.inPhrase ? "Yes" : "") + "/" +
                QString::number(g.frequency);
  // "1ST" starts with a digit and RARE is below the minimum frequency.
  EXPECT_EQ(grid, QStringList({"ZEBRAA/ZEBRA//4", "COLOUR/COLOURS/Yes/3"}));
}

TEST(BuildReviewLists, CollectPhrasesWithWord) {
  IdentifyResult r;
  r.unknownWords = {"NEWYORK", "NEWS", "YORKK"};
  r.suggestions = {{"NEW YORK", 0}, {"NEWS", 1}, {"YORK", 2}};
  QString joined;
  // NEWS holds no YORK, so only the unknown words whose suggestion contains it are returned, and
  // the same words come back joined with ";".
  EXPECT_EQ(CollectPhrasesWithWord(r, "YORK", &joined), QStringList({"NEWYORK", "YORKK"}));
  EXPECT_EQ(joined, "NEWYORK;YORKK");
}

TEST(PhraseWordsOf, LongPartsThatAreNotItemsOrExcluded) {
  // Phrases are split on "_"; WEALTH and RATE are rejected by the list and the predicate, and TAX
  // and OF are short, which leaves only INTEREST.
  EXPECT_EQ(PhraseWordsOf({"INTEREST_RATE", "TAX_OF_WEALTH", "RATE"}, {"WEALTH"},
                          [](const QString& w) { return w == "RATE"; }),
            QStringList({"INTEREST"}));
}

// --- Performing -----------------------------------------------------------------------------

TEST(PerformActions, LastToFirstKeepingFailures) {
  QStringList calls;
  ActionHost host;
  host.substitute = [&](const QString& f, const QString& t) {
    calls << "S " + f + ">" + t;
    return true;
  };
  host.categorize = [&](const QString& w, const QString& p) {
    calls << "C " + w + ">" + p;
    return w != "Refused";
  };
  host.addWord = [&](const QString& w) {
    calls << "A " + w;
    if (w == "bad") throw std::runtime_error("custom dictionary is read-only");
  };
  const std::vector<UnknownAction> actions = {
      {UnknownActionKind::Replace, "teh", "the"},
      {UnknownActionKind::Categorize, "Colour", "<ROOT>"},
      {UnknownActionKind::AddWord, "bad", {}},
      {UnknownActionKind::Substitute, "grey", "gray"},
      {UnknownActionKind::Categorize, "Refused", "\\Paint"},
      {UnknownActionKind::Replace, "teh", "then"},
  };
  QStringList lines = {"teh\tthe", "usa\tUSA"};
  const PerformResult r = PerformActions(actions, lines, host);
  // Actions run from last to first; replace actions never reach the host, and <ROOT> is passed as
  // an empty path.
  EXPECT_EQ(calls, QStringList({"C Refused>\\Paint", "S grey>gray", "A bad", "C Colour>"}));
  // A refused categorize and an add that throws are both kept, in their queued order, so the user
  // can retry them.
  EXPECT_EQ(r.kept, (std::vector<UnknownAction>{actions[2], actions[4]}));
  EXPECT_TRUE(r.substitutionsAdded);
  // Replacements are listed in the order they were performed, last queued first.
  EXPECT_EQ(r.replacements,
            (std::vector<std::pair<QString, QString>>{{"teh", "then"}, {"teh", "the"}}));
  // One line per form; the first queued (performed last) wins.
  lines.sort();
  EXPECT_EQ(lines, QStringList({"teh\tthe", "usa\tUSA"}));
  EXPECT_EQ(actions[1].text(), "CATEGORIZE: Colour -> <ROOT>");
  EXPECT_EQ(actions[2].text(), "ADD WORD: bad");
  EXPECT_EQ(actions[3].text(), "SUBSTITUTE: grey -> gray");
}

TEST(PerformActions, SubstituteWithTheSameTargetChangesNothing) {
  test::ScopedInteraction script;
  TextProcessingSettings settings;
  TCategorizationModel model{settings};
  ChangeJournal journal;
  SubstitutionEditor editor{model, journal};
  // The same pair is already present in upper case, so the queued "grey" to "gray" brings no new
  // target.
  ASSERT_TRUE(editor.AddGridSubstitution("GREY", "GRAY", 0, true, false));
  const int entries = journal.size();
  ActionHost host;
  host.substitute = [&](const QString& f, const QString& t) {
    return editor.AddGridSubstitution(f, t, 0, true, true);
  };
  QStringList lines;
  const PerformResult r =
      PerformActions({{UnknownActionKind::Substitute, "grey", "gray"}}, lines, host);
  // Nothing is kept as failed, yet no substitution counts as added, and the journal and the row
  // count are unchanged.
  EXPECT_TRUE(r.kept.empty());
  EXPECT_FALSE(r.substitutionsAdded);
  EXPECT_EQ(journal.size(), entries);
  EXPECT_EQ(editor.count(), 1);
}

// --- Replacing in documents -----------------------------------------------------------------

class UnknownWordsFakeCases final : public CaseDocuments {
 public:
  struct Case {
    std::map<QString, StoredDocument> docs;
  };
  std::vector<Case> cases;
  int at = 0;
  int writes = 0;
  void first() override { at = 0; }
  void next() override { ++at; }
  bool atEnd() override { return at >= int(cases.size()); }
  // Case numbers start at 1, so the second case is reported as "case 2".
  int caseNumber() override { return at + 1; }
  int caseCount() override { return int(cases.size()); }
  QStringList variables() override { return {"TEXT", "NOTES"}; }
  StoredDocument read(const QString& v) override {
    auto it = cases[size_t(at)].docs.find(v);
    if (it == cases[size_t(at)].docs.end()) throw std::runtime_error("no such field");
    return it->second;
  }
  void write(const QString& v, const StoredDocument& d) override {
    ++writes;
    cases[size_t(at)].docs[v] = d;
  }
};

QString rtfText(const QByteArray& rtf) { return RtfToTextDocument(rtf)->toPlainText(); }

TEST(ReplaceInDocuments, RichAndPlainKeepTheCaseOfEachOccurrence) {
  QTextDocument rich;
  rich.setPlainText("Teh usa and USA, teh Usa. TEH tehran");
  UnknownWordsFakeCases source;
  source.cases.resize(3);
  source.cases[0].docs["TEXT"] = {"Teh cat saw teh TEH. usa Usa ateh", false, {}};
  source.cases[0].docs["NOTES"] = {"nothing to do", false, {}};
  source.cases[1].docs["TEXT"] = {{}, true, TextDocumentToRtf(rich)};  // NOTES missing: fails
  source.cases[2].docs["TEXT"] = {"XYZABC teh", false, {}};
  source.cases[2].docs["NOTES"] = {{}, true, QByteArray("not rtf at all")};

  // Replacements keep each occurrence's case: "Teh" gives "The" and "TEH" gives "THE", while
  // lower-case "usa" gets the replacement as given, "USA". Only whole words change, so "ateh" and
  // "tehran" stay.
  const ReplaceReport report = ReplaceInDocuments({{"teh", "the"}, {"usa", "USA"}}, source);
  EXPECT_EQ(source.cases[0].docs["TEXT"].text, "The cat saw the THE. USA USA ateh");
  EXPECT_EQ(source.cases[0].docs["NOTES"].text, "nothing to do");
  EXPECT_EQ(rtfText(source.cases[1].docs["TEXT"].rtf), "The USA and USA, the USA. THE tehran");
  EXPECT_EQ(source.cases[2].docs["TEXT"].text, "XYZABC the");
  EXPECT_EQ(report.changedDocuments, 3);
  // Writes equal changed documents, so the untouched NOTES of the first case is not saved back.
  EXPECT_EQ(source.writes, 3);
  ASSERT_EQ(report.failures.size(), 1);
  // The missing NOTES in the second case becomes a failure message, and the other documents are
  // still processed.
  EXPECT_TRUE(report.failures[0].startsWith("case 2, NOTES: ")) << report.failures[0].toStdString();
}

// --- The replacement file and its import ----------------------------------------------------

TEST(ReplacementFile, RoundTripSortedUtf8) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Autocorrect.usr");
  // Lines are written sorted, in UTF-8 with "\r\n" endings, whatever order they are passed in.
  WriteReplacementLines(file, {"zeebra\tzebra", "cafe\tcafé", "teh\tthe"});
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QString("cafe\tcafé\r\nteh\tthe\r\nzeebra\tzebra\r\n").toUtf8());
  EXPECT_EQ(ReadReplacementLines(file), QStringList({"cafe\tcafé", "teh\tthe", "zeebra\tzebra"}));
  // A missing file reads as an empty list, but writing into a folder that does not exist throws.
  EXPECT_TRUE(ReadReplacementLines(dir.filePath("missing.usr")).isEmpty());
  EXPECT_THROW(WriteReplacementLines(dir.filePath("no/such/folder/x.usr"), {"a\tb"}),
               std::runtime_error);
}

TEST(ReplacementImport, CountsNewDuplicatesAndConflicts) {
  std::vector<ReplacementRow> rows = {{"teh", "the"}, {"recieve", "receive"}};
  // Both incoming lines already exist, so nothing is added and both count as duplicates.
  ReplacementImport r = MergeReplacementLines(rows, {"teh\tthe", "recieve\treceive"});
  EXPECT_EQ(r.added, 0);
  EXPECT_EQ(r.duplicates, 2);
  EXPECT_TRUE(r.conflicts.empty());

  // Case-only differences of the form count as existing; a form listed twice is added once.
  r = MergeReplacementLines(rows, {"TEH\tthe", "Recieve\treceived", "adn\tand", "adn\tand"});
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(r.duplicates, 2);
  ASSERT_EQ(r.conflicts.size(), 1u);
  // The conflict holds the index of the existing row (1, "recieve") and the incoming replacement;
  // rows[1] keeps "receive".
  EXPECT_EQ(r.conflicts[0], (std::pair<int, QString>{1, "received"}));
  EXPECT_EQ(rows.size(), 3u);
  // Only "adn" was added, and the lines come back sorted by form.
  EXPECT_EQ(ReplacementLinesOf(rows), QStringList({"adn\tand", "recieve\treceive", "teh\tthe"}));
}

TEST(ReplacementImport, ExportNames) {
  const struct {
    const char* name;
    int entry;
    const char* expected;
  } cases[] = {
      {"/tmp/list", 1, "/tmp/list.vprl"},    {"/tmp/list.txt", 1, "/tmp/list.vprl"},
      {"/tmp/list.TSV", 2, "/tmp/list.TSV"}, {"/tmp/list.tsv.bak", 2, "/tmp/list.tsv.bak"},
      {"/tmp/list.csv", 2, "/tmp/list.tab"}, {"/tmp/v.1/list", 2, "/tmp/v.1/list.tab"},
  };
  // Entry 1 always ends in ".vprl", replacing ".txt". Entry 2 keeps ".TSV" whatever its case,
  // turns ".csv" into ".tab", and takes no dot in a folder name such as "v.1" for an extension.
  for (const auto& c : cases) EXPECT_EQ(ReplacementExportName(c.name, c.entry), c.expected);
}

// --- The editor spell check -----------------------------------------------------------------

class StringEditor final : public SpellCheckText {
 public:
  explicit StringEditor(QString t) : text_(std::move(t)) {}
  QString text() const override { return text_; }
  void select(int s, int l) override {
    start_ = s;
    length_ = l;
  }
  void replaceSelection(const QString& r) override { text_.replace(start_, length_, r); }
  void clearSelection() override { length_ = 0; }

 private:
  QString text_;
  int start_ = 0, length_ = 0;
};

class SpellCheckScanTest : public ::testing::Test {
 protected:
  // The spell-check lists and state are shared between calls, so they are freed after each test to
  // keep Change All and ignored words from leaking into the next.
  void TearDown() override { FreeSpellCheckLists(); }
  TTwSpeller speller = smallSpeller();
  QStringList asked;
};

TEST_F(SpellCheckScanTest, WordsDigitsCapitalsAndCasePatterns) {
  // With upper set, all-capital words (NATO, LONDN) are skipped; with numbers set, words holding
  // digits (B52) are skipped; "1999" is never asked in any case.
  const struct {
    bool upper, numbers;
    QStringList asked;
  } cases[] = {
      {false, false, {"B52", "NATO", "Nato", "LONDN", "Londn", "londn"}},
      {true, false, {"Nato", "Londn", "londn"}},
      {false, true, {"NATO", "Nato", "LONDN", "Londn", "londn"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked.join(' ').toStdString());
    StringEditor editor("B52 1999 NATO Nato LONDN, Londn; londn");
    std::map<QString, QStringList> offered;
    asked.clear();
    EXPECT_TRUE(
        SpellCheckEditorText(speller, editor, true, c.upper, c.numbers,
                             [&](const QString& w, const QStringList& s) -> std::optional<QString> {
                               asked << w;
                               offered[w] = s;
                               // Returning no replacement leaves each word as it was, as the text
                               // check below requires.
                               return std::nullopt;
                             }));
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(editor.text(), "B52 1999 NATO Nato LONDN, Londn; londn");
    if (!c.upper) EXPECT_TRUE(offered["LONDN"].contains("LONDON"));
    // Suggestions come in the case of the word asked: "Londn" is offered "London".
    EXPECT_TRUE(offered["Londn"].contains("London"));
    EXPECT_TRUE(offered["londn"].contains("london"));
  }
}

TEST_F(SpellCheckScanTest, ChangeAllAcrossDocumentsUntilFreed) {
  const auto changeAll = [&](const QString& w, const QStringList&) -> std::optional<QString> {
    asked << w;
    // Change All is keyed by the lower-case form, so TEH, Teh and teh all reach the same entry.
    spellCheckState().changeAll.insert(w.toLower(), "the");
    return QString("the");
  };
  StringEditor first("teh end, Teh");
  EXPECT_TRUE(SpellCheckEditorText(speller, first, false, false, false, changeAll));
  // Only the first "teh" is asked; "Teh" is changed from the Change All list and keeps its
  // capital.
  EXPECT_EQ(first.text(), "the end, The");
  StringEditor second("TEH teh");
  EXPECT_TRUE(SpellCheckEditorText(speller, second, false, false, false, changeAll));
  // The list survives into a second document, so neither form is asked there.
  EXPECT_EQ(second.text(), "THE the");
  EXPECT_EQ(asked, QStringList({"teh"}));
  FreeSpellCheckLists();
  StringEditor third("teh");
  // After freeing, the list is gone and "teh" is asked again.
  SpellCheckEditorText(speller, third, true, false, false, changeAll);
  EXPECT_EQ(asked, QStringList({"teh", "teh"}));
}

TEST_F(SpellCheckScanTest, CancelStopsAtOnceAndFreesTheLists) {
  spellCheckState().ignored.insert("xyzzy");
  StringEditor editor("gardn windw hous");
  const bool done =
      SpellCheckEditorText(speller, editor, false, false, false,
                           [&](const QString& w, const QStringList&) -> std::optional<QString> {
                             asked << w;
                             spellCheckState().cancelled = true;
                             // Cancelling inside the callback wins over the returned "garden":
                             // nothing is replaced and no later word is asked.
                             return QString("garden");
                           });
  EXPECT_FALSE(done);
  EXPECT_EQ(asked, QStringList({"gardn"}));
  EXPECT_EQ(editor.text(), "gardn windw hous");
  // Cancelling also frees the lists, so the ignored word set before the scan is gone.
  EXPECT_TRUE(spellCheckState().ignored.isEmpty());
}

}  // namespace
