/*
 * Implements TStataObj: opening a .dta file and reading its cases through a cursor, editing cells
 * in a row buffer, appending cases, and writing new files or rewriting the opened one. Reads go
 * through rowAt, which serves cases from a chunk cache over the opened file, or from appended_
 * rows that exist only in memory until SaveStataFile. Long strings (strL) are found by (variable,
 * case) keys; edited texts go to a temporary work file, and replacedStrls_ keeps the text a key
 * had at opening, so other cells sharing that key still read and save the old text. Writing
 * follows CreateStataFile, StoreHeader, then Post per case or BlockMoveData, then
 * FinalizeStataFile. ApplyFilter evaluates an expression for each case into isCaseFiltered, which
 * First and Next honor.
 */
#include "data/StataObj2.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTimeZone>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "data/DataModule.h"
#include "data/StataLayout.h"
#include "data/Variables.h"
#include "platform/AnsiCodec.h"
#include "platform/CStyleParser.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/MissingValues.h"
#include "services/UserInteraction.h"

namespace vx {

// The message reaches std::runtime_error::what() as UTF-8 through toStdString.
StataFileError::StataFileError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

namespace {

// Days from 30 December 1899 (the program's day numbers) to 1 January 1960 (Stata's).
constexpr double kStataObj2StataDayOffset = 21916.0;
// Milliseconds in a day; converts between fractions of a program day and Stata's %tc milliseconds.
constexpr double kStataObj2MsPerDay = 86400000.0;
// Float cells at or above this limit, and NaN, read as missing because the test is !(f < limit).
// storeNumber refuses magnitudes at or above it.
constexpr float kFloatMissingLimit = 1.701e38f;
constexpr double kDoubleMissingLimit = 8.988e307;

// A cell's value plus whether it lies in its storage code's missing range. The default is a
// missing zero, which readNumber returns for an unknown code.
struct Num {
  double value = 0;
  bool missing = true;
};

// The number in a numeric cell by its storage code.
Num readNumber(quint8 code, const uchar* cell) {
  // Codes 251 to 255 take 1, 2, 4, 4 and 8 bytes: signed integers, float and double. Each has a
  // missing range above its largest valid value. For example, a code-251 byte of 101 reads as
  // missing, while 100 is a value.
  switch (code) {
    case 251: {
      const auto x = qint8(cell[0]);
      return {double(x), x > 100};
    }
    case 252: {
      const auto x = qint16(le16(cell));
      return {double(x), x > 32740};
    }
    case 253: {
      const auto x = qint32(le32(cell));
      return {double(x), x >= kStataLongMissing};
    }
    case 254: {
      const float f = leFloat(cell);
      return {double(f), !(f < kFloatMissingLimit)};
    }
    case 255: {
      const double d = leDouble(cell);
      return {d, !(d < kDoubleMissingLimit)};
    }
    default:
      return {};
  }
}

// Writes the value that readNumber reads back as missing. For codes 254 and 255 that is 2^127
// (about 1.7014e38) and 2^1023 (about 8.9885e307), both at or above kFloatMissingLimit and
// kDoubleMissingLimit. Unknown codes leave the cell untouched.
void storeMissing(quint8 code, uchar* cell) {
  switch (code) {
    case 251:
      cell[0] = uchar(kStataByteMissing);
      break;
    case 252:
      put16(cell, quint16(kStataIntMissing));
      break;
    case 253:
      put32(cell, quint32(kStataLongMissing));
      break;
    case 254:
      putFloat(cell, std::ldexp(1.0f, 127));
      break;
    case 255:
      putDouble(cell, std::ldexp(1.0, 1023));
      break;
    default:
      break;
  }
}

// Stores a number in the cell's storage; false (cell unchanged) when it does not fit.
bool storeNumber(quint8 code, uchar* cell, double x) {
  // NaN and infinities never fit. Integer codes also refuse fractions and values outside their
  // range, such as 1.5 or 200 under code 251. Float checks only the magnitude, so 0.1 is stored
  // rounded to single precision.
  if (!std::isfinite(x)) return false;
  switch (code) {
    case 251:
      if (x != std::trunc(x) || x < -127 || x > 100) return false;
      cell[0] = uchar(qint8(x));
      return true;
    case 252:
      if (x != std::trunc(x) || x < -32767 || x > 32740) return false;
      put16(cell, quint16(qint16(x)));
      return true;
    case 253:
      if (x != std::trunc(x) || x < -2147483647.0 || x > 2147483620.0) return false;
      put32(cell, quint32(qint32(x)));
      return true;
    case 254:
      if (std::fabs(x) >= double(kFloatMissingLimit)) return false;
      putFloat(cell, float(x));
      return true;
    case 255:
      if (std::fabs(x) >= kDoubleMissingLimit) return false;
      putDouble(cell, x);
      return true;
    default:
      return false;
  }
}

// Date variables are not counted, although they are stored as integers.
bool isIntegerKind(VarType t) { return t == vtbyte || t == vtSmallInt || t == vtLongInt; }
// Matches both the plain and the left-aligned daily format anywhere in the format text.
bool isDailyFormat(const QString& f) {
  return f.contains(QLatin1String("%td")) || f.contains(QLatin1String("%-td"));
}

// Whole numbers below 1e15 in magnitude print without a decimal point. Others print as the
// shortest text that reads back to the same value, at float precision when `single`, so a code-254
// cell holding 0.1 prints "0.1" rather than the double expansion of its float.
QString numberText(double v, bool single) {
  if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
  char buf[64];
  const auto r = single ? std::to_chars(buf, buf + sizeof buf, float(v))
                        : std::to_chars(buf, buf + sizeof buf, v);
  return QString::fromLatin1(buf, r.ptr - buf);
}

QDate stataEpoch() { return QDate(1960, 1, 1); }

// floor keeps a day with a fraction on its own day: 0.9 prints day 0 (the epoch), and -0.5 prints
// the day before.
QString dateText(double days) {
  return stataEpoch().addDays(qint64(std::floor(days))).toString(DM().ShortDateFormat);
}

// `ms` counts milliseconds from the epoch in UTC, rounded to the nearest one. Seconds are shown;
// milliseconds are not.
QString dateTimeText(double ms) {
  const QDateTime t =
      QDateTime(stataEpoch(), QTime(0, 0), Qt::UTC).addMSecs(qint64(std::llround(ms)));
  return t.date().toString(DM().ShortDateFormat) + u' ' +
         t.time().toString(QStringLiteral("hh:mm:ss"));
}

// A date text (the program's short date format, or ISO) with an optional time, as a day number
// since 30 December 1899; NaN when it is not one.
double parseDateText(const QString& text) {
  const QString t = text.trimmed();
  // Date and time are split at the first blank. The date is tried in the short date format first,
  // then in ISO.
  const qsizetype blank = t.indexOf(u' ');
  const QString datePart = blank < 0 ? t : t.left(blank);
  const QString timePart = blank < 0 ? QString() : t.mid(blank + 1).trimmed();
  QDate d = QDate::fromString(datePart, DM().ShortDateFormat);
  if (!d.isValid()) d = QDate::fromString(datePart, Qt::ISODate);
  if (!d.isValid()) return std::nan("");
  // The Stata epoch itself gives 21916, matching kStataObj2StataDayOffset, and a time of 06:00
  // adds 0.25. A time must be hh:mm:ss or hh:mm; anything else yields NaN, like a bad date.
  double day = double(QDate(1899, 12, 30).daysTo(d));
  if (!timePart.isEmpty()) {
    QTime time = QTime::fromString(timePart, QStringLiteral("hh:mm:ss"));
    if (!time.isValid()) time = QTime::fromString(timePart, QStringLiteral("hh:mm"));
    if (!time.isValid()) return std::nan("");
    day += time.msecsSinceStartOfDay() / kStataObj2MsPerDay;
  }
  return day;
}

// A strL cell's reference (variable from 1, case from 1).
std::pair<quint32, quint64> strlRef(const uchar* cell, bool r118) {
  // In release 118 (StataVersion 14 and up) the 8 bytes are a 2-byte variable number and a 6-byte
  // case number, both little-endian; before that they are two 4-byte numbers. The reference (0, 0)
  // means no text.
  if (r118) {
    quint64 o = 0;
    for (int i = 0; i < 6; ++i) o |= quint64(cell[2 + i]) << (8 * i);
    return {le16(cell), o};
  }
  return {le32(cell), le32(cell + 4)};
}

// Inverse of strlRef. In the 118 layout, a variable above 65535 or a case above 2^48-1 loses its
// high bits.
void putStrlRef(uchar* cell, bool r118, quint32 v, quint64 o) {
  if (r118) {
    put16(cell, quint16(v));
    for (int i = 0; i < 6; ++i) cell[2 + i] = uchar(o >> (8 * i));
  } else {
    put32(cell, v);
    put32(cell + 4, quint32(o));
  }
}

// Creates the file so that its unique name is reserved. With auto-removal off, the file stays on
// disk, empty, after probe closes; CreateStataFile later truncates and fills it.
QString uniqueWorkName(const QString& base, const QString& suffix) {
  QTemporaryFile probe(TStataObj::WorkFileFolder() + u'/' + base + QStringLiteral("_XXXXXX") +
                       suffix);
  probe.setAutoRemove(false);
  if (!probe.open())
    throw StataFileError(
        QStringLiteral("%1: no work file can be created").arg(TStataObj::WorkFileFolder()));
  return probe.fileName();
}

}  // namespace

// --- Life ------------------------------------------------------------------------------------

TStataObj::TStataObj() = default;

// Closing must not throw out of the destructor, so any exception is swallowed.
TStataObj::~TStataObj() {
  try {
    CloseStataFile();
  } catch (...) {
  }
}

// Returns the configured work folder when it names an existing directory, else the system
// temporary folder.
QString TStataObj::WorkFileFolder() {
  const QString work = programFolders().WorkFolder;
  if (!work.isEmpty() && QFileInfo(work).isDir()) return QDir::cleanPath(work);
  return QDir::tempPath();
}

bool TStataObj::OpenStataFile(const QString& fileName) {
  CloseStataFile();
  StataFilename = fileName;
  file_ = std::make_unique<QFile>(fileName);
  // Opening read-write comes first so that Post can write cases in place; the read-only fallback
  // still allows reading.
  if (!file_->open(QIODevice::ReadWrite) && !file_->open(QIODevice::ReadOnly)) {
    const QString reason = file_->errorString();
    CloseStataFile();
    throw StataFileError(QStringLiteral("%1 cannot be opened (%2)").arg(fileName, reason));
  }
  // A failure while parsing the header leaves the object closed before the exception travels on.
  try {
    readHeader();
  } catch (...) {
    CloseStataFile();
    throw;
  }
  // Cases beyond fileRecords_ are those appended in memory since opening. rowAt and
  // writeRowInPlace use it to choose between the file and appended_.
  fileRecords_ = NbRecords;
  StataEof = false;
  StataBof = false;
  editMode = false;
  return true;
}

// Returns to the empty state. All file handles are dropped, and the long-string work file, being
// temporary, disappears with its handle. Also used when nothing is open.
void TStataObj::CloseStataFile() {
  file_.reset();
  writeFile_.reset();
  strlsFile_.reset();  // a temporary file: removed with it
  AllLabelLists.clear();
  StataFilename.clear();
  NewStataFilename.clear();
  StrlsTempFilename.clear();
  NbVar = 0;
  NbRecords = 0;
  recordNum = 0;
  NbRecordFiltered = 0;
  StataBof = StataEof = false;
  varList.clear();
  Filter.clear();
  isCaseFiltered.clear();
  isFiltered = false;
  editMode = false;
  posted_ = true;
  fileRecords_ = 0;
  appended_.clear();
  replacedStrls_.clear();
  exactIndex_.clear();
  foldedIndex_.clear();
  cache_.clear();
  cacheFirst_ = cacheCount_ = 0;
  writtenRecords_ = 0;
  formatByte = 0;
}

// Positions are running sums of sizes in variable order: sizes 1, 8 and 4 give positions 0, 1 and
// 9 and a recordSize of 13. With duplicate names, the first variable wins in both indexes. The row
// cache is dropped because its layout may no longer match.
void TStataObj::ReindexVarAndPositions() {
  NbVar = int(varList.size());
  exactIndex_.clear();
  foldedIndex_.clear();
  int pos = 0;
  for (int i = 0; i < NbVar; ++i) {
    TVarInfo& v = varList[size_t(i)];
    v.vPosition = pos;
    pos += v.vsize;
    if (!exactIndex_.contains(v.vname)) exactIndex_.insert(v.vname, i);
    const QString folded = v.vname.toLower();
    if (!foldedIndex_.contains(folded)) foldedIndex_.insert(folded, i);
  }
  recordSize = pos;
  cache_.clear();
  cacheCount_ = 0;
}

// --- Rows ------------------------------------------------------------------------------------

const uchar* TStataObj::rowAt(qint64 caseNum) {
  // With recordSize 0 no cell can be read, so one shared zero buffer is returned for every case.
  static const uchar empty[8] = {};
  if (recordSize == 0) return empty;
  // Case fileRecords_ + 1 is appended_[0], and so on; appended rows live only in memory.
  if (caseNum > fileRecords_)
    return reinterpret_cast<const uchar*>(
        appended_.at(size_t(caseNum - fileRecords_ - 1)).constData());
  // A miss reads a block starting at caseNum: 64 KiB worth of rows (at least one), never past the
  // last case in the file. With 100-byte rows that is 655 cases.
  if (caseNum < cacheFirst_ || caseNum >= cacheFirst_ + cacheCount_) {
    const qint64 count =
        std::min<qint64>(std::max(1, 65536 / recordSize), fileRecords_ - caseNum + 1);
    if (!file_->seek(dataPosition + (caseNum - 1) * recordSize))
      throw StataFileError(QStringLiteral("%1 cannot be read").arg(StataFilename));
    cache_ = file_->read(count * recordSize);
    // A short read leaves the cache empty, so a partial block is never used later.
    if (cache_.size() != count * recordSize) {
      cache_.clear();
      cacheCount_ = 0;
      throw StataFileError(QStringLiteral("%1 cannot be read").arg(StataFilename));
    }
    cacheFirst_ = caseNum;
    cacheCount_ = count;
  }
  return reinterpret_cast<const uchar*>(cache_.constData()) + (caseNum - cacheFirst_) * recordSize;
}

const uchar* TStataObj::currentRow() {
  // In edit mode the row buffer is the current row, so reads see unposted edits. Outside cases
  // 1..NbRecords, or with no data source, the result is null.
  if (editMode) return reinterpret_cast<const uchar*>(bufByteArray.constData());
  if (recordNum < 1 || recordNum > NbRecords || (!file_ && appended_.empty())) return nullptr;
  return rowAt(recordNum);
}

void TStataObj::writeRowInPlace(qint64 caseNum, const QByteArray& row) {
  // Appended cases are replaced in memory; the file is not touched until SaveStataFile.
  if (caseNum > fileRecords_) {
    appended_.at(size_t(caseNum - fileRecords_ - 1)) = row;
    return;
  }
  if (!file_->seek(dataPosition + (caseNum - 1) * recordSize) || file_->write(row) != row.size() ||
      !file_->flush())
    throw StataFileError(
        QStringLiteral("%1 cannot be written (%2)").arg(StataFilename, file_->errorString()));
  // Keeps a cached copy of the case in step with the file, so later reads see the new bytes.
  if (caseNum >= cacheFirst_ && caseNum < cacheFirst_ + cacheCount_)
    std::memcpy(cache_.data() + (caseNum - cacheFirst_) * recordSize, row.constData(),
                size_t(recordSize));
}

// Strings become empty (all zero bytes) and a strL cell gets the (0, 0) reference; numeric cells
// get their missing value.
void TStataObj::fillMissing(QByteArray& row) const {
  row.fill('\0', recordSize);
  auto* p = reinterpret_cast<uchar*>(row.data());
  for (const TVarInfo& v : varList)
    if (v.VarType != vtString && v.VarType != vtStringL) storeMissing(v.vtypew8, p + v.vPosition);
}

QByteArray TStataObj::encodeText(const QString& text) const {
  // Release 118 files (StataVersion 14 and up) hold UTF-8; older ones hold the ANSI code page.
  return StataVersion >= 14 ? text.toUtf8() : toAnsi(text);
}

QString TStataObj::decodeText(const QByteArray& bytes) const {
  return StataVersion >= 14 ? DecodeUtf8OrAnsi(bytes) : fromAnsi(bytes);
}

// --- Cursor ----------------------------------------------------------------------------------

void TStataObj::First() {
  editMode = false;
  // An empty data set only sets StataEof. When filtering, Next moves on from case 1 if case 1 did
  // not pass.
  if (NbRecords < 1) {
    StataEof = true;
    return;
  }
  recordNum = 1;
  StataEof = StataBof = false;
  if (isFiltered && recordNum < qint64(isCaseFiltered.size()) && !isCaseFiltered[1]) Next();
}

void TStataObj::Next() {
  editMode = false;
  // Does nothing before the first case. Cases that failed the filter are skipped, while appended
  // cases beyond isCaseFiltered count as passing. Reaching the last case sets StataEof and leaves
  // recordNum on that case, even when it did not pass.
  if (recordNum < 1) return;
  do {
    if (recordNum >= NbRecords) {
      StataEof = true;
      return;
    }
    ++recordNum;
    StataBof = false;
  } while (isFiltered && recordNum < qint64(isCaseFiltered.size()) &&
           !isCaseFiltered[size_t(recordNum)]);
}

void TStataObj::Prior() {
  editMode = false;
  // Steps one case back without consulting the filter. At case 1 it sets StataBof and stays put.
  if (recordNum < 1) return;
  if (recordNum >= 2) {
    --recordNum;
    StataEof = false;
  } else {
    StataBof = true;
  }
}

void TStataObj::GoToRecord(qint64 recordNumInt) {
  editMode = false;
  // Any number is stored, even one out of range, and currentRow then yields null. Past the end
  // sets StataEof; below 1 clears it and leaves StataBof as it was.
  recordNum = recordNumInt;
  if (recordNumInt >= 1 && recordNumInt <= NbRecords) {
    StataEof = StataBof = false;
  } else if (recordNumInt > NbRecords) {
    StataEof = true;
  } else {
    StataEof = false;
  }
}

// --- Names -----------------------------------------------------------------------------------

int TStataObj::IndexOfVar(const QString& varName) const {
  // An exact match wins; otherwise the case-insensitive match is used, or -1 when there is none.
  const auto exact = exactIndex_.constFind(varName);
  if (exact != exactIndex_.constEnd()) return exact.value();
  return foldedIndex_.value(varName.toLower(), -1);
}

void TStataObj::GetVarList(QStringList& list) const {
  list.clear();
  for (const TVarInfo& v : varList) list << v.vname;
}

QString TStataObj::LabelOf(int varNum, qint32 value) const {
  // varNum is not range-checked here. The first entry of the list with the value wins; no label
  // list, or no such entry, gives an empty text.
  const TVarInfo& v = varList[size_t(varNum)];
  if (v.valueLabelName.isEmpty()) return {};
  const auto it = AllLabelLists.find(v.valueLabelName);
  if (it == AllLabelLists.end()) return {};
  for (const VLabels& l : it->second)
    if (l.vlNum == value) return l.vlName;
  return {};
}

// --- Reading ---------------------------------------------------------------------------------

QString TStataObj::textOfStrl(const TStrlsInfo& info) {
  // Only entries of type 130 are read; an empty or other entry reads as empty text. sInternal
  // picks the opened file over the work file. The work file is flushed first because its last
  // writes may still sit in its buffer.
  if (info.sT != 130) return {};
  QFile* source = info.sInternal ? file_.get() : strlsFile_.get();
  if (!source) return {};
  if (source == strlsFile_.get()) strlsFile_->flush();
  if (!source->seek(info.sPos))
    throw StataFileError(QStringLiteral("%1: a long string cannot be read").arg(StataFilename));
  const QByteArray bytes = source->read(info.sLen);
  if (bytes.size() != qint64(info.sLen))
    throw StataFileError(QStringLiteral("%1: a long string cannot be read").arg(StataFilename));
  // Release 117 is meant to hold ANSI, but other writers put UTF-8 there: valid UTF-8 wins.
  return DecodeUtf8OrAnsi(UpToNul(bytes));
}

QString TStataObj::readStrl(int varNum, const uchar* cell) {
  const auto [rv, ro] = strlRef(cell, StataVersion >= 14);
  // Returns empty for the (0, 0) reference, for a reference outside the variables or the target's
  // index, or for a target that is not a strL.
  if (rv < 1 || ro < 1 || rv > quint32(NbVar)) return {};
  const TVarInfo& target = varList[rv - 1];
  if (target.VarType != vtStringL || ro >= target.vStrlsIndex.size()) return {};
  // A cell pointing at another cell takes that cell's text as it was at opening, if that cell has
  // been edited since.
  const bool own = rv == quint32(varNum + 1) && qint64(ro) == recordNum;
  if (!own) {
    // A text shared with a cell edited since opening is still the text it had.
    const auto replaced = replacedStrls_.find({int(rv - 1), qint64(ro)});
    if (replaced != replacedStrls_.end()) return textOfStrl(replaced->second);
  }
  return textOfStrl(target.vStrlsIndex[size_t(ro)]);
}

QString TStataObj::ReadVarAsString(int varNum, bool returnLabel) {
  if (varNum < 0 || varNum >= NbVar) return {};
  const uchar* row = currentRow();
  if (!row) return {};
  const TVarInfo& v = varList[size_t(varNum)];
  const uchar* cell = row + v.vPosition;
  // Each kind is read from the current row, so in edit mode the buffer's unposted values show.
  // With returnLabel, a missing number gives "Missing", and a whole number in the 32-bit range
  // gives its value label when it has one.
  const QString missing = returnLabel ? QStringLiteral("Missing") : QString();
  switch (v.VarType) {
    case vtString:
      return decodeText(UpToNul(QByteArray(reinterpret_cast<const char*>(cell), v.vsize)));
    case vtStringL:
      return readStrl(varNum, cell);
    case vtDate: {
      const Num n = readNumber(v.vtypew8, cell);
      if (n.missing) return missing;
      // Only a daily format prints as a date; other date formats print the stored number.
      return isDailyFormat(v.vformat) ? dateText(n.value) : numberText(n.value, v.vtypew8 == 254);
    }
    case vtDateTime: {
      const Num n = readNumber(v.vtypew8, cell);
      return n.missing ? missing : dateTimeText(n.value);
    }
    default: {
      const Num n = readNumber(v.vtypew8, cell);
      if (n.missing) return missing;
      if (returnLabel && n.value == std::trunc(n.value) && std::fabs(n.value) < 2147483648.0) {
        const QString label = LabelOf(varNum, qint32(n.value));
        if (!label.isEmpty()) return label;
      }
      return numberText(n.value, v.vtypew8 == 254);
    }
  }
}

QString TStataObj::ReadVarAsString(const QString& varName, bool returnLabel) {
  const int i = IndexOfVar(varName);
  return i < 0 ? QString() : ReadVarAsString(i, returnLabel);
}

int TStataObj::ReadVarAsInteger(int varNum, bool original) {
  // With original set, a missing code comes back as its stored number (a code-251 cell of 101
  // gives 101) and failures give 0. Otherwise missing cells and failures give IntegerMissingCode.
  // Only integer and date variables are read; fractions truncate toward zero, and values outside
  // the int range give the fallback.
  const int fallback = original ? 0 : IntegerMissingCode;
  if (varNum < 0 || varNum >= NbVar) return fallback;
  const uchar* row = currentRow();
  if (!row) return fallback;
  const TVarInfo& v = varList[size_t(varNum)];
  if (!isIntegerKind(v.VarType) && v.VarType != vtDate) return fallback;
  const Num n = readNumber(v.vtypew8, row + v.vPosition);
  if (n.missing && !original) return fallback;
  if (!(std::fabs(n.value) < 2147483648.0)) return fallback;
  return int(std::trunc(n.value));
}

double TStataObj::ReadVarAsFloat(int varNum, bool original) {
  // original works as in ReadVarAsInteger; string variables always give the fallback.
  const double fallback = original ? 0 : SystemMissingValue;
  if (varNum < 0 || varNum >= NbVar) return fallback;
  const uchar* row = currentRow();
  if (!row) return fallback;
  const TVarInfo& v = varList[size_t(varNum)];
  if (v.VarType == vtString || v.VarType == vtStringL) return fallback;
  const Num n = readNumber(v.vtypew8, row + v.vPosition);
  if (n.missing && !original) return fallback;
  return n.value;
}

double TStataObj::ReadVarAsFloat(const QString& varName, bool original) {
  const int i = IndexOfVar(varName);
  return i < 0 ? SystemMissingValue : ReadVarAsFloat(i, original);
}

bool TStataObj::IsMissing(int varNum) {
  // Strings never count as missing, even when empty. A bad variable number or no current row
  // counts as missing.
  if (varNum < 0 || varNum >= NbVar) return true;
  const uchar* row = currentRow();
  if (!row) return true;
  const TVarInfo& v = varList[size_t(varNum)];
  if (v.VarType == vtString || v.VarType == vtStringL) return false;
  return readNumber(v.vtypew8, row + v.vPosition).missing;
}

QByteArray TStataObj::CellBytes(int varNum) {
  const uchar* row = currentRow();
  // Returns the cell's raw stored bytes, vsize long, or empty without a row.
  if (!row || varNum < 0 || varNum >= NbVar) return {};
  const TVarInfo& v = varList[size_t(varNum)];
  return QByteArray(reinterpret_cast<const char*>(row + v.vPosition), v.vsize);
}

void TStataObj::SetCellBytes(int varNum, const QByteArray& bytes) {
  requireEdit("Not in edit mode");
  if (varNum < 0 || varNum >= NbVar) return;
  const TVarInfo& v = varList[size_t(varNum)];
  // Bytes of any length other than the cell's are ignored without notice.
  if (bytes.size() != v.vsize) return;
  std::memcpy(bufByteArray.data() + v.vPosition, bytes.constData(), size_t(v.vsize));
}

bool TStataObj::isStrlsOriginal(int varNum) {
  // True when the cell's reference points at its own variable and case. Non-strL variables, a
  // missing row and read errors also give true.
  if (varNum < 0 || varNum >= NbVar || varList[size_t(varNum)].VarType != vtStringL) return true;
  try {
    const uchar* row = currentRow();
    if (!row) return true;
    const auto [rv, ro] = strlRef(row + varList[size_t(varNum)].vPosition, StataVersion >= 14);
    return rv == quint32(varNum + 1) && qint64(ro) == recordNum;
  } catch (...) {
    return true;
  }
}

bool TStataObj::isStrlsOriginal(const QString& varName) {
  const int i = IndexOfVar(varName);
  return i < 0 ? true : isStrlsOriginal(i);
}

// --- Editing ---------------------------------------------------------------------------------

void TStataObj::requireEdit(const char* what) const {
  if (!editMode) throw StataFileError(QString::fromLatin1(what));
}

void TStataObj::Edit() {
  // Copies the current case into the row buffer; outside the cases, edit mode is turned off
  // instead. Changes reach the file only through Post.
  if (StataEof || recordNum < 1 || recordNum > NbRecords) {
    editMode = false;
    return;
  }
  const uchar* row = rowAt(recordNum);
  bufByteArray = QByteArray(reinterpret_cast<const char*>(row), recordSize);
  editMode = true;
}

void TStataObj::Append() {
  QByteArray row;
  // The new case starts all missing and becomes the current case in edit mode. posted_ false lets
  // Cancel withdraw it. strL indexes grow to NbRecords + 1 entries because case numbers start at 1
  // and entry 0 is unused.
  fillMissing(row);
  ++NbRecords;
  recordNum = NbRecords;
  for (TVarInfo& v : varList)
    if (v.VarType == vtStringL) v.vStrlsIndex.resize(size_t(NbRecords + 1));
  // An opened file's data block cannot grow in place: its new cases wait for SaveStataFile.
  if (file_) appended_.push_back(row);
  bufByteArray = row;
  editMode = true;
  posted_ = false;
  StataEof = StataBof = false;
}

void TStataObj::Post(bool newFile) {
  // With newFile, the buffer is appended to the file being written right after whatever was
  // written before, so cases must be posted in order. Otherwise the case is written back in place,
  // or into appended_. Outside edit mode nothing happens.
  if (!editMode) return;
  if (newFile) {
    if (!writeFile_ || writeFile_->write(bufByteArray) != bufByteArray.size())
      throw StataFileError(QStringLiteral("%1 cannot be written").arg(NewStataFilename));
    ++writtenRecords_;
  } else {
    writeRowInPlace(recordNum, bufByteArray);
  }
  editMode = false;
  posted_ = true;
}

void TStataObj::Cancel() {
  // Withdraws an unposted Append while the cursor is still on that last case; otherwise it only
  // leaves edit mode and drops the buffer's edits.
  if (editMode && !posted_ && recordNum == NbRecords) {
    if (file_ && !appended_.empty()) appended_.pop_back();
    --NbRecords;
    recordNum = NbRecords;
    for (TVarInfo& v : varList)
      if (v.VarType == vtStringL) v.vStrlsIndex.resize(size_t(NbRecords + 1));
  }
  editMode = false;
  posted_ = true;
}

void TStataObj::ensureStrlWorkFile() {
  // The work file is created once per object, and strlsEnd_ restarts at 0 for each new one.
  if (strlsFile_) return;
  auto file = std::make_unique<QTemporaryFile>(WorkFileFolder() +
                                               QStringLiteral("/tempStata_XXXXXX.strls"));
  if (!file->open())
    throw StataFileError(
        QStringLiteral("%1: the long-string work file cannot be created").arg(WorkFileFolder()));
  StrlsTempFilename = file->fileName();
  strlsFile_ = std::move(file);
  strlsEnd_ = 0;
}

void TStataObj::writeStrlToWorkFile(int varNum, const QString& text, qint64 caseNum) {
  ensureStrlWorkFile();
  const bool r118 = StataVersion >= 14;
  // Appends one GSO entry: "GSO", the variable from 1, the case (8 bytes in release 118, else 4),
  // type 130 and the length, then the text with its NUL. For "ab" in release 118 the header is 20
  // bytes and the text 3, so strlsEnd_ grows by 23 and the index points 20 bytes past the entry's
  // start.
  const QByteArray bytes = encodeText(text) + '\0';
  ByteOut h;
  h.lit("GSO");
  h.u32(quint32(varNum + 1));
  if (r118)
    h.u64(quint64(caseNum));
  else
    h.u32(quint32(caseNum));
  h.u8(130);
  h.u32(quint32(bytes.size()));
  // Appends only: the end is kept here, so that no size query or seek empties the buffer.
  const qint64 at = strlsEnd_;
  if ((strlsFile_->pos() != at && !strlsFile_->seek(at)) ||
      strlsFile_->write(h.bytes) != h.bytes.size() || strlsFile_->write(bytes) != bytes.size())
    throw StataFileError(QStringLiteral("%1 cannot be written").arg(StrlsTempFilename));
  TVarInfo& v = varList[size_t(varNum)];
  if (qint64(v.vStrlsIndex.size()) <= caseNum) v.vStrlsIndex.resize(size_t(caseNum + 1));
  // For an opened file only the first replacement of a key is recorded, so replacedStrls_ holds
  // the text the key had when the file was opened.
  if (file_ && !replacedStrls_.count({varNum, caseNum}))
    replacedStrls_[{varNum, caseNum}] = v.vStrlsIndex[size_t(caseNum)];
  v.vStrlsIndex[size_t(caseNum)] = {false, 130, quint32(bytes.size()), at + h.bytes.size()};
  strlsEnd_ = at + h.bytes.size() + bytes.size();
}

bool TStataObj::SaveMissing(int varNum) {
  requireEdit("Not in edit mode");
  if (varNum < 0 || varNum >= NbVar) return false;
  const TVarInfo& v = varList[size_t(varNum)];
  uchar* cell = reinterpret_cast<uchar*>(bufByteArray.data()) + v.vPosition;
  // String variables are stored as empty text, which also clears a strL cell.
  if (v.VarType == vtString || v.VarType == vtStringL) return SaveAsString(varNum, QString());
  storeMissing(v.vtypew8, cell);
  return true;
}

bool TStataObj::SaveAsString(int varNum, const QString& text) {
  requireEdit("Not in edit mode.");
  if (varNum < 0 || varNum >= NbVar) return false;
  TVarInfo& v = varList[size_t(varNum)];
  uchar* cell = reinterpret_cast<uchar*>(bufByteArray.data()) + v.vPosition;
  // Short strings keep the text untrimmed. Numbers and dates are parsed from the trimmed text, and
  // blank text stores missing. False means the text did not parse or the value did not fit the
  // storage code, and the cell is left unchanged.
  const QString t = text.trimmed();
  switch (v.VarType) {
    case vtString: {
      // Cut to vsize bytes in the file's encoding, then zero-padded to the cell's width.
      const QByteArray b = EncodeCut(text, StataVersion >= 14, v.vsize);
      std::memset(cell, 0, size_t(v.vsize));
      std::memcpy(cell, b.constData(), size_t(b.size()));
      return true;
    }
    case vtStringL:
      // An empty strL gets the (0, 0) reference and an empty index entry. The old entry is
      // remembered first, so cells sharing it keep the text.
      if (text.isEmpty()) {
        if (file_ && recordNum < qint64(v.vStrlsIndex.size())) {
          if (!replacedStrls_.count({varNum, recordNum}))
            replacedStrls_[{varNum, recordNum}] = v.vStrlsIndex[size_t(recordNum)];
          v.vStrlsIndex[size_t(recordNum)] = TStrlsInfo();
        }
        putStrlRef(cell, StataVersion >= 14, 0, 0);
      } else {
        // The text goes to the work file, and the cell then owns it under its own (variable, case)
        // key.
        writeStrlToWorkFile(varNum, text, recordNum);
        putStrlRef(cell, StataVersion >= 14, quint32(varNum + 1), quint64(recordNum));
      }
      return true;
    case vtDate:
    case vtDateTime: {
      if (t.isEmpty()) return SaveMissing(varNum);
      const double day = parseDateText(t);
      return !std::isnan(day) && SaveAsDate(varNum, day);
    }
    default: {
      if (t.isEmpty()) return SaveMissing(varNum);
      const auto value = ParseValueText(t);
      if (!value) return false;
      return storeNumber(v.vtypew8, cell, *value);
    }
  }
}

bool TStataObj::SaveAsString(const QString& varName, const QString& text) {
  const int i = IndexOfVar(varName);
  return i >= 0 && SaveAsString(i, text);
}

bool TStataObj::SaveAsInteger(int varNum, qint64 value) {
  requireEdit("Not in edit mode");
  if (varNum < 0 || varNum >= NbVar) return false;
  const TVarInfo& v = varList[size_t(varNum)];
  // Strings get the decimal text and date variables refuse integers; IntegerMissingCode stores
  // missing.
  if (v.VarType == vtString || v.VarType == vtStringL)
    return SaveAsString(varNum, QString::number(value));
  if (v.VarType == vtDate || v.VarType == vtDateTime) return false;
  if (value == IntegerMissingCode) return SaveMissing(varNum);
  return storeNumber(v.vtypew8, reinterpret_cast<uchar*>(bufByteArray.data()) + v.vPosition,
                     double(value));
}

bool TStataObj::SaveAsInteger(const QString& varName, qint64 value) {
  const int i = IndexOfVar(varName);
  return i >= 0 && SaveAsInteger(i, value);
}

bool TStataObj::SaveAsDouble(int varNum, double value) {
  requireEdit("Not in edit mode");
  if (varNum < 0 || varNum >= NbVar) return false;
  const TVarInfo& v = varList[size_t(varNum)];
  if (v.VarType == vtString || v.VarType == vtStringL || v.VarType == vtDate ||
      v.VarType == vtDateTime)
    return false;
  if (std::isnan(value) || value == SystemMissingValue) return SaveMissing(varNum);
  // Integer variables take the value rounded to the nearest whole number, with halves away from
  // zero, so 2.5 becomes 3. Magnitudes of 4e9 or more are refused before rounding, and storeNumber
  // then applies the code's range.
  if (isIntegerKind(v.VarType)) {
    if (!(std::fabs(value) < 4e9)) return false;
    return SaveAsInteger(varNum, std::llround(value));
  }
  return storeNumber(v.vtypew8, reinterpret_cast<uchar*>(bufByteArray.data()) + v.vPosition, value);
}

bool TStataObj::SaveAsDouble(const QString& varName, double value) {
  const int i = IndexOfVar(varName);
  return i >= 0 && SaveAsDouble(i, value);
}

bool TStataObj::SaveAsDate(int varNum, double value) {
  requireEdit("Not in edit mode");
  if (varNum < 0 || varNum >= NbVar) return false;
  const TVarInfo& v = varList[size_t(varNum)];
  // value is a program day number, with the fraction as the time of day. A date variable stores
  // whole Stata days, so 21916.75 becomes 0. A date-time variable stores milliseconds, so 21916.25
  // becomes 21600000.
  if (v.VarType != vtDate && v.VarType != vtDateTime) return false;
  if (std::isnan(value) || value == SystemMissingValue) return SaveMissing(varNum);
  uchar* cell = reinterpret_cast<uchar*>(bufByteArray.data()) + v.vPosition;
  if (v.VarType == vtDate)  // whole days; a time before midnight stays on its own day
    return storeNumber(v.vtypew8, cell, std::floor(value - kStataObj2StataDayOffset));
  return storeNumber(v.vtypew8, cell,
                     double(std::llround((value - kStataObj2StataDayOffset) * kStataObj2MsPerDay)));
}

bool TStataObj::SaveAsDate(const QString& varName, double value) {
  const int i = IndexOfVar(varName);
  return i >= 0 && SaveAsDate(i, value);
}

// --- Writing ---------------------------------------------------------------------------------

bool TStataObj::CreateStataFile(const QString& fileName, int versionNo) {
  // Starts writing a new file, truncating any existing one. During SaveStataFile (savingInPlace_)
  // the work file is kept, because edited long texts are still read from it; otherwise a fresh one
  // replaces it.
  StataVersion = versionNo;
  writeFile_ = std::make_unique<QFile>(fileName);
  if (!writeFile_->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
    const QString reason = writeFile_->errorString();
    writeFile_.reset();
    throw StataFileError(
        QStringLiteral("Cannot create stata file. (%1: %2)").arg(fileName, reason));
  }
  NewStataFilename = fileName;
  writtenRecords_ = 0;
  if (!savingInPlace_) {
    strlsFile_.reset();
    ensureStrlWorkFile();
  }
  return true;
}

void TStataObj::AddVariable(const QString& name, const QString& desc, VarType type,
                            int sizeOrDecimal) {
  // The name passes through FixStataName, and each type gets its row size, both type codes vtypew
  // and vtypew8, and a display format. sizeOrDecimal is the string width or the number of
  // decimals, so a float with 2 gets "%10.2f".
  if (type == vtStringL) return AddVariable(name, desc, type);
  TVarInfo v;
  v.vname = name;
  FixStataName(v.vname);
  v.vdesc = desc;
  v.VarType = type;
  if (type == vtDateTime && StataVersion < 13) {
    ShowMessageText(QStringLiteral(
        "DateTime format is not supported in STATA 8 to 12. DateTime format is converted to "
        "Date format."));
    v.VarType = type = vtDate;
  }
  switch (type) {
    case vtString: {
      // Widths below 1 become 1. Releases before 13 allow at most 244 bytes and later ones 2045. A
      // width of 20 gives format "%20s" and both type codes 20.
      int w = std::max(1, sizeOrDecimal);
      if (StataVersion < 13 && w > 244) {
        ShowMessageText(QStringLiteral("Size reduced to 244 characters"));
        w = 244;
      } else if (w > 2045) {
        ShowMessageText(QStringLiteral("Size reduced to 2045 characters"));
        w = 2045;
      }
      v.vsize = w;
      v.vtypew = quint16(w);
      v.vtypew8 = quint8(std::min(w, 244));
      v.vformat = QStringLiteral("%%1s").arg(w);
      break;
    }
    case vtbyte:
      v.vsize = 1, v.vtypew = 65530, v.vtypew8 = 251, v.vformat = QStringLiteral("%8.0g");
      break;
    case vtSmallInt:
      v.vsize = 2, v.vtypew = 65529, v.vtypew8 = 252, v.vformat = QStringLiteral("%8.0g");
      break;
    case vtLongInt:
      v.vsize = 4, v.vtypew = 65528, v.vtypew8 = 253, v.vformat = QStringLiteral("%8.0g");
      break;
    case vtFloat:
      v.vsize = 4, v.vtypew = 65527, v.vtypew8 = 254;
      v.vformat = QStringLiteral("%10.%1f").arg(sizeOrDecimal);
      break;
    case vtDouble:
      v.vsize = 8, v.vtypew = 65526, v.vtypew8 = 255;
      v.vformat = QStringLiteral("%10.%1f").arg(sizeOrDecimal);
      break;
    case vtDate:
      // Dates are stored like long integers (4 bytes, code 253) with the daily format; date-times
      // like doubles with %tc.
      v.vsize = 4, v.vtypew = 65528, v.vtypew8 = 253, v.vformat = QStringLiteral("%td");
      break;
    case vtDateTime:
      v.vsize = 8, v.vtypew = 65526, v.vtypew8 = 255, v.vformat = QStringLiteral("%tc");
      break;
    default:
      break;
  }
  varList.push_back(v);
  ReindexVarAndPositions();
}

void TStataObj::AddVariable(const QString& name, const QString& desc, VarType type) {
  // Releases before 13 get a 244-byte short string instead of a strL. A strL takes 8 bytes in the
  // row, the reference read by strlRef. Other types get the default width 244 or 2 decimals.
  if (type == vtStringL) {
    if (StataVersion < 13) {
      ShowMessageText(QStringLiteral(
          "Long strings are not supported in STATA 8 to 12. Long strings are converted to short "
          "strings."));
      AddVariable(name, desc, vtString, 244);
      varList.back().vformat = QStringLiteral("%-244s");
      return;
    }
    TVarInfo v;
    v.vname = name;
    FixStataName(v.vname);
    v.vdesc = desc;
    v.VarType = vtStringL;
    v.vsize = 8;
    v.vtypew = 32768;
    v.vtypew8 = 244;
    v.vformat = QStringLiteral("%10s");
    v.vStrlsIndex.resize(size_t(NbRecords + 1));
    varList.push_back(v);
    ReindexVarAndPositions();
    return;
  }
  AddVariable(name, desc, type, type == vtString ? 244 : 2);
}

void TStataObj::AddVariable(const TVarInfo& info) {
  // Copies a variable description as it stands, without FixStataName, adapting it to an older
  // release: a strL becomes a 244-byte string, and a short string wider than 244 is cut to 244.
  if (info.VarType == vtStringL && StataVersion < 13)
    return AddVariable(info.vname, info.vdesc, vtStringL);
  TVarInfo v;
  v.vname = info.vname;  // a name read from a file stays as it is (release 118 allows accents)
  v.VarType = info.VarType;
  v.vtypew = info.vtypew;
  v.vtypew8 = info.vtypew8;
  v.vformat = info.vformat;
  v.vdesc = info.vdesc;
  v.vsize = info.vsize;
  v.valueLabelName = info.valueLabelName;
  if (v.VarType == vtStringL) v.vStrlsIndex.resize(size_t(NbRecords + 1));
  if (v.VarType == vtString && StataVersion < 13 && v.vsize > 244) {
    v.vsize = 244, v.vtypew = 244, v.vtypew8 = 244;
  }
  varList.push_back(v);
  ReindexVarAndPositions();
}

void TStataObj::AddLabel(const QString& labelListName, qint32 labelNum, const QString& labelName) {
  // An empty labelName removes the first entry with that value. Otherwise the entry is appended
  // even when the value already has a label, and LabelOf keeps returning the earlier one.
  if (labelName.isEmpty()) {
    const auto it = AllLabelLists.find(labelListName);
    if (it == AllLabelLists.end()) return;
    auto& list = it->second;
    const auto e = std::find_if(list.begin(), list.end(),
                                [&](const VLabels& l) { return l.vlNum == labelNum; });
    if (e != list.end()) list.erase(e);
    return;
  }
  AllLabelLists[labelListName].push_back({labelNum, labelName});
}

void TStataObj::AssociateLabelList(const QString& varName, const QString& labelListName) {
  // The display width follows the longest label, clamped to 8..40: labels "Yes" and "No" give
  // "%-8.0g". Every variable with exactly that name gets the list.
  int width = 8;
  const auto it = AllLabelLists.find(labelListName);
  if (it != AllLabelLists.end()) {
    qsizetype longest = 0;
    for (const VLabels& l : it->second) longest = std::max(longest, l.vlName.size());
    width = int(std::clamp<qsizetype>(longest, 8, 40));
  }
  for (TVarInfo& v : varList)
    if (v.vname == varName) {
      v.valueLabelName = labelListName;
      v.vformat = QStringLiteral("%-%1.0g").arg(width);
    }
}

void TStataObj::CopyLabelLists(const std::map<QString, TLabelList>& other) {
  AllLabelLists = other;
}

void TStataObj::StoreHeader(qint64 nRec) {
  if (!writeFile_) throw StataFileError(QStringLiteral("No Stata file is being written"));
  // Positions are recomputed first so the header and every row agree on the layout.
  ReindexVarAndPositions();
  if (StataVersion < 13)
    WriteBinaryDtaHeader(nRec);
  else
    WriteTaggedDtaHeader(nRec);
  writtenRecords_ = 0;
  // For a new file (none opened) the counts start at 0 and cases are counted as they are appended;
  // strL indexes keep only the unused entry 0.
  if (!file_) {
    // A new file counts the cases appended to it.
    NbRecords = 0;
    recordNum = 0;
    for (TVarInfo& v : varList)
      if (v.VarType == vtStringL) v.vStrlsIndex.assign(1, TStrlsInfo());
  }
  editMode = false;
}

void TStataObj::FinalizeStataFile(bool isNew) {
  // Writes the trailer for the release, then closes the file, and an error recorded by the file is
  // raised here. A new file also drops the work file; an in-place save keeps it until
  // SaveStataFile reopens the target.
  if (!writeFile_) throw StataFileError(QStringLiteral("No Stata file is being written"));
  editMode = false;
  if (StataVersion < 13)
    WriteBinaryDtaTrailer();
  else
    WriteTaggedDtaTrailer(isNew);
  writeFile_->close();
  if (writeFile_->error() != QFileDevice::NoError)
    throw StataFileError(QStringLiteral("%1 cannot be written").arg(NewStataFilename));
  if (isNew) strlsFile_.reset();
}

void TStataObj::BlockMoveData() {
  // Copies the opened file's cases, then the appended ones, into the file being written, in blocks
  // of about 1 MiB (10485 cases of 100 bytes).
  if (!file_ || !writeFile_) throw StataFileError(QStringLiteral("No Stata file to copy"));
  const bool r118 = StataVersion >= 14;
  // A cell sharing the text of a cell edited since opening gets its own copy of that text.
  auto fixRow = [&](uchar* row, qint64 caseNum) {
    if (replacedStrls_.empty()) return;
    for (int i = 0; i < NbVar; ++i) {
      const TVarInfo& v = varList[size_t(i)];
      if (v.VarType != vtStringL) continue;
      const auto [rv, ro] = strlRef(row + v.vPosition, r118);
      const bool own = rv == quint32(i + 1) && qint64(ro) == caseNum;
      // Such a cell is pointed at its own key, and writeStrlEntriesOfOpenedFile then writes the
      // old text under that key.
      if (!own && rv >= 1 && replacedStrls_.count({int(rv - 1), qint64(ro)}))
        putStrlRef(row + v.vPosition, r118, quint32(i + 1), quint64(caseNum));
    }
  };
  if (recordSize > 0) {
    const qint64 perChunk = std::max<qint64>(1, (1 << 20) / recordSize);
    for (qint64 n = 1; n <= fileRecords_; n += perChunk) {
      const qint64 k = std::min(perChunk, fileRecords_ - n + 1);
      if (!file_->seek(dataPosition + (n - 1) * recordSize))
        throw StataFileError(QStringLiteral("%1 cannot be read").arg(StataFilename));
      QByteArray chunk = file_->read(k * recordSize);
      if (chunk.size() != k * recordSize)
        throw StataFileError(QStringLiteral("%1 cannot be read").arg(StataFilename));
      for (qint64 i = 0; i < k; ++i)
        fixRow(reinterpret_cast<uchar*>(chunk.data()) + i * recordSize, n + i);
      if (writeFile_->write(chunk) != chunk.size())
        throw StataFileError(QStringLiteral("%1 cannot be written").arg(NewStataFilename));
    }
    for (size_t i = 0; i < appended_.size(); ++i) {
      QByteArray row = appended_[i];
      fixRow(reinterpret_cast<uchar*>(row.data()), fileRecords_ + qint64(i) + 1);
      if (writeFile_->write(row) != row.size())
        throw StataFileError(QStringLiteral("%1 cannot be written").arg(NewStataFilename));
    }
  }
  // Drops the cache and counts every case as written.
  cache_.clear();
  cacheCount_ = 0;
  writtenRecords_ = NbRecords;
}

void TStataObj::writeStrlEntriesOfOpenedFile(QFile& out) {
  // Writes each strL text the new file needs, taking references from the opened data rather than
  // the rewritten copies. A cell owning its key writes its current entry. A cell sharing an edited
  // key writes that key's old text under its own key, matching fixRow. Other shared keys are
  // collected and written once after the loop, unless already written as owned.
  std::vector<int> strls;
  for (int i = 0; i < NbVar; ++i)
    if (varList[size_t(i)].VarType == vtStringL) strls.push_back(i);
  if (strls.empty()) return;
  const bool r118 = StataVersion >= 14;
  std::set<std::pair<int, qint64>> written, needed;
  for (qint64 n = 1; n <= NbRecords; ++n) {
    const uchar* row = rowAt(n);
    for (int i : strls) {
      const TVarInfo& v = varList[size_t(i)];
      const auto [rv, ro] = strlRef(row + v.vPosition, r118);
      if (rv < 1 || ro < 1 || rv > quint32(NbVar)) continue;
      const bool own = rv == quint32(i + 1) && qint64(ro) == n;
      if (own) {
        if (size_t(n) < v.vStrlsIndex.size() && v.vStrlsIndex[size_t(n)].sT != 0) {
          writeStrlEntry(out, i, n, v.vStrlsIndex[size_t(n)]);
          written.insert({i, n});
        }
        continue;
      }
      const auto replaced = replacedStrls_.find({int(rv - 1), qint64(ro)});
      if (replaced != replacedStrls_.end()) {
        if (replaced->second.sT != 0) writeStrlEntry(out, i, n, replaced->second);
      } else {
        needed.insert({int(rv - 1), qint64(ro)});
      }
    }
  }
  // Texts only shared, never owned by their own cell, are kept under their key.
  for (const auto& key : needed) {
    if (written.count(key)) continue;
    const TVarInfo& v = varList[size_t(key.first)];
    if (v.VarType == vtStringL && size_t(key.second) < v.vStrlsIndex.size() &&
        v.vStrlsIndex[size_t(key.second)].sT != 0)
      writeStrlEntry(out, key.first, key.second, v.vStrlsIndex[size_t(key.second)]);
  }
}

bool TStataObj::SaveStataFile() {
  // Writes a full copy of the opened file to a work file, copies that into the target through
  // QSaveFile, then reopens the target. Filter and position are restored afterwards. Returns false
  // when nothing is open.
  if (!file_) return false;
  editMode = false;
  interaction().setBusyCursor(true);
  // Turns the busy cursor off on every exit, including exceptions.
  struct BusyEnd {
    ~BusyEnd() { interaction().setBusyCursor(false); }
  } busyEnd;
  const QString target = StataFilename;
  const QString temp = uniqueWorkName(QStringLiteral("tempStata"), QStringLiteral(".dta"));
  const QString filter = Filter;
  const bool wasFiltered = isFiltered;
  const qint64 position = recordNum;
  try {
    savingInPlace_ = true;
    CreateStataFile(temp, StataVersion);
    StoreHeader(NbRecords);
    BlockMoveData();
    FinalizeStataFile(false);
    savingInPlace_ = false;
    writeFile_.reset();
  } catch (...) {
    // A failed copy leaves the opened file untouched and removes the partial work file.
    savingInPlace_ = false;
    writeFile_.reset();
    QFile::remove(temp);
    throw;
  }
  // The new file replaces the opened one whole or not at all.
  bool replaced = false;
  QString reason;
  {
    QFile source(temp);
    QSaveFile out(target);
    if (source.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
      bool ok = true;
      while (ok) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty()) break;
        ok = out.write(chunk) == chunk.size();
      }
      // Only commit replaces the target; after a failed write the save file's content is
      // discarded.
      replaced = ok && out.commit();
    }
    if (!replaced) reason = out.errorString();
  }
  QFile::remove(temp);
  if (!replaced)
    throw StataFileError(
        QStringLiteral("%1 cannot be written (%2); the changes are not saved").arg(target, reason));
  OpenStataFile(target);
  Filter = filter;
  if (wasFiltered) ApplyFilter();
  // The position is clamped to the reopened case count.
  GoToRecord(std::min(position, NbRecords));
  return true;
}

