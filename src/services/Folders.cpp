/*
 * Works out the program's folders at start-up, creates this run's private work folder, moves older
 * shared data into place, fills gaps in user resources and holds the file and folder helpers used
 * for all of it. All results land in the single ProgramFolders object from programFolders(), which
 * later steps read. InitializeProgramServices sets the program, project, model and dictionary
 * folders, then calls InstallUserResources and SetUpUserFolders, which read those fields. It
 * finishes by building the argument list, either from the command line or from a one-shot launch
 * file. Work folders are named "VXDir_" plus a random id. One is deleted only after a check of its
 * name and of its owner.
 */
#include "services/Folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cerrno>

#include "platform/AnsiCodec.h"
#include "platform/Utf8.h"
#include "platform/Zip.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

constexpr Translator trFolders{"Folders"};

QString withSlash(const QString& folder) {
  // An empty folder stays empty, so withSlash("") + name is a bare relative name.
  if (folder.isEmpty() || folder.endsWith('/')) return folder;
  return folder + '/';
}

bool isDir(const QString& path) { return QFileInfo(path).isDir(); }

// The entry of `folder` named `name` in any letter case; empty when there is none.
QString findNoCase(const QString& folder, const QString& name) {
  const QString exact = withSlash(folder) + name;
  // The exact name is tried first; otherwise the first entry in listing order that matches without
  // regard to case wins.
  if (QFileInfo::exists(exact)) return exact;
  const QDir dir(folder);
  if (!dir.exists()) return {};
  for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return withSlash(folder) + entry;
  return {};
}

// A file of the program folder's "Resources" folder, found in any letter case.
QString programResource(const QString& name) {
  // The "Resources" folder itself is also matched in any letter case.
  const QString resources = findNoCase(programFolders().ProgramFolder, "Resources");
  if (resources.isEmpty()) return {};
  return findNoCase(resources, name);
}

void deleteNoCase(const QString& folder, const QString& name) {
  const QString path = findNoCase(folder, name);
  if (!path.isEmpty()) ForceDeleteFile(path);
}

