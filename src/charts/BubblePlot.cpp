/*
 * Turns a result grid into a bubble table, reads its cells as numbers and paints the table as an
 * image in which each positive cell gets a disc that grows with the square root of its value.
 * BubblePicture reads every cell once to find the largest value and derives thresholds from it. It
 * then maps each value to a bubble number, which gives the disc rectangle, and reuses one drawn
 * cell image per number and colour. Flip and removal edit the table in place; colours are keyed by
 * trimmed "row TAB column" labels, so they follow their cells when rows and columns swap.
 */
#include "charts/BubblePlot.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vx {
namespace {

const QColor kSkyBlue(166, 202, 240);
const QColor kOutline(128, 128, 128);

int titleLineCount(const QString& title) {
  // An empty title still counts as one line, so the title band never has zero height.
  return title.isEmpty() ? 1 : static_cast<int>(title.split(u'\n').size());
}

}  // namespace

QString BubbleTable::colorKey(const QString& row, const QString& column) {
  // The TAB between the two trimmed labels is where FlipBubbleTable splits the key to swap its
  // halves.
  return row.trimmed() + QLatin1Char('\t') + column.trimmed();
}

QColor BubbleTable::cellColor(int row, int column) const {
  // QStringList::value gives an empty label for an index out of range, so such a cell looks up a
  // key instead of failing.
  const auto it = colors.find(colorKey(rowLabels.value(row), columnLabels.value(column)));
  return it == colors.end() ? kSkyBlue : ColorOf(it->second);
}

BubbleTable BubbleTableFromGrid(const std::vector<QStringList>& grid, int dataColumns) {
  BubbleTable table;
  if (grid.empty()) return table;
  const QStringList& headings = grid.front();
  // Columns stop at dataColumns or at the end of the heading row, whichever comes first; with
  // dataColumns 3 and five headings, columns 1 to 3 are taken.
  for (int c = 1; c <= dataColumns && c < headings.size(); ++c)
    table.columnLabels << headings[c].trimmed();
  for (size_t r = 1; r < grid.size(); ++r) {
    const QStringList& row = grid[r];
    table.rowLabels << row.value(0).trimmed();
    QStringList cells;
    // Every row gets exactly columnCount cells, with empty texts where the grid row is short.
    for (int c = 1; c <= table.columnCount(); ++c) {
      QString text = row.value(c);
      text.remove(u'%');
      cells << text.trimmed();
    }
    table.cells.push_back(cells);
  }
  return table;
}

double BubbleCellValue(const QString& text, bool* ok) {
  QString t = text;
  t.remove(u'%');
  t = t.trimmed();
  // The system locale is read once per process.
  static const QLocale locale = QLocale::system();
  bool good = false;
  double v = locale.toDouble(t, &good);
  // A text the user's format rejects gets a second try in the C locale, with a point as the
  // decimal separator.
  if (!good) v = QLocale::c().toDouble(t, &good);
  // An infinite or NaN result counts as not a number and returns 0.
  if (ok) *ok = good && std::isfinite(v);
  return good && std::isfinite(v) ? v : 0;
}

double LargestBubbleValue(const BubbleTable& table) {
  double largest = 0;
  for (const QStringList& row : table.cells)
    for (const QString& cell : row) {
      bool ok = false;
      const double v = BubbleCellValue(cell, &ok);
      if (ok && v > largest) largest = v;
    }
  return largest;
}

BubbleThresholds ComputeBubbleThresholds(int cellSize, double largest) {
  BubbleThresholds t{};
  if (largest <= 0) return t;
  // T[i] = i² × largest / (s − 2)². With s 40 and largest 100, T[i] is about i² / 14.44, so the
  // largest value lands near bubble 38 = s − 2 and a value of 25 lands near 19.
  const double k = double(cellSize - 2) * (cellSize - 2) * M_PI / largest;
  // T[0] stays 0 and is never compared, because BubbleNumber starts at 1.
  for (int i = 1; i <= 150; ++i) t[size_t(i)] = double(i) * i * M_PI / k;
  return t;
}

int BubbleNumber(double value, const BubbleThresholds& t) {
  if (value <= 0) return 0;
  // Values above T[149] all get 150, which caps the disc size for very large cells.
  for (int i = 1; i <= 149; ++i)
    if (value <= t[size_t(i)]) return i;
  return 150;
}

QRect BubbleRect(const QRect& cell, int cellSize, int bubble) {
  // For s 40, bubble 38 gives d = 2 and a 36-pixel box, and bubble 19 gives d = 11 and an 18-pixel
  // box.
  const int d = (cellSize - bubble + 2) / 2;
  return cell.adjusted(d, d, -d, -d);
}

