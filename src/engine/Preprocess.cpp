/*
 * Runs the chosen preprocessing routine on each document text, as an external program, a shared
 * library function, or a Python or R script. LoadExternalRoutine must run first. It finds the
 * routine file in the Proof folders, refuses files that others can change, and fills the
 * process-wide ActivePreprocessing record; for scripts it also hands the script to the
 * interpreter. RunExternalRoutine then reads that record for each text and changes the text only
 * when the routine succeeds. A program exchanges the text through TextIn.txt and TextOut.txt in
 * the work folder, and a library stays loaded in a static record until FreeRoutineDll or a
 * different library path. Every failure shows one message and switches preprocessing off.
 */
#include "Preprocess.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <cmath>
#include <limits>

#include "engine/TW_LB_Interface.h"
#include "platform/AnsiCodec.h"
#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// The exchange files, under the one spelling the program writes.
const QString TextInName = QStringLiteral("TextIn.txt");
const QString TextOutName = QStringLiteral("TextOut.txt");

// Falls back to GetWorkFolder when the folder record holds none, and adds a trailing slash so file
// names can be appended; the result stays empty when both are empty.
QString runWorkFolder() {
  QString folder = programFolders().WorkFolder;
  if (folder.isEmpty()) folder = GetWorkFolder();
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// An empty folder stays empty, so that prefixing it leaves a name relative instead of turning it
// into a root path.
QString withSlash(QString folder) {
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// Files named by other programs may differ in letter case.
QString findFileNoCase(const QString& folder, const QString& name) {
  // The exact spelling is tried first, which avoids listing the folder in the usual case;
  // otherwise the first case-insensitive match in listing order wins, and the result is empty when
  // none matches.
  const QString exact = QDir(folder).filePath(name);
  if (QFileInfo(exact).isFile()) return exact;
  const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return QDir(folder).filePath(entry);
  return {};
}

// CR LF comes first among the alternatives, so it counts as one break and not two; the single
// trailing empty element left by a final break is dropped, so "a\r\nb\r\n" gives two lines.
QStringList splitLines(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = text.split(breaks);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Every line, the last one included, gets CR LF, so joinLinesCrLf(splitLines("a\nb")) yields
// "a\r\nb\r\n".
QString joinLinesCrLf(const QStringList& lines) {
  QString result;
  for (const QString& line : lines) result += line + QStringLiteral("\r\n");
  return result;
}

// UTF-8 first; text that is not valid UTF-8 is read by its byte-order mark or as ANSI.
QString decodeUtf8OrFallback(const QByteArray& bytes) {
  QStringDecoder utf8(QStringConverter::Utf8);
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text;
  // A buffer that is not valid UTF-8 but starts with a UTF-16 or UTF-32 byte-order mark is decoded
  // by that mark; anything else goes to the ANSI code page.
  if (auto encoding = QStringConverter::encodingForData(bytes)) {
    QStringDecoder decoder(*encoding);
    return decoder(bytes);
  }
  return fromAnsi(bytes);
}

// By byte-order mark (UTF-8, UTF-16), else ANSI.
QString decodeByBom(const QByteArray& bytes) {
  // Unlike decodeUtf8OrFallback, valid UTF-8 without a byte-order mark is read as ANSI here, which
  // matches the ANSI text that runProgramRoutine writes.
  if (auto encoding = QStringConverter::encodingForData(bytes)) {
    QStringDecoder decoder(*encoding);
    return decoder(bytes);
  }
  return fromAnsi(bytes);
}

// The run-time flag is always cleared; observers are told only when the stored setting actually
// changes, so repeated failures notify at most once.
void switchPreprocessingOff() {
  ActivePreprocessing().IsActive = false;
  if (textSettings().PreprocessingActive) {
    textSettings().PreprocessingActive = false;
    notifyStateObservers();
  }
}

// One message, then the routine is off: a failing routine must not be
// retried (and reported) for every document.
void routineFailed(const QString& message) {
  ShowMessageText(message);
  switchPreprocessingOff();
}

QString notFoundMessage(const QString& name) {
  return QStringLiteral("Preprocessing program %1 not found!").arg(name);
}

}  // namespace

// Trimmed program output follows on a new line only when it is not blank, so exit code 2 with
// output " bad\n" gives "...exit code 2.\r\nbad".
QString failedWithExitCode(const QString& name, const RoutineProgramRun& run) {
  QString message = QStringLiteral("Preprocessing program %1 failed with exit code %2.")
                        .arg(name)
                        .arg(run.exitCode);
  if (!run.output.trimmed().isEmpty()) message += QStringLiteral("\r\n") + run.output.trimmed();
  return message;
}

namespace {

// attempted stays true after a failed dlopen, with handle null, so later calls do not reopen the
// same path.
struct LoadedRoutineLibrary {
  QString path;
  void* handle = nullptr;
  bool attempted = false;
};

// The one record shared by CallRoutineDll and FreeRoutineDll.
LoadedRoutineLibrary& routineLibrary() {
  static LoadedRoutineLibrary library;
  return library;
}

using RoutineFunction = void (*)(const char16_t* input, char16_t* output, qint32 length);

// Shows at most 2000 characters of the text before and after the routine.
void showDebugCall(const QString& before, const QString& after) {
  interaction().showPlainMessage(QStringLiteral("BEFORE\r\n") + before.left(2000) +
                                 QStringLiteral("\r\n\r\nAFTER\r\n") + after.left(2000));
}

// The script itself was handed to the interpreter by LoadExternalRoutine, so only the text goes in
// here; the installation is checked on every call, and the text is replaced only after a
// successful run.
void runScriptRoutine(QString& text, bool python) {
  const QString before = text;
  try {
    const bool installed = python ? CheckPythonEnvironment() : twR_IsInstalled(0);
    if (!installed) {
      routineFailed(python ? QStringLiteral("Python 64-bit not installed!")
                           : QStringLiteral("R not installed!"));
      return;
    }
    const QString result = python ? twPython_ProcessData(text, 0) : twR_ProcessData(text, 0);
    // Counted before the success check, so unsuccessful runs count as well; an exception thrown by
    // the call skips the count.
    ++RoutineCallCount();
    const bool ok = python ? twPython_ScriptWasSuccessful(0) : twR_ScriptWasSuccessful(0);
    if (!ok) {
      routineFailed(python ? twPython_ScriptError(0) : twR_ScriptError(0));
      return;
    }
    text = result;
  } catch (const std::exception& e) {
    routineFailed(QString::fromUtf8(e.what()));
    return;
  }
  // Only successful calls reach this, and only while the counter is at most 3.
  if (RoutineDebug() && RoutineCallCount() <= 3) showDebugCall(before, text);
}

void runProgramRoutine(QString& text) {
  const ActivePreprocessingType& routine = ActivePreprocessing();
  const QString work = runWorkFolder();
  // Creates the work folder on first use; a failure to create it surfaces as the write error
  // below.
  QDir().mkpath(work);
  const QString textIn = work + TextInName;
  {
    // The enclosing block closes, and so flushes, the file before the program starts reading it.
    QFile file(textIn);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(toAnsi(text)) < 0) {
      routineFailed(QStringLiteral("Unable to write %1").arg(textIn));
      return;
    }
  }
  // A result left by an earlier run must not pass for this text's.
  for (QString stale = findFileNoCase(work, TextOutName); !stale.isEmpty();
       stale = findFileNoCase(work, TextOutName)) {
    // findFileNoCase returns one match at a time and the folder may hold several spellings, so the
    // loop repeats; a failed removal ends it, because the same file would otherwise be found
    // forever.
    if (!QFile::remove(stale)) break;
  }

  const RoutineProgramRun run =
      RunRoutineProgram(routine.ExeFile, routine.Arguments, routine.WorkDirOrFunction);
  const QString name = QFileInfo(routine.ExeFile).fileName();
  // A user stop ends silently: no message, the text is unchanged, and the routine stays active.
  if (run.stopped) return;
  if (!run.started || run.crashed || run.timedOut) {
    routineFailed(QStringLiteral("Preprocessing program %1 failed: %2").arg(name, run.error));
    return;
  }
  // A program that reports a failure may have written a partial or stale result.
  if (run.exitCode != 0) {
    if (const QString partial = findFileNoCase(work, TextOutName); !partial.isEmpty())
      QFile::remove(partial);
    routineFailed(failedWithExitCode(name, run));
    return;
  }
  // Looked up again after the run, because the program may have used any letter case.
  const QString textOut = findFileNoCase(work, TextOutName);
  if (textOut.isEmpty()) {
    routineFailed(QStringLiteral("Preprocessing program %1 wrote no %2!").arg(name, TextOutName));
    return;
  }
  QFile file(textOut);
  if (!file.open(QIODevice::ReadOnly)) {
    routineFailed(QStringLiteral("Unable to read %1").arg(textOut));
    return;
  }
  // Output without a byte-order mark is read as ANSI, like the input; line ends become CR LF, with
  // one after the last line even when the program wrote none.
  text = joinLinesCrLf(splitLines(decodeByBom(file.readAll())));
  file.close();
  // Removing the result keeps the stale-file loop cheap on the next text.
  QFile::remove(textOut);
}

// Rejects separators and dot names, so that a routine name plus extension cannot reach outside the
// searched folder; "../x" and "a\\b" fail.
bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         name != QStringLiteral(".") && name != QStringLiteral("..");
}

}  // namespace