// --- Filter ----------------------------------------------------------------------------------

namespace {

// ASCII letters, digits and underscore.
bool isNameChar(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         c == u'_';
}

// "_POS(needle TAB haystack)": the haystack is a text in which variable names stand for their
// values; it is kept apart from the expression so that no value becomes expression text.
struct PosCall {
  QString needle;  // upper case
  struct Piece {
    // The variable read at evaluation, or -1 when the piece is literal text.
    int var = -1;
    QString text;
  };
  std::vector<Piece> pieces;
};

const QString kPosName = QStringLiteral("_POS\u01C2");

}  // namespace

bool TStataObj::ApplyFilter() {
  // Evaluates Filter over every case into isCaseFiltered (index 0 unused) and NbRecordFiltered.
  // _POS calls are first cut out of the text and replaced by names made of kPosName and the call's
  // index, which the resolver maps to indexes past NbVar. Afterwards recordNum sits on the last
  // case and StataEof is set, so callers restart with First. A blank filter turns filtering off.
  if (Filter.trimmed().isEmpty()) {
    isFiltered = false;
    return true;
  }
  isFiltered = false;
  std::vector<PosCall> calls;
  QString text;
  bool bad = false;
  for (qsizetype i = 0;;) {
    const qsizetype at = Filter.indexOf(QLatin1String("_POS("), i, Qt::CaseInsensitive);
    if (at < 0) {
      text += Filter.mid(i);
      break;
    }
    // A "_POS(" preceded by a name character, as in "MY_POS(", belongs to another name and is
    // copied unchanged.
    if (at > 0 && isNameChar(Filter[at - 1])) {
      text += Filter.mid(i, at + 5 - i);
      i = at + 5;
      continue;
    }
    // The call ends at the first ')' after it, so a haystack cannot hold one; with no ')' the
    // filter is invalid.
    const qsizetype close = Filter.indexOf(u')', at + 5);
    if (close < 0) {
      bad = true;
      break;
    }
    const QString inner = Filter.mid(at + 5, close - at - 5);
    const qsizetype tab = inner.indexOf(u'\t');
    PosCall call;
    call.needle = (tab < 0 ? inner : inner.left(tab)).toUpper();
    const QString hay = tab < 0 ? QString() : inner.mid(tab + 1);
    // The haystack is cut into runs of name characters and runs of other characters. A run
    // matching a variable name exactly becomes that variable's value at evaluation; any other run
    // stays text. "age x" gives age, " " and "x".
    for (qsizetype k = 0; k < hay.size();) {
      qsizetype e = k;
      if (isNameChar(hay[k])) {
        while (e < hay.size() && isNameChar(hay[e])) ++e;
        const QString word = hay.mid(k, e - k);
        const int var = exactIndex_.value(word, -1);
        call.pieces.push_back({var, var < 0 ? word : QString()});
      } else {
        while (e < hay.size() && !isNameChar(hay[e])) ++e;
        call.pieces.push_back({-1, hay.mid(k, e - k)});
      }
      k = e;
    }
    text += Filter.mid(i, at - i) + kPosName + QString::number(calls.size());
    calls.push_back(std::move(call));
    i = close + 1;
  }

  TCStyleParser parser;
  parser.setCStyleOperators(false);
  parser.setVariableResolver([&](const QString& name) {
    if (name.startsWith(kPosName)) {
      bool ok = false;
      const int k = name.mid(kPosName.size()).toInt(&ok);
      return ok && k >= 0 && k < int(calls.size()) ? NbVar + k : -1;
    }
    return IndexOfVar(name);
  });
  parser.setVariableReader([&](int index) {
    CValue r;
    // Indexes past NbVar are _POS calls: they give 1 when the upper-cased haystack contains the
    // needle, else 0.
    if (index >= NbVar) {
      const PosCall& call = calls[size_t(index - NbVar)];
      QString hay;
      for (const PosCall::Piece& p : call.pieces)
        hay += p.var < 0 ? p.text : ReadVarAsString(p.var);
      r.number = hay.toUpper().contains(call.needle) ? 1 : 0;
      return r;
    }
    const TVarInfo& v = varList[size_t(index)];
    if (v.VarType == vtString || v.VarType == vtStringL) {
      r.isText = true;
      r.text = ReadVarAsString(index);
      return r;
    }
    const uchar* row = currentRow();
    const Num n = row ? readNumber(v.vtypew8, row + v.vPosition) : Num();
    // Missing numbers give NaN. Dates and date-times come back as program day numbers, so they
    // compare with day numbers in the expression: Stata day 0 gives 21916, and 43200000 ms gives
    // 21916.5.
    if (n.missing) {
      r.number = std::nan("");
    } else if (v.VarType == vtDate && isDailyFormat(v.vformat)) {
      r.number = std::floor(n.value) + kStataObj2StataDayOffset;
    } else if (v.VarType == vtDateTime) {
      r.number = n.value / kStataObj2MsPerDay + kStataObj2StataDayOffset;
    } else {
      r.number = n.value;
    }
    return r;
  });
  if (!bad) {
    try {
      parser.AddExpression(text);
    } catch (const std::exception&) {
      bad = true;
    }
  }
  if (bad) {
    ShowMessageText(QStringLiteral("Invalid Expression: \"%1\"").arg(Filter));
    return false;
  }
  isCaseFiltered.assign(size_t(NbRecords + 1), false);
  NbRecordFiltered = 0;
  editMode = false;
  // Each case is made current in turn so the reader sees its values.
  for (qint64 n = 1; n <= NbRecords; ++n) {
    recordNum = n;
    bool pass = false;
    try {
      pass = parser.AsBoolean();
    } catch (const std::exception&) {
      pass = false;  // a value the expression cannot compare: the case does not pass
    }
    isCaseFiltered[size_t(n)] = pass;
    if (pass) ++NbRecordFiltered;
  }
  isFiltered = true;
  StataEof = true;
  return true;
}

