/*
 * Reads, extracts and writes zip archives through libzip. ExtractZip makes two passes: it first
 * checks each matching member's declared size, its compression ratio and the free disk space, and
 * writes nothing if any check fails. It then copies the members one at a time, refusing stored
 * paths that would leave the target folder and Unix symbolic links. UnzipFiles and UnzipResource
 * are thin wrappers over it. ZipFiles adds files to an archive in place, while WriteZipArchive
 * builds a new archive under a temporary name and renames it over the target; the lookup functions
 * match members by their last path segment, ignoring case.
 */
#include "platform/Zip.h"

#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <QUuid>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vx {
namespace {

// zip_discard frees the handle without writing anything back, which is what read-only archives
// need.
struct ArchiveCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Returns a null Archive on failure; when `error` is given, libzip's numeric code is turned into
// its message text.
Archive openForReading(const QString& path, QString* error) {
  int code = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
  if (!za && error) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    *error = QString::fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
  }
  return Archive(za);
}

// Members are matched by file name, or by stored path when the mask names folders.
class MaskMatcher {
 public:
  explicit MaskMatcher(const QString& mask) {
    QString m = mask.trimmed();
    m.replace('\\', '/');
    all_ = m.isEmpty() || m == "*.*" || m == "*";
    withPath_ = m.contains('/');
    if (!all_)
      re_ = QRegularExpression(QRegularExpression::wildcardToRegularExpression(m),
                               QRegularExpression::CaseInsensitiveOption);
  }
  bool matches(const QString& storedPath) const {
    if (all_) return true;
    // Without a folder in the mask only the last segment is compared, e.g. mask "*.DBF" matches
    // "data/orders.dbf" through "orders.dbf", ignoring case.
    const QString subject = withPath_ ? storedPath : storedPath.section('/', -1);
    return re_.match(subject).hasMatch();
  }

 private:
  bool all_ = true;
  bool withPath_ = false;
  QRegularExpression re_;
};

// The stored path as a relative path with "/" separators, or empty when it
// would leave the target folder.
QString safeRelativePath(QString name) {
  // Example: "a\..\b" becomes "a/../b" and is rejected for its ".."; "./x//y" becomes "x/y". A
  // name made only of "." parts also comes back empty.
  name.replace('\\', '/');
  if (name.startsWith('/')) return {};
  if (name.size() >= 2 && name[1] == ':') return {};  // drive letter
  QStringList kept;
  for (const QString& part : name.split('/', Qt::SkipEmptyParts)) {
    if (part == "..") return {};
    if (part == ".") continue;
    kept.append(part);
  }
  return kept.join('/');
}

// Only members made on Unix carry a file mode, in the high 16 bits of the external attributes; a
// type of S_IFLNK marks a symbolic link. Other systems, or a failed attribute read, count as not a
// link.
bool isLinkMember(zip_t* za, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
  if (opsys != ZIP_OPSYS_UNIX) return false;
  return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Example: 1572864 bytes gives "1.5 MB".
QString megabytes(qint64 bytes) {
  return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// Why the member must not be expanded, or empty.
QString memberTooLarge(const zip_stat_t& st, const ZipLimits& limits) {
  // A member with no declared size passes here; copyMember still caps it at maxMemberSize through
  // the default in `expected`.
  if (!(st.valid & ZIP_STAT_SIZE)) return {};
  const qint64 size = qint64(st.size);
  const QString name = QString::fromUtf8(st.name);
  if (size > limits.maxMemberSize || size < 0)
    return QStringLiteral("%1 would expand to %2, more than the limit of %3.")
        .arg(name, megabytes(size), megabytes(limits.maxMemberSize));
  // The ratio is checked only above ratioFloor, so small, highly compressible files pass. Clamping
  // comp_size to 1 avoids division by zero; for example, 500 MB from 100 KB is a ratio of about
  // 5120.
  if (size > limits.ratioFloor && (st.valid & ZIP_STAT_COMP_SIZE)) {
    const double ratio = double(size) / double(std::max<zip_uint64_t>(st.comp_size, 1));
    if (ratio > limits.maxRatio)
      return QStringLiteral("%1 would expand %2 times (to %3): the archive is not a real one.")
          .arg(name)
          .arg(qint64(ratio))
          .arg(megabytes(size));
  }
  return {};
}

// Opens the member with the password when one is given. Returns false with `error` left empty on a
// libzip or disk failure; `error` is set only when the data overruns `expected`.
bool copyMember(zip_t* za, zip_uint64_t index, const QByteArray& password, const QString& target,
                qint64 expected, QString& error) {
  std::unique_ptr<zip_file_t, FileCloser> member(
      password.isEmpty() ? zip_fopen_index(za, index, 0)
                         : zip_fopen_index_encrypted(za, index, 0, password.constData()));
  if (!member) return false;
  // Creates the parent folders that a kept path needs.
  QDir().mkpath(QFileInfo(target).absolutePath());
  // Written beside the target and renamed over it: a half-written member never
  // replaces a good file.
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return false;
  char buffer[64 * 1024];
  qint64 written = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(member.get(), buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) break;
    written += n;
    // A member that lies about its size stops here, before it fills the disk.
    if (written > expected) {
      out.cancelWriting();
      error =
          QStringLiteral("%1 expands past its declared size.").arg(QFileInfo(target).fileName());
      return false;
    }
    // On a short write, returning without commit lets QSaveFile discard its temporary file.
    if (out.write(buffer, n) != n) return false;
  }
  // commit moves the finished file into place over any existing target.
  return out.commit();
}

}  // namespace

