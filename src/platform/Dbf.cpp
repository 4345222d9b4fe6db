/*
 * Reads and writes dBASE and Visual FoxPro table files through POSIX descriptors, with memo
 * contents kept in a companion FPT file behind memo_. open parses the header into DbfField entries
 * carrying byte offsets and null-flag bit numbers. Callers fetch raw record bytes with record or
 * readRecord, then decode or encode single fields in their own buffers with the typed getters and
 * setters. Bytes reach the file only through writeRecords, the append methods and flush, and the
 * header's record count is written after the record bytes. create, pack and restructureTable build
 * files under temporary names and rename them into place.
 */
#include "platform/Dbf.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/AnsiCodec.h"
#include "platform/DbfMemo.h"

namespace vx {
namespace {

// Bytes reserved after the descriptor terminator in headers that create writes.
constexpr int kBacklinkSize = 263;
// Bits of descriptor byte 18: a system column, a column with a null-flag bit, and binary content.
constexpr std::uint8_t kFlagSystem = 0x01;
constexpr std::uint8_t kFlagNullable = 0x02;
constexpr std::uint8_t kFlagBinary = 0x04;
constexpr uchar kUnicodeMark = 'U';                    // descriptor byte 31 of the Unicode kinds
// Day numbers count days from this day zero, so Julian day 2415021 is day number 2.
constexpr std::int64_t kJulianDayOfDayZero = 2415019;  // 1899-12-30

// Little-endian readers and writers for header and record integers; the put functions keep only
// the low 16 or 32 bits of v.
std::uint16_t le16(const uchar* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const uchar* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
void putLe16(uchar* p, std::uint32_t v) {
  p[0] = uchar(v);
  p[1] = uchar(v >> 8);
}
void putLe32(uchar* p, std::uint32_t v) {
  p[0] = uchar(v);
  p[1] = uchar(v >> 8);
  p[2] = uchar(v >> 16);
  p[3] = uchar(v >> 24);
}

// Reads errno, so it must run right after the failing call, before anything else can change errno.
QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// pwrite may write fewer bytes than asked, so the loop advances both the pointer and the file
// offset until all are out; EINTR retries, and any other error throws with the errno text. pwrite
// leaves the descriptor's own offset untouched.
void writeAllAt(int fd, const void* data, std::size_t size, off_t at, const QString& path) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, p, size, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw DbfError(path, QStringLiteral("cannot be written (%1)").arg(errnoText()));
    }
    p += n;
    size -= std::size_t(n);
    at += n;
  }
}

// These kinds hold a block number into the memo file instead of their value.
bool isMemoKind(DbfKind k) {
  switch (k) {
    case DbfKind::Memo:
    case DbfKind::WideMemo:
    case DbfKind::BinaryMemo:
    case DbfKind::Picture:
    case DbfKind::General:
    case DbfKind::Blob:
      return true;
    default:
      return false;
  }
}

