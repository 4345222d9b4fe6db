#pragma once
// Zip archives through libzip: project packages, model archives and the
// resource archives of the program folder.
//
// Extraction never writes outside the target folder: members whose stored path
// is absolute, climbs with "..", or is a symbolic link are refused. Member
// names match masks without regard to case.
//
// Nor does it fill the disk: before anything is written, an archive whose members
// would expand past the size limit, at an absurd compression ratio, or past the
// free space of the target is refused whole with a message, and a member that
// expands past its declared size while it is written is dropped.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vx {

enum class ZipOverwrite { Always, Never };

struct ZipLimits {
  qint64 maxMemberSize = qint64(16) << 30;  // bytes one member may expand to
  // Expanded size over stored size; real data stays far below, a bomb far above. Checked
  // for members that expand past ratioFloor only, so small files of blanks still pass.
  double maxRatio = 200;
  qint64 ratioFloor = qint64(100) << 20;
  qint64 reserve = qint64(64) << 20;  // free space left on the target after extracting
};
// The limits every extraction uses; start-up sets the size from the settings.
ZipLimits& zipLimits();

struct ZipExtractResult {
  bool ok = false;      // the archive was read and every matching member handled
  int extracted = 0;    // files written
  int kept = 0;         // files left alone because they existed (ZipOverwrite::Never)
  QStringList refused;  // unsafe or unreadable members, by stored name
  QString error;        // why the archive could not be read, when it could not
};

// Progress of an extraction: the member being written and the overall percent.
using ZipProgress = std::function<void(const QString& member, double percent)>;

// Extracts the members whose file name matches `mask` ("*.*" or empty: all)
// into `folder` (created when missing). With keepPaths the stored folders are
// recreated, otherwise every file lands directly in `folder`.
ZipExtractResult ExtractZip(const QString& archive, const QString& folder, const QString& mask,
                            ZipOverwrite overwrite, bool keepPaths, const QByteArray& password = {},
                            const ZipProgress& progress = {});

// Nothing happens when the archive does not exist. Without keepPaths,
// `overwrite` chooses always/never; with keepPaths existing files are replaced.
// `spare` is not read. True when everything matching was extracted or kept.
bool UnzipFiles(const QString& archive, const QString& folder, const QString& mask,
                const QString& spare, bool overwrite, bool keepPaths,
                const ZipProgress& progress = {});
// Creates the folder; when the archive exists, UnzipFiles(..., "", false, true).
bool UnzipResource(const QString& archive, const QString& folder, const QString& mask);

// Opens the archive, or creates it; adds the files matching `mask` (a path
// whose file name may hold wildcards) without their folders at the highest
// compression, replacing members of the same name. True when every file was
// stored and the archive written.
bool ZipFiles(const QString& archive, const QString& mask);

// One member of a new archive: the name it is stored under and the file it comes from.
struct ZipMemberFile {
  QString name;
  QString file;
};

struct ZipWriteOptions {
  // Non-empty: every member is encrypted with AES-256 (WinZip scheme) under it.
  QByteArray aesPassword;
  QByteArray comment;  // archive comment, stored as given
  int level = 6;       // deflate level
};

// Writes a new archive holding the members in the given order. The archive is
// written beside the target and renamed over it, so a failure leaves the old
// file (or none) and never half an archive. Throws std::runtime_error naming
// the file that failed.
void WriteZipArchive(const QString& archive, const std::vector<ZipMemberFile>& members,
                     const ZipWriteOptions& options = {});

enum class ZipReadStatus { Ok, NotAnArchive, Missing, WrongPassword, Damaged };

struct ZipMemberData {
  ZipReadStatus status = ZipReadStatus::NotAnArchive;
  QByteArray data;
  QString error;
};

// The bytes of the first member whose file name (folders ignored) equals
// `name` without regard to case. An empty password opens unencrypted members
// only.
ZipMemberData ReadZipMember(const QString& archive, const QString& name,
                            const QByteArray& password = {});

// Modification time of the first member whose file name equals `name` without
// regard to case; invalid when there is none.
QDateTime ZipMemberModified(const QString& archive, const QString& name);

// File members (folders not counted); -1 when the file is not a readable zip archive.
int ZipFileCount(const QString& archive);
// Stored names of all members; empty when the archive cannot be read.
QStringList ZipMemberNames(const QString& archive);

}  // namespace vx
