/*
 * Exports grid tables to spreadsheets, other table formats and SPSS .sav files. For spreadsheets
 * each column gets a ColumnCode, guessed from its first non-empty value or read from a code
 * string. writeTable then writes the heading row as text and converts each later cell by its
 * column's kind. ExportTabfile loads a tab-separated file into a GridTable, picks the writer by
 * the target's extension and converts through LibreOffice for XLS. The .sav path reads its rows
 * twice: the first pass measures each column's type, decimals, width and distinct texts, and the
 * second writes the rows through ReadStat into a QSaveFile that is committed only at the end.
 */
#include "reports/ExportModule.h"

#include <readstat.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>

#include "platform/SpreadsheetWriter.h"
#include "reports/TableWriters.h"
#include "services/Progress.h"

namespace vx {

// The column's one-character code: a blank to skip, "S" for text, "%" for percent, a digit 0–6 for
// the decimals of a number (more decimals give "N"), "D" for a date and "T" for a date with time.
QString ColumnCode::code() const {
  switch (kind) {
    case Skip:
      return QStringLiteral(" ");
    case Text:
      return QStringLiteral("S");
    case Percent:
      return QStringLiteral("%");
    case Number:
      return decimals <= 6 ? QString::number(decimals) : QStringLiteral("N");
    case Date:
      return QStringLiteral("D");
    case DateTime:
      return QStringLiteral("T");
  }
  // Reached only by a kind value outside the enum.
  return QStringLiteral("S");
}

bool ParseTableNumber(const QString& text, double& value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  bool ok = false;
  // The C locale makes "1.5" parse whatever the user's settings and makes "1,5" fail; non-finite
  // results are refused as well.
  value = QLocale::c().toDouble(t, &ok);
  return ok && std::isfinite(value);
}

namespace {

// Decimals of a number text: the characters after the decimal point.
int decimalsOf(const QString& text) {
  const QString t = text.trimmed();
  // For example "3.140" gives 3, "1.25e3" stops at the exponent and gives 2, and "12" gives 0.
  const qsizetype dot = t.indexOf(u'.');
  if (dot < 0) return 0;
  qsizetype end = t.size();
  const qsizetype e = t.indexOf(u'e', dot, Qt::CaseInsensitive);
  if (e > 0) end = e;
  return int(end - dot - 1);
}

bool parseDateTime(const QString& text, QDateTime& value, bool& withTime) {
  const QString t = text.trimmed();
  // Formats with a time are tried first so a value holding a time keeps it; the date-only formats
  // that follow give midnight.
  static const char* const dateTimes[] = {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss",
                                          "yyyy/MM/dd hh:mm:ss", "yyyy-MM-dd hh:mm",
                                          "yyyy/MM/dd hh:mm"};
  for (const char* f : dateTimes) {
    value = QDateTime::fromString(t, QString::fromLatin1(f));
    if (value.isValid()) {
      withTime = true;
      return true;
    }
  }
  for (const char* f : {"yyyy-MM-dd", "yyyy/MM/dd"}) {
    const QDate d = QDate::fromString(t, QString::fromLatin1(f));
    if (d.isValid()) {
      value = QDateTime(d, QTime(0, 0));
      withTime = false;
      return true;
    }
  }
  return false;
}

// A percent text is a number followed by one "%" at its end.
bool percentText(const QString& text, double& value) {
  const QString t = text.trimmed();
  const qsizetype p = t.indexOf(u'%');
  // The only percent sign must be the last character: "12.5%" gives 12.5, while "%12" and "12%%"
  // are refused.
  if (p < 0 || p != t.size() - 1) return false;
  return ParseTableNumber(t.left(p), value);
}

class ExportProgress {
 public:
  explicit ExportProgress(QString text) : text_(std::move(text)) { timer_.start(); }
  void update(double percent) {
    // Redraws at most about every 170 ms, so a long export spends little time on the progress
    // display.
    if (timer_.elapsed() < 170) return;
    timer_.restart();
    ShowProgress(text_, false, percent);
  }
  // Clearing in the destructor removes the display even when an exception ends the export early.
  ~ExportProgress() { ShowProgress(QString(), false, 0); }
  void done() { ShowProgress(text_, false, 100); }

