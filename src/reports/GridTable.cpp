/*
 * Builds GridTable copies of item models and blocks of existing tables, turns them into clipboard
 * text, strips cell markup, and shows a table again through a read-only model. GridTableFromModel
 * reads every heading and cell once and keeps only a pointer to the model for styles, so the model
 * must outlive the table's style function. BlockWithHeadings and GridTableAsTabText work on the
 * copy alone. GridTableModel holds a reference to its table, so the table must outlive the model.
 * It maps the model's columns through the visible ones and skips row 0, which becomes the
 * headings.
 */
#include "reports/GridTable.h"

#include <QBrush>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace vx {

std::vector<int> GridTable::visibleColumns() const {
  std::vector<int> out;
  for (int c = 0; c < columnCount(); ++c)
    if (!isHidden(c)) out.push_back(c);
  return out;
}

namespace {

// A font family is set only when it differs from `base`, and a size only when it is positive and
// differs. So a cell in the standard font leaves fontName empty and fontSize 0.
SpreadsheetCellStyle styleOf(const QAbstractItemModel& model, const QModelIndex& index,
                             const QFont& base) {
  SpreadsheetCellStyle s;
  // Cells without a font of their own take the workbook's standard font.
  const QVariant font = model.data(index, Qt::FontRole);
  if (font.isValid()) {
    const QFont f = font.value<QFont>();
    if (f.family() != base.family()) s.fontName = f.family();
    s.fontSize = f.pointSizeF() > 0 && f.pointSizeF() != base.pointSizeF() ? f.pointSizeF() : 0;
    s.bold = f.bold();
    s.italic = f.italic();
    s.underline = f.underline();
    s.strikeOut = f.strikeOut();
  }
  const QVariant fg = model.data(index, Qt::ForegroundRole);
  if (fg.isValid())
    s.color = fg.canConvert<QBrush>() ? fg.value<QBrush>().color() : fg.value<QColor>();
  const QVariant bg = model.data(index, Qt::BackgroundRole);
  if (bg.isValid())
    s.background = bg.canConvert<QBrush>() ? bg.value<QBrush>().color() : bg.value<QColor>();
  const QVariant align = model.data(index, Qt::TextAlignmentRole);
  if (align.isValid()) {
    const int a = align.toInt() & Qt::AlignHorizontal_Mask;
    // Right is tested before centre. A value holding both AlignRight and AlignHCenter bits ends up
    // Right. Justify and any other horizontal value end up Left.
    s.align = a & Qt::AlignRight     ? SpreadsheetCellStyle::Align::Right
              : a & Qt::AlignHCenter ? SpreadsheetCellStyle::Align::Center
                                     : SpreadsheetCellStyle::Align::Left;
  } else {
    s.align = SpreadsheetCellStyle::Align::Left;
  }
  s.verticalCenter = true;
  return s;
}

}  // namespace

GridTable GridTableFromModel(const QAbstractItemModel& model, std::vector<int> columnWidths,
                             int htmlRole) {
  GridTable t;
  const int rows = model.rowCount();
  const int columns = model.columnCount();
  // One row for the headings plus one per model row.
  t.cells.reserve(std::size_t(rows) + 1);
  QStringList heading;
  heading.reserve(columns);
  for (int c = 0; c < columns; ++c)
    heading << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  t.cells.push_back(std::move(heading));
  for (int r = 0; r < rows; ++r) {
    QStringList row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c) {
      const QModelIndex index = model.index(r, c);
      // The HTML role wins when the model gives a valid value, even an empty one. Otherwise the
      // display text is used.
      const QVariant html = model.data(index, htmlRole);
      row << (html.isValid() ? html.toString() : model.data(index, Qt::DisplayRole).toString());
    }
    t.cells.push_back(std::move(row));
  }
  // Missing widths are padded with 64, so a shorter list shows the remaining columns. Extra widths
  // beyond the column count are dropped.
  columnWidths.resize(std::size_t(columns), 64);
  t.columnWidths = std::move(columnWidths);
  const QAbstractItemModel* m = &model;
  // Captures the model by pointer: the style may only be called while the model still exists.
  // Table row r maps to model row r - 1.
  t.style = [m](int row, int column) {
    if (row == 0) {
      SpreadsheetCellStyle s;
      s.bold = true;
      s.verticalCenter = true;
      return s;
    }
    return styleOf(*m, m->index(row - 1, column), QFont());
  };
  return t;
}

