/*
 * Starts external programs through QProcess, either detached or waited on while the event loop
 * keeps running, and reports why a run failed in a ProgramRunResult. A waited run polls the
 * process, keeps only the tail of its error output, and gives up once ApplicationTerminating() is
 * set. The loop checks that flag after each round of event processing. The remaining functions are
 * small helpers: the process's resident memory read from /proc, a file's size, and a folder
 * listing matched against a wildcard mask.
 */
#include "services/ExternalPrograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <stdexcept>

#include "services/UserInteraction.h"

namespace vx {
namespace {

// Keeping only the last 4096 bytes bounds memory for programs that write much error output;
// keepTail drops the oldest bytes first.
constexpr qsizetype kKeptErrorOutput = 4096;
// Length of each wait slice; user input is processed between slices, so this bounds how long the
// interface stalls.
constexpr int kPollMilliseconds = 20;

void keepTail(QByteArray& buffer, const QByteArray& more) {
  buffer += more;
  if (buffer.size() > kKeptErrorOutput) buffer = buffer.right(kKeptErrorOutput);
}

}  // namespace

bool& ApplicationTerminating() {
  static bool terminating = false;
  return terminating;
}

bool RunProgram(const QString& program, const QStringList& arguments, const QString& folder,
                bool wait, bool elevate, bool show, ProgramRunResult* result) {
  (void)show;
  ProgramRunResult local;
  // Callers may pass no result; a local one then collects the fields, so the code below needs no
  // null checks.
  ProgramRunResult& out = result ? *result : local;
  // Reset so that a reused result carries nothing over from an earlier run.
  out = ProgramRunResult{};

  QString executable = program;
  QStringList args = arguments;
  if (elevate) {
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty()) {
      out.error = QStringLiteral("Cannot run %1 with administrator rights: pkexec is not installed")
                      .arg(program);
      return false;
    }
    // pkexec takes the program as its first argument, followed by the program's own arguments.
    args.prepend(program);
    executable = pkexec;
  }

  if (!wait) {
    QProcess process;
    process.setProgram(executable);
    process.setArguments(args);
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The detached process outlives this QProcess object; its output goes to the null device since
    // nothing reads it.
    out.started = process.startDetached();
    if (!out.started) out.error = QStringLiteral("Cannot start %1").arg(program);
    return out.started;
  }

  QProcess process;
  process.setProgram(executable);
  process.setArguments(args);
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::SeparateChannels);
  // Error output is the channel read below, while standard output already goes to the null device,
  // so its pipe cannot fill.
  process.setReadChannel(QProcess::StandardError);
  process.start(QIODevice::ReadOnly);
  // A timeout of -1 waits without limit until the start succeeds or fails.
  if (!process.waitForStarted(-1)) {
    out.error = QStringLiteral("Cannot start %1: %2").arg(program, process.errorString());
    return false;
  }
  out.started = true;

  QByteArray errorOutput;
  while (process.state() != QProcess::NotRunning) {
    interaction().processEvents();
    // Checked right after processEvents, which is where a close request can set the flag.
    if (ApplicationTerminating()) {
      process.terminate();
      // The program gets 2 seconds to end after terminate before it is killed; the final wait
      // collects its exit.
      if (!process.waitForFinished(2000)) process.kill();
      process.waitForFinished(-1);
      out.error = QStringLiteral("%1 was stopped because the program is closing").arg(program);
      return false;
    }
    process.waitForFinished(kPollMilliseconds);
    // Draining error output each slice keeps its pipe from filling and blocking the program.
    keepTail(errorOutput, process.readAllStandardError());
  }
  // Output written just before the exit is read here.
  keepTail(errorOutput, process.readAllStandardError());

  out.finished = true;
  out.crashed = process.exitStatus() == QProcess::CrashExit;
  // A crash is tested first because the exit code only counts after a normal exit; exitCode then
  // stays -1.
  if (out.crashed) {
    out.error = QStringLiteral("%1 ended abnormally").arg(program);
    return false;
  }
  out.exitCode = process.exitCode();
  if (out.exitCode != 0) {
    out.error = QStringLiteral("%1 ended with exit code %2").arg(program).arg(out.exitCode);
    const QString detail = QString::fromLocal8Bit(errorOutput).trimmed();
    // For example, "tool ended with exit code 2: file not found" when the program's last error
    // output was that text.
    if (!detail.isEmpty()) out.error += QStringLiteral(": ") + detail;
    return false;
  }
  return true;
}

int MemoryUsedMB() {
  // /proc files report no size: read them whole rather than by lines.
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (!line.startsWith("VmRSS:")) continue;
      bool ok = false;
      // The line reads like "VmRSS:  204800 kB", and the first word after the label is the KiB
      // count.
      const qint64 kib = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
      // KiB to MiB, truncated: 204800 kB gives 200.
      if (ok) return static_cast<int>(kib * 1024 / 1048576);
    }
  }
  // Also reached when the file opens but has no readable VmRSS line.
  throw std::runtime_error("Cannot read the process's memory figures");
}

int MemoryLeftMB() { return 3500 - MemoryUsedMB(); }

std::int64_t GetFileSize64(const QString& fileName) {
  const QFileInfo info(fileName);
  // Directories and missing paths both give 0.
  return info.isFile() ? info.size() : 0;
}

QString ListMatchingFiles(const QString& mask, bool withoutExtension) {
  const qsizetype slash = mask.lastIndexOf(QLatin1Char('/'));
  const QString folder = slash < 0 ? QStringLiteral(".") : mask.left(slash + 1);
  const QString pattern = mask.mid(slash + 1);
  if (pattern.isEmpty()) return {};
  QDir dir(folder);
  dir.setNameFilters({pattern});
  dir.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  dir.setSorting(QDir::Unsorted);
  QStringList names = dir.entryList();
  if (withoutExtension) {
    for (QString& name : names) {
      const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
      // Only the last extension is removed, so "a.tar.gz" becomes "a.tar".
      if (dot >= 0) name.truncate(dot);
    }
  }
  return names.join(QLatin1String("\r\n"));
}

}  // namespace vx