 private:
  QString text_;
  QElapsedTimer timer_;
};

}  // namespace

std::vector<ColumnCode> SpreadsheetColumnCodes(const GridTable& table) {
  std::vector<ColumnCode> codes(std::size_t(table.columnCount()));
  for (int c = 0; c < table.columnCount(); ++c) {
    ColumnCode& code = codes[std::size_t(c)];
    if (table.isHidden(c)) {
      code.kind = ColumnCode::Skip;
      continue;
    }
    QString first;
    // Row 0 holds the headings, so the guess starts at row 1; a column that is blank below its
    // heading becomes text.
    for (int r = 1; r < table.rowCount() && first.isEmpty(); ++r)
      first = PlainCellText(table.cell(r, c)).trimmed();
    double value = 0;
    QDateTime when;
    bool withTime = false;
    if (first.isEmpty()) {
      code.kind = ColumnCode::Text;
    } else if (percentText(first, value)) {
      // Each percent column keeps the decimals of its own first value.
      code.kind = ColumnCode::Percent;
      // The decimals are counted without the "%", so "12.50%" gives 2.
      code.decimals = decimalsOf(first.left(first.size() - 1));
    } else if (ParseTableNumber(first, value)) {
      code.kind = ColumnCode::Number;
      code.decimals = decimalsOf(first);
      // A number column needs every non-blank cell to parse, and one stray word turns the whole
      // column to text. Percent and date columns are judged by their first value only.
      for (int r = 1; r < table.rowCount(); ++r) {
        const QString t = PlainCellText(table.cell(r, c));
        if (!t.trimmed().isEmpty() && !ParseTableNumber(t, value)) {
          code.kind = ColumnCode::Text;
          break;
        }
      }
    } else if (parseDateTime(first, when, withTime)) {
      code.kind = withTime ? ColumnCode::DateTime : ColumnCode::Date;
    } else {
      code.kind = ColumnCode::Text;
    }
  }
  return codes;
}

namespace {

void writeTable(const GridTable& table, const std::vector<ColumnCode>& codes,
                const QString& fileName, bool boldHeadings) {
  auto book = NewSpreadsheetWriter(fileName, QStringLiteral("Data"));
  std::vector<int> columns;
  for (int c = 0; c < table.columnCount(); ++c)
    if (codes[std::size_t(c)].kind != ColumnCode::Skip) columns.push_back(c);
  for (std::size_t i = 0; i < columns.size(); ++i)
    book->setColumnWidth(int(i), int(std::lround(table.columnWidth(columns[i]) * 1.1)));
  ExportProgress progress(QStringLiteral("Exporting file"));
  const int rows = table.rowCount();
  for (int r = 0; r < rows; ++r) {
    // Only rows with a stored positive height get one; the others keep the writer's default.
    if (r < int(table.rowHeights.size()) && table.rowHeights[std::size_t(r)] > 0)
      book->setRowHeight(r, table.rowHeights[std::size_t(r)]);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const int c = columns[i];
      const ColumnCode& code = codes[std::size_t(c)];
      SpreadsheetCellStyle style = table.style ? table.style(r, c) : SpreadsheetCellStyle{};
      const QString text = PlainCellText(table.cell(r, c));
      const int out = int(i);
      // The heading row is always written as text. With boldHeadings, headings of number and date
      // columns are right-aligned to sit over their values.
      if (r == 0) {
        if (boldHeadings) {
          style.bold = true;
          if (code.kind == ColumnCode::Number || code.kind == ColumnCode::Date ||
              code.kind == ColumnCode::DateTime)
            style.align = SpreadsheetCellStyle::Align::Right;
        }
        if (!text.isEmpty()) book->writeText(r, out, text, style);
        continue;
      }
      // A blank cell writes nothing and stays empty in the sheet.
      if (text.trimmed().isEmpty()) continue;
      double value = 0;
      QDateTime when;
      bool withTime = false;
      switch (code.kind) {
        case ColumnCode::Percent:
          // The "%" is removed and the value divided by 100, so "12.5%" is stored as 0.125 and
          // shown with the column's decimals.
          if (ParseTableNumber(QString(text).remove(text.indexOf(u'%'), 1), value))
            book->writePercent(r, out, value / 100.0, code.decimals, style);
          break;
        case ColumnCode::Number:
          if (ParseTableNumber(text, value))
            book->writeNumber(r, out, value, code.decimals <= 6 ? code.decimals : -1, style);
          break;
        case ColumnCode::Date:
        case ColumnCode::DateTime:
          // A cell that fails to parse in a number, percent or date column is left empty rather
          // than written as text.
          if (parseDateTime(text, when, withTime))
            book->writeDate(r, out, when, code.kind == ColumnCode::DateTime, style);
          break;
        case ColumnCode::Text:
        case ColumnCode::Skip:
          book->writeText(r, out, text, style);
          break;
      }
    }
    progress.update(100.0 * r / rows);
  }
  progress.done();
  book->close();
}

}  // namespace