// A real folder of ours: not a link, owned by this user (the base may be a
// shared temporary folder).
bool isOwnFolder(const QString& path) {
  struct stat st;
  // lstat doesn't follow links, so a link to a folder fails S_ISDIR and is refused. The owner is
  // compared with the effective user id.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// Only a folder that looks like one of our work folders may be deleted on
// the word of a settings value.
bool isWorkFolderPath(const QString& path) {
  QString p = path;
  while (p.endsWith('/')) p.chop(1);
  return QFileInfo(p).fileName().startsWith(QLatin1String("VXDir_")) && isOwnFolder(p);
}

// Creates base + "VXDir_" + random id, readable by this user only. The name is
// drawn again when it is taken.
QString createPrivateWorkFolder(const QString& base) {
  QDir().mkpath(base);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QString folder = base + "VXDir_" + RandomId8() + '/';
    // mkdir fails with EEXIST when the name is taken, and then a new id is drawn. Any other error
    // gives up at once, and so do 16 taken names; the caller gets an empty string. chopped(1)
    // drops the trailing slash.
    if (::mkdir(QFile::encodeName(folder.chopped(1)).constData(), 0700) == 0) return folder;
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace

ProgramFolders& programFolders() {
  static ProgramFolders folders;
  return folders;
}

// ---------------------------------------------------------------------------
// Files and folders

void ForceFolder(const QString& folder) {
  if (folder.isEmpty() || isDir(folder)) return;
  // When mkpath fails, a single-level mkdir is tried; any failure is left for callers to notice.
  if (!QDir().mkpath(folder)) QDir().mkdir(folder);
}

QString NormalizeFolder(const QString& folder) {
  if (folder.isEmpty()) return folder;
  QString out = folder;
  if (!out.endsWith('/')) out += '/';
  while (out.contains("//")) out.replace("//", "/");
  return out;
}

void ForceDeleteFile(const QString& file) {
  // A removal refused for lack of write permission is tried again after the owner write bit is
  // added; folders are not touched.
  if (!QFile::remove(file) && QFileInfo(file).isFile()) {
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteOwner);
    QFile::remove(file);
  }
}

void DeleteFilesAndFolder(const QString& folder) {
  const QDir dir(folder);
  if (!dir.exists()) return;
  for (const QFileInfo& entry :
       dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    // Links to folders are removed like files. Real subfolders stay, so the rmdir below fails
    // while any remain.
    if (entry.isDir() && !entry.isSymLink()) continue;  // a folder is no file
    ForceDeleteFile(entry.filePath());
  }
  // Lets the user interface process pending events between the file removals and the rmdir.
  interaction().processEvents();
  QDir().rmdir(folder);
}

void DeleteFolderTree(const QString& folder) {
  const QFileInfo info(folder);
  if (info.isSymLink()) {
    // withSlash then chopped(1) gives the path without a trailing slash, so the link itself goes
    // and not its target.
    QFile::remove(withSlash(folder).chopped(1));
    return;
  }
  const QDir dir(folder);
  if (!dir.exists()) return;
  for (const QFileInfo& entry :
       dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    // Depth first: each subfolder is emptied and removed before rmdir on the parent.
    if (entry.isDir() && !entry.isSymLink())
      DeleteFolderTree(entry.filePath());
    else
      ForceDeleteFile(entry.filePath());
  }
  interaction().processEvents();
  QDir().rmdir(folder);
}

void CopyFolderTree(const QString& source, const QString& target) {
  const QDir dir(source);
  if (!dir.exists()) return;
  ForceFolder(target);
  for (const QFileInfo& entry :
       dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    CopyFileReplace(entry.filePath(), withSlash(target) + entry.fileName());
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
    if (!entry.isSymLink())  // a link could lead back up and never end
      CopyFolderTree(entry.filePath(), withSlash(target) + entry.fileName());
}

void PurgeOldWorkFolders(const QString& parent, const QString& prefix, int days) {
  const QString base = withSlash(parent);
  const QDir dir(base);
  if (!dir.exists()) return;
  const QDateTime now = QDateTime::currentDateTime();
  for (const QFileInfo& entry :
       dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
    if (!entry.fileName().startsWith(prefix) || !isOwnFolder(entry.filePath())) continue;
    const QDateTime stamp = entry.lastModified();
    // The folder's own modification time is compared in seconds: days = 2 needs 172800 seconds or
    // more. A folder whose time can't be read is kept.
    if (!stamp.isValid() || stamp.secsTo(now) < qint64(days) * 86400) continue;
    const QString folder = withSlash(entry.filePath());
    // DeleteFilesAndFolder doesn't recurse, so the two known subfolders are emptied first. A
    // folder with anything deeper stays.
    DeleteFilesAndFolder(folder + "HLD_Temp/");
    DeleteFilesAndFolder(folder + "Scripts/");
    DeleteFilesAndFolder(folder);
  }
  QDir().rmdir(base);  // only when empty
}

bool CopyFileReplace(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QSaveFile out(target);
  // QSaveFile writes to a temporary file. Returning without commit() discards it, so a failed copy
  // leaves the target as it was.
  if (!out.open(QIODevice::WriteOnly)) return false;
  char buffer[64 * 1024];
  for (;;) {
    const qint64 n = in.read(buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) break;
    if (out.write(buffer, n) != n) return false;
  }
  return out.commit();
}

QString RandomId8() {
  QString id;
  id.reserve(8);
  for (int i = 0; i < 8; ++i)
    id.append(QLatin1Char(IdentifierAlphabet[QRandomGenerator::system()->bounded(62)]));
  return id;
}

bool UnzipToWorkFolder(const QString& archive, const QString& mask, QStringList& list) {
  if (!QFileInfo::exists(archive) || ZipFileCount(archive) <= 0) return false;
  const QString folder = programFolders().WorkFolder;
  // The extraction result isn't checked. The list is read from whatever file matching the mask is
  // in the work folder afterwards.
  ExtractZip(archive, folder, mask, ZipOverwrite::Always, false);
  list.clear();
  QDir dir(folder);
  dir.setNameFilters({mask});
  const QStringList found = dir.entryList(QDir::Files, QDir::Name);
  if (!found.isEmpty()) {
    // With several matches, the first in name order is read.
    QFile file(withSlash(folder) + found.first());
    if (file.open(QIODevice::ReadOnly)) {
      QByteArray bytes = file.readAll();
      // Three leading marker bytes are dropped so they don't begin the first line.
      if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
      QString text = QString::fromUtf8(bytes);
      text.replace("\r\n", "\n");
      list = text.split('\n');
      // "a\r\nb\r\n" gives ["a", "b"]: the empty entry after the final line end is dropped.
      // Missing or unreadable files still return true, with an empty list.
      if (!list.isEmpty() && list.last().isEmpty()) list.removeLast();
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Versions

QString FormatVersionText(int major, int minor, int release) {
  // (3, 1, 2) gives "3.1.2", while (3, 1, 0) gives "3.1".
  if (release != 0) return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release);
  return QStringLiteral("%1.%2").arg(major).arg(minor);
}

QString GetVersionText() {
  const QStringList parts = QCoreApplication::applicationVersion().split('.', Qt::SkipEmptyParts);
  if (parts.isEmpty()) return {};
  const auto part = [&parts](int i) { return i < parts.size() ? parts[i].toInt() : 0; };
  programFolders().BuildNumber = part(3);
  return FormatVersionText(part(0), part(1), part(2));
}

double FileVersionNumber(const QString& file) {
  const QFileInfo info(file);
  if (!info.exists()) return 0;
  // Only the program itself carries version information on this platform.
  if (info.canonicalFilePath() !=
      QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
    return 0;
  const QStringList parts = QCoreApplication::applicationVersion().split('.', Qt::SkipEmptyParts);
  if (parts.isEmpty()) return 0;
  const auto part = [&parts](int i) { return i < parts.size() ? parts[i].toInt() : 0; };
  // "2.4.5" gives 20 + 4 + 0.05 = 24.05.
  return part(0) * 10.0 + part(1) + part(2) / 100.0;
}

QString ReadInfoLink() {
  QFile file(programFolders().ProgramFolder + "info.lnk");
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray line = file.readLine();
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  return Utf8ToWide(line);
}

// ---------------------------------------------------------------------------
// Start-up

void InitializeProgramServices(const QStringList& arguments) {
  ProgramFolders& f = programFolders();
  try {
    f.CommandLine = arguments;
    f.PublicMakerFolder = GetPublicDir() + "/Tarnwick Research/";
    f.ProgramFolder =
        withSlash(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                               : QFileInfo(arguments.value(0)).absolutePath());
    // Fills the folder fields that InstallUserResources and SetUpUserFolders read, so they must be
    // set before those calls.
    DebugMode() = DebugModeActive();

    const QString documents = GetPersonalDir();
    f.ProjectsFolder = documents + "/My Tarnwick Research Projects/";
    f.AIScriptsFolder = f.ProjectsFolder + "AI Scripts/";
    // Models are looked for first under the projects folder, then under the program folder, and
    // otherwise the program folder itself serves.
    if (isDir(f.ProjectsFolder + "Models"))
      f.ModelsFolder = f.ProjectsFolder + "Models/";
    else if (isDir(f.ProgramFolder + "Models"))
      f.ModelsFolder = f.ProgramFolder + "Models/";
    else
      f.ModelsFolder = f.ProgramFolder;
    f.DictionariesFolder = f.ProjectsFolder + "Dictionaries/";
    // The older "Dict" folder is renamed only when the new name doesn't exist yet.
    if (!isDir(f.DictionariesFolder) && isDir(f.ProjectsFolder + "Dict"))
      QDir().rename(f.ProjectsFolder + "Dict", f.ProjectsFolder + "Dictionaries");
  // The model list reads this folder; a new user has no models yet, not a broken install.
  ForceFolder(f.DictionariesFolder);

    InstallUserResources();
    f.ProgramProofFolder = f.ProgramFolder + "Proof/";
    SetUpUserFolders();

    // given excludes entry 0. ["prog", "a", "b"] gives 2, so ArgList is all three and ArgCount 2,
    // the index of the last entry. One argument and no launch file leave ArgList empty and
    // ArgCount 0.
    const int given = static_cast<int>(arguments.size()) - 1;
    f.ArgList.clear();
    f.ArgCount = 0;
    if (given < 2 && QFileInfo::exists(f.ProgramFolder + "stata.cfg")) {
      ReadStataLaunchFile();
    } else if (given >= 2) {
      f.ArgList = arguments;
      f.ArgCount = given;
    }
    f.ProgramBaseName = QFileInfo(arguments.value(0)).completeBaseName();
    f.SharedScriptsFolder = f.PublicMakerFolder + "Scripts/";
    ForceFolder(f.SharedScriptsFolder);
    f.AILogFile = f.PublicMakerFolder + "AI.Log";
  } catch (const std::exception& e) {
    interaction().showPlainMessage("Error " + QString::fromLocal8Bit(e.what()));
  }
}

void SetUpUserFolders() {
  ProgramFolders& f = programFolders();
  f.AppDataFolder = GetAppDataDir();
  f.UserFolder = f.AppDataFolder + "/Tarnwick Research/";
  ForceFolder(f.UserFolder);
  // Only the file name is kept and put under UserFolder, so calling this again gives the same
  // path.
  f.ProgramIniFile = f.UserFolder + QFileInfo(f.ProgramIniFile).fileName();
  f.MakerIniFile = f.UserFolder + "tarnwick.ini";
  f.PlaceMarksFolder = f.UserFolder + "PlaceMarks/";
  // No archive member expands past this many megabytes (0 or missing: the built-in limit).
  if (const int megabytes = ReadIniInteger("OPTIONS", "Max extracted size", 0); megabytes > 0)
    zipLimits().maxMemberSize = qint64(megabytes) << 20;

  f.BaseWorkFolder = f.DefaultBaseWorkFolder = GetWorkFolder();
  // The chosen temporary folder is used only when "Default temporary" is exactly "0" and that
  // folder exists.
  if (ReadIniString("OPTIONS", "Default temporary", QString()) == QLatin1String("0")) {
    const QString chosen = ReadIniString("OPTIONS", "Temporary folder", QString());
    if (!chosen.isEmpty() && isDir(chosen)) f.BaseWorkFolder = NormalizeFolder(chosen);
  }

  const QString first = f.CommandLine.value(1);
  // The file name is compared in lower case. The data file's folder becomes the work folder, with
  // no purge and no new folder.
  if (!first.isEmpty() && QFileInfo(first).fileName().toLower() == QLatin1String("vxproj.dbf")) {
    // The sibling program's exchange copy: its folder serves, untouched.
    f.WorkFolder = withSlash(QFileInfo(first).absolutePath());
    f.WorkFolderIsDataFolder = true;
  } else {
    f.WorkFolderIsDataFolder = false;
    try {
      // Failures while purging old work folders are ignored.
      PurgeOldWorkFolders(f.BaseWorkFolder, "VXDir_", 2);
    } catch (...) {
    }
    try {
      f.PreviousWorkFolder = ReadIniString("VERBOLEX", "TEMPPATH", QString());
      // The folder recorded by the last run is deleted only if it passes the name and owner check.
      if (!f.PreviousWorkFolder.isEmpty() && isWorkFolderPath(f.PreviousWorkFolder))
        DeleteFolderTree(f.PreviousWorkFolder);
      f.WorkFolder = createPrivateWorkFolder(f.BaseWorkFolder);
      if (f.WorkFolder.isEmpty()) {
        // WorkFolder keeps a path that doesn't exist, so the message names it. The thrown error is
        // caught just below, so TEMPPATH isn't written. At the end, isDir keeps HLD_Temp from
        // being created.
        f.WorkFolder = f.BaseWorkFolder + "VXDir_" + RandomId8() + '/';
        throw std::runtime_error("work folder");
      }
      WriteIniString("VERBOLEX", "TEMPPATH", f.WorkFolder);
    } catch (...) {
      ShowMessageText(f.WorkFolder + trFolders(" cannot be created!"));
    }
  }

  const QString python = f.DefaultBaseWorkFolder + "TW-LB-Python/";
  // The Python folder is removed when it lacks the expected virtual-environment subfolder.
  if (isDir(python) && !isDir(python + "venv_3.7.10_64")) {
    interaction().showPlainMessage(trFolders(
        "Existing Verbolex copy of Python will be removed. Version 3.7.10 will be installed "
        "instead"));
    DeleteFolderTree(python);
  }

  f.LegacySharedFolder = GetCommonAppDataDir() + "/Tarnwick Research/";
  f.PublicMakerFolder = GetPublicDir() + "/Tarnwick Research/";
  // Migration happens only when the old shared folder exists and the public one doesn't.
  // Placemarks go to the user's folder first, then the whole old tree is copied to the public
  // folder.
  if (f.LegacySharedFolder != f.PublicMakerFolder && isDir(f.LegacySharedFolder) &&
      !isDir(f.PublicMakerFolder)) {
    ForceFolder(f.PublicMakerFolder);
    ForceFolder(f.PlaceMarksFolder);
    CopyFolderTree(f.LegacySharedFolder + "Placemarks/", f.PlaceMarksFolder);
    CopyFolderTree(f.LegacySharedFolder, f.PublicMakerFolder);
  }
  ForceFolder(f.PublicMakerFolder);

  const QString autocorrect = findNoCase(f.PublicMakerFolder, "Autocorrect.usr");
  // Moved, not copied, and only when the user folder has none.
  if (!autocorrect.isEmpty() && !QFileInfo::exists(f.UserFolder + "Autocorrect.usr"))
    QFile::rename(autocorrect, f.UserFolder + "Autocorrect.usr");

  // The public copy is preferred. The packed resource is used only when neither folder exists.
  if (isDir(f.PublicMakerFolder + "PlaceMarks") && !isDir(f.PlaceMarksFolder))
    CopyFolderTree(f.PublicMakerFolder + "PlaceMarks/", f.PlaceMarksFolder);
  else if (!isDir(f.PlaceMarksFolder))
    UnzipResource(programResource("PlaceMarks.zip"), f.PlaceMarksFolder, QString());

  InstallGisResources();

  f.LetterSet.reset();
  for (int code = 32; code < 256; ++code)
    if (QChar(ansiToUnicode(static_cast<unsigned char>(code))).isLetter()) f.LetterSet.set(code);
  f.ExtraCharSet.reset();

  const QString thesaurus = f.ProgramFolder + "Proof/Roget.adt";
  f.ThesaurusAvailable = QFileInfo::exists(thesaurus);
  f.ThesaurusFile = f.ThesaurusAvailable ? thesaurus : QString();

  f.SharedProofFolder = f.PublicMakerFolder + "Proof/";
  ForceFolder(f.SharedProofFolder);

  f.WorkHLDTempFolder = f.WorkFolder + "HLD_Temp/";
  f.SharedDataFolder = f.PublicMakerFolder;
  // Created only when the work folder really exists.
  if (!f.WorkFolder.isEmpty() && isDir(f.WorkFolder)) ForceFolder(f.WorkHLDTempFolder);
}

void InstallUserResources() {
  ProgramFolders& f = programFolders();
  // Without a per-user data folder, the program folder serves as the user folder and nothing is
  // installed.
  if (f.AppDataFolder.isEmpty()) {
    f.UserFolder = f.ProgramFolder;
    return;
  }
  f.UserFolder = f.AppDataFolder + "/Tarnwick Research/";
  if (isDir(f.UserFolder))
    deleteNoCase(f.ModelsFolder, "23 languages.vclas");
  else
    ForceFolder(f.UserFolder);
  deleteNoCase(f.ModelsFolder, "69 languages.vclas");

  // Four marker files and folders show that the sample data is in place; any one missing triggers
  // the extraction.
  const bool present = !findNoCase(f.ModelsFolder, "64 Languages.vclas").isEmpty() &&
                       isDir(f.AIScriptsFolder) &&
                       !findNoCase(f.DictionariesFolder, "Amharic.stop").isEmpty() &&
                       !findNoCase(f.AIScriptsFolder, "CDA - Problem Framing.aiscrt").isEmpty();

  for (const char* obsolete : {"Japanse.stop", "Japanese-1.stop", "Japanese-2.stop",
                               "Chinese2.stop", "Marati.stop", "Albenian.stop"})
    deleteNoCase(f.DictionariesFolder, obsolete);

  const bool settingsMissing = !QFileInfo::exists(f.ProgramIniFile);
  if (present && !settingsMissing) return;
  // Sample data and the default settings fill gaps only: a file the user has
  // is never replaced.
  const QString archive = programResource("Verbolex Data.ZIP");
  if (!archive.isEmpty())
    ExtractZip(archive, f.ProjectsFolder, QString(), ZipOverwrite::Never, true);
  const QString defaults = findNoCase(f.ProgramFolder, QFileInfo(f.ProgramIniFile).fileName());
  // Copied only when the settings path is absolute, which holds once SetUpUserFolders has put it
  // under the user folder.
  if (settingsMissing && !defaults.isEmpty() && QFileInfo(f.ProgramIniFile).isAbsolute())
    CopyFileReplace(defaults, f.ProgramIniFile);
}

void InstallGisResources() {
  ProgramFolders& f = programFolders();
  f.GISFolder = f.UserFolder + "GIS/";
  for (const char* old :
       {"Geoserver TMS.ttkwp", "Geoserver WMTS.ttkwp", "MapQuest Open Aerial Tiles.ttkwp",
        "MapQuest OpenStreetMap Tiles.ttkwp", "OpenStreetMap WMTS.ttkwp"})
    deleteNoCase(f.GISFolder, old);
  const QString archive = programResource("GIS.zip");
  // Extracted only while the marker file is missing from the GIS folder.
  if (!archive.isEmpty() && findNoCase(f.GISFolder, "Wikimedia.ttkwp").isEmpty()) {
    ForceFolder(f.GISFolder);
    UnzipResource(archive, f.UserFolder, QString());
  }
}

void ReadStataLaunchFile() {
  ProgramFolders& f = programFolders();
  const QString launch = f.ProgramFolder + "stata.cfg";
  QFile file(launch);
  if (!file.open(QIODevice::ReadOnly)) return;
  QByteArray bytes = file.readLine();
  file.close();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  while (bytes.endsWith('\n') || bytes.endsWith('\r')) bytes.chop(1);
  QString line = Utf8ToWide(bytes);
  const qsizetype p = line.toLower().indexOf(".dta");
  if (p < 0) return;
  // For "x.dta a b", dataFile is "x.dta". mid(p + 5) skips the one separator after ".dta", and the
  // remaining fields become ["a", "b"], so ArgCount is 3. With nothing after the name, fields
  // holds one empty entry.
  const QString dataFile = line.left(p + 4);
  QString rest = line.mid(p + 5);
  rest.replace(' ', '\t');
  const QStringList fields = rest.split('\t');
  f.ArgCount = static_cast<int>(fields.size()) + 1;
  f.ArgList =
      QStringList{f.CommandLine.value(0, QCoreApplication::applicationFilePath()), dataFile};
  f.ArgList += fields;
  // Deleted after reading, so the file serves a single launch. A file without ".dta" returns above
  // and stays.
  ForceDeleteFile(launch);
}

void RemoveWorkFolder() {
  const ProgramFolders& f = programFolders();
  if (f.WorkFolder.isEmpty()) return;
  if (f.WorkFolderIsDataFolder) {
    // The folder belongs to the sibling program: only what this run made goes.
    DeleteFolderTree(f.WorkFolder + "Scripts/");
    DeleteFolderTree(f.WorkFolder + "HLD_Temp/");
    return;
  }
  // A work folder that fails the name and owner check is left in place.
  if (isWorkFolderPath(f.WorkFolder)) DeleteFolderTree(f.WorkFolder);
}

}  // namespace vx
