// External preprocessing routines: macros, lookup, loading, and one text
// through each kind of routine, with their failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <unistd.h>

#include "ScriptedInteraction.h"
#include "ScriptsTestSupport.h"
#include "TestEnv.h"
#include "engine/LibraryExports.h"
#include "engine/Preprocess.h"
#include "engine/TW_LB_Interface.h"
#include "services/TextUtilities.h"

namespace {

using namespace vx;
using vx::test::freshFolder;
using vx::test::readAll;
using vx::test::routineLibraryPath;
using vx::test::routineProgramPath;
using vx::test::ScopedEnv;
using vx::test::ScopedInteraction;
using vx::test::writeAll;

// Each test gets fresh program, program Proof, shared Proof and work folders from RoutineFolders,
// with preprocessing switched on, the active routine reset, any loaded library freed and the call
// count, debug flag and stop flag cleared; folders and settings are restored after the test.
class Preprocess : public vx::test::RoutineFolders {};

// Builds the text of a program routine file: a [ROUTINE] header, then Program, Folder/Function and
// Parameters keys, each ended by CR LF.
QByteArray programRoutine(const QString& program, const QString& folder, const QString& parameters,
                          const QByteArray& extra = {}) {
  // The extra text is appended verbatim with nothing after it, so it must end its own lines with
  // CR LF, as in "Buffer=1.5\r\n".
  return "[ROUTINE]\r\nProgram=" + program.toUtf8() + "\r\nFolder/Function=" + folder.toUtf8() +
         "\r\nParameters=" + parameters.toUtf8() + "\r\n" + extra;
}

// Upper-cases the text; reads without newline translation so CR survives.
const QByteArray PythonUpper =
    "[PYTHON]\r\n"
    "#DESC Upper case\r\n"
    "with open('TextIn.txt', encoding='utf-8', newline='') as f:\r\n"
    "\ttext = f.read()\r\n"
    "with open('TextOut.txt', 'w', encoding='utf-8', newline='') as f:\r\n"
    "\tf.write(text.upper())\r\n";

}  // namespace

// Shows several things about macros. $TEMP becomes the work folder, while $IN and $OUT become
// quoted file names in any letter case. A macro is matched as a prefix, so "$INPUT" becomes the
// quoted TextIn.txt followed by "PUT". "$5" is no macro and stays as written.
TEST_F(Preprocess, MacrosExpandInOnePass) {
  const QString work = programFolders().WorkFolder;
  struct Row {
    QString in;
    QString out;
  } rows[] = {
      {QStringLiteral("$temp"), work},
      {QStringLiteral("$in $Out"), QStringLiteral("\"TextIn.txt\" \"TextOut.txt\"")},
      {QStringLiteral("-x $IN -y"), QStringLiteral("-x \"TextIn.txt\" -y")},
      {QStringLiteral("no macro here"), QStringLiteral("no macro here")},
      {QStringLiteral("$INPUT"), QStringLiteral("\"TextIn.txt\"PUT")},
      {QStringLiteral("cost $5"), QStringLiteral("cost $5")},
  };
  // Streaming the input names the failing row in the test output.
  for (const Row& row : rows)
    EXPECT_EQ(ExpandRoutineMacros(row.in), row.out) << row.in.toStdString();

  // Former bug: a work folder whose name holds a macro word had it replaced again.
  programFolders().WorkFolder = QStringLiteral("/data/$in/");
  // The replacement text is not scanned again, so the $in inside the new work folder survives.
  EXPECT_EQ(ExpandRoutineMacros(QStringLiteral("$TEMP")), QStringLiteral("/data/$in/"));
}

// Each macro becomes one whole argument without quotes, so a work folder holding blanks stays a
// single argument. Quoted text is grouped into one argument and loses its quotes.
TEST_F(Preprocess, ArgumentsKeepEachMacroInOneArgument) {
  programFolders().WorkFolder = QStringLiteral("/home/a user/work dir/");
  EXPECT_EQ(ExpandRoutineArguments(QStringLiteral("-o $OUT --dir $TEMP \"two words\" $in")),
            (QStringList{"-o", "TextOut.txt", "--dir", "/home/a user/work dir/", "two words",
                         "TextIn.txt"}));
  // An empty parameter string gives no arguments at all, not one empty argument.
  EXPECT_EQ(ExpandRoutineArguments(QString()), QStringList());
}

