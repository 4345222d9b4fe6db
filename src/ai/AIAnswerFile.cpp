/*
 * Reads a batch's answer file back into per-case text, and converts one answer into a field type,
 * a number or a category code. ReadCaseAnswers streams the file through ReadLineUpTo and splits it
 * at lines that ParseCaseLine accepts, keeping only the cases listed in sent. The other functions
 * each work on a single answer or a list of lines.
 */
#include "ai/AIAnswerFile.h"

#include <QFile>
#include <QTextStream>
#include <limits>
#include <stdexcept>

#include "services/MissingValues.h"
#include "services/TextUtilities.h"

namespace vx {

namespace {

// Strips characters at or below the space code (blanks and controls), rather than the Unicode
// whitespace that QString::trimmed removes.
QString trimmedLine(const QString& line) {
  int from = 0, to = line.size();
  while (from < to && line[from].unicode() <= 32) ++from;
  while (to > from && line[to - 1].unicode() <= 32) --to;
  return line.mid(from, to - from);
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

bool ParseCaseLine(QString& line, int& caseNumber) {
  if (!line.startsWith(QLatin1Char('<'))) return false;
  const int close = line.indexOf(QLatin1Char('>'));
  if (close < 0) return false;
  bool ok = false;
  // "<12> yes" gives 12 and leaves "yes"; "<abc> x" and "<-1> x" return false with the line
  // untouched.
  const int n = line.mid(1, close - 1).trimmed().toInt(&ok);
  if (!ok || n == -1) return false;
  caseNumber = n;
  line = trimmedLine(line.mid(close + 1));
  return true;
}

int LongestAnswerWidth(const QStringList& lines) {
  int longest = 1;
  for (const QString& raw : lines) {
    const QString line = trimmedLine(raw);
    const int close = line.indexOf(QLatin1Char('>'));
    // Any line with a ">" counts: "<3> hello" gives 5 and a result of 7; an empty list gives 3.
    if (close >= 0) longest = std::max(longest, int(line.size()) - close - 1);
  }
  return longest + 2;
}

QString AnswerVariableSpec(const QString& typeText, int width, const QString& stringFieldType) {
  const QString t = typeText.toUpper();
  // STRING is tested first, so it wins over INTEGER in the same text; widths of 1000 or more fall
  // back to the document field.
  if (t.contains(QLatin1String("STRING")))
    return width < 1000 ? stringFieldType + QLatin1Char(',') + QString::number(width)
                        : DocumentFieldSpec;
  if (t.contains(QLatin1String("INTEGER")) || t.contains(QLatin1String("WHOLE")) ||
      t.contains(QLatin1String("NOMINAL")))
    return QStringLiteral("Integer,4,NULL");
  if (t.contains(QLatin1String("DECIMAL")) || t.contains(QLatin1String("FLOAT")))
    return QStringLiteral("Double,10,2,NULL");
  return DocumentFieldSpec;
}

int ParseWholeNumber(const QString& answer) {
  QString digits;
  for (int i = 0; i < answer.size(); ++i) {
    const QChar c = answer[i];
    if (isDigit(c)) {
      if (digits.isEmpty() && i > 0 && answer[i - 1] == QLatin1Char('-'))
        digits += QLatin1Char('-');
      digits += c;
    } else if (c == QLatin1Char(',')) {
      if (i > 0 && isDigit(answer[i - 1]) && i + 1 < answer.size() && isDigit(answer[i + 1]))
        continue;
      break;
    } else if (!digits.isEmpty()) {
      break;
    }
  }
  bool ok = false;
  const qlonglong v = digits.toLongLong(&ok);
  if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return IntegerMissingCode;
  return int(v);
}

double ParseDecimalNumber(const QString& answer) {
  QString text;
  bool digit = false;
  for (int i = 0; i < answer.size(); ++i) {
    const QChar c = answer[i];
    if (isDigit(c)) {
      if (!digit && i > 0 && answer[i - 1] == QLatin1Char('-')) text += QLatin1Char('-');
      text += c;
      digit = true;
    } else if (c == QLatin1Char('.') && digit && isDigit(answer[i - 1]) && i + 1 < answer.size() &&
               isDigit(answer[i + 1])) {
      text += c;
    } else if (digit) {
      break;
    }
  }
  return StrToFloatAnySep(text);
}

int MatchCategory(const QStringList& labels, const QString& answer) {
  QStringList kept;
  for (const QString& l : labels)
    if (!l.trimmed().isEmpty()) kept << l;
  for (int i = 0; i < kept.size(); ++i)
    if (kept[i].compare(answer, Qt::CaseInsensitive) == 0) return i + 1;
  QList<int> order;
  for (int i = 0; i < kept.size(); ++i) order << i;
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return kept[a].size() > kept[b].size(); });
  const QString upper = answer.toUpper();
  for (int i : order)
    if (upper.contains(kept[i].toUpper())) return i + 1;
  return 0;
}

QByteArray ReadLineUpTo(QIODevice& device, qint64 maxBytes, QByteArray& buffer) {
  if (buffer.size() < maxBytes + 1) buffer.resize(maxBytes + 1);
  // readLine stores at most maxSize - 1 bytes plus a terminating zero, hence maxBytes + 1 for both
  // the buffer and the call.
  const qint64 n = device.readLine(buffer.data(), maxBytes + 1);
  return n > 0 ? QByteArray(buffer.constData(), n) : QByteArray();
}

CaseAnswers ReadCaseAnswers(const QString& file, const QSet<int>& sent, int maxLineChars) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error(("Cannot read " + file + ": " + f.errorString()).toStdString());
  CaseAnswers result;
  int current = 0;  // 0: no case yet, or one that was not sent
  QString answer;
  const auto store = [&] {
    if (current > 0 && !answer.isEmpty()) result.answers.insert(current, answer);
    answer.clear();
  };
  QByteArray buffer;
  while (!f.atEnd()) {
    // Four bytes per character plus a CRLF let a line of maxLineChars characters arrive whole.
    const QByteArray bytes = ReadLineUpTo(f, qint64(maxLineChars) * 4 + 2, buffer);
    if (!bytes.endsWith('\n') && !f.atEnd()) {
      // The rest of an overlong line is skipped.
      ++result.cutLines;
      // The tail is discarded in 64 KiB pieces up to the line end; the kept prefix is still parsed
      // below.
      while (!f.atEnd() && !ReadLineUpTo(f, 1 << 16, buffer).endsWith('\n')) {
      }
    }
    QString line = QString::fromUtf8(bytes);
    if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
    if (line.size() > maxLineChars) {
      line.truncate(maxLineChars);
      // Counted here only for lines that arrived whole; a line without its end was already counted
      // above.
      if (bytes.endsWith('\n')) ++result.cutLines;
    }
    line = trimmedLine(line);
    int number = 0;
    if (ParseCaseLine(line, number)) {
      store();
      // An unsent record sets current to 0, so the rest of its line and all following lines are
      // dropped until the next case line.
      if (sent.contains(number)) {
        current = number;
      } else {
        current = 0;
        ++result.unknownCases;
      }
      answer = current > 0 ? line : QString();
      continue;
    }
    if (current <= 0) continue;
    if (!answer.isEmpty() && !answer.endsWith(QStringLiteral("\r\n")))
      answer += QStringLiteral("\r\n");
    answer += line + QStringLiteral("\r\n");
  }
  store();
  return result;
}

}  // namespace vx
