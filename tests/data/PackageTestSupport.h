#pragma once
// Test support of the project package and report stores: a private work folder, a small
// sample project built through the new-project path, zip archives made by hand (hostile ones
// included) and Python as an independent reader of packages and stores.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/CaseDescriptor.h"
#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "services/Settings.h"

#include "QStringPrinter.h"

namespace vx::test {

// A member of a hand-made archive.
struct ZipEntry {
  QString name;
  QByteArray bytes;
  bool symlink = false;
};

// Writes the archive; with a password every member gets the classic PKWARE encryption.
inline void makeZip(const QString& path, const std::vector<ZipEntry>& entries,
                    const QByteArray& password = {}) {
  QFile::remove(path);
  int code = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(za, nullptr);
  for (const ZipEntry& e : entries) {
    // libzip copies the data at close; the entries outlive the archive here.
    zip_source_t* src = zip_source_buffer(za, e.bytes.constData(), zip_uint64_t(e.bytes.size()), 0);
    const zip_int64_t i = zip_file_add(za, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(i, 0) << e.name.toStdString();
    if (e.symlink)
      zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                       zip_uint32_t(S_IFLNK | 0777) << 16);
    if (!password.isEmpty()) {
      ASSERT_EQ(
          zip_file_set_encryption(za, zip_uint64_t(i), ZIP_EM_TRAD_PKWARE, password.constData()),
          0);
    }
  }
  ASSERT_EQ(zip_close(za), 0);
}

// Member name -> bytes of an archive (encrypted members read with the password).
inline std::map<QString, QByteArray> readZip(const QString& path, const QByteArray& password = {}) {
  std::map<QString, QByteArray> out;
  int code = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
  if (!za) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_file_t* f = password.isEmpty()
                        ? zip_fopen_index(za, zip_uint64_t(i), 0)
                        : zip_fopen_index_encrypted(za, zip_uint64_t(i), 0, password.constData());
    QByteArray bytes;
    if (f) {
      char buffer[8192];
      zip_int64_t n;
      while ((n = zip_fread(f, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
      zip_fclose(f);
    }
    out[QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0))] = bytes;
  }
  zip_discard(za);
  return out;
}

inline QStringList zipNames(const QString& path) {
  QStringList names;
  for (const auto& [name, bytes] : readZip(path)) names << name;
  return names;
}

// Python from the system, or empty when there is none.
inline QString pythonProgram() {
  if (QFileInfo::exists("/usr/bin/python3")) return "/usr/bin/python3";
  return QStandardPaths::findExecutable("python3");
}

// Runs a Python script with arguments; its standard output (trimmed), or a null string when it
// failed.
inline QString runPython(const QString& script, const QStringList& args) {
  QProcess p;
  p.start(pythonProgram(), QStringList{"-c", script} + args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << p.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The sample table: names (one outside the ANSI code page), ages, scores and documents.
inline NewProjectDefinition sampleProject() {
  NewProjectDefinition definition;
  definition.fields = {{"NAME", "NVARCHAR", 20, 0, "Name of the person"},
                       {"AGE", "INTEGER", 4, 0, "Age"},
                       {"SCORE", "DOUBLE", 8, 2, ""},
                       {"TEXT", "BINARY", 10, 0, "Document"}};
  definition.fillCases = [](XbaseTable& t) {
    const int name = t.fieldIndexOrThrow(u"NAME"), age = t.fieldIndexOrThrow(u"AGE"),
              score = t.fieldIndexOrThrow(u"SCORE"), text = t.fieldIndexOrThrow(u"TEXT");
    const struct {
      const char* name;
      int age;
      double score;
      const char* text;
    } rows[] = {{"Ann", 31, 1.5, "First text"},
                {"Zo\xC3\xAB \xE2\x88\x91", 17, 2.25,
                 "Zweiter Text \xC3\xBC"
                 "ber"},
                {"Bob", 45, 0, "third"}};
    for (const auto& r : rows) {
      t.append();
      t.setString(name, QString::fromUtf8(r.name));
      t.setInteger(age, r.age);
      t.setFloat(score, r.score);
      t.setBytes(text, EncodeForRichEdit(QString::fromUtf8(r.text)));
      t.post();
    }
  };
  definition.caseDescriptor = "{NAME}";
  definition.description = "Sample\nproject";
  return definition;
}

// A private settings file and work folder for each test; hooks and stores reset.
class PackageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root = freshFolder("package");
    ProgramFolders& f = programFolders();
    f.ProgramIniFile = root + "/verbolex.ini";
    f.WorkFolder = root + "/work/VXDir_1/";
    f.WorkHLDTempFolder = f.WorkFolder + "HLD_Temp/";
    QDir().mkpath(f.WorkFolder);
    packageState().LockWait1 = 0;
    packageState().LockWait2 = 0;
    projectPackageHooks() = {};
    reportStores().hooks = {};
    reportStores().hooks.ShiftDown = [] { return false; };
    reportStores().hooks.TextWidth = [](const QString& text) { return int(text.size()) * 10; };
    programState().ProjectModified = false;
  }
  void TearDown() override {
    // Hooks may hold references to the test's locals, which are gone by now.
    projectPackageHooks() = {};
    reportStores().hooks = {};
    CloseThefile();
    reportStores().CloseSessionStore();
  }

  QString work() const { return programFolders().WorkFolder; }
  // Names of the files now in the work folder.
  QStringList workFiles() const {
    return QDir(work()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  QString makeSample(const QString& name = "sample.tprj") {
    const QString path = root + "/" + name;
    CreateProjectPackage(path, sampleProject());
    return path;
  }

  ScopedInteraction ui;
  QString root;
};

}  // namespace vx::test
