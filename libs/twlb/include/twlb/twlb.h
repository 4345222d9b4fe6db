/* TW_LB script runner: the C entry points (libTW_LB.so).
 *
 * Contract in brief (README.md beside the library has the full text):
 * - Python scripts run in the installed `python3`, R scripts in `Rscript`, each
 *   as a child process started with an argument list (never through a shell),
 *   standard input from /dev/null, standard output and error collected for the
 *   error text. Nothing is ever downloaded or installed.
 * - Strings go in as NUL-terminated UTF-16 texts; a null pointer reads as "".
 *   Returned texts belong to the library and stay valid until the family's
 *   ClearDLLReturnObject or the next text-returning call of the same family and
 *   instance. A returned pointer is never null.
 * - Booleans come back as 0 or 1 in a 32-bit value; flags going in count as
 *   true when their low byte is not 0.
 * - Every entry point takes the instance number last; each instance and family
 *   has its own script, output folder and run state.
 * - No entry point throws; failures leave a text for ScriptError and make
 *   ScriptWasSuccessful false.
 */
#ifndef TWLB_TWLB_H
#define TWLB_TWLB_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#if defined(TWLB_BUILDING)
#define TWLB_API __attribute__((visibility("default")))
#else
#define TWLB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t twlbBool;

/* Where the program's main window and its monitor lie (screen pixels). */
typedef struct twlbFormBounds {
  int32_t FormHeight, FormLeft, FormTop, FormWidth;
  int32_t MonitorHeight, MonitorLeft, MonitorTop, MonitorWidth;
} twlbFormBounds;

/* Entry points in binding order (1 to 44). Python family first. */

/* 1. The interpreter is found, runs, and is at least the minimum version. */
TWLB_API twlbBool twPython_IsInstalled(int32_t instance);
/* 2. No script started with ExecuteScript(wait = 0) is still running. */
TWLB_API twlbBool twPython_ScriptIsFinished(int32_t instance);
/* 3. The last finished run ended with exit code 0 (and, for ProcessData and
 *    ProcessFile, wrote "TextOut.txt"). */
TWLB_API twlbBool twPython_ScriptWasSuccessful(int32_t instance);
/* 4. Reserved: returns "". */
TWLB_API const char16_t* twPython_CallFunctionAsString(const char16_t* function,
                                                       const char16_t* argument, int32_t instance);
/* 5. Version of the interpreter found, "3.11.2"; "" when none. */
TWLB_API const char16_t* twPython_FoundVersions(int32_t instance);
/* 6. Minimum version accepted by IsInstalled ("3.6" unless set). */
TWLB_API const char16_t* twPython_GetMinimumVersion(int32_t instance);
/* 7. Folder set by SetOutputPath. */
TWLB_API const char16_t* twPython_GetOutputPath(int32_t instance);
/* 8. Runs the script on one text: the text goes to "TextIn.txt" (UTF-8, bytes
 *    as given) in a private folder that is the script's current folder; the
 *    result is the script's "TextOut.txt". On failure the input comes back. */
TWLB_API const char16_t* twPython_ProcessData(const char16_t* text, int32_t instance);
/* 9. The script last set. */
TWLB_API const char16_t* twPython_GetScript(int32_t instance);
/* 10. Error text of the last run; "" after a successful one. */
TWLB_API const char16_t* twPython_ScriptError(int32_t instance);
/* 11. Same as FoundVersions. */
TWLB_API const char16_t* twPython_SelectedVersion(int32_t instance);
/* 12. Full path of the interpreter; "" when none. */
TWLB_API const char16_t* twPython_SelectedVersionPath(int32_t instance);

/* 13 to 24: the R family, same meaning (minimum version "3.0"). */
TWLB_API twlbBool twR_IsInstalled(int32_t instance);
TWLB_API twlbBool twR_ScriptIsFinished(int32_t instance);
TWLB_API twlbBool twR_ScriptWasSuccessful(int32_t instance);
TWLB_API const char16_t* twR_CallFunctionAsString(const char16_t* function,
                                                  const char16_t* argument, int32_t instance);