// ".dll" counts in any case and also before another extension ("x.dll.exe"). ".so" counts with or
// without a version suffix. "soap.com" shows that "so" must be an extension, not a substring. An
// empty name is no library.
TEST_F(Preprocess, LibraryKindFollowsTheProgramName) {
  struct Row {
    const char* program;
    bool library;
  } rows[] = {{"clean.Dll", true},   {"C:\\x\\CLEAN.DLL", true}, {"x.dll.exe", true},
              {"libclean.so", true}, {"libclean.so.2", true},    {"clean.exe", false},
              {"soap.com", false},   {"cleaner", false},         {"", false}};
  for (const Row& row : rows)
    EXPECT_EQ(IsRoutineLibrary(QString::fromLatin1(row.program)), row.library) << row.program;
}

// The buffer is the length times the factor, cut toward zero: 1000 x 0.9999 = 999.9 gives 999, and
// 3 x 1.1 gives 3. A negative, zero or NaN factor leaves the length as it is. A product too large,
// such as 1e9 x 3, gives -1.
TEST_F(Preprocess, BufferLengthTruncates) {
  struct Row {
    qint64 length;
    double factor;
    qint64 buffer;
  } rows[] = {
      {1000, 1.5, 1500}, {1000, 0.9999, 999},    {1000, 1, 1000}, {3, 1.1, 3},
      {0, 10, 0},        {1000, -2, 1000},       {1000, 0, 1000}, {7, std::nan(""), 7},
      {1000, 1e300, -1}, {1'000'000'000, 3, -1},
  };
  for (const Row& row : rows)
    EXPECT_EQ(RoutineBufferLength(row.length, row.factor), row.buffer)
        << row.length << " x " << row.factor;
}

// Each lookup below covers one case.
TEST_F(Preprocess, ProgramLookupOrder) {
  const ProgramFolders& f = programFolders();
  writeAll(f.ProgramFolder + "tools/clean.exe", "x");
  writeAll(f.ProgramFolder + "cleaner.exe", "x");
  writeAll(f.SharedProofFolder + "shared-only.exe", "x");
  writeAll(f.ProgramProofFolder + "both.exe", "program");
  writeAll(f.SharedProofFolder + "both.exe", "shared");
  // A relative name with backslashes is resolved under the program folder.
  EXPECT_EQ(LocateRoutineProgram(QStringLiteral("tools\\clean.exe")),
            f.ProgramFolder + "tools/clean.exe");
  // An absolute Windows path is reduced to its file name and found in the program folder.
  EXPECT_EQ(LocateRoutineProgram(QStringLiteral("C:\\old\\cleaner.exe")),
            f.ProgramFolder + "cleaner.exe");
  EXPECT_EQ(LocateRoutineProgram(QStringLiteral("shared-only.exe")),
            f.SharedProofFolder + "shared-only.exe");
  // When both Proof folders hold the program, the program's own Proof folder wins.
  EXPECT_EQ(LocateRoutineProgram(QStringLiteral("both.exe")), f.ProgramProofFolder + "both.exe");
  // An existing absolute path comes back as it is.
  EXPECT_EQ(LocateRoutineProgram(routineProgramPath()), routineProgramPath());
  // An unknown name comes back unchanged, not empty.
  EXPECT_EQ(LocateRoutineProgram(QStringLiteral("nowhere.exe")), QStringLiteral("nowhere.exe"));
}

// Former bug: routines alone looked in the program's folder first, so a user's own copy
// never ran, and the list showed the description of another file than the one run.
TEST_F(Preprocess, RoutineFileLookupPrefersTheSharedCopy) {
  const ProgramFolders& f = programFolders();
  writeAll(f.ProgramProofFolder + "Clean.exp", "[R]\r\n");
  writeAll(f.SharedProofFolder + "Clean.exp", "[PYTHON]\r\n");
  writeAll(f.SharedProofFolder + "Mine.EXP", "[PYTHON]\r\n");
  writeAll(f.ProgramProofFolder + "Theirs.exp", "[R]\r\n");
  // Clean.exp exists in both Proof folders, and the shared copy is returned.
  EXPECT_EQ(LocateRoutineFile(QStringLiteral("Clean")), f.SharedProofFolder + "Clean.exp");
  // Routine lookup and the generic Proof file lookup must agree, so that the description shown and
  // the file run are the same.
  EXPECT_EQ(LocateRoutineFile(QStringLiteral("Clean")),
            LocateProofFile(QStringLiteral("Clean"), QStringLiteral(".exp")));
  // The extension matches in any case, and the file's own spelling is returned.
  EXPECT_EQ(LocateRoutineFile(QStringLiteral("Mine")), f.SharedProofFolder + "Mine.EXP");
  EXPECT_EQ(LocateRoutineFile(QStringLiteral("Theirs")), f.ProgramProofFolder + "Theirs.exp");
  // The list shows each name once, in one alphabetical order, with the kind of the file
  // that runs.
  QStringList names;
  QList<int> images;
  // Entries from both Proof folders are merged, with each name appearing once.
  for (const auto& entry : ListPreprocessingRoutines()) {
    names << entry.fileName;
    images << entry.image;
  }
  EXPECT_EQ(names, QStringList({"Clean.exp", "Mine.EXP", "Theirs.exp"}));
  // Each image value follows the header of the copy that runs: both shared [PYTHON] files get one
  // value and the [R] file another. The [R] copy of Clean in the program Proof folder plays no
  // part.
  EXPECT_EQ(images, QList<int>({103, 103, 79}));
  EXPECT_EQ(LocateRoutineFile(QStringLiteral("Absent")), QString());
  // A name holding a relative path is refused, although from the shared Proof folder it would lead
  // back to an existing Clean.exp.
  EXPECT_EQ(LocateRoutineFile(QStringLiteral("../Proof/Clean")), QString());
  EXPECT_EQ(LocateRoutineFile(QString()), QString());
}

// With preprocessing off there is nothing to load, and that counts as success. Only IsActive is
// cleared; the file and kind of the previous routine stay.
TEST_F(Preprocess, LoadOffLeavesTheRoutineUntouched) {
  textSettings().PreprocessingActive = false;
  ActivePreprocessing().ExeFile = QStringLiteral("kept");
  ActivePreprocessing().FileType = RoutineR;
  EXPECT_TRUE(LoadExternalRoutine(false));
  EXPECT_FALSE(ActivePreprocessing().IsActive);
  EXPECT_EQ(ActivePreprocessing().ExeFile, QStringLiteral("kept"));
  EXPECT_EQ(ActivePreprocessing().FileType, RoutineR);
}

TEST_F(Preprocess, LoadProgramAndLibraryRoutines) {
  ScopedInteraction script;
  // Passing false to LoadExternalRoutine loads the routine named in PreprocessingList.
  textSettings().PreprocessingList = QStringLiteral("upper");
  sharedRoutine("upper", programRoutine(routineProgramPath(), "$TEMP", "upper $IN $out"));
  ASSERT_TRUE(LoadExternalRoutine(false));
  const ActivePreprocessingType& r = ActivePreprocessing();
  EXPECT_TRUE(r.IsActive);
  EXPECT_EQ(r.FileType, RoutineProgram);
  EXPECT_EQ(r.ExeFile, routineProgramPath());
  // $TEMP in Folder/Function is expanded to the work folder.
  EXPECT_EQ(r.WorkDirOrFunction, programFolders().WorkFolder);
  EXPECT_EQ(r.Parameters, QStringLiteral("upper \"TextIn.txt\" \"TextOut.txt\""));
  // Parameters keep the quotes from macro expansion, while Arguments holds the same words unquoted
  // and split.
  EXPECT_EQ(r.Arguments, (QStringList{"upper", "TextIn.txt", "TextOut.txt"}));

  // A library copied into the program folder and named the Windows way.
  QFile::copy(routineLibraryPath(), programFolders().ProgramFolder + "clean.Dll");
  struct Row {
    QByteArray buffer;
    double factor;
  } rows[] = {{"", 1}, {"Buffer=1.5\r\n", 1.5}, {"Buffer=lots\r\n", 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.buffer.toStdString());
    // The same routine name is rewritten for each row, and each load reads the new content.
    sharedRoutine("lib", programRoutine("clean.Dll", "VXUpper", "", row.buffer));
    // Passing true with a name loads that routine directly, whatever the settings list holds.
    EXPECT_TRUE(LoadExternalRoutine(true, QStringLiteral("lib")));
    EXPECT_EQ(r.FileType, RoutineLibrary);
    EXPECT_EQ(r.ExeFile, programFolders().ProgramFolder + "clean.Dll");
    EXPECT_EQ(r.WorkDirOrFunction, QStringLiteral("VXUpper"));
    EXPECT_DOUBLE_EQ(r.BufferMult, row.factor);
  }
  // None of the successful loads shows any dialog.
  EXPECT_TRUE(script->shown.empty());
}

// A missing library is reported by the program's name. An empty file, or a header in lower case,
// leaves no program to name, so the message names the routine itself.
TEST_F(Preprocess, LoadRefusals) {
  struct Row {
    const char* name;
    QByteArray content;
    QString message;
  } rows[] = {
      {"missing program", programRoutine("gone.Dll", "VXUpper", ""),
       QStringLiteral("Preprocessing program gone.Dll not found!")},
      {"empty file", "", QStringLiteral("Preprocessing program empty file not found!")},
      {"lower-case header", "[python]\r\nprint(1)\r\n",
       QStringLiteral("Preprocessing program lower-case header not found!")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScopedInteraction script;
    // Each row names its own routine in the list, so a load with false reads exactly that file.
    textSettings().PreprocessingList = QString::fromLatin1(row.name);
    sharedRoutine(QString::fromLatin1(row.name), row.content);
    EXPECT_FALSE(LoadExternalRoutine(false));
    EXPECT_FALSE(ActivePreprocessing().IsActive);
    EXPECT_EQ(script->texts("message"), QStringList{row.message});
  }
  textSettings().PreprocessingList = QStringLiteral("not there");
  // A routine name with no file behind it throws instead of showing a message.
  EXPECT_THROW(LoadExternalRoutine(false), std::runtime_error);
}

// Routine files writable by the group or by others (0666, 0620, 0602) are refused with a message.
// Files writable only by the owner (0644, 0600) load.
TEST_F(Preprocess, RoutinesOthersCanChangeAreRefused) {
  ScopedInteraction script;
  const QString file = sharedRoutine("open", PythonUpper);
  const struct {
    mode_t mode;
    bool refused;
  } modes[] = {{0666, true}, {0620, true}, {0602, true}, {0644, false}, {0600, false}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    // Messages are cleared so that only those of this mode are counted.
    script->shown.clear();
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), m.mode), 0);
    EXPECT_EQ(LoadExternalRoutine(true, QStringLiteral("open")), !m.refused);
    // For accepted modes only the return value is checked.
    if (!m.refused) continue;
    EXPECT_FALSE(ActivePreprocessing().IsActive);
    ASSERT_EQ(script->texts("message").size(), 1);
    EXPECT_TRUE(script->texts("message")[0].contains(QStringLiteral("other users")));
  }
  // A file of another user (not the system's) is refused too; only root can make one here.
  if (chown(QFile::encodeName(file).constData(), 4242, 4242) == 0) {
    script->shown.clear();
    EXPECT_FALSE(LoadExternalRoutine(true, QStringLiteral("open")));
    EXPECT_TRUE(script->texts("message").value(0).contains(QStringLiteral("another user")));
    // Ownership is given back so the later steps load files the current user owns.
    ASSERT_EQ(chown(QFile::encodeName(file).constData(), geteuid(), getegid()), 0);
  }

  // The program of a routine is checked the same way, also through its folder.
  const QString folder = freshFolder(QStringLiteral("everyone"));
  QFile::copy(routineProgramPath(), folder + "/prog");
  // The program file sits in a folder writable by everyone, so the refusal comes from the folder.
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0777), 0);
  sharedRoutine("prog", programRoutine(folder + "/prog", "$TEMP", "upper $IN $OUT"));
  EXPECT_FALSE(LoadExternalRoutine(true, QStringLiteral("prog")));
  EXPECT_TRUE(script->texts("message").last().contains(QStringLiteral("other users")));
  // Restores owner-only access to the folder.
  chmod(QFile::encodeName(folder).constData(), 0700);
}

