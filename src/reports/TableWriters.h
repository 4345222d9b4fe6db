#pragma once
// The plain table formats: text with padded columns, delimited text, HTML, XML, JSON and
// dBase. Each writes the whole table (headings first, hidden columns left out) to a file
// beside the target that is renamed over it when complete, and throws std::runtime_error
// naming the file when it cannot be written.
#include <QString>
#include <QStringList>

#include "reports/GridTable.h"

namespace vx {

// UTF-8 with a byte-order mark; each column padded with blanks to its widest cell, columns two
// blanks apart; CR LF. Cells as plain text.
void WriteGridText(const GridTable& table, const QString& fileName);
// UTF-8, CR LF; a field holding the separator, a quote or a line break is quoted and its
// quotes doubled (RFC 4180). Cells as plain text.
void WriteGridDelimited(const GridTable& table, const QString& fileName, QChar separator);
// A UTF-8 HTML page holding one table: the fixed rows as heading cells; cells with the grid's
// markup keep it, other texts are escaped.
void WriteGridHtml(const GridTable& table, const QString& fileName);

// The XML field name made from a heading: "#" "no", "%" "PCT", other characters than
// "-.:_", digits and ASCII letters "_", "__" once to "_", empty "COL" and the position
// (from 1), a first character that is not a letter prefixed with "D".
QString XmlFieldName(const QString& heading, int position);
// <Table><Row><field>text</field>...</Row></Table>, UTF-8: one Row per row below the headings,
// fixed columns as data, each non-empty cell of a shown column under its column's field name.
void WriteGridXml(const GridTable& table, const QString& fileName);
// {"RECORDS":[{"RECORD":{"heading":"text",...}},...]}, every value a text (UTF-8).
void WriteGridJson(const GridTable& table, const QString& fileName);
// A dBase table of character fields (Windows-1252), one per shown column, named after the
// headings. A cell that Windows-1252 cannot hold stops the writing with a message naming it.
void WriteGridDbf(const GridTable& table, const QString& fileName);

// A Word table in RTF (ASCII, other characters as \\u escapes): one row per grid row, shown
// columns as wide as on screen, fixed rows and columns in bold. Cells as plain text.
void WriteGridRtf(const GridTable& table, const QString& fileName);
// Converts `source` (an RTF or XLSX file written by this program) with LibreOffice through
// `filter` ("doc:MS Word 97", "xls:MS Excel 97") and puts the result at `fileName`. Throws
// std::runtime_error naming the file and the reason; the target is left alone then.
void ConvertWithLibreOffice(const QString& source, const QString& fileName, const QString& filter);

// Writes bytes through a file beside the target renamed over it.
void WriteFileReplacing(const QString& fileName, const QByteArray& bytes);

}  // namespace vx
