// Norm files and frequency lists: their bytes, their reading, and the four
// comparison columns of the word grid.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/ActiveModel.h"
#include "run/RunState.h"
#include "services/F_StrLst.h"
#include "services/ProgramState.h"
#include "services/StringRoutines.h"
#include "shell/FrequencyResults.h"
#include "shell/Norms.h"
#include "shell/ProcessOptions.h"
#include "shell/ProgramSettings.h"

namespace vx {
namespace {

// Gives an empty array when the file cannot be opened, so a save that never happened fails the
// byte comparison instead of stopping the test.
QByteArray readAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes raw bytes, so each test sets the byte order mark, the CRLF line ends and any broken lines
// itself.
void writeAll(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class Norms : public ::testing::Test {
 protected:
  // Each piece of program-wide state is reset here so that a norm file, a setting or extra grid
  // columns from one test cannot reach the next. The English (US) default locale keeps
  // locale-dependent number text the same on every machine.
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    textSettings() = TextProcessingSettings{};
    textSettings().ShowLst = ShowIncluded;
    programState() = ProgramState{};
    programState().StartingUp = false;
    frequencyHooks() = FrequencyHooks{};
    windowSettings().dialog.NormEmpty2 = false;
    normState() = NormState{};
    activeModel().clear();
    activeLookupLists().Clear();
    RunState& run = runState();
    run.IncludedItems.ClearWithItems();
    // 2.5 and 3.5 are written as 2 and 4 (nearest, halves to even).
    add(run.IncludedItems, "APPLE", 3);
    add(run.IncludedItems, "BANANA", 5);
    add(run.IncludedItems, "CHERRY", 3);
    add(run.IncludedItems, "DATE", 2.5);
    add(run.IncludedItems, "ELDER", 3.5);
    run.Counters = EngineCounters{};
    // These 10000 tokens are the run total T that the grid tests compare against.
    run.Counters.Tokens64 = 10000;
    run.Counters.Tokens = 10000;
    run.ProcessedCaseCount = 3;
    // The trailing slash lets each test append a bare file name.
    folder = test::freshFolder("norms") + "/";
  }
  // The grid model, the norm state and the default locale are global and outlive the fixture, so
  // they are restored here.
  void TearDown() override {
    wordGridModel().setNormColumns(false);
    wordGridModel().clear();
    normState() = NormState{};
    activeModel().clear();
    QLocale::setDefault(QLocale::c());
  }
  static void add(FastStringList& list, const char* text, double frequency) {
    const int i = list.Add(QString::fromLatin1(text));
    list.SetValue(i, 1, frequency);
    list.SetValue(i, 2, 1);
  }
  // Grid rows with the given observed frequencies.
  static void showRows(const std::vector<std::pair<const char*, double>>& rows) {
    FastStringList list;
    for (const auto& [text, frequency] : rows) add(list, text, frequency);
    wordGridModel().fill(list, CurrentRunTotals());
  }
  // A missing row yields "<no row>" rather than an empty string, so it cannot pass the checks that
  // expect "" for rows with no comparison.
  static QString cell(const QString& text, int column) {
    const int row = wordGridModel().findRow(text);
    return row < 0 ? QStringLiteral("<no row>") : wordGridModel().cellText(row, column);
  }

  // Captures messages and questions in place of dialogs; tests read them back through
  // texts("message") and texts("question").
  test::ScopedInteraction script;
  QString folder;
};

TEST_F(Norms, SavedFilesByteForByte) {
  const QByteArray signature = GetSettingString(10000).toUtf8();
  EXPECT_EQ(signature.split('\t').value(9), "10000");  // field 10: the run's tokens

  // The expected norm file is a UTF-8 byte order mark, the signature line, then one CRLF-ended
  // "text<TAB>count" line per included item in list order, with 2.5 and 3.5 written as 2 and 4.
  SaveNormFile(folder + "a.vnorm");
  EXPECT_EQ(readAll(folder + "a.vnorm"),
            "\xEF\xBB\xBF" + signature +
                "\r\nAPPLE\t3\r\nBANANA\t5\r\nCHERRY\t3\r\nDATE\t2\r\nELDER\t4\r\n");

  // The frequency list puts the same entries in descending order of frequency; APPLE and CHERRY
  // tie at 3 and keep their original order.
  SaveFrequencyList(folder + "a.vfreq");
  EXPECT_EQ(readAll(folder + "a.vfreq"),
            "\xEF\xBB\xBF" + signature +
                "\r\nBANANA\t5\r\nELDER\t4\r\nAPPLE\t3\r\nCHERRY\t3\r\nDATE\t2\r\n");
  EXPECT_EQ(script->texts("message"), QStringList{"File " + folder + "a.vfreq saved!"});
}

TEST_F(Norms, ReadingTheFiles) {
  // The first line is not a valid signature, and the token count then falls back to 10000000. Of
  // the three lines with text, "\t5" is dropped. The entries come back with "bad" first, and its
  // unparsable count takes the value of the second argument.
  writeAll(folder + "n.vnorm", "\xEF\xBB\xBFno tokens\r\nfamily\t12\r\n\t5\r\nbad\tx\r\n");
  const NormFile n = ReadNormFile(folder + "n.vnorm", -9);
  EXPECT_EQ(n.tokens, 10000000);
  ASSERT_EQ(n.entries.size(), 2u);  // the entry without text is absent
  EXPECT_EQ(n.entries[0].text, "bad");
  EXPECT_EQ(n.entries[0].frequency, -9);
  EXPECT_EQ(ReadNormFile(folder + "n.vnorm", 0).entries[0].frequency, 0);

  // Content with NUL bytes is rejected with the same runtime_error as a file that does not exist.
  writeAll(folder + "binary.vnorm", QByteArray("PK\x03\x04\0\0binary", 12));
  EXPECT_THROW(ReadNormFile(folder + "binary.vnorm", -9), std::runtime_error);
  EXPECT_THROW(ReadNormFile(folder + "missing.vnorm", -9), std::runtime_error);
}

// The expected values follow E = f·T/N and deviation = (q − E)/E·100. For the first row,
// 201·10000/200000 = 10.05 and (10 − 10.05)/10.05·100 = −0.4975. For the second, 100·100000/1e6 =
// 10 and (25 − 10)/10·100 = 150.
TEST_F(Norms, StatisticsAgainstScipy) {
  struct Row {
    double q, f, N, T, E, deviation, z, p;
  };
  // tests/fixtures/norms/norm_statistics.py (SciPy 1.10).
  const Row rows[] = {
      {10, 201, 200000, 10000, 10.0500000000, -0.4975124378, 0.1420194497, 0.8870646427},
      {25, 100, 1e+06, 100000, 10.0000000000, 150.0000000000, 4.5855318896, 0.0000045283},
      {3, 90, 1e+06, 100000, 9.0000000000, -66.6666666667, -1.8334158389, 0.0667407539},
      {50, 4, 1e+07, 2e+06, 0.8000000000, 6150.0000000000, 54.4482661418, 0.0000000000},
      {7, 7, 1000, 1000, 7.0000000000, 0.0000000000, 0.0000000000, 1.0000000000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.q);
    const NormCells c = CompareToReference(r.q, r.f, r.N, r.T, false);
    EXPECT_NEAR(c.expected, r.E, 1e-9);
    EXPECT_NEAR(c.deviation, r.deviation, 1e-9);
    EXPECT_NEAR(c.z, r.z, 1e-9);
    EXPECT_NEAR(c.p, r.p, 2e-7);  // Abramowitz and Stegun 26.2.17
  }
  // With the last argument true, a q within 0.1 of E (10 against 10.05) yields a deviation of
  // 0.0000001 in place of −0.4975.
  EXPECT_NEAR(CompareToReference(10, 201, 200000, 10000, true).deviation, 0.0000001, 1e-12);
}

TEST_F(Norms, NormFileOnTheGrid) {
  // T = 10000 here; N = 20000 in the file: E = f / 2.
  writeAll(folder + "n.vnorm", "\xEF\xBB\xBF" + GetSettingString(20000).toUtf8() +
                                   "\r\napple\t20\r\nbanana\t20.1\r\ncherry\t0\r\ndate\tx\r\n"
                                   "PEAR\t30\r\nPLUM\t10\r\n");
  // FRUIT has no line in the file and KIWI has no counterpart at all. The model items below make
  // FRUIT's reference the sum of the PEAR and PLUM lines.
  showRows({{"APPLE", 10}, {"BANANA", 10}, {"CHERRY", 4}, {"DATE", 2}, {"FRUIT", 25}, {"KIWI", 1}});
  activeModel().ModelItemList = {{"PEAR", "FRUIT"}, {"PLUM", "FRUIT"}};
  normState().normFile = folder + "n.vnorm";
  // ApplyNorms widens the grid to NormColumnCount columns. Each matched row gets E = file
  // count·T/N, so APPLE gets 20·10000/20000 = 10.
  ApplyNorms(false);
  EXPECT_EQ(wordGridModel().columnCount(), NormColumnCount);
  EXPECT_EQ(wordGridModel().headerData(ColP, Qt::Horizontal, Qt::DisplayRole).toString(),
            "P (2-tails)");
  // "APPLE" finds "apple"; q = E gives z 0 and P 1.
  EXPECT_EQ(cell("APPLE", ColExpected), "10.0");
  EXPECT_EQ(cell("APPLE", ColDeviation), "0.0%");
  EXPECT_EQ(cell("APPLE", ColZ), "0.00");
  EXPECT_EQ(cell("APPLE", ColP), "1.000");
  // Within 0.1 of E: shown as no deviation.
  EXPECT_EQ(cell("BANANA", ColDeviation), "0.0%");
  // Zero and unparsable counts give no comparison.
  for (const char* word : {"CHERRY", "DATE", "KIWI"})
    for (int c = ColExpected; c <= ColP; ++c) EXPECT_EQ(cell(word, c), "") << word << c;
  // A category is compared with the sum of its model words: (30 + 10) / 2.
  EXPECT_EQ(cell("FRUIT", ColExpected), "20.0");
  EXPECT_EQ(cell("FRUIT", ColDeviation), "25.0%");

  SCOPED_TRACE("Removing keeps the file for the next list change");
  // RemoveNorms drops only the columns. Because normFile is kept, ReapplyNormsAndFrequencies
  // restores the comparison without the file being chosen again.
  RemoveNorms();
  EXPECT_EQ(wordGridModel().columnCount(), FrequencyColumnCount);
  EXPECT_FALSE(normState().normFile.isEmpty());
  ReapplyNormsAndFrequencies();
  EXPECT_EQ(wordGridModel().columnCount(), NormColumnCount);
  // While the grid shows the leftover list, ApplyNorms leaves the plain frequency columns in
  // place.
  textSettings().ShowLst = ShowLeftover;
  ApplyNorms(false);
  EXPECT_EQ(wordGridModel().columnCount(), FrequencyColumnCount);
}

TEST_F(Norms, FrequencyListOnTheGrid) {
  writeAll(folder + "f.vfreq", "\xEF\xBB\xBF" + GetSettingString(20000).toUtf8() +
                                   "\r\nAPPLE\t20\r\nBANANA\t20.1\r\nCHERRY\tx\r\n");
  showRows({{"APPLE", 10}, {"BANANA", 10}, {"CHERRY", 4}});
  normState().frequencyFile = folder + "f.vfreq";
  // A frequency list is applied like a norm file. APPLE's 20 in a file of N = 20000 gives E = 10,
  // equal to its q.
  ApplyFrequencies(false);
  EXPECT_EQ(cell("APPLE", ColZ), "0.00");
  EXPECT_EQ(cell("APPLE", ColP), "1.000");
  // No tenth rule here: 10 against 10.05.
  EXPECT_EQ(cell("BANANA", ColDeviation), "-0.5%");
  EXPECT_EQ(cell("CHERRY", ColExpected), "");  // "Leave cells empty"

  windowSettings().dialog.NormEmpty2 = true;  // "Set expected frequency to lowest frequency"
  ApplyFrequencies(false);
  EXPECT_EQ(cell("CHERRY", ColExpected), "0.5");  // E = T / N
}

TEST_F(Norms, SettingDifferencesShownOnlyWhenAsked) {
  QStringList fields = GetSettingString(100).split(u'\t');
  fields[8] = "~%";  // accepted characters
  QStringList differences;
  // Without display, CompareNormSettings only collects the differing settings into the list and
  // shows nothing. It still returns true, so a different set of accepted characters does not
  // prevent the comparison.
  EXPECT_TRUE(CompareNormSettings(fields.join(u'\t'), false, &differences));
  EXPECT_EQ(differences, QStringList{"Valid characters used in norm files: ~%"});
  EXPECT_TRUE(script->texts("message").isEmpty());
  // Asked to display, the same difference becomes one warning message.
  CompareNormSettings(fields.join(u'\t'), true);
  ASSERT_EQ(script->texts("message").size(), 1);
  EXPECT_TRUE(
      script->texts("message")[0].startsWith("*** WARNING - DICTIONARY SETTINGS DIFFERS ***"));

  // Made with categorization at another level: not directly comparable.
  fields = GetSettingString(100).split(u'\t');
  // A model file in field 0 together with level 7 in field 4 makes the settings count as not
  // comparable, so the call returns false.
  fields[0] = "model.vmodel";
  fields[4] = "7";
  EXPECT_FALSE(CompareNormSettings(fields.join(u'\t'), false));
}

}  // namespace
}  // namespace vx