TEST_F(Preprocess, DescriptionFromDescLines) {
  const QString file =
      sharedRoutine("d", "[PYTHON]\r\n#DESC First line\r\nx = 1 #DESC  second\r\nprint(x)\r\n");
  // Text after each "#DESC" is kept as it is, leading blanks included, even when the marker
  // follows code on the same line. The pieces are joined with CR LF.
  EXPECT_EQ(ReadRoutineDescription(file), QStringLiteral(" First line\r\n  second"));
  // A file that cannot be read gives an empty description.
  EXPECT_EQ(ReadRoutineDescription(file + ".absent"), QString());
}

TEST_F(Preprocess, ProgramRoutineOnOneText) {
  ScopedInteraction script;
  sharedRoutine("upper", programRoutine(routineProgramPath(), "$TEMP", "upper $IN $OUT"));
  ASSERT_TRUE(LoadExternalRoutine(true, QStringLiteral("upper")));
  QString text = QStringLiteral("ab\r\ncd \u00e9");
  RunExternalRoutine(text);
  // Lines come back each ended by CR LF; the exchange is ANSI both ways.
  EXPECT_EQ(text, QStringLiteral("AB\r\nCD \u00e9\r\n"));
  const QString work = programFolders().WorkFolder;
  // The input file holds é as the single byte 0xE9, and no line ending is added after the last
  // line.
  EXPECT_EQ(readAll(work + "TextIn.txt"), QByteArray("ab\r\ncd \xe9"));
  // The output file is removed once it has been read, so it cannot be mistaken for the result of a
  // later run.
  EXPECT_FALSE(QFileInfo::exists(work + "TextOut.txt"));
  // A successful run shows nothing.
  EXPECT_TRUE(script->shown.empty());
}

