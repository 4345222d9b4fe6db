/*
 * Runs the program's update check: it reads web addresses from the settings, fetches a small
 * update description over HTTP under a strict policy, parses its version and compares it with the
 * running one. CheckForUpdate feeds a result to two entry points: the manual command, which
 * reports every outcome, and the automatic check, which stays silent and runs at most every 14
 * days. Both hand a newer version to offerDownload, which opens the download page and closes the
 * main window. All outside effects (date, network state, opening a link, closing, version) go
 * through the shared updateEnvironment, so they can be swapped.
 */
#include "shell/UpdateCheck.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"
#include "shell/ProgramSettings.h"

namespace vx {

namespace {

// Comparison ignores case; any address starting with "127." counts as this computer.
bool loopback(const QString& host) {
  const QString h = host.toLower();
  return h == QLatin1String("localhost") || h == QLatin1String("::1") ||
         h.startsWith(QLatin1String("127."));
}

const QString kSection = QStringLiteral("Verbolex");

// Nothing happens unless the user answers Yes. After Yes the main window is closed whether or not
// the page could be opened.
void offerDownload(const UpdateCheckResult& result) {
  if (!AskYesNo(
          QStringLiteral("A new version of Verbolex is available!\r\n\r\nDo you want to close "
                         "Verbolex and install this new version?")))
    return;
  QString page = result.description.downloadPage;
  // A description without "Download page" falls back on the [Web] "Download page" setting.
  if (page.isEmpty()) page = WebAddress(QStringLiteral("Download page"));
  const QUrl url(page + ReadInfoLink());
  // Only a web page is opened, never a file or a program.
  const QString scheme = url.scheme().toLower();
  if (url.isValid() && !url.host().isEmpty() &&
      (scheme == QLatin1String("https") ||
       (scheme == QLatin1String("http") && loopback(url.host()))) &&
      updateEnvironment().openUrl)
    updateEnvironment().openUrl(url);
  if (updateEnvironment().closeMainWindow) updateEnvironment().closeMainWindow();
}

}  // namespace

QString WebAddress(const QString& key) {
  return ReadIniString(QStringLiteral("Web"), key, QString()).trimmed();
}

// Only keys inside an [Update] section count; any other section header ends it. A later key
// overrides an earlier one.
std::optional<UpdateDescription> ParseUpdateDescription(const QByteArray& text) {
  bool inUpdate = false;
  UpdateDescription d;
  for (const QString& raw :
       QString::fromUtf8(text).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
    const QString line = raw.trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      inUpdate = line.compare(QLatin1String("[Update]"), Qt::CaseInsensitive) == 0;
      continue;
    }
    const int eq = line.indexOf(QLatin1Char('='));
    // eq <= 0 skips lines without '=' and lines with an empty key.
    if (!inUpdate || eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    if (key.compare(QLatin1String("Version"), Qt::CaseInsensitive) == 0)
      d.version = line.mid(eq + 1).trimmed();
    else if (key.compare(QLatin1String("Download page"), Qt::CaseInsensitive) == 0)
      d.downloadPage = line.mid(eq + 1).trimmed();
  }
  static const QRegularExpression dotted(QStringLiteral("^\\d+(\\.\\d+)*$"));
  // A missing version is empty and fails the pattern too, so a description without "Version" is
  // rejected.
  if (!dotted.match(d.version).hasMatch()) return std::nullopt;
  return d;
}

// Absent parts count as 0, so "1.2" equals "1.2.0"; "1.10" against "1.9" gives 1 because 10 > 9.
int CompareVersions(const QString& a, const QString& b) {
  const QStringList x = a.split(QLatin1Char('.')), y = b.split(QLatin1Char('.'));
  for (int i = 0; i < std::max(x.size(), y.size()); ++i) {
    const qlonglong p = x.value(i).toLongLong(), q = y.value(i).toLongLong();
    if (p != q) return p < q ? -1 : 1;
  }
  return 0;
}

HttpPolicy UpdatePolicy(const QUrl& address, int timeoutMs) {
  HttpPolicy p;
  p.schemes = {QStringLiteral("https")};
  // Plain http is added only for a loopback host.
  if (loopback(address.host())) p.schemes << QStringLiteral("http");
  // Only the address's own host is allowed, which also confines redirects to it.
  p.hosts = {address.host().toLower()};
  p.maxBytes = 64 * 1024;
  p.maxRedirects = 3;
  // With the default 15000 ms, connecting may take 10000 ms and the whole call 15000 ms.
  p.connectTimeoutMs = std::min(10000, timeoutMs);
  p.timeoutMs = timeoutMs;
  return p;
}

UpdateCheckResult CheckForUpdate(const QString& address, const QString& currentVersion,
                                 int timeoutMs) {
  UpdateCheckResult result;
  const QUrl url(address);
  HttpRequest request;
  request.url = url;
  QString why;
  const HttpPolicy policy = UpdatePolicy(url, timeoutMs);
  // HttpAllowed may leave `why` empty; the generic message then covers it.
  if (!url.isValid() || !HttpAllowed(url, policy, &why)) {
    result.error = why.isEmpty() ? QStringLiteral("Invalid update address") : why;
    return result;
  }
  HttpCall call(request, policy);
  const HttpResponse response = call.wait();
  // Status 0 means no answer at all, so `connected` stays false; any real status, even an error,
  // sets it.
  if (response.status == 0) {
    result.error = response.error;
    return result;
  }
  result.connected = true;
  if (response.status != 200) {
    result.error = QStringLiteral("The update server answered %1").arg(response.status);
    return result;
  }
  const auto description = ParseUpdateDescription(response.body);
  if (!description) {
    result.error = QStringLiteral("The update description could not be read");
    return result;
  }
  result.valid = true;
  result.description = *description;
  result.newer = CompareVersions(description->version, currentVersion) > 0;
  return result;
}

int DayNumberOf(const QDate& date) {
  // Day 0 is 30 December 1899, so 31 December 1899 gives 1.
  return int(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
}

UpdateEnvironment& updateEnvironment() {
  static UpdateEnvironment environment;
  return environment;
}

static QString currentVersion() {
  const UpdateEnvironment& env = updateEnvironment();
  // Without a replacement, the version set on the Qt application is used.
  return env.currentVersion ? env.currentVersion() : QCoreApplication::applicationVersion();
}

void CheckforUpdates1Click() {
  if (windowSettings().program.InternetDisabled) {
    ShowMessageText(QStringLiteral("Internet connection forbidden!"));
    return;
  }
  const QString address = WebAddress(QStringLiteral("Update address"));
  if (address.isEmpty()) return;
  interaction().setBusyCursor(true);
  const UpdateCheckResult result = CheckForUpdate(address, currentVersion());
  interaction().setBusyCursor(false);
  if (!result.valid) {
    ShowMessageText(result.error + QStringLiteral("\r\n\rUpdate discontinued"));
    return;
  }
  if (!result.newer) {
    ShowMessageText(QStringLiteral("No new version available"));
    return;
  }
  offerDownload(result);
}

void AutoCheckForUpdates() {
  const UpdateEnvironment& env = updateEnvironment();
  const QString address = WebAddress(QStringLiteral("Update address"));
  if (address.isEmpty() || windowSettings().program.InternetDisabled) return;
  if (!env.network || env.network() != 1) return;
  const QString file = programFolders().ProgramIniFile;
  int lastUpdate = 0;
  {
    // The reader lives in its own scope, so it is gone before a second object writes the same
    // file.
    const TIniFile ini(file);
    // Absent, the check is on: a network is reported (tested above).
    if (!ini.ReadBool(kSection, QStringLiteral("Auto-update"), true)) return;
    lastUpdate = ini.ReadInteger(kSection, QStringLiteral("Last update"), 0);
  }
  const int today = DayNumberOf(env.today());
  // With a last update of 45000, day 45013 skips the check and day 45014 runs it.
  if (today - lastUpdate < 14) return;
  const UpdateCheckResult result = CheckForUpdate(address, currentVersion());
  // A failed connection leaves "Last update" unchanged.
  if (!result.connected) return;  // tried again at the next start
  try {
    TIniFile ini(file);
    ini.WriteInteger(kSection, QStringLiteral("Last update"), today);
  } catch (const std::exception& e) {
    // A failed write is only reported; a newer version is still offered.
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  if (result.newer) offerDownload(result);
}

}  // namespace vx