namespace TExportModule {

void ExportGridToSpreadsheet(const GridTable& table, const QString& fileName) {
  // Column kinds are guessed, and headings stay plain.
  writeTable(table, SpreadsheetColumnCodes(table), fileName, false);
}

void ExportTabfile(const QString& tabFile, const QString& target, int columns, int lines,
                   const QString& codes) {
  QFile in(tabFile);
  if (!in.open(QIODevice::ReadOnly))
    throw std::runtime_error(QStringLiteral("Cannot read %1: %2")
                                 .arg(QDir::toNativeSeparators(tabFile), in.errorString())
                                 .toStdString());
  GridTable table;
  QByteArray line;
  bool firstLine = true;
  while (!in.atEnd()) {
    line = in.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    // A UTF-8 byte order mark is stripped from the first line only.
    if (firstLine && line.startsWith("\xEF\xBB\xBF")) line.remove(0, 3);
    QStringList fields = QString::fromUtf8(line).split(u'\t');
    if (firstLine) {
      // With a negative count the first line's fields set it, and every line is then padded or cut
      // to that many fields.
      if (columns < 0) columns = int(fields.size());
      firstLine = false;
    } else if (lines >= 0 && table.rowCount() > lines) {
      break;
    }
    fields.resize(columns);
    table.cells.push_back(std::move(fields));
  }
  // An empty file still yields one empty heading row, so the writers always have row 0.
  if (table.cells.empty()) table.cells.push_back(QStringList(std::max(columns, 0), QString()));
  // Every column gets a width of 64.
  table.columnWidths.assign(std::size_t(table.columnCount()), 64);
  const QString ext = QFileInfo(target).suffix().toUpper();
  if (ext == u"XLSX" || ext == u"ODS" || ext == u"XLS") {
    std::vector<ColumnCode> kinds(std::size_t(table.columnCount()));
    for (int c = 0; c < table.columnCount(); ++c) {
      // Columns beyond the code string count as text; a character that no branch below names
      // leaves its code default-constructed.
      const QChar k = c < codes.size() ? codes[c] : u'S';
      ColumnCode& code = kinds[std::size_t(c)];
      if (k == u' ') {
        code.kind = ColumnCode::Skip;
      } else if (k.isDigit()) {
        code.kind = ColumnCode::Number;
        code.decimals = k.digitValue();
      } else if (k == u'%') {
        code.kind = ColumnCode::Percent;
      } else if (k == u'D') {
        code.kind = ColumnCode::Date;
      } else if (k == u'T') {
        code.kind = ColumnCode::DateTime;
      }
    }
    if (ext == u"XLS") {
      // The workbook converted by LibreOffice.
      QTemporaryDir work(QDir::tempPath() + QStringLiteral("/vx-save-XXXXXX"));
      if (!work.isValid())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                     .arg(QDir::toNativeSeparators(target), work.errorString())
                                     .toStdString());
      const QString source = work.filePath(QStringLiteral("table.xlsx"));
      writeTable(table, kinds, source, true);
      ConvertWithLibreOffice(source, target, QStringLiteral("xls:MS Excel 97"));
    } else {
      writeTable(table, kinds, target, true);
    }
  } else if (ext == u"XML") {
    WriteGridXml(table, target);
  } else if (ext == u"JSON") {
    WriteGridJson(table, target);
  } else if (ext == u"DBF") {
    WriteGridDbf(table, target);
  } else if (ext == u"HTML" || ext == u"HTM") {
    // An extension that none of these branches names writes nothing and raises no error.
    WriteGridHtml(table, target);
  } else if (ext == u"SAV") {
    WriteGridAsSav(table, target);
  }
}

}  // namespace TExportModule

// --- SPSS ----------------------------------------------------------------------------------

