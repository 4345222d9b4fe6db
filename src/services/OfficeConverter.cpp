/*
 * Converts office documents with LibreOffice run headless. SniffOfficeInput and
 * OfficeInputMatchesExtension check a file's leading bytes against its extension before any
 * conversion. OfficeConverter copies accepted inputs under numbered names into a temporary folder,
 * runs one process for all of them under a lock in a shared profile, and polls for time-out, stop
 * requests and UI events. OfficeBatch converts several files at once and keeps their results in a
 * process-wide batch that PreparedConversion serves. ConvertWithWordAutomation makes an RTF from
 * one file, preferring a prepared result, and records the last error under a mutex.
 */
#include "services/OfficeConverter.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "services/Messages.h"
#include "services/UserInteraction.h"
#include "services/WorkFolder.h"

namespace vx {

namespace {

// Up to `bytes` bytes; a file that cannot be opened gives an empty array, which sniffs as Unknown.
QByteArray head(const QString& fileName, qint64 bytes) {
  QFile f(fileName);
  return f.open(QIODevice::ReadOnly) ? f.read(bytes) : QByteArray();
}

// Macros never run in the converter's profile, whatever the document asks.
const char kProfileSettings[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
    "<prop oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
    "<prop oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
    "<prop oor:name=\"BlockUntrustedRefererLinks\" oor:op=\"fuse\"><value>true</value></prop>"
    "</item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Misc\">"
    "<prop oor:name=\"FirstRun\" oor:op=\"fuse\"><value>false</value></prop></item>\n"
    "</oor:items>\n";

// Rewritten before every run, replacing whatever the profile's settings file held.
void prepareProfile(const QString& folder) {
  QDir().mkpath(folder + QStringLiteral("/user"));
  QFile f(folder + QStringLiteral("/user/registrymodifications.xcu"));
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(kProfileSettings);
}

// The whole process group: `soffice` is a script that starts the real program.
void killGroup(QProcess& process) {
  const qint64 pid = process.processId();
  // A negative pid signals the whole group; the child is its group leader because of the setsid
  // call in Convert.
  if (pid > 0) ::kill(-pid_t(pid), SIGKILL);
  process.kill();
  // Waits at most 5 seconds for the process to end.
  process.waitForFinished(5000);
}

}  // namespace

// Tested in order on the first 4096 bytes; the first signature that matches decides the kind.
OfficeInputKind SniffOfficeInput(const QString& fileName) {
  const QByteArray h = head(fileName, 4096);
  if (h.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return OfficeInputKind::Ole2;
  if (h.startsWith("\xFFWPC")) return OfficeInputKind::WordPerfect;
  // Needs at least 4 bytes before indexing them.
  if (h.size() >= 4 && (uchar(h[0]) == 0x31 || uchar(h[0]) == 0x32) && uchar(h[1]) == 0xBE &&
      h[2] == 0 && h[3] == 0)
    return OfficeInputKind::Write;
  if (h.startsWith("{\\rtf")) return OfficeInputKind::Rtf;
  if (h.startsWith("PK\x03\x04")) return OfficeInputKind::Zip;
  const QByteArray lower = h.toLower();
  // Case-insensitive, anywhere in the first 4096 bytes.
  if (lower.contains("mime-version:") && lower.contains("multipart/related"))
    return OfficeInputKind::Mht;
  return OfficeInputKind::Unknown;
}

// The lower-cased extension decides which kind is required; any other extension is rejected.
bool OfficeInputMatchesExtension(const QString& fileName) {
  const QString ext = QFileInfo(fileName).suffix().toLower();
  const OfficeInputKind kind = SniffOfficeInput(fileName);
  if (ext == QLatin1String("doc") || ext == QLatin1String("ppt"))
    return kind == OfficeInputKind::Ole2;
  if (ext == QLatin1String("xls")) {
    if (kind == OfficeInputKind::Ole2) return true;
    // Excel 2 to 5 workbooks begin with a BOF record.
    const QByteArray h = head(fileName, 2);
    return h.size() == 2 && h[0] == 0x09 &&
           (h[1] == 0x00 || h[1] == 0x02 || h[1] == 0x04 || h[1] == 0x08);
  }
  if (ext == QLatin1String("wpd")) return kind == OfficeInputKind::WordPerfect;
  if (ext == QLatin1String("wri")) return kind == OfficeInputKind::Write;
  if (ext == QLatin1String("mht") || ext == QLatin1String("mhtml"))
    return kind == OfficeInputKind::Mht;
  if (ext == QLatin1String("rtf")) return kind == OfficeInputKind::Rtf;
  // All three share the Zip kind, so their contents are not told apart here.
  if (ext == QLatin1String("docx") || ext == QLatin1String("pptx") || ext == QLatin1String("xlsx"))
    return kind == OfficeInputKind::Zip;
  return false;
}

OfficeConverter::OfficeConverter() = default;

// Output paths returned by Convert stay valid only while this converter lives.
OfficeConverter::~OfficeConverter() {
  if (!outFolder_.isEmpty()) QDir(outFolder_).removeRecursively();
}

// Prefers soffice over libreoffice; empty when neither is found on the search path.
QString OfficeConverter::FindProgram() {
  QString p = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (p.isEmpty()) p = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
  return p;
}

// One profile shared by every program instance.
QString OfficeConverter::ProfileFolder() {
  return GetLocalAppDataDir() + QStringLiteral("/Tarnwick Research/LibreOffice profile");
}

// One result per input, in input order; each failure is recorded on its own result.
std::vector<OfficeConversionResult> OfficeConverter::Convert(const QStringList& inputs,
                                                             const QString& targetFormat) {
  std::vector<OfficeConversionResult> results;
  for (const QString& in : inputs) results.push_back({in, QString(), QString()});
  const QString program = FindProgram();
  if (program.isEmpty()) {
    // Without the program every result carries the not-installed text.
    for (auto& r : results) r.error = notInstalledText();
    return results;
  }
  // The previous run's folder goes first, so its output paths stop being valid.
  if (!outFolder_.isEmpty()) QDir(outFolder_).removeRecursively();
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vx-convert-XXXXXX"));
  // Survives the QTemporaryDir; the next Convert or the destructor removes it.
  dir.setAutoRemove(false);
  outFolder_ = dir.path();
  const QString inFolder = outFolder_ + QStringLiteral("/in");
  const QString outFolder = outFolder_ + QStringLiteral("/out");
  QDir().mkpath(inFolder);
  QDir().mkpath(outFolder);

  // Numbered copies: no user file name reaches the command line, and outputs never collide.
  QStringList args = {QStringLiteral("--headless"),
                      QStringLiteral("--norestore"),
                      QStringLiteral("--nologo"),
                      QStringLiteral("--nodefault"),
                      QStringLiteral("--nolockcheck"),
                      QStringLiteral("-env:UserInstallation=") +
                          QUrl::fromLocalFile(ProfileFolder()).toString(QUrl::FullyEncoded),
                      QStringLiteral("--convert-to"),
                      targetFormat,
                      QStringLiteral("--outdir"),
                      outFolder};
  // The part before the first colon: "txt:Text" gives "txt".
  const QString outExt = targetFormat.section(u':', 0, 0);
  // An empty entry marks an input not passed to the program.
  std::vector<QString> copies(results.size());
  int started = 0;
  for (size_t i = 0; i < results.size(); ++i) {
    OfficeConversionResult& r = results[i];
    if (!QFileInfo(r.input).isFile()) {
      r.error = QStringLiteral("The file does not exist.");
      continue;
    }
    if (!OfficeInputMatchesExtension(r.input)) {
      r.error = QStringLiteral("The file's content does not match its extension.");
      continue;
    }
    // Index 0 gives f00001, index 11 gives f00012.
    const QString name = QStringLiteral("f%1").arg(i + 1, 5, 10, QLatin1Char('0'));
    const QString copy = inFolder + u'/' + name + u'.' + QFileInfo(r.input).suffix().toLower();
    if (!QFile::copy(r.input, copy)) {
      r.error = QStringLiteral("The file cannot be read.");
      continue;
    }
    // Where LibreOffice should write this file's result, for example f00003.rtf.
    copies[i] = outFolder + u'/' + name + u'.' + outExt;
    args << copy;
    ++started;
  }
  // Nothing accepted: no lock is taken and no process starts.
  if (started == 0) return results;

  // LibreOffice hands a second start on the same profile over to the running one and exits:
  // conversions of several program instances take turns.
  QDir().mkpath(ProfileFolder());
  // tryLock waits up to the converter's time-out for another instance to finish.
  QLockFile profileLock(ProfileFolder() + QStringLiteral("/vx-conversion.lock"));
  // Every accepted file gets the busy error; rejected files keep their own errors.
  if (!profileLock.tryLock(timeoutMs_)) {
    for (size_t i = 0; i < results.size(); ++i)
      if (!copies[i].isEmpty())
        results[i].error = QStringLiteral("LibreOffice is busy with another conversion.");
    return results;
  }
  prepareProfile(ProfileFolder());
  QProcess process;
  process.setProgram(program);
  process.setArguments(args);
  process.setWorkingDirectory(outFolder_);
  // One merged channel, drained by readAll in the wait loop.
  process.setProcessChannelMode(QProcess::MergedChannels);
  // A new session in the child makes its pid the group id that killGroup signals.
  process.setChildProcessModifier([] { ::setsid(); });
  process.start();
  QString failure;
  if (!process.waitForStarted(10000)) {
    failure = QStringLiteral("LibreOffice could not be started: %1").arg(process.errorString());
  } else {
    QElapsedTimer clock;
    clock.start();
    // Polls every 50 ms; checks the time-out, then the stop flag, then lets the UI process events.
    while (!process.waitForFinished(50)) {
      process.readAll();  // keeps the pipe from filling
      // Measured from the start of the wait; 60000 ms shows as "60 s".
      if (clock.elapsed() >= timeoutMs_) {
        killGroup(process);
        failure = QStringLiteral("LibreOffice did not finish within %1 s and was stopped.")
                      .arg(timeoutMs_ / 1000.0);
        break;
      }
      if (stopFlag()) {
        killGroup(process);
        failure = QStringLiteral("The conversion was stopped.");
        break;
      }
      interaction().processEvents();
    }
  }
  for (size_t i = 0; i < results.size(); ++i) {
    OfficeConversionResult& r = results[i];
    if (copies[i].isEmpty()) continue;
    const QFileInfo out(copies[i]);
    // Success needs no run failure and a non-empty output; a file LibreOffice skipped gets the
    // generic message.
    if (failure.isEmpty() && out.isFile() && out.size() > 0)
      r.output = copies[i];
    else
      r.error =
          failure.isEmpty() ? QStringLiteral("LibreOffice could not convert the file.") : failure;
  }
  return results;
}

// The returned path lives in this converter's temporary folder.
QString OfficeConverter::ConvertOne(const QString& input, const QString& targetFormat,
                                    QString* error) {
  const std::vector<OfficeConversionResult> r = Convert({input}, targetFormat);
  if (error) *error = r.front().error;
  return r.front().output;
}

namespace {
// Holding the converters keeps their output folders, and so the results' paths, alive until the
// batch is deleted.
struct PreparedBatch {
  std::unique_ptr<OfficeConverter> rtf, pptx;
  std::map<QString, OfficeConversionResult> results;
};
// At most one batch exists per process.
PreparedBatch*& currentBatch() {
  static PreparedBatch* batch = nullptr;
  return batch;
}
}  // namespace

// Collects doc, wpd and wri files for RTF and ppt files for PPTX, each only when its content
// matches its extension.
OfficeBatch::OfficeBatch(const QStringList& files) {
  static const QStringList toRtf = {"doc", "wpd", "wri"};
  QStringList rtf, pptx;
  for (const QString& f : files) {
    const QString ext = QFileInfo(f).suffix().toLower();
    if (toRtf.contains(ext) && OfficeInputMatchesExtension(f))
      rtf << f;
    else if (ext == QLatin1String("ppt") && OfficeInputMatchesExtension(f))
      pptx << f;
  }
  // Fewer than two such files or no LibreOffice: no batch is made and any current batch stays.
  if ((rtf.size() + pptx.size() < 2) || !OfficeConverter::IsInstalled()) return;
  auto* batch = new PreparedBatch;
  for (auto [list, format, converter] :
       {std::tuple{&rtf, "rtf", &batch->rtf}, std::tuple{&pptx, "pptx", &batch->pptx}}) {
    if (list->isEmpty()) continue;
    *converter = std::make_unique<OfficeConverter>();
    // Many files share one run: the time-out grows with them.
    (*converter)
        ->setTimeoutMs(officeConversionTimeoutMs() * int(std::min<qsizetype>(list->size(), 20)));
    for (OfficeConversionResult& r : (*converter)->Convert(*list, QString::fromLatin1(format)))
      batch->results[r.input] = r;
  }
  // Replaces any earlier batch, removing its output folders.
  delete currentBatch();
  currentBatch() = batch;
}

OfficeBatch::~OfficeBatch() {
  // Deletes whichever batch is current, whoever made it.
  delete currentBatch();
  currentBatch() = nullptr;
}

// Null without a batch or for a file not in it; the pointer lasts until the batch is replaced or
// deleted.
const OfficeConversionResult* PreparedConversion(const QString& file) {
  if (!currentBatch()) return nullptr;
  const auto it = currentBatch()->results.find(file);
  return it == currentBatch()->results.end() ? nullptr : &it->second;
}

// A process-wide default that callers may assign.
int& officeConversionTimeoutMs() {
  static int ms = OfficeConverter::kDefaultTimeoutMs;
  return ms;
}

namespace {
// Guards lastWordError, which LastWordError reads.
std::mutex wordErrorLock;
QString& lastWordError() {
  static QString text;
  return text;
}
// Always returns false, so callers can return its result directly.
bool wordFailure(const QString& text, bool show) {
  {
    const std::lock_guard<std::mutex> lock(wordErrorLock);
    lastWordError() = text;
  }
  if (show) ShowMessageText(text);
  return false;
}
}  // namespace

QString LastWordError() {
  const std::lock_guard<std::mutex> lock(wordErrorLock);
  return lastWordError();
}

bool ConvertWithWordAutomation(const QString& fileName, const QString& targetFile, bool overwrite,
                               bool showMessages) {
  static const QStringList supported = {"doc", "docx", "wpd", "wri", "mht", "mhtml"};
  const QFileInfo info(fileName);
  if (!supported.contains(info.suffix().toLower()))
    return wordFailure(QStringLiteral("File %1 is not supported.").arg(fileName), showMessages);
  if (!info.isFile())
    return wordFailure(QStringLiteral("File %1 does not exist.").arg(fileName), showMessages);
  // Without a target, the RTF goes beside the input with the same base name.
  const QString target = targetFile.isEmpty()
                             ? info.path() + u'/' + info.completeBaseName() + QStringLiteral(".rtf")
                             : targetFile;
  // The overwrite flag is checked only for an explicit target; the default target is always
  // replaced.
  if (!targetFile.isEmpty() && QFileInfo::exists(target) && !overwrite)
    return wordFailure(QStringLiteral("File %1 already exists.").arg(target), showMessages);
  OfficeConverter converter;
  converter.setTimeoutMs(officeConversionTimeoutMs());
  QString error, out;
  // A prepared batch result wins; the local converter then runs nothing.
  if (const OfficeConversionResult* prepared = PreparedConversion(fileName)) {
    out = prepared->output;
    error = prepared->error;
  } else {
    out = converter.ConvertOne(fileName, QStringLiteral("rtf"), &error);
  }
  if (out.isEmpty()) {
    // The not-installed case also triggers the one-time notice.
    if (error == OfficeConverter::notInstalledText()) ReportLibreOfficeMissingOnce();
    return wordFailure(QStringLiteral("Error converting file %1.\n\n%2").arg(fileName, error),
                       showMessages);
  }
  // Removed first because QFile::copy does not overwrite an existing file.
  QFile::remove(target);
  if (!QFile::copy(out, target))
    return wordFailure(
        QStringLiteral("Error converting file %1.\n\nThe converted file cannot be written.")
            .arg(fileName),
        showMessages);
  {
    const std::lock_guard<std::mutex> lock(wordErrorLock);
    // Success clears the recorded error.
    lastWordError().clear();
  }
  return true;
}

void ReportLibreOfficeMissingOnce() {
  // Function-local flag: the notice appears at most once per process.
  static bool told = false;
  if (told) return;
  told = true;
  ShowMessageText(QStringLiteral(
      "LibreOffice is not installed: DOC, WPD, WRI, PPT and XLS files cannot be read "
      "until it is (the packages libreoffice-writer-nogui and libreoffice-impress-nogui)."));
}

}  // namespace vx
