/*
 * Opens, saves and creates project packages, which are zip archives whose members are unpacked
 * into the run's work folder and edited there as loose files. Opening extracts through a staging
 * folder, points the data module at the extracted table and options file, handles log-on and
 * records each work file's time and size. Saving closes the table and report store, packs only the
 * files changed since that record (or all of them for Save as and new projects), verifies the
 * archive and renames it over the old package, then reopens the data. `packageState()`,
 * `projectState()`, the data module and the optional hooks in `projectPackageHooks()` are shared
 * by every entry point. The recent-project and recent-model lists are kept in the program's ini
 * file.
 */
#include "data/ProjectPackage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <zip.h>

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "data/CaseDescriptor.h"
#include "data/CaseFilter.h"
#include "data/DataModule.h"
#include "data/ProjectOptions.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/AnsiCodec.h"
#include "platform/Dbf.h"
#include "platform/IniFile.h"
#include "platform/XbaseExpr.h"
#include "platform/Zip.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "services/TableChores.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

const QString kStem = QStringLiteral("HLDProj");

template <class F, class... A>
void callHook(const F& hook, A&&... args) {
  // A hook that was never assigned is skipped, so callers need not test each optional hook
  // themselves.
  if (hook) hook(std::forward<A>(args)...);
}
const QString kLockedMessage =
    QStringLiteral("The project is currently being used by another user or application!");

// Every work-file path is built by appending a bare file name to this, so the trailing slash is
// added here. An unset folder throws rather than letting files land relative to the current
// directory.
QString workFolder() {
  QString folder = programFolders().WorkFolder;
  if (folder.isEmpty()) throw std::runtime_error("The work folder of this run is not set");
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

// Only the last dot of the file name counts, and the result is lower-cased: "a/b.Tar.GZ" gives
// ".gz", a name with no dot gives an empty string, and ".bashrc" gives ".bashrc".
QString lowerSuffix(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot).toLower();
}

bool isLegacyName(const QString& path) { return lowerSuffix(path) == QLatin1String(".tpj"); }

// The file of that name in the folder in whatever letter case it exists; empty when none does.
QString findNoCase(const QString& folder, const QString& name) {
  // The exact spelling is tried first, which avoids listing the folder in the common case.
  // Otherwise the first case-insensitive match in the listing's order is returned.
  const QDir dir(folder);
  if (dir.exists(name)) return dir.filePath(name);
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return {};
}

// Deletes every file of the folder whose name is one of `names` in any letter case.
void deleteNoCase(const QString& folder, const QStringList& names) {
  // Names are compared upper-cased, so "hldproj.dbf" in `names` also removes "HLDProj.DBF" and
  // "HLDPROJ.dbf" when both exist.
  std::set<QString> wanted;
  for (const QString& n : names) wanted.insert(n.toUpper());
  const QDir dir(folder);
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (wanted.count(entry.toUpper())) ForceDeleteFile(dir.filePath(entry));
}

// Waits while still letting the user interface handle events. Each sleep lasts between 1 and 20 ms
// and never runs much past the deadline; zero or negative waits return at once.
void waitProcessing(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) {
    interaction().processEvents();
    QThread::msleep(std::min<qint64>(20, std::max<qint64>(1, milliseconds - clock.elapsed())));
  }
}

// Progress of the archiver: at most one display per 0.25 s.
class ArchiveProgress {
 public:
  // The first call always shows, because the clock is not yet valid. A call at 100 % shows nothing
  // but still restarts the clock, so the next update within 0.25 s is skipped too.
  void show(double percent) {
    if (clock_.isValid() && clock_.elapsed() < 250) return;
    clock_.start();
    if (percent < 100) interaction().showProgress(packageState().StatusText, false, percent);
  }

 private:
  QElapsedTimer clock_;
};

// --- Reading packages ----------------------------------------------------------------------------

struct ArchiveCloser {
  // zip_discard frees the handle without writing pending changes, which is right for archives
  // opened only for reading.
  void operator()(zip_t* za) const { zip_discard(za); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

// Gives the extracted files the modification times stored in the archive, so that only files
// changed after opening count as changed when the package is saved.
void restoreMemberTimes(const QString& archive, const QString& folder) {
  // When the archive cannot be opened, the extracted files keep their extraction times, and
  // changedSinceOpening then counts them all as changed.
  int code = 0;
  ArchivePtr za(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code));
  if (!za) return;
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_MTIME) ||
        !(st.valid & ZIP_STAT_NAME))
      continue;
    // Only the last path component is used, with backslashes treated as separators, so
    // "sub\\HLDProj.DBF" is matched against "HLDProj.DBF" in the folder. Files not found there,
    // and entries with an empty last component (folders), are skipped.
    const QString name = QString::fromUtf8(st.name).replace(u'\\', u'/').section(u'/', -1);
    if (name.isEmpty()) continue;
    QFile file(QDir(folder).filePath(name));
    // The file is opened read-write because setting its modification time needs an open handle.
    if (file.exists() && file.open(QIODevice::ReadWrite))
      file.setFileTime(QDateTime::fromSecsSinceEpoch(st.mtime), QFileDevice::FileModificationTime);
  }
}

// Extracts every member of the package into `target` under the program's spellings. Members
// are first written to a private folder and checked; on any fault nothing reaches `target` and
// the reason is returned. `required` names a member that must be present (empty: none).
QString extractPackage(const QString& package, const QString& target, const QString& required) {
  // The staging folder is emptied first so leftovers from an earlier extraction cannot be mistaken
  // for members. `cleanup` removes it on every return, successful or not.
  const QString stage = workFolder() + QStringLiteral("HLD_Open/");
  DeleteFolderTree(stage);
  ForceFolder(stage);
  struct Cleanup {
    QString folder;
    ~Cleanup() { DeleteFolderTree(folder); }
  } cleanup{stage};

  // Only legacy (".tpj") packages are encrypted; an empty password is passed for the current
  // format.
  const QByteArray password =
      isLegacyName(package) ? LegacyPackagePassword().toUtf8() : QByteArray();
  ArchiveProgress progress;
  const ZipExtractResult result =
      ExtractZip(package, stage, QStringLiteral("*.*"), ZipOverwrite::Always, false, password,
                 [&](const QString&, double percent) { progress.show(percent); });
  const QString name = QDir::toNativeSeparators(package);
  if (!result.error.isEmpty())
    return QStringLiteral("The project package %1 cannot be read: %2").arg(name, result.error);
  if (!result.refused.isEmpty())
    return QStringLiteral(
               "The project package %1 is damaged, protected by another password or holds "
               "members that cannot be extracted safely: %2")
        .arg(name, result.refused.join(QStringLiteral(", ")));
  // Times are restored while the files still carry the names they have in the archive, before
  // being renamed to work spellings below.
  restoreMemberTimes(package, stage);

  // One spelling per member; index files are rebuilt when the table opens.
  const QDir dir(stage);
  QStringList files;
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
    const QString upper = entry.toUpper();
    if (upper.endsWith(QLatin1String(".CDX")) || upper.endsWith(QLatin1String(".IDX"))) {
      QFile::remove(dir.filePath(entry));
      continue;
    }
    // An unknown member keeps its name. A known one is renamed, for example "hldproj.dbf" to
    // "HLDProj.dbf", after any file already holding that spelling is removed, so the last of
    // several case variants in the listing wins.
    const QString fixed = WorkFileNameOf(entry);
    if (fixed != entry) {
      QFile::remove(dir.filePath(fixed));
      if (!QFile::rename(dir.filePath(entry), dir.filePath(fixed)))
        return QStringLiteral("%1 cannot be extracted").arg(entry);
    }
    files << fixed;
  }
  // The required member is looked up case-insensitively, after renaming, so a package storing
  // "hldproj.dbf" still satisfies "HLDProj.dbf".
  if (!required.isEmpty() && findNoCase(stage, required).isEmpty())
    return required + QStringLiteral(" not found!") + QStringLiteral("\r\n") +
           QStringLiteral("The project package %1 is damaged.").arg(name);

  ForceFolder(target);
  for (const QString& file : files) {
    const QString destination = QDir(target).filePath(file);
    QFile::remove(destination);
    // Rename is tried first; the copy fallback covers a work folder on another file system, where
    // a rename fails.
    if (!QFile::rename(dir.filePath(file), destination) &&
        !CopyFileReplace(dir.filePath(file), destination))
      return QStringLiteral("%1 cannot be written to %2")
          .arg(file, QDir::toNativeSeparators(target));
  }
  return {};
}

// --- Writing packages ----------------------------------------------------------------------------

struct MemberFile {
  // `size` is taken when the file is listed and is compared with the stored size after writing, so
  // a file that grows or shrinks in between is reported missing.
  QString path;    // file to store
  QString member;  // name in the package
  qint64 size = 0;
};