GridTable BlockWithHeadings(const GridTable& table, int left, int right, int top, int bottom,
                            int defaultWidth, int defaultHeight) {
  const int fr = table.fixedRows, fc = table.fixedColumns;
  GridTable block;
  block.fixedRows = fr;
  block.fixedColumns = fc;
  block.font = table.font;
  // Example: fixedRows 1, fixedColumns 1, columns 3..4 and rows 5..7 give 1 + 3 = 4 rows and 1 + 2
  // = 3 columns. A reversed range clamps to zero but still counts the fixed part.
  const int rows = bottom - top + 1 + fr, columns = right - left + 1 + fc;
  block.cells.assign(std::size_t(std::max(rows, 0)), QStringList(std::max(columns, 0), QString()));
  block.columnWidths.assign(std::size_t(std::max(columns, 0)), defaultWidth);
  block.rowHeights.assign(std::size_t(std::max(rows, 0)), defaultHeight);
  auto height = [&](int r) {
    return r < int(table.rowHeights.size()) ? table.rowHeights[std::size_t(r)] : defaultHeight;
  };
  // Column widths of the block's own columns are taken here, so with no fixed rows they keep
  // `defaultWidth`.
  for (int r = 0; r < fr; ++r) {
    block.rowHeights[std::size_t(r)] = height(r);
    for (int c = left; c <= right; ++c) {
      block.columnWidths[std::size_t(c - left + fc)] = table.columnWidth(c);
      block.cells[std::size_t(r)][c - left + fc] = table.cell(r, c);
    }
  }
  // Likewise row heights of the block's own rows come only through this loop, so with no fixed
  // columns they keep `defaultHeight`.
  for (int c = 0; c < fc; ++c) {
    block.columnWidths[std::size_t(c)] = table.columnWidth(c);
    for (int r = top; r <= bottom; ++r) {
      block.rowHeights[std::size_t(r - top + fr)] = height(r);
      block.cells[std::size_t(r - top + fr)][c] = table.cell(r, c);
    }
  }
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c)
      block.cells[std::size_t(r - top + fr)][c - left + fc] = table.cell(r, c);
  return block;
}

QString GridTableAsTabText(const GridTable& table) {
  QString out;
  // Every row, the last included, ends with CR LF; an empty table gives an empty string.
  for (const QStringList& row : table.cells) out += row.join(u'\t') + QStringLiteral("\r\n");
  return out;
}

bool HoldsCellMarkup(const QString& text) {
  // Texts without '<' skip the regular expression.
  if (!text.contains(u'<')) return false;
  // Matches '<', an optional '/', one of the listed names as a whole word, then anything up to a
  // later '>'. Case is ignored, so "<b>" and "</FONT>" both count.
  static const QRegularExpression tag(
      QStringLiteral(R"(<\s*/?\s*(b|i|u|s|hi|font|p|br|a|span)\b[^>]*>)"),
      QRegularExpression::CaseInsensitiveOption);
  return tag.match(text).hasMatch();
}

QString PlainCellText(const QString& text) {
  if (!HoldsCellMarkup(text)) return text;
  QString plain = QTextDocumentFragment::fromHtml(text).toPlainText();
  // Non-breaking spaces from entities such as &nbsp; become ordinary spaces.
  plain.replace(QChar::Nbsp, u' ');
  return plain;
}

GridTableModel::GridTableModel(const GridTable& table, bool plain, QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(table.visibleColumns()), plain_(plain) {}

int GridTableModel::rowCount(const QModelIndex& parent) const {
  // Row 0 is the headings, so a table of only headings gives no rows.
  return parent.isValid() ? 0 : std::max(0, table_.rowCount() - 1);
}
int GridTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}
QVariant GridTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  // View columns are positions in the visible columns; data rows start at table row 1.
  const QString& text = table_.cell(index.row() + 1, columns_[std::size_t(index.column())]);
  return plain_ ? PlainCellText(text) : text;
}
QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
      section >= int(columns_.size()) || table_.rowCount() == 0)
    return {};
  // Headings are always given without markup, whatever `plain_` says.
  return PlainCellText(table_.cell(0, columns_[std::size_t(section)]));
}

}  // namespace vx