// The single routine state: LoadExternalRoutine writes it, and RunExternalRoutine and
// runProgramRoutine read it.
ActivePreprocessingType& ActivePreprocessing() {
  static ActivePreprocessingType routine;
  return routine;
}

// Nothing here resets the counter; only runScriptRoutine increments it.
int& RoutineCallCount() {
  static int count = 0;
  return count;
}

bool& RoutineDebug() {
  static bool debug = false;
  return debug;
}

// Replaces $TEMP, $IN and $OUT in any letter case: "-i $in -o $Out" becomes -i "TextIn.txt" -o
// "TextOut.txt", and $TEMP becomes the work folder with its trailing slash; other $ words such as
// $HOME stay as written.
QString ExpandRoutineMacros(const QString& text) {
  if (!text.contains(QLatin1Char('$'))) return text;
  static const QRegularExpression macro(QStringLiteral("\\$(TEMP|IN|OUT)"),
                                        QRegularExpression::CaseInsensitiveOption);
  QString result;
  qsizetype last = 0;
  for (auto it = macro.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    // Copies the text between the previous match and this one unchanged.
    result += text.mid(last, match.capturedStart() - last);
    const QString word = match.captured(1).toUpper();
    if (word == QStringLiteral("TEMP"))
      result += runWorkFolder();
    else if (word == QStringLiteral("IN"))
      result += QLatin1Char('"') + TextInName + QLatin1Char('"');
    else
      result += QLatin1Char('"') + TextOutName + QLatin1Char('"');
    last = match.capturedEnd();
  }
  result += text.mid(last);
  return result;
}

