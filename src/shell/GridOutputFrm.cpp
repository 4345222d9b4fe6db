/*
 * Connects QTableView grids and chart pictures to the clipboard, printers and files, using
 * GridOutput's model builders for the content. Each copy, save and print action first asks
 * ExportAllowed, and the grid actions also need a model; otherwise they do nothing and return
 * empty or false. View state (column widths, header visibility and heights, font, selection) is
 * read here into a GridPictureLayout, GridTable or ReportGrid, which then shapes how the model's
 * data is written. Printing uses a given printer or one chosen in the print dialog, and the folder
 * of the last chart save is kept between calls in a function-local static.
 */
#include "shell/GridOutputFrm.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <climits>
#include <memory>

#include "data/ReportStore.h"
#include "reports/GridTable.h"
#include "reports/SaveInfo.h"
#include "services/Messages.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"
#include "shell/GridOutput.h"

namespace vx {
namespace {

constexpr Translator trGridOutputFrm{"GridOutput"};

// Only fully selected rows count, in sorted order. When none is fully selected, the current row
// alone is used, if there is one.
RowSelection selectedRows(const QTableView* grid) {
  RowSelection rows;
  if (const QItemSelectionModel* selection = grid->selectionModel()) {
    for (const QModelIndex& index : selection->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    if (rows.empty() && selection->currentIndex().isValid())
      rows.push_back(selection->currentIndex().row());
  }
  return rows;
}

// A printer: the one given, or one chosen in the print dialog (null when cancelled).
QPrinter* choosePrinter(QPrinter* given, std::unique_ptr<QPrinter>& owned) {
  if (given) return given;
  // The printer lives in the caller's unique_ptr, so it outlives this call and is freed when the
  // caller's scope ends.
  owned = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(owned.get(), QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return owned.get();
}

QString& chartFolder() {
  static QString folder;
  return folder;
}

}  // namespace

GridPictureLayout PictureLayoutOf(const QTableView* grid) {
  GridPictureLayout layout;
  const QAbstractItemModel* model = grid->model();
  const int columns = model ? model->columnCount() : 0;
  for (int c = 0; c < columns; ++c) layout.columnWidths.push_back(grid->columnWidth(c));
  // RenderGridImage always draws a heading row, so a hidden header still gets one, as tall as a
  // default row. A visible header is at least 1 pixel high.
  layout.headerHeight = grid->horizontalHeader()->isVisible()
                            ? std::max(grid->horizontalHeader()->height(), 1)
                            : grid->verticalHeader()->defaultSectionSize();
  layout.rowHeight = grid->verticalHeader()->defaultSectionSize();
  layout.font = grid->font();
  return layout;
}

GridTable GridTableOf(const QTableView* grid) {
  std::vector<int> widths;
  const QAbstractItemModel* model = grid->model();
  for (int c = 0; c < model->columnCount(); ++c)
    widths.push_back(grid->isColumnHidden(c) ? 0 : std::max(grid->columnWidth(c), 1));
  GridTable table = GridTableFromModel(*model, std::move(widths));
  table.font = grid->font();
  return table;
}

QString SaveGridToDisk(const QString& title, const QTableView* grid, bool withPictures) {
  if (!ExportAllowed() || !grid->model()) return {};
  GridTable table = GridTableOf(grid);
  // The keyword-in-context list keeps its keyword column as text in SPSS files.
  table.keywordInContext = grid->objectName() == QLatin1String("KwicGrid");
  // Rendering happens only when the callback is invoked. It captures the view pointer, so the view
  // must still exist at that time.
  return TSaveInfoDlg::SaveTableToDisk(title, table, withPictures, [grid] {
    return RenderGridImage(*grid->model(), PictureLayoutOf(grid));
  });
}

void CopySelectionWithHeaders(const QTableView* grid) {
  if (!ExportAllowed() || !grid->model() || !grid->selectionModel()) return;
  const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return;
  // The bounding box of all selected cells is used, so a scattered selection copies its enclosing
  // rectangle.
  int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
  for (const QModelIndex& i : selected) {
    left = std::min(left, i.column());
    right = std::max(right, i.column());
    top = std::min(top, i.row());
    bottom = std::max(bottom, i.row());
  }
  GridTable table = GridTableOf(grid);
  const QAbstractItemModel& model = *grid->model();
  table.fixedRows = grid->horizontalHeader()->isHidden() ? 0 : 1;
  // With the header hidden, the first row of table.cells (the heading row) is erased, so table
  // rows line up with model rows.
  if (table.fixedRows == 0) table.cells.erase(table.cells.begin());
  const bool rowHeadings = !grid->verticalHeader()->isHidden();
  if (rowHeadings) {
    // The row headings become a fixed first column.
    table.fixedColumns = 1;
    table.columnWidths.insert(table.columnWidths.begin(), grid->verticalHeader()->width());
    for (int r = 0; r < table.rowCount(); ++r) {
      // row is negative only in the heading row, whose corner cell is left empty.
      const int row = r - table.fixedRows;
      table.cells[std::size_t(r)].prepend(
          row < 0 ? QString() : model.headerData(row, Qt::Vertical, Qt::DisplayRole).toString());
    }
  }
  table.rowHeights.clear();
  // Heading rows take the header's height and the others take the view's height for each row.
  for (int r = 0; r < table.rowCount(); ++r)
    table.rowHeights.push_back(r < table.fixedRows ? grid->horizontalHeader()->height()
                                                   : grid->rowHeight(r - table.fixedRows));
  // The selection is in model coordinates; adding the fixed column and row counts maps it into the
  // table.
  const int shift = table.fixedColumns;
  const GridTable block =
      BlockWithHeadings(table, left + shift, right + shift, top + table.fixedRows,
                        bottom + table.fixedRows, 64, grid->verticalHeader()->defaultSectionSize());
  // The clipboard receives both tab text and HTML and takes ownership of the QMimeData. Cells that
  // HoldsCellMarkup accepts go in unescaped and the rest are escaped; fixed rows and columns
  // become th cells.
  auto* mime = new QMimeData;
  mime->setText(GridTableAsTabText(block));
  QString html = QStringLiteral("<table>");
  for (int r = 0; r < block.rowCount(); ++r) {
    html += QStringLiteral("<tr>");
    for (int c = 0; c < block.columnCount(); ++c) {
      const bool heading = r < block.fixedRows || c < block.fixedColumns;
      const QString& text = block.cell(r, c);
      html += (heading ? QStringLiteral("<th>") : QStringLiteral("<td>")) +
              (HoldsCellMarkup(text) ? text : text.toHtmlEscaped()) +
              (heading ? QStringLiteral("</th>") : QStringLiteral("</td>"));
    }
    html += QStringLiteral("</tr>");
  }
  mime->setHtml(html + QStringLiteral("</table>"));
  QApplication::clipboard()->setMimeData(mime);
}

void CopyGridAsText(const QTableView* grid) {
  if (!ExportAllowed() || !grid->model()) return;
  QApplication::clipboard()->setText(GridAsText(*grid->model()));
}

void CopySelectedRows(const QTableView* grid) {
  if (!ExportAllowed() || !grid->model()) return;
  const RowSelection rows = selectedRows(grid);
  QApplication::clipboard()->setText(GridAsText(*grid->model(), &rows));
}

void CopyGridAsHtml(QTableView* grid) {
  if (!ExportAllowed() || !grid->model()) return;
  // The flag is true only while the two strings are built, and it is reset before the clipboard
  // changes.
  CopyingGridAsHtml() = true;
  auto* mime = new QMimeData;
  mime->setHtml(GridAsHtml(*grid->model()));
  mime->setText(GridAsText(*grid->model()));
  CopyingGridAsHtml() = false;
  QApplication::clipboard()->setMimeData(mime);
}

void CopyGridAsBitmap(const QTableView* grid) {
  if (!ExportAllowed() || !grid->model()) return;
  // Rendering errors such as a too-large table or failed allocation are shown as a message instead
  // of propagating.
  try {
    QApplication::clipboard()->setImage(RenderGridImage(*grid->model(), PictureLayoutOf(grid)));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

bool PrintGridWithTitle(const QString& title, const QTableView* grid, QPrinter* printer) {
  if (!ExportAllowed() || !grid->model()) return false;
  // The given title is stored first and offered for editing, so after a cancel PrintTitle still
  // holds the given title while the function returns false.
  PrintTitle() = title;
  QString answer = PrintTitle();
  if (!interaction().inputQuery(trGridOutputFrm("Print title"), trGridOutputFrm("Title:"), answer,
                                false, 1))
    return false;
  PrintTitle() = answer;
  std::unique_ptr<QPrinter> owned;
  QPrinter* target = choosePrinter(printer, owned);
  if (!target) return false;
  target->setDocName(QStringLiteral("Verbolex frequency table"));

  const QAbstractItemModel& model = *grid->model();
  QPainter painter;
  if (!painter.begin(target)) {
    ShowErrorMessage(trGridOutputFrm("The printer could not be started."));
    return false;
  }
  const QRect page = painter.viewport();
  // Converts screen pixels to printer pixels: a 600 dpi printer over a 96 dpi screen gives 6.25,
  // so the margin becomes 312.
  const double scale = double(target->resolution()) / grid->logicalDpiX();
  // Margins of 50 screen pixels, scaled to the printer.
  const int margin = int(50 * scale);
  const QRect area = page.adjusted(margin, margin, -margin, -margin);

  QFont titleFont(QStringLiteral("Arial"));
  titleFont.setPointSize(14);
  titleFont.setBold(true);
  QFont cellFont = grid->font();
  QFont headingFont = cellFont;
  headingFont.setBold(true);

  std::vector<double> widths;
  double total = 0;
  for (int c = 0; c < model.columnCount(); ++c) {
    widths.push_back(grid->columnWidth(c) * scale);
    total += widths.back();
  }
  // A table wider than the page is narrowed to it.
  const double shrink = total > area.width() ? area.width() / total : 1.0;
  for (double& w : widths) w *= shrink;
  const double tableWidth = total * shrink;
  const int rowHeight = int(grid->verticalHeader()->defaultSectionSize() * scale);
  const int left = area.left() + int((area.width() - tableWidth) / 2);  // centred

  // Heading cells are centred. Data cells use their alignment role, or centred when there is none.
  // No cell borders are drawn.
  auto drawRow = [&](int y, const std::function<QString(int)>& text, const QFont& font,
                     bool headingRow, int row) {
    double x = left;
    painter.setFont(font);
    for (int c = 0; c < int(widths.size()); ++c) {
      const QRectF cell(x, y, widths[c], rowHeight);
      int align = Qt::AlignCenter;
      if (!headingRow) {
        const QVariant a = model.index(row, c).data(Qt::TextAlignmentRole);
        if (a.isValid()) align = a.toInt();
      }
      painter.drawText(cell.adjusted(3 * scale, 0, -3 * scale, 0), align | Qt::TextSingleLine,
                       text(c));
      x += widths[c];
    }
  };
  auto heading = [&](int c) { return model.headerData(c, Qt::Horizontal).toString(); };

  int row = 0;
  bool firstPage = true;
  // Runs at least once, so an empty model still prints one page with the title and heading row.
  // Every page repeats both.
  while (firstPage || row < model.rowCount()) {
    if (!firstPage) target->newPage();
    firstPage = false;
    int y = area.top();
    painter.setFont(titleFont);
    const QRect titleRect(area.left(), y, area.width(), QFontMetrics(titleFont, target).height());
    painter.drawText(titleRect, Qt::AlignCenter, PrintTitle());
    y = titleRect.bottom() + int(10 * scale);
    const int top = y;
    drawRow(y, heading, headingFont, true, -1);
    y += rowHeight;
    // A row is placed only when its whole height fits above the bottom margin.
    while (row < model.rowCount() && y + rowHeight <= area.bottom()) {
      drawRow(
          y, [&](int c) { return model.index(row, c).data().toString(); }, cellFont, false, row);
      y += rowHeight;
      ++row;
    }
    // Borders around the table only.
    painter.drawRect(QRectF(left, top, tableWidth, y - top));
  }
  painter.end();
  return true;
}

QString SaveChartBitmap(const QImage& picture) {
  if (!ExportAllowed()) return QString();
  const QString file = interaction().chooseSaveFile(trGridOutputFrm("Save picture"), chartFolder(),
                                                    ChartPictureFilter());
  if (file.isEmpty()) return QString();
  // Remembers the chosen folder for the next dialog. Returns the name actually written, whose
  // extension may have changed, or an empty string on cancel, refusal or error.
  chartFolder() = QFileInfo(file).absolutePath();
  try {
    // The entry comes from the chosen name's extension, not from the filter selected in the
    // dialog.
    return SaveChartPicture(picture, file, ChartFilterEntryOf(file));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return QString();
  }
}

bool PrintChartBitmap(const QImage& picture, QPrinter* printer) {
  if (!ExportAllowed() || picture.isNull()) return false;
  interaction().processEvents();
  std::unique_ptr<QPrinter> owned;
  QPrinter* target = choosePrinter(printer, owned);
  if (!target) return false;
  // The orientation is set before painter.begin, so the viewport read afterwards has the turned
  // page's size.
  target->setPageOrientation(ChartPrintLandscape(picture.size()) ? QPageLayout::Landscape
                                                                 : QPageLayout::Portrait);
  QPainter painter;
  if (!painter.begin(target)) {
    ShowErrorMessage(trGridOutputFrm("The printer could not be started."));
    return false;
  }
  const QRect page = painter.viewport();
  painter.drawImage(ChartPrintTarget(picture.size(), page.size()), picture);
  painter.end();
  return true;
}

// Off: the header is as high as a default row. On: its height is the widest bold heading plus "W",
// measured as horizontal advance from column 1 onward. With one column or none, the height is 0.
void SetVerticalGridHeader(bool on, QTableView* grid) {
  QHeaderView* header = grid->horizontalHeader();
  if (!on) {
    header->setFixedHeight(grid->verticalHeader()->defaultSectionSize());
    return;
  }
  QFont bold = grid->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  int tallest = 0;
  const QAbstractItemModel* model = grid->model();
  for (int c = 1; model && c < model->columnCount(); ++c)
    tallest = std::max(
        tallest, metrics.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString() + u'W'));
  header->setFixedHeight(tallest);
}

void SetGridLines(QTableView* grid, bool on) {
  grid->setShowGrid(on);
  // Turning lines off clears the view's whole style sheet, not only the gridline rule.
  grid->setStyleSheet(on ? QStringLiteral("QTableView { gridline-color: #C0C0C0; }") : QString());
}

// Widths are measured with the view's own font and applied to every column the model reports.
void AutoSizeLargeGridColumns(QTableView* grid, int rowsToSample, int maxWidth) {
  if (!grid->model()) return;
  const QFontMetrics metrics(grid->font());
  const std::vector<int> widths = AutoSizeLargeGridColumns(
      *grid->model(), rowsToSample, maxWidth,
      [&](const QString& text) { return metrics.horizontalAdvance(text); });
  for (int c = 0; c < int(widths.size()); ++c) grid->setColumnWidth(c, widths[c]);
}

void CopyGridByKind(QTableView* grid, int kind) {
  // Kind 0 copies text, 1 HTML, 2 a picture, 3 the selected rows; any other kind is ignored.
  switch (kind) {
    case 0:
      return CopyGridAsText(grid);
    case 1:
      return CopyGridAsHtml(grid);
    case 2:
      return CopyGridAsBitmap(grid);
    case 3:
      return CopySelectedRows(grid);
    default:
      return;
  }
}

ReportGrid ReportGridOfView(const QTableView* grid,
                            const std::function<int(int column)>& alignment) {
  const QAbstractItemModel& m = *grid->model();
  // Cells are addressed as (column, row). Row 0 holds the bold headings with alignment 2, and rows
  // 1 to rowCount hold the data, with alignment called once per column.
  ReportGrid page(m.columnCount(), m.rowCount() + 1);
  for (int c = 0; c < m.columnCount(); ++c) {
    page.setColumnWidth(c, grid->columnWidth(c));
    ReportGridCell& heading = page.cell(c, 0);
    heading.text = m.headerData(c, Qt::Horizontal).toString();
    heading.alignment = 2;
    heading.bold = true;
    const int align = alignment(c);
    for (int r = 0; r < m.rowCount(); ++r) {
      ReportGridCell& cell = page.cell(c, r + 1);
      cell.text = m.index(r, c).data().toString();
      cell.alignment = align;
    }
  }
  return page;
}

}  // namespace vx