struct PackageWrite {
  // `written` becomes true only after the rename over the package succeeded. A non-empty `missing`
  // means the archive was checked but not installed, and `error` describes any other failure.
  bool written = false;
  QStringList missing;  // members the new archive lacks
  QString error;
};

// Writes `package` through a temporary file in its folder: a copy of the existing package (when
// `update`) receives the files, replacing members of the same name in any case; the copy is
// checked and renamed over the package only when every file is in it. `level` -1 stores.
// A save that was killed leaves its temporary package (and libzip's own temporary beside it)
// in the package's folder; the next save of the same package clears them away.
void removeStaleTemporaries(const QFileInfo& package) {
  // Package "a.tprj" gives prefix ".a.tprj.", so names such as ".a.tprj.Ab12Cd34.tmp" and
  // ".a.tprj.Ab12Cd34.tmp.Xy9Z" are removed. Any other file in the folder is left alone because
  // both the prefix and the pattern must match.
  const QString prefix = QLatin1Char('.') + package.fileName() + QLatin1Char('.');
  static const QRegularExpression pattern(
      QStringLiteral("^[A-Za-z0-9]{8}\\.tmp(\\.[A-Za-z0-9]+)?$"));
  const QDir folder(package.absolutePath());
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (!name.startsWith(prefix) || !pattern.match(name.mid(prefix.size())).hasMatch()) continue;
    QFile::remove(folder.filePath(name));
  }
}

PackageWrite writePackage(const QString& package, const std::vector<MemberFile>& files, bool update,
                          int level, bool legacy, const std::function<void()>& beforeRename = {}) {
  PackageWrite out;
  const QFileInfo info(package);
  removeStaleTemporaries(info);
  // The temporary file sits in the package's own folder, so the final std::rename stays on one
  // file system. Its name starts with the prefix that removeStaleTemporaries looks for.
  const QString temp =
      info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.' + RandomId8() + ".tmp";
  struct TempRemover {
    QString path;
    ~TempRemover() {
      if (!path.isEmpty()) QFile::remove(path);
    }
  } remover{temp};

  // With `update` an existing package is copied so its untouched members carry over. Otherwise, or
  // when no package exists yet, ZIP_CREATE starts an empty archive.
  if (update && info.exists() && !QFile::copy(package, temp)) {
    out.error = QStringLiteral("%1 cannot be copied").arg(QDir::toNativeSeparators(package));
    return out;
  }
  int code = 0;
  zip_t* za = zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE, &code);
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    out.error =
        QStringLiteral("%1 cannot be read: %2")
            .arg(QDir::toNativeSeparators(package), QString::fromUtf8(zip_error_strerror(&ze)));
    zip_error_fini(&ze);
    return out;
  }
  ArchiveProgress progress;
  // The callback receives `&progress` as its state; the archive is closed or discarded before
  // `progress` goes out of scope.
  zip_register_progress_callback_with_state(
      za, 0.01,
      [](zip_t*, double fraction, void* state) {
        static_cast<ArchiveProgress*>(state)->show(100.0 * fraction);
      },
      nullptr, &progress);
  const QByteArray password = LegacyPackagePassword().toUtf8();
  // zip_discard drops every change and frees the handle, so after this lambda `za` must not be
  // used again. The temporary file is then removed by `remover`.
  auto failArchive = [&](const QString& why) {
    out.error = why + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(za));
    zip_discard(za);
    return out;
  };
  for (const MemberFile& file : files) {
    const QByteArray member = file.member.toUtf8();
    zip_source_t* src = zip_source_file(za, QFile::encodeName(file.path).constData(), 0, -1);
    if (!src) return failArchive(file.member);
    // The lookup ignores case, so a stored "hldproj.dbf" is replaced instead of being joined by a
    // second "HLDProj.DBF".
    zip_int64_t index = zip_name_locate(za, member.constData(), ZIP_FL_NOCASE);
    if (index >= 0) {
      if (zip_file_replace(za, zip_uint64_t(index), src, ZIP_FL_ENC_UTF_8) != 0) {
        // libzip takes ownership of a source only when the call succeeds, so the source is freed
        // here on failure.
        zip_source_free(src);
        return failArchive(file.member);
      }
      // After a case-insensitive replace the member is renamed to the exact requested spelling,
      // because the read-back check below looks members up case-sensitively.
      const char* stored = zip_get_name(za, zip_uint64_t(index), 0);
      if (stored && QByteArray(stored) != member &&
          zip_file_rename(za, zip_uint64_t(index), member.constData(), ZIP_FL_ENC_UTF_8) != 0)
        return failArchive(file.member);
    } else {
      index = zip_file_add(za, member.constData(), src, ZIP_FL_ENC_UTF_8);
      if (index < 0) {
        zip_source_free(src);
        return failArchive(file.member);
      }
    }
    const auto i = zip_uint64_t(index);
    // Level -1 stores uncompressed with level 0; any other level deflates at that level. Only
    // members written here get their encryption set; members carried over from the copied package
    // keep theirs.
    if (zip_set_file_compression(za, i, level < 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 zip_uint32_t(std::max(level, 0))) != 0 ||
        zip_file_set_encryption(za, i, legacy ? ZIP_EM_TRAD_PKWARE : ZIP_EM_NONE,
                                legacy ? password.constData() : nullptr) != 0)
      return failArchive(file.member);
  }
  // zip_close is where libzip actually writes the archive; when it fails the handle stays open,
  // and failArchive discards it.
  if (zip_close(za) != 0) return failArchive(QStringLiteral("The package cannot be written"));

  // Every file stored, at its size, before the old package goes.
  ArchivePtr check(
      zip_open(QFile::encodeName(temp).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!check) {
    out.error = QStringLiteral("The new package cannot be read back");
    return out;
  }
  // Each member is checked by exact name and uncompressed size. For example, a 4096-byte
  // "HLDProj.DBF" stored at 4000 bytes is listed as missing, and the old package stays in place.
  for (const MemberFile& file : files) {
    zip_stat_t st;
    const zip_int64_t index = zip_name_locate(check.get(), file.member.toUtf8().constData(), 0);
    if (index < 0 || zip_stat_index(check.get(), zip_uint64_t(index), 0, &st) != 0 ||
        qint64(st.size) != file.size)
      out.missing << file.member;
  }
  check.reset();
  if (!out.missing.isEmpty()) return out;
  // On disk before it takes the package's name, so that a crash leaves one whole package.
  if (const int fd = ::open(QFile::encodeName(temp).constData(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  // Runs after the new archive is complete and flushed but before it takes the package name;
  // packFolder uses this to move the old package aside.
  if (beforeRename) beforeRename();
  if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(package).constData()) !=
      0) {
    out.error = QStringLiteral("%1 cannot be replaced").arg(QDir::toNativeSeparators(package));
    return out;
  }
  // Clearing the path stops `remover` from deleting what is now the package itself.
  remover.path.clear();
  out.written = true;
  return out;
}

QString joinMemberNames(const QStringList& names) {
  QStringList quoted;
  // Names with a space are quoted, so {"a b", "c"} gives "\"a b\", c".
  for (const QString& n : names) quoted << (n.contains(u' ') ? u'"' + n + u'"' : n);
  return quoted.join(QStringLiteral(", "));
}

QString withPackageExtension(const QString& name) {
  // ".tprj" and ".tpj" names are kept as they are; any other name is passed through ChangeFileExt
  // with ".tprj".
  return IsProjectPackage(name) ? name : ChangeFileExt(name, QStringLiteral(".tprj"));
}

// Modification times and sizes of the work files when the project was opened or saved.
struct FileStamp {
  QDateTime modified;
  qint64 size = 0;
};
// Keyed by work-file name, as in PackageMembers(). Filled by markProjectOpened and read by
// changedSinceOpening.
std::map<QString, FileStamp>& openedStamps() {
  static std::map<QString, FileStamp> stamps;
  return stamps;
}

void markProjectOpened() {
  // Runs after opening and after each successful save, so "changed" always means changed since the
  // last time the package was in step with the work files.
  packageState().ProjectOpenedAt = QDateTime::currentDateTime();
  auto& stamps = openedStamps();
  stamps.clear();
  QString folder;
  try {
    // Without a work folder no stamps are kept, and every file then counts as changed at the next
    // save.
    folder = workFolder();
  } catch (...) {
    return;
  }
  for (const PackageMember& m : PackageMembers()) {
    const QFileInfo info(folder + m.workFile);
    if (info.exists()) stamps[m.workFile] = {info.lastModified(), info.size()};
  }
}

// A file changed after opening: newer than the opening, or not as it was then (a write within
// the file system's clock tick of the opening still counts).
bool changedSinceOpening(const QFileInfo& info, const QString& workFile) {
  // A file with no stamp, for example one created after opening, counts as changed. So does one
  // whose time or size differs from its stamp even though its time is not later than the opening.
  if (info.lastModified() > packageState().ProjectOpenedAt) return true;
  const auto& stamps = openedStamps();
  const auto it = stamps.find(workFile);
  return it == stamps.end() || it->second.modified != info.lastModified() ||
         it->second.size != info.size();
}

void writeOptionsValue(const QString& section, const QString& key, const QString& value) {
  try {
    // Options are written best effort: with no options file nothing happens, and any exception is
    // swallowed.
    if (OptionsFileName().isEmpty()) return;
    TIniFile options(OptionsFileName());
    WriteIniUtf8String(options, section, key, value);
  } catch (...) {
  }
}

// The case filter of the open project: its state, then whoever shows it.
void setCaseFilter(const QString& expression, const QString& condition, const QString& sort) {
  CaseFilterState& filter = caseFilter();
  filter.FilterExpression = expression;
  filter.FilterCondition = condition;
  filter.SortVariable = sort;
  // Marks the lists derived from the filter as stale, so whatever uses them rebuilds them from the
  // new expression.
  filter.FilterListsStale = true;
  callHook(projectPackageHooks().SetCaseFilter, expression, condition, sort);
}

void clearProjectNames() {
  ProjectState& st = projectState();
  st.DataFileName.clear();
  st.ProjectFileName.clear();
  // The options file name is cleared through its reference, so later writeOptionsValue calls do
  // nothing until a project opens again.
  OptionsFileName().clear();
}

}  // namespace