TWLB_API const char16_t* twR_FoundVersions(int32_t instance);
TWLB_API const char16_t* twR_GetMinimumVersion(int32_t instance);
TWLB_API const char16_t* twR_GetOutputPath(int32_t instance);
TWLB_API const char16_t* twR_ProcessData(const char16_t* text, int32_t instance);
TWLB_API const char16_t* twR_GetScript(int32_t instance);
TWLB_API const char16_t* twR_ScriptError(int32_t instance);
TWLB_API const char16_t* twR_SelectedVersion(int32_t instance);
TWLB_API const char16_t* twR_SelectedVersionPath(int32_t instance);

/* 25. Releases the last text returned by the family. */
TWLB_API void twPython_ClearDLLReturnObject(int32_t instance);
/* 26. Runs the script last set in the output folder. wait != 0: returns when
 *     it has ended; wait == 0: returns at once, poll ScriptIsFinished. The
 *     second flag is accepted for the callers' sake and has no effect. */
TWLB_API void twPython_ExecuteScript(twlbBool wait, twlbBool reserved, int32_t instance);
/* 27. Remembers where the main window lies (a null pointer is ignored). */
TWLB_API void twPython_MainFormPosition(const twlbFormBounds* bounds, int32_t instance);
/* 28. Opens an interactive interpreter in the desktop's terminal
 *     (x-terminal-emulator); failure is reported through ScriptError. */
TWLB_API void twPython_OpenPythonConsole(int32_t instance);
/* 29. Waits until a script started without waiting has ended. */
TWLB_API void twPython_WaitForScriptToFinish(int32_t instance);
/* 30. Reserved: does nothing. */
TWLB_API void twPython_CallFunction(const char16_t* function, const char16_t* argument,
                                    int32_t instance);
/* 31. Sets the minimum version ("3.8"); an empty text restores the default. */
TWLB_API void twPython_SetMinimumVersion(const char16_t* version, int32_t instance);
/* 32. Folder the script runs in: it reads and writes its files there by bare
 *     names. "" means the library's private folder. */
TWLB_API void twPython_SetOutputPath(const char16_t* folder, int32_t instance);
/* 33. Runs the script on a file: the input file is copied to "TextIn.txt" in a
 *     private folder, the script runs there, and its "TextOut.txt" becomes the
 *     output file. An existing output file is removed first, so a failed run
 *     leaves none. The third text and the flag are reserved. Waits for the end. */
TWLB_API void twPython_ProcessFile(const char16_t* inputFile, const char16_t* outputFile,
                                   const char16_t* reserved, twlbBool flag, int32_t instance);
/* 34. The script text (lines separated by CR LF or LF). */
TWLB_API void twPython_SetScript(const char16_t* script, int32_t instance);

/* 35 to 44: the R family. */
TWLB_API void twR_ClearDLLReturnObject(int32_t instance);
TWLB_API void twR_ExecuteScript(twlbBool wait, twlbBool reserved, int32_t instance);
TWLB_API void twR_MainFormPosition(const twlbFormBounds* bounds, int32_t instance);
TWLB_API void twR_OpenRConsole(int32_t instance);
TWLB_API void twR_WaitForScriptToFinish(int32_t instance);
TWLB_API void twR_CallFunction(const char16_t* function, const char16_t* argument,
                               int32_t instance);
TWLB_API void twR_SetMinimumVersion(const char16_t* version, int32_t instance);
TWLB_API void twR_SetOutputPath(const char16_t* folder, int32_t instance);
TWLB_API void twR_ProcessFile(const char16_t* inputFile, const char16_t* outputFile,
                              const char16_t* reserved, twlbBool flag, int32_t instance);
TWLB_API void twR_SetScript(const char16_t* script, int32_t instance);

#ifdef __cplusplus
}
#endif

#endif
