/*
 * Writes a one-sheet workbook as XLSX or ODS behind the SpreadsheetWriter interface, and
 * NewSpreadsheetWriter picks the format from the file extension. The XLSX writer passes each cell
 * straight to libxlsxwriter and caches one lxw_format per distinct style key. The ODS writer
 * streams row and cell XML into an in-memory buffer and records the styles the cells ask for. At
 * close it builds content.xml with those styles first and the buffered rows spliced after them,
 * then zips the package with libzip. Both writers write a hidden part file beside the target,
 * rename it over the target only once it is complete, and throw std::runtime_error naming the
 * target on failure.
 */
#include "platform/SpreadsheetWriter.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QXmlStreamWriter>
#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

namespace vx {

namespace {

// Every failure path goes through here, so each message names the target with the platform's
// native path separators.
[[noreturn]] void spreadsheetWriterFail(const QString& file, const QString& why) {
  throw std::runtime_error(
      QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(file), why).toStdString());
}

// A name beside the target, so that the final rename stays on one file system.
QString partNameFor(const QString& target) {
  const QFileInfo info(target);
  // For example, "/data/t.xlsx" gives "/data/.t.xlsx.<8 hex digits>.part". The leading dot hides
  // it from plain listings on Unix-like systems, and the random eight characters keep two writers
  // for the same target apart.
  return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
         QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".part");
}

void replaceWith(const QString& part, const QString& target) {
  // QFile::rename does not overwrite an existing file, so the old target is removed first. If the
  // rename fails, the part file is deleted before throwing.
  QFile::remove(target);
  if (!QFile::rename(part, target)) {
    QFile::remove(part);
    spreadsheetWriterFail(target, QStringLiteral("the file cannot be replaced"));
  }
}

// Two cells get the same key exactly when their look and number format match, and both writers
// cache by it. Fields are split by '|', each flag is one '0' or '1' digit, and an invalid color
// adds nothing. For example, the default style with "0.00" gives "|0|0000|||0|00|0.00".
QString styleKey(const SpreadsheetCellStyle& s, const QString& numberFormat) {
  // Built for every cell: plain appends, not a chain of arg() scans.
  QString key;
  key.reserve(s.fontName.size() + numberFormat.size() + 40);
  key += s.fontName;
  key += u'|';
  key += QString::number(s.fontSize);
  key += u'|';
  for (const bool on : {s.bold, s.italic, s.underline, s.strikeOut}) key += on ? u'1' : u'0';
  key += u'|';
  if (s.color.isValid()) key += s.color.name();
  key += u'|';
  if (s.background.isValid()) key += s.background.name();
  key += u'|';
  key += QString::number(int(s.align));
  key += u'|';
  key += s.wrap ? u'1' : u'0';
  key += s.verticalCenter ? u'1' : u'0';
  key += u'|';
  key += numberFormat;
  return key;
}

// For example, (2, false) gives "0.00" and (1, true) gives "0.0%". A count of zero or less gives
// "0" or "0%".
QString decimalsFormat(int decimals, bool percent) {
  QString f = decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0");
  return percent ? f + u'%' : f;
}

// --- XLSX ----------------------------------------------------------------------------------

class XlsxWriter final : public SpreadsheetWriter {
 public:
  // Opens the workbook on the part file, not the target, in constant-memory mode, so rows are
  // flushed to temporary files as they are written. If the sheet cannot be added, the half-made
  // workbook is closed and its part file removed before throwing.
  XlsxWriter(const QString& fileName, const QString& sheetName)
      : target_(fileName), part_(partNameFor(fileName)) {
    // Kept in a member so the pointer placed in options.tmpdir refers to storage that lives as
    // long as the writer.
    tmpdir_ = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir_.data();
    book_ = workbook_new_opt(QFile::encodeName(part_).constData(), &options);
    if (!book_) spreadsheetWriterFail(target_, QStringLiteral("the workbook cannot be created"));
    sheet_ = workbook_add_worksheet(book_, sheetName.toUtf8().constData());
    if (!sheet_) {
      discard();
      spreadsheetWriterFail(target_, QStringLiteral("the worksheet cannot be added"));
    }
  }
  // A writer destroyed without close(), for example during stack unwinding, removes its part file
  // and never touches the target.
  ~XlsxWriter() override { discard(); }