// Splits with QProcess quoting rules before expanding, so a work folder containing blanks stays
// inside one argument; "$IN $OUT" gives the two arguments TextIn.txt and TextOut.txt.
QStringList ExpandRoutineArguments(const QString& parameters) {
  QStringList arguments;
  for (QString argument : QProcess::splitCommand(parameters)) {
    argument = ExpandRoutineMacros(argument);
    // Inside an argument list the quotes of "$IN" and "$OUT" would become part
    // of the file name.
    argument.replace(QLatin1Char('"') + TextInName + QLatin1Char('"'), TextInName);
    argument.replace(QLatin1Char('"') + TextOutName + QLatin1Char('"'), TextOutName);
    arguments << argument;
  }
  return arguments;
}

// Case-insensitive: ".dll" anywhere in the name, or ".so" at the end or before a version, as in
// "libx.so.1".
bool IsRoutineLibrary(const QString& program) {
  const QString upper = program.toUpper();
  return upper.contains(QStringLiteral(".DLL")) || upper.endsWith(QStringLiteral(".SO")) ||
         upper.contains(QStringLiteral(".SO."));
}

// Backslashes become slashes. A path that already names a file becomes absolute; otherwise the
// first existing, absolute candidate from the program and Proof folders wins, and if none exists
// the path comes back unchanged for the caller's existence check to report.
QString LocateRoutineProgram(const QString& path) {
  const QString given = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (given.isEmpty()) return path;
  const ProgramFolders& folders = programFolders();
  const QString fileName = QFileInfo(given).fileName();
  if (QFileInfo(given).isFile()) return QFileInfo(given).absoluteFilePath();
  const QStringList candidates = {
      withSlash(folders.ProgramFolder) + given,
      withSlash(folders.ProgramFolder) + fileName,
      withSlash(folders.ProgramProofFolder) + fileName,
      withSlash(folders.SharedProofFolder) + fileName,
  };
  for (const QString& candidate : candidates) {
    // isAbsolute skips candidates built on an empty folder, which would otherwise resolve against
    // the current directory.
    if (QFileInfo(candidate).isFile() && QFileInfo(candidate).isAbsolute()) return candidate;
  }
  return path;
}