TEST_F(Preprocess, FailingProgramRoutineKeepsTheTextAndSaysSo) {
  ScopedInteraction script;
  // A result left over from an earlier text must not be taken for this one.
  writeAll(programFolders().WorkFolder + "TextOut.txt", "stale");
  // The "fail" mode exits with code 3, as the expected message shows.
  sharedRoutine("fails", programRoutine(routineProgramPath(), "$TEMP", "fail"));
  textSettings().PreprocessingList = QStringLiteral("fails");
  ASSERT_TRUE(LoadExternalRoutine(false));
  QString text = QStringLiteral("unchanged");
  RunExternalRoutine(text);
  // On failure the text is kept, one message is shown, and both the routine and the preprocessing
  // setting are switched off, so later texts do not go through it.
  EXPECT_EQ(text, QStringLiteral("unchanged"));
  ASSERT_EQ(script->texts("message").size(), 1);
  EXPECT_TRUE(script->texts("message")[0].contains(QStringLiteral("exit code 3")));
  EXPECT_FALSE(ActivePreprocessing().IsActive);
  EXPECT_FALSE(textSettings().PreprocessingActive);
}

// Former bug: a program that failed after writing a full "TextOut.txt" passed for a success.
TEST_F(Preprocess, ProgramThatFailsAfterWritingItsResultIsAFailure) {
  ScopedInteraction script;
  // "upperfail" writes its output and then exits with code 7. The exit code decides the outcome,
  // not whether the output file is there.
  sharedRoutine("half", programRoutine(routineProgramPath(), "$TEMP", "upperfail $IN $OUT"));
  textSettings().PreprocessingList = QStringLiteral("half");
  textSettings().PreprocessingActive = true;
  ASSERT_TRUE(LoadExternalRoutine(false));
  QString text = QStringLiteral("unchanged");
  RunExternalRoutine(text);
  EXPECT_EQ(text, QStringLiteral("unchanged"));
  EXPECT_TRUE(
      script->texts("message").value(0).contains(QStringLiteral("failed with exit code 7")));
  // The output file is removed after a failure too.
  EXPECT_FALSE(QFileInfo::exists(programFolders().WorkFolder + "TextOut.txt"));
}