ZipExtractResult ExtractZip(const QString& archive, const QString& folder, const QString& mask,
                            ZipOverwrite overwrite, bool keepPaths, const QByteArray& password,
                            const ZipProgress& progress) {
  ZipExtractResult result;
  Archive za = openForReading(archive, &result.error);
  if (!za) return result;
  QDir().mkpath(folder);
  const QString base = QDir(folder).absolutePath() + '/';
  const MaskMatcher matcher(mask);
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);

  // Sizes first: nothing is written from an archive that cannot be extracted whole.
  const ZipLimits limits = zipLimits();
  // Members without a declared size keep maxMemberSize as their cap.
  std::vector<qint64> expected(std::size_t(std::max<zip_int64_t>(count, 0)), limits.maxMemberSize);
  qint64 total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
    const QString stored = QString::fromUtf8(st.name);
    // Folder entries and members outside the mask take no part in the size checks or the total.
    if (stored.endsWith('/') || !matcher.matches(safeRelativePath(stored))) continue;
    if (const QString why = memberTooLarge(st, limits); !why.isEmpty()) {
      result.error = why;
      return result;
    }
    if (st.valid & ZIP_STAT_SIZE) {
      expected[std::size_t(i)] = qint64(st.size);
      total += qint64(st.size);
    }
  }
  const QStorageInfo storage(base);
  // The total must fit within the free space minus limits.reserve; the check is skipped when the
  // volume cannot be queried.
  if (storage.isValid() && storage.bytesAvailable() >= 0 &&
      total > storage.bytesAvailable() - limits.reserve)
    result.error = QStringLiteral("Extracting needs %1, but only %2 are free in %3.")
                       .arg(megabytes(total), megabytes(storage.bytesAvailable()),
                            QDir::toNativeSeparators(folder));
  // Any size or space error stops here, before a single file is written.
  if (!result.error.isEmpty()) return result;

  bool allGood = true;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
      allGood = false;
      continue;
    }
    const QString stored = QString::fromUtf8(st.name);
    const bool isFolder = stored.endsWith('/') || stored.endsWith('\\');
    const QString relative = safeRelativePath(stored);
    // An unsafe folder entry is skipped silently; an unsafe file, or a link of any kind, is listed
    // as refused and makes the result not ok.
    if (relative.isEmpty() || isLinkMember(za.get(), i)) {
      if (!relative.isEmpty() || !isFolder) {
        result.refused.append(stored);
        allGood = false;
      }
      continue;
    }
    // Folder entries become directories only when paths are kept; otherwise every file goes
    // straight into `folder`.
    if (isFolder) {
      if (keepPaths) QDir().mkpath(base + relative);
      continue;
    }
    if (!matcher.matches(relative)) continue;
    const QString target = base + (keepPaths ? relative : relative.section('/', -1));
    // Progress is the entry index over all entries, e.g. entry 5 of 20 gives 25.0.
    if (progress) progress(stored, count > 0 ? 100.0 * i / count : 100.0);
    if (overwrite == ZipOverwrite::Never && QFileInfo::exists(target)) {
      ++result.kept;
      continue;
    }
    QString why;
    // The cap comes from the first pass: the declared size, or maxMemberSize.
    if (copyMember(za.get(), i, password, target, expected[std::size_t(i)], why)) {
      ++result.extracted;
    } else {
      result.refused.append(stored);
      // Only a size overrun supplies a message, and a later one replaces an earlier one.
      if (!why.isEmpty()) result.error = why;
      allGood = false;
    }
  }
  // A final call with an empty name signals completion.
  if (progress) progress(QString(), 100.0);
  result.ok = allGood;
  return result;
}