// Empty when the name is not a plain file name or no Proof folder holds it; empty folder settings
// are skipped, and the search ignores letter case.
QString LocateRoutineFile(const QString& routineName) {
  if (!isPlainFileName(routineName)) return {};
  const QString fileName = routineName + QString::fromLatin1(RoutineFileExtension);
  const ProgramFolders& folders = programFolders();
  // The user's shared folder first, as for every other Proof file: a user's own copy wins.
  for (const QString& folder : {folders.SharedProofFolder, folders.ProgramProofFolder}) {
    if (folder.isEmpty()) continue;
    const QString found = findFileNoCase(folder, fileName);
    if (!found.isEmpty()) return found;
  }
  return {};
}

// An empty result means no objection. Refused cases are: a file writable by group or others; a
// file owned by someone other than the effective user or root; and a file in a folder that others
// can write without the sticky bit.
QString RoutineSafetyProblem(const QString& path) {
  const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
  struct stat st {};
  if (::stat(file.constData(), &st) != 0) return {};
  if (st.st_mode & (S_IWOTH | S_IWGRP))
    return QStringLiteral("%1 can be changed by other users and will not be run.").arg(path);
  // Files of the system (root) are as safe as the program itself.
  if (st.st_uid != ::geteuid() && st.st_uid != 0)
    return QStringLiteral("%1 belongs to another user and will not be run.").arg(path);
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  struct stat dir {};
  // A folder with mode 0777 is refused, while 1777 (sticky, as for a shared temporary folder) is
  // accepted.
  if (::stat(folder.constData(), &dir) == 0 && (dir.st_mode & S_IWOTH) && !(dir.st_mode & S_ISVTX))
    return QStringLiteral("%1 lies in a folder that other users can change and will not be run.")
        .arg(path);
  return {};
}

// Each line containing "#DESC" anywhere contributes the rest of the line after the marker, leading
// blanks kept; lines are joined with CR LF and no trailing break, and an unreadable file gives "".
QString ReadRoutineDescription(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList description;
  for (const QString& line : splitLines(decodeUtf8OrFallback(file.readAll()))) {
    const qsizetype at = line.indexOf(QStringLiteral("#DESC"));
    if (at >= 0) description << line.mid(at + 5);
  }
  return description.join(QStringLiteral("\r\n"));
}

