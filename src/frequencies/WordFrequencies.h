#pragma once
// The words of one text column of a result grid: the word splitter, the count
// with the exclusion list left out, and the rows of the frequency table. The
// keyword-in-context, retrieval, co-occurrence and topic windows use these; the
// "Word frequency analysis" window (WordFreqFrm) shows the result.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAbstractItemModel;

namespace vx {

// The maximal runs of letters of the text, appended to the emptied list in text
// order with repeats; upper-cased unless `caseSensitive`. Returns their number.
int SplitTextIntoWords(const QString& text, QStringList& list, bool caseSensitive);

// "<B>" and "</FONT></B>" become blanks; every "<FONT" goes up to the next "\">".
QString RemoveGridMarkup(const QString& text);

// The last column whose trimmed heading equals the name, else the name read as
// a column number; -1 when neither.
int FindGridColumn(const QAbstractItemModel& grid, const QString& name);

struct WordCount {
  QString word;
  int count = 0;
};

struct WordFrequencies {
  // Highest count first; equal counts by the words' character codes.
  std::vector<WordCount> words;
  qint64 total = 0;  // every word of the column, excluded ones too
  // "Rate per 10K" of a count.
  double rate(int count) const { return total > 0 ? count * 10000.0 / double(total) : 0.0; }
};

// Counts the words of a column (and of an optional second one, joined by a
// blank) of every row; `progress` gets percentages now and then.
WordFrequencies CountGridColumnWords(const QAbstractItemModel& grid, const QString& column,
                                     const QString& secondColumn, const QStringList& exclusionList,
                                     const std::function<void(double)>& progress = {});

// Table cells: the count with thousands separators, the rate with one decimal.
QString FormatWordCount(int count);
QString FormatWordRate(double rate);

// How many of the most frequent words the cloud shows.
inline constexpr int WordCloudWordLimit = 200;

// Counts and shows the words of a grid column in the "Word frequency analysis"
// window; a caller's command stays disabled while nothing is connected.
struct WordFrequencyHooks {
  std::function<void(const QAbstractItemModel& grid, const QString& column,
                     const QString& secondColumn)>
      show;
};
WordFrequencyHooks& wordFrequencyHooks();
// Calls the hook when it is set.
void WordFrequenciesOfGridColumn(const QAbstractItemModel& grid, const QString& column,
                                 const QString& secondColumn = QString());

}  // namespace vx
