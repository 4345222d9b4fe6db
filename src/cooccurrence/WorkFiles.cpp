/*
 * Stages a co-occurrence run's work files under temporary names, moves them into place at the end,
 * and reads and writes their formats. A WorkFileSet hands out temporary paths through path(),
 * which records each member. commit() walks every known name, removing the old file and renaming
 * the new one over it. The destructor deletes the temporaries of a set that was not committed. The
 * free functions write and read UTF-8 line files, format crosstab values, and load CROSSDAT.1 with
 * CROSSDAT.2, checking them against each other.
 */
#include "cooccurrence/WorkFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <charconv>
#include <cmath>

#include "services/Folders.h"
#include "services/Translate.h"
#include "services/WorkFolder.h"

namespace vx {
namespace {

constexpr Translator trWorkFiles{"WorkFiles"};

const QString kTempSuffix = QStringLiteral(".new");

// commit() walks this full list rather than members_, so a name this run did not write is removed
// from the folder.
const char* const kAllMembers[] = {kCrossDat1, kCrossDat2, kCrosstab1,
                                   kCrosstab2, kDataClu,   kMergeFile};

}  // namespace

QString CooccurrenceWorkFolder() {
  const QString folder = programFolders().WorkFolder;
  // An empty configured folder falls back to GetWorkFolder().
  return folder.isEmpty() ? GetWorkFolder() : folder;
}

WorkFileSet::WorkFileSet(const QString& folder) : folder_(folder) {
  // One trailing slash is added so paths can be built by concatenation. An empty folder stays
  // empty, which makes paths relative to the current directory.
  if (!folder_.isEmpty() && !folder_.endsWith(u'/')) folder_ += u'/';
}

WorkFileSet::~WorkFileSet() {
  // After a commit the temporaries were renamed away, so there is nothing to remove.
  if (committed_) return;
  for (const QString& m : members_) QFile::remove(folder_ + m + kTempSuffix);
}

QString WorkFileSet::path(const char* name) {
  const QString member = QString::fromLatin1(name);
  // Asking twice for a name returns the same path and keeps a single entry.
  if (!members_.contains(member)) members_ << member;
  return folder_ + member + kTempSuffix;
}

QString WorkFileSet::finalPath(const char* name) const {
  return folder_ + QString::fromLatin1(name);
}

void WorkFileSet::writeUtf8Lines(const char* name, const QStringList& lines) {
  WriteUtf8LinesFile(path(name), lines);
}

void WorkFileSet::commit() {
  // Names are handled in kAllMembers order. If one throws, the names before it are already
  // replaced and committed_ stays false, so the destructor removes the temporaries still left.
  for (const char* name : kAllMembers) {
    const QString member = QString::fromLatin1(name);
    const QString target = folder_ + member;
    // The old file is removed first because QFile::rename does not overwrite an existing target.
    if (QFile::exists(target) && !QFile::remove(target))
      throw WorkFileError(trWorkFiles("Cannot replace %1").arg(target).toStdString());
    if (members_.contains(member) && !QFile::rename(folder_ + member + kTempSuffix, target))
      throw WorkFileError(trWorkFiles("Cannot write %1").arg(target).toStdString());
  }
  committed_ = true;
}

void WriteUtf8LinesFile(const QString& fileName, const QStringList& lines) {
  QFile f(fileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw WorkFileError(
        trWorkFiles("Cannot write %1: %2").arg(fileName, f.errorString()).toStdString());
  // The first three bytes are the UTF-8 byte-order mark. Every line, the last one included, ends
  // in CR LF.
  QByteArray data("\xEF\xBB\xBF");
  for (const QString& line : lines) {
    data += line.toUtf8();
    data += "\r\n";
  }
  // A short write or a failed flush raises the same error as a failed open.
  if (f.write(data) != data.size() || !f.flush())
    throw WorkFileError(
        trWorkFiles("Cannot write %1: %2").arg(fileName, f.errorString()).toStdString());
}

QStringList ReadUtf8LinesFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    throw WorkFileError(
        trWorkFiles("Cannot read %1: %2").arg(fileName, f.errorString()).toStdString());
  QByteArray data = f.readAll();
  // An optional BOM is stripped and CR LF becomes LF.
  if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
  QString text = QString::fromUtf8(data);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // One trailing newline is dropped so that the final CR LF from WriteUtf8LinesFile adds no empty
  // line. An empty file gives an empty list.
  if (text.endsWith(u'\n')) text.chop(1);
  if (text.isEmpty()) return {};
  return text.split(u'\n');
}

void AppendCrosstabValue(QByteArray& line, double value, char decimalPoint) {
  char buffer[64];
  line += '\t';
  std::to_chars_result r;
  // E.g. 1234.5 becomes "1234.500", or "1234,500" with decimalPoint ','. Magnitudes of 1e7 or more
  // use scientific form with 9 digits after the point.
  if (std::fabs(value) < 1e7)
    r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  else  // more than 10 significant digits: scientific, as the fixed format gives up there
    r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 9);
  // Only the '.' is replaced; exponent characters are left as they are.
  for (char* p = buffer; p < r.ptr; ++p)
    if (*p == '.') *p = decimalPoint;
  line.append(buffer, r.ptr - buffer);
}

PairTableFiles ReadPairTableFiles(const QString& folder) {
  QString base = folder;
  if (!base.endsWith(u'/')) base += u'/';
  PairTableFiles files;
  const QStringList lines = ReadUtf8LinesFile(base + QString::fromLatin1(kCrossDat1));
  bool ok = false;
  // The first line holds n. A missing or non-numeric first line leaves ok false and is reported as
  // damage, as is a file with fewer than n names after it.
  files.n = lines.isEmpty() ? 0 : lines[0].trimmed().toInt(&ok);
  if (!ok || files.n < 0 || lines.size() < files.n + 1)
    throw WorkFileError(
        trWorkFiles("%1 is damaged").arg(base + QString::fromLatin1(kCrossDat1)).toStdString());
  files.names = lines.mid(1, files.n);
  ReadCrossArray(base + QString::fromLatin1(kCrossDat2), files.table);
  // The table must hold n × n entries plus one, e.g. 10 items need 101 entries.
  if (files.table.size() != static_cast<std::size_t>(files.n) * files.n + 1)
    throw WorkFileError(trWorkFiles("%1 does not match the %2 items of %3")
                            .arg(base + QString::fromLatin1(kCrossDat2))
                            .arg(files.n)
                            .arg(QString::fromLatin1(kCrossDat1))
                            .toStdString());
  return files;
}

}  // namespace vx