// --- Names of new files ----------------------------------------------------------------------

void TStataObj::FixStataName(QString& varName) {
  // "%" becomes "PCT" and accented Latin-1 letters become their base letter. A leading character
  // that is not a letter or '_' gets a '_' before it, other non-name characters become '_', pairs
  // of underscores merge, and the result is cut to 32. "2% rate" becomes "_2PCT_rate"; an empty
  // name stays empty.
  QString s = varName;
  s.replace(u'%', QStringLiteral("PCT"));
  s = s.trimmed();
  for (QChar& c : s) {
    const char16_t u = c.unicode();
    char r = 0;
    if (u >= 192 && u <= 198)
      r = 'A';
    else if (u == 199)
      r = 'C';
    else if (u >= 200 && u <= 203)
      r = 'E';
    else if (u >= 204 && u <= 207)
      r = 'I';
    else if (u == 208)
      r = 'D';
    else if (u == 209)
      r = 'N';
    else if ((u >= 210 && u <= 214) || u == 216)
      r = 'O';
    else if (u >= 217 && u <= 220)
      r = 'U';
    else if (u == 221 || u == 376)
      r = 'Y';
    else if (u >= 224 && u <= 230)
      r = 'a';
    else if (u == 231)
      r = 'c';
    else if (u >= 232 && u <= 235)
      r = 'e';
    else if (u >= 236 && u <= 239)
      r = 'i';
    else if (u == 240 || (u >= 242 && u <= 246) || u == 248)
      r = 'o';
    else if (u == 241)
      r = 'n';
    else if (u >= 249 && u <= 252)
      r = 'u';
    else if (u == 253 || u == 255)
      r = 'y';
    if (r) c = QLatin1Char(r);
  }
  if (!s.isEmpty()) {
    const QChar f = s[0];
    if (!((f >= u'A' && f <= u'Z') || (f >= u'a' && f <= u'z') || f == u'_')) s.prepend(u'_');
    for (QChar& c : s)
      if (!isNameChar(c)) c = u'_';
    QString once;
    for (qsizetype i = 0; i < s.size(); ++i) {
      once += s[i];
      // Each pair merges once: "a__b" gives "a_b", but "a___b" gives "a__b".
      if (s[i] == u'_' && i + 1 < s.size() && s[i + 1] == u'_') ++i;
    }
    s = once.left(32);
  }
  varName = s;
}