// The memo file that belongs to a table file: same name, "FPT" in the extension's case; an
// existing file of another case is found too.
QString memoPathFor(const QString& dbfPath) {
  // Case follows the first letter of the suffix: "data.dbf" wants "data.fpt" and "DATA.DBF" wants
  // "DATA.FPT". If neither exists, a file of the same name in another case is taken; if none
  // exists, the wanted path is returned so a new file can be made there.
  const QFileInfo info(dbfPath);
  const QString suffix = info.suffix();
  const bool lower = !suffix.isEmpty() && suffix.at(0).isLower();
  const QString base = info.completeBaseName();
  const QString wanted = base + (lower ? QStringLiteral(".fpt") : QStringLiteral(".FPT"));
  const QDir dir = info.absoluteDir();
  if (dir.exists(wanted)) return dir.filePath(wanted);
  const QStringList found = dir.entryList({base + QStringLiteral(".fpt")}, QDir::Files);
  for (const QString& name : found)
    if (name.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(name);
  return dir.filePath(wanted);
}

bool validFieldName(const QString& name) {
  // An upper-case letter or underscore followed by up to nine letters, digits or underscores: at
  // most 10 characters, which fits the 11-byte name area with a terminating zero. "ORDER_DATE"
  // passes and "1ST" fails.
  static const QRegularExpression re(QStringLiteral("^[A-Z_][A-Z0-9_]{0,9}$"));
  return re.match(name).hasMatch();
}

// Type letter, byte size and flags of a new field.
void layoutOf(const DbfFieldSpec& s, char& type, int& size, int& decimals, std::uint8_t& flags,
              bool& unicode, const QString& path) {
  // Numeric and Float default to width 10 and cap at 20, and decimals leave room for at least two
  // other characters: length 5 with 4 decimals gives 3 decimals. WideChar takes two bytes per
  // character, so length 10 gives 20 bytes.
  flags = s.nullable ? kFlagNullable : 0;
  decimals = 0;
  unicode = false;
  switch (s.kind) {
    case DbfKind::Char:
    case DbfKind::Varchar:
      type = 'C';
      size = std::max(1, s.length);
      break;
    case DbfKind::WideChar:
      type = 'C';
      size = 2 * std::max(1, s.length);
      flags |= kFlagBinary;
      unicode = true;
      break;
    case DbfKind::Varbinary:
      type = 'C';
      size = std::max(1, s.length);
      flags |= kFlagBinary;
      break;
    case DbfKind::Numeric:
    case DbfKind::Float:
      type = s.kind == DbfKind::Numeric ? 'N' : 'F';
      size = s.length > 0 ? std::min(s.length, 20) : 10;
      decimals = std::clamp(s.decimals, 0, std::max(0, size - 2));
      break;
    case DbfKind::Integer:
    case DbfKind::AutoInc:
      type = 'I';
      size = 4;
      break;
    case DbfKind::Double:
      type = 'B';
      size = 8;
      decimals = std::clamp(s.decimals, 0, 18);
      break;
    case DbfKind::Currency:
      type = 'Y';
      size = 8;
      decimals = 4;
      break;
    case DbfKind::Logical:
      type = 'L';
      size = 1;
      break;
    case DbfKind::Date:
      type = 'D';
      size = 8;
      break;
    case DbfKind::DateTime:
      type = 'T';
      size = 8;
      break;
    case DbfKind::Memo:
      type = 'M';
      size = 4;
      break;
    case DbfKind::WideMemo:
      type = 'M';
      size = 4;
      flags |= kFlagBinary;
      unicode = true;
      break;
    case DbfKind::BinaryMemo:
    case DbfKind::Blob:
      type = 'M';
      size = 4;
      flags |= kFlagBinary;
      break;
    case DbfKind::Picture:
      type = 'P';
      size = 4;
      flags |= kFlagBinary;
      break;
    case DbfKind::General:
      type = 'G';
      size = 4;
      flags |= kFlagBinary;
      break;
    case DbfKind::NullFlags:
      throw DbfError(path, QStringLiteral("field %1 has a reserved type").arg(s.name));
  }
  // Only the character kinds can reach this, for example a WideChar of length 40000, which needs
  // 80000 bytes.
  if (size > 65535) throw DbfError(path, QStringLiteral("field %1 is too wide").arg(s.name));
}

void replaceFile(const QString& from, const QString& to) {
  // POSIX rename replaces an existing target in one step, which the create and rewrite sequences
  // depend on.
  if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
    throw DbfError(to, QStringLiteral("cannot be replaced (%1)").arg(errnoText()));
}

// A sibling file name for work in progress.
QString tempSibling(const QString& path, const QString& tag) {
  // For example "data.dbf" with tag "new" gives "data~new.dbf" in the same directory, so a later
  // rename stays on one file system.
  const QFileInfo info(path);
  return info.absoluteDir().filePath(info.completeBaseName() + QLatin1Char('~') + tag +
                                     QLatin1Char('.') + info.suffix());
}

double parseNumber(QString text, bool& ok) {
  text = text.trimmed();
  if (text.isEmpty()) {
    ok = false;
    return 0;
  }
  double v = text.toDouble(&ok);
  if (!ok && text.count(QLatin1Char(',')) == 1 && !text.contains(QLatin1Char('.'))) {
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    v = text.toDouble(&ok);
  }
  return ok ? v : 0;
}

QString numberText(double v) {
  // Whole values below 1e15 print without a fraction, so 42.0 gives "42"; other values use 15
  // significant digits, so 0.1 gives "0.1".
  if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
  return QString::number(v, 'g', 15);
}

bool parseDateText(const QString& text, double& day) {
  const QString t = text.trimmed();
  // Formats are tried in order, and a date-time form adds the time as a fraction of a day, so a
  // time of 12:00:00 adds 0.5.
  for (const char* fmt : {"yyyy-MM-dd", "yyyyMMdd", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss"}) {
    const QDateTime dt = QDateTime::fromString(t, QLatin1String(fmt));
    if (dt.isValid()) {
      const QDate d = dt.date();
      day = dayNumberFromDate(d.year(), d.month(), d.day()) +
            dt.time().msecsSinceStartOfDay() / 86400000.0;
      return true;
    }
    const QDate d = QDate::fromString(t, QLatin1String(fmt));
    if (d.isValid()) {
      day = dayNumberFromDate(d.year(), d.month(), d.day());
      return true;
    }
  }
  return false;
}

QString dayText(double day, bool withTime) {
  int y, m, d;
  if (!dateFromDayNumber(day, y, m, d)) return {};
  QString s = QDate(y, m, d).toString(QStringLiteral("yyyy-MM-dd"));
  if (withTime) {
    // The fraction becomes rounded milliseconds; the modulo turns a fraction that rounds up to a
    // whole day into 00:00:00 without moving the date. A fraction of 0.5 shows as 12:00:00.
    const qint64 ms = qint64(std::llround((day - std::floor(day)) * 86400000.0)) % 86400000;
    s += QLatin1Char(' ') +
         QTime::fromMSecsSinceStartOfDay(int(ms)).toString(QStringLiteral("hh:mm:ss"));
  }
  return s;
}

QByteArray documentBytes(const QString& text) {
  // Pure ASCII text is stored as single bytes; anything else becomes UTF-8 behind a byte-order
  // mark, which documentText recognises when reading it back.
  bool ascii = true;
  for (QChar c : text)
    if (c.unicode() >= 128) {
      ascii = false;
      break;
    }
  if (ascii) return text.toLatin1();
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString documentText(QByteArrayView bytes) {
  // Without the mark the bytes are taken as ANSI, matching the single-byte form documentBytes
  // writes for ASCII.
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.sliced(3));
  return fromAnsi(bytes.data(), bytes.size());
}

}  // namespace

// The message reads "file: problem"; code lets callers tell cases such as a missing file or a file
// in use from other failures.
DbfError::DbfError(const QString& file, const QString& problem, int code)
    : std::runtime_error((file + QStringLiteral(": ") + problem).toStdString()), code_(code) {}

// ---------------------------------------------------------------------------------------------
// Fields

bool DbfField::isMemo() const { return isMemoKind(kind); }

int DbfField::length() const {
  // WideChar sizes count bytes, two per character, so the length is in characters.
  if (kind == DbfKind::WideChar) return size / 2;
  return size;
}

FieldTypeCode DbfField::typeCode() const {
  switch (kind) {
    case DbfKind::Char:
    case DbfKind::Varchar:
      return ftString;
    case DbfKind::WideChar:
      return ftWideString;
    case DbfKind::Varbinary:
      return ftVarBytes;
    case DbfKind::Numeric:
    case DbfKind::Float:
      // Up to nine digits with no decimals always fit a 32-bit integer (999999999 < 2^31), so such
      // fields count as integers; width 10 counts as float.
      return (decimals == 0 && size <= 9) ? ftInteger : ftFloat;
    case DbfKind::Integer:
      return ftInteger;
    case DbfKind::AutoInc:
      return ftAutoInc;
    case DbfKind::Double:
      return ftFloat;
    case DbfKind::Currency:
      return ftCurrency;
    case DbfKind::Logical:
      return ftBoolean;
    case DbfKind::Date:
      return ftDate;
    case DbfKind::DateTime:
      return ftDateTime;
    case DbfKind::Memo:
    case DbfKind::WideMemo:
      return ftMemo;
    case DbfKind::BinaryMemo:
    case DbfKind::Picture:
    case DbfKind::General:
    case DbfKind::Blob:
      return ftBlob;
    case DbfKind::NullFlags:
      break;
  }
  return ftUnknown;
}

// A spec that create can lay out again for this field; layoutOf makes no 'V' or '+' fields, so
// Varchar becomes Char and AutoInc becomes Integer.
DbfFieldSpec DbfField::spec() const {
  DbfFieldSpec s;
  s.name = name;
  s.kind = kind;
  s.length = length();
  s.decimals = decimals;
  s.nullable = nullable();
  if (kind == DbfKind::Varchar) s.kind = DbfKind::Char;
  if (kind == DbfKind::AutoInc) s.kind = DbfKind::Integer;
  return s;
}

// ---------------------------------------------------------------------------------------------
// Dates

double dayNumberFromDate(int year, int month, int day) {
  const QDate d(year, month, day);
  // An invalid date gives 0.
  if (!d.isValid()) return 0;
  return double(d.toJulianDay() - kJulianDayOfDayZero);
}

bool dateFromDayNumber(double dayNumber, int& year, int& month, int& day) {
  // Non-finite values and those more than 3e6 days from day zero are refused before QDate sees
  // them; floor sends -0.5 to day -1, the day before day zero.
  if (!std::isfinite(dayNumber) || std::fabs(dayNumber) > 3e6) return false;
  const QDate d = QDate::fromJulianDay(qint64(std::floor(dayNumber)) + kJulianDayOfDayZero);
  if (!d.isValid()) return false;
  d.getDate(&year, &month, &day);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Table

DbfTable::DbfTable() = default;
// close may throw from flush, and a destructor must not, so the error is dropped here.
DbfTable::~DbfTable() {
  try {
    close();
  } catch (...) {
  }
}

void DbfTable::fail(const QString& problem, int code) const {
  throw DbfError(path_, problem, code);
}

QString DbfTable::memoPath() const { return memoPathFor(path_); }

void DbfTable::create(const QString& path, const std::vector<DbfFieldSpec>& specs) {
  // Every field is validated and laid out before any file is touched, so a bad spec leaves the
  // disk unchanged.
  if (specs.empty()) throw DbfError(path, QStringLiteral("a table needs at least one field"));
  if (int(specs.size()) > kMaxTableFields)
    throw DbfError(
        path,
        QStringLiteral("too many fields (%1, at most %2)").arg(specs.size()).arg(kMaxTableFields));
  struct Laid {
    QString name;
    char type;
    int size;
    int decimals;
    std::uint8_t flags;
    bool unicode;
  };
  std::vector<Laid> laid;
  QStringList seen;
  bool anyNull = false, anyMemo = false;
  // Byte 0 of each record is the deletion flag, so record length starts at 1 and each field's
  // offset is 1 plus the sizes before it.
  int recordLength = 1;
  for (const DbfFieldSpec& s : specs) {
    Laid l;
    l.name = s.name.trimmed().toUpper();
    if (!validFieldName(l.name))
      throw DbfError(path, QStringLiteral("invalid field name \"%1\"").arg(s.name));
    if (seen.contains(l.name))
      throw DbfError(path, QStringLiteral("field name %1 is used twice").arg(l.name));
    seen << l.name;
    layoutOf(s, l.type, l.size, l.decimals, l.flags, l.unicode, path);
    anyNull = anyNull || (l.flags & kFlagNullable);
    anyMemo = anyMemo || isMemoKind(s.kind);
    recordLength += l.size;
    laid.push_back(l);
  }
  int nullCount = 0;
  for (const Laid& l : laid)
    if (l.flags & kFlagNullable) ++nullCount;
  // One bit per nullable field, rounded up to whole bytes: nine nullable fields need 2 bytes.
  const int nullSize = anyNull ? (nullCount + 7) / 8 : 0;
  recordLength += nullSize;
  if (recordLength > 65535)
    throw DbfError(
        path, QStringLiteral("a record would be %1 bytes long (at most 65535)").arg(recordLength));
  const int descriptors = int(laid.size()) + (anyNull ? 1 : 0);
  // Header, descriptors, terminator and reserved area: three fields, one of them nullable, give 4
  // descriptors and 32 + 128 + 1 + 263 = 424 bytes.
  const int headerLength = 32 + 32 * descriptors + 1 + kBacklinkSize;

  QByteArray header(headerLength, '\0');
  auto* h = reinterpret_cast<uchar*>(header.data());
  const QDate today = QDate::currentDate();
  // 0x30 is one of the type bytes open reads as Visual FoxPro; bytes 1 to 3 hold the update day as
  // year minus 1900, month and day.
  h[0] = 0x30;
  h[1] = uchar(today.year() - 1900);
  h[2] = uchar(today.month());
  h[3] = uchar(today.day());
  putLe32(h + 4, 0);
  putLe16(h + 8, std::uint32_t(headerLength));
  putLe16(h + 10, std::uint32_t(recordLength));
  // Flag 0x02 marks a table with memo fields.
  h[28] = anyMemo ? 0x02 : 0x00;
  h[29] = 0x03;
  int offset = 1;
  uchar* d = h + 32;
  auto putDescriptor = [&](const QByteArray& name, char type, int size, int decimals,
                           std::uint8_t flags, bool unicode) {
    // Names longer than 10 bytes are cut; the rest of the descriptor stays zero from the header's
    // initial fill.
    std::memcpy(d, name.constData(), std::size_t(std::min<qsizetype>(name.size(), 10)));
    d[11] = uchar(type);
    putLe32(d + 12, std::uint32_t(offset));
    // A character width above 255 is split over bytes 16 and 17, and open joins them again: width
    // 300 is stored as 44 and 1.
    if (type == 'C' && size > 255) {
      d[16] = uchar(size & 0xFF);
      d[17] = uchar(size >> 8);
    } else {
      d[16] = uchar(size);
      d[17] = uchar(decimals);
    }
    d[18] = flags;
    if (unicode) d[31] = kUnicodeMark;
    offset += size;
    d += 32;
  };
  for (const Laid& l : laid)
    putDescriptor(l.name.toLatin1(), l.type, l.size, l.decimals, l.flags, l.unicode);
  // The null-flag column comes last, with type '0' and the system and binary flags, so open does
  // not list it as a field.
  if (anyNull) putDescriptor("_NullFlags", '0', nullSize, 0, kFlagSystem | kFlagBinary, false);
  *d = 0x0D;
  // With no records, the end-of-file mark directly follows the header.
  header.append('\x1A');

  const QString tmpDbf = tempSibling(path, QStringLiteral("new"));
  const QString memoTarget = memoPathFor(path);
  const QString tmpMemo = memoPathFor(tmpDbf);
  {
    QFile f(tmpDbf);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(header) != header.size() ||
        !f.flush()) {
      QFile::remove(tmpDbf);
      throw DbfError(path, QStringLiteral("cannot be created"));
    }
  }
  // The memo file is renamed into place before the table, so a table that needs a memo never
  // appears without one. A table without memo fields removes any memo file left under the target's
  // name.
  if (anyMemo) {
    try {
      FptFile::create(tmpMemo, kMemoBlockSize);
    } catch (...) {
      QFile::remove(tmpDbf);
      throw;
    }
    replaceFile(tmpMemo, memoTarget);
  } else if (QFileInfo::exists(memoTarget)) {
    QFile::remove(memoTarget);
  }
  replaceFile(tmpDbf, path);
}

void DbfTable::open(const QString& path, Access access, bool exclusive) {
  close();
  path_ = path;
  access_ = access;
  const QByteArray native = QFile::encodeName(path);
  // O_CLOEXEC keeps the descriptor out of child processes.
  const int fd =
      ::open(native.constData(), (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) fail(QStringLiteral("the table file does not exist"), DbfErrorMissing);
    fail(QStringLiteral("cannot be opened (%1)").arg(errnoText()));
  }
  // LOCK_NB makes a lock held by another opener fail at once instead of waiting; shared locks
  // coexist with each other, an exclusive lock with nothing. The lock ends when the descriptor is
  // closed.
  if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    ::close(fd);
    fail(QStringLiteral("is in use by another opener"), DbfErrorInUse);
  }
  // From here on every failure passes through the catch below, which closes fd_ again.
  fd_ = fd;
  try {
    struct stat st {};
    ::fstat(fd_, &st);
    const std::uint64_t fileSize = std::uint64_t(st.st_size);
    uchar h[32];
    if (fileSize < 32 || ::pread(fd_, h, 32, 0) != 32)
      fail(QStringLiteral("is not a table: shorter than a table header"));
    version_ = h[0];
    static const std::uint8_t known[] = {0x02, 0x03, 0x30, 0x31, 0x32, 0x43, 0x63,
                                         0x83, 0x8B, 0xCB, 0xF5, 0xFB, 0x04, 0x8C};
    if (std::find(std::begin(known), std::end(known), version_) == std::end(known))
      fail(QStringLiteral("is not a dBASE or Visual FoxPro table (file type byte 0x%1)")
               .arg(version_, 2, 16, QLatin1Char('0')));
    // Only these Visual FoxPro types have descriptor flags, so dBASE fields are never nullable or
    // binary.
    const bool vfp = version_ == 0x30 || version_ == 0x31 || version_ == 0x32;
    recordCount_ = le32(h + 4);
    headerLength_ = le16(h + 8);
    recordLength_ = le16(h + 10);
    if (headerLength_ < 33 || std::uint64_t(headerLength_) > fileSize)
      fail(QStringLiteral("has a damaged header (header length %1)").arg(headerLength_));
    if (recordLength_ < 1) fail(QStringLiteral("has a damaged header (record length 0)"));
    QByteArray head(headerLength_, '\0');
    if (::pread(fd_, head.data(), std::size_t(headerLength_), 0) != headerLength_)
      fail(QStringLiteral("cannot be read"));
    const auto* hb = reinterpret_cast<const uchar*>(head.constData());
    int offset = 1;
    int bit = 0;
    bool anyMemo = false;
    // Descriptors run in 32-byte steps until the 0x0D terminator or the end of the header; each
    // name is read up to its first zero byte, at most 11 bytes.
    for (int at = 32; at + 32 <= headerLength_ && hb[at] != 0x0D; at += 32) {
      const uchar* d = hb + at;
      DbfField f;
      f.name = QString::fromLatin1(reinterpret_cast<const char*>(d),
                                   qsizetype(strnlen(reinterpret_cast<const char*>(d), 11)))
                   .trimmed();
      f.type = char(d[11]);
      f.size = d[16];
      f.decimals = d[17];
      f.flags = vfp ? d[18] : 0;
      const bool unicode = d[31] == kUnicodeMark && (f.flags & kFlagBinary);
      // Offsets come from summing the widths in descriptor order starting after the deletion byte,
      // not from the offset stored in the descriptor.
      f.offset = offset;
      switch (f.type) {
        case 'C':
          // This is the reverse of create's split for wide character fields, so width 300 arrives
          // as size 44 with decimals 1.
          if (f.decimals > 0 || f.size == 0) {
            f.size |= f.decimals << 8;
            f.decimals = 0;
          }
          f.kind = unicode ? DbfKind::WideChar : DbfKind::Char;
          if (unicode && (f.size % 2) != 0)
            fail(QStringLiteral("field %1: Unicode width is odd").arg(f.name));
          break;
        case 'V':
          f.kind = DbfKind::Varchar;
          break;
        case 'Q':
          f.kind = DbfKind::Varbinary;
          break;
        case 'N':
          f.kind = DbfKind::Numeric;
          break;
        case 'F':
          f.kind = DbfKind::Float;
          break;
        case 'I':
          f.kind = DbfKind::Integer;
          break;
        case '+':
          f.kind = DbfKind::AutoInc;
          break;
        case 'B':
          if (f.size != 8)
            fail(QStringLiteral("field %1: dBASE binary fields are not supported").arg(f.name));
          f.kind = DbfKind::Double;
          break;
        case 'O':
          f.kind = DbfKind::Double;
          break;
        case 'Y':
          f.kind = DbfKind::Currency;
          break;
        case 'L':
          f.kind = DbfKind::Logical;
          break;
        case 'D':
          f.kind = DbfKind::Date;
          break;
        case 'T':
          f.kind = DbfKind::DateTime;
          break;
        case 'M':
          f.kind = !(f.flags & kFlagBinary) ? DbfKind::Memo
                                            : (unicode ? DbfKind::WideMemo : DbfKind::BinaryMemo);
          break;
        case 'P':
          f.kind = DbfKind::Picture;
          break;
        case 'G':
          f.kind = DbfKind::General;
          break;
        case 'W':
          f.kind = DbfKind::Blob;
          break;
        case '0':
          f.kind = DbfKind::NullFlags;
          break;
        default:
          fail(QStringLiteral("field %1 has an unknown type '%2'")
                   .arg(f.name, QString(QLatin1Char(f.type))));
      }
      if (f.size == 0) fail(QStringLiteral("field %1 has width 0").arg(f.name));
      const bool fixed4 =
          f.type == 'I' || f.type == '+' ||
          (vfp && (f.type == 'M' || f.type == 'P' || f.type == 'G' || f.type == 'W'));
      if (fixed4 && f.size != 4)
        fail(QStringLiteral("field %1 of type '%2' has width %3 (4 expected)")
                 .arg(f.name, QString(QLatin1Char(f.type)))
                 .arg(f.size));
      if ((f.type == 'B' || f.type == 'Y' || f.type == 'T' || f.type == 'D' || f.type == 'O') &&
          f.size != 8)
        fail(QStringLiteral("field %1 of type '%2' has width %3 (8 expected)")
                 .arg(f.name, QString(QLatin1Char(f.type)))
                 .arg(f.size));
      if (f.type == 'L' && f.size != 1)
        fail(QStringLiteral("field %1: logical width is not 1").arg(f.name));
      offset += f.size;
      if (f.kind == DbfKind::NullFlags) {
        nullFlagsOffset_ = f.offset;
        nullFlagsSize_ = f.size;
        continue;
      }
      // Bits of the null-flag column are handed out in descriptor order, a length bit before a
      // null bit; a nullable Varchar followed by a nullable Numeric gets bits 0 and 1, and the
      // Numeric gets bit 2.
      if (f.kind == DbfKind::Varchar || f.kind == DbfKind::Varbinary) f.varLengthBit = bit++;
      if (f.flags & kFlagNullable) f.nullBit = bit++;
      anyMemo = anyMemo || f.isMemo();
      fields_.push_back(f);
    }
    if (offset > recordLength_)
      fail(QStringLiteral("has a damaged header (fields need %1 bytes, records have %2)")
               .arg(offset)
               .arg(recordLength_));
    if (fields_.empty()) fail(QStringLiteral("has no fields"));
    // When the column holds too few bits for the numbers handed out, all fields drop their bits
    // and isNull falls back to reading the bytes.
    if (bit > 0 && bit > nullFlagsSize_ * 8) {
      // Null flags promised but missing: read such fields as never null.
      for (DbfField& f : fields_) f.nullBit = f.varLengthBit = -1;
    }
    // Computed in 64 bits because a 32-bit count times a record length up to 65535 can exceed 32
    // bits.
    const std::uint64_t needed =
        std::uint64_t(headerLength_) + std::uint64_t(recordCount_) * recordLength_;
    if (fileSize < needed)
      fail(QStringLiteral("is truncated: the header announces %1 records, the file holds %2")
               .arg(recordCount_)
               .arg((fileSize - std::min<std::uint64_t>(fileSize, headerLength_)) / recordLength_));
    if (anyMemo) {
      const QString memo = memoPathFor(path_);
      if (!QFileInfo::exists(memo))
        fail(QStringLiteral("its memo file %1 is missing").arg(QFileInfo(memo).fileName()));
      memo_ = std::make_unique<FptFile>();
      // The memo file is writable only when the table is.
      memo_->open(memo, access == Access::ReadWrite);
    }
  } catch (...) {
    fields_.clear();
    memo_.reset();
    ::close(fd_);
    fd_ = -1;
    throw;
  }
}

