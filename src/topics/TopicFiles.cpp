/*
 * Formats and parses numbers and reads and writes the work files of a topic run. Text numbers are
 * written with the locale's decimal separator and parsed with either "." or ",". Every write goes
 * through QSaveFile, so the target is replaced only on a successful commit. Read and write
 * failures throw std::runtime_error with the message and the file name. Matrices are raw
 * little-endian row-major records with no header, and the readers demand exactly n×n of them.
 * ReadTopicResultFile parses the tab-separated NMF.OUT and FACTORS.OUT text back into names,
 * loadings and eigenvalue texts.
 */
#include "topics/TopicFiles.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace vx {

namespace {
// QString::number never emits group separators, so the only dot in its output is the decimal
// point; an exponent letter is left as it is.
QString localized(QString text) {
  const QString sep = QLocale().decimalPoint();
  if (sep != QLatin1String(".")) text.replace(QLatin1Char('.'), sep);
  return text;
}

[[noreturn]] void fail(const QString& what, const QString& fileName) {
  throw std::runtime_error((what + QStringLiteral(": ") + fileName).toStdString());
}
}  // namespace

QString FixedNumber(double value, int decimals) {
  return localized(QString::number(value, 'f', decimals));
}

QString GeneralNumber(double value) {
  // Infinity and NaN go straight through QString::number.
  if (!std::isfinite(value)) return localized(QString::number(value));
  if (value == 0) return QStringLiteral("0");
  // Fixed notation covers 1e-5 <= |value| < 1e15; everything else, including the tiny values, uses
  // scientific notation.
  if (std::abs(value) >= 0.00001 && std::abs(value) < 1e15) {
    // 14 - exponent decimals give 15 significant digits. For example, 123.456 has exponent 2, so
    // 12 decimals give "123.456000000000", trimmed below to "123.456".
    const int exponent = int(std::floor(std::log10(std::abs(value))));
    QString text = QString::number(value, 'f', std::max(0, 14 - exponent));
    if (text.contains(QLatin1Char('.'))) {
      while (text.endsWith(QLatin1Char('0'))) text.chop(1);
      if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return localized(text);
  }
  // Mantissa without trailing zeros, exponent without padding: "1.5E-7".
  QString text = QString::number(value, 'E', 14);
  const qsizetype e = text.indexOf(QLatin1Char('E'));
  QString mantissa = text.left(e);
  const int exponent = text.mid(e + 1).toInt();
  if (mantissa.contains(QLatin1Char('.'))) {
    while (mantissa.endsWith(QLatin1Char('0'))) mantissa.chop(1);
    if (mantissa.endsWith(QLatin1Char('.'))) mantissa.chop(1);
  }
  // The "E" is appended after localizing, so only the mantissa gets the locale's separator.
  return localized(mantissa) + QStringLiteral("E") + QString::number(exponent);
}

double ReadNumberAnySep(const QString& text, bool* ok) {
  QString t = text.trimmed();
  // A comma becomes a point, so "1,5" and "1.5" both read as 1.5. A text with both, such as
  // "1,234.5", becomes "1.234.5" and fails.
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool good = false;
  const double v = t.toDouble(&good);
  if (ok) *ok = good;
  // A failed parse returns 0.0 with *ok set to false.
  return good ? v : 0.0;
}

void WriteBinaryFile(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  // A failed open, a short write or a failed commit all throw. QSaveFile replaces the original
  // file only when commit succeeds.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    fail(QStringLiteral("Unable to write"), fileName);
}

void WriteUtf8BomFile(const QString& fileName, const QString& text) {
  WriteBinaryFile(fileName, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

QString ReadUtf8File(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("Unable to read"), fileName);
  QByteArray bytes = file.readAll();
  // Exactly one leading UTF-8 byte-order mark is removed.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  return QString::fromUtf8(bytes);
}

namespace {
// Writes rows × columns elements of sizeof(T) bytes each, little-endian in row-major order. For
// example, a 3×3 quint32 matrix takes 36 bytes.
template <class T, class Matrix>
void writeMatrix(const QString& fileName, const Matrix& m) {
  const int n = m.rowCount();
  QByteArray bytes;
  bytes.resize(qsizetype(n) * m.columnCount() * qsizetype(sizeof(T)));
  char* out = bytes.data();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m.columnCount(); ++j, out += sizeof(T)) qToLittleEndian<T>(m.at(i, j), out);
  WriteBinaryFile(fileName, bytes);
}

template <class T, class Matrix>
bool readMatrix(const QString& fileName, int n, Matrix& m) {
  m.clear();
  QFile file(fileName);
  // The size is computed in qint64 so that a large n cannot overflow int.
  const qint64 size = qint64(n) * n * qint64(sizeof(T));
  if (n <= 0 || !file.open(QIODevice::ReadOnly) || file.size() != size) return false;
  const QByteArray bytes = file.readAll();
  // Catches a read that returns fewer bytes than the file size reported.
  if (bytes.size() != size) return false;
  // The result is always square, read row by row as the writer stored it.
  m.resize(n, n);
  const char* in = bytes.constData();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j, in += sizeof(T)) m(i, j) = qFromLittleEndian<T>(in);
  return true;
}
}  // namespace

