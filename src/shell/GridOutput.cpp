/*
 * Turns a QAbstractItemModel's heading row and cells into tab text, an HTML table, CSV or an RGB32
 * picture, and writes pictures through QSaveFile, so a failed write leaves the target file
 * untouched. Every writer reads headings through headerData and cells through the display role, so
 * the output follows what the model shows rather than any view. The chart helpers choose a picture
 * format from an extension or a filter entry, lay out a printed chart and write series as a tab
 * table. The column sizer measures text through a caller's function, and the font helpers read and
 * write a text form with colour names or a $00BBGGRR number. Three process-wide values are kept in
 * function-local statics shared with the form code: the export check, the HTML-copy flag and the
 * print title.
 */
#include "shell/GridOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageWriter>
#include <QLocale>
#include <QPainter>
#include <QSaveFile>
#include <cmath>
#include <stdexcept>

#include "services/TextUtilities.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

constexpr Translator trGridOutput{"GridOutput"};

// Rows end with CR LF on every platform, including after the last row.
const QString kCrLf = QStringLiteral("\r\n");

// Indices 0 to rowCount-1 in order; used when the caller gives no selection.
RowSelection allRows(const QAbstractItemModel& model) {
  RowSelection rows(model.rowCount());
  for (int r = 0; r < model.rowCount(); ++r) rows[r] = r;
  return rows;
}

QString heading(const QAbstractItemModel& model, int column) {
  return model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString cell(const QAbstractItemModel& model, int row, int column) {
  return model.index(row, column).data(Qt::DisplayRole).toString();
}

QString htmlEscape(const QString& text) { return TextToHtml(text); }

// Only fields holding a comma, a quote, a CR or an LF are quoted, with inner quotes doubled: a"b
// becomes "a""b", while a plain field is returned unchanged.
QString csvField(const QString& text) {
  if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
      !text.contains(u'\r'))
    return text;
  QString quoted = text;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

// std::nearbyint follows the current rounding mode; under the default round-to-nearest mode ties
// go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
double roundHalfEven(double v) { return std::nearbyint(v); }

struct NamedColor {
  const char* name;
  QRgb rgb;
};
// The platform's colour names; the system colours are read as their usual values.
constexpr NamedColor kColorNames[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x800000},     {"clGreen", 0x008000},
    {"clOlive", 0x808000}, {"clNavy", 0x000080},       {"clPurple", 0x800080},
    {"clTeal", 0x008080},  {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF0000},   {"clLime", 0x00FF00},       {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},  {"clFuchsia", 0xFF00FF},    {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xA6CAF0},
    {"clCream", 0xFFFBF0}, {"clMedGray", 0xA0A0A4},
};
// Only read by TextToColor; ColorToText searches kColorNames alone, so these colours are written
// back as $00BBGGRR numbers.
constexpr NamedColor kSystemColorNames[] = {
    {"clWindowText", 0x000000}, {"clWindow", 0xFFFFFF},    {"clBtnFace", 0xF0F0F0},
    {"clBtnText", 0x000000},    {"clHighlight", 0x0078D7}, {"clHighlightText", 0xFFFFFF},
    {"clGrayText", 0x6D6D6D},   {"clInfoBk", 0xFFFFE1},    {"clInfoText", 0x000000},
};

}  // namespace

// One std::function for the whole process; while it is empty, nothing restricts exports.
std::function<bool()>& ExportAllowedCheck() {
  static std::function<bool()> check;
  return check;
}

// An empty check counts as allowed, so every export works until a check is installed.
bool ExportAllowed() {
  const auto& check = ExportAllowedCheck();
  return !check || check();
}

bool& CopyingGridAsHtml() {
  static bool copying = false;
  return copying;
}

QString& PrintTitle() {
  static QString title;
  return title;
}

// --- Text and HTML ---------------------------------------------------------------------------