void DbfTable::close() {
  if (fd_ < 0) return;
  // The flush error is held until the descriptor, memo and mapping are released, so a failing
  // flush still closes the table.
  std::exception_ptr error;
  try {
    flush();
  } catch (...) {
    error = std::current_exception();
  }
  if (memo_) memo_->close();
  memo_.reset();
  window_.reset();
  ::close(fd_);
  fd_ = -1;
  fields_.clear();
  nullFlagsOffset_ = -1;
  nullFlagsSize_ = 0;
  recordCount_ = 0;
  appendRuns_ = 0;
  countBehind_ = false;
  if (error) std::rethrow_exception(error);
}

int DbfTable::fieldIndex(QStringView name) const {
  // The first field whose name matches the trimmed name, ignoring case; -1 when there is none.
  const QStringView n = name.trimmed();
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name.compare(n, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

const uchar* DbfTable::record(std::uint32_t recno) const {
  if (fd_ < 0) throw DbfError(path_, QStringLiteral("the table is not open"));
  if (recno < 1 || recno > recordCount_)
    fail(QStringLiteral("record %1 does not exist (%2 records)").arg(recno).arg(recordCount_));
  // Records follow the header back to back: a 424-byte header, 50-byte records and recno 3 put the
  // record at byte 524.
  const std::uint64_t at = std::uint64_t(headerLength_) + std::uint64_t(recno - 1) * recordLength_;
  return window_.view(fd_, at, std::uint64_t(recordLength_), path_);
}

void DbfTable::readRecord(std::uint32_t recno, uchar* buffer) const {
  std::memcpy(buffer, record(recno), std::size_t(recordLength_));
}

void DbfTable::writeRecord(std::uint32_t recno, const uchar* buffer) {
  writeRecords(recno, buffer, 1);
}

void DbfTable::writeRecords(std::uint32_t first, const uchar* buffer, std::uint32_t count) {
  if (access_ != Access::ReadWrite) fail(QStringLiteral("is open read-only"));
  if (count == 0) return;
  // The count test subtracts instead of adding first and count, so a huge count cannot wrap around
  // and pass; the error names the first record number that is out of range.
  if (first < 1 || first > recordCount_ || count > recordCount_ - first + 1) {
    const std::uint32_t missing = first < 1 || first > recordCount_ ? first : recordCount_ + 1;
    fail(QStringLiteral("record %1 does not exist (%2 records)").arg(missing).arg(recordCount_));
  }
  const std::uint64_t at = std::uint64_t(headerLength_) + std::uint64_t(first - 1) * recordLength_;
  writeAllAt(fd_, buffer, std::size_t(count) * std::size_t(recordLength_), off_t(at), path_);
  // The bytes are written at once, but the header's update day waits for flush.
  headerDirty_ = true;
}

void DbfTable::appendRecords(const uchar* buffer, std::uint32_t count) {
  if (count == 0) return;
  if (access_ != Access::ReadWrite) fail(QStringLiteral("is open read-only"));
  // Keeps the count within 32 bits, since it is stored in four header bytes.
  if (count > 0xFFFFFFFFu - recordCount_) fail(QStringLiteral("is full"));
  const std::uint64_t at =
      std::uint64_t(headerLength_) + std::uint64_t(recordCount_) * recordLength_;
  const std::size_t bytes = std::size_t(count) * std::size_t(recordLength_);
  writeAllAt(fd_, buffer, bytes, off_t(at), path_);
  const uchar eof = 0x1A;
  writeAllAt(fd_, &eof, 1, off_t(at + bytes), path_);
  // The count last, as for a single record.
  recordCount_ += count;
  writeHeaderCount();
}

std::uint32_t DbfTable::appendRecord(const uchar* buffer) {
  if (access_ != Access::ReadWrite) fail(QStringLiteral("is open read-only"));
  if (recordCount_ == 0xFFFFFFFFu) fail(QStringLiteral("is full"));
  const std::uint64_t at =
      std::uint64_t(headerLength_) + std::uint64_t(recordCount_) * recordLength_;
  // Record and end-of-file mark in one write; then the count, so that a reader never counts
  // a record that is not there.
  uchar small[4096];
  // Records up to 4095 bytes go out together with the end mark in one write; longer ones take two
  // writes.
  if (recordLength_ + 1 <= int(sizeof small)) {
    std::memcpy(small, buffer, std::size_t(recordLength_));
    small[recordLength_] = 0x1A;
    writeAllAt(fd_, small, std::size_t(recordLength_) + 1, off_t(at), path_);
  } else {
    writeAllAt(fd_, buffer, std::size_t(recordLength_), off_t(at), path_);
    const uchar eof = 0x1A;
    writeAllAt(fd_, &eof, 1, off_t(at + recordLength_), path_);
  }
  ++recordCount_;
  // While a run is open, the count waits for endAppendRun or flush, so each record costs one write
  // instead of two.
  if (appendRuns_ > 0) {
    countBehind_ = true;
    headerDirty_ = true;
  } else {
    writeHeaderCount();
  }
  return recordCount_;
}

void DbfTable::endAppendRun() {
  if (appendRuns_ > 0) --appendRuns_;
  // Nested runs nest: the count is written only when the outermost run ends and a count is
  // pending.
  if (appendRuns_ == 0 && countBehind_ && fd_ >= 0) writeHeaderCount();
}

void DbfTable::writeHeaderCount() {
  uchar c[4];
  putLe32(c, recordCount_);
  // Bytes 4 to 7 of the header hold the record count.
  writeAllAt(fd_, c, 4, 4, path_);
  headerDirty_ = true;
  countBehind_ = false;
}

void DbfTable::flush() {
  if (fd_ < 0 || access_ != Access::ReadWrite) return;
  // The memo is flushed even when the header needs no update.
  if (memo_) memo_->flush();
  if (!headerDirty_) return;
  const QDate today = QDate::currentDate();
  uchar h[7] = {uchar(today.year() - 1900), uchar(today.month()), uchar(today.day()), 0, 0, 0, 0};
  // Day and count are written together as header bytes 1 to 7.
  putLe32(h + 3, recordCount_);
  writeAllAt(fd_, h, 7, 1, path_);
  headerDirty_ = false;
  countBehind_ = false;
}

// The empty value of one field: blanks, zero bytes for binary numbers, block 0 for memos.
static void blankField(uchar* p, const DbfField& f) {
  // Wide blanks are UTF-16LE spaces, one 0x20 byte and one zero per character; binary memo
  // pointers become 0, which means no memo, while text memo pointers become blanks.
  switch (f.kind) {
    case DbfKind::WideChar:
      for (int i = 0; i < f.size; i += 2) {
        p[i] = ' ';
        p[i + 1] = 0;
      }
      break;
    case DbfKind::Integer:
    case DbfKind::AutoInc:
    case DbfKind::Double:
    case DbfKind::Currency:
    case DbfKind::DateTime:
      std::memset(p, 0, std::size_t(f.size));
      break;
    default:
      std::memset(p, f.isMemo() && f.size == 4 ? 0 : ' ', std::size_t(f.size));
  }
}

void DbfTable::blankRecord(uchar* rec) const {
  // The space at byte 0 marks the record as not deleted.
  std::memset(rec, ' ', std::size_t(recordLength_));
  for (const DbfField& f : fields_) {
    blankField(rec + f.offset, f);
    // A new record's variable binary field starts with no bytes at all.
    if (f.kind == DbfKind::Varbinary) std::memset(rec + f.offset, 0, std::size_t(f.size));
  }
  // All null bits are cleared, length bits included, and then every nullable field is set to null,
  // so a new record starts with each nullable field null.
  if (nullFlagsOffset_ >= 0) {
    std::memset(rec + nullFlagsOffset_, 0, std::size_t(nullFlagsSize_));
    for (const DbfField& f : fields_)
      if (f.nullBit >= 0) rec[nullFlagsOffset_ + f.nullBit / 8] |= uchar(1u << (f.nullBit % 8));
  }
}

bool DbfTable::isNull(const uchar* rec, const DbfField& f) const {
  // A set null bit decides first; otherwise blank numbers and dates, an all-zero date-time and a
  // '?' or blank logical also count as null, while other kinds are null only through the bit.
  if (f.nullBit >= 0 && (rec[nullFlagsOffset_ + f.nullBit / 8] >> (f.nullBit % 8)) & 1) return true;
  const uchar* p = rec + f.offset;
  switch (f.kind) {
    case DbfKind::Numeric:
    case DbfKind::Float:
    case DbfKind::Date:
      for (int i = 0; i < f.size; ++i)
        if (p[i] != ' ' && p[i] != 0) return false;
      return true;
    case DbfKind::DateTime:
      return le32(p) == 0 && le32(p + 4) == 0;
    case DbfKind::Logical:
      return p[0] == '?' || p[0] == ' ' || p[0] == 0;
    default:
      return false;
  }
}

void DbfTable::setNull(uchar* rec, const DbfField& f, bool null) const {
  // Fields without a null bit are left as they are.
  if (f.nullBit >= 0) {
    uchar& b = rec[nullFlagsOffset_ + f.nullBit / 8];
    if (null)
      b |= uchar(1u << (f.nullBit % 8));
    else
      b &= uchar(~(1u << (f.nullBit % 8)));
  }
}

static int memoBlockOf(const uchar* p, const DbfField& f) {
  // Four-byte pointers are binary block numbers; wider ones hold the number as text, and text that
  // does not parse gives block 0.
  if (f.size == 4) return int(le32(p));
  bool ok = false;
  const int v = QByteArray(reinterpret_cast<const char*>(p), f.size).trimmed().toInt(&ok);
  return ok ? v : 0;
}

QByteArrayView DbfTable::memoBytes(const uchar* rec, const DbfField& f) const {
  if (!f.isMemo()) return {};
  // Null fields and block 0 give an empty view without reaching the memo file.
  if (f.nullBit >= 0 && isNull(rec, f)) return {};
  const std::uint32_t block = std::uint32_t(memoBlockOf(rec + f.offset, f));
  if (block == 0) return {};
  if (!memo_) fail(QStringLiteral("field %1 needs a memo file").arg(f.name));
  return memo_->read(block);
}

bool DbfTable::isEmpty(const uchar* rec, const DbfField& f) const {
  // A null Integer or Double is reported as not empty; every other null field is empty.
  if (isNull(rec, f)) return f.kind != DbfKind::Integer && f.kind != DbfKind::Double;
  const uchar* p = rec + f.offset;
  switch (f.kind) {
    case DbfKind::Char:
    case DbfKind::Varchar:
      for (int i = 0; i < f.size; ++i)
        if (p[i] != ' ' && p[i] != 0) return false;
      return true;
    case DbfKind::WideChar:
      for (int i = 0; i < f.size; i += 2)
        if ((p[i] != ' ' && p[i] != 0) || p[i + 1] != 0) return false;
      return true;
    case DbfKind::Logical:
      return !logical(rec, f);
    case DbfKind::Integer:
    case DbfKind::AutoInc:
    case DbfKind::Double:
    case DbfKind::Currency:
    case DbfKind::Numeric:
    case DbfKind::Float:
      return number(rec, f) == 0;
    default:
      if (f.isMemo()) {
        if (memoBlockOf(p, f) == 0) return true;
        const QByteArrayView b = memoBytes(rec, f);
        // A text memo holding only blanks, zeros, tabs and line breaks counts as empty; binary
        // memos are empty only when they have no bytes.
        if (f.kind == DbfKind::Memo || f.kind == DbfKind::WideMemo) {
          for (qsizetype i = 0; i < b.size(); ++i)
            if (b[i] != ' ' && b[i] != 0 && b[i] != '\r' && b[i] != '\n' && b[i] != '\t')
              return false;
          return true;
        }
        return b.isEmpty();
      }
      return false;
  }
}

QString DbfTable::text(const uchar* rec, const DbfField& f) const {
  const uchar* p = rec + f.offset;
  switch (f.kind) {
    case DbfKind::Char: {
      int n = f.size;
      while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0)) --n;
      return fromAnsi(reinterpret_cast<const char*>(p), n);
    }
    case DbfKind::Varchar:
    case DbfKind::Varbinary: {
      int n = f.size;
      // With the field's length bit set, the last byte holds the used length, capped at width
      // minus 1: width 10 with last byte 4 gives the first 4 bytes. Without the bit the full width
      // is used, and only Varchar then drops trailing blanks.
      if (f.varLengthBit >= 0 &&
          (rec[nullFlagsOffset_ + f.varLengthBit / 8] >> (f.varLengthBit % 8)) & 1)
        n = std::min<int>(p[f.size - 1], f.size - 1);
      if (f.kind == DbfKind::Varchar)
        while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0)) --n;
      return fromAnsi(reinterpret_cast<const char*>(p), n);
    }
    case DbfKind::WideChar: {
      int n = f.size / 2;
      while (n > 0 && p[2 * n - 1] == 0 && (p[2 * n - 2] == ' ' || p[2 * n - 2] == 0)) --n;
      QString s(n, Qt::Uninitialized);
      for (int i = 0; i < n; ++i) s[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
      return s;
    }
    case DbfKind::Memo: {
      const QByteArrayView b = memoBytes(rec, f);
      return fromAnsi(b.data(), b.size());
    }
    case DbfKind::WideMemo: {
      const QByteArrayView b = memoBytes(rec, f);
      // The memo holds raw UTF-16 units; an odd trailing byte is dropped by the division.
      return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.data()), b.size() / 2);
    }
    default:
      if (f.isMemo()) {
        const QByteArrayView b = memoBytes(rec, f);
        return fromAnsi(b.data(), b.size());
      }
      return {};
  }
}