// A single process-wide instance; a change affects every later extraction.
ZipLimits& zipLimits() {
  static ZipLimits limits;
  return limits;
}

bool UnzipFiles(const QString& archive, const QString& folder, const QString& mask,
                const QString& /*spare*/, bool overwrite, bool keepPaths,
                const ZipProgress& progress) {
  if (!QFileInfo::exists(archive)) return false;
  // Keeping paths forces overwriting. The spare argument is ignored, and a missing archive gives
  // false.
  const ZipOverwrite mode = keepPaths || overwrite ? ZipOverwrite::Always : ZipOverwrite::Never;
  return ExtractZip(archive, folder, mask, mode, keepPaths, {}, progress).ok;
}

bool UnzipResource(const QString& archive, const QString& folder, const QString& mask) {
  // The folder is created even when the archive is missing.
  QDir().mkpath(folder);
  if (!QFileInfo::exists(archive)) return false;
  return UnzipFiles(archive, folder, mask, QString(), false, true);
}

// The mask is split into a folder and a wildcard; matching files, hidden ones included, are taken
// in name order.
bool ZipFiles(const QString& archive, const QString& mask) {
  const QFileInfo maskInfo(mask);
  QDir source(maskInfo.path());
  source.setNameFilters({maskInfo.fileName()});
  source.setFilter(QDir::Files | QDir::Hidden);  // no CaseSensitive: names match in any case
  const QFileInfoList files = source.entryInfoList(QDir::NoFilter, QDir::Name);
  if (files.isEmpty()) return false;

  int code = 0;
  zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &code);
  if (!za) return false;
  const QString archivePath = QFileInfo(archive).absoluteFilePath();
  for (const QFileInfo& file : files) {
    // The archive itself is skipped when it matches the mask.
    if (file.absoluteFilePath() == archivePath) continue;
    const QByteArray name = file.fileName().toUtf8();
    zip_source_t* src =
        zip_source_file(za, QFile::encodeName(file.absoluteFilePath()).constData(), 0, -1);
    if (!src) {
      zip_discard(za);
      return false;
    }
    // A member of the same name, compared ignoring case, is replaced; otherwise the file is added
    // at the archive root under its file name only.
    zip_int64_t index = zip_name_locate(za, name.constData(), ZIP_FL_NOCASE);
    if (index >= 0) {
      if (zip_file_replace(za, index, src, ZIP_FL_ENC_UTF_8) != 0) index = -1;
    } else {
      index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8);
    }
    // On failure the source is freed and the open handle discarded, so the archive on disk keeps
    // its earlier contents.
    if (index < 0) {
      zip_source_free(src);
      zip_discard(za);
      return false;
    }
    // Every added or replaced member is deflated at level 9.
    zip_set_file_compression(za, index, ZIP_CM_DEFLATE, 9);
  }
  // libzip writes a temporary file and renames it over the archive.
  if (zip_close(za) != 0) {
    // After a failed close, zip_discard still frees the handle.
    zip_discard(za);
    return false;
  }
  return true;
}