// --- Members and state -------------------------------------------------------------------------

const std::vector<PackageMember>& PackageMembers() {
  // Each entry pairs the spelling used inside the package with the spelling used in the work
  // folder. The table is built once, on first call.
  static const std::vector<PackageMember> members = [] {
    std::vector<PackageMember> m;
    auto add = [&](const char* member, const char* work) {
      m.push_back({QString::fromLatin1(member), QString::fromLatin1(work)});
    };
    add("HLDProj.DBF", "HLDProj.dbf");
    add("HLDProj.FPT", "HLDProj.fpt");
    add("HLDProj.STR", "HLDProj.STR");
    add("HLDProj.VLB", "HLDProj.VLB");
    add("HLDProj.VPJ", "HLDProj.vpj");
    add("HLDProj.OPT", "HLDProj.OPT");
    add("HLDProj.SET", "HLDProj.SET");
    add("HLDProj.QRY", "HLDProj.QRY");
    add("HLDProj.QCB", "HLDProj.QCB");
    add("HLDProj.SUP", "HLDProj.sup");
    add("HLDProj.vpj.bak", "HLDProj.vpj.bak");
    add("HLDProj.vlb.bak", "HLDProj.vlb.bak");
    add("HLDProj.str.bak", "HLDProj.str.bak");
    return m;
  }();
  return members;
}

// Matching ignores case, so "HLDPROJ.DBF" gives "HLDProj.dbf". A name not in the table comes back
// unchanged.
QString WorkFileNameOf(const QString& memberName) {
  for (const PackageMember& m : PackageMembers())
    if (m.member.compare(memberName, Qt::CaseInsensitive) == 0) return m.workFile;
  return memberName;
}

namespace {

// Unlike WorkFileNameOf this matches case-sensitively, so callers must pass the package spelling
// exactly as listed, for example "HLDProj.vpj.bak"; any other name throws.
const PackageMember& memberOf(const char* member) {
  for (const PackageMember& m : PackageMembers())
    if (m.member == QLatin1String(member)) return m;
  throw std::logic_error("unknown member");
}

}  // namespace

bool IsProjectPackage(const QString& fileName) {
  const QString ext = lowerSuffix(fileName);
  // Both package formats count: ".tprj" and legacy ".tpj", in any letter case.
  return ext == QLatin1String(".tprj") || ext == QLatin1String(".tpj");
}

bool IsFileLocked(const QString& fileName) {
  // Folders and missing paths are never reported as locked.
  if (!QFileInfo(fileName).isFile()) return false;
  // A file the user may only read is not locked; saving will say why it cannot be written.
  const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
  // A missing or unreadable file counts as not locked; any other open failure counts as locked.
  if (fd < 0) return errno != EACCES && errno != ENOENT;
  // Only flock-style advisory locks held by other processes are seen. A lock that could be taken
  // is released at once, so the check leaves the file unlocked.
  bool locked = false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    locked = errno == EWOULDBLOCK;
  else
    ::flock(fd, LOCK_UN);
  ::close(fd);
  return locked;
}

// The program ini file can set the password; when the entry is empty or the file cannot be read,
// the built-in default below is returned.
QString LegacyPackagePassword() {
  try {
    const TIniFile settings(programFolders().ProgramIniFile);
    const QString value = ReadIniUtf8String(settings, QStringLiteral("OPTIONS"),
                                            QStringLiteral("Legacy package password"), QString());
    if (!value.isEmpty()) return value;
  } catch (...) {
  }
  return QStringLiteral("K7m418");
}

// One process-wide instance, created on first use and shared by every function here.
PackageState& packageState() {
  static PackageState state;
  return state;
}

ProjectPackageHooks& projectPackageHooks() {
  static ProjectPackageHooks hooks;
  return hooks;
}

bool UserHasRight(int position) {
  // A UserHasRight hook takes precedence. Without a log-on every right is granted; with one,
  // rights are padded with '1' to 30 characters. For rights "0101", position 2 is granted, 3 is
  // refused, 10 is granted by the padding, and 0 or 31 is refused.
  if (projectPackageHooks().UserHasRight) return projectPackageHooks().UserHasRight(position);
  const PackageState& ps = packageState();
  if (!ps.LoggedOn) return true;
  const QString rights = ps.UserRights.leftJustified(30, u'1');
  return position >= 1 && position <= rights.size() && rights.at(position - 1) == u'1';
}

// --- Opening -----------------------------------------------------------------------------------