  void setColumnWidth(int column, int pixels) override {
    // A width of zero or less is ignored and the column keeps its default; the library converts
    // the pixels to its own unit.
    if (pixels > 0) check(worksheet_set_column_pixels(sheet_, column, column, pixels, nullptr));
  }
  void setRowHeight(int row, int pixels) override {
    if (pixels > 0) check(worksheet_set_row_pixels(sheet_, row, pixels, nullptr));
  }
  void writeText(int row, int column, const QString& text,
                 const SpreadsheetCellStyle& style) override {
    check(worksheet_write_string(sheet_, row, column, text.toUtf8().constData(),
                                 format(style, QString())));
  }
  void writeNumber(int row, int column, double value, int decimals,
                   const SpreadsheetCellStyle& style) override {
    // A negative decimals value passes an empty format, so a cell with the default style gets no
    // format and shows as General.
    check(worksheet_write_number(
        sheet_, row, column, value,
        format(style, decimals < 0 ? QString() : decimalsFormat(decimals, false))));
  }
  void writePercent(int row, int column, double fraction, int decimals,
                    const SpreadsheetCellStyle& style) override {
    // Negative decimals are clamped to zero, so the cell always has a percent format. For example,
    // 0.125 with 1 decimal uses "0.0%" and shows 12.5%.
    check(worksheet_write_number(sheet_, row, column, fraction,
                                 format(style, decimalsFormat(std::max(decimals, 0), true))));
  }
  void writeDate(int row, int column, const QDateTime& value, bool withTime,
                 const SpreadsheetCellStyle& style) override {
    const QDate d = value.date();
    const QTime t = value.time();
    // Milliseconds become a fraction of the second: 30 s 250 ms gives sec 30.25.
    lxw_datetime dt{d.year(), d.month(),  d.day(),
                    t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    // For a date alone the time of day is zeroed, so the stored value is a whole day that matches
    // the date-only format.
    if (!withTime) dt.hour = dt.min = 0, dt.sec = 0;
    check(worksheet_write_datetime(sheet_, row, column, &dt,
                                   format(style, withTime ? QStringLiteral("yyyy-mm-dd hh:mm:ss")
                                                          : QStringLiteral("yyyy-mm-dd"))));
  }
  void close() override {
    // book_ is cleared before closing, so discard() in the destructor never closes it a second
    // time, whether or not this call throws. On a library error the part file is removed and the
    // library's message is thrown; on success the part file replaces the target.
    lxw_workbook* book = book_;
    book_ = nullptr;
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR) {
      QFile::remove(part_);
      spreadsheetWriterFail(target_, QString::fromUtf8(lxw_strerror(e)));
    }
    replaceWith(part_, target_);
  }