void DrawBubble(QImage& target, const QRect& box, const QColor& fill, const QColor& background) {
  QPainter p(&target);
  DrawBubble(p, box, fill, background);
}

void DrawBubble(QPainter& p, const QRect& box, const QColor& fill, const QColor& background) {
  const double rx = box.width() / 2.0, ry = box.height() / 2.0;
  // A box narrower than 4 pixels draws nothing, not even the background; at s 40 this happens for
  // bubble numbers below 5.
  if (rx - 1 < 1 || ry - 1 < 1) return;
  p.save();
  // The background is painted under the disc so that the anti-aliased edges blend into it.
  p.fillRect(box, background);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QPointF centre = QRectF(box).center();
  // The grey disc with the fill one pixel smaller on top leaves a one-pixel grey ring.
  p.setBrush(kOutline);
  p.drawEllipse(centre, rx, ry);
  p.setBrush(fill);
  p.drawEllipse(centre, rx - 1, ry - 1);
  p.restore();
}

void FlipBubbleTable(BubbleTable& table) {
  BubbleTable flipped = table;
  flipped.rowLabels.clear();
  flipped.columnLabels.clear();
  for (const QString& c : table.columnLabels) flipped.rowLabels << c.trimmed();
  for (const QString& r : table.rowLabels) flipped.columnLabels << r.trimmed();
  // There is one new row per former column; value() gives empty texts where old rows are short.
  flipped.cells.assign(size_t(table.columnCount()), QStringList());
  for (int c = 0; c < table.columnCount(); ++c)
    for (int r = 0; r < table.rowCount(); ++r)
      flipped.cells[size_t(c)] << table.cells[size_t(r)].value(c).trimmed();
  flipped.colors.clear();
  for (const auto& [key, color] : table.colors) {
    // The key's halves are swapped at the first TAB so that each colour stays on its cell.
    const qsizetype tab = key.indexOf(u'\t');
    flipped.colors[key.mid(tab + 1) + QLatin1Char('\t') + key.left(tab)] = color;
  }
  // The flag toggles, so flipping twice restores both the table and the flag.
  flipped.flipped = !table.flipped;
  table = std::move(flipped);
}

void RemoveBubbleRows(BubbleTable& table, int first, int last) {
  first = std::max(first, 0);
  // The range is clipped to existing rows; removing rows 2 to 10 of a five-row table removes rows
  // 2 to 4, and an empty or reversed range does nothing.
  last = std::min(last, table.rowCount() - 1);
  if (first > last) return;
  table.rowLabels.remove(first, last - first + 1);
  table.cells.erase(table.cells.begin() + first, table.cells.begin() + last + 1);
}

void RemoveBubbleColumns(BubbleTable& table, int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, table.columnCount() - 1);
  if (first > last) return;
  table.columnLabels.remove(first, last - first + 1);
  for (QStringList& row : table.cells)
    if (row.size() > first)
      row.remove(first, std::min<qsizetype>(last - first + 1, row.size() - first));
}

int BubbleLabelColumnWidth(const BubbleTable& table, const QFont& labelFont) {
  const QFontMetrics m(labelFont);
  int w = 0;
  for (const QString& label : table.rowLabels) w = std::max(w, m.horizontalAdvance(label + u' '));
  return w + 8;
}

int BubbleLabelRowHeight(const BubbleTable& table, const QFont& labelFont) {
  const QFontMetrics m(labelFont);
  int h = 0;
  for (const QString& label : table.columnLabels)
    h = std::max(h, m.horizontalAdvance(u' ' + label));
  return h + 8 + 2;
}

int BubbleTitleHeight(const QString& title, const QFont& titleFont) {
  const int bq = QFontMetrics(titleFont).height();
  // Example: two lines in a font 16 pixels high give (2.2 + 0.5) × 16 = 43.2, which rounds to 43.
  return static_cast<int>(std::nearbyint((titleLineCount(title) * 1.1 + 0.5) * bq));
}

QFont ShrinkBubbleTitleFont(const QString& title, QFont font) {
  // A font sized in pixels reports a point size of -1 and is left unchanged.
  while (titleLineCount(title) >= 3 && font.pointSize() > 8)
    font.setPointSize(font.pointSize() - 1);
  return font;
}