bool OpenTheFile(const QString& fileName, bool askForLogon) {
  // Returns true only when the project is fully open. Every failure path shows its message and
  // leaves no project open.
  ProjectPackageHooks& h = projectPackageHooks();
  PackageState& ps = packageState();
  ProjectState& st = projectState();
  TDM& dm = DM();
  UserInteraction& ui = interaction();

  // A locked package gets two more chances, after LockWait1 and then LockWait2 milliseconds,
  // before the user is told it is in use.
  if (IsFileLocked(fileName)) {
    waitProcessing(ps.LockWait1);
    if (IsFileLocked(fileName)) {
      waitProcessing(ps.LockWait2);
      if (IsFileLocked(fileName)) {
        ShowMessageText(kLockedMessage);
        return false;
      }
    }
  }

  // Any project already open is closed first, which asks about unsaved changes and clears the work
  // folder.
  CloseThefile();
  ps.StatusText = QStringLiteral("Opening project") + u' ' + fileName;
  ui.setBusyCursor(true);
  ps.Opening = true;
  // `finish` resets the opening flag, progress displays and cursor on every return, including the
  // early failures.
  struct Finish {
    UserInteraction& ui;
    ~Finish() {
      packageState().Opening = false;
      ui.showStatusProgress(0);
      ui.showProgress(QString(), false, 0);
      ui.setBusyCursor(false);
    }
  } finish{ui};

  CloseAllIndexes(dm.Table1);
  const QString ext = lowerSuffix(fileName);
  const bool package = ext == QLatin1String(".tprj") || ext == QLatin1String(".tpj");
  // Any path containing ".VPZ" in any case selects the reader file names "HLDReader.dbf" and
  // "HLDReader.vpj" in place of the usual ones.
  const bool readerOptions = fileName.toUpper().contains(QLatin1String(".VPZ"));
  QString optionsFile;
  try {
    if (package) {
      dm.CloseDataTable();
      const QString work = workFolder();
      const QString table = readerOptions ? QStringLiteral("HLDReader.dbf") : kStem + ".dbf";
      const QString error = extractPackage(fileName, work, table);
      if (!error.isEmpty()) {
        ShowMessageText(error);
        return false;
      }
      optionsFile = readerOptions ? work + QStringLiteral("HLDReader.vpj") : work + kStem + ".vpj";
    }
  } catch (const std::exception& e) {
    ShowMessageText(QString::fromUtf8(e.what()));
    return false;
  }

  st.ProjectFileName = fileName;
  ps.OpenedExtension = ext;
  st.LegacyProject = ext == QLatin1String(".tpj");
  st.StringFieldType = st.LegacyProject ? QStringLiteral("CHAR") : QStringLiteral("NVARCHAR");
  AnsiDataFile() = st.LegacyProject;
  if (package) {
    // The table shares the options file's folder and stem, and is then re-resolved in whatever
    // case it was extracted in.
    st.DataFileName = ChangeFileExt(optionsFile, QStringLiteral(".dbf"));
    const QString found = findNoCase(QFileInfo(st.DataFileName).absolutePath(),
                                     QFileInfo(st.DataFileName).fileName());
    if (!found.isEmpty()) st.DataFileName = found;
  } else {
    // A file that is not a package is opened in place as the data table, with its options file
    // beside it under the same stem and ".vpj".
    st.DataFileName = fileName;
  }
  OptionsFileName() = ChangeFileExt(st.DataFileName, QStringLiteral(".vpj"));

  if (!QFileInfo::exists(st.DataFileName)) {
    ShowMessageText(QFileInfo(st.DataFileName).fileName() + QStringLiteral(" not found!"));
    clearProjectNames();
    return false;
  }

  // Log-on: this program is granted only by an explicit "1" at position 14 of the rights.
  bool requiresLogon = false;
  try {
    // An options file that cannot be read is treated as requiring a log-on whenever one may be
    // asked for.
    requiresLogon = askForLogon && ProjectRequiresLogon(TIniFile(OptionsFileName()));
  } catch (...) {
    requiresLogon = askForLogon;
  }
  ps.LoggedOn = false;
  ps.UserRights.clear();
  if (requiresLogon) {
    LogonResult logon;
    if (h.Logon)
      logon = h.Logon();
    else
      ShowMessageText(QStringLiteral("This project requires a user log-on."));
    // Rights shorter than 14 characters refuse access, as does a failed log-on. Without a Logon
    // hook the result stays default-constructed after the message.
    const bool allowed = logon.ok && logon.rights.size() >= 14 && logon.rights.at(13) == u'1';
    if (!allowed) {
      clearProjectNames();
      callHook(h.ApplySecuritySettings, QString());
      // The extracted files of a refused package are deleted so they do not stay in the work
      // folder.
      if (package) DeleteHLDProjFiles(false);
      return false;
    }
    dm.CurrentUserName = logon.userName;
    ps.UserRights = logon.rights;
    ps.LoggedOn = true;
    callHook(h.ApplySecuritySettings, logon.rights);
  } else {
    dm.CurrentUserName = QStringLiteral("Admin");
    callHook(h.LoadAdminSetting);
  }

  try {
    reportStores().OpenSupStore();
  } catch (const std::exception& e) {
    // The project still opens; pages cannot be kept until the store can be read.
    ShowMessageText(QString::fromUtf8(e.what()));
  }

  // Stale index files of the options table are removed so they are rebuilt rather than used out of
  // step with the data.
  deleteNoCase(QFileInfo(OptionsFileName()).absolutePath(),
               {QFileInfo(ChangeFileExt(OptionsFileName(), QStringLiteral(".idx"))).fileName(),
                QFileInfo(ChangeFileExt(OptionsFileName(), QStringLiteral(".cdx"))).fileName()});

  ProjectOptionValues values;
  try {
    QString created = st.DataFileName;
    // When the call leaves a ".vpj" path in `created`, that file becomes the options file.
    CreateVPJIfNotExists(created);
    if (created.endsWith(QLatin1String(".vpj"), Qt::CaseInsensitive)) OptionsFileName() = created;
    ui.processEvents();

    dm.DisableDataControls();
    dm.CloseDataTable();
    dm.Table1.setFiltered(false);
    dm.Table1.setFilter(QString());

    const TIniFile options(OptionsFileName());
    values = ReadProjectOptionValues(options, dm.ShortDateFormat);
  } catch (const std::exception& e) {
    ShowMessageText(QString::fromUtf8(e.what()));
    CloseThefile();
    return false;
  }
  setCaseFilter(values.FilterExpression, values.FilterCondition, values.Sorting);
  // The data-module state is set before OpenDataFile below, which then runs with this backend and
  // with the case descriptor read.
  dm.DataBackend = 1;
  callHook(h.CloseStartScreen);
  caseDescriptor().ReadDesc();
  writeOptionsValue(QStringLiteral("OPTIONS"), QStringLiteral("Public File Name"),
                    st.ProjectFileName);
  ps.LastBackup = values.LastBackup;
  ps.RunningTime = values.RunningTime;

  try {
    dm.OpenDataFile(st.DataFileName);
  } catch (const std::exception& e) {
    ShowMessageText(OpenErrorMessage(e));
    CloseThefile();
    return false;
  }
  if (!values.FilterExpression.isEmpty()) {
    bool off = false;
    // Filtering is switched off before the expression is set; the expression is kept only if it
    // compiles.
    dm.SetFiltered(off);
    try {
      dm.Table1.setFilter(values.FilterExpression);
    } catch (const std::exception& e) {
      // A filter that no longer compiles is dropped; the project opens unfiltered.
      ShowMessageText(QStringLiteral("Error #3109 - ") + QString::fromUtf8(e.what()) +
                      QStringLiteral("\r\n") + values.FilterExpression);
      setCaseFilter(QString(), QString(), values.Sorting);
    }
  }

  bool idsAdded = false;
  try {
    // A table without the R3C_N0 field gets one, with a value for every record.
    if (dm.GetFieldIndex(QStringLiteral("R3C_N0")) < 0) {
      AddRecordIdField();
      idsAdded = true;
    }
    dm.EnableDataControls();
    ReloadVariableListFromDM();
    caseDescriptor().ReadCaseDescriptor();
  } catch (const std::exception& e) {
    ShowMessageText(OpenErrorMessage(e));
    CloseThefile();
    return false;
  }

  if (values.ShowDescription == 1 && !values.FileDesc.isEmpty()) ShowMessageText(values.FileDesc);
  ui.showStatusProgress(0);
  ps.Opening = false;
  writeOptionsValue(QStringLiteral("OPTIONS"), QStringLiteral("SUP Modified"), QStringLiteral("F"));

  callHook(h.BindDataGrid);
  callHook(h.LoadAIProjectSettings);
  callHook(h.LoadProjectSettings);
  callHook(h.LoadProperties);

  programState().ProjectModified = false;
  dm.ReportStoreChanged = false;
  st.VariableListSaved = false;
  AddToRecentProjects(st.ProjectFileName);
  caseDescriptor().ActivateDesc();
  try {
    ui.setStatusPanelText(
        0, QStringLiteral("%1 / %2").arg(dm.GetRecordNum()).arg(dm.GetRecordCount()));
  } catch (...) {
  }
  callHook(h.StartMonitoring);
  ui.showProgress(QString(), false, 0);
  callHook(h.UpdateMainCaption);
  markProjectOpened();
  // Removing the stamps of the table, memo and variable-list files makes the next save write them,
  // because changedSinceOpening counts a file with no stamp as changed.
  if (idsAdded) {
    // The keys exist only in the work files until the project is saved.
    for (const char* name : {"HLDProj.DBF", "HLDProj.FPT", "HLDProj.STR"})
      openedStamps().erase(memberOf(name).workFile);
    programState().ProjectModified = true;
  }
  callHook(h.RefreshButtons);
  try {
    // A missing "temp.w2v" in the work folder marks word vectors as out of date; an unset work
    // folder leaves the flag as it is.
    if (!QFileInfo::exists(workFolder() + QStringLiteral("temp.w2v")))
      programState().WordVectorsOutOfDate = true;
  } catch (...) {
  }
  return true;
}

QString OpenErrorMessage(const std::exception& error) {
  // Table errors carry their own code; any other exception is reported with the general table
  // error code.
  const auto* table = dynamic_cast<const DbfError*>(&error);
  const int code = table ? table->code() : int(DbfErrorGeneral);
  if (code == DbfErrorInUse) return kLockedMessage;
  return QStringLiteral("Error #%1 - %2").arg(code).arg(QString::fromUtf8(error.what()));
}

// --- Closing -----------------------------------------------------------------------------------

bool DeleteHLDProjFiles(bool keepStore) {
  // With `keepStore` the report store stays open and its ".SUP" file is kept. Files of both stems
  // are removed in any letter case.
  try {
    if (!keepStore) reportStores().CloseSupStore();
    const QString folder = workFolder();
    QStringList names;
    // A reader package's files go too: they belong to the closed project as well.
    for (const QString& stem : {kStem, QStringLiteral("HLDReader")})
      for (const char* ext :
           {".DBF", ".DBF.BAK", ".FPT.BAK", ".STR", ".SET", ".VLB", ".OPT", ".VPJ", ".QCB", ".QRY",
            ".SUP", ".FPT", ".IDX", ".CDX", ".VPJ.BAK", ".VLB.BAK", ".STR.BAK"}) {
        // An open store is never pulled from under its connection.
        if (keepStore && QLatin1String(ext) == QLatin1String(".SUP")) continue;
        names << stem + QLatin1String(ext);
      }
    deleteNoCase(folder, names);
    // The result is true only when none of the main table, memo or report store files of the usual
    // stem remain.
    for (const char* ext : {".DBF", ".FPT", ".SUP"})
      if (!findNoCase(folder, kStem + QLatin1String(ext)).isEmpty()) return false;
    return true;
  } catch (...) {
    return false;
  }
}

