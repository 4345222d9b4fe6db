// Dictionary expressions, exclusion, substitution and normalization: each row
// configures an instance, processes a few documents and reads the category and
// leftover frequencies back ("NAME:frequency@records", leftovers after "|").
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "EngineTestSupport.h"
#include "TestEnv.h"

namespace vx::twc::test {
namespace {

struct Row {
  const char* name;
  std::function<void(Instance&)> configure;
  std::vector<const char*> documents;  // one record each
  // Built as table() builds it: categories sorted by name, then " |", then leftovers, with "@n"
  // added only when the record count isn't 1; with no categories the string starts with " |".
  const char* expected;
};

// Dictionary lines are "CATEGORY<tab>EXPRESSION", with an optional third field for the weight, and
// rows are separated by newlines.
void dict(Instance& e, const char* text) { e.setDictionary(u16(text)); }

// Each row becomes its own test, named by RowName from the row's name.
const Row kRows[] = {
    {"word folded to upper case",
     [](Instance& e) { dict(e, "A\tHAPPY"); },
     {"happy Happy HAPPY sad"},
     "A:3 | SAD:1"},
    {"case-sensitive word",
     [](Instance& e) {
       // With case sensitivity on, only the same-case "Happy" matches; "happy" stays a leftover in
       // its own case and is not upper-cased.
       e.setCaseSensitive(true);
       dict(e, "A\tHappy");
     },
     {"happy Happy"},
     "A:1 | happy:1"},
    {"phrase within a sentence",
     [](Instance& e) { dict(e, "P\tNEW_YORK"); },
     {"New York is new. York"},
     "P:1 | IS:1 NEW:1 YORK:1"},
    {"longest phrase wins",
     [](Instance& e) { dict(e, "A\tNEW_YORK\nB\tNEW_YORK_CITY"); },
     {"new york city, new york"},
     "A:1 B:1 |"},
    {"star pattern",
     [](Instance& e) { dict(e, "A\tHAPP*"); },
     {"happy happiness unhappy"},
     "A:2 | UNHAPPY:1"},
    {"question mark pattern",
     [](Instance& e) { dict(e, "A\tB?T"); },
     {"bat bit boat"},
     "A:2 | BOAT:1"},
    {"digit pattern",
     [](Instance& e) {
       // In R#D the '#' takes exactly one digit, so R2D counts while R2D2 and RAD stay leftovers.
       e.setAcceptNumerical(true);
       dict(e, "A\tR#D");
     },
     {"r2d r2d2 rad"},
     "A:1 | R2D2:1 RAD:1"},
    {"phrase with a pattern word",
     [](Instance& e) { dict(e, "A\tGOOD_*NESS"); },
     {"good kindness, good day"},
     "A:1 | DAY:1 GOOD:1"},
    {"verbatim keeps letter case",
     [](Instance& e) { dict(e, "A\t^Apple"); },
     {"Apple apple APPLE"},
     "A:1 | APPLE:2"},
    {"regular expression over the text",
     [](Instance& e) { dict(e, "E\t~[a-z0-9.]+@[a-z]+\\.com"); },
     {"mail ann@x.com now"},
     "E:1 | MAIL:1 NOW:1"},
    {"regular expression ignores case unless case sensitive",
     [](Instance& e) { dict(e, "E\t~[A-Z]+ING\\b"); },
     {"Running swim"},
     "E:1 | SWIM:1"},
    {"weights with point or comma",
     [](Instance& e) { dict(e, "A\tGOOD\t2\nA\tOK\t0.5\nB\tBAD\t2,5"); },
     {"good ok bad"},
     "A:2.5 B:2.5 |"},
    {"weight 0 claims the word without counting",
     [](Instance& e) { dict(e, "A\tHAPP*\t1\nA\tHAPPEN\t0"); },
     {"happy happen"},
     "A:1 |"},
    {"a word entry beats a pattern",
     [](Instance& e) { dict(e, "A\tHAPP*\nB\tHAPPEN"); },
     {"happen happy"},
     "A:1 B:1 |"},
    {"one expression in two categories counts for both",
     [](Instance& e) { dict(e, "A\tWORD\nB\tWORD"); },
     {"word"},
     "A:1 B:1 |"},
    {"two patterns of one category count once",
     [](Instance& e) { dict(e, "A\tHA*\nA\tHAP*"); },
     {"happy"},
     "A:1 |"},
    {"concealed category is not listed",
     [](Instance& e) { dict(e, "NEG (R)\tBAD\nA\tGOOD"); },
     {"bad good"},
     "A:1 |"},
    {"excluded words and patterns",
     [](Instance& e) { e.setExclusionList(u"THE\r\nA*\r\n"); },
     {"the apple and an orange"},
     " | ORANGE:1"},
    {"excluded phrase",
     [](Instance& e) { e.setExclusionList(u"OF_THE"); },
     {"of the people of"},
     " | OF:1 PEOPLE:1"},
    {"a dictionary phrase may hold an excluded word",
     [](Instance& e) {
       // The excluded OF is still taken inside BILL_OF_RIGHTS; only the lone trailing "of" is
       // excluded, so nothing is left over.
       e.setExclusionList(u"OF");
       dict(e, "B\tBILL_OF_RIGHTS");
     },
     {"bill of rights of"},
     "B:1 |"},
    {"a phrase takes words that have entries of their own",
     [](Instance& e) { dict(e, "A\tNEW_YORK\nB\tYORK\nC\tNEW"); },
     {"new york york new"},
     "A:1 B:1 C:1 |"},
    {"an excluded phrase takes dictionary words",
     [](Instance& e) {
       // The excluded phrase takes "of the" before the single-word entries can, so only the later
       // "the" and "of" count for A and B.
       e.setExclusionList(u"OF_THE");
       dict(e, "A\tTHE\nB\tOF");
     },
     {"of the the of"},
     "A:1 B:1 |"},
    {"a phrase stops at a word a regular expression took",
     [](Instance& e) { dict(e, "E\t~york\nA\tNEW_YORK\nB\tNEW"); },
     {"new york, new"},
     "B:2 E:1 |"},
    {"exclusion is not consulted when inactive",
     [](Instance& e) {
       // The list is loaded but switched off, so THE reaches the leftovers.
       e.setExclusionList(u"THE");
       e.setExclusionActive(false);
     },
     {"the end"},
     " | END:1 THE:1"},
    {"substitution before exclusion",
     [](Instance& e) {
       // COLOUR becomes COLOR first, and then both forms meet the exclusion, so only PAINT
       // remains.
       e.setSubstitutionList(u"COLOUR=COLOR");
       e.setExclusionList(u"COLOR");
     },
     {"colour color paint"},
     " | PAINT:1"},
    {"substitution to a phrase matches the phrase",
     [](Instance& e) {
       // USA is replaced by a two-word phrase, which then matches C just as the literal "united
       // states" does, giving C:2.
       e.setSubstitutionList(u"USA=UNITED_STATES");
       dict(e, "C\tUNITED_STATES");
     },
     {"USA and the united states"},
     "C:2 | AND:1 THE:1"},
    {"substitution off",
     [](Instance& e) {
       // With substitution off, "a" stays A instead of becoming B.
       e.setSubstitutionList(u"A=B");
       e.setSubstitutionActive(false);
     },
     {"a"},
     " | A:1"},
    {"an accepted underscore joins a phrase",
     [](Instance& e) {
       // The accepted underscore keeps "human_rights" as one token, and the expected C:1 shows it
       // matches the phrase entry HUMAN_RIGHTS.
       e.setAcceptedCharacters(u"_");
       dict(e, "C\tHUMAN_RIGHTS");
     },
     {"human_rights"},
     "C:1 |"},
    {"stemming before the lookup",
     [](Instance& e) {
       // All four inflected forms reach the entry CONNECT, so E counts 4.
       e.setStemmerLanguage(u"English");
       e.setStemmerActive(true);
       dict(e, "E\tCONNECT");
     },
     {"connected connecting connection connects"},
     "E:4 |"},
    {"exclusion before stemming",
     [](Instance& e) {
       // The language is named in lower case here. "connected" is excluded before it is stemmed,
       // and "connecting" still reaches the entry CONNECTION, so both sides of the lookup meet at
       // one stem.
       e.setStemmerLanguage(u"english");
       e.setStemmerActive(true);
       e.setExclusionList(u"CONNECTED");
       dict(e, "E\tCONNECTION");
     },
     {"connected connecting"},
     "E:1 |"},
    {"stemmed leftovers",
     [](Instance& e) {
       // A language name with a qualifier in parentheses is accepted, and "cats" and "cat" become
       // one leftover, CAT:2.
       e.setStemmerLanguage(u"English (Porter)");
       e.setStemmerActive(true);
     },
     {"cats cat"},
     " | CAT:2"},
    {"dictionary off",
     [](Instance& e) {
       // The dictionary is loaded and then switched off, so WORD becomes a leftover.
       dict(e, "A\tWORD");
       e.setDictionaryActive(false);
     },
     {"word"},
     " | WORD:1"},
    {"records are counted once each",
     [](Instance& e) { dict(e, "A\tX"); },
     {"x x", "x", "y"},
     "A:3@2 | Y:1"},
};

// The fixture carries no state of its own; each test reads its Row through GetParam.
class DictionaryTable : public ::testing::TestWithParam<Row> {};

// A fresh instance per row: configure first, then every document inside one beginUpdate/endUpdate
// batch, then the whole table is compared.
TEST_P(DictionaryTable, Frequencies) {
  const Row& r = GetParam();
  Instance e(1);
  r.configure(e);
  e.beginUpdate();
  uint32_t rec = 0;
  // Records are numbered 1, 2, 3 in the row's order, and every document is document 1 of its
  // record; in the last row, "x x" and "x" are records 1 and 2, hence A:3@2.
  for (const char* doc : r.documents) ASSERT_TRUE(e.processText(u16(doc), ++rec, 1));
  e.endUpdate();
  EXPECT_EQ(table(e), r.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, DictionaryTable, ::testing::ValuesIn(kRows), RowName());

// The list file holds CRLF-separated "form=lemma" lines; "went" reaches G through GO, "better"
// becomes the leftover GOOD, and "going", which is not in the list, stays GOING.
TEST(Dictionary, LemmatizationListFromAFile) {
  const QString folder = vx::test::freshFolder("lemmas");
  const QString text = folder + "/english.lemm";
  vx::test::writeAll(text, "went=go\r\nbetter=good\r\n");
  Instance e(1);
  e.setLemmatizerFileName(u16(text.toStdString()));
  e.setLemmatizerActive(true);
  dict(e, "G\tGO");
  e.processText(u"went going go better", 1, 1);
  EXPECT_EQ(table(e), "G:2 | GOING:1 GOOD:1");
  // Each applied replacement is shown as "FROM=TO<tab>count", sorted.
  EXPECT_EQ(joined(e.tokenTransformations()), "BETTER=GOOD\t1|WENT=GO\t1");
  // An empty file name uses the configured list; the whole result is upper-cased, while
  // punctuation and spacing are kept.
  EXPECT_EQ(u8(e.lemmatize(u"He went; it's better.", u"")), "HE GO; IT'S GOOD.");
  // Another list replaces only the words it knows, keeping their letter case.
  const QString other = folder + "/other.lemm";
  vx::test::writeAll(other, "went=walk\n");
  EXPECT_EQ(u8(e.lemmatize(u"He Went", u16(other.toStdString()))), "He Walk");
}

// The .lex file is never set on the instance; it sits beside the list under the same base name.
// Its entries win over the list (went becomes WALK, better stays BETTER) and add new words (data),
// while the list still serves mice.
TEST(Dictionary, LexiconExceptionsOverrideTheList) {
  const QString folder = vx::test::freshFolder("lemmalex");
  const QString list = folder + "/english.lemm";
  vx::test::writeAll(list, "went=go\r\nbetter=good\r\nmice=mouse\r\n");
  vx::test::writeAll(folder + "/english.lex", "better=better\r\nwent=walk\r\ndata=datum\r\n");
  Instance e(1);
  e.setLemmatizerFileName(u16(list.toStdString()));
  e.setLemmatizerActive(true);
  EXPECT_EQ(u8(e.lemmatize(u"went better mice data", u"")), "WALK BETTER MOUSE DATUM");
}

TEST(Dictionary, AChangedDictionaryMatchesItsOwnEntries) {
  // The word lists of the types are stored anew for the new dictionary; the
  // second text's words must not find the first dictionary's lists.
  Instance e(1);
  dict(e, "A\tX\nB\tY");
  e.processText(u"y", 1, 1);
  // Setting the dictionary again replaces all of it: A and B are gone, and X now belongs to Q.
  dict(e, "P\tW\nQ\tX");
  // "y" has no entry any more, so it becomes the leftover Y, while B keeps the hit from the first
  // text.
  e.processText(u"w x y", 2, 1);
  EXPECT_EQ(table(e), "B:1 P:1 Q:1 | Y:1");
}

TEST(Dictionary, FrequenciesOfTheLeftoverListAsGivenOut) {
  Instance e(1);
  e.processText(u"a b b c c c", 1, 1);
  e.processText(u"c", 2, 1);
  // The leftovers come sorted and joined by CRLF, in the same form that frequencies() takes back
  // as its item list.
  const U16 list = e.leftoversText();
  EXPECT_EQ(u8(list), "A\r\nB\r\nC");
  // Record 0 means all records: C is 3 in record 1 plus 1 in record 2.
  EXPECT_EQ(e.frequencies(list, 0, 0, true), (std::vector<double>{1, 2, 4}));
  // Only record 2 is counted, which holds only "c".
  EXPECT_EQ(e.frequencies(list, 2, 0, true), (std::vector<double>{0, 0, 1}));
  // An unknown word yields 0; the result keeps one entry per listed item, in list order.
  EXPECT_EQ(e.frequencies(list + u"\r\nZ", 0, 0, true), (std::vector<double>{1, 2, 4, 0}));
  // After a clear the same words have other form ids.
  e.clear();
  e.processText(u"c c b", 1, 1);
  // After the clear, A is absent and yields 0, while B and C take their new counts.
  EXPECT_EQ(e.frequencies(list, 0, 0, true), (std::vector<double>{0, 1, 2}));
}

TEST(Dictionary, FaultyLinesAreReportedAndSkipped) {
  Instance e(1);
  // The error text is reset so that only messages from this dictionary are checked.
  clearLastError();
  // The lines hold an invalid weight, an unclosed regular expression, an empty expression, a
  // missing category and one valid entry.
  dict(e, "A\tGOOD\tx\nB\t~(unclosed\nC\t\n\tNOCAT\nD\tFINE\t1");
  const std::string error = u8(lastError());
  EXPECT_NE(error.find("Invalid weight for GOOD in A"), std::string::npos) << error;
  EXPECT_NE(error.find("Invalid regular expression"), std::string::npos) << error;
  e.processText(u"good fine (unclosed", 1, 1);
  // GOOD still counts once for A despite its reported weight. The bad regular expression adds no
  // category, and "(unclosed" ends up as the leftover UNCLOSED.
  EXPECT_EQ(table(e), "A:1 D:1 | UNCLOSED:1");
}

TEST(Dictionary, ExpressionsOfACategory) {
  Instance e(1);
  // HAPPY appears twice in A.
  dict(e, "A\tHAPPY\t1\nA\tJOY*\t1\nA\tHAPPY\t1\nB\tSAD\t1");
  e.processText(u"happy apple apple", 1, 1);
  // The duplicate HAPPY is listed once; the expressions come in their given order.
  EXPECT_EQ(joined(e.categoryExpressions(u"A")), "HAPPY|JOY*");
  // The category name is looked up without regard to letter case.
  EXPECT_EQ(joined(e.categoryExpressions(u"a")), "HAPPY|JOY*");
  // APPLE is a leftover of the processed text, and asking for it returns the word itself.
  EXPECT_EQ(joined(e.categoryExpressions(u"APPLE")), "APPLE");
  EXPECT_EQ(joined(e.categoryExpressions(u"NONE")), "");
}

TEST(Dictionary, CategoriesOfOneTextLeaveTheCollectionAlone) {
  Instance e(1);
  dict(e, "A\tGOOD\t2\nB\tBAD\nH (R)\tUGLY");
  // Only this text is analysed: GOOD with weight 2 occurs twice, so A is 4, and the concealed H is
  // not returned.
  auto found = e.categoriesFromText(u"good bad good ugly x");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(u8(found[0].first) + "=" + u8(formatNumber(found[0].second)), "A=4");
  EXPECT_EQ(u8(found[1].first) + "=" + u8(formatNumber(found[1].second)), "B=1");
  // The count for the single text covers all five tokens, "x" included, while the collection's
  // counters and table stay empty.
  EXPECT_EQ(e.tokenCounters().tokensInDocument, 5u);
  EXPECT_EQ(e.counters().tokens, 0u);
  EXPECT_EQ(table(e), " |");
}

TEST(Dictionary, ExclusionQueries) {
  Instance e(1);
  // The entries are a word, a prefix pattern, a phrase and a verbatim entry marked with '^'.
  e.setExclusionList(u"THE\r\nA*\r\nOF_THE\r\n^Mr");
  EXPECT_TRUE(e.isExcluded(u"the"));
  EXPECT_TRUE(e.isExcluded(u"apple"));
  EXPECT_TRUE(e.isExcluded(u"OF_THE"));
  // The phrase matches whether it is given with an underscore or with a space.
  EXPECT_TRUE(e.isExcluded(u"of the"));
  EXPECT_TRUE(e.isExcluded(u"Mr"));
  // The verbatim ^Mr matches only in its own letter case.
  EXPECT_FALSE(e.isExcluded(u"MR"));
  EXPECT_FALSE(e.isExcluded(u"cat"));
  EXPECT_FALSE(e.isExcluded(u""));
}

TEST(Dictionary, CaseSensitiveExclusionTakesTheGivenForms) {
  // The program hands the list over lower-cased and capitalized in this mode.
  Instance e(1);
  e.setCaseSensitive(true);
  // Both given forms are excluded; "THE" is not in the list and stays as a leftover, and the two
  // exclusions show in exclusionHits.
  e.setExclusionList(u"the\r\nThe\r\n");
  e.processText(u"The the THE", 1, 1);
  EXPECT_EQ(table(e), " | THE:1");
  EXPECT_EQ(e.counters().exclusionHits, 2u);
}

TEST(Dictionary, RenameAndConvertLeftovers) {
  Instance e(1);
  dict(e, "APPLE\tPOMME");
  e.processText(u"apple apple pear pomme", 1, 1);
  e.processText(u"apple", 2, 1);
  // A leftover word taken in that equals a category: the category is renamed first.
  EXPECT_TRUE(e.renameCategory(u"APPLE", u"APPLE-C"));
  // An unknown category cannot be renamed, and the call returns false.
  EXPECT_FALSE(e.renameCategory(u"NOPE", u"X"));
  // MISSING is not a leftover, and the table shows it adds nothing.
  e.convertLeftoversToCategories(u"APPLE\r\nMISSING\r\n");
  // The conversion runs as a job, so the test waits for it before checking that it finished.
  e.waitForJobs();
  EXPECT_TRUE(e.leftoverConversionFinished());
  // The converted APPLE keeps its three hits across two records, and PEAR is the only leftover
  // left.
  EXPECT_EQ(table(e), "APPLE:3@2 APPLE-C:1 | PEAR:1");
  EXPECT_EQ(joined(e.categoryExpressions(u"APPLE")), "APPLE");
  // By record unit, record 1's two hits merge into one location at 1-11 with frequency 2.
  EXPECT_EQ(render(e.locations(u"APPLE", u"R", 0, 0, LocationKind::Category, false)),
            "1.1:1-11/1/1*2 2.1:1-5/1/1");
}

}  // namespace
}  // namespace vx::twc::test
