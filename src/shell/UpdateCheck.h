#pragma once
// The maker's web addresses and the update check. The check only tells: it
// reads the update description and, for a newer version, offers the download
// page; nothing is downloaded or run.
#include <QDate>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "platform/HttpClient.h"

namespace vx {

// [Web] of the program settings: "Home page", "Maker page", "What's new",
// "Support address", "Update address", "Download page". Empty: the command is off.
QString WebAddress(const QString& key);

struct UpdateDescription {
  QString version, downloadPage;
};
// The description is an INI text: [Update] "Version" and "Download page".
std::optional<UpdateDescription> ParseUpdateDescription(const QByteArray& text);
// Dotted versions compared part by part as numbers: -1, 0 or 1.
int CompareVersions(const QString& a, const QString& b);

// https with certificate checks; plain http only to this computer; 64 KB,
// 15 s, no redirect to another host.
HttpPolicy UpdatePolicy(const QUrl& address, int timeoutMs = 15000);

struct UpdateCheckResult {
  bool connected = false;  // the server answered
  bool valid = false;      // with a readable description
  bool newer = false;
  UpdateDescription description;
  QString error;
};
UpdateCheckResult CheckForUpdate(const QString& address, const QString& currentVersion,
                                 int timeoutMs = 15000);

// Whole days since 30 December 1899.
int DayNumberOf(const QDate& date);

// What the checks need from the outside; tests replace it.
struct UpdateEnvironment {
  std::function<QDate()> today = [] { return QDate::currentDate(); };
  // 1 when a network is reported, 0 for none or unknown.
  std::function<int()> network;
  std::function<void(const QUrl&)> openUrl;
  std::function<void()> closeMainWindow;
  std::function<QString()> currentVersion;
};
UpdateEnvironment& updateEnvironment();

// "Check for Updates...": always reports what it found.
void CheckforUpdates1Click();
// At the first activation: every 14 days, when allowed and a network is reported.
void AutoCheckForUpdates();

}  // namespace vx