QStringList SpssVariableNames(const QStringList& headings) {
  // These words start out as taken, so no variable is named by one of them: a heading "BY" becomes
  // "BY_1".
  static const QSet<QString> reserved = {
      QStringLiteral("ALL"), QStringLiteral("AND"), QStringLiteral("BY"), QStringLiteral("EQ"),
      QStringLiteral("GE"),  QStringLiteral("GT"),  QStringLiteral("LE"), QStringLiteral("LT"),
      QStringLiteral("NE"),  QStringLiteral("NOT"), QStringLiteral("OR"), QStringLiteral("TO"),
      QStringLiteral("WITH")};
  QSet<QString> used = reserved;
  QStringList names;
  for (int c = 0; c < headings.size(); ++c) {
    QString s = PlainCellText(headings[c]).toUpper().trimmed();
    // Leading digits and signs go before the cut, so that "2019 sales" keeps "SALES".
    while (!s.isEmpty() && !(s.front() >= u'A' && s.front() <= u'Z')) s.remove(0, 1);
    // Names are cut to eight characters. Other characters then become "_" and runs of them
    // collapse, so "NET SALES" gives "NET SALE" and then "NET_SALE".
    s = s.left(8);
    for (QChar& ch : s) {
      const char16_t u = ch.unicode();
      if (!(u == u'#' || u == u'$' || u == u'_' || (u >= u'0' && u <= u'9') ||
            (u >= u'A' && u <= u'Z')))
        ch = u'_';
    }
    while (s.contains(QStringLiteral("__"))) s.replace(QStringLiteral("__"), QStringLiteral("_"));
    // A heading with no letters is named by its position: the third column "123" becomes "VAR3".
    if (s.isEmpty()) s = QStringLiteral("VAR") + QString::number(c + 1);
    QString name = s;
    for (int n = 1; used.contains(name) && n <= 9999; ++n) {
      // The base is shortened as the suffix grows, so the name stays at eight characters: 5+"_"+2
      // digits, 4+"_"+3, 3+"_"+4.
      const int keep = n < 100 ? 5 : n < 1000 ? 4 : 3;
      name = s.left(keep) + u'_' + QString::number(n);
    }
    used.insert(name);
    names << name;
  }
  return names;
}

namespace {

struct SavColumn {
  QString name;
  QString label;
  bool keep = false;  // never recoded
  bool numeric = true;
  int decimals = 0;
  // Starts at 1, so a column that is empty throughout still gets a one-byte string width.
  int width = 1;       // bytes of the longest text
  QStringList values;  // distinct texts when recoded, sorted without regard to case
  std::map<QString, QString> distinct;  // folded text -> first spelling, while fewer than 100
  // Numbers already taken in (kind and bits, direct-mapped): a repeat changes nothing.
  std::array<std::uint64_t, 256> seenBits{};
  std::array<unsigned char, 256> seenKind{};
  readstat_variable_t* variable = nullptr;
};

[[noreturn]] void savFailed(const QString& file, readstat_error_t e) {
  throw std::runtime_error(
      QStringLiteral("Cannot write %1: %2")
          .arg(QDir::toNativeSeparators(file), QString::fromUtf8(readstat_error_message(e)))
          .toStdString());
}

// The trimmed plain text a cell stands for.
QString savText(const SavCell& cell) {
  switch (cell.kind) {
    case SavCell::Whole:
      return QString::number(qint64(cell.number));
    case SavCell::Real:
      return QString::number(cell.number, 'g', QLocale::FloatingPointShortest);
    case SavCell::Text:
      break;
  }
  return PlainCellText(cell.text).trimmed();
}

// Counts UTF-8 bytes without encoding. A surrogate falls back to a real encoding, since a pair
// takes four bytes and not the six that two separate counts would give.
int utf8Size(const QString& text) {
  qsizetype n = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x80)
      n += 1;
    else if (u < 0x800)
      n += 2;
    else if (QChar::isSurrogate(u))
      return int(text.toUtf8().size());
    else
      n += 3;
  }
  return int(n);
}

void scanText(SavColumn& col, QString t) {
  if (t.isEmpty()) return;
  // A trailing percent sign is dropped, so "12%" counts as the number 12 here and when it is
  // written.
  if (t.indexOf(u'%') == t.size() - 1) t.chop(1);
  // Past 100 distinct texts a column is never recoded: no need to count further.
  if (col.distinct.size() < 100) col.distinct.try_emplace(t.toCaseFolded(), t);
  col.width = std::max(col.width, utf8Size(t));
  double v = 0;
  if (col.numeric) {
    // The column keeps the largest decimals seen, so 1.5 and 2.25 give 2.
    if (ParseTableNumber(t, v))
      col.decimals = std::max(col.decimals, decimalsOf(t));
    else
      col.numeric = false;
  }
}