double DbfTable::number(const uchar* rec, const DbfField& f) const {
  // Null fields read as 0.
  if (isNull(rec, f)) return 0;
  const uchar* p = rec + f.offset;
  switch (f.kind) {
    case DbfKind::Integer:
    case DbfKind::AutoInc:
      return double(std::int32_t(le32(p)));
    case DbfKind::Double: {
      double v;
      std::memcpy(&v, p, 8);
      return v;
    }
    case DbfKind::Currency: {
      std::int64_t v;
      std::memcpy(&v, p, 8);
      // Currency is an integer count of ten-thousandths: 123456 gives 12.3456.
      return double(v) / 10000.0;
    }
    case DbfKind::Numeric:
    case DbfKind::Float: {
      char buf[64];
      // At most 63 characters are copied so the buffer keeps its terminator; commas become dots so
      // "3,5" reads as 3.5.
      const int n = std::min(f.size, 63);
      std::memcpy(buf, p, std::size_t(n));
      buf[n] = 0;
      for (int i = 0; i < n; ++i)
        if (buf[i] == ',') buf[i] = '.';
      return std::strtod(buf, nullptr);
    }
    case DbfKind::Logical:
      return logical(rec, f) ? 1 : 0;
    case DbfKind::Date:
    case DbfKind::DateTime:
      return dayNumber(rec, f);
    // Other kinds parse their text, and text that is not a number gives 0.
    default: {
      bool ok;
      const double v = parseNumber(text(rec, f), ok);
      return ok ? v : 0;
    }
  }
}