void CloseThefile() {
  // Each step runs inside `quietly`, so one failing step cannot stop the rest of the teardown. The
  // state below is reset even when no project was open.
  ProjectPackageHooks& h = projectPackageHooks();
  ProjectState& st = projectState();
  TDM& dm = DM();
  auto quietly = [](const auto& step) {
    try {
      step();
    } catch (...) {
    }
  };
  // The categorization prompt comes before the project check, so it runs even when no project is
  // open.
  quietly([&] { callHook(h.AskSaveCategorizationProcess); });
  if (ProjectIsOpen()) {
    quietly([&] { callHook(h.UnbindDataGrid); });
    // Any save happens here, while the table and variable list are still loaded.
    quietly([&] { AskSaveChanges(); });
    quietly([&] {
      if (dm.Table1.active()) dm.Table1.setIndexOrder(0);
    });
    quietly([&] { variableList().clear(); });
    quietly([&] {
      dm.CloseDataTable();
      dm.Table1.setFiltered(false);
      dm.Table1.setFilter(QString());
    });
    quietly([&] { caseDescriptor().Reset(); });
    clearProjectNames();
    programState().ChosenTextVariables.clear();
    programState().ChosenIndependentVariables.clear();
    quietly([&] { callHook(h.ClearProjectResults); });
    programState().PhrasesExtracted = false;
    quietly([&] { setCaseFilter(QString(), QString(), QString()); });
    quietly([&] {
      const QString work = workFolder();
      for (const char* name : {"sentences.txt", "hits.sen", "hits.pos", "phrases.lst", "hapax.lst",
                               "vocab.txt", "temp.w2v"})
        ForceDeleteFile(work + QLatin1String(name));
    });
    quietly([&] { callHook(h.FreeWordEmbedding); });
    // The work files are deleted only after the table and caches are released.
    DeleteHLDProjFiles(false);
    programState().ModelChanged = false;
    quietly([&] { callHook(h.RefreshButtons); });
  }
  programState().ProjectModified = false;
  dm.ReportStoreChanged = false;
  st.VariableListSaved = false;
  st.LegacyProject = false;
  st.StringFieldType = QStringLiteral("NVARCHAR");
  AnsiDataFile() = false;
  packageState().LoggedOn = false;
  packageState().UserRights.clear();
  quietly([&] { callHook(h.KillWordVectorTraining); });
  ClearFieldList();
}

void AskSaveChanges() {
  ProjectState& st = projectState();
  if (!ProjectIsOpen()) {
    programState().ProjectModified = false;
    return;
  }
  ProjectPackageHooks& h = projectPackageHooks();
  // Changes to the data, the report store or the variable list all count.
  const bool changed =
      programState().ProjectModified || DM().ReportStoreChanged || st.VariableListSaved;
  const bool exploration = h.ExplorationMode && h.ExplorationMode();
  // In exploration mode nothing is asked. Otherwise the change flags are cleared whether the user
  // saves, declines or lacks both rights.
  if (changed && !exploration) {
    // Right 21 saves in place and right 17 allows Save as; with neither, the question is not asked
    // at all.
    const bool canSave = UserHasRight(21), canSaveAs = UserHasRight(17);
    if (canSave || canSaveAs) {
      const QString question =
          QStringLiteral("Do you want to save changes to your project file %1?")
              .arg(QFileInfo(st.ProjectFileName).fileName());
      if (AskYesNo(question)) {
        if (canSave)
          SaveDataFile(st.ProjectFileName, true);
        else
          SaveAsBtnClick();
      }
    }
    writeOptionsValue(QStringLiteral("OPTIONS"), QStringLiteral("SUP Modified"),
                      QStringLiteral("F"));
    programState().ProjectModified = false;
    st.VariableListSaved = false;
  } else if (st.VariableListSaved) {
    try {
      SaveProjectOptions();
    } catch (const std::exception& e) {
      ShowMessageText(QString::fromUtf8(e.what()));
    }
  }
}

// --- Saving ------------------------------------------------------------------------------------