void scanCell(SavColumn& col, const SavCell& cell) {
  if (cell.kind == SavCell::Text) return scanText(col, savText(cell));
  // Taking in the same number twice changes nothing, so most repeats skip the text.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &cell.number, sizeof bits);
  // Mixes the bits and keeps the top 8 of the product, giving a slot from 0 to 255. A collision
  // only overwrites the slot, so a number may be scanned again, which changes nothing.
  const std::size_t slot =
      std::size_t((bits ^ (bits >> 29) ^ (bits >> 47)) * 0x9E3779B97F4A7C15ull >> 56);
  // The kind is part of the key because the same bits print differently as Whole and as Real.
  const unsigned char kind = cell.kind == SavCell::Whole ? 1 : 2;
  if (col.seenKind[slot] == kind && col.seenBits[slot] == bits) return;
  scanText(col, savText(cell));
  col.seenKind[slot] = kind;
  col.seenBits[slot] = bits;
}

// Hands ReadStat the count QSaveFile::write reports, -1 on failure.
ssize_t writeToFile(const void* data, size_t length, void* context) {
  auto* file = static_cast<QSaveFile*>(context);
  return ssize_t(file->write(static_cast<const char*>(data), qint64(length)));
}

struct WriterCloser {
  void operator()(readstat_writer_t* w) const { readstat_writer_free(w); }
};

// A grid's shown columns below its headings.
class GridRows final : public SavRowSource {
 public:
  GridRows(const GridTable& table, std::vector<int> columns)
      : table_(table), columns_(std::move(columns)) {}
  // The heading row is not a data row.
  int rowCount() const override { return std::max(0, table_.rowCount() - 1); }
  void rewind() override { row_ = 1; }
  void next(std::vector<SavCell>& cells) override {
    cells.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      cells[i].kind = SavCell::Text;
      cells[i].text = table_.cell(row_, columns_[i]);
    }
    ++row_;
  }

 private:
  const GridTable& table_;
  std::vector<int> columns_;
  int row_ = 1;
};

}  // namespace

void WriteGridAsSav(const GridTable& table, const QString& fileName,
                    const std::vector<int>& keepText) {
  const std::vector<int> visible = table.visibleColumns();
  QStringList headings;
  std::vector<bool> keep;
  for (int c : visible) {
    // A table without rows gives empty headings, so the columns are still declared.
    headings << (table.rowCount() ? table.cell(0, c) : QString());
    keep.push_back(std::find(keepText.begin(), keepText.end(), c) != keepText.end() ||
                   (table.keywordInContext && c == 2));
  }
  GridRows rows(table, visible);
  WriteRowsAsSav(headings, rows, fileName, keep);
}