TEST_F(Preprocess, RoutineProgramRuns) {
  ScopedInteraction script;
  const QString folder = freshFolder(QStringLiteral("run in"));
  // Arguments arrive as given, blanks and quotes included.
  RoutineProgramRun run =
      RunRoutineProgram(routineProgramPath(), {"args", "list.txt", "a b", "\"q\"", "$IN"}, folder);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  // As the expected content shows, "args" writes each argument after the file name on its own
  // line, ended by LF.
  EXPECT_EQ(readAll(folder + "/list.txt"), QByteArray("a b\n\"q\"\n$IN\n"));

  run = RunRoutineProgram(folder + "/absent", {}, folder);
  // A program that cannot be started reports started as false, together with an error text.
  EXPECT_FALSE(run.started);
  EXPECT_TRUE(run.error.contains(QStringLiteral("Unable to start")));

  // A program that blocks on its input: the time limit ends it ...
  const QByteArray fifo = QFile::encodeName(folder + "/fifo");
  // Opening a FIFO for reading with no writer blocks, so the program only ends through the limit
  // or the stop request.
  ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
  run =
      RunRoutineProgram(routineProgramPath(), {"block", QString::fromLocal8Bit(fifo)}, folder, 300);
  EXPECT_TRUE(run.timedOut);
  EXPECT_FALSE(run.finished);
  // ... and so does the Stop button.
  script->stopAfterEvents = 3;
  run = RunRoutineProgram(routineProgramPath(), {"block", QString::fromLocal8Bit(fifo)}, folder);
  EXPECT_TRUE(run.stopped);
  EXPECT_FALSE(run.finished);
}