bool DbfTable::logical(const uchar* rec, const DbfField& f) const {
  if (isNull(rec, f)) return false;
  const uchar c = rec[f.offset];
  // T, t, Y and y are true; F, N and anything else are false. Other kinds are true when their
  // number is non-zero.
  if (f.kind == DbfKind::Logical) return c == 'T' || c == 't' || c == 'Y' || c == 'y';
  return number(rec, f) != 0;
}

double DbfTable::dayNumber(const uchar* rec, const DbfField& f) const {
  if (isNull(rec, f)) return 0;
  const uchar* p = rec + f.offset;
  if (f.kind == DbfKind::Date) {
    int v[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    int at = 0;
    // Dates are eight digits YYYYMMDD; any other character makes the day number 0.
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < widths[k]; ++i, ++at) {
        if (p[at] < '0' || p[at] > '9') return 0;
        v[k] = v[k] * 10 + (p[at] - '0');
      }
    }
    return dayNumberFromDate(v[0], v[1], v[2]);
  }
  if (f.kind == DbfKind::DateTime) {
    // Date-times hold a Julian day and then milliseconds since midnight; Julian day 0 stands for
    // no value.
    const std::int64_t jd = std::int32_t(le32(p));
    const std::uint32_t ms = le32(p + 4);
    if (jd == 0) return 0;
    return double(jd - kJulianDayOfDayZero) + double(ms) / 86400000.0;
  }
  return number(rec, f);
}