// Returns true when preprocessing is inactive or the routine was loaded. It returns false with a
// message when the routine is refused, its program is missing, or its script is rejected. It
// throws when the routine file is missing or unreadable.
bool LoadExternalRoutine(bool fromTransformDialog, const QString& transformRoutine) {
  ActivePreprocessingType& routine = ActivePreprocessing();
  routine.IsActive = textSettings().PreprocessingActive || fromTransformDialog;
  if (!routine.IsActive) return true;

  const QString name = fromTransformDialog ? transformRoutine : textSettings().PreprocessingList;
  const QString fileName = LocateRoutineFile(name);
  if (fileName.isEmpty())
    throw std::runtime_error(
        QStringLiteral("Cannot open file \"%1%2\". No such routine in the Proof folders.")
            .arg(name, QString::fromLatin1(RoutineFileExtension))
            .toStdString());
  if (const QString problem = RoutineSafetyProblem(fileName); !problem.isEmpty()) {
    ShowMessageText(QStringLiteral("The routine %1 was refused: %2").arg(name, problem));
    routine.IsActive = false;
    return false;
  }

  // A file holding the routine section is a program or library routine; any other file must be a
  // script.
  const TIniFile ini(fileName);
  if (ini.SectionExists(QString::fromLatin1(RoutineSection))) {
    const QString section = QString::fromLatin1(RoutineSection);
    const QString folderFunction =
        ReadIniUtf8String(ini, section, QStringLiteral("Folder/Function"), {});
    const QString parameters = ReadIniUtf8String(ini, section, QStringLiteral("Parameters"), {});
    // Arguments are built from the raw parameters and not from the already expanded text, so that
    // the splitting sees the user's own quoting.
    routine.ExeFile =
        LocateRoutineProgram(ReadIniUtf8String(ini, section, QStringLiteral("Program"), {}));
    routine.WorkDirOrFunction = ExpandRoutineMacros(folderFunction);
    routine.Parameters = ExpandRoutineMacros(parameters);
    routine.Arguments = ExpandRoutineArguments(parameters);
    routine.FileType = IsRoutineLibrary(routine.ExeFile) ? RoutineLibrary : RoutineProgram;
    routine.BufferMult = ini.ReadFloat(section, QStringLiteral("Buffer"), 1.0);
    // The message names the program file, or the routine when no program was given.
    if (routine.ExeFile.isEmpty() || !QFileInfo(routine.ExeFile).isFile()) {
      const QString program = QFileInfo(routine.ExeFile).fileName();
      ShowMessageText(notFoundMessage(program.isEmpty() ? name : program));
      routine.IsActive = false;
      return false;
    }
    // The named program is checked too, since the routine file only points to it.
    if (const QString problem = RoutineSafetyProblem(routine.ExeFile); !problem.isEmpty()) {
      ShowMessageText(QStringLiteral("The routine %1 was refused: %2").arg(name, problem));
      routine.IsActive = false;
      return false;
    }
    return true;
  }

  // Script routine: its first line must be exactly "[PYTHON]" or "[R]", and anything else is
  // reported as a program not found.
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2")
                                 .arg(fileName, file.errorString())
                                 .toStdString());
  QStringList lines = splitLines(decodeUtf8OrFallback(file.readAll()));
  const QString header = lines.isEmpty() ? QString() : lines.first();
  if (header != QStringLiteral("[PYTHON]") && header != QStringLiteral("[R]")) {
    ShowMessageText(notFoundMessage(name));
    routine.IsActive = false;
    return false;
  }
  const bool python = header == QStringLiteral("[PYTHON]");
  // The header is dropped, and the remaining lines go to the interpreter once, here, so that each
  // run only passes the text.
  lines.removeFirst();
  routine.FileType = python ? RoutinePython : RoutineR;
  try {
    if (python)
      twPython_SetScript(joinLinesCrLf(lines), 0);
    else
      twR_SetScript(joinLinesCrLf(lines), 0);
  } catch (const std::exception& e) {
    ShowMessageText(QString::fromUtf8(e.what()));
    routine.IsActive = false;
    return false;
  }
  return true;
}

