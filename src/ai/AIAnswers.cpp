/*
 * Small parsers and formatters over raw answer text, each standing alone. AddResponseLines
 * combines TakeLeadingNumber and CleanAnswerText, and ParseRetryDelay reads seconds through
 * ReadLocaleNumber.
 */
#include "ai/AIAnswers.h"

#include <QLocale>
#include <cmath>

namespace vx {

int EstimateTokenCount(const QString& text) {
  // Weights in twentieths of a token keep the sum exact.
  qint64 twentieths = 0;
  for (const QChar c : text) {
    const ushort u = c.unicode();
    if (u < 32) continue;
    // The weights are 0.25, 0.3, 0.35 and 0.5 tokens. 14 ASCII characters give 70 twentieths,
    // which is 3 rest 10, and the odd 3 rounds up to 4; 10 characters give 50, which is 2 rest 10,
    // and the even 2 stays.
    twentieths += u < 128 ? 5 : u < 1536 ? 6 : u < 8192 ? 7 : 10;
  }
  qint64 whole = twentieths / 20;
  const qint64 rest = twentieths % 20;
  if (rest > 10 || (rest == 10 && whole % 2 == 1)) ++whole;
  return int(whole);
}

int TakeLeadingNumber(QString& line) {
  int digits = 0;
  while (digits < line.size() && line[digits].isDigit() && line[digits].unicode() < 128) ++digits;
  if (digits == 0) return -1;
  bool ok = false;
  const int number = line.left(digits).toInt(&ok);
  // Removes through the end of the token but keeps the blank: "12. Yes" returns 12 and leaves "
  // Yes". A digit run too long for int is still removed, and the call returns -1.
  int end = digits;
  while (end < line.size() && line[end] != QLatin1Char(' ')) ++end;
  line.remove(0, end);
  return ok ? number : -1;
}

QString CleanAnswerText(const QString& text) {
  static const QString marks = QStringLiteral(" \"'*-.:<>");
  int from = 0, to = text.size();
  while (from < to && marks.contains(text[from])) ++from;
  while (to > from && marks.contains(text[to - 1])) --to;
  QString s = text.mid(from, to - from);
  from = 0;
  to = s.size();
  while (from < to && s[from].unicode() <= 32) ++from;
  while (to > from && s[to - 1].unicode() <= 32) --to;
  return s.mid(from, to - from);
}

void AddResponseLines(const QStringList& lines, QMap<int, QString>& dict) {
  for (QString line : lines) {
    const int key = TakeLeadingNumber(line);
    dict.insert(key, CleanAnswerText(line));
  }
}

bool ReadLocaleNumber(const QString& text, double& value) {
  const QString sep = QLocale().decimalPoint();
  QString t = text.trimmed();
  if (sep != QLatin1String(".")) {
    // With a comma locale a point makes the text unreadable, so "1.5" fails there.
    if (t.contains(QLatin1Char('.'))) return false;
    t.replace(sep, QStringLiteral("."));
  }
  bool ok = false;
  value = t.toDouble(&ok);
  return ok;
}

bool ReadAnySepNumber(const QString& text, double& value) {
  bool ok = false;
  value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
  return ok;
}

int ParseRetryDelay(const QString& raw, const QString& marker) {
  const int p = raw.indexOf(marker);
  if (p < 0) return 0;
  const QString t = raw.mid(p + marker.size(), 15).trimmed();
  // Starts at k = 1, so the first character is never taken as a number end. "20s." gives the cut
  // "20" and 20000, while "500ms." gives 500 because "ms." appears and the cut has no point.
  for (int k = 1; k < t.size(); ++k) {
    if (t[k].isDigit() || t[k] == QLatin1Char('.')) continue;
    const QString cut = t.left(k);
    if (t.contains(QLatin1String("ms.")) && !cut.contains(QLatin1Char('.'))) {
      bool ok = false;
      const int ms = cut.toInt(&ok);
      return ok ? ms : -1;
    }
    double seconds = 0;
    // Unreadable seconds count as one second, e.g. "1.5s" under a comma locale gives 1000.
    if (!ReadLocaleNumber(cut, seconds)) seconds = 1;
    return int(std::nearbyint(seconds * 1000));
  }
  return 0;
}

int ParseJsonCount(const QString& raw, const QString& key) {
  const QString quoted = QLatin1Char('"') + key + QStringLiteral("\":");
  const int p = raw.indexOf(quoted);
  if (p < 0) return 0;
  const QString t = raw.mid(p + quoted.size(), 15).trimmed();
  // For "\"total_tokens\": 1234," t is "1234," and k = 4 gives 1234; a window made only of digits
  // returns 0.
  for (int k = 1; k < t.size(); ++k) {
    if (t[k].isDigit()) continue;
    bool ok = false;
    const int n = t.left(k).toInt(&ok);
    return ok ? n : -1;
  }
  return 0;
}

QString LocaleGeneral(double value) {
  QString s = QString::number(value, 'g', 15);
  return s.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

QString LocaleFixed(double value, int decimals) {
  QString s = QString::number(value, 'f', decimals);
  return s.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

QString FormatElapsed(double s) {
  const qint64 whole = qint64(std::floor(s));
  const qint64 h = whole / 3600;
  const qint64 m = (whole - 3600 * h) / 60;
  // Hours and minutes come from the floored value and seconds from the rounded one: 3725 gives "1h
  // 2m 5s".
  const qint64 r = qint64(std::nearbyint(s)) - 3600 * h - 60 * m;
  if (h > 0) return QStringLiteral("%1h %2m %3s").arg(h).arg(m).arg(r);
  if (m <= 0) return LocaleFixed(s, 1) + QLatin1Char('s');
  return QStringLiteral("%1m %2s").arg(m).arg(r);
}

}  // namespace vx
