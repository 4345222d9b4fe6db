// The exported entry points: result layout and release, instance ids, errors
// and the neutral results of a call that cannot be served.
#include <gtest/gtest.h>

#include <set>

#include "EngineTestSupport.h"
#include "twcommon/twcommon.h"

namespace vx::twc::test {
namespace {

// Converts a UTF-16 result to UTF-8 and turns null into "<null>", so a null result and an empty
// text never compare equal.
std::string text(const char16_t* s) { return s ? u8(U16View(s)) : std::string("<null>"); }
std::string error() { return text(twCommon_ErrorMessage()); }

// Each test gets its own instance, created in SetUp and destroyed in TearDown; a test that
// destroys it must store a live id again.
class CApi : public ::testing::Test {
 protected:
  void SetUp() override { id = twCommon_ContentAnalysis_Create(); }
  void TearDown() override { twCommon_ContentAnalysis_Destroy(id); }
  int32_t id = 0;
};

TEST_F(CApi, ArrayResultsCarryTheirLengthBeforeTheFirstElement) {
  // Category A holds X with a third field of 2, B holds Y without one.
  twCommon_ContentAnalysis_DictionaryCustom(u"A\tX\t2\r\nB\tY\r\n", id);
  // The words x, y, x are read as one record, the 4 being the record number the locations below
  // report.
  ASSERT_TRUE(twCommon_ContentAnalysis_ProcessTextString(u"x y x", 4, 1, 0, id));
  const double* f =
      twCommon_ContentAnalysis_CategoryFrequency(u"A\r\nB\r\nNONE\r\n", 0, 0, 0, 0, id);
  // Three names ask for three values; the array's length sits in front of its first element.
  ASSERT_EQ(twArrayLength(f), 3u);
  // The header starts 8 bytes before the first element and has a reference count of 1 for a fresh
  // result.
  EXPECT_EQ(reinterpret_cast<const twArrayHeader*>(reinterpret_cast<const char*>(f) - 8)->RefCount,
            1);
  // Two X hits give A 4.0, which matches the 2 in its line, against 1.0 for the single Y under B.
  EXPECT_EQ(f[0], 4.0);
  EXPECT_EQ(f[1], 1.0);
  // An unknown category still takes its slot, with 0.
  EXPECT_EQ(f[2], 0.0);
  const uint32_t* r = twCommon_ContentAnalysis_CategoryNumberOfRecords(u"A\r\nB\r\n", id);
  ASSERT_EQ(twArrayLength(r), 2u);
  EXPECT_EQ(r[0], 1u);
  const twExpressionLocation* l =
      twCommon_ContentAnalysis_CategoryLocation(u"A", u"W", 0, 0, 0, 0, id);
  // One location per X hit, two here.
  ASSERT_EQ(twArrayLength(l), 2u);
  EXPECT_EQ(l[1].ExpressionPosStart, 5u);
  EXPECT_EQ(l[1].RecordNo, 4u);
  EXPECT_EQ(l[1].Frequency, 2.0);
  // Empty results are null arrays; releasing twice is harmless.
  EXPECT_EQ(twCommon_ContentAnalysis_CategoryLocation(u"NONE", u"W", 0, 0, 0, 0, id), nullptr);
  twCommon_ContentAnalysis_ClearDLLReturnObject(id);
  twCommon_ContentAnalysis_ClearDLLReturnObject(id);
}

TEST_F(CApi, TextResultsAndTheirFormats) {
  twCommon_ContentAnalysis_DictionaryCustom(u"A\tGOOD\t2\r\nB\tBAD\r\n", id);
  // Category totals as NAME=value lines joined by CRLF, with no CRLF after the last.
  EXPECT_EQ(text(twCommon_ContentAnalysis_CategoriesAndFrequenciesFromText(u"good bad good", id)),
            "A=4\r\nB=1");
  // With no categories the result is an empty text, not null.
  EXPECT_EQ(text(twCommon_ContentAnalysis_Categories(id)), "");
  twCommon_ContentAnalysis_ClearDLLReturnObject(id);
  std::string languages = text(twCommon_ContentAnalysis_StemmerLanguages(id));
  EXPECT_NE(languages.find("English\r\n"), std::string::npos);
  EXPECT_NE(languages.find("English (Porter)"), std::string::npos);
  twCommon_ContentAnalysis_ClearDLLReturnObject(id);
  // Sentence splitting is given instance 0 and its result is released by the global clear below.
  EXPECT_EQ(text(twCommon_ContentAnalysis_Sentences(u"One. Two.", 0)), "One.\r\nTwo.");
  twCommon_ClearDLLReturnObject();
}

TEST_F(CApi, NullTextsReadAsEmpty) {
  // A null text is read as empty and the call still reports success.
  EXPECT_EQ(twCommon_ContentAnalysis_ProcessTextString(nullptr, 1, 1, 0, id), 1);
  twCommon_ContentAnalysis_DictionaryCustom(nullptr, id);
  twCommon_ContentAnalysis_SetExclusionList(nullptr, id);
  EXPECT_EQ(twCommon_ContentAnalysis_NumberOfTokens(id), 0u);
  EXPECT_EQ(text(twCommon_ContentAnalysis_Leftovers(1, 1, id)), "");
  // A null list of categories gives a null array, like any empty array result.
  EXPECT_EQ(twCommon_ContentAnalysis_CategoryFrequency(nullptr, 0, 0, 0, 0, id), nullptr);
  EXPECT_EQ(text(twCommon_RegEx_Test(nullptr, nullptr, nullptr)), "");
  twCommon_ContentAnalysis_ClearDLLReturnObject(id);
  twCommon_ClearDLLReturnObject();
}

TEST_F(CApi, ATextEndsAtItsTerminatorWhereverItStartsInMemory) {
  // Words ("a a a") after the text's own code units and the end of an
  // earlier text before them, so that a length read short or long changes
  // the count.
  alignas(16) char16_t buffer[96];
  uint32_t expected = 0;
  for (size_t start = 0; start < 9; ++start)
    for (size_t length = 0; length < 40; ++length) {
      // Each case refills the buffer: even positions hold 'a', odd ones a space.
      for (size_t k = 0; k < std::size(buffer); ++k) buffer[k] = k % 2 ? u' ' : u'a';
      // The code unit before the start is the end of an earlier text.
      if (start) buffer[start - 1] = 0;
      buffer[start + length] = 0;
      const char16_t* text = buffer + start;
      // Tokens add up across calls on the one instance; for example start 0, length 3 reads "a a"
      // and adds 2, while start 1, length 3 reads " a " and adds 1.
      expected += uint32_t(text[0] == u'a' ? (length + 1) / 2 : length / 2);
      ASSERT_TRUE(twCommon_ContentAnalysis_ProcessTextString(text, 1, 1, 0, id));
      ASSERT_EQ(twCommon_ContentAnalysis_NumberOfTokens(id), expected)
          << "start " << start << ", length " << length;
    }
}

TEST(CApiLists, LeftoverWordsComeInCodeUnitOrder) {
  // Enough words for the list's radix passes, many sharing their first code
  // units, some shorter: letters below 256 only (eight code units a key), and
  // with letters beyond them and a surrogate pair (four a key).
  const std::vector<std::vector<std::u16string>> alphabets = {
      {u"A", u"B", u"Z", u"\u00C9", u"\u00D8"},
      {u"A", u"B", u"Z", u"\u00C9", u"\u03A9", u"\U0001D538"}};
  for (const auto& letters : alphabets) {
    std::set<std::u16string> words;
    std::u16string text;
    // A linear congruential generator with a fixed seed, so both word lists are the same on every
    // run.
    uint32_t state = 7;
    for (int w = 0; w < 3000; ++w) {
      std::u16string word;
      state = state * 1103515245u + 12345u;
      // Word lengths run from 1 to 10 letters; a letter outside the basic plane adds two code
      // units.
      const int length = 1 + int(state >> 16) % 10;
      for (int k = 0; k < length; ++k) {
        state = state * 1103515245u + 12345u;
        word += letters[(state >> 16) % letters.size()];
      }
      words.insert(word);
      text += word + u" ";
    }
    // Duplicates collapse in the set; more than 1000 distinct words must remain.
    ASSERT_GT(words.size(), 1000u);
    const twInstanceId id = twCommon_ContentAnalysis_Create();
    ASSERT_TRUE(twCommon_ContentAnalysis_ProcessTextString(text.c_str(), 1, 1, 0, id));
    std::u16string expected;
    // The set orders words by char16_t values, i.e. code units, so the surrogate pair sorts by its
    // first unit; the expected list joins them with CRLF and nothing after the last.
    for (const std::u16string& w : words) expected += (expected.empty() ? u"" : u"\r\n") + w;
    EXPECT_TRUE(twCommon_ContentAnalysis_Leftovers(0, 0, id) == expected) << letters.size();
    twCommon_ContentAnalysis_Destroy(id);
  }
}

TEST_F(CApi, UnknownInstancesGiveNeutralResultsAndAnError) {
  EXPECT_EQ(twCommon_ContentAnalysis_Categories(987654), nullptr);
  EXPECT_EQ(error(), "Unknown engine instance 987654");
  EXPECT_EQ(twCommon_ContentAnalysis_NumberOfTokens(987654), 0u);
  EXPECT_EQ(twCommon_ContentAnalysis_ProcessTextString(u"x", 1, 1, 0, 987654), 0);
  // Pointing the default at an unknown instance reports the same error.
  twCommon_ContentAnalysis_SetDefaultInstanceId(987654);
  EXPECT_EQ(error(), "Unknown engine instance 987654");
  // A successful call clears the error.
  twCommon_ContentAnalysis_Clear(id);
  EXPECT_EQ(error(), "");
}

TEST_F(CApi, DefaultInstanceRedirectionAndDestroyingIt) {
  twCommon_ContentAnalysis_Clear(0);
  // Two tokens go to the main instance while 0 still means it.
  twCommon_ContentAnalysis_ProcessTextString(u"main words", 1, 1, 0, 0);
  // From here on 0 means the test's instance.
  twCommon_ContentAnalysis_SetDefaultInstanceId(id);
  EXPECT_EQ(twCommon_ContentAnalysis_NumberOfTokens(0), 0u);
  twCommon_ContentAnalysis_ProcessTextString(u"temp", 1, 1, 0, 0);
  EXPECT_EQ(twCommon_ContentAnalysis_NumberOfTokens(id), 1u);
  // Destroying the default instance brings the main instance back as 0.
  twCommon_ContentAnalysis_Destroy(0);
  EXPECT_EQ(twCommon_ContentAnalysis_NumberOfTokens(0), 2u);
  EXPECT_EQ(twCommon_ContentAnalysis_NumberOfTokens(id), 0u);
  EXPECT_EQ(error(), "Unknown engine instance " + std::to_string(id));
  // A new instance, so TearDown has a live id to destroy.
  id = twCommon_ContentAnalysis_Create();
  // Destroying the main instance leaves a fresh one in its place.
  twCommon_ContentAnalysis_Destroy(0);
  EXPECT_EQ(twCommon_ContentAnalysis_NumberOfTokens(0), 0u);
  EXPECT_EQ(error(), "");
}

TEST_F(CApi, ClonesCopyTheConfigurationOnly) {
  twCommon_ContentAnalysis_SetCaseSensitive(1, id);
  twCommon_ContentAnalysis_DictionaryCustom(u"A\tWord\r\n", id);
  twCommon_ContentAnalysis_ProcessTextString(u"Word word", 1, 1, 0, id);
  // The clone gets a new id above the source's.
  int32_t clone = twCommon_ContentAnalysis_CreateClone(id);
  EXPECT_GT(clone, id);
  // The source's processed text is not carried over: the clone starts with no tokens.
  EXPECT_EQ(twCommon_ContentAnalysis_NumberOfTokens(clone), 0u);
  // The case-sensitive setting and the dictionary were copied: only the exact "Word" counts for A.
  EXPECT_EQ(
      text(twCommon_ContentAnalysis_CategoriesAndFrequenciesFromText(u"Word word WORD", clone)),
      "A=1");
  twCommon_ContentAnalysis_ClearDLLReturnObject(clone);
  twCommon_ContentAnalysis_Destroy(clone);
}

TEST_F(CApi, JobsReportFinished) {
  twCommon_ContentAnalysis_ProcessTextString(u"apple pear apple", 1, 1, 0, id);
  twCommon_ContentAnalysis_ConvertLeftoverToCategory(u"APPLE\r\n", 1, id);
  // The conversion runs as a job; waiting first makes the finished and progress checks below
  // deterministic.
  twCommon_ContentAnalysis_WaitForLeftoverToCategoryToFinish(id);
  EXPECT_EQ(twCommon_ContentAnalysis_LeftoverToCategoryIsFinished(id), 1);
  EXPECT_EQ(twCommon_ContentAnalysis_LeftoverToCategoryProgress(id), 100);
  EXPECT_EQ(text(twCommon_ContentAnalysis_Categories(id)), "APPLE");
  twCommon_ContentAnalysis_CreateRecordCategoryFrequenciesTable(u"APPLE\r\nPEAR\r\n", id);
  EXPECT_EQ(twCommon_ContentAnalysis_RecordCategoryFrequenciesTableExists(id), 1);
  // Record 1 gives APPLE 2 and PEAR 1, in the order the table was created with.
  const double* row = twCommon_ContentAnalysis_RecordCategoryFrequencies(1, id);
  EXPECT_EQ(twCommon_ContentAnalysis_RecordCategoryFrequenciesTableIsFinished(id), 1);
  ASSERT_EQ(twArrayLength(row), 2u);
  EXPECT_EQ(row[0], 2.0);
  EXPECT_EQ(row[1], 1.0);
  twCommon_ContentAnalysis_ClearDLLReturnObject(id);
  // With no indexing started, the indexing job reports finished.
  EXPECT_EQ(twCommon_ContentAnalysis_DbIndexingIsFinished(id), 1);
  double etc = twCommon_ContentAnalysis_DbIndexingETC(id);
  EXPECT_GT(etc, 45000.0);  // a date after 2023 in days since 30 December 1899
  EXPECT_LT(etc, 80000.0);
}

TEST_F(CApi, LemmatizerWithoutAListGivesNothing) {
  // No lemmatization list for the language: a null result and an error naming the missing list.
  EXPECT_EQ(twCommon_Lemmatizer_Lemmatize(u"went", u"Klingon"), nullptr);
  EXPECT_NE(error().find("Lemmatization list not found"), std::string::npos);
}

}  // namespace
}  // namespace vx::twc::test