void WriteZipArchive(const QString& archive, const std::vector<ZipMemberFile>& members,
                     const ZipWriteOptions& options) {
  // Every failure leaves through this lambda as std::runtime_error naming the archive with native
  // separators.
  auto fail = [&](const QString& why) {
    throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                 .arg(QDir::toNativeSeparators(archive), why)
                                 .toStdString());
  };
  // AES support is checked before any file is created.
  if (!options.aesPassword.isEmpty() && !zip_encryption_method_supported(ZIP_EM_AES_256, 1))
    fail(QStringLiteral("AES encryption is not available"));
  // Our own name beside the target: the rename at the end is the only moment
  // the target changes.
  const QString part =
      archive + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
  int code = 0;
  // ZIP_EXCL makes the open fail if a file of that temporary name already exists.
  zip_t* za = zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!za) fail(QStringLiteral("the folder refuses new files"));
  // Discards the handle and deletes the partial file before throwing, so the target is never
  // touched.
  auto abandon = [&](const QString& why) {
    zip_discard(za);
    QFile::remove(part);
    fail(why);
  };
  for (const ZipMemberFile& member : members) {
    if (!QFileInfo(member.file).isFile()) abandon(QStringLiteral("%1 is missing").arg(member.file));
    zip_source_t* src = zip_source_file(za, QFile::encodeName(member.file).constData(), 0, -1);
    if (!src) abandon(QStringLiteral("cannot read %1").arg(member.file));
    const QByteArray name = member.name.toUtf8();
    const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(src);
      abandon(QString::fromUtf8(zip_strerror(za)));
    }
    // Each member uses the compression level from the options.
    zip_set_file_compression(za, index, ZIP_CM_DEFLATE, options.level);
    if (!options.aesPassword.isEmpty() &&
        zip_file_set_encryption(za, index, ZIP_EM_AES_256, options.aesPassword.constData()) != 0)
      abandon(QString::fromUtf8(zip_strerror(za)));
  }
  // The comment length is cast to the 16 bits that zip_set_archive_comment takes.
  if (!options.comment.isEmpty() &&
      zip_set_archive_comment(za, options.comment.constData(),
                              static_cast<zip_uint16_t>(options.comment.size())) != 0)
    abandon(QString::fromUtf8(zip_strerror(za)));
  if (zip_close(za) != 0) abandon(QString::fromUtf8(zip_strerror(za)));
  std::error_code error;
  // The rename replaces the target in one step; if it fails, the temporary file is removed.
  std::filesystem::rename(QFile::encodeName(part).constData(),
                          QFile::encodeName(archive).constData(), error);
  if (error) {
    QFile::remove(part);
    fail(QString::fromStdString(error.message()));
  }
}

// The first member whose last segment equals `name`, ignoring case, is used. A null QDateTime
// means the archive is unreadable, no member matches, or the member has no modification time.
QDateTime ZipMemberModified(const QString& archive, const QString& name) {
  QString error;
  Archive za = openForReading(archive, &error);
  if (!za) return {};
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name) continue;
    if (QString::fromUtf8(st.name).section('/', -1).compare(name, Qt::CaseInsensitive) != 0)
      continue;
    if (!(st.valid & ZIP_STAT_MTIME)) return {};
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(st.mtime));
  }
  return {};
}

ZipMemberData ReadZipMember(const QString& archive, const QString& name,
                            const QByteArray& password) {
  ZipMemberData result;
  Archive za = openForReading(archive, &result.error);
  if (!za) return result;
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  zip_int64_t index = -1;
  // The loop stops at the first member whose last segment matches `name`, ignoring case.
  for (zip_int64_t i = 0; i < count && index < 0; ++i) {
    const char* stored = zip_get_name(za.get(), i, 0);
    if (stored &&
        QString::fromUtf8(stored).section('/', -1).compare(name, Qt::CaseInsensitive) == 0)
      index = i;
  }
  if (index < 0) {
    result.status = ZipReadStatus::Missing;
    result.error = QStringLiteral("no member %1").arg(name);
    return result;
  }
  std::unique_ptr<zip_file_t, FileCloser> member(
      password.isEmpty() ? zip_fopen_index(za.get(), index, 0)
                         : zip_fopen_index_encrypted(za.get(), index, 0, password.constData()));
  // Missing or wrong passwords map to WrongPassword and every other libzip code to Damaged; the
  // lambda returns a copy of `result`.
  auto failed = [&](int code) {
    result.status = code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD
                        ? ZipReadStatus::WrongPassword
                        : ZipReadStatus::Damaged;
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    result.error = QString::fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return result;
  };
  // An open failure is recorded on the archive, a read failure on the member stream.
  if (!member) return failed(zip_error_code_zip(zip_get_error(za.get())));
  char buffer[64 * 1024];
  for (;;) {
    const zip_int64_t n = zip_fread(member.get(), buffer, sizeof buffer);
    if (n < 0) return failed(zip_error_code_zip(zip_file_get_error(member.get())));
    if (n == 0) break;
    result.data.append(buffer, n);
  }
  result.status = ZipReadStatus::Ok;
  return result;
}

// Returns -1 when the archive cannot be opened; entries ending in "/" are folders and are not
// counted.
int ZipFileCount(const QString& archive) {
  Archive za = openForReading(archive, nullptr);
  if (!za) return -1;
  int files = 0;
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(za.get(), i, 0);
    if (name && !QByteArray(name).endsWith('/')) ++files;
  }
  return files;
}

// Full stored names, folder entries included; an unreadable archive gives an empty list.
QStringList ZipMemberNames(const QString& archive) {
  QStringList names;
  Archive za = openForReading(archive, nullptr);
  if (!za) return names;
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i)
    if (const char* name = zip_get_name(za.get(), i, 0)) names.append(QString::fromUtf8(name));
  return names;
}

}  // namespace vx