// The buffer is the text length times the factor, and only what the function wrote within that
// buffer comes back. For example, 1000 x 0.5 gives 500 upper-case letters. VXLength writes the
// buffer size it received, 1500 or 999, as RoutineBufferLength computes.
TEST_F(Preprocess, LibraryRoutineReadsOnlyWhatWasWritten) {
  ScopedInteraction script;
  const QString lib = routineLibraryPath();
  const QString text(1000, QLatin1Char('a'));
  struct Row {
    const char* function;
    double factor;
    QString out;
  } rows[] = {
      {"VXUpper", 1, QString(1000, QLatin1Char('A'))},
      {"VXUpper", 0.5, QString(500, QLatin1Char('A'))},
      {"VXLength", 1.5, QStringLiteral("1500")},
      {"VXLength", 0.9999, QStringLiteral("999")},
      // No NUL written: exactly N characters.
      {"VXFill", 1.2, QString(1200, QLatin1Char('x'))},
      // Nothing written: the cleared buffer gives an empty text, never old memory.
      {"VXNothing", 1.2, QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.function) + " x " + std::to_string(row.factor));
    const auto out = CallRoutineDll(text, lib, QString::fromLatin1(row.function), row.factor);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, row.out);
  }
  // é and a character outside the Basic Multilingual Plane survive the round trip, and only the
  // ASCII letter changes.
  EXPECT_EQ(CallRoutineDll(QStringLiteral("x\u00e9\U0001F600"), lib, "VXUpper", 1),
            QStringLiteral("X\u00e9\U0001F600"));
  EXPECT_TRUE(script->shown.empty());
}

