/*
 * Maps the program's special-folder numbers onto the XDG locations that QStandardPaths reports,
 * and picks one base work folder per run under one of them. ChooseBaseWorkFolder tries the local
 * data, common data and common documents folders in that order and takes the first that exists. It
 * then creates the program's own folder there and proves it writable with a private test file,
 * falling back to the system temp folder if any step fails. The result is kept in a function-local
 * static that GetWorkFolder fills on first use, so later calls return the same path until
 * ChooseBaseWorkFolder runs again.
 */
#include "services/WorkFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

namespace vx {
namespace {

// Strips every trailing "/" but keeps a lone root: "/home/u//" becomes "/home/u", while "/" stays
// "/".
QString withoutTrailingSlash(QString path) {
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  return path;
}

QString& baseWorkFolder() {
  static QString base;
  return base;
}

// The test file is created new and private; an existing one fails the test.
bool writeTestPasses(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder + "TestWrite.txt");
  // O_EXCL makes the open fail if the file already exists, and mode 0600 keeps the file private to
  // the user.
  const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(path.constData());
  return true;
}

}  // namespace

QString GetSpecialFolderPath(int csidl) {
  const QString config =
      withoutTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  switch (csidl) {
    case CSIDL_PERSONAL:
      return withoutTrailingSlash(
          QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    case CSIDL_APPDATA:
      return config;
    case CSIDL_LOCAL_APPDATA:
      return withoutTrailingSlash(
          QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    case CSIDL_COMMON_APPDATA:
      // Both common folders are built from the per-user config folder, so an empty config path
      // gives an empty result rather than a path rooted at "/shared".
      return config.isEmpty() ? QString() : config + "/shared";
    case CSIDL_COMMON_DOCUMENTS:
      return config.isEmpty() ? QString() : config + "/shared/Documents";
    default:
      return {};
  }
}

QString GetAppDataDir() { return GetSpecialFolderPath(CSIDL_APPDATA); }
QString GetLocalAppDataDir() { return GetSpecialFolderPath(CSIDL_LOCAL_APPDATA); }
QString GetCommonAppDataDir() { return GetSpecialFolderPath(CSIDL_COMMON_APPDATA); }
QString GetPersonalDir() { return GetSpecialFolderPath(CSIDL_PERSONAL); }

QString GetPublicDir() {
  const QString common = GetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS);
  const qsizetype slash = common.lastIndexOf('/');
  // Keeps the part before the last "/", so ".../shared/Documents" gives ".../shared"; a path with
  // no "/", or only a leading one, gives an empty string.
  return slash > 0 ? common.left(slash) : QString();
}

QString ChooseBaseWorkFolder() {
  QString candidate;
  for (const int csidl : {CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA, CSIDL_COMMON_DOCUMENTS}) {
    const QString folder = GetSpecialFolderPath(csidl);
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
      candidate = folder;
      break;
    }
  }
  // A new account may not have its local data folder yet; it is the user's
  // own, so it is made rather than falling back to the shared temp folder.
  if (candidate.isEmpty()) {
    const QString local = GetLocalAppDataDir();
    if (!local.isEmpty() && QDir().mkpath(local)) candidate = local;
  }
  QString chosen;
  if (!candidate.isEmpty()) {
    const QString base = candidate + "/Tarnwick Research/";
    // Only one candidate is tried; a failed test means the temp folder.
    if ((QFileInfo(base).isDir() || QDir().mkdir(base)) && writeTestPasses(base)) chosen = base;
  }
  if (chosen.isEmpty()) chosen = withoutTrailingSlash(QDir::tempPath()) + '/';
  baseWorkFolder() = chosen;
  return chosen;
}

QString GetWorkFolder() {
  if (baseWorkFolder().isEmpty()) ChooseBaseWorkFolder();
  return baseWorkFolder();
}

void CaptureFormBounds(const QWindow* form, FormBounds& bounds) {
  // The reset comes first so that a null window, or a window without a screen, leaves zeros in the
  // fields not filled below.
  bounds = FormBounds{};
  if (!form) return;
  const QRect frame = form->frameGeometry();
  bounds.FormHeight = frame.height();
  bounds.FormLeft = frame.left();
  bounds.FormTop = frame.top();
  bounds.FormWidth = frame.width();
  const QScreen* screen = form->screen();
  if (!screen) return;
  const QRect monitor = screen->geometry();
  bounds.MonitorHeight = monitor.height();
  bounds.MonitorLeft = monitor.left();
  bounds.MonitorTop = monitor.top();
  bounds.MonitorWidth = monitor.width();
}

}  // namespace vx
