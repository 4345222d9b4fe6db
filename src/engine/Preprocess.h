#pragma once
// External preprocessing routines: a program, a library function, or a Python
// or R function that rewrites document texts before they are analysed.
//
// A routine is a file "<name>.exp" in a "Proof/" folder. Program and library
// routines are INI files with a [ROUTINE] section; Python and R functions are
// UTF-8 scripts whose first line is "[PYTHON]" or "[R]". Routines run code by
// design, so a routine is taken first from the program's own "Proof/" folder
// and only then from the shared one, and a routine file (or its program) that
// other users can change is refused.
#include <QString>
#include <QStringList>
#include <optional>

namespace vx {

enum RoutineKind : quint8 {
  RoutineProgram = 0,
  RoutineLibrary = 1,
  RoutinePython = 2,
  RoutineR = 3,
};

struct PreprocessInfoType {
  quint8 FileType = RoutineProgram;
  QString ExeFile;            // full path of the program or library (kinds 0 and 1)
  QString WorkDirOrFunction;  // kind 0: working folder; kind 1: exported function; expanded
  QString Parameters;         // kind 0: command-line parameters, expanded (for display)
  // kind 0: the parameters as the program's arguments. Each argument is split
  // off before its macros are expanded, so a folder with blanks stays one argument.
  QStringList Arguments;
  double BufferMult = 1;  // kind 1: output buffer size as a multiple of the input length
};

struct ActivePreprocessingType : PreprocessInfoType {
  bool IsActive = false;  // the routine is to be applied
};

// The one routine loaded at a time; keeps its values until the next load.
ActivePreprocessingType& ActivePreprocessing();

inline constexpr const char* RoutineFileExtension = ".exp";
inline constexpr const char* RoutineSection = "ROUTINE";

// "$TEMP" (the run's work folder, with its trailing "/"), "$IN" and "$OUT"
// (the exchange file names in double quotes), every occurrence, letter case
// ignored, in one pass: text put in by a macro is not expanded again. Text
// without "$" comes back as it is.
QString ExpandRoutineMacros(const QString& text);
// The parameters split like a command line (blanks separate, double quotes
// group), then the macros of each argument expanded; "$IN" and "$OUT" give
// the bare file names there.
QStringList ExpandRoutineArguments(const QString& parameters);
// A library routine: the upper-cased name contains ".DLL", or names a shared
// object (".SO" at the end or ".SO." before a version).
bool IsRoutineLibrary(const QString& program);
// The first that exists of: the path as given; program folder + path; program
// folder + file name; the program's "Proof/" + file name; the shared "Proof/"
// + file name; else the path as given. Backslashes count as "/". A path found
// as given comes back absolute.
QString LocateRoutineProgram(const QString& path);
// The routine file of a routine name ("<name>.exp"): the program's "Proof/"
// folder first, then the shared one; empty when neither holds it or the name
// is not a plain file name.
QString LocateRoutineFile(const QString& routineName);
// Why a routine file or program must not be run (writable by other users,
// directly or through its folder); empty when it may be run.
QString RoutineSafetyProblem(const QString& path);
// The "#DESC" lines of a routine file: the text after "#DESC", lines joined by CR LF.
QString ReadRoutineDescription(const QString& fileName);

// Loads the chosen routine into ActivePreprocessing. The routine is the main
// window's choice (Text Processing settings), or `transformRoutine` when
// fromTransformDialog. With preprocessing off and not from the transform
// dialog, returns true and changes nothing. False (after a message) when the
// routine cannot be used. Throws std::runtime_error when the routine file is
// in neither "Proof/" folder.
bool LoadExternalRoutine(bool fromTransformDialog, const QString& transformRoutine = {});
// Applies ActivePreprocessing to one text. A routine that fails leaves the
// text unchanged, tells the user once and switches preprocessing off.
void RunExternalRoutine(QString& text);
// One call of a library routine; no value (after a message) when the library
// or the function cannot be found or the text is too long for the buffer.
std::optional<QString> CallRoutineDll(const QString& text, const QString& library,
                                      const QString& function, double factor);
// Unloads the routine library, if one is loaded, and forgets it.
void FreeRoutineDll();
// The output buffer length for an input of `inputLength` UTF-16 units: the
// integer part of inputLength x factor. A factor that is not a positive finite
// number counts as 1; -1 when the length does not fit a 32-bit count.
qint64 RoutineBufferLength(qint64 inputLength, double factor);

// Python and R calls made by RunExternalRoutine since the pipeline last set
// it to 0, and the debug flag that shows the first three of them.
int& RoutineCallCount();
bool& RoutineDebug();

// Starts a routine program with an argument list (never through a shell) in
// `folder` (empty: the current folder), standard input empty, and waits with
// the event loop running. The wait ends with the program, when the stop flag
// is set, or after timeoutMs (0: no limit); the program is killed then.
struct RoutineProgramRun {
  bool started = false;
  bool finished = false;  // ended on its own
  bool stopped = false;   // ended by the stop flag
  bool timedOut = false;
  bool crashed = false;
  int exitCode = -1;
  QString error;   // why it could not be started or did not finish
  QString output;  // the end of what it wrote to its standard output and error
};
RoutineProgramRun RunRoutineProgram(const QString& program, const QStringList& arguments,
                                    const QString& folder, int timeoutMs = 0);
// The message for a program that ended with a non-zero exit code: a failure, whatever
// it wrote.
QString failedWithExitCode(const QString& name, const RoutineProgramRun& run);

// The [ROUTINE] values of a program or library routine file, as the settings
// dialog shows them.
struct RoutineSettings {
  QString Program;
  QString FolderFunction;
  QString Parameters;
  double Buffer = 1;
};
RoutineSettings ReadRoutineSettings(const QString& fileName);
// Writes the values ("Program" without the program folder's path when the
// program lies there); throws when the file cannot be written.
void WriteRoutineSettings(const QString& fileName, const RoutineSettings& settings);

}  // namespace vx