QString GridAsText(const QAbstractItemModel& model, const RowSelection* rows) {
  // With a selection, `all` stays empty and `chosen` refers to the caller's vector; the full index
  // list is built only when no selection is given. Rows are written in the selection's order, and
  // duplicates are written twice.
  const RowSelection all = rows ? RowSelection() : allRows(model);
  const RowSelection& chosen = rows ? *rows : all;
  const int columns = model.columnCount();
  QString text;
  for (int c = 0; c < columns; ++c) {
    if (c > 0) text += u'\t';
    text += heading(model, c);
  }
  text += kCrLf;
  for (int r : chosen) {
    for (int c = 0; c < columns; ++c) {
      if (c > 0) text += u'\t';
      text += cell(model, r, c);
    }
    text += kCrLf;
  }
  return text;
}

// Headings go in th cells and data in td cells, each passed through TextToHtml; no alignment, font
// or background role is read, so the table has no colours.
QString GridAsHtml(const QAbstractItemModel& model, const RowSelection* rows) {
  const RowSelection all = rows ? RowSelection() : allRows(model);
  const RowSelection& chosen = rows ? *rows : all;
  const int columns = model.columnCount();
  QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\">") + kCrLf + "<tr>";
  for (int c = 0; c < columns; ++c) html += "<th>" + htmlEscape(heading(model, c)) + "</th>";
  html += "</tr>" + kCrLf;
  for (int r : chosen) {
    html += "<tr>";
    for (int c = 0; c < columns; ++c) html += "<td>" + htmlEscape(cell(model, r, c)) + "</td>";
    html += "</tr>" + kCrLf;
  }
  html += "</table>" + kCrLf;
  return html;
}

// Always writes every row; unlike GridAsText there is no row selection.
QString GridAsCsv(const QAbstractItemModel& model) {
  const int columns = model.columnCount();
  QString text;
  for (int c = 0; c < columns; ++c) {
    if (c > 0) text += u',';
    text += csvField(heading(model, c));
  }
  text += kCrLf;
  for (int r = 0; r < model.rowCount(); ++r) {
    for (int c = 0; c < columns; ++c) {
      if (c > 0) text += u',';
      text += csvField(cell(model, r, c));
    }
    text += kCrLf;
  }
  return text;
}

// --- Pictures --------------------------------------------------------------------------------

QImage RenderGridImage(const QAbstractItemModel& model, const GridPictureLayout& layout) {
  const int columns = model.columnCount();
  // Missing widths default to 85 pixels and surplus ones are dropped. Width and height start at 1
  // so the right and bottom border lines of the last column and row fall inside the picture. For
  // example, 3 columns with no widths, a 19-pixel heading and 10 rows of 19 give 256 x 210.
  std::vector<int> widths = layout.columnWidths;
  widths.resize(columns, 85);
  qint64 width = 1;
  for (int w : widths) width += w;
  const qint64 height = 1 + layout.headerHeight + qint64(model.rowCount()) * layout.rowHeight;
  // A picture beyond a gigabyte cannot be made reliably (nor opened by viewers).
  if (width * height * 4 > (qint64(1) << 30) || width > 32767 || height > 2000000)
    throw std::runtime_error(
        trGridOutput("The table is too large to be saved as a picture (%1 x %2 pixels).")
            .arg(width)
            .arg(height)
            .toStdString());
  // A failed allocation gives a null QImage; it is turned into an exception before any painting
  // starts.
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (image.isNull())
    throw std::runtime_error(
        trGridOutput("Not enough memory for a picture of the table.").toStdString());
  image.fill(Qt::white);

  QPainter painter(&image);
  const QColor lines(0xC0, 0xC0, 0xC0);
  QFont bold = layout.font;
  bold.setBold(true);
  // Fills only when a valid background is given, draws the light-gray cell border, then the text
  // kept to one line with 3 pixels of padding on each side.
  auto drawCell = [&](const QRect& rect, const QString& text, int alignment, const QFont& font,
                      const QColor& background) {
    if (background.isValid()) painter.fillRect(rect, background);
    painter.setPen(lines);
    painter.drawRect(rect);
    painter.setPen(Qt::black);
    painter.setFont(font);
    painter.drawText(rect.adjusted(3, 0, -3, 0), alignment | Qt::TextSingleLine, text);
  };

  // Headings are centred, bold, on a light-gray background and as tall as layout.headerHeight.
  int x = 0;
  for (int c = 0; c < columns; ++c) {
    drawCell(QRect(x, 0, widths[c], layout.headerHeight), heading(model, c), Qt::AlignCenter, bold,
             QColor(0xF0, 0xF0, 0xF0));
    x += widths[c];
  }
  for (int r = 0; r < model.rowCount(); ++r) {
    // Row r starts below the heading at headerHeight + r x rowHeight, so with 19 and 19 row 2
    // starts at y 57.
    const int y = layout.headerHeight + r * layout.rowHeight;
    x = 0;
    for (int c = 0; c < columns; ++c) {
      const QModelIndex index = model.index(r, c);
      // The cell's alignment, font and background roles override the layout. A cell font is
      // resolved against layout.font, so attributes it leaves unset come from the grid font.
      // Without an alignment role, text is left-aligned and vertically centred.
      const QVariant align = index.data(Qt::TextAlignmentRole);
      const QVariant font = index.data(Qt::FontRole);
      const QVariant background = index.data(Qt::BackgroundRole);
      drawCell(QRect(x, y, widths[c], layout.rowHeight), index.data().toString(),
               align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter),
               font.isValid() ? font.value<QFont>().resolve(layout.font) : layout.font,
               background.isValid() ? background.value<QColor>() : QColor());
      x += widths[c];
    }
  }
  return image;
}

