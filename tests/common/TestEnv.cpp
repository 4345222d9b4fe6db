#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdlib>

#include "services/Folders.h"

namespace vx::test {
namespace {
QString& homePath() {
  static QString path;
  return path;
}
}  // namespace

void setUpTestHome();

QString testHome() { return homePath(); }

QString freshFolder(const QString& name) {
  const QString path =
      homePath() + "/t/" + name + "-" + QUuid::createUuid().toString(QUuid::Id128).left(8);
  QDir().mkpath(path);
  return path;
}

// Every test and benchmark executable is written to one folder.
QString binaryDir() {
  static const QString dir = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath();
  return dir;
}

QString fixture(const QString& relative) {
  static const QString dir = QDir::cleanPath(binaryDir() + "/" VX_FIXTURES_FROM_BIN);
  return dir + "/" + relative;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

// Called from main() before any Qt object exists.
void setUpTestHome() {
  static QTemporaryDir dir(QDir::tempPath() + "/vxtest-XXXXXX");
  homePath() = dir.path();
  const QByteArray home = dir.path().toLocal8Bit();
  setenv("HOME", home.constData(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
  setenv("XDG_STATE_HOME", (home + "/.local/state").constData(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/run").constData(), 1);
  setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").constData(), 1);
  setenv("TMPDIR", (home + "/tmp").constData(), 1);
  for (const char* sub : {"/.config", "/.local/share", "/.cache", "/.local/state", "/run", "/Documents", "/tmp"})
    QDir().mkpath(dir.path() + sub);
  QFile::setPermissions(dir.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // ctest runs the cases of one executable side by side in one working folder;
  // a relative settings file there would be shared between them.
  vx::programFolders().ProgramIniFile = dir.path() + "/verbolex.ini";
}

}  // namespace vx::test