// Dispatches on the FileType left by LoadExternalRoutine; any other type leaves the text
// unchanged.
void RunExternalRoutine(QString& text) {
  const ActivePreprocessingType& routine = ActivePreprocessing();
  switch (routine.FileType) {
    case RoutineProgram:
      runProgramRoutine(text);
      break;
    case RoutineLibrary:
      if (auto output =
              CallRoutineDll(text, routine.ExeFile, routine.WorkDirOrFunction, routine.BufferMult))
        text = *output;
      break;
    case RoutinePython:
      runScriptRoutine(text, true);
      break;
    case RoutineR:
      runScriptRoutine(text, false);
      break;
    default:
      break;
  }
}

// A non-positive or non-finite factor counts as 1, and the product is truncated: 1000 characters
// with factor 1.5 give 1500, and 3 with 0.5 give 1. The result is -1 when it does not fit a
// qint32.
qint64 RoutineBufferLength(qint64 inputLength, double factor) {
  if (!std::isfinite(factor) || factor <= 0) factor = 1;
  const double length = std::trunc(static_cast<double>(inputLength) * factor);
  // One more character holds the closing NUL.
  if (length < 0 || length >= static_cast<double>(std::numeric_limits<qint32>::max())) return -1;
  return static_cast<qint64>(length);
}

// The library is loaded on first use and kept loaded; the function is looked up on every call. The
// routine receives the input and a cleared buffer of input length times factor, and the result is
// read up to the first NUL.
std::optional<QString> CallRoutineDll(const QString& text, const QString& library,
                                      const QString& function, double factor) {
  LoadedRoutineLibrary& lib = routineLibrary();
  // A different library path unloads the current one, so the next block loads the new path.
  if (lib.attempted && lib.path != library) FreeRoutineDll();
  if (!lib.attempted) {
    lib.attempted = true;
    lib.path = library;
    lib.handle = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
  }
  if (!lib.handle) {
    routineFailed(library + QStringLiteral(" library not found!"));
    return std::nullopt;
  }
  const auto call =
      reinterpret_cast<RoutineFunction>(dlsym(lib.handle, function.toLatin1().constData()));
  if (!call) {
    routineFailed(function + QStringLiteral(" DLL Function not found!"));
    return std::nullopt;
  }
  const qint64 length = RoutineBufferLength(text.size(), factor);
  if (length < 0) {
    routineFailed(QStringLiteral("The text is too long for the routine %1.").arg(function));
    return std::nullopt;
  }
  // Cleared, so that only what the routine wrote is read back.
  std::vector<char16_t> buffer(static_cast<size_t>(length) + 1, u'\0');
  call(reinterpret_cast<const char16_t*>(text.utf16()), buffer.data(), static_cast<qint32>(length));
  // With length 1500 the routine may fill slots 0..1499, and slot 1500 is reset to NUL in case it
  // wrote there anyway.
  buffer[static_cast<size_t>(length)] = u'\0';
  return QString::fromUtf16(buffer.data());
}

// Resetting the record, attempted included, makes the next CallRoutineDll load again, even after a
// failed load.
void FreeRoutineDll() {
  LoadedRoutineLibrary& lib = routineLibrary();
  if (lib.handle) dlclose(lib.handle);
  lib = LoadedRoutineLibrary{};
}