bool SaveDataFile(const QString& packageName, bool reopen) {
  // Returns true only when the package on disk was replaced. The data table and report store are
  // reopened when `reopen` is set, whether or not the save worked.
  if (!ProjectIsOpen()) return false;
  ProjectPackageHooks& h = projectPackageHooks();
  PackageState& ps = packageState();
  ProjectState& st = projectState();
  TDM& dm = DM();
  UserInteraction& ui = interaction();
  // A true answer from AskCloseReportProgram cancels the save before anything is closed.
  if (h.AskCloseReportProgram && h.AskCloseReportProgram()) return false;

  int keptCase = -1;
  try {
    // -1 means no current record was known, and the record is then not restored after reopening.
    keptCase = dm.GetRecordNum();
  } catch (...) {
  }
  const QString package = withPackageExtension(packageName);
  ui.setBusyCursor(true);
  ps.Saving = true;
  ps.StatusText = QStringLiteral("Saving project") + u' ' + package;
  callHook(h.SetMainWindowEnabled, false);

  bool written = false;
  try {
    callHook(h.SaveOpenDocument);
    callHook(h.SaveProgramSettings, OptionsFileName());
    // The table and report store are closed so their files are complete on disk before they are
    // packed.
    dm.DisableDataControls();
    dm.CloseDataTable();
    reportStores().CloseSupStore();
    ui.processEvents();

    const QString work = workFolder();
    // Each backup's name is the lower-cased name plus ".bak", mapped to its work spelling:
    // "HLDProj.VLB" gives "hldproj.vlb.bak", stored as "HLDProj.vlb.bak". Files that do not exist
    // get no backup.
    for (const char* name : {"HLDProj.VLB", "HLDProj.STR", "HLDProj.vpj"}) {
      const QString source = findNoCase(work, QLatin1String(name));
      if (!source.isEmpty())
        CopyFileReplace(source, work + WorkFileNameOf(QLatin1String(name).toString().toLower() +
                                                      QStringLiteral(".bak")));
    }

    bool noCompression = false;
    // An unreadable options file leaves compression on.
    try {
      noCompression =
          ReadProjectOptionValues(TIniFile(OptionsFileName()), dm.ShortDateFormat).NoCompression;
    } catch (...) {
    }
    std::vector<MemberFile> files;
    for (const char* name :
         {"HLDProj.FPT", "HLDProj.DBF", "HLDProj.SUP", "HLDProj.VPJ", "HLDProj.STR", "HLDProj.VLB",
          "HLDProj.OPT", "HLDProj.SET", "HLDProj.QRY", "HLDProj.QCB", "HLDProj.vpj.bak",
          "HLDProj.vlb.bak", "HLDProj.str.bak"}) {
      const PackageMember& m = memberOf(name);
      const QFileInfo info(work + m.workFile);
      // Only files that exist are packed: all of them when SaveAllMembers is set, otherwise only
      // those changed since opening or the last save.
      if (info.exists() && (ps.SaveAllMembers || changedSinceOpening(info, m.workFile)))
        files.push_back({info.absoluteFilePath(), m.member, info.size()});
    }

    // The previous package is kept beside the new one.
    const bool exists = QFileInfo::exists(package);
    auto backup = [&] {
      const QString bak = package + QStringLiteral(".bak");
      ForceDeleteFile(bak);
      ui.showProgress(QStringLiteral("Creating backup file"), false, 0);
      if (!CopyFileReplace(package, bak))
        throw std::runtime_error(QStringLiteral("%1 cannot be written")
                                     .arg(QDir::toNativeSeparators(bak))
                                     .toStdString());
    };
    // The ".bak" copy of the old package is made before writing starts, and a failed copy aborts
    // the save through the catch below.
    if (exists) backup();
    // Save as writes a package of its own, never one merged into a file it replaces.
    const PackageWrite result = writePackage(package, files, !ps.SaveAllMembers,
                                             noCompression ? -1 : 5, isLegacyName(package));
    ui.showProgress(QString(), false, 0);
    ui.showStatusProgress(0);
    // A package that fails the read-back check is not installed; this is reported here without
    // throwing, and `written` stays false.
    if (!result.missing.isEmpty()) {
      ShowMessageText(QStringLiteral("Some files could not be saved!") + QStringLiteral("\r\n") +
                      joinMemberNames(result.missing) + QStringLiteral("\r\n") +
                      QStringLiteral("The previous version of %1 is kept.")
                          .arg(QDir::toNativeSeparators(package)));
    } else if (!result.written) {
      throw std::runtime_error(result.error.toStdString());
    } else {
      written = true;
      writeOptionsValue(QStringLiteral("OPTIONS"), QStringLiteral("SUP Modified"),
                        QStringLiteral("F"));
      // The project takes the new name only after a successful write, so a failed Save as keeps
      // the old name.
      st.ProjectFileName = package;
    }
  } catch (const std::exception& e) {
    ui.showProgress(QString(), false, 0);
    ShowMessageText(
        QStringLiteral("File saving failed for ") + QDir::toNativeSeparators(package) +
        QStringLiteral("\r\n") + QString::fromUtf8(e.what()) + QStringLiteral("\r\n") +
        QStringLiteral("The previous version of the project is kept. Please try again!"));
  }

  // Whatever happened, the project comes back as it was before the save.
  st.LegacyProject = isLegacyName(st.ProjectFileName);
  st.StringFieldType = st.LegacyProject ? QStringLiteral("CHAR") : QStringLiteral("NVARCHAR");
  AnsiDataFile() = st.LegacyProject;
  ps.OpenedExtension = lowerSuffix(st.ProjectFileName);
  ui.showStatusProgress(0);
  const bool exploration = h.ExplorationMode && h.ExplorationMode();
  if (reopen) {
    try {
      dm.OpenDataFile(st.DataFileName);
      if (!exploration) {
        caseDescriptor().ReadCaseDescriptor();
        callHook(h.FixAllColumnGrid);
      }
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
    try {
      reportStores().OpenSupStore();
    } catch (const std::exception& e) {
      ShowMessageText(QString::fromUtf8(e.what()));
    }
  }
  ps.Saving = false;
  callHook(h.SetMainWindowEnabled, true);
  // A failed save keeps the change marks, so that the next save still writes the changes.
  if (written) {
    programState().ProjectModified = false;
    st.VariableListSaved = false;
    dm.ReportStoreChanged = false;
  }
  dm.EnableDataControls();
  ui.setBusyCursor(false);
  if (!exploration) callHook(h.RefreshButtons);
  caseDescriptor().ActivateDesc();
  if (written) markProjectOpened();
  callHook(h.UpdateMainCaption);
  if (reopen) {
    try {
      // An ApplySortIndex hook takes precedence over the default sorting.
      if (h.ApplySortIndex)
        h.ApplySortIndex();
      else
        ApplySortIndex();
    } catch (const std::exception& e) {
      ShowMessageText(QString::fromUtf8(e.what()));
    }
    // Record numbers start at 1; a failed move is ignored and leaves the table where it opened.
    if (keptCase > 0) {
      try {
        dm.GoToRecord(keptCase);
      } catch (...) {
      }
    }
  }
  return written;
}

// Saves in place under the current project name and reopens the data afterwards.
bool SaveFileBtnClick() { return SaveDataFile(projectState().ProjectFileName, true); }

namespace {

// Copies of the work files that converting the string fields rewrites, so that a Save as that
// fails puts the open project back exactly as it was.
class ConvertedFilesBackup {
 public:
  // `folder_` is set before any copy, so the destructor removes the folder even when a copy fails
  // part way. Files that do not exist are not copied.
  void take() {
    folder_ = workFolder() + QStringLiteral("HLD_SaveAs/");
    DeleteFolderTree(folder_);
    ForceFolder(folder_);
    const QString work = workFolder();
    for (const char* name :
         {"HLDProj.DBF", "HLDProj.FPT", "HLDProj.VPJ", "HLDProj.STR", "HLDProj.VLB"}) {
      const QString source = findNoCase(work, QLatin1String(name));
      if (source.isEmpty()) continue;
      const QString copy = folder_ + QFileInfo(source).fileName();
      if (!CopyFileReplace(source, copy))
        throw std::runtime_error(QStringLiteral("%1 cannot be copied")
                                     .arg(QDir::toNativeSeparators(source))
                                     .toStdString());
      files_ << QFileInfo(source).fileName();
    }
  }
  // Only files that take() actually copied are put back, under the spelling they had then.
  void restore() const {
    for (const QString& name : files_) CopyFileReplace(folder_ + name, workFolder() + name);
  }
  // When take() was never called the folder is empty and nothing is removed.
  ~ConvertedFilesBackup() {
    if (!folder_.isEmpty()) DeleteFolderTree(folder_);
  }

 private:
  QString folder_;
  QStringList files_;
};

// Sets the three format settings together, so they always agree with each other.
void restoreFormat(bool legacy) {
  ProjectState& st = projectState();
  st.LegacyProject = legacy;
  st.StringFieldType = legacy ? QStringLiteral("CHAR") : QStringLiteral("NVARCHAR");
  AnsiDataFile() = legacy;
}

}  // namespace

// The chosen name gets ".tpj" for the legacy format and ".tprj" otherwise. The work files are
// converted only when the format differs from the current package's.
bool SaveProjectAs(const QString& packageName, bool legacy) {
  if (!ProjectIsOpen()) return false;
  ProjectPackageHooks& h = projectPackageHooks();
  if (h.AskCloseReportProgram && h.AskCloseReportProgram()) return false;
  ProjectState& st = projectState();
  PackageState& ps = packageState();
  TDM& dm = DM();
  const QString name =
      ChangeFileExt(packageName, legacy ? QStringLiteral(".tpj") : QStringLiteral(".tprj"));
  const bool currentLegacy = isLegacyName(st.ProjectFileName);
  const bool convert = legacy != currentLegacy;
  // The window names the new package, and the work files hold the new format, only once
  // the new package is written.
  ConvertedFilesBackup backup;
  // Puts back the copied work files and the old format, then reopens the table and reloads the
  // variable list. An error is shown, and data controls are enabled again in every case.
  auto putBack = [&] {
    try {
      dm.DisableDataControls();
      dm.CloseDataTable();
      backup.restore();
      restoreFormat(currentLegacy);
      dm.OpenDataFile(st.DataFileName);
      ReloadVariableListFromDM();
    } catch (const std::exception& e) {
      ShowMessageText(QString::fromUtf8(e.what()));
    }
    dm.EnableDataControls();
  };
  if (convert) {
    try {
      dm.DisableDataControls();
      dm.CloseDataTable();
      backup.take();
      ConvertStringFields(legacy);
    } catch (const std::exception& e) {
      ShowMessageText(QString::fromUtf8(e.what()));
      putBack();
      return false;
    }
  }
  const QDate lastBackup = ps.LastBackup;
  const double runningTime = ps.RunningTime;
  // The new package starts with today's backup date and zero running time. The old values are
  // restored if the save fails.
  ps.LastBackup = QDate::currentDate();
  ps.RunningTime = 0;
  // SaveAllMembers makes SaveDataFile write every member into a fresh archive rather than updating
  // one it would replace.
  ps.SaveAllMembers = true;
  const bool ok = SaveDataFile(name, true);
  ps.SaveAllMembers = false;
  if (!ok) {
    ps.LastBackup = lastBackup;
    ps.RunningTime = runningTime;
    if (convert) putBack();
    callHook(h.UpdateMainCaption);
  }
  return ok;
}

bool SaveAsBtnClick() {
  if (!ProjectIsOpen()) return false;
  ProjectPackageHooks& h = projectPackageHooks();
  if (h.AskCloseReportProgram && h.AskCloseReportProgram()) return false;
  const QString chosen = interaction().chooseSaveFile(
      QStringLiteral("Save project as"), QFileInfo(projectState().ProjectFileName).absolutePath(),
      QStringLiteral("Project file (*.tprj);;Project legacy format (*.tpj)"));
  if (chosen.isEmpty()) return false;
  // The format follows the chosen extension: "x.tpj" is saved as legacy, and any other name as the
  // current format.
  return SaveProjectAs(chosen, isLegacyName(chosen));
}

void ConvertStringFields(bool toLegacy) {
  TDM& dm = DM();
  ProjectState& st = projectState();
  XbaseTable& t = dm.Table1;
  if (!t.active()) dm.OpenDataFile(st.DataFileName);
  // The R3C_N0 field keeps its type; every other character, memo or wide string field is a
  // candidate.
  const int idField = t.fieldIndex(u"R3C_N0");
  std::vector<int> texts;
  QStringList changes;
  for (int i = 0; i < t.fieldCount(); ++i) {
    if (i == idField) continue;
    const DbfField& f = t.field(i);
    const int type = f.typeCode();
    if (type == ftString || type == ftMemo || type == ftWideString) texts.push_back(i);
    // One restructure entry per field of the other kind. For example, a wide-string field "City"
    // of length 50 converted to legacy gives "City,City,CHAR,50;".
    if (toLegacy ? type == ftWideString : type == ftString)
      changes << f.name + u',' + f.name + u',' +
                     (toLegacy ? QStringLiteral("CHAR") : QStringLiteral("NVARCHAR")) + u',' +
                     QString::number(f.length()) + u';';
  }

  // 1. Text outside the ANSI code page cannot live in a legacy project.
  if (toLegacy && !texts.empty()) {
    // Filtering is off for the loop so that every record is checked, and the earlier setting is
    // restored afterwards.
    const bool filtered = t.filtered();
    t.setFiltered(false);
    for (t.first(); !t.eof(); t.next()) {
      bool editing = false;
      for (int i : texts) {
        const QString value = t.asString(i);
        if (value.isEmpty()) continue;
        // A value that does not come back unchanged from toAnsi then fromAnsi is replaced by the
        // round-tripped text. A record is posted only if one of its fields changed.
        const QString ansi = fromAnsi(toAnsi(value));
        if (ansi == value) continue;
        if (!editing) t.edit();
        editing = true;
        t.setString(i, ansi);
      }
      if (editing) t.post();
    }
    t.setFiltered(filtered);
  }

  // 2. The options file in the new encoding.
  const QString options = OptionsFileName();
  QFile in(options);
  if (!options.isEmpty() && in.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = in.readAll();
    in.close();
    const QString text = toLegacy ? DecodeListText(bytes, false) : fromAnsi(bytes);
    // QSaveFile writes to a temporary file and replaces the options file only on commit, so a
    // failed write leaves the old file whole.
    QSaveFile out(options);
    const QByteArray encoded = toLegacy ? toAnsi(text) : text.toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(encoded) != encoded.size() || !out.commit())
      throw std::runtime_error(QStringLiteral("Unable to write to %1")
                                   .arg(QDir::toNativeSeparators(options))
                                   .toStdString());
  }

  // 3. String fields of the other kind.
  if (!changes.isEmpty()) {
    dm.DisableDataControls();
    dm.CloseDataTable();
    interaction().setBusyCursor(true);
    // The busy cursor and progress display are reset whether the restructure succeeds or throws.
    try {
      dm.RestructureTable(QString(), QString(), changes.join(QString()));
    } catch (...) {
      interaction().setBusyCursor(false);
      interaction().showProgress(QString(), false, 0);
      throw;
    }
    interaction().setBusyCursor(false);
    interaction().showProgress(QString(), false, 0);
    // Variable types are updated to match the restructured fields before the list is saved below.
    for (const auto& info : variableList()) {
      if (toLegacy && info->FieldType == ftWideString) info->FieldType = ftString;
      if (!toLegacy && info->FieldType == ftString) info->FieldType = ftWideString;
    }
  }

  st.LegacyProject = toLegacy;
  st.StringFieldType = toLegacy ? QStringLiteral("CHAR") : QStringLiteral("NVARCHAR");
  AnsiDataFile() = toLegacy;
  SaveVariableList();
  SaveValueLabelFile();
}

