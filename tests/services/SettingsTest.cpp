/*
 * Settings are read from and written to three INI files: the program file, the maker file and the
 * options file of an open project, with a value in the project taking precedence on read. The
 * fixture points the global folder paths at a fresh folder and clears OptionsFileName, so a
 * project counts as open exactly when that name is set. Later tests cover the encoding rule for
 * stored strings and how unwritable or malformed files are reported. The last group covers small
 * helpers: durations, argument separators, colour scaling, section lists and the check for a
 * program file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "platform/AnsiCodec.h"
#include "services/Folders.h"
#include "services/Settings.h"

using namespace vx;

namespace {

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::freshFolder("settings");
    ProgramFolders& f = programFolders();
    // programFolders is global; it is reset so no path from an earlier test remains.
    f = ProgramFolders{};
    f.ProgramFolder = folder_ + "/program/";
    f.ProgramIniFile = folder_ + "/verbolex.ini";
    f.MakerIniFile = folder_ + "/tarnwick.ini";
    f.PublicMakerFolder = folder_ + "/public/";
    // The folders are created so writes can succeed; the INI files themselves start absent.
    QDir().mkpath(f.PublicMakerFolder);
    QDir().mkpath(f.ProgramFolder);
    QDir().mkpath(folder_ + "/project");
    // An empty name means no project is open.
    OptionsFileName().clear();
    AnsiDataFile() = false;
    ProjectDataChanged() = false;
  }
  void TearDown() override {
    OptionsFileName().clear();
    AnsiDataFile() = false;
  }
  // Created only by writes or by a test writing it directly.
  QString options() const { return folder_ + "/project/HLDProj.vpj"; }
  void openProject() { OptionsFileName() = options(); }
  QByteArray program() const { return test::readAll(programFolders().ProgramIniFile); }

  QString folder_;
};

}  // namespace

TEST_F(SettingsStore, ReadTakesTheProjectValueOverTheProgramValue) {
  // No file yet, so the default is returned.
  EXPECT_EQ(ReadIniInteger("Verbolex", "Width", 800), 800);
  // Section and key match without regard to case: "VERBOLEX" and "width" answer "Verbolex" and
  // "Width".
  test::writeAll(programFolders().ProgramIniFile, "[VERBOLEX]\r\nwidth=900\r\nName=program\r\n");
  EXPECT_EQ(ReadIniInteger("Verbolex", "Width", 800), 900);

  openProject();
  EXPECT_EQ(ReadIniInteger("Verbolex", "Width", 800), 900) << "options file not there yet";
  test::writeAll(options(), "[Verbolex]\r\nWidth=1024\r\nName=project\r\nOn=0\r\n");
  EXPECT_EQ(ReadIniInteger("Verbolex", "Width", 800), 1024);
  EXPECT_EQ(ReadIniString("Verbolex", "Name", ""), "project");
  EXPECT_FALSE(ReadIniBool("Verbolex", "On", true));
  test::writeAll(options(), "[Verbolex]\r\n");
  // A key absent from the project falls back to the program file.
  EXPECT_EQ(ReadIniInteger("Verbolex", "Width", 800), 900);
  EXPECT_EQ(ReadIniString("Verbolex", "Name", ""), "program");

  test::writeAll(programFolders().MakerIniFile, "[Colors]\r\nScheme=3\r\n");
  // The last argument selects the maker file; false reads the program file, which has no such
  // section.
  EXPECT_EQ(ReadIniInteger("COLORS", "scheme", 0, true), 3);
  EXPECT_EQ(ReadIniInteger("COLORS", "scheme", 0, false), 0);
}

TEST_F(SettingsStore, WritesReachTheProjectOnlyWhileOneIsOpen) {
  // With no project open, only the program file gets the value.
  WriteIniBool("OPTIONS", "Display Startup", true);
  EXPECT_EQ(program(), "[OPTIONS]\r\nDisplay Startup=1\r\n");
  EXPECT_FALSE(QFileInfo::exists(options()));

  openProject();
  WriteIniString("OPTIONS", "Language", "fr");
  WriteIniBool("OPTIONS", "Display Startup", false);
  // With a project open, both files get the value, each in its own key order: existing keys are
  // updated in place and new ones appended.
  EXPECT_EQ(program(), "[OPTIONS]\r\nDisplay Startup=0\r\nLanguage=fr\r\n");
  EXPECT_EQ(test::readAll(options()), "[OPTIONS]\r\nLanguage=fr\r\nDisplay Startup=0\r\n");
  EXPECT_FALSE(ProjectDataChanged()) << "two-level writes do not mark the package";
}

TEST_F(SettingsStore, WriteIniIntegerRefreshesThePublicCopyOfTheProgramFile) {
  const ProgramFolders& f = programFolders();
  const QByteArray programBytes = "[A]\r\nx=1\r\n";
  test::writeAll(f.ProgramIniFile, programBytes);
  // true writes only the maker file; the program file is unchanged, yet it is still copied into
  // the public folder.
  WriteIniInteger("Language", "Index", 2, true);
  EXPECT_EQ(program(), programBytes);
  EXPECT_EQ(test::readAll(f.MakerIniFile), "[Language]\r\nIndex=2\r\n");
  EXPECT_EQ(test::readAll(f.PublicMakerFolder + "verbolex.ini"), programBytes);

  openProject();
  // Without the flag and with a project open, the program file, its public copy and the options
  // file all get the value.
  WriteIniInteger("A", "x", 5);
  EXPECT_EQ(test::readAll(f.PublicMakerFolder + "verbolex.ini"), "[A]\r\nx=5\r\n");
  EXPECT_EQ(test::readAll(options()), "[A]\r\nx=5\r\n");
}

TEST_F(SettingsStore, StringsFollowTheEncodingRule) {
  const ProgramFolders& f = programFolders();
  const QString word = QString::fromUtf8("Überprüfung");
  WriteIniString("S", "k", word);
  EXPECT_EQ(program(), "[S]\r\nk=" + word.toUtf8() + "\r\n");
  // 11 characters in 13 bytes, since each of the two umlauts takes two bytes in UTF-8.
  EXPECT_EQ(word.toUtf8().size(), 13);
  EXPECT_EQ(ReadIniString("S", "k", ""), word);
  AnsiDataFile() = true;
  // With AnsiDataFile set, the same bytes are decoded through fromAnsi instead.
  EXPECT_EQ(ReadIniString("S", "k", ""), fromAnsi(word.toUtf8()));
  AnsiDataFile() = false;

  struct Row {
    const char* name;
    QByteArray stored;
    QString read;
  };
  // Bytes that are valid UTF-8 are read as UTF-8, and any others are read as ANSI.
  const Row rows[] = {
      {"old ANSI value", "caf\xE9", QString::fromUtf8("café")},
      {"ANSI bytes that form UTF-8", "\xC3\xA9", QString(QChar(233))},
      {"plain ASCII", "plain", "plain"},
      {"bytes valid in neither reading stay ANSI", "\x80\xFF", fromAnsi("\x80\xFF")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test::writeAll(f.ProgramIniFile, "[S]\r\nk=" + row.stored + "\r\n");
    EXPECT_EQ(ReadIniString("S", "k", ""), row.read);
  }

  // Legacy projects write ANSI.
  AnsiDataFile() = true;
  // With AnsiDataFile on, writes are encoded as ANSI.
  WriteIniString("S", "k", QString::fromUtf8("café"));
  EXPECT_EQ(program(), "[S]\r\nk=caf\xE9\r\n");
}

// Former bug: the first file's value passed through the ANSI code page as the
// default of the project read, so non-ANSI text came back as "?".
TEST_F(SettingsStore, NonAnsiTextSurvivesTheTwoLevelRead) {
  const QString chinese = QString::fromUtf8("中文文本");
  WriteIniString("AI", "Prompt", chinese);
  EXPECT_EQ(ReadIniString("AI", "Prompt", ""), chinese);
  // An absent key returns the default unchanged.
  EXPECT_EQ(ReadIniString("AI", "Absent", chinese), chinese);
  openProject();
  test::writeAll(options(), "[AI]\r\nOther=1\r\n");
  // The project lacks the key, so the program file's value is used, still intact.
  EXPECT_EQ(ReadIniString("AI", "Prompt", ""), chinese);
  WriteIniString("AI", "Prompt", chinese + "2");
  EXPECT_EQ(ReadIniString("AI", "Prompt", ""), chinese + "2");
}

TEST_F(SettingsStore, ProjectRoutinesTouchOnlyTheOptionsFile) {
  test::writeAll(programFolders().ProgramIniFile, "[DATA]\r\nKey=program\r\nN=4\r\n");
  // Project reads ignore the program file: with no project open, the defaults come back although
  // the program file has these keys.
  EXPECT_EQ(ReadProjectString("DATA", "Key"), "");
  EXPECT_EQ(ReadProjectInteger("DATA", "N", 7), 7);
  EXPECT_TRUE(ReadProjectBool("DATA", "B", true));
  // With no project open, the write creates nothing and leaves the mark unset.
  WriteProjectString("DATA", "Key", "x");
  EXPECT_FALSE(ProjectDataChanged());
  EXPECT_FALSE(QFileInfo::exists(options()));

  openProject();
  WriteProjectString("DATA", "Key", QString::fromUtf8("projekt ü"));
  // A project write sets the changed mark, unlike the two-level writes.
  EXPECT_TRUE(ProjectDataChanged());
  WriteProjectInteger("DATA", "N", 12);
  WriteProjectBool("DATA", "B", false);
  EXPECT_EQ(ReadProjectString("DATA", "Key"), QString::fromUtf8("projekt ü"));
  EXPECT_EQ(ReadProjectInteger("DATA", "N", 0), 12);
  EXPECT_FALSE(ReadProjectBool("DATA", "B", true));
  // Project writes never touch the program file.
  EXPECT_EQ(program(), "[DATA]\r\nKey=program\r\nN=4\r\n");

  // A failed write is swallowed and leaves the mark alone.
  ProjectDataChanged() = false;
  OptionsFileName() = folder_ + "/no such folder/x.vpj";
  WriteProjectString("DATA", "Key", "y");
  WriteProjectInteger("DATA", "N", 1);
  EXPECT_FALSE(ProjectDataChanged());
  // Nothing was written, so the read gives the empty default.
  EXPECT_EQ(ReadProjectString("DATA", "Key"), "");
}

TEST_F(SettingsStore, FailedWriteReachesTheCallerAndStopsTheChain) {
  // The folder does not exist, so the first write fails.
  programFolders().ProgramIniFile = folder_ + "/missing/verbolex.ini";
  openProject();
  try {
    WriteIniString("S", "k", "v");
    FAIL() << "no error";
  } catch (const IniFileError& e) {
    // The message names the path that could not be written.
    EXPECT_EQ(QString::fromStdString(e.what()),
              "Unable to write to " + programFolders().ProgramIniFile);
  }
  EXPECT_THROW(WriteIniInteger("S", "n", 1), IniFileError);
  // The options file was never created, so the failed program-file write stopped the project
  // write.
  EXPECT_FALSE(QFileInfo::exists(options()));
}

TEST_F(SettingsStore, BrokenSettingsFileIsReportedOnceAndReadAsFarAsValid) {
  test::ScopedInteraction script;
  // A line without "=" in the middle of the section.
  test::writeAll(programFolders().ProgramIniFile,
                 "[S]\r\ngood=1\r\nthis line is no setting\r\nalso=2\r\n");
  EXPECT_EQ(ReadIniInteger("S", "good", 0), 1);
  EXPECT_EQ(ReadIniInteger("S", "also", 0), 2);
  WriteIniInteger("S", "new", 3);
  // The two reads and the write together report the broken file only once.
  ASSERT_EQ(script->texts("message").size(), 1);
  EXPECT_TRUE(script->texts("message").first().contains(programFolders().ProgramIniFile));
  // The write keeps the invalid line and appends the new key after it.
  EXPECT_EQ(program(), "[S]\r\ngood=1\r\nthis line is no setting\r\nalso=2\r\nnew=3\r\n");
}

TEST(SettingsHelpers, FormatDuration) {
  // Minutes appear from 60 s and hours from 3600 s; hours do not wrap into days, so 90061 is 25 x
  // 3600 + 61, giving 25h 1m 1s.
  const std::pair<int, const char*> rows[] = {
      {0, "0s"},         {59, "59s"},        {60, "1m 0s"},      {61, "1m 1s"},
      {3599, "59m 59s"}, {3600, "1h 0m 0s"}, {3725, "1h 2m 5s"}, {90061, "25h 1m 1s"}};
  for (const auto& [seconds, text] : rows) EXPECT_EQ(FormatDuration(seconds), text) << seconds;
}

TEST(SettingsHelpers, FindLastArgumentSeparator) {
  struct Row {
    QStringList args;
    int expected;
  };
  // Expected is one past the last "/" found at index 3 or later, else ArgCount + 2. So "prog d /
  // t" gives 3 + 2 = 5, since its "/" is at index 2, before the search starts.
  const Row rows[] = {
      {{}, 2},
      {{"prog", "data.dbf", "text"}, 4},
      {{"prog", "d.dbf", "t1", "t2", "/", "i1"}, 5},
      {{"prog", "d", "/", "t", "/", "i1", "/", "i2"}, 7},
      {{"prog", "d", "/", "t"}, 5},  // the search starts at index 3
  };
  ProgramFolders& f = programFolders();
  for (const Row& row : rows) {
    f.ArgList = row.args;
    // The index of the last argument, and 0 for an empty list.
    f.ArgCount = row.args.isEmpty() ? 0 : static_cast<int>(row.args.size()) - 1;
    EXPECT_EQ(FindLastArgumentSeparator(), row.expected) << row.args.join(' ').toStdString();
  }
  f.ArgList.clear();
  f.ArgCount = 0;
}

TEST(SettingsHelpers, ScaleColorAndImageIndex) {
  QRgb c = qRgb(200, 100, 0);
  // Each channel is multiplied and clipped to 255: 200 x 1.5 = 300 becomes 255, and 100 x 1.5
  // gives 150.
  ScaleColor(c, 1.5);
  EXPECT_EQ(qRed(c), 255);
  EXPECT_EQ(qGreen(c), 150);
  EXPECT_EQ(qBlue(c), 0);
  c = qRgb(5, 7, 1);
  ScaleColor(c, 0.5);  // 2.5, 3.5, 0.5: halves go to the even neighbour
  EXPECT_EQ(qRed(c), 2);
  EXPECT_EQ(qGreen(c), 4);
  EXPECT_EQ(qBlue(c), 0);
  EXPECT_EQ(CategoryImageIndex(true), 143);
  EXPECT_EQ(CategoryImageIndex(false), 147);
}

TEST(SettingsHelpers, ReadSectionLines) {
  const QString file = test::freshFolder("sections") + "/list.txt";
  // Blank and space-only lines are dropped, while other lines keep their spaces.
  test::writeAll(file, "\xEF\xBB\xBF[A]\r\na1\r\n[B]\r\n  b1 \r\n\r\n   \r\nb\xC3\xA9");
  QStringList lines{"stale"};
  // The list is replaced, not appended to: "stale" is gone.
  ReadSectionLines(file, "[B]", lines);
  EXPECT_EQ(lines, QStringList({"  b1 ", QString::fromUtf8("bé")}));
  ReadSectionLines(file, "[A]", lines);
  EXPECT_EQ(lines, QStringList({"a1"}));
  // A missing section, or a missing file below, leaves the list empty.
  ReadSectionLines(file, "[C]", lines);
  EXPECT_TRUE(lines.isEmpty());
  ReadSectionLines(file + ".missing", "[A]", lines);
  EXPECT_TRUE(lines.isEmpty());
}

TEST(SettingsHelpers, IsHaldemirInstalledAsksWhenMissing) {
  test::ScopedInteraction script;
  programFolders().ProgramFolder = test::freshFolder("program") + "/";
  // Only one Yes is queued; the second question finds no answer left, which counts as No.
  script->answers.push_back(mrYes);
  EXPECT_TRUE(IsHaldemirInstalled());
  EXPECT_EQ(script->texts("question"),
            QStringList({"Haldemir program not found in the program folder!\r\nUsing tags "
                         "requires the use of Haldemir.\r\n\r\nDo you still want to tag "
                         "segments?"}));
  EXPECT_FALSE(IsHaldemirInstalled());  // unanswered: No
  test::writeAll(programFolders().ProgramFolder + "Haldemir.exe", "");
  // With the file present, no question is asked, so the count stays at 2.
  EXPECT_TRUE(IsHaldemirInstalled());
  EXPECT_EQ(script->texts("question").size(), 2);
}
