/*
 * Turns the text of one grid column into sorted word counts and formats them for the frequency
 * table. CountGridColumnWords finds the column, and an optional second one, by heading or by
 * number with FindGridColumn. For each row it strips markup with RemoveGridMarkup and splits the
 * text with SplitTextIntoWords. The exclusion lines go through the same upper-casing splitter, so
 * they match the counted words. WordFrequenciesOfGridColumn only forwards to the show member of
 * the shared wordFrequencyHooks(), and does nothing while that member is empty.
 */
#include "frequencies/WordFrequencies.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace vx {
namespace {

bool isWordLetter(char32_t c) {
  // ASCII counts only A-Z and a-z, so digits, apostrophes and hyphens end a word; other code
  // points use Unicode letter classification.
  if (c < 128) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return QChar::isLetter(c);
}

QString groupDigits(QString digits) {
  const QString separator = QLocale().groupSeparator();
  // Inserts a separator every three digits from the right: "1234567" gets one at 4, then at 1,
  // giving "1,234,567" with a comma separator.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, separator);
  return digits;
}

}  // namespace

int SplitTextIntoWords(const QString& text, QStringList& list, bool caseSensitive) {
  list.clear();
  // Upper-casing here is what merges "The" and "THE" into one word.
  const QString source = caseSensitive ? text : text.toUpper();
  const qsizetype n = source.size();
  qsizetype start = -1;
  // Running to i == n treats the end of the text as a non-letter, which emits a word that reaches
  // the last character.
  for (qsizetype i = 0; i <= n; ++i) {
    bool letter = false;
    qsizetype width = 1;
    if (i < n) {
      const QChar c = source.at(i);
      // A valid surrogate pair is tested as one code point and stepped over as two units; a lone
      // surrogate is tested by itself.
      if (c.isHighSurrogate() && i + 1 < n && source.at(i + 1).isLowSurrogate()) {
        letter = isWordLetter(QChar::surrogateToUcs4(c, source.at(i + 1)));
        width = 2;
      } else {
        letter = isWordLetter(c.unicode());
      }
    }
    if (letter && start < 0) start = i;
    if (!letter && start >= 0) {
      // Upper-cased input such as "Don't stop" yields "DON", "T" and "STOP".
      list << source.mid(start, i - start);
      start = -1;
    }
    i += width - 1;
  }
  return int(list.size());
}

QString RemoveGridMarkup(const QString& text) {
  // Text without '<' is returned unchanged, without a copy being edited.
  if (!text.contains(u'<')) return text;
  QString t = text;
  t.replace(QStringLiteral("<B>"), QStringLiteral(" "));
  t.replace(QStringLiteral("</FONT></B>"), QStringLiteral(" "));
  for (qsizetype at = t.indexOf(QStringLiteral("<FONT")); at >= 0;
       at = t.indexOf(QStringLiteral("<FONT"), at)) {
    const qsizetype end = t.indexOf(QStringLiteral("\">"), at);
    if (end < 0) break;  // an unclosed tag stays as it is
    // Removes the span from "<FONT" up to, but not including, the "\">" that follows; the search
    // then resumes at the same position.
    t.remove(at, end - at);
  }
  return t;
}

int FindGridColumn(const QAbstractItemModel& grid, const QString& name) {
  if (name.isEmpty()) return -1;
  // Scanning from the right means the last of several columns with the same heading wins.
  for (int c = grid.columnCount() - 1; c >= 0; --c)
    if (grid.headerData(c, Qt::Horizontal).toString().trimmed() == name) return c;
  bool ok = false;
  const int number = name.trimmed().toInt(&ok);
  // Only when no heading matches is the name read as a number: "2" gives column 2 if the grid has
  // at least 3 columns, else -1.
  return ok && number >= 0 && number < grid.columnCount() ? number : -1;
}

WordFrequencies CountGridColumnWords(const QAbstractItemModel& grid, const QString& column,
                                     const QString& secondColumn, const QStringList& exclusionList,
                                     const std::function<void(double)>& progress) {
  QSet<QString> excluded;
  QStringList words;
  for (const QString& line : exclusionList) {
    SplitTextIntoWords(line, words, false);
    for (const QString& w : words) excluded.insert(w);
  }
  WordFrequencies result;
  const int first = FindGridColumn(grid, column);
  const int second = FindGridColumn(grid, secondColumn);
  // Without a first column the result is empty with total 0, so every rate is 0.
  if (first < 0) return result;
  QHash<QString, int> counts;
  QElapsedTimer clock;
  clock.start();
  qint64 shown = 0;
  const int rows = grid.rowCount();
  for (int r = 0; r < rows; ++r) {
    // Progress is reported at most about every 500 ms, as the share of rows already read: row 250
    // of 1000 gives 25.
    if (progress && clock.elapsed() - shown > 500) {
      shown = clock.elapsed();
      progress(100.0 * r / rows);
    }
    QString text = grid.index(r, first).data().toString();
    // A second column equal to the first is ignored, so its words are not counted twice.
    if (second >= 0 && second != first) text += u' ' + grid.index(r, second).data().toString();
    // The total counts every word, excluded ones included, so rates are per 10K words of the whole
    // column.
    result.total += SplitTextIntoWords(RemoveGridMarkup(text), words, false);
    for (const QString& w : words)
      if (!excluded.contains(w)) ++counts[w];
  }
  result.words.reserve(counts.size());
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    result.words.push_back({it.key(), *it});
  // Ties are broken by QString's ordering of character codes, which makes the order stable from
  // one run to the next.
  std::sort(result.words.begin(), result.words.end(), [](const WordCount& a, const WordCount& b) {
    return a.count != b.count ? a.count > b.count : a.word < b.word;
  });
  return result;
}

QString FormatWordCount(int count) {
  const QString digits = groupDigits(QString::number(std::abs(count)));
  // The sign is added after grouping: -1234 gives "-1,234".
  return count < 0 ? u'-' + digits : digits;
}

QString FormatWordRate(double rate) {
  // Rounds to one decimal, then groups the integer part and swaps in the locale's decimal point:
  // 12345.67 gives "12,345.7" with an English locale.
  const QString fixed = QString::number(std::fabs(rate), 'f', 1);
  const qsizetype point = fixed.indexOf(u'.');
  const QString text =
      groupDigits(fixed.left(point)) + QLocale().decimalPoint() + fixed.mid(point + 1);
  return rate < 0 ? u'-' + text : text;
}

WordFrequencyHooks& wordFrequencyHooks() {
  static WordFrequencyHooks hooks;
  return hooks;
}

void WordFrequenciesOfGridColumn(const QAbstractItemModel& grid, const QString& column,
                                 const QString& secondColumn) {
  if (wordFrequencyHooks().show) wordFrequencyHooks().show(grid, column, secondColumn);
}

}  // namespace vx
