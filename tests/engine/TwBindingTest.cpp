// The engine binding: loading rules, the documented load errors, and a
// frequency run, locations and a matrix job through the real engine.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "TestEnv.h"
#include "engine/TW_Common_Interface.h"

namespace vx {
namespace {

// A stub library beside the test binary; the number in its file name is the count of entry points
// it exports, so lower counts lack later entry points.
QString stubPath(int entryPoints) {
  return QDir(test::binaryDir())
      .filePath(QStringLiteral("libtwcommon_stub_%1.so").arg(entryPoints));
}

class TwBinding : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // Unloads the engine and sets an empty path, which makes the binding fall back to the program
  // folder, so each test starts unloaded and on the default library.
  static void reset() {
    UnloadTwCommonLibrary();
    setTwCommonLibraryPath(QString());
  }
  // The message of the TwCommonLoadError raised by `f`, or "no error".
  template <class F>
  static std::string errorOf(F f) {
    // Only TwCommonLoadError is caught; any other exception escapes and fails the test.
    try {
      f();
    } catch (const TwCommonLoadError& e) {
      return e.what();
    }
    return "no error";
  }
};

TEST_F(TwBinding, LoadsFromTheProgramFolderOnFirstCall) {
  EXPECT_FALSE(TwCommonLibraryIsLoaded());
  EXPECT_EQ(twCommonLibraryPath(), QDir(test::binaryDir()).filePath("libTW_Common.so"));
  // The first engine call loads the library on demand.
  EXPECT_FALSE(twCommon_ContentAnalysis_StemmerLanguages().isEmpty());
  EXPECT_TRUE(TwCommonLibraryIsLoaded());
  // Asking to load again once loaded still reports success.
  EXPECT_TRUE(LoadTwCommonLibrary());
}

TEST_F(TwBinding, MissingLibraryRaisesTheDocumentedErrorOnEveryCall) {
  setTwCommonLibraryPath(test::testHome() + "/nowhere/libTW_Common.so");
  // The message names TW_Common.dll whatever the configured file is called.
  EXPECT_EQ(errorOf([] { twCommon_ContentAnalysis_Categories(0); }),
            "Unable to load TW_Common.dll");
  EXPECT_EQ(errorOf([] { twCommon_ContentAnalysis_NumberOfTokens(0); }),
            "Unable to load TW_Common.dll");
  // A failed load leaves nothing loaded, so each later call tries again and raises the same
  // message.
  EXPECT_FALSE(TwCommonLibraryIsLoaded());
}

TEST_F(TwBinding, MissingEntryPointNamesItAndLeavesNothingBound) {
  struct Case {
    int exported;
    const char* message;
  } cases[] = {
      {3, "function twCommon_ContentAnalysis_Create not found"},
      {5, "procedure twCommon_ContentAnalysis_SetDLLCall not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exported);
    // Each stub gets a fresh, unloaded binding before its path is set.
    reset();
    setTwCommonLibraryPath(stubPath(c.exported));
    EXPECT_EQ(errorOf([] { twCommon_ContentAnalysis_Create(); }), c.message);
    // Former fault: the entry points found before stayed bound and later calls
    // went through null addresses. Now every call raises the same error.
    EXPECT_EQ(errorOf([] { twCommon_ErrorMessage(); }), c.message);
    EXPECT_EQ(errorOf([] { twCommon_ContentAnalysis_Clear(0); }), c.message);
    EXPECT_FALSE(TwCommonLibraryIsLoaded());
  }
  // Unloading forgets the failure: the real engine binds afterwards.
  reset();
  // With the default path restored by reset, the real library binds and the call returns normally.
  EXPECT_EQ(errorOf([] { twCommon_ContentAnalysis_Clear(0); }), "no error");
}

TEST_F(TwBinding, FrequencyRunWithWeightsAndCaseCounts) {
  const int id = 0;
  twCommon_ContentAnalysis_Clear(id);
  // No extra accepted characters, the apostrophe allowed inside a word so "don't" stays one token,
  // digits rejected, and matching case-insensitive.
  twCommon_ContentAnalysis_SetAcceptedCharacters("", id);
  twCommon_ContentAnalysis_SetEmbeddedCharacters("'", id);
  twCommon_ContentAnalysis_SetAcceptNumericalCharacters(false, id);
  twCommon_ContentAnalysis_SetCaseSensitive(false, id);
  // Lists are CR LF separated lines; excluded words still count as tokens, which is why the first
  // text reports 5.
  twCommon_ContentAnalysis_SetExclusionList("THE\r\nA\r\n", id);
  twCommon_ContentAnalysis_SetSubstitutionList("CATS=CAT\r\n", id);
  twCommon_ContentAnalysis_SetSubstitutionIsActive(true, id);
  // Each dictionary line is a category, a word and a weight, separated by tabs.
  twCommon_ContentAnalysis_DictionaryCustom("ANIMAL\tCAT\t1\r\nANIMAL\tDOG\t0.5\r\n", id);
  twCommon_ContentAnalysis_SetUseRecordWeight(true, id);
  // The record weight set before a ProcessTextString call applies to the texts processed after it,
  // until it is changed.
  twCommon_ContentAnalysis_BeginUpdate(id);
  twCommon_ContentAnalysis_SetRecordWeight(2, id);
  // The second and third arguments are the record and document numbers; both later texts belong to
  // record 2, as documents 1 and 2.
  ASSERT_TRUE(twCommon_ContentAnalysis_ProcessTextString("The cat and a dog.", 1, 1, 0, id));
  EXPECT_EQ(twCommon_ContentAnalysis_NumberOfTokensInDocument(id), 5u);
  twCommon_ContentAnalysis_SetRecordWeight(1, id);
  ASSERT_TRUE(twCommon_ContentAnalysis_ProcessTextString("Cats don't bark.", 2, 1, 0, id));
  ASSERT_TRUE(twCommon_ContentAnalysis_ProcessTextString("Dogs bark.", 2, 2, 0, id));
  twCommon_ContentAnalysis_EndUpdate(id);

  // By hand: record 1 (weight 2) has CAT (1) and DOG (0.5); record 2 has CAT
  // through the substitution. ANIMAL = 2*1 + 2*0.5 + 1 = 4 in 2 cases.
  EXPECT_EQ(twCommon_ContentAnalysis_Categories(id), "ANIMAL");
  EXPECT_EQ(twCommon_ContentAnalysis_CategoryFrequencyOverall("ANIMAL\r\n", id),
            TtwArrayOfDouble{4.0});
  EXPECT_EQ(twCommon_ContentAnalysis_CategoryNumberOfRecords("ANIMAL\r\n", id),
            TtwArrayOfLongWord{2});
  const QString leftovers = twCommon_ContentAnalysis_Leftovers(id);
  // Leftovers are the tokens that are neither excluded nor in the dictionary, upper-cased and
  // sorted; "DOGS" stays because only "CATS" has a substitution.
  EXPECT_EQ(leftovers, "AND\r\nBARK\r\nDOGS\r\nDON'T");
  EXPECT_EQ(twCommon_ContentAnalysis_LeftoverFrequencyOverall(leftovers, id),
            (TtwArrayOfDouble{2, 2, 1, 1}));
  EXPECT_EQ(twCommon_ContentAnalysis_LeftoverNumberOfRecords(leftovers, id),
            (TtwArrayOfLongWord{1, 1, 1, 1}));
  // 5 tokens in the first text, 3 in "Cats don't bark." and 2 in "Dogs bark." make 10; THE and A
  // are the 2 exclusion hits.
  EXPECT_EQ(twCommon_ContentAnalysis_NumberOfTokens(id), 10u);
  EXPECT_EQ(twCommon_ContentAnalysis_NumberOfExclusionHits(id), 2u);
  EXPECT_EQ(twCommon_ContentAnalysis_NumberOfRecordHits(id), 2u);
  // Record 2 alone: CAT, reached through the substitution, weighs 1 at record weight 1.
  EXPECT_EQ(twCommon_ContentAnalysis_CategoryFrequency("ANIMAL", 2, 0, id), TtwArrayOfDouble{1});
  // An empty category list gives an empty array.
  EXPECT_TRUE(twCommon_ContentAnalysis_CategoryFrequencyOverall("", id).empty());
}

TEST_F(TwBinding, LocationsCarryTheFortyByteRecordIntact) {
  twCommon_ContentAnalysis_Clear(0);
  twCommon_ContentAnalysis_DictionaryCustom("X\tÉTÉ\t1\r\n", 0);
  // "𝔸" is a surrogate pair: positions count UTF-16 code units.
  ASSERT_TRUE(
      twCommon_ContentAnalysis_ProcessTextString(QString::fromUtf8("𝔸 b.\nEn été!"), 9, 3, 0, 0));
  twCommon_ContentAnalysis_EndUpdate(0);
  TtwArrayOfExpressionLocation loc = twCommon_ContentAnalysis_CategoryLocationOverall("X", "W", 0);
  ASSERT_EQ(loc.size(), 1u);
  EXPECT_EQ(loc[0].RecordNo, 9u);
  EXPECT_EQ(loc[0].DocumentNo, 3u);
  // In UTF-16 "𝔸" takes positions 1 and 2, so counting from 1 the first "é" of "été" sits at 10
  // and its last letter at 12; the end position is inclusive.
  EXPECT_EQ(loc[0].ExpressionPosStart, 10u);
  EXPECT_EQ(loc[0].ExpressionPosEnd, 12u);
  // The match follows both the line break and the full stop after "b", so it lies in paragraph 2
  // and sentence 2.
  EXPECT_EQ(loc[0].ParagraphNo, 2u);
  EXPECT_EQ(loc[0].SentenceNo, 2u);
  EXPECT_EQ(loc[0].Frequency, 1.0);
  EXPECT_TRUE(twCommon_ContentAnalysis_CategoryLocationOverall("NOPE", "W", 0).empty());
}

TEST_F(TwBinding, CreatedInstancesAndDefaultRedirection) {
  twCommon_ContentAnalysis_Clear(0);
  twCommon_ContentAnalysis_DictionaryCustom("MAIN\tWORD\t1\r\n", 0);
  const int temp = twCommon_ContentAnalysis_Create();
  EXPECT_GT(temp, 0);
  twCommon_ContentAnalysis_DictionaryCustom("TEMP\tWORD\t1\r\n", temp);
  // From here the id 0 passed to any call stands for the temporary instance, as the two equal
  // results below show.
  twCommon_ContentAnalysis_SetDefaultInstanceId(temp);
  // Instance 0 now means the temporary instance.
  ASSERT_TRUE(twCommon_ContentAnalysis_ProcessTextString("word", 1, 1, 0, 0));
  twCommon_ContentAnalysis_EndUpdate(0);
  EXPECT_EQ(twCommon_ContentAnalysis_Categories(0), "TEMP");
  EXPECT_EQ(twCommon_ContentAnalysis_Categories(temp), "TEMP");
  twCommon_ContentAnalysis_SetDefaultInstanceId(0);
  twCommon_ContentAnalysis_DbClose(temp);
  twCommon_ContentAnalysis_Destroy(temp);
  // With the default back on the real instance 0, which holds the MAIN dictionary but has
  // processed no text, no category is reported.
  EXPECT_EQ(twCommon_ContentAnalysis_Categories(0), "");
  twCommon_ContentAnalysis_Categories(temp);
  // A call on the destroyed id does not throw here; the failure is read back through
  // twCommon_ErrorMessage.
  EXPECT_TRUE(twCommon_ErrorMessage().contains("Unknown engine instance"));

  // A clone takes the configuration, not the texts.
  const int clone = twCommon_ContentAnalysis_CreateClone(0);
  ASSERT_TRUE(twCommon_ContentAnalysis_ProcessTextString("word word", 1, 1, 0, clone));
  // The given text is scored directly, one MAIN hit giving "MAIN=1".
  EXPECT_EQ(twCommon_ContentAnalysis_CategoriesAndFrequenciesFromText("a word", clone), "MAIN=1");
  // The total stays 2, from "word word" alone, so the direct scoring added nothing to the clone.
  EXPECT_EQ(twCommon_ContentAnalysis_CategoryFrequencyOverall("MAIN", clone), TtwArrayOfDouble{2});
  // Instance 0 received none of the clone's text.
  EXPECT_EQ(twCommon_ContentAnalysis_NumberOfTokens(0), 0u);
  twCommon_ContentAnalysis_Destroy(clone);
}

TEST_F(TwBinding, OccurrenceMatrixJobFillsTheMatrixItAllocated) {
  twCommon_ContentAnalysis_Clear(0);
  twCommon_ContentAnalysis_DictionaryCustom("A\tAPPLE\t1\r\nB\tBANANA\t1\r\n", 0);
  twCommon_ContentAnalysis_BeginUpdate(0);
  twCommon_ContentAnalysis_ProcessTextString("Apple and banana. Apple alone.", 1, 1, 0, 0);
  twCommon_ContentAnalysis_ProcessTextString("Banana.", 2, 1, 0, 0);
  twCommon_ContentAnalysis_EndUpdate(0);

  TtwArrayOfArrayOfLongWord m;
  // The job fills m in the background, so m is read only once the finished flag is seen.
  ASSERT_TRUE(twCommon_ContentAnalysis_CreateOccurrenceMatrix("A\r\nB\r\n", m, "S"));
  while (!twCommon_ContentAnalysis_OccurrenceMatrixIsFinished(0)) {
  }
  ASSERT_EQ(m.rowCount(), 2);
  // Sentences: {A, B}, {A}, {B}: A in 2, B in 2, both in 1.
  EXPECT_EQ(m.at(0, 0), 2u);
  EXPECT_EQ(m.at(1, 1), 2u);
  EXPECT_EQ(m.at(0, 1), 1u);
  EXPECT_EQ(m.at(1, 0), 1u);

  TtwArrayOfArrayOfLongWord records;
  twCommon_ContentAnalysis_CreateOccurrenceMatrixRowsCols("A\r\nB\r\n", "2\r\n", records, "R");
  while (!twCommon_ContentAnalysis_OccurrenceMatrixIsFinished(0)) {
  }
  EXPECT_EQ(records.at(0, 0), 0u);
  EXPECT_EQ(records.at(1, 1), 1u);

  TtwArrayOfArrayOfLongWord empty;
  // An empty category list still starts a job, which finishes with zero rows.
  ASSERT_TRUE(twCommon_ContentAnalysis_CreateOccurrenceMatrix("", empty, "R"));
  while (!twCommon_ContentAnalysis_OccurrenceMatrixIsFinished(0)) {
  }
  EXPECT_EQ(empty.rowCount(), 0);

  // Dropping the matrix while the job may still run is safe: the binding
  // keeps its storage until the job is seen finished.
  {
    TtwArrayOfArrayOfLongWord dropped;
    twCommon_ContentAnalysis_CreateOccurrenceMatrix("A\r\nB\r\n", dropped, "R");
  }
  // The job is polled to its end so that the unload in TearDown and the next test do not meet a
  // running job.
  while (!twCommon_ContentAnalysis_OccurrenceMatrixIsFinished(0)) {
  }
}

TEST_F(TwBinding, RegexTestAndSentencesUseTheGeneralRelease) {
  // All matches are returned in order, joined by the given separator with none after the last.
  EXPECT_EQ(twCommon_RegEx_Test("[a-z]+@[a-z]+\\.com", "Write to ann@example.com or bob@mail.com.",
                                "\r\n"),
            "ann@example.com\r\nbob@mail.com");
  // An invalid pattern gives an empty result and leaves a message for twCommon_ErrorMessage.
  EXPECT_EQ(twCommon_RegEx_Test("(", "text", ","), "");
  EXPECT_FALSE(twCommon_ErrorMessage().isEmpty());
  // Sentences are split at end marks and line breaks, keeping "Dr." inside its sentence, and
  // joined with CR LF.
  EXPECT_EQ(twCommon_ContentAnalysis_Sentences("Dr. Smith came. He left!\r\nNext line"),
            "Dr. Smith came.\r\nHe left!\r\nNext line");
}

TEST_F(TwBinding, LanguageDetectorNamesTheLanguageAndItsCode) {
  // Before a detector is created the guess is empty rather than an error.
  EXPECT_EQ(twCommon_LanguageDetector_Guess("Some words before a detector exists.", 500), "");
  ASSERT_TRUE(twCommon_LanguageDetector_Create(QString()));  // the system's models
  const struct {
    const char* text;
    const char* expected;
  } rows[] = {
      {"It is a truth universally acknowledged, that a single man in possession of a good "
       "fortune, must be in want of a wife. However little known the feelings or views of such "
       "a man may be on his first entering a neighbourhood, this truth is so well fixed in the "
       "minds of the surrounding families.",
       "english\ten"},
      {"C'est une vérité universellement reconnue qu'un célibataire pourvu d'une belle fortune "
       "doit être à la recherche d'une épouse. Si peu que l'on sache des sentiments de cet homme "
       "lorsqu'il arrive dans un nouveau voisinage, cette vérité est si bien ancrée dans l'esprit "
       "des familles.",
       "french\tfr"},
      {"Es ist eine allgemein anerkannte Wahrheit, dass ein alleinstehender Mann im Besitz eines "
       "schönen Vermögens nichts dringender braucht als eine Frau. Wie wenig auch die Gefühle "
       "oder Ansichten eines solchen Mannes bekannt sein mögen, wenn er sich in einer neuen "
       "Gegend niederlässt.",
       "german\tde"},
      {"ab", ""},  // too short to tell
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    // A guess is the language name and its code separated by a tab, or empty when the text is too
    // short.
    EXPECT_EQ(twCommon_LanguageDetector_Guess(QString::fromUtf8(r.text), 500),
              QString::fromUtf8(r.expected));
  }
  twCommon_LanguageDetector_Destroy();
  // Destroying the detector makes guesses empty again.
  EXPECT_EQ(twCommon_LanguageDetector_Guess(QString::fromUtf8(rows[0].text), 500), "");

  // A folder with its own "fpdb.conf" uses only the models it lists.
  const QString folder = test::freshFolder("models");
  ASSERT_TRUE(QFile::copy("/usr/share/libexttextcat/de.lm", folder + "/de.lm"));
  QFile conf(folder + "/fpdb.conf");
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  // Each line names a model file and the name it goes by.
  conf.write("de.lm de--utf8\n");
  conf.close();
  ASSERT_TRUE(twCommon_LanguageDetector_Create(folder));
  // Only the German model is loaded, so even the English text is guessed as German.
  EXPECT_EQ(twCommon_LanguageDetector_Guess(QString::fromUtf8(rows[0].text), 500), "german\tde");
  twCommon_LanguageDetector_Destroy();
}

TEST(TwSystemUtils, UniqueIdGroups) {
  // The id is upper-case hex in groups of 8, 4 and 4, then eight 2-digit groups, 32 digits in all;
  // the empty separator gives the same digits unbroken.
  const QString id = twSystemUtils::twCreateUniqueId("-", false);
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}(-[0-9A-F]{2}){8}$")
                  .match(id)
                  .hasMatch())
      << id.toStdString();
  // Two ids made in a row differ.
  EXPECT_NE(id, twSystemUtils::twCreateUniqueId("-", false));
  EXPECT_EQ(twSystemUtils::twCreateUniqueId("", false).size(), 32);
  // With the second argument true the id is just 4 hex digits.
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{4}$")
                  .match(twSystemUtils::twCreateUniqueId("-", true))
                  .hasMatch());
}

}  // namespace
}  // namespace vx