DbfValue DbfTable::value(const uchar* rec, const DbfField& f) const {
  DbfValue v;
  // Null fields give a default DbfValue.
  if (isNull(rec, f)) return v;
  switch (f.kind) {
    case DbfKind::Char:
    case DbfKind::WideChar:
    case DbfKind::Varchar:
    case DbfKind::Memo:
    case DbfKind::WideMemo:
      v.type = DbfValue::Text;
      v.text = text(rec, f);
      break;
    case DbfKind::Logical:
      v.type = DbfValue::Logical;
      v.logical = logical(rec, f);
      break;
    case DbfKind::Date:
      v.type = DbfValue::Date;
      v.number = dayNumber(rec, f);
      break;
    case DbfKind::DateTime:
      v.type = DbfValue::DateTime;
      v.number = dayNumber(rec, f);
      break;
    case DbfKind::Varbinary:
    case DbfKind::BinaryMemo:
    case DbfKind::Picture:
    case DbfKind::General:
    case DbfKind::Blob: {
      v.type = DbfValue::Bytes;
      if (f.kind == DbfKind::Varbinary) {
        // Varbinary bytes come back through the ANSI decoding of text and the matching encoding.
        v.bytes = toAnsi(text(rec, f));
      } else {
        const QByteArrayView b = memoBytes(rec, f);
        v.bytes = QByteArray(b.data(), b.size());
      }
      break;
    }
    default:
      v.type = DbfValue::Number;
      v.number = number(rec, f);
      break;
  }
  return v;
}

void DbfTable::setText(uchar* rec, const DbfField& f, const QString& value) {
  uchar* p = rec + f.offset;
  switch (f.kind) {
    case DbfKind::Char:
    case DbfKind::Varchar:
    case DbfKind::Varbinary: {
      // Text is encoded to ANSI, cut to the width and padded with blanks; clearing the length bit
      // makes a Varchar read back at full width with trailing blanks dropped.
      const QByteArray b = toAnsi(value);
      const int n = int(std::min<qsizetype>(b.size(), f.size));
      std::memcpy(p, b.constData(), std::size_t(n));
      std::memset(p + n, ' ', std::size_t(f.size - n));
      if (f.varLengthBit >= 0)  // full width: the length bit stays clear
        rec[nullFlagsOffset_ + f.varLengthBit / 8] &= uchar(~(1u << (f.varLengthBit % 8)));
      setNull(rec, f, false);
      return;
    }
    case DbfKind::WideChar: {
      int n = int(std::min<qsizetype>(value.size(), f.size / 2));
      // A cut that would keep a high surrogate without its low half drops it too: width 3 with a
      // pair starting at index 2 keeps two units and pads the third with a blank.
      if (n > 0 && n < value.size() && value.at(n - 1).isHighSurrogate()) --n;
      for (int i = 0; i < f.size / 2; ++i) {
        const char16_t c = i < n ? value.at(i).unicode() : u' ';
        p[2 * i] = uchar(c & 0xFF);
        p[2 * i + 1] = uchar(c >> 8);
      }
      setNull(rec, f, false);
      return;
    }
    case DbfKind::Memo: {
      const QByteArray b = toAnsi(value);
      setMemoBytes(rec, f, b);
      return;
    }
    case DbfKind::WideMemo: {
      setMemoBytes(rec, f,
                   QByteArrayView(reinterpret_cast<const char*>(value.utf16()), value.size() * 2));
      return;
    }
    default:
      // Other kinds go through setValue, which converts the text for the field's kind.
      setValue(rec, f, DbfValue::fromText(value));
  }
}

void DbfTable::setNumber(uchar* rec, const DbfField& f, double v) {
  uchar* p = rec + f.offset;
  switch (f.kind) {
    case DbfKind::Integer:
    case DbfKind::AutoInc: {
      if (!std::isfinite(v) || v > 2147483647.0 || v < -2147483648.0) {
        // No integer holds it: the value becomes empty rather than wrong.
        std::memset(p, 0, 4);
        setNull(rec, f, true);
        return;
      }
      // nearbyint rounds under the current rounding mode; with the default mode halves go to even,
      // so 2.5 becomes 2.
      putLe32(p, std::uint32_t(std::int32_t(std::nearbyint(v))));
      setNull(rec, f, false);
      return;
    }
    case DbfKind::Double:
      std::memcpy(p, &v, 8);
      setNull(rec, f, false);
      return;
    case DbfKind::Currency: {
      // The value is rounded to ten-thousandths: 1.23456 is stored as 12346 and reads back as
      // 1.2346.
      const std::int64_t c = std::isfinite(v) ? std::int64_t(std::llround(v * 10000.0)) : 0;
      std::memcpy(p, &c, 8);
      setNull(rec, f, !std::isfinite(v));
      return;
    }
    case DbfKind::Numeric:
    case DbfKind::Float: {
      char buf[64];
      // Right-aligned in the field width with the field's decimals; a text longer than the width,
      // such as 123.46 in width 5, fills the field with stars. A non-finite value leaves it blank
      // and null.
      int n = std::snprintf(buf, sizeof buf, "%*.*f", f.size, f.decimals, v);
      if (!std::isfinite(v) || n > f.size) {
        std::memset(p, '*', std::size_t(f.size));  // xBase marks an overflow with stars
        if (!std::isfinite(v)) std::memset(p, ' ', std::size_t(f.size));
      } else {
        std::memcpy(p, buf, std::size_t(f.size));
      }
      setNull(rec, f, !std::isfinite(v));
      return;
    }
    case DbfKind::Logical:
      p[0] = v != 0 ? 'T' : 'F';
      setNull(rec, f, false);
      return;
    case DbfKind::Date:
    case DbfKind::DateTime:
      setDayNumber(rec, f, v);
      return;
    default:
      setValue(rec, f, DbfValue::fromNumber(v));
  }
}

void DbfTable::setLogical(uchar* rec, const DbfField& f, bool v) {
  if (f.kind == DbfKind::Logical) {
    rec[f.offset] = v ? 'T' : 'F';
    setNull(rec, f, false);
    return;
  }
  DbfValue x;
  x.type = DbfValue::Logical;
  x.logical = v;
  setValue(rec, f, x);
}

