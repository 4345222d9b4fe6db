#pragma once
// External programs and file routines: starting a program (optionally
// waiting for it), the process's memory figures, file sizes and listings.
//
// Programs are started with an argument list, never through a shell: each
// argument reaches the program exactly as given, whatever blanks, quotes or
// "$" it holds.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace vx {

struct ProgramRunResult {
  bool started = false;
  bool finished = false;  // the waited program ended (normally or by a crash)
  bool crashed = false;   // it ended by a signal
  int exitCode = -1;      // its exit code when it ended normally
  QString error;          // why it failed: start error, exit code, or the end of its error output
};

// Set by the main window when the program is closing: a running RunProgram
// wait then ends at once (and stops the waited program).
bool& ApplicationTerminating();

// Starts `program` with `arguments` in `folder` (the current folder when empty).
//  - Without `wait` the program runs on its own; true when it started.
//  - With `wait` pending user input is processed while the program runs; true
//    when it started and ended normally with exit code 0.
// `elevate` runs it through pkexec (false when pkexec is not installed). `show`
// has no effect on this platform (programs open their own windows); the
// program's standard output is discarded and its error output kept for
// `result`.
bool RunProgram(const QString& program, const QStringList& arguments, const QString& folder,
                bool wait, bool elevate, bool show, ProgramRunResult* result = nullptr);

// The resident size of the program's own process in MiB (truncated). Throws
// std::runtime_error when the system does not tell.
int MemoryUsedMB();
// 3500 - MemoryUsedMB().
int MemoryLeftMB();

// Size of the file in bytes; 0 when there is no such file.
std::int64_t GetFileSize64(const QString& fileName);
// Names (no folder) of every entry that matches the mask, a path whose last
// part may hold "*" and "?" (letter case ignored), joined by CR LF in the
// order the system lists them; with `withoutExtension` each name loses its
// extension. Empty when nothing matches.
QString ListMatchingFiles(const QString& mask, bool withoutExtension);

}  // namespace vx