// --- New projects ------------------------------------------------------------------------------

namespace {

// The set of members written for new projects; backup files are never part of it.
const char* const kNewProjectMembers[] = {
    "HLDProj.FPT", "HLDProj.DBF", "HLDProj.STR", "HLDProj.SET", "HLDProj.VLB",
    "HLDProj.OPT", "HLDProj.VPJ", "HLDProj.QCB", "HLDProj.QRY", "HLDProj.SUP"};

// Packs the members found in the folder into a new package; an existing package goes to the
// same name with ".tprj.bak" once the new one is complete.
PackageWrite packFolder(const QString& folder, const QString& package, int level) {
  // Each member is looked up in any letter case; those not present are left out of the package.
  std::vector<MemberFile> files;
  for (const char* name : kNewProjectMembers) {
    const QString path = findNoCase(folder, QLatin1String(name));
    if (!path.isEmpty()) files.push_back({path, QLatin1String(name), QFileInfo(path).size()});
  }
  // `update` is false, so the archive holds only these files. The old package is moved aside only
  // once the new one has passed the read-back check.
  return writePackage(package, files, false, level, isLegacyName(package), [&] {
    if (!QFileInfo::exists(package)) return;
    const QString bak = ChangeFileExt(package, QStringLiteral(".tprj.bak"));
    ForceDeleteFile(bak);
    QFile::rename(package, bak);
  });
}

}  // namespace

bool SaveNewDatafile(const QString& folder, const QString& packageName) {
  PackageState& ps = packageState();
  UserInteraction& ui = interaction();
  ps.Busy = true;
  const QString package = withPackageExtension(packageName);
  ps.StatusText = QStringLiteral("Saving project") + u' ' + package;
  ui.setBusyCursor(true);
  reportStores().CloseSupStore();
  ui.processEvents();
  PackageWrite result;
  try {
    // Compression level 2 is used here; SaveDataFile and CreateProjectPackage use 5.
    result = packFolder(folder, package, 2);
  } catch (const std::exception& e) {
    result.error = QString::fromUtf8(e.what());
  }
  ui.showProgress(QString(), false, 0);
  const bool ok = result.written;
  // The loose files in `folder` are deleted only after the package has been written.
  if (ok) {
    QStringList names;
    for (const char* name : kNewProjectMembers) names << QLatin1String(name);
    deleteNoCase(folder, names);
  } else {
    ShowMessageText(QStringLiteral("File saving failed for ") + QDir::toNativeSeparators(package) +
                    QStringLiteral("\r\n") +
                    (result.missing.isEmpty()
                         ? result.error
                         : QStringLiteral("Some files could not be saved!") +
                               QStringLiteral("\r\n") + joinMemberNames(result.missing)));
  }
  ps.Busy = false;
  ui.setBusyCursor(false);
  return ok;
}

void NewFileClick() {
  ProjectPackageHooks& h = projectPackageHooks();
  PackageState& ps = packageState();
  TDM& dm = DM();
  CloseThefile();
  DeleteHLDProjFiles(false);
  ps.NewProject = true;
  // While the new-project dialog runs, every posted record gets a record id from the data module.
  dm.Table1.beforePost = [](XbaseTable& table) { DM().AssignRecordId(table); };
  // The first save of the new project writes all members.
  ps.SaveAllMembers = true;
  try {
    callHook(h.ShowNewProjectDialog);
  } catch (const std::exception& e) {
    ShowMessageText(QString::fromUtf8(e.what()));
  }
  dm.Table1.beforePost = nullptr;
  writeOptionsValue(QStringLiteral("OPTIONS"), QStringLiteral("SUP Modified"), QStringLiteral("F"));
  programState().CurrentModelFile.clear();
  programState().ProjectModified = false;
  dm.ReportStoreChanged = false;
  projectState().VariableListSaved = false;
  ps.NewProject = false;
  caseDescriptor().ActivateDesc();
  callHook(h.RefreshButtons);
  callHook(h.FillMRU);
  callHook(h.UpdateMainCaption);
  ps.SaveAllMembers = false;
}

void CreateProjectPackage(const QString& packageName, const NewProjectDefinition& definition) {
  const QString package = withPackageExtension(packageName);
  QString base = programFolders().WorkFolder;
  if (base.isEmpty() || !QFileInfo(base).isDir()) base = QDir::tempPath();
  // The temporary folder and everything built in it are removed when `dir` goes out of scope,
  // whether packing succeeds or this throws.
  QTemporaryDir dir(QDir(base).filePath(QStringLiteral("HLD_New_XXXXXX")));
  if (!dir.isValid())
    throw std::runtime_error(
        QStringLiteral("A work folder for the new project cannot be created in %1")
            .arg(QDir::toNativeSeparators(base))
            .toStdString());
  const QString folder = dir.path() + u'/';
  const QString dataPath = folder + kStem + QStringLiteral(".dbf");

  // The case table, R3C_N0 first; the program's pending field list is left as it was.
  const QString pending = PendingFieldList();
  ClearFieldList();
  PendingFieldList() = QStringLiteral("R3C_N0,C,12;");
  for (const NewProjectField& f : definition.fields)
    AddFieldDefinition(f.name, f.type, f.size, f.decimals);
  XbaseTable table;
  bool created = false;
  try {
    created = CreateDataTable(table, dataPath, false);
  } catch (...) {
    PendingFieldList() = pending;
    throw;
  }
  PendingFieldList() = pending;
  if (!created) throw std::runtime_error("The case table of the new project cannot be created");

  table.exclusive = true;
  table.open();
  const int idField = table.fieldIndexOrThrow(u"R3C_N0");
  // Records added by fillCases get a random id when their R3C_N0 is blank; an id already set is
  // kept.
  table.beforePost = [idField](XbaseTable& t) {
    if (t.asString(idField).trimmed().isEmpty()) t.setString(idField, RandomId12());
  };
  if (definition.fillCases) definition.fillCases(table);
  table.beforePost = nullptr;

  // Variable list and value labels.
  VariableList list;
  for (int i = 0; i < table.fieldCount(); ++i) {
    const DbfField& f = table.field(i);
    VariableInfo& info = list.append(f.name);
    info.FieldType = f.typeCode();
    // Width is capped at 255 and decimals are clamped to 0..255, so both fit the one-byte fields.
    info.Width = std::uint8_t(std::min(255, f.length()));
    info.NbDec = std::uint8_t(std::clamp(f.decimals, 0, 255));
    // A field's label comes from the definition whose name, passed through MakeFieldName, matches
    // it case-insensitively; the last match wins.
    for (const NewProjectField& nf : definition.fields)
      if (MakeFieldName(nf.name).compare(f.name, Qt::CaseInsensitive) == 0)
        info.ShortDesc = nf.label;
  }
  table.close();
  WriteVariableListFile(list, folder + kStem + QStringLiteral(".STR"), false);
  WriteValueLabelFile(list, folder + kStem + QStringLiteral(".VLB"), false);

  // Options file.
  QStringList options = DefaultOptionsLines();
  // The caseDescriptor value replaces the value of any "Description=" line in the default options.
  if (!definition.caseDescriptor.isEmpty())
    for (QString& line : options)
      if (line.startsWith(QLatin1String("Description=")))
        line = QStringLiteral("Description=") + definition.caseDescriptor;
  if (!definition.description.isEmpty())
    options << QStringLiteral("File desc=") + EncodeIniText(definition.description);
  WriteListFileNoBom(options, folder + kStem + QStringLiteral(".vpj"), false);

  CreateReportStoreFile(folder + kStem + QStringLiteral(".sup"), dataPath, QStringLiteral("Admin"));

  // Throws on failure, leaving any existing package in place.
  const PackageWrite result = packFolder(folder, package, 5);
  if (!result.written)
    throw std::runtime_error(
        (QStringLiteral("The project package %1 cannot be written: ")
             .arg(QDir::toNativeSeparators(package)) +
         (result.missing.isEmpty() ? result.error : joinMemberNames(result.missing)))
            .toStdString());
}