void DbfTable::setDayNumber(uchar* rec, const DbfField& f, double day) {
  uchar* p = rec + f.offset;
  int y, m, d;
  if (f.kind == DbfKind::Date) {
    // Years outside 1 to 9999 have no eight-digit form, so such days leave the field blank and
    // null.
    if (!dateFromDayNumber(day, y, m, d) || y < 1 || y > 9999) {
      std::memset(p, ' ', 8);
      setNull(rec, f, true);
      return;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    std::memcpy(p, buf, 8);
    setNull(rec, f, false);
    return;
  }
  if (f.kind == DbfKind::DateTime) {
    if (!std::isfinite(day) || std::fabs(day) > 3e6) {
      std::memset(p, 0, 8);
      setNull(rec, f, true);
      return;
    }
    const double whole = std::floor(day);
    // Milliseconds rounding up to a whole day move to the next day: a fraction that rounds to
    // 86400000 ms gives the next Julian day with 0 ms.
    std::int64_t ms = std::llround((day - whole) * 86400000.0);
    std::int64_t jd = std::int64_t(whole) + kJulianDayOfDayZero;
    if (ms >= 86400000) {
      ms -= 86400000;
      ++jd;
    }
    putLe32(p, std::uint32_t(jd));
    putLe32(p + 4, std::uint32_t(ms));
    setNull(rec, f, false);
    return;
  }
  DbfValue x;
  x.type = DbfValue::Date;
  x.number = day;
  setValue(rec, f, x);
}

void DbfTable::setMemoBytes(uchar* rec, const DbfField& f, QByteArrayView bytes) {
  if (!f.isMemo()) {
    // Fields that are not memos take the bytes as ANSI text and convert them through setValue.
    setValue(rec, f, DbfValue::fromText(fromAnsi(bytes.data(), bytes.size())));
    return;
  }
  if (access_ != Access::ReadWrite) fail(QStringLiteral("is open read-only"));
  if (!memo_) fail(QStringLiteral("field %1 needs a memo file").arg(f.name));
  uchar* p = rec + f.offset;
  const std::uint32_t old = std::uint32_t(memoBlockOf(p, f));
  // The memo block type follows the field kind: Picture and General have their own types, and
  // every other memo is text.
  const std::uint32_t type = f.kind == DbfKind::Picture   ? FptFile::kPicture
                             : f.kind == DbfKind::General ? FptFile::kObject
                                                          : FptFile::kText;
  // write gets the old block number and returns the block now holding the bytes, which goes into
  // the record as a binary number or as right-aligned decimal text of the pointer's width.
  const std::uint32_t block = memo_->write(old, bytes, type);
  if (f.size == 4) {
    putLe32(p, block);
  } else {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*u", f.size, block);
    std::memcpy(p, buf, std::size_t(f.size));
  }
  setNull(rec, f, false);
}

void DbfTable::setValue(uchar* rec, const DbfField& f, const DbfValue& v) {
  // Nulls the field: its bytes are blanked, and the null bit is set when the field has one.
  auto makeNull = [&] {
    blankField(rec + f.offset, f);
    setNull(rec, f, true);
  };
  if (v.type == DbfValue::Null) return makeNull();

  switch (f.kind) {
    case DbfKind::Char:
    case DbfKind::WideChar:
    case DbfKind::Varchar:
    case DbfKind::Varbinary:
    case DbfKind::Memo:
    // Every text-like kind takes the value's text form, and Bytes are decoded as documentText
    // does, so setText does the encoding.
    case DbfKind::WideMemo: {
      QString t;
      switch (v.type) {
        case DbfValue::Text:
          t = v.text;
          break;
        case DbfValue::Number:
          t = numberText(v.number);
          break;
        case DbfValue::Logical:
          t = v.logical ? QStringLiteral("T") : QStringLiteral("F");
          break;
        case DbfValue::Date:
          t = dayText(v.number, false);
          break;
        case DbfValue::DateTime:
          t = dayText(v.number, true);
          break;
        case DbfValue::Bytes:
          t = documentText(v.bytes);
          break;
        case DbfValue::Null:
          break;
      }
      return setText(rec, f, t);
    }
    case DbfKind::BinaryMemo:
    case DbfKind::Picture:
    case DbfKind::General:
    case DbfKind::Blob: {
      // Bytes are stored as given; other values go through their text form, encoded by
      // documentBytes as ASCII or as UTF-8 with a byte-order mark.
      if (v.type == DbfValue::Bytes) return setMemoBytes(rec, f, v.bytes);
      DbfValue asText = v;
      if (v.type != DbfValue::Text) {
        // Through the text form of the value.
        uchar dummy = 0;
        (void)dummy;
        switch (v.type) {
          case DbfValue::Number:
            asText.text = numberText(v.number);
            break;
          case DbfValue::Logical:
            asText.text = v.logical ? QStringLiteral("T") : QStringLiteral("F");
            break;
          case DbfValue::Date:
            asText.text = dayText(v.number, false);
            break;
          case DbfValue::DateTime:
            asText.text = dayText(v.number, true);
            break;
          default:
            break;
        }
      }
      return setMemoBytes(rec, f, documentBytes(asText.text));
    }
    case DbfKind::Logical: {
      if (v.type == DbfValue::Logical) return setLogical(rec, f, v.logical);
      if (v.type == DbfValue::Number) return setLogical(rec, f, v.number != 0);
      if (v.type == DbfValue::Text) {
        // Text is trimmed and upper-cased before matching, so " yes " is true; a text matching no
        // word, and any other value type, makes the field null.
        const QString t = v.text.trimmed().toUpper();
        if (t == u"T" || t == u".T." || t == u"TRUE" || t == u"Y" || t == u"YES" || t == u"1")
          return setLogical(rec, f, true);
        if (t == u"F" || t == u".F." || t == u"FALSE" || t == u"N" || t == u"NO" || t == u"0")
          return setLogical(rec, f, false);
      }
      return makeNull();
    }
    case DbfKind::Date:
    case DbfKind::DateTime: {
      if (v.type == DbfValue::Date || v.type == DbfValue::DateTime || v.type == DbfValue::Number)
        return setDayNumber(rec, f, f.kind == DbfKind::Date ? std::floor(v.number) : v.number);
      double day;
      if (v.type == DbfValue::Text && parseDateText(v.text, day))
        return setDayNumber(rec, f, f.kind == DbfKind::Date ? std::floor(day) : day);
      return makeNull();
    }
    default: {  // numbers
      double n = 0;
      bool ok = true;
      switch (v.type) {
        case DbfValue::Number:
        case DbfValue::Date:
        case DbfValue::DateTime:
          n = v.number;
          break;
        case DbfValue::Logical:
          n = v.logical ? 1 : 0;
          break;
        case DbfValue::Text:
          n = parseNumber(v.text, ok);
          break;
        case DbfValue::Bytes:
          n = parseNumber(documentText(v.bytes), ok);
          break;
        case DbfValue::Null:
          ok = false;
          break;
      }
      // Text that is no number, including empty text, makes the field null rather than 0.
      if (!ok) return makeNull();
      return setNumber(rec, f, n);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Pack and restructure

namespace {

// Copies records of `from` into a new table laid out by `specs`; `sources[i]` is the field of
// `from` that feeds new field i (-1: none). Returns nothing; the new files are renamed over
// `target` when all went well.
void rewriteTable(const DbfTable& from, const std::vector<DbfFieldSpec>& specs,
                  const std::vector<int>& sources, bool keepDeleted, const QString& target) {
  // The work table sits beside the target, so the final renames stay on one file system.
  const QString tmp = tempSibling(target, QStringLiteral("work"));
  DbfTable::create(tmp, specs);
  const QString tmpMemo = memoPathFor(tmp);
  try {
    DbfTable to;
    // Opened exclusively, so no one else can open it while it is being filled.
    to.open(tmp, DbfTable::Access::ReadWrite, true);
    // Records go out in batches: a write per record costs more than building it.
    const std::size_t length = std::size_t(to.recordLength());
    // Batches hold about 1 MiB: 100-byte records give 10485 per batch, and even the largest record
    // length gives at least one.
    const std::uint32_t perBatch = std::uint32_t(std::max<std::size_t>(1, (1u << 20) / length));
    std::vector<uchar> batch(length * perBatch);
    std::uint32_t staged = 0;
    for (std::uint32_t r = 1; r <= from.recordCount(); ++r) {
      const uchar* old = from.record(r);
      const bool deleted = DbfTable::isDeleted(old);
      if (deleted && !keepDeleted) continue;
      uchar* rec = batch.data() + std::size_t(staged) * length;
      // Each new record starts blank, so fields without a source stay blank or null in the new
      // layout.
      to.blankRecord(rec);
      for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i] < 0) continue;
        const DbfField& src = from.fields()[std::size_t(sources[i])];
        to.setValue(rec, to.fields()[i], from.value(old, src));
        old = from.record(r);  // a memo read may have remapped nothing, but stay safe
      }
      // The deletion mark is copied as is; with keepDeleted false, deleted records never reach
      // this point.
      rec[0] = deleted ? '*' : ' ';
      if (++staged == perBatch) {
        to.appendRecords(batch.data(), staged);
        staged = 0;
      }
    }
    // Writes the last partial batch; a count of 0 returns without writing.
    to.appendRecords(batch.data(), staged);
    to.close();
  } catch (...) {
    QFile::remove(tmp);
    QFile::remove(tmpMemo);
    throw;
  }
  // Old files aside first, new ones in, old ones away: a crash leaves either table whole.
  const QString memoTarget = memoPathFor(target);
  const bool newMemo = QFileInfo::exists(tmpMemo);
  const QString bakDbf = target + QStringLiteral(".BAK");
  const QString bakMemo = memoTarget + QStringLiteral(".BAK");
  const bool oldMemo = QFileInfo::exists(memoTarget);
  QFile::remove(bakDbf);
  QFile::remove(bakMemo);
  replaceFile(target, bakDbf);
  if (oldMemo) replaceFile(memoTarget, bakMemo);
  if (newMemo) replaceFile(tmpMemo, memoTarget);
  replaceFile(tmp, target);
  QFile::remove(bakDbf);
  QFile::remove(bakMemo);
}

}  // namespace

void DbfTable::pack() {
  if (fd_ < 0) throw DbfError(path_, QStringLiteral("the table is not open"));
  if (access_ != Access::ReadWrite) fail(QStringLiteral("is open read-only"));
  const QString path = path_;
  std::vector<DbfFieldSpec> specs;
  std::vector<int> sources;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    specs.push_back(fields_[i].spec());
    sources.push_back(int(i));
  }
  // Pending memo and header writes go out before the copy reads the table.
  flush();
  // Deleted records are left out of the copy.
  rewriteTable(*this, specs, sources, false, path);
  // The descriptor still refers to the old file, now renamed and removed, so the table reopens the
  // new file under the same path.
  close();
  open(path, Access::ReadWrite, true);
}