void WriteRowsAsSav(const QStringList& headings, SavRowSource& source, const QString& fileName,
                    const std::vector<bool>& keepText) {
  const QStringList names = SpssVariableNames(headings);
  // Rows below the headings, as a table of `rows` rows counts them.
  const int rows = source.rowCount() + 1;

  std::vector<SavColumn> columns(std::size_t(headings.size()));
  for (std::size_t i = 0; i < columns.size(); ++i) {
    SavColumn& col = columns[i];
    col.name = names[qsizetype(i)];
    const QString heading = PlainCellText(headings[qsizetype(i)]);
    // A label is stored only when the heading differs from the variable name made from it.
    if (heading != col.name) col.label = heading;
    col.keep = i < keepText.size() && keepText[i];
  }
  std::vector<SavCell> cells;
  const SavCell none;
  source.rewind();
  // First pass: only measures the columns. The source is rewound again before writing.
  for (int r = 1; r < rows; ++r) {
    source.next(cells);
    for (std::size_t i = 0; i < columns.size(); ++i)
      scanCell(columns[i], i < cells.size() ? cells[i] : none);
  }
  for (SavColumn& col : columns) {
    col.width = std::min(col.width, 32767);
    // A text column is recoded as numbers with value labels when it is not kept and has under 100
    // distinct texts and under a quarter of the rows. With 40 data rows, rows is 41 and at most 9
    // distinct texts qualify. Its values follow the folded order and are numbered from 1.
    if (!col.numeric && !col.keep && col.distinct.size() < 100 &&
        int(col.distinct.size()) < rows / 4) {
      for (const auto& [folded, text] : col.distinct) col.values << text;
      col.numeric = true;
      col.decimals = 0;
    }
    // The distinct texts are no longer needed once the values are taken, so the memory is freed.
    col.distinct.clear();
  }

  // QSaveFile writes beside the target and replaces it only on commit, so a failed export leaves
  // the old file untouched.
  QSaveFile out(fileName);
  if (!out.open(QIODevice::WriteOnly))
    throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                 .arg(QDir::toNativeSeparators(fileName), out.errorString())
                                 .toStdString());
  // The writer is freed on every exit, including each savFailed throw.
  std::unique_ptr<readstat_writer_t, WriterCloser> writer(readstat_writer_init());
  readstat_writer_t* w = writer.get();
  readstat_error_t e = readstat_set_data_writer(w, &writeToFile);
  if (e != READSTAT_OK) savFailed(fileName, e);
  e = readstat_writer_set_compression(w, READSTAT_COMPRESS_ROWS);
  if (e != READSTAT_OK) savFailed(fileName, e);
  for (SavColumn& col : columns) {
    const QByteArray name = col.name.toUtf8();
    if (col.numeric) {
      col.variable = readstat_add_variable(w, name.constData(), READSTAT_TYPE_DOUBLE, 0);
      // Numeric variables use format F8 with the measured decimals, capped at 16.
      readstat_variable_set_format(
          col.variable,
          QStringLiteral("F8.%1").arg(std::min(col.decimals, 16)).toUtf8().constData());
      if (!col.values.isEmpty()) {
        // One label set per recoded column: value k+1 is labelled with the k-th text, matching the
        // numbers written below.
        readstat_label_set_t* labels = readstat_add_label_set(
            w, READSTAT_TYPE_DOUBLE, (QStringLiteral("labels_") + col.name).toUtf8().constData());
        for (int k = 0; k < col.values.size(); ++k)
          readstat_label_double_value(labels, k + 1, col.values[k].toUtf8().constData());
        readstat_variable_set_label_set(col.variable, labels);
      }
    } else {
      col.variable =
          readstat_add_variable(w, name.constData(), READSTAT_TYPE_STRING, size_t(col.width));
    }
    if (!col.label.isEmpty())
      readstat_variable_set_label(col.variable, col.label.toUtf8().constData());
  }
  // The row count is declared before any row; it excludes the heading.
  e = readstat_begin_writing_sav(w, &out, std::max(0, rows - 1));
  if (e != READSTAT_OK) savFailed(fileName, e);
  ExportProgress progress(QStringLiteral("Exporting file"));
  source.rewind();
  for (int r = 1; r < rows; ++r) {
    source.next(cells);
    if ((e = readstat_begin_row(w)) != READSTAT_OK) savFailed(fileName, e);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const SavColumn& col = columns[i];
      const SavCell& cell = i < cells.size() ? cells[i] : none;
      // Plain number columns take real and whole cells directly, without the round trip through
      // text.
      if (col.numeric && col.values.isEmpty() && cell.kind != SavCell::Text &&
          std::isfinite(cell.number)) {
        // The number its text reads back as.
        e = readstat_insert_double_value(w, col.variable, cell.number);
      } else if (col.numeric) {
        QString t = savText(cell);
        if (t.indexOf(u'%') == t.size() - 1) t.chop(1);
        double v = 0;
        if (t.isEmpty()) {
          e = readstat_insert_missing_value(w, col.variable);
        } else if (!col.values.isEmpty()) {
          qsizetype k = -1;
          // The text is looked up without regard to case and stored 1-based, the same numbering
          // the label set uses.
          for (qsizetype j = 0; j < col.values.size() && k < 0; ++j)
            if (col.values[j].compare(t, Qt::CaseInsensitive) == 0) k = j;
          e = readstat_insert_double_value(w, col.variable, double(k + 1));
        } else if (ParseTableNumber(t, v)) {
          e = readstat_insert_double_value(w, col.variable, v);
        } else {
          e = readstat_insert_missing_value(w, col.variable);
        }
      } else {
        const QByteArray bytes = savText(cell).toUtf8();
        e = readstat_insert_string_value(w, col.variable, bytes.constData());
      }
      if (e != READSTAT_OK) savFailed(fileName, e);
    }
    if ((e = readstat_end_row(w)) != READSTAT_OK) savFailed(fileName, e);
    progress.update(100.0 * r / rows);
  }
  if ((e = readstat_end_writing(w)) != READSTAT_OK) savFailed(fileName, e);
  // Until commit succeeds, the target file has not been changed.
  if (!out.commit())
    throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                 .arg(QDir::toNativeSeparators(fileName), out.errorString())
                                 .toStdString());
}

}  // namespace vx