// --- Other packages and the record id
// -------------------------------------------------------------

bool UnpackProject(const QString& packageName) {
  try {
    // Unpacks into a temp folder kept apart from the open project's work files. Old project files
    // there are removed first so members the package lacks do not linger.
    QString folder = programFolders().WorkHLDTempFolder;
    if (folder.isEmpty()) folder = workFolder() + QStringLiteral("HLD_Temp/");
    ForceFolder(folder);
    deleteNoCase(folder, {"HLDProj.DBF", "HLDProj.FPT", "HLDProj.DBF.BAK", "HLDProj.FPT.BAK",
                          "HLDProj.STR.BAK", "HLDProj.VLB.BAK", "HLDProj.VPJ.BAK", "HLDProj.STR",
                          "HLDProj.QCB", "HLDProj.SET", "HLDProj.VLB", "HLDProj.OPT", "HLDProj.VPJ",
                          "HLDProj.QRY", "HLDProj.SUP"});
    packageState().StatusText = QStringLiteral("Opening project") + u' ' + packageName;
    // No member is required, so a package missing its table still unpacks.
    const QString error = extractPackage(packageName, folder, QString());
    interaction().showProgress(QString(), false, 0);
    if (!error.isEmpty()) {
      ShowMessageText(error);
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    ShowMessageText(QString::fromUtf8(e.what()));
    return false;
  }
}

void AddRecordIdField() {
  TDM& dm = DM();
  VariableList& list = variableList();
  if (list.empty()) ReloadVariableListFromDM();
  // Links are kept as name pairs because restructuring can move field positions; they are resolved
  // again by name afterwards.
  QStringList links;
  for (int i = 0; i < list.size(); ++i)
    if (list[i].LinkTo >= 0 && list[i].LinkTo < list.size())
      links << list[i].Name + u'\t' + list[list[i].LinkTo].Name;

  dm.CloseDataTable();
  // The table is closed first because restructuring rewrites its file.
  dm.RestructureTable(QStringLiteral("R3C_N0,C,12,(1);"), QString(), QString());
  dm.OpenDataFile(projectState().DataFileName);

  ReloadVariableListFromDM();
  for (const QString& link : links) {
    const int i = FindVariableIndex(link.section(u'\t', 0, 0));
    const int owner = FindVariableIndex(link.section(u'\t', 1, 1));
    // A link whose variable or target is no longer found is dropped.
    if (i >= 0 && owner >= 0) list[i].LinkTo = owner;
  }
  if (!links.isEmpty()) SaveVariableList();

  XbaseTable& t = dm.Table1;
  const int id = t.fieldIndexOrThrow(u"R3C_N0");
  dm.DisableDataControls();
  const bool filtered = t.filtered();
  t.setFiltered(false);
  // With filtering off, every record, not just the visible ones, gets a fresh random id.
  for (t.first(); !t.eof(); t.next()) {
    t.edit();
    t.setString(id, RandomId12());
    t.post();
  }
  t.setFiltered(filtered);
  dm.EnableDataControls();
  interaction().showProgress(QString(), false, 0);
}

// --- Recent lists --------------------------------------------------------------------------------

namespace {

QStringList existingUnique(const QStringList& paths) {
  // Keeps the first of any duplicate and drops empty or no longer existing paths, preserving
  // order.
  QStringList out;
  for (const QString& p : paths)
    if (!p.isEmpty() && !out.contains(p) && QFileInfo::exists(p)) out << p;
  return out;
}

}  // namespace

void LoadRecentLists() {
  PackageState& ps = packageState();
  ps.RecentProjects.clear();
  ps.RecentModels.clear();
  try {
    const TIniFile settings(programFolders().ProgramIniFile);
    // Reads keys "1" to "20" of each section. Projects that no longer exist, repeats, and model
    // paths without ".vmodel" are skipped.
    for (int i = 1; i <= 20; ++i) {
      const QString project =
          ReadIniUtf8String(settings, QStringLiteral("FILES"), QString::number(i), QString());
      if (!project.isEmpty() && QFileInfo::exists(project) && !ps.RecentProjects.contains(project))
        ps.RecentProjects << project;
      const QString model =
          ReadIniUtf8String(settings, QStringLiteral("MODELS"), QString::number(i), QString());
      if (model.contains(QLatin1String(".vmodel")) && QFileInfo::exists(model) &&
          !ps.RecentModels.contains(model))
        ps.RecentModels << model;
    }
  } catch (...) {
  }
}

void SaveRecentLists() {
  const PackageState& ps = packageState();
  try {
    TIniFile settings(programFolders().ProgramIniFile);
    // Both sections are erased and flushed before rewriting, so entries past the new list length
    // do not survive. At most 20 of each are written under keys "1" onward.
    settings.EraseSection(QStringLiteral("FILES"));
    settings.EraseSection(QStringLiteral("MODELS"));
    settings.UpdateFile();
    for (int i = 0; i < ps.RecentProjects.size() && i < 20; ++i)
      WriteIniUtf8String(settings, QStringLiteral("FILES"), QString::number(i + 1),
                         ps.RecentProjects[i]);
    for (int i = 0; i < ps.RecentModels.size() && i < 20; ++i)
      WriteIniUtf8String(settings, QStringLiteral("MODELS"), QString::number(i + 1),
                         ps.RecentModels[i]);
  } catch (const std::exception& e) {
    ShowMessageText(QString::fromUtf8(e.what()), true);
  }
}

void AddToRecentProjects(const QString& path) {
  PackageState& ps = packageState();
  ps.RecentProjects.removeAll(path);
  // The path moves to the front only if ".tp" occurs after its first character, so "/p/a.tprj" is
  // added. Any other path is only removed. The list is then cut to 20.
  if (path.toLower().indexOf(QLatin1String(".tp")) > 0) ps.RecentProjects.prepend(path);
  while (ps.RecentProjects.size() > 20) ps.RecentProjects.removeLast();
  callHook(projectPackageHooks().FillMRU);
}

QStringList RecentProjectEntries() { return existingUnique(packageState().RecentProjects); }
QStringList RecentModelEntries() { return existingUnique(packageState().RecentModels); }

void OpenFileBtnClick() {
  // Unsaved changes are handled before the dialog; cancelling leaves the current project open.
  AskSaveChanges();
  const QString current = projectState().ProjectFileName;
  const QString name = interaction().chooseOpenFile(
      QStringLiteral("Open project"),
      current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
      QStringLiteral("Verbolex project file (*.tprj *.tpj)"));
  if (name.isEmpty()) return;
  CloseThefile();
  DM().CloseDataTable();
  OpenTheFile(name, true);
  callHook(projectPackageHooks().RefreshButtons);
}

void ReopenFile(const QString& path) {
  // A path that no longer exists is ignored and the open project stays as it is.
  if (!QFileInfo::exists(path)) return;
  ProjectPackageHooks& h = projectPackageHooks();
  callHook(h.CloseStartScreen);
  interaction().setBusyCursor(true);
  interaction().processEvents();
  AskSaveChanges();
  CloseThefile();
  DM().CloseDataTable();
  OpenTheFile(path, true);
  callHook(h.RefreshButtons);
  // The recent list is updated with whatever project is current after the attempt, so a failed
  // open does not add `path`.
  AddToRecentProjects(projectState().ProjectFileName);
  interaction().setBusyCursor(false);
}

}  // namespace vx