void WriteOccurrenceFile(const QString& fileName, const TtwArrayOfArrayOfLongWord& m) {
  writeMatrix<quint32>(fileName, m);
}
bool ReadOccurrenceFile(const QString& fileName, int n, TtwArrayOfArrayOfLongWord& m) {
  return readMatrix<quint32>(fileName, n, m);
}
void WriteSimilarityFile(const QString& fileName, const TtwArrayOfArrayOfDouble& m) {
  writeMatrix<double>(fileName, m);
}
bool ReadSimilarityFile(const QString& fileName, int n, TtwArrayOfArrayOfDouble& m) {
  return readMatrix<double>(fileName, n, m);
}

void WriteNmfOut(const QString& fileName, const QStringList& items,
                 const TtwArrayOfArrayOfDouble& loadings) {
  QString text;
  // Every name is followed by a tab, the last one included; the reader drops the resulting empty
  // final field.
  for (const QString& item : items) text += item + QLatin1Char('\t');
  text += QStringLiteral("\r\n");
  for (int t = 0; t < loadings.rowCount(); ++t) {
    for (int j = 0; j < loadings.columnCount(); ++j) {
      // Loading lines put tabs only between values, with no trailing tab.
      if (j) text += QLatin1Char('\t');
      text += GeneralNumber(loadings.at(t, j));
    }
    text += QStringLiteral("\r\n");
  }
  WriteUtf8BomFile(fileName, text);
}

// Lines are split on CRLF and trailing empty lines dropped; an empty file yields an empty result.
TopicResultFile ReadTopicResultFile(const QString& fileName, bool factors) {
  TopicResultFile r;
  QStringList lines = ReadUtf8File(fileName).split(QStringLiteral("\r\n"));
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  if (lines.isEmpty()) return r;
  r.names = lines[0].split(QLatin1Char('\t'));
  if (!r.names.isEmpty() && r.names.last().isEmpty()) r.names.removeLast();
  // For FACTORS.OUT the last two header names are dropped. For example, header fields a, b, c, X,
  // Y leave n = 3, and field 3 of each data line is kept as its eigenvalue text.
  if (factors && r.names.size() >= 2) r.names.resize(r.names.size() - 2);
  const qsizetype n = r.names.size();
  for (qsizetype t = 1; t < lines.size(); ++t) {
    const QStringList fields = lines[t].split(QLatin1Char('\t'));
    // Short lines are padded with 0, fields past n are not read as loadings, and unparseable
    // fields read as 0.
    std::vector<double> row(size_t(n), 0.0);
    for (qsizetype j = 0; j < n && j < fields.size(); ++j)
      row[size_t(j)] = ReadNumberAnySep(fields[j]);
    r.loadings.push_back(std::move(row));
    // One entry per data line, empty when the file is not FACTORS.OUT or the field is missing, so
    // the entries stay aligned with loadings.
    r.eigenvalues << (factors && fields.size() > n ? fields[n] : QString());
  }
  return r;
}

}  // namespace vx