void TStataObj::FixVariableNames() {
  // A name longer than 32 is first kept as the description, replacing it. Empty names become "Var"
  // plus the variable's number from 1. Later copies of a repeated name get 2, 3 and so on, with
  // the base cut so the result stays within 32: three "age" give "age", "age2" and "age3".
  for (size_t i = 0; i < varList.size(); ++i) {
    TVarInfo& v = varList[i];
    if (v.vname.size() > 32) v.vdesc = v.vname;
    FixStataName(v.vname);
    if (v.vname.isEmpty()) v.vname = QStringLiteral("Var%1").arg(i + 1);
  }
  for (size_t i = 0; i < varList.size(); ++i) {
    int count = 1;
    const QString name = varList[i].vname;
    for (size_t j = i + 1; j < varList.size(); ++j) {
      if (varList[j].vname != name) continue;
      const QString suffix = QString::number(++count);
      QString base = name;
      if (base.size() + suffix.size() > 32) base = base.left(32 - suffix.size());
      varList[j].vname = base + suffix;
    }
  }
  ReindexVarAndPositions();
}

QString TStataObj::DtaTimeStamp(const QDateTime& when) {
  // Two-digit day, English three-letter month, four-digit year and hh:mm, separated by blanks: 17
  // characters for a four-digit year.
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDate d = when.date();
  const QTime t = when.time();
  return QString::asprintf("%.2d %s %.4d %.2d:%.2d", d.day(), months[d.month() - 1], d.year(),
                           t.hour(), t.minute());
}

}  // namespace vx