QSize BubblePictureSize(const BubbleTable& table, const BubblePictureLayout& layout) {
  // A given size of zero or less means the size is measured from the labels.
  const int col0 = layout.labelColumnWidth > 0 ? layout.labelColumnWidth
                                               : BubbleLabelColumnWidth(table, layout.labelFont);
  const int row0 = layout.labelRowHeight > 0 ? layout.labelRowHeight
                                             : BubbleLabelRowHeight(table, layout.labelFont);
  const int h = BubbleTitleHeight(table.title, layout.titleFont);
  return {col0 + layout.cellSize * table.columnCount(),
          row0 + h + layout.cellSize * table.rowCount()};
}

QImage BubblePicture(const BubbleTable& table, const BubblePictureLayout& layout) {
  const int s = layout.cellSize;
  const int col0 = layout.labelColumnWidth > 0 ? layout.labelColumnWidth
                                               : BubbleLabelColumnWidth(table, layout.labelFont);
  const int row0 = layout.labelRowHeight > 0 ? layout.labelRowHeight
                                             : BubbleLabelRowHeight(table, layout.labelFont);
  const int h = BubbleTitleHeight(table.title, layout.titleFont);
  const QSize size = BubblePictureSize(table, layout);
  // The minimum size of 1 × 1 keeps the image non-null for a table with no rows or columns.
  QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  picture.fill(Qt::white);  // a new bitmap has no defined background
  // Each cell is read once; texts count as no bubble.
  std::vector<double> values;
  values.reserve(size_t(table.rowCount()) * table.columnCount());
  double largest = 0;
  for (int r = 0; r < table.rowCount(); ++r)
    for (int c = 0; c < table.columnCount(); ++c) {
      bool ok = false;
      const double v = BubbleCellValue(table.cells[size_t(r)].value(c), &ok);
      // Values are stored row by row, at index r × columnCount + c, which the drawing loop below
      // uses.
      values.push_back(ok ? v : 0);
      if (ok && v > largest) largest = v;
    }
  const BubbleThresholds t = ComputeBubbleThresholds(s, largest);

  // Cells of one size differ only by bubble number and colour: each look is drawn once.
  std::map<std::pair<int, QRgb>, QImage> looks;
  QPainter p(&picture);
  for (int r = 0; r < table.rowCount(); ++r)
    for (int c = 0; c < table.columnCount(); ++c) {
      const int bubble = BubbleNumber(values[size_t(r) * table.columnCount() + c], t);
      // Cells holding zero, negative numbers or text stay white.
      if (bubble <= 0) continue;
      const QColor fill = table.cellColor(r, c);
      QImage& look = looks[{bubble, fill.rgb()}];
      if (look.isNull()) {
        look = QImage(s, s, QImage::Format_RGB32);
        look.fill(Qt::white);
        DrawBubble(look, BubbleRect(QRect(0, 0, s, s), s, bubble), fill, Qt::white);
      }
      // Each cell starts below the title band h and the label row row0, and right of the label
      // column col0.
      p.drawImage(col0 + c * s, h + row0 + r * s, look);
    }

  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(Qt::black);
  p.setFont(layout.labelFont);
  for (int r = 0; r < table.rowCount(); ++r)
    p.drawText(QRect(0, h + row0 + r * s, col0 - 2, s), Qt::AlignRight | Qt::AlignVCenter,
               table.rowLabels[r]);
  const QFontMetrics labels(layout.labelFont);
  for (int c = 0; c < table.columnCount(); ++c) {
    p.save();
    // After the −90° rotation the text's height runs along x, so half of ascent minus descent
    // centres the glyphs in the column.
    const int x = col0 + c * s + (s + labels.ascent() - labels.descent()) / 2;
    // Each label's baseline starts 2 pixels above the grid line under the label row, and the
    // leading blank adds more space.
    p.translate(x, h + row0 - 2);
    p.rotate(-90);
    p.drawText(0, 0, u' ' + table.columnLabels[c]);
    p.restore();
  }
  p.setFont(layout.titleFont);
  const QFontMetrics titles(layout.titleFont);
  int y = 0;
  // Each title line gets one font height from the top; the 1.1 factor and the 0.5 in the title
  // height leave the rest of the band as margin.
  for (const QString& line : table.title.split(u'\n')) {
    p.drawText(QRect(0, y, size.width(), titles.height()), Qt::AlignHCenter | Qt::AlignTop, line);
    y += titles.height();
  }
  p.setPen(kOutline);
  // Only four lines are drawn: under the title, along the bottom edge, under the column labels and
  // right of the row labels; there are no lines between cells.
  p.drawLine(0, h, size.width() - 1, h);
  p.drawLine(0, size.height() - 1, size.width() - 1, size.height() - 1);
  p.drawLine(0, h + row0, size.width() - 1, h + row0);
  p.drawLine(col0 - 1, h, col0 - 1, size.height() - 1);
  return picture;
}

}  // namespace vx
