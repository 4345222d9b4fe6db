/*
 * Converts batch-experiment settings into the text cells of the experiment table and back, expands
 * one setting into every combination of the permutation choices, and writes and reads the
 * line-based grid file. It also drives the unattended run over the rows through the callbacks of
 * ExperimentRunner. The row cells are the only link between these parts: ExperimentRowCells writes
 * them, and ParseExperimentRow reads them back by matching keywords in each cell.
 * RunExperimentRows parses each row again just before applying it. The grid file is CRLF text;
 * reading refuses anything outside the sizes and layout and names the file and line.
 */
#include "classification/ExperimentTable.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

namespace vx {

namespace {

// Indexed by LearnUsing, Weighting, OnStat and Base. ParseExperimentRow recognizes these texts by
// keywords, so a changed text must keep the words it matches.
const char* const kUseTexts[] = {"Case occurrence", "Keyword frequency", "Percentage of words",
                                 "Percentage of keywords"};
const char* const kWeightTexts[] = {"", " x IDF", " x CHI", " x MAX"};
const char* const kStatTexts[] = {"Chi\xC2\xB2", "Max Chi\xC2\xB2", "Biserial"};
const char* const kBaseTexts[] = {"-O", "-F", "-W"};

// ReadGridFile checks these before it stores any cell. The cell limit can bite alone: 10,000
// columns of 1,001 rows make 10,010,000 cells and are refused.
constexpr int kMaxColumns = 10000;
constexpr int kMaxRows = 1000000;
// A grid shows every cell it is sized for; beyond this the table would not fit in memory.
constexpr long long kMaxCells = 10000000;

// Missing columns read as empty, so a short row parses to defaults and counts as not executed.
QString cellOf(const QStringList& cells, int column) {
  return column < cells.size() ? cells.at(column) : QString();
}

// Every read error goes through here as "name, line N: reason" in a GridFileError.
[[noreturn]] void refuse(const QString& fileName, int line, const QString& why) {
  throw GridFileError(
      QStringLiteral("%1, line %2: %3").arg(fileName).arg(line).arg(why).toStdString());
}

// Two leading integers separated by commas; `rest` gets what follows the second comma.
bool splitNumbers(const QString& line, int& a, int& b, QString* rest) {
  // c1 <= 0 rejects a line with no comma and one starting with a comma. With `rest`, "2,5,a,b"
  // gives a=2, b=5 and rest "a,b"; only the first two commas split, so cell text may hold commas.
  const qsizetype c1 = line.indexOf(QLatin1Char(','));
  if (c1 <= 0) return false;
  bool okA = false, okB = false;
  a = line.left(c1).toInt(&okA);
  if (rest) {
    const qsizetype c2 = line.indexOf(QLatin1Char(','), c1 + 1);
    if (c2 < 0) return false;
    b = line.mid(c1 + 1, c2 - c1 - 1).toInt(&okB);
    *rest = line.mid(c2 + 1);
  } else {
    b = line.mid(c1 + 1).toInt(&okB);
  }
  return okA && okB;
}

}  // namespace

QStringList ExperimentHeaders() {
  return {QStringLiteral("Method"),          QStringLiteral("Parameters"),
          QStringLiteral("No. of Features"), QStringLiteral("Selection method"),
          QStringLiteral("Testing method"),  QStringLiteral("Executed")};
}

QStringList ValidationTexts() {
  return {QStringLiteral("Leave one out"), QStringLiteral("20 folds crossvalidation"),
          QStringLiteral("10 folds crossvalidation"), QStringLiteral("5 folds crossvalidation"),
          QStringLiteral("External data")};
}

// Each index is clamped into its text table, so an out-of-range setting shows the nearest entry;
// Weighting 7, for example, writes " x MAX".
QStringList ExperimentRowCells(const ExperimentSettings& s) {
  const QString method = s.Method == 0
                             ? QStringLiteral("Naive Bayes")
                             : QStringLiteral("K-Nearest Neighbor (%1)").arg(s.Neighbours);
  const QString parameters = QLatin1String(kUseTexts[std::clamp(s.LearnUsing, 0, 3)]) +
                             QLatin1String(kWeightTexts[std::clamp(s.Weighting, 0, 3)]);
  QString selection = QString::fromUtf8(kStatTexts[std::clamp(s.OnStat, 0, 2)]) +
                      QLatin1String(kBaseTexts[std::clamp(s.Base, 0, 2)]);
  if (s.Optimization) selection += QStringLiteral(" (opt)");
  if (s.Optimize) selection += QStringLiteral(" /O");
  const QStringList validations = ValidationTexts();
  return {
      method,   parameters, s.Counts, selection, validations.value(std::clamp(s.Validation, 0, 4)),
      QString()};
}

ExperimentSettings ParseExperimentRow(const QStringList& cells) {
  ExperimentSettings s;
  const QString method = cellOf(cells, ExpMethod);
  if (!method.isEmpty()) {
    // The method comes from its first letter, where N gives 0, K 1, L 2 and D 3. The neighbour
    // count is the integer between the parentheses, kept only when positive.
    const auto m = QStringLiteral("NKLD").indexOf(method.front());
    if (m >= 0) s.Method = static_cast<int>(m);
    const qsizetype open = method.indexOf(QLatin1Char('('));
    if (open >= 0) {
      const qsizetype close = method.indexOf(QLatin1Char(')'), open);
      bool ok = false;
      const int k = method.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed().toInt(&ok);
      if (ok && k > 0) s.Neighbours = k;
    }
  }
  const QString p = cellOf(cells, ExpParameters);
  // The weighting checks run in order and the last match wins; with no marker the weighting is 0.
  s.Weighting = 0;
  if (p.contains(QLatin1String("x IDF"))) s.Weighting = 1;
  if (p.contains(QLatin1String("x CHI"))) s.Weighting = 2;
  if (p.contains(QLatin1String("x MAX"))) s.Weighting = 3;
  // The order matters: "Percentage of keywords" does not contain "of words", so it falls to the
  // last branch and gives 3.
  if (p.contains(QLatin1String("Case")))
    s.LearnUsing = 0;
  else if (p.contains(QLatin1String("frequency"), Qt::CaseInsensitive))
    s.LearnUsing = 1;
  else if (p.contains(QLatin1String("of words")))
    s.LearnUsing = 2;
  else
    s.LearnUsing = 3;
  s.Counts = cellOf(cells, ExpCounts);
  const QString sel = cellOf(cells, ExpSelection);
  if (!sel.isEmpty()) {
    // The first letter picks the statistic (C 0, M 1, B 2), and the base marker is searched for
    // after it. An unknown letter or a missing marker keeps the default.
    const QChar first = sel.front();
    if (first == QLatin1Char('B'))
      s.OnStat = 2;
    else if (first == QLatin1Char('C'))
      s.OnStat = 0;
    else if (first == QLatin1Char('M'))
      s.OnStat = 1;
    const QString after = sel.mid(1);
    if (after.contains(QLatin1String("-O")))
      s.Base = 0;
    else if (after.contains(QLatin1String("-F")))
      s.Base = 1;
    else if (after.contains(QLatin1String("-W")))
      s.Base = 2;
  }
  s.Cycle = sel.contains(QLatin1String("cycle"));
  s.Optimization = sel.contains(QLatin1String("(opt"));
  s.Optimize = sel.contains(QLatin1String(" /O"));
  const auto v = ValidationTexts().indexOf(cellOf(cells, ExpValidation));
  if (v >= 0) s.Validation = static_cast<int>(v);
  return s;
}

QStringList ParseFeatureCounts(const QString& list) {
  // Spaces become tabs, so either one separates fields. The 100-field cap applies before empty
  // fields and repeats are dropped: "20  60 20" splits into 20, empty, 60, 20 and yields 20, 60.
  QString text = list.trimmed();
  text.replace(QLatin1Char(' '), QLatin1Char('\t'));
  const QStringList fields = text.split(QLatin1Char('\t')).mid(0, 100);
  QStringList counts;
  for (const QString& f : fields)
    if (!f.isEmpty() && !counts.contains(f)) counts << f;
  return counts;
}

int PermutationChoice::count() const {
  // The product of the group sizes equals the number of rows PermuteSettings makes; 2 statistics,
  // 3 bases, 2 optimizations, 3 learning values and 4 weightings give 144. Any empty group makes
  // it 0.
  return static_cast<int>(Statistics.size() * Bases.size() * Optimization.size() *
                          LearnUsing.size() * Weighting.size());
}

QString PermutationCaption(int settings) {
  return QStringLiteral("Option permutation (%1 settings)").arg(settings);
}

std::vector<ExperimentSettings> PermuteSettings(const ExperimentSettings& base,
                                                const PermutationChoice& choice) {
  std::vector<ExperimentSettings> out;
  // The loop nesting sets the row order. Fields outside the five groups, such as Method, Counts
  // and Validation, are copied from base; an Optimization index of 0 means yes.
  for (int b : choice.Bases)
    for (int st : choice.Statistics)
      for (int op : choice.Optimization)
        for (int use : choice.LearnUsing)
          for (int w : choice.Weighting) {
            ExperimentSettings s = base;
            s.OnStat = st;
            s.Base = b;
            s.Optimization = op == 0;
            s.LearnUsing = use;
            s.Weighting = w;
            out.push_back(s);
          }
  return out;
}

int RunExperimentRows(const std::vector<QStringList>& rows, ExperimentRunner& runner) {
  // Every runner callback is optional. An unset one is skipped, an unset StopRequested never
  // stops, and an unset Clock makes every duration 0.
  const auto call = [](const auto& f, auto&&... args) {
    if (f) f(std::forward<decltype(args)>(args)...);
  };
  const auto stop = [&runner] { return runner.StopRequested && runner.StopRequested(); };
  const auto now = [&runner] { return runner.Clock ? runner.Clock() : 0.0; };
  int done = 0;
  const int total = static_cast<int>(rows.size());
  for (int i = 0; i < total; ++i) {
    const QStringList& cells = rows[static_cast<std::size_t>(i)];
    call(runner.SelectRow, i);
    // Stop is checked after the row is selected but before anything runs, so stopping here leaves
    // the row untouched and unmarked.
    if (stop()) break;
    const QString executed = cellOf(cells, ExpExecuted);
    // Rows without a method are skipped, and so are rows marked with anything but kExecutedFailed;
    // failed rows are therefore run again.
    if (cellOf(cells, ExpMethod).isEmpty()) continue;
    if (!executed.isEmpty() && executed != kExecutedFailed) continue;
    const double start = now();
    QStringList failures;
    bool stopped = false;
    try {
      const ExperimentSettings s = ParseExperimentRow(cells);
      call(runner.ApplySettings, s);
      const QString status = QStringLiteral("%1 of %2 - %3 %4 %5")
                                 .arg(i + 1)
                                 .arg(total)
                                 .arg(cellOf(cells, ExpMethod), cellOf(cells, ExpParameters),
                                      cellOf(cells, ExpSelection));
      call(runner.Status, status);
      const QStringList counts = ParseFeatureCounts(s.Counts);
      // A row with no usable count list still reaches MarkRow and is marked failed.
      if (counts.isEmpty()) failures << QStringLiteral("no number of features");
      for (const QString& c : counts) {
        call(runner.Status, QStringLiteral("  %1 %2  ").arg(status, c));
        call(runner.Breathe);
        if (stop()) {
          stopped = true;
          break;
        }
        bool ok = false;
        const int n = c.toInt(&ok);
        if (!ok || n <= 0) {
          failures << QStringLiteral("%1: not a number of features").arg(c);
          continue;
        }
        // A count that throws fails only itself and the remaining counts still run. The outer
        // catch takes errors from applying the settings.
        try {
          call(runner.RunCount, n);
        } catch (const std::exception& e) {
          failures << QStringLiteral("%1: %2").arg(c, QString::fromUtf8(e.what()));
        }
      }
      // A Stop during the last count's pass cut that count short too.
      if (!stopped && stop()) stopped = true;
    } catch (const std::exception& e) {
      failures << QString::fromUtf8(e.what());
    }
    // A row cut short by Stop keeps its empty mark and runs next time.
    if (stopped && failures.isEmpty()) break;
    // A stopped row that has failures is still marked with them and counted before the loop ends.
    ++done;
    call(runner.MarkRow, i, failures.isEmpty() ? kExecutedYes : kExecutedFailed,
         failures.join(QLatin1Char('\n')), now() - start);
    if (stopped) break;
  }
  call(runner.Status, QString());
  return done;
}

QByteArray WriteGridFile(const GridFile& grid) {
  QString out;
  out += QStringLiteral("%1,%2\r\n").arg(grid.Columns).arg(grid.Rows);
  for (int c = 0; c < grid.Columns; ++c)
    out += QStringLiteral("cw %1,%2\r\n")
               .arg(c)
               .arg(static_cast<std::size_t>(c) < grid.Widths.size()
                        ? grid.Widths[static_cast<std::size_t>(c)]
                        : 64);
  // Only non-empty cells are written, each as "column,row,text". Cells beyond Rows, Columns or the
  // stored rows are dropped.
  for (int r = 0; r < grid.Rows && static_cast<std::size_t>(r) < grid.Cells.size(); ++r) {
    const QStringList& row = grid.Cells[static_cast<std::size_t>(r)];
    for (int c = 0; c < grid.Columns && c < row.size(); ++c) {
      QString text = row[c];
      if (text.isEmpty()) continue;
      // A raw line break would end the line; LF alone is encoded as well.
      if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        // CR becomes character 9, LF character 8 and NUL character 1, which keeps each cell on one
        // line; ReadGridFile reverses all three.
        text.replace(QLatin1Char('\r'), QChar(9));
        text.replace(QLatin1Char('\n'), QChar(8));
        text.replace(QChar(0), QChar(1));
      }
      out += QStringLiteral("%1,%2,").arg(c).arg(r) + text + QStringLiteral("\r\n");
    }
  }
  // The UTF-8 byte order mark leads the file, and ReadGridFile strips it.
  return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

GridFile ReadGridFile(const QByteArray& bytes, const QString& fileName) {
  QByteArray data = bytes;
  if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
  // Each line decoded by itself, so a byte that is not UTF-8 is reported with its line.
  const QList<QByteArray> raw = data.split('\n');
  QStringList lines;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString line = decoder.decode(raw[i]);
    if (decoder.hasError())
      refuse(fileName, static_cast<int>(i) + 1, QStringLiteral("the text is not UTF-8"));
    lines << line;
  }
  // The final CRLF leaves one empty piece after the split; it is dropped before the empty-file
  // check.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  GridFile grid;
  if (lines.isEmpty()) refuse(fileName, 1, QStringLiteral("the file is empty"));
  // CR is chopped after splitting on LF, so files with either line ending read the same.
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  int cols = 0, rows = 0;
  if (!splitNumbers(lines[0], cols, rows, nullptr))
    refuse(fileName, 1, QStringLiteral("the size line is not \"columns,rows\""));
  // The sizes are checked before Widths is allocated, so a bad size line cannot cause a huge
  // allocation.
  if (cols < 1 || cols > kMaxColumns || rows < 1 || rows > kMaxRows ||
      static_cast<long long>(cols) * rows > kMaxCells)
    refuse(fileName, 1,
           QStringLiteral("a table of %1 columns and %2 rows is refused").arg(cols).arg(rows));
  grid.Columns = cols;
  grid.Rows = rows;
  grid.Widths.assign(static_cast<std::size_t>(cols), 64);
  for (int i = 1; i < lines.size(); ++i) {
    const QString& l = lines[i];
    const int lineNo = i + 1;
    if (l.isEmpty()) continue;
    if (l.startsWith(QLatin1String("cw "))) {
      int c = 0, w = 0;
      if (!splitNumbers(l.mid(3), c, w, nullptr))
        refuse(fileName, lineNo, QStringLiteral("the column width line is broken"));
      if (c < 0 || c >= cols)
        refuse(fileName, lineNo, QStringLiteral("column %1 lies outside the table").arg(c));
      if (w < 0 || w > 100000)
        refuse(fileName, lineNo, QStringLiteral("the width %1 is refused").arg(w));
      grid.Widths[static_cast<std::size_t>(c)] = w;
      continue;
    }
    int c = 0, r = 0;
    QString cellText;
    if (!splitNumbers(l, c, r, &cellText))
      refuse(fileName, lineNo, QStringLiteral("the line is not \"column,row,text\""));
    if (c < 0 || c >= cols || r < 0 || r >= rows)
      refuse(fileName, lineNo,
             QStringLiteral("the cell %1,%2 lies outside the table of %3 columns and %4 rows")
                 .arg(c)
                 .arg(r)
                 .arg(cols)
                 .arg(rows));
    if (cellText.contains(QChar(9)) || cellText.contains(QChar(8))) {
      cellText.replace(QChar(9), QLatin1Char('\r'));
      cellText.replace(QChar(8), QLatin1Char('\n'));
      cellText.replace(QChar(1), QChar(0));
    }
    // Rows grow on demand, and a repeated cell line overwrites the earlier text.
    if (grid.Cells.size() <= static_cast<std::size_t>(r))
      grid.Cells.resize(static_cast<std::size_t>(r) + 1);
    QStringList& row = grid.Cells[static_cast<std::size_t>(r)];
    while (row.size() <= c) row << QString();
    row[c] = cellText;
  }
  // Cells always ends with exactly Rows rows, and trailing rows that had no cell lines stay empty
  // lists.
  grid.Cells.resize(static_cast<std::size_t>(rows));
  return grid;
}

void SaveGridFile(const GridFile& grid, const QString& fileName) {
  QSaveFile f(fileName);
  // QSaveFile replaces the target only on commit, so a failed write leaves the old file in place.
  if (!f.open(QIODevice::WriteOnly) || f.write(WriteGridFile(grid)) < 0 || !f.commit())
    throw GridFileError(QStringLiteral("Cannot write %1").arg(fileName).toStdString());
}

GridFile LoadGridFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    throw GridFileError(QStringLiteral("Cannot read %1").arg(fileName).toStdString());
  // The largest table allowed is far below this; a bigger file is no experiment.
  if (f.size() > 256LL * 1024 * 1024) refuse(fileName, 1, QStringLiteral("the file is too large"));
  return ReadGridFile(f.readAll(), fileName);
}

}  // namespace vx