// Standard input is the null device, so a program that reads it gets end of file, and standard
// error is merged into the output. A poll every 50 ms keeps events flowing and checks the stop
// flag and the deadline; a timeoutMs of 0 or less means no limit.
RoutineProgramRun RunRoutineProgram(const QString& program, const QStringList& arguments,
                                    const QString& folder, int timeoutMs) {
  RoutineProgramRun run;
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start();
  if (!process.waitForStarted(-1)) {
    run.error = QStringLiteral("Unable to start %1: %2").arg(program, process.errorString());
    return run;
  }
  run.started = true;
  QByteArray output;
  const auto keepOutput = [&] {
    output += process.readAll();
    // Keeps only the last 4000 bytes.
    if (output.size() > 4000) output = output.right(4000);
  };
  QDeadlineTimer deadline = timeoutMs > 0 ? QDeadlineTimer(timeoutMs) : QDeadlineTimer::Forever;
  while (!process.waitForFinished(50)) {
    keepOutput();
    // waitForFinished also returns false for a process that is no longer running, which would
    // otherwise make this loop spin forever.
    if (process.state() == QProcess::NotRunning) break;
    interaction().processEvents();
    if (stopFlag().load()) {
      run.stopped = true;
      break;
    }
    if (deadline.hasExpired()) {
      run.timedOut = true;
      break;
    }
  }
  // The process is killed and awaited here so that none is still running when the QProcess object
  // is destroyed.
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(-1);
  }
  keepOutput();
  run.output = QString::fromLocal8Bit(output);
  // Timeout and stop are checked before the exit status, because the kill above makes the exit
  // status a crash.
  if (run.timedOut) {
    run.error = QStringLiteral("%1 did not finish within %2 ms and was stopped.")
                    .arg(QFileInfo(program).fileName())
                    .arg(timeoutMs);
  } else if (run.stopped) {
    run.error = QStringLiteral("%1 was stopped.").arg(QFileInfo(program).fileName());
  } else if (process.exitStatus() == QProcess::CrashExit) {
    run.crashed = true;
    run.error = QStringLiteral("%1 ended abnormally.").arg(QFileInfo(program).fileName());
  } else {
    run.finished = true;
    run.exitCode = process.exitCode();
  }
  return run;
}

// The raw values as stored, with no macro expansion or program lookup; missing keys give empty
// texts and a buffer factor of 1.0.
RoutineSettings ReadRoutineSettings(const QString& fileName) {
  const TIniFile ini(fileName);
  const QString section = QString::fromLatin1(RoutineSection);
  RoutineSettings settings;
  settings.Program = ReadIniUtf8String(ini, section, QStringLiteral("Program"), {});
  settings.FolderFunction = ReadIniUtf8String(ini, section, QStringLiteral("Folder/Function"), {});
  settings.Parameters = ReadIniUtf8String(ini, section, QStringLiteral("Parameters"), {});
  settings.Buffer = ini.ReadFloat(section, QStringLiteral("Buffer"), 1.0);
  return settings;
}

// A program inside the program folder is stored relative to it, so "<ProgramFolder>tools/clean" is
// saved as "tools/clean", which LocateRoutineProgram's first candidate finds again.
void WriteRoutineSettings(const QString& fileName, const RoutineSettings& settings) {
  TIniFile ini(fileName);
  const QString section = QString::fromLatin1(RoutineSection);
  QString program = settings.Program;
  const QString programFolder = withSlash(programFolders().ProgramFolder);
  if (!programFolder.isEmpty() && program.startsWith(programFolder))
    program = program.mid(programFolder.size());
  WriteIniUtf8String(ini, section, QStringLiteral("Program"), program);
  WriteIniUtf8String(ini, section, QStringLiteral("Folder/Function"), settings.FolderFunction);
  WriteIniUtf8String(ini, section, QStringLiteral("Parameters"), settings.Parameters);
  ini.WriteFloat(section, QStringLiteral("Buffer"), settings.Buffer);
  // The file is written before the permissions below are set on it.
  ini.UpdateFile();
  // Whatever the umask, a routine the program runs stays writable by its owner only
  // (RoutineSafetyProblem refuses anything else).
  QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

}  // namespace vx