// The routine fields are set by hand, skipping the checks done at load time, so the failures show
// up only at run time.
TEST_F(Preprocess, LibraryRoutineFailures) {
  struct Row {
    QString library;
    QString function;
    QString message;
  } rows[] = {
      {"/nowhere/libgone.so", "VXUpper", "/nowhere/libgone.so library not found!"},
      {routineLibraryPath(), "VXMissing", "VXMissing DLL Function not found!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message.toStdString());
    ScopedInteraction script;
    textSettings().PreprocessingActive = true;
    ActivePreprocessing().FileType = RoutineLibrary;
    ActivePreprocessing().ExeFile = row.library;
    ActivePreprocessing().WorkDirOrFunction = row.function;
    ActivePreprocessing().IsActive = true;
    QString text = QStringLiteral("keep");
    RunExternalRoutine(text);
    EXPECT_EQ(text, QStringLiteral("keep"));
    // The message names the library path when the library is missing, and the function name when
    // the function is missing.
    EXPECT_EQ(script->texts("message"), QStringList{row.message});
    EXPECT_FALSE(ActivePreprocessing().IsActive);
    EXPECT_FALSE(textSettings().PreprocessingActive);
    // The library is freed after each row so the next row starts with nothing loaded.
    FreeRoutineDll();
  }
}

TEST_F(Preprocess, PythonRoutineOnTexts) {
  ScopedInteraction script;
  sharedRoutine("py", PythonUpper);
  textSettings().PreprocessingList = QStringLiteral("py");
  ASSERT_TRUE(LoadExternalRoutine(false));
  EXPECT_EQ(ActivePreprocessing().FileType, RoutinePython);
  QString text = QStringLiteral("tab\there\nlf\rcr caf\u00e9 \u03c9");
  RunExternalRoutine(text);
  // Unlike program routines, Python routines leave tabs, bare LF and bare CR as they are and add
  // no line ending. ω and é come back upper-cased, so no character is lost in the exchange.
  EXPECT_EQ(text, QStringLiteral("TAB\tHERE\nLF\rCR CAF\u00c9 \u03a9"));
  // One run counts as one call.
  EXPECT_EQ(RoutineCallCount(), 1);
  EXPECT_TRUE(script->shown.empty());
}

TEST_F(Preprocess, DebugShowsTheFirstThreeScriptCalls) {
  ScopedInteraction script;
  sharedRoutine("py", PythonUpper);
  ASSERT_TRUE(LoadExternalRoutine(true, QStringLiteral("py")));
  // Debug is switched on after loading, and it takes effect for the runs that follow.
  RoutineDebug() = true;
  for (const char* word : {"one", "two", "three", "four"}) {
    QString text = QString::fromLatin1(word);
    RunExternalRoutine(text);
  }
  // Four texts are run, but only the first three calls are shown. Each shows BEFORE, the input
  // with CR LF and a blank line, then AFTER and the output.
  EXPECT_EQ(script->texts("plain"),
            (QStringList{"BEFORE\r\none\r\n\r\nAFTER\r\nONE", "BEFORE\r\ntwo\r\n\r\nAFTER\r\nTWO",
                         "BEFORE\r\nthree\r\n\r\nAFTER\r\nTHREE"}));
}

TEST_F(Preprocess, ScriptRoutineFailuresKeepTheText) {
  struct Row {
    const char* name;
    QByteArray routine;
    const char* python;  // TW_LB_PYTHON for the run, null: as set
    QString message;
  } rows[] = {
      {"raises", "[PYTHON]\r\nraise RuntimeError('no way')\r\n", nullptr,
       QStringLiteral("RuntimeError: no way")},
      {"no python", PythonUpper, "/nonexistent/python3",
       QStringLiteral("Python 64-bit not installed!")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScopedInteraction script;
    // The environment variable is set only for rows that name an interpreter, and it is restored
    // when the iteration ends.
    std::optional<ScopedEnv> python;
    if (row.python) python.emplace("TW_LB_PYTHON", row.python);
    textSettings().PreprocessingActive = true;
    sharedRoutine(QString::fromLatin1(row.name), row.routine);
    // Loading succeeds even when the interpreter is missing, so the failure shows up only at run
    // time.
    ASSERT_TRUE(LoadExternalRoutine(true, QString::fromLatin1(row.name)));
    QString text = QStringLiteral("stays");
    RunExternalRoutine(text);
    EXPECT_EQ(text, QStringLiteral("stays"));
    ASSERT_EQ(script->texts("message").size(), 1);
    EXPECT_TRUE(script->texts("message")[0].contains(row.message))
        << script->texts("message")[0].toStdString();
    // Each script failure also switches preprocessing off.
    EXPECT_FALSE(textSettings().PreprocessingActive);
  }
}

TEST_F(Preprocess, ScriptRoutineThatBlocksIsStopped) {
  ScopedInteraction script;
  const QString folder = freshFolder(QStringLiteral("fifo"));
  const QByteArray fifo = QFile::encodeName(folder + "/fifo");
  ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
  // Sets a run limit of 0.3 for the script. The script blocks reading a FIFO that nobody writes
  // to, so only this limit ends it.
  ScopedEnv limit("TW_LB_TIMEOUT", "0.3");
  // The FIFO path is placed in a Python raw string, so any backslashes in it are not read as
  // escapes.
  sharedRoutine("waits", "[PYTHON]\r\nopen(r'" + fifo + "').read()\r\n");
  ASSERT_TRUE(LoadExternalRoutine(true, QStringLiteral("waits")));
  QString text = QStringLiteral("stays");
  RunExternalRoutine(text);
  EXPECT_EQ(text, QStringLiteral("stays"));
  ASSERT_EQ(script->texts("message").size(), 1);
  EXPECT_TRUE(script->texts("message")[0].contains(QStringLiteral("did not finish")));
}

TEST_F(Preprocess, RRoutineOnText) {
  // The test is skipped when twR_IsInstalled(0) reports no R.
  if (!twR_IsInstalled(0)) GTEST_SKIP() << "Rscript is not installed (r-base-core)";
  ScopedInteraction script;
  sharedRoutine("r",
                "[R]\r\n"
                "x <- readLines('TextIn.txt', encoding = 'UTF-8', warn = FALSE)\r\n"
                "writeLines(toupper(x), 'TextOut.txt', useBytes = TRUE)\r\n");
  ASSERT_TRUE(LoadExternalRoutine(true, QStringLiteral("r")));
  EXPECT_EQ(ActivePreprocessing().FileType, RoutineR);
  QString text = QStringLiteral("caf\u00e9");
  RunExternalRoutine(text);
  // The result keeps the LF that writeLines adds, and, unlike program routines, no CR LF is put in
  // its place.
  EXPECT_EQ(text, QStringLiteral("CAF\u00c9\n"));
  EXPECT_TRUE(script->shown.empty());
}

TEST(LibraryExports, ListsDefinedFunctions) {
  // Only functions defined by the library are listed, including names without the VX prefix.
  const QStringList names = ListLibraryExports(routineLibraryPath());
  for (const char* name : {"VXUpper", "VXFill", "VXNothing", "VXLength", "helperWithoutPrefix"})
    EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
  // Imported functions (from the C library) are not exports.
  EXPECT_FALSE(names.contains(QStringLiteral("memcpy")));

  const QStringList runner = ListLibraryExports(vx::test::binaryDir() + "/libTW_LB.so");
  // The runner library's exports are pinned to an exact count, so adding or removing an export
  // there means updating this number.
  EXPECT_EQ(runner.size(), 44);
  EXPECT_TRUE(runner.contains(QStringLiteral("twR_SetScript")));

  const QString notElf = freshFolder(QStringLiteral("exports")) + "/text.so";
  // A file that begins with the ELF signature but is not a valid ELF file gives an empty list, and
  // so does a file that does not exist.
  writeAll(notElf,
           "\x7f"
           "ELF but not really");
  EXPECT_EQ(ListLibraryExports(notElf), QStringList());
  EXPECT_EQ(ListLibraryExports(notElf + ".absent"), QStringList());
}