 private:
  void check(lxw_error e) {
    if (e != LXW_NO_ERROR) spreadsheetWriterFail(target_, QString::fromUtf8(lxw_strerror(e)));
  }
  void discard() {
    // Returns at once after close() or an earlier discard, so calling it again is harmless.
    if (!book_) return;
    // The library has no way to drop a workbook: it is written and removed.
    workbook_close(book_);
    book_ = nullptr;
    QFile::remove(part_);
  }
  // One format per distinct look, shared by every cell that has it.
  lxw_format* format(const SpreadsheetCellStyle& s, const QString& numberFormat) {
    // Returning null lets libxlsxwriter use its default cell format, so plain cells add no format
    // to the workbook.
    if (s == SpreadsheetCellStyle{} && numberFormat.isEmpty()) return nullptr;
    const QString key = styleKey(s, numberFormat);
    // The map only holds the pointers and never frees them; cells with equal keys reuse one
    // format.
    auto it = formats_.find(key);
    if (it != formats_.end()) return it->second;
    lxw_format* f = workbook_add_format(book_);
    if (!s.fontName.isEmpty()) format_set_font_name(f, s.fontName.toUtf8().constData());
    if (s.fontSize > 0) format_set_font_size(f, s.fontSize);
    if (s.bold) format_set_bold(f);
    if (s.italic) format_set_italic(f);
    if (s.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (s.strikeOut) format_set_font_strikeout(f);
    // QColor::rgb() carries alpha in the top byte; the mask leaves the 0xRRGGBB value that
    // libxlsxwriter takes.
    if (s.color.isValid()) format_set_font_color(f, s.color.rgb() & 0xFFFFFF);
    if (s.background.isValid()) format_set_bg_color(f, s.background.rgb() & 0xFFFFFF);
    switch (s.align) {
      case SpreadsheetCellStyle::Align::Left:
        format_set_align(f, LXW_ALIGN_LEFT);
        break;
      case SpreadsheetCellStyle::Align::Center:
        format_set_align(f, LXW_ALIGN_CENTER);
        break;
      case SpreadsheetCellStyle::Align::Right:
        format_set_align(f, LXW_ALIGN_RIGHT);
        break;
      // General sets no horizontal alignment and leaves the default, which depends on the value
      // type.
      case SpreadsheetCellStyle::Align::General:
        break;
    }
    // Vertical centring is a separate call, so it combines with any horizontal alignment set
    // above.
    if (s.verticalCenter) format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (s.wrap) format_set_text_wrap(f);
    if (!numberFormat.isEmpty()) format_set_num_format(f, numberFormat.toUtf8().constData());
    formats_.emplace(key, f);
    return f;
  }

  // target_ is the requested path; part_ is where the library writes until close() renames it over
  // target_.
  QString target_, part_;
  QByteArray tmpdir_;
  lxw_workbook* book_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  // Keyed by styleKey, so every cell with the same look and number format shares one format.
  std::map<QString, lxw_format*> formats_;
};

// --- ODS -----------------------------------------------------------------------------------

constexpr auto kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr auto kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr auto kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr auto kStyleNs = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr auto kFoNs = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
constexpr auto kNumberNs = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";

// Uses 96 pixels to the inch, so 120 pixels gives "1.2500in".
QString inches(int pixels) { return QString::number(pixels / 96.0, 'f', 4) + QStringLiteral("in"); }

class OdsWriter final : public SpreadsheetWriter {
 public:
  // Row XML goes into body_ through xml_ as cells arrive, and nothing reaches the disk before
  // close(). No XML declaration is written here, because these bytes are later spliced raw into
  // content.xml.
  OdsWriter(const QString& fileName, const QString& sheetName)
      : target_(fileName), sheetName_(sheetName) {
    body_.open(QIODevice::WriteOnly);
    xml_.setDevice(&body_);
  }

  void setColumnWidth(int column, int pixels) override {
    // Columns in between are padded with 0, which means no width. The widths become styles co1,
    // co2, … only in close().
    if (column >= int(widths_.size())) widths_.resize(column + 1, 0);
    widths_[column] = pixels;
  }
  // Heights are read only when startCell opens that row, so a height must be set before the row's
  // first cell is written.
  void setRowHeight(int row, int pixels) override { heights_[row] = pixels; }