bool kindFromTypeWord(const QString& word, DbfKind& kind) {
  // The word is trimmed and upper-cased first; several words give the same kind, such as "AUTOINC"
  // giving Integer and "T" or "G" giving BinaryMemo. An unknown word returns false and leaves kind
  // unchanged.
  const QString w = word.trimmed().toUpper();
  static const struct {
    const char* word;
    DbfKind kind;
  } table[] = {
      {"C", DbfKind::Char},
      {"CHAR", DbfKind::Char},
      {"CHARACTER", DbfKind::Char},
      {"CICHAR", DbfKind::Char},
      {"VARCHAR", DbfKind::Char},
      {"NVARCHAR", DbfKind::WideChar},
      {"NCHAR", DbfKind::WideChar},
      {"I", DbfKind::Integer},
      {"INTEGER", DbfKind::Integer},
      {"INT", DbfKind::Integer},
      {"SHORT", DbfKind::Integer},
      {"SHORTINT", DbfKind::Integer},
      {"AUTOINC", DbfKind::Integer},
      {"B", DbfKind::Double},
      {"DOUBLE", DbfKind::Double},
      {"CURDOUBLE", DbfKind::Double},
      {"N", DbfKind::Numeric},
      {"NUMERIC", DbfKind::Numeric},
      {"F", DbfKind::Float},
      {"FLOAT", DbfKind::Float},
      {"Y", DbfKind::Currency},
      {"MONEY", DbfKind::Currency},
      {"CURRENCY", DbfKind::Currency},
      {"L", DbfKind::Logical},
      {"LOGICAL", DbfKind::Logical},
      {"D", DbfKind::Date},
      {"DATE", DbfKind::Date},
      {"Z", DbfKind::DateTime},
      {"TIMESTAMP", DbfKind::DateTime},
      {"DATETIME", DbfKind::DateTime},
      {"M", DbfKind::Memo},
      {"MEMO", DbfKind::Memo},
      {"NMEMO", DbfKind::WideMemo},
      {"T", DbfKind::BinaryMemo},
      {"G", DbfKind::BinaryMemo},
      {"BINARY", DbfKind::BinaryMemo},
      {"BLOB", DbfKind::BinaryMemo},
      {"IMAGE", DbfKind::Picture},
      {"P", DbfKind::Picture},
  };
  for (const auto& e : table)
    if (w == QLatin1String(e.word)) {
      kind = e.kind;
      return true;
    }
  return false;
}

std::vector<FieldListEntry> parseFieldList(const QString& text, bool changeEntries) {
  std::vector<FieldListEntry> out;
  const QString listName = QStringLiteral("field list");
  // Entries are split on ';' and items on ','; in an add list "PRICE, N, 10, 2, NULL, (3)" gives a
  // nullable Numeric of length 10 with 2 decimals at position 3.
  const QStringList entries = text.split(QLatin1Char(';'));
  for (const QString& raw : entries) {
    const QString entry = raw.trimmed();
    if (entry.isEmpty()) continue;
    QStringList items = entry.split(QLatin1Char(','));
    for (QString& it : items) it = it.trimmed();
    FieldListEntry e;
    int at = 0;
    // In a change list the first item is the old name and the second the new one, so "OLD, NEW"
    // has no type.
    if (changeEntries) {
      if (items.size() < 2)
        throw DbfError(listName, QStringLiteral("\"%1\" lacks the new name").arg(entry));
      e.oldName = items[at++];
    }
    e.name = items[at++];
    if (e.name.isEmpty())
      throw DbfError(listName, QStringLiteral("\"%1\" has no field name").arg(entry));
    e.spec.name = e.name;
    // In a change entry an empty item in the type place means no new type.
    if (changeEntries && at < items.size() && items[at].isEmpty()) {
      ++at;  // no type: the field keeps its own
    } else if (at < items.size() && !items[at].startsWith(QLatin1Char('('))) {
      e.typeWord = items[at++];
      if (!kindFromTypeWord(e.typeWord, e.spec.kind))
        throw DbfError(listName,
                       QStringLiteral("\"%1\": unknown field type \"%2\"").arg(entry, e.typeWord));
    } else if (!changeEntries) {
      throw DbfError(listName, QStringLiteral("\"%1\" has no field type").arg(entry));
    }
    for (; at < items.size(); ++at) {
      const QString& it = items[at];
      if (it.isEmpty()) continue;
      if (it.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        e.spec.nullable = true;
        continue;
      }
      if (it.startsWith(QLatin1Char('(')) && it.endsWith(QLatin1Char(')'))) {
        bool ok;
        const int pos = it.mid(1, it.size() - 2).trimmed().toInt(&ok);
        if (!ok || pos < 1)
          throw DbfError(listName, QStringLiteral("\"%1\": bad position %2").arg(entry, it));
        e.position = pos;
        continue;
      }
      bool ok;
      const int n = it.toInt(&ok);
      if (!ok || n < 0)
        throw DbfError(listName, QStringLiteral("\"%1\": \"%2\" is not a size").arg(entry, it));
      // The first number is the length and the second the decimals; a third is an error.
      if (!e.hasSize) {
        e.spec.length = n;
        e.hasSize = true;
      } else if (!e.hasDecimals) {
        e.spec.decimals = n;
        e.hasDecimals = true;
      } else {
        throw DbfError(listName, QStringLiteral("\"%1\" has too many numbers").arg(entry));
      }
    }
    if (e.spec.kind == DbfKind::Char || e.spec.kind == DbfKind::WideChar) {
      // Character kinds named with a type but no size get length 1.
      if (e.spec.length <= 0 && !e.typeWord.isEmpty()) e.spec.length = 1;
    }
    out.push_back(e);
  }
  return out;
}

void restructureTable(const QString& path, const RestructurePlan& plan) {
  DbfTable from;
  // Opened read-only but exclusive, so no one can write the table while it is copied.
  from.open(path, DbfTable::Access::ReadOnly, true);
  const std::vector<DbfField>& old = from.fields();

  struct Slot {
    DbfFieldSpec spec;
    int source;
    int position;
  };
  std::vector<Slot> slots;
  for (std::size_t i = 0; i < old.size(); ++i) {
    bool removed = false;
    for (const QString& r : plan.remove)
      if (old[i].name.compare(r.trimmed(), Qt::CaseInsensitive) == 0) removed = true;
    if (!removed) slots.push_back({old[i].spec(), int(i), 0});
  }
  for (const QString& r : plan.remove)
    if (!r.trimmed().isEmpty() && from.fieldIndex(r) < 0)
      throw DbfError(path, QStringLiteral("field %1 to delete does not exist").arg(r.trimmed()));
  for (const FieldListEntry& c : plan.change) {
    // Changes look only among kept fields, so a field both removed and changed fails as one that
    // does not exist.
    auto it = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) {
      return s.source >= 0 &&
             old[std::size_t(s.source)].name.compare(c.oldName, Qt::CaseInsensitive) == 0;
    });
    if (it == slots.end())
      throw DbfError(path, QStringLiteral("field %1 to change does not exist").arg(c.oldName));
    const DbfFieldSpec before = it->spec;
    it->spec.name = c.name;
    // Without a type only the name and position change; with one, length and decimals come from
    // the entry or the old field, and decimals drop to 0 when the kind changes.
    if (!c.typeWord.isEmpty()) {
      it->spec.kind = c.spec.kind;
      it->spec.length = c.hasSize ? c.spec.length : before.length;
      it->spec.decimals =
          c.hasDecimals ? c.spec.decimals : (c.spec.kind == before.kind ? before.decimals : 0);
      it->spec.nullable = c.spec.nullable;
    }
    it->position = c.position;
  }
  // Added fields have source -1, so they start blank or null in every copied record.
  for (const FieldListEntry& a : plan.add) slots.push_back({a.spec, -1, a.position});

  // Moves: entries with a position go there, in the order given; the rest keep their order.
  std::vector<Slot> ordered;
  std::vector<Slot> placed;
  for (const Slot& s : slots) (s.position > 0 ? placed : ordered).push_back(s);
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Slot& a, const Slot& b) { return a.position < b.position; });
  // Placed fields go in by rising position, each at position minus 1 counted in the list built so
  // far, or at the end when past it: A, B, C with X at position 1 give X, A, B, C.
  for (const Slot& s : placed) {
    const std::size_t at = std::min<std::size_t>(std::size_t(s.position - 1), ordered.size());
    ordered.insert(ordered.begin() + std::ptrdiff_t(at), s);
  }
  std::vector<DbfFieldSpec> specs;
  std::vector<int> sources;
  for (const Slot& s : ordered) {
    specs.push_back(s.spec);
    sources.push_back(s.source);
  }
  // Deleted records are kept, unlike in pack.
  rewriteTable(from, specs, sources, true, path);
}

}  // namespace vx