PictureFormat PictureFormatOf(const QString& fileName) {
  // Only the last suffix counts, compared in upper case, so "a.PnG" is PNG and a name without an
  // extension becomes a bitmap.
  const QString ext = QFileInfo(fileName).suffix().toUpper();
  if (ext == QStringLiteral("PNG")) return PictureFormat::Png;
  if (ext == QStringLiteral("JPG") || ext == QStringLiteral("JPEG")) return PictureFormat::Jpeg;
  return PictureFormat::Bmp;
}

void SavePicture(const QImage& picture, const QString& fileName, PictureFormat format) {
  // QSaveFile writes to a temporary file and replaces fileName only on commit. Each of the three
  // failure points throws with the file's or the writer's error text, and an uncommitted QSaveFile
  // discards its temporary file.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw std::runtime_error(
        trGridOutput("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
  QImageWriter writer(&file, format == PictureFormat::Png    ? QByteArrayLiteral("png")
                             : format == PictureFormat::Jpeg ? QByteArrayLiteral("jpeg")
                                                             : QByteArrayLiteral("bmp"));
  QImage image = picture;
  // JPEG is converted to RGB32 and written at quality 90 with progressive scan; bitmaps and opaque
  // PNGs are written as given.
  if (format == PictureFormat::Jpeg) {
    image = picture.convertToFormat(QImage::Format_RGB32);
    writer.setQuality(90);
    writer.setProgressiveScanWrite(true);
  } else if (format == PictureFormat::Png && image.hasAlphaChannel()) {
    // No transparent colour: the picture is written opaque.
    image = picture.convertToFormat(QImage::Format_RGB32);
  }
  if (!writer.write(image))
    throw std::runtime_error(
        trGridOutput("Cannot write %1: %2").arg(fileName, writer.errorString()).toStdString());
  if (!file.commit())
    throw std::runtime_error(
        trGridOutput("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
}

void SaveGridAsImage(const QImage& picture, const QString& fileName) {
  SavePicture(picture, fileName, PictureFormatOf(fileName));
}

// The entries are in the order PNG, BMP, JPEG, matching the numbers 1, 2 and 3 used by
// ChartFilterEntryOf and SaveChartPicture.
QString ChartPictureFilter() {
  return trGridOutput("Portable Network Graphic (*.png)") + QStringLiteral(";;") +
         trGridOutput("Windows Bitmap (*.bmp)") + QStringLiteral(";;") +
         trGridOutput("JPEG (*.jpg)");
}

// A name ending in .bmp gives 2. An unknown extension, which PictureFormatOf reads as a bitmap,
// gives 1, so the chart is saved as PNG. The .jpg and .jpeg extensions give 3, and .png gives 1.
int ChartFilterEntryOf(const QString& fileName) {
  switch (PictureFormatOf(fileName)) {
    case PictureFormat::Bmp:
      return QFileInfo(fileName).suffix().compare(QStringLiteral("bmp"), Qt::CaseInsensitive) == 0
                 ? 2
                 : 1;
    case PictureFormat::Jpeg:
      return 3;
    default:
      return 1;
  }
}

QString SaveChartPicture(const QImage& picture, const QString& fileName, int filterEntry) {
  // Entry 2 is BMP, 3 is JPEG, and any other number is PNG.
  const PictureFormat format = filterEntry == 2   ? PictureFormat::Bmp
                               : filterEntry == 3 ? PictureFormat::Jpeg
                                                  : PictureFormat::Png;
  const char* extension = filterEntry == 2 ? "bmp" : filterEntry == 3 ? "jpg" : "png";
  // The name keeps the user's spelling of a matching extension.
  QString name = fileName;
  const QString suffix = QFileInfo(fileName).suffix();
  // For entry 3, both "jpg" and "jpeg" count as matching. Any other suffix is chopped together
  // with its dot and replaced: "chart.png" saved with entry 2 becomes "chart.bmp", and "chart"
  // with entry 1 becomes "chart.png".
  const bool matches =
      suffix.compare(QLatin1String(extension), Qt::CaseInsensitive) == 0 ||
      (filterEntry == 3 && suffix.compare(QStringLiteral("jpeg"), Qt::CaseInsensitive) == 0);
  if (!matches) {
    if (!suffix.isEmpty()) name.chop(suffix.size() + 1);
    name += u'.' + QLatin1String(extension);
  }
  SavePicture(picture, name, format);
  return name;
}

bool ChartPrintLandscape(const QSize& bitmap) {
  // A zero height gives portrait; otherwise only a picture strictly wider than high prints
  // landscape, so a square one prints portrait.
  return bitmap.height() > 0 && double(bitmap.width()) / bitmap.height() > 1;
}

QRect ChartPrintTarget(const QSize& bitmap, const QSize& page) {
  // Worked example: a 400 x 800 picture (ratio 0.5) on a 2000 x 3000 page gives top 120, bottom
  // 2880, left 30 and width round(0.5 x 2760) = 1380, so the result is QRect(30, 120, 1380, 2760).
  // A zero-height picture is treated as ratio 1.
  const double ratio = bitmap.height() > 0 ? double(bitmap.width()) / bitmap.height() : 1;
  const int top = static_cast<int>(roundHalfEven(0.04 * page.height()));
  const int bottom = page.height() - top;
  const int left = static_cast<int>(roundHalfEven(0.015 * page.width()));
  const int right = left + static_cast<int>(roundHalfEven(ratio * (bottom - top)));
  return QRect(left, top, right - left, bottom - top);
}

// --- Column widths and labels ----------------------------------------------------------------

std::vector<int> AutoSizeLargeGridColumns(const QAbstractItemModel& model, int rowsToSample,
                                          int maxWidth,
                                          const std::function<int(const QString&)>& textWidth) {
  const int columns = model.columnCount();
  const int rows = model.rowCount();
  std::vector<int> widths(columns, 0);
  // Small grid: every row is measured, and each width is min(widest text + 4, maxWidth), so a
  // widest text of 60 with a maximum of 200 gives 64.
  if (rows < rowsToSample) {
    for (int c = 0; c < columns; ++c) {
      int w = textWidth(heading(model, c));
      for (int r = 0; r < rows; ++r) w = std::max(w, textWidth(cell(model, r, c)));
      widths[c] = std::min(w + 4, maxWidth);
    }
    return widths;
  }
  QElapsedTimer shown;
  for (int c = 0; c < columns; ++c) {
    // Progress shows at the first column and then at most once per 250 ms, as the percentage of
    // columns already done.
    if (!shown.isValid() || shown.elapsed() >= 250) {
      interaction().showProgress(trGridOutput("Sorting && Resizing Grid"), false,
                                 double(c) / columns * 100);
      shown.restart();
    }
    // The start is the heading width x 1.2, rounded half to even, so a 45-pixel heading starts at
    // 54.
    int w = static_cast<int>(roundHalfEven(1.2 * textWidth(heading(model, c))));
    // Row 0 of the sample is the heading row.
    for (int r = 0; r < rowsToSample; ++r) {
      // Sample rows 1 to rowsToSample-1 read data rows 0 to rowsToSample-2. These always exist,
      // because this branch runs only when the grid has at least rowsToSample rows.
      const int measured = textWidth(r == 0 ? heading(model, c) : cell(model, r - 1, c));
      w = std::max(w, measured);
      // Once a text plus 8 reaches maxWidth, w + 8 does too, so the result is capped at maxWidth
      // and the remaining rows cannot change it.
      if (measured + 8 >= maxWidth) break;
    }
    widths[c] = std::min(maxWidth, w + 8);
  }
  interaction().showProgress(QString(), false, 0);
  return widths;
}

int FitLabelFontSize(int startSize, int minimumSize, const std::function<bool(int)>& fits) {
  // Steps down one size at a time. fits is never called at minimumSize, so minimumSize is returned
  // untested, and a startSize at or below it is returned as given.
  int size = startSize;
  while (size > minimumSize && !fits(size)) --size;
  return size;
}

bool BottomLabelsFit(int axisLength, int labelHeight, int labelCount) {
  // A zero label height or label count always fits. Example: axis 300 with 12 labels 20 high needs
  // 240, giving 1.25, which fits; 13 labels need 260, giving about 1.15, which does not.
  const double needed = double(labelHeight) * labelCount;
  return needed == 0 || axisLength / needed >= 1.2;
}

QString ChartAsTextTable(const std::vector<ChartSeriesValues>& series, bool horizontalBars,
                         const QString& title) {
  QLocale locale;
  // Group separators are turned off, so 12345.5 is written without a thousands separator; values
  // use up to 15 significant digits.
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  // The row count comes from the first series' labels. Longer value lists are cut at that count,
  // and shorter ones leave empty cells. The top-left cell stays empty.
  const int points = series.empty() ? 0 : static_cast<int>(series.front().labels.size());
  const int columns = static_cast<int>(series.size()) + 1;
  QString text = title + kCrLf;
  for (int r = 0; r <= points; ++r) {
    for (int c = 0; c < columns; ++c) {
      QString value;
      if (r == 0 && c > 0) {
        value = series[c - 1].title;
      } else if (r > 0 && c == 0) {
        // QStringList::value returns an empty string when the first series has fewer labels than
        // rows.
        value = series.front().labels.value(r - 1);
      } else if (r > 0) {
        // When horizontalBars is set, every series contributes its x values instead of its y
        // values.
        const std::vector<double>& values = horizontalBars ? series[c - 1].x : series[c - 1].y;
        if (r - 1 < static_cast<int>(values.size()))
          value = locale.toString(values[r - 1], 'g', 15);
      }
      text += value + u'\t';
    }
    text += kCrLf;
  }
  return text;
}

// --- Fonts -----------------------------------------------------------------------------------

QString ColorToText(const QColor& color) {
  if (!color.isValid()) return QStringLiteral("clNone");
  // The alpha is masked off before comparing, and a named colour wins over the numeric form.
  const QRgb rgb = color.rgb() & 0xFFFFFF;
  for (const NamedColor& named : kColorNames)
    if (named.rgb == rgb) return QLatin1String(named.name);
  // The platform writes colours as $00BBGGRR.
  const quint32 bgr = (qBlue(rgb) << 16) | (qGreen(rgb) << 8) | qRed(rgb);
  // Example: red 0x12, green 0x34, blue 0x56 is written as "$00563412".
  return QStringLiteral("$%1").arg(bgr, 8, 16, QChar(u'0')).toUpper();
}

QColor TextToColor(const QString& text) {
  // Names match case-insensitively: the colour names first, then the system names, then clNone,
  // which gives an invalid QColor.
  const QString t = text.trimmed();
  for (const NamedColor& named : kColorNames)
    if (t.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0) return QColor(named.rgb);
  for (const NamedColor& named : kSystemColorNames)
    if (t.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0) return QColor(named.rgb);
  if (t.compare(QStringLiteral("clNone"), Qt::CaseInsensitive) == 0) return QColor();
  bool ok = false;
  // A leading $ reads hexadecimal, otherwise decimal. Any set bit at 24 or above throws, so
  // "$01000000" is rejected. A decimal number uses the same BBGGRR order, so 255 reads as pure
  // red.
  const qint64 value = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
  if (!ok || value < 0 || value > 0xFFFFFFFF || (value >> 24) != 0)
    throw std::runtime_error(trGridOutput("'%1' is not a valid colour").arg(text).toStdString());
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QString FontToText(const QFont& font, const QColor& color) {
  QStringList styles;
  if (font.bold()) styles << QStringLiteral("Bold");
  if (font.italic()) styles << QStringLiteral("Italic");
  if (font.underline()) styles << QStringLiteral("Underline");
  if (font.strikeOut()) styles << QStringLiteral("Strikeout");
  // When pointSize is not positive, the size comes from pointSizeF rounded half to even.
  const int size =
      font.pointSize() > 0 ? font.pointSize() : static_cast<int>(roundHalfEven(font.pointSizeF()));
  return QStringLiteral("\"%1\", %2, [%3], [%4]")
      .arg(font.family())
      .arg(size)
      .arg(styles.join(u'|'), ColorToText(color));
}

void TextToFont(const QString& text, QFont& font, QColor& color) {
  // The text needs at least three commas: the family is before the first, the size between the
  // first and the second, and the style list between the second and the third.
  const qsizetype first = text.indexOf(u',');
  const qsizetype second = first < 0 ? -1 : text.indexOf(u',', first + 1);
  const qsizetype third = second < 0 ? -1 : text.indexOf(u',', second + 1);
  if (third < 0)
    throw std::runtime_error(trGridOutput("'%1' is not a font").arg(text).toStdString());
  QString name = text.left(first).trimmed();
  if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
    name = name.mid(1, name.size() - 2);
  bool ok = false;
  const int size = text.mid(first + 1, second - first - 1).trimmed().toInt(&ok);
  if (!ok)
    throw std::runtime_error(trGridOutput("'%1' is not a valid integer value")
                                 .arg(text.mid(first + 1, second - first - 1).trimmed())
                                 .toStdString());
  const QString stylePart = text.mid(second + 1, third - second - 1);
  // The colour is the last bracketed part, found with lastIndexOf, and it must open after the
  // third comma. It is parsed before the font is changed, so a bad colour throws with the font
  // untouched.
  const qsizetype open = text.lastIndexOf(u'[');
  const qsizetype close = text.lastIndexOf(u']');
  if (open < third || close < open)
    throw std::runtime_error(trGridOutput("'%1' is not a font").arg(text).toStdString());
  color = TextToColor(text.mid(open + 1, close - open - 1));
  font.setFamily(name);
  // Size 0 leaves the font's size as it was. Example: "\"Arial\", -13, [Italic], [$000000FF]"
  // gives a 13-pixel italic font in red.
  if (size > 0)
    font.setPointSize(size);
  else if (size < 0)
    font.setPixelSize(-size);  // the platform's negative sizes are heights in pixels
  // Each style is a substring test on the raw style text, so order and separators do not matter,
  // and any word not present clears its flag.
  font.setBold(stylePart.contains(QStringLiteral("Bold")));
  font.setItalic(stylePart.contains(QStringLiteral("Italic")));
  font.setUnderline(stylePart.contains(QStringLiteral("Underline")));
  font.setStrikeOut(stylePart.contains(QStringLiteral("Strikeout")));
}

}  // namespace vx