  void writeText(int row, int column, const QString& text,
                 const SpreadsheetCellStyle& style) override {
    startCell(row, column, cellStyle(style, QString()));
    xml_.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("string"));
    // Line breaks become paragraphs; runs of blanks and tabs are kept.
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
      // Removing CR makes CRLF text split into the same paragraphs as LF text.
      line.remove(u'\r');
      xml_.writeStartElement(QStringLiteral("text:p"));
      writeSpaced(line);
      xml_.writeEndElement();
    }
    xml_.writeEndElement();
  }
  void writeNumber(int row, int column, double value, int decimals,
                   const SpreadsheetCellStyle& style) override {
    startCell(row, column,
              cellStyle(style, decimals < 0 ? QString() : QStringLiteral("N%1").arg(decimals)));
    xml_.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("float"));
    // Seventeen significant digits let every double read back as the same value.
    xml_.writeAttribute(QStringLiteral("office:value"), QString::number(value, 'g', 17));
    xml_.writeEndElement();
  }
  void writePercent(int row, int column, double fraction, int decimals,
                    const SpreadsheetCellStyle& style) override {
    // The stored value stays the fraction, for example 0.125; "P1" selects a percentage data style
    // with one decimal.
    startCell(row, column, cellStyle(style, QStringLiteral("P%1").arg(std::max(decimals, 0))));
    xml_.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("percentage"));
    xml_.writeAttribute(QStringLiteral("office:value"), QString::number(fraction, 'g', 17));
    xml_.writeEndElement();
  }
  void writeDate(int row, int column, const QDateTime& value, bool withTime,
                 const SpreadsheetCellStyle& style) override {
    startCell(row, column, cellStyle(style, withTime ? QStringLiteral("T") : QStringLiteral("D")));
    xml_.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("date"));
    // With time, the value has no zone or fraction of a second; without time, only the ISO date is
    // written.
    xml_.writeAttribute(QStringLiteral("office:date-value"),
                        withTime ? value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                 : value.date().toString(Qt::ISODate));
    xml_.writeEndElement();
  }

  void close() override {
    if (row_ >= 0) xml_.writeEndElement();  // the last row
    // Closing body_ does not lose its bytes; contentXml still reads them through data().
    body_.close();
    const QByteArray content = contentXml();
    writeArchive(content);
  }

 private:
  void writeSpaced(const QString& line) {
    // text:s stands for a run of blanks after the first; text:tab for a TAB.
    QString run;
    // Pending literal text is written before any element, so characters and spacing elements keep
    // their order.
    auto flush = [&] {
      if (!run.isEmpty()) xml_.writeCharacters(run);
      run.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
      const QChar ch = line[i];
      if (ch == u'\t') {
        flush();
        xml_.writeEmptyElement(QStringLiteral("text:tab"));
      } else if (ch == u' ' && (i == 0 || line[i - 1] == u' ')) {
        qsizetype n = 0;
        while (i + n < line.size() && line[i + n] == u' ') ++n;
        flush();
        xml_.writeEmptyElement(QStringLiteral("text:s"));
        if (n > 1) xml_.writeAttribute(QStringLiteral("text:c"), QString::number(n));
        // Jumps to the run's last blank; the loop's ++i then moves past it.
        i += n - 1;
      } else {
        run += ch;
      }
    }
    flush();
  }

  void startCell(int row, int column, const QString& style) {
    // column_ is one past the last cell written, so writing the same cell twice also throws
    // std::logic_error.
    if (row < row_ || (row == row_ && column < column_))
      throw std::logic_error("workbook cells must be written in order");
    if (row != row_) {
      if (row_ >= 0) xml_.writeEndElement();
      // Skipped rows become one repeated empty row. For example, row_ -1 and row 2 give
      // number-rows-repeated 2 for rows 0 and 1, while row_ 0 and row 2 give a single row with no
      // repeat attribute.
      if (row > row_ + 1) {
        xml_.writeStartElement(QStringLiteral("table:table-row"));
        if (row - row_ - 1 > 1)
          xml_.writeAttribute(QStringLiteral("table:number-rows-repeated"),
                              QString::number(row - row_ - 1));
        xml_.writeEmptyElement(QStringLiteral("table:table-cell"));
        xml_.writeEndElement();
      }
      row_ = row;
      column_ = 0;
      xml_.writeStartElement(QStringLiteral("table:table-row"));
      auto h = heights_.find(row);
      if (h != heights_.end() && h->second > 0)
        xml_.writeAttribute(QStringLiteral("table:style-name"), rowStyle(h->second));
    }
    // Skipped columns become one repeated empty cell. For example, column_ 0 and column 3 give
    // number-columns-repeated 3.
    if (column > column_) {
      xml_.writeEmptyElement(QStringLiteral("table:table-cell"));
      if (column - column_ > 1)
        xml_.writeAttribute(QStringLiteral("table:number-columns-repeated"),
                            QString::number(column - column_));
    }
    column_ = column + 1;
    // usedColumns_ is the widest row so far; contentXml uses it to decide how many table-column
    // elements to write.
    usedColumns_ = std::max(usedColumns_, column_);
    xml_.writeStartElement(QStringLiteral("table:table-cell"));
    if (!style.isEmpty()) xml_.writeAttribute(QStringLiteral("table:style-name"), style);
  }

  // Rows with equal pixel heights share one style, named ro1, ro2, … in order of first use.
  QString rowStyle(int pixels) {
    auto it = rowStyles_.find(pixels);
    if (it != rowStyles_.end()) return it->second;
    const QString name = QStringLiteral("ro%1").arg(rowStyles_.size() + 1);
    rowStyles_.emplace(pixels, name);
    return name;
  }

  // Cell styles by look and number kind ("N2" two decimals, "P1" percent, "D" date, "T" date
  // and time).
  QString cellStyle(const SpreadsheetCellStyle& s, const QString& number) {
    // The default look with no number kind gets no style name, so the cell is written without a
    // style attribute.
    if (s == SpreadsheetCellStyle{} && number.isEmpty()) return {};
    const QString key = styleKey(s, number);
    auto it = cellStyles_.find(key);
    if (it != cellStyles_.end()) return it->second.first;
    const QString name = QStringLiteral("ce%1").arg(cellStyles_.size() + 1);
    // The look and number kind are kept so contentXml can write the style; names run ce1, ce2, …
    // in order of first use.
    cellStyles_.emplace(key, std::make_pair(name, std::make_pair(s, number)));
    return name;
  }

  // The data style is named "ds" plus the kind, for example "dsN2". N and P kinds take their
  // decimal places from the digits after the letter, and P adds a "%" text. D writes
  // year-month-day with "-" separators, and T adds a blank and hours:minutes:seconds.
  void writeDataStyle(QXmlStreamWriter& x, const QString& number) {
    const QString name = QStringLiteral("ds") + number;
    if (number.startsWith(u'N') || number.startsWith(u'P')) {
      const bool percent = number.startsWith(u'P');
      x.writeStartElement(percent ? QStringLiteral("number:percentage-style")
                                  : QStringLiteral("number:number-style"));
      x.writeAttribute(QStringLiteral("style:name"), name);
      x.writeEmptyElement(QStringLiteral("number:number"));
      x.writeAttribute(QStringLiteral("number:decimal-places"), number.mid(1));
      x.writeAttribute(QStringLiteral("number:min-integer-digits"), QStringLiteral("1"));
      if (percent) x.writeTextElement(QStringLiteral("number:text"), QStringLiteral("%"));
      x.writeEndElement();
      return;
    }
    x.writeStartElement(QStringLiteral("number:date-style"));
    x.writeAttribute(QStringLiteral("style:name"), name);
    auto part = [&](const char* element, bool sep, const char* text) {
      x.writeEmptyElement(QString::fromLatin1(element));
      x.writeAttribute(QStringLiteral("number:style"), QStringLiteral("long"));
      if (sep) x.writeTextElement(QStringLiteral("number:text"), QString::fromLatin1(text));
    };
    x.writeEmptyElement(QStringLiteral("number:year"));
    x.writeAttribute(QStringLiteral("number:style"), QStringLiteral("long"));
    x.writeTextElement(QStringLiteral("number:text"), QStringLiteral("-"));
    part("number:month", true, "-");
    part("number:day", number == u"T", " ");
    if (number == u"T") {
      part("number:hours", true, ":");
      part("number:minutes", true, ":");
      part("number:seconds", false, "");
    }
    x.writeEndElement();
  }

  // The styles have to come first in content.xml, but they are only known once every cell is
  // written. So this writes the style section here and then splices in the row bytes buffered in
  // body_.
  QByteArray contentXml() {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter x(&buffer);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("office:document-content"));
    x.writeNamespace(QString::fromLatin1(kOfficeNs), QStringLiteral("office"));
    x.writeNamespace(QString::fromLatin1(kTableNs), QStringLiteral("table"));
    x.writeNamespace(QString::fromLatin1(kTextNs), QStringLiteral("text"));
    x.writeNamespace(QString::fromLatin1(kStyleNs), QStringLiteral("style"));
    x.writeNamespace(QString::fromLatin1(kFoNs), QStringLiteral("fo"));
    x.writeNamespace(QString::fromLatin1(kNumberNs), QStringLiteral("number"));
    x.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
    x.writeStartElement(QStringLiteral("office:automatic-styles"));
    // Several cell styles can share one number kind; the map writes each kind once, in sorted
    // order.
    std::map<QString, bool> dataStyles;
    for (const auto& [key, entry] : cellStyles_)
      if (!entry.second.second.isEmpty()) dataStyles[entry.second.second] = true;
    for (const auto& [number, unused] : dataStyles) writeDataStyle(x, number);
    // Only columns with a positive width get a style; the name co<c+1> matches the
    // table:style-name written below.
    for (std::size_t c = 0; c < widths_.size(); ++c) {
      if (widths_[c] <= 0) continue;
      x.writeStartElement(QStringLiteral("style:style"));
      x.writeAttribute(QStringLiteral("style:name"), QStringLiteral("co%1").arg(c + 1));
      x.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-column"));
      x.writeEmptyElement(QStringLiteral("style:table-column-properties"));
      x.writeAttribute(QStringLiteral("style:column-width"), inches(widths_[c]));
      x.writeEndElement();
    }
    for (const auto& [pixels, name] : rowStyles_) {
      x.writeStartElement(QStringLiteral("style:style"));
      x.writeAttribute(QStringLiteral("style:name"), name);
      x.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-row"));
      x.writeEmptyElement(QStringLiteral("style:table-row-properties"));
      x.writeAttribute(QStringLiteral("style:row-height"), inches(pixels));
      x.writeEndElement();
    }
    for (const auto& [key, entry] : cellStyles_) {
      const SpreadsheetCellStyle& s = entry.second.first;
      const QString& number = entry.second.second;
      x.writeStartElement(QStringLiteral("style:style"));
      x.writeAttribute(QStringLiteral("style:name"), entry.first);
      x.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-cell"));
      if (!number.isEmpty())
        x.writeAttribute(QStringLiteral("style:data-style-name"), QStringLiteral("ds") + number);
      x.writeEmptyElement(QStringLiteral("style:table-cell-properties"));
      if (s.background.isValid())
        x.writeAttribute(QStringLiteral("fo:background-color"), s.background.name());
      if (s.wrap) x.writeAttribute(QStringLiteral("fo:wrap-option"), QStringLiteral("wrap"));
      if (s.verticalCenter)
        x.writeAttribute(QStringLiteral("style:vertical-align"), QStringLiteral("middle"));
      if (s.align != SpreadsheetCellStyle::Align::General) {
        x.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
        x.writeAttribute(QStringLiteral("fo:text-align"),
                         s.align == SpreadsheetCellStyle::Align::Left     ? QStringLiteral("start")
                         : s.align == SpreadsheetCellStyle::Align::Center ? QStringLiteral("center")
                                                                          : QStringLiteral("end"));
      }
      x.writeEmptyElement(QStringLiteral("style:text-properties"));
      if (!s.fontName.isEmpty()) x.writeAttribute(QStringLiteral("fo:font-family"), s.fontName);
      if (s.fontSize > 0)
        x.writeAttribute(QStringLiteral("fo:font-size"),
                         QString::number(s.fontSize) + QStringLiteral("pt"));
      if (s.bold) x.writeAttribute(QStringLiteral("fo:font-weight"), QStringLiteral("bold"));
      if (s.italic) x.writeAttribute(QStringLiteral("fo:font-style"), QStringLiteral("italic"));
      if (s.underline) {
        x.writeAttribute(QStringLiteral("style:text-underline-style"), QStringLiteral("solid"));
        x.writeAttribute(QStringLiteral("style:text-underline-width"), QStringLiteral("auto"));
        x.writeAttribute(QStringLiteral("style:text-underline-color"),
                         QStringLiteral("font-color"));
      }
      if (s.strikeOut)
        x.writeAttribute(QStringLiteral("style:text-line-through-style"), QStringLiteral("solid"));
      if (s.color.isValid()) x.writeAttribute(QStringLiteral("fo:color"), s.color.name());
      x.writeEndElement();
    }
    x.writeEndElement();  // automatic-styles
    x.writeStartElement(QStringLiteral("office:body"));
    x.writeStartElement(QStringLiteral("office:spreadsheet"));
    x.writeStartElement(QStringLiteral("table:table"));
    x.writeAttribute(QStringLiteral("table:name"), sheetName_);
    // Takes the larger of the widest row and the width list, so every column given a width gets a
    // table-column element.
    const int columns = std::max<int>(usedColumns_, int(widths_.size()));
    for (int c = 0; c < columns; ++c) {
      x.writeEmptyElement(QStringLiteral("table:table-column"));
      if (c < int(widths_.size()) && widths_[c] > 0)
        x.writeAttribute(QStringLiteral("table:style-name"), QStringLiteral("co%1").arg(c + 1));
    }
    // An empty sheet still gets one table-column element.
    if (columns == 0) x.writeEmptyElement(QStringLiteral("table:table-column"));
    x.writeCharacters(QString());  // closes the start tag before the raw rows
    buffer.write(body_.data());
    // With no cells written, one empty row keeps the table from being empty.
    if (row_ < 0) {
      buffer.write("<table:table-row><table:table-cell/></table:table-row>");
    }
    // The elements opened through x are closed here as raw bytes, after the spliced rows.
    buffer.write("</table:table></office:spreadsheet></office:body></office:document-content>\n");
    return out;
  }

  // The mimetype member goes first and is stored uncompressed; the other members are deflated.
  // zip_source_buffer is given freep 0, so libzip reads these buffers until zip_close, and the
  // static byte arrays and content outlive that call.
  void writeArchive(const QByteArray& content) {
    static const QByteArray kMime = "application/vnd.oasis.opendocument.spreadsheet";
    static const QByteArray kManifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">\n"
        " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
        " <manifest:file-entry manifest:full-path=\"content.xml\" "
        "manifest:media-type=\"text/xml\"/>\n"
        " <manifest:file-entry manifest:full-path=\"styles.xml\" "
        "manifest:media-type=\"text/xml\"/>\n"
        " <manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n"
        "</manifest:manifest>\n";
    static const QByteArray kStyles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "office:version=\"1.2\"/>\n";
    static const QByteArray kMeta =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "office:version=\"1.2\"/>\n";

    const QString part = partNameFor(target_);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) spreadsheetWriterFail(target_, QStringLiteral("the archive cannot be created"));
    auto add = [&](const char* name, const QByteArray& data, bool stored) {
      zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
      if (!src) return false;
      const zip_int64_t index = zip_file_add(za, name, src, ZIP_FL_ENC_UTF_8);
      // When zip_file_add fails, the source still belongs to the caller and is freed here.
      if (index < 0) {
        zip_source_free(src);
        return false;
      }
      // The package type is read from the first member's plain bytes.
      return zip_set_file_compression(za, zip_uint64_t(index),
                                      stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) == 0;
    };
    // && stops at the first failure, so no member is added after one fails.
    const bool ok = add("mimetype", kMime, true) &&
                    add("META-INF/manifest.xml", kManifest, false) &&
                    add("styles.xml", kStyles, false) && add("meta.xml", kMeta, false) &&
                    add("content.xml", content, false);
    if (!ok) {
      const QString why = QString::fromUtf8(zip_strerror(za));
      zip_discard(za);
      QFile::remove(part);
      spreadsheetWriterFail(target_, why);
    }
    // zip_close writes the archive to disk. If it fails, the archive stays open, so it is
    // discarded and the part file removed.
    if (zip_close(za) != 0) {
      const QString why = QString::fromUtf8(zip_strerror(za));
      zip_discard(za);
      QFile::remove(part);
      spreadsheetWriterFail(target_, why);
    }
    replaceWith(part, target_);
  }

  QString target_, sheetName_;
  QBuffer body_;
  QXmlStreamWriter xml_;
  int row_ = -1, column_ = 0, usedColumns_ = 0;
  std::vector<int> widths_;
  std::map<int, int> heights_;
  std::map<int, QString> rowStyles_;
  std::map<QString, std::pair<QString, std::pair<SpreadsheetCellStyle, QString>>> cellStyles_;
};

}  // namespace

std::unique_ptr<SpreadsheetWriter> NewSpreadsheetWriter(const QString& fileName,
                                                        const QString& sheetName) {
  // The suffix is lowercased, so "T.ODS" selects the ODS writer; a name with no suffix throws with
  // an empty extension in the message.
  const QString ext = QFileInfo(fileName).suffix().toLower();
  if (ext == u"xlsx") return std::make_unique<XlsxWriter>(fileName, sheetName);
  if (ext == u"ods") return std::make_unique<OdsWriter>(fileName, sheetName);
  spreadsheetWriterFail(fileName,
                        QStringLiteral("no workbook writer for the extension \".%1\"").arg(ext));
}

// Empty texts are skipped; in ODS the gap becomes repeated empty cells. Rows and columns are
// written in ascending order, which meets the order rule. If anything throws before close(), the
// target is untouched: the XLSX writer's destructor removes its part file and the ODS writer has
// written nothing yet.
void WriteSpreadsheetRows(const QString& fileName, const std::vector<QStringList>& rows) {
  auto book = NewSpreadsheetWriter(fileName, QStringLiteral("Sheet1"));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].isEmpty()) book->writeText(int(r), c, rows[r][c], {});
  book->close();
}

}  // namespace vx
