/*
 * Draws a table's horizontal headings turned to read bottom to top from a chosen column on, while
 * the model's heading text stays as it is. RotatedHeaderView swaps width and height for the turned
 * sections, both when painting and when sizing them. Its sizeHint raises the heading row to
 * RotatedHeadingHeight. SetRotatedHeadings installs the view on a grid the first time headings are
 * switched on, and toggles it after that.
 */
#include "services/RotatedHeaderFrm.h"

#include <QAbstractItemModel>
#include <QPainter>
#include <QTableView>
#include <algorithm>

namespace vx {
namespace {

QString headingText(const QAbstractItemModel* model, int column) {
  return model ? model->headerData(column, Qt::Horizontal).toString().trimmed() : QString();
}

QFont boldOf(QFont font) {
  font.setBold(true);
  return font;
}

}  // namespace

RotatedHeaderView::RotatedHeaderView(QWidget* parent, int firstColumn)
    : QHeaderView(Qt::Horizontal, parent), firstColumn_(firstColumn) {
  setSectionsClickable(true);
  setHighlightSections(true);
}

void RotatedHeaderView::setRotated(bool on) {
  // Setting the same state returns at once, so repeated toggles cost nothing.
  if (rotated_ == on) return;
  rotated_ = on;
  // Makes the layout ask sizeHint again, which now adds or drops the turned height.
  updateGeometry();
  // The sections' sizes from their contents change with the turn.
  if (model() && model()->columnCount() > 0)
    headerDataChanged(Qt::Horizontal, 0, model()->columnCount() - 1);
  viewport()->update();
}

void RotatedHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!turned(logicalIndex)) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  painter->save();
  QHeaderView::paintSection(painter, rect, -1);  // the frame without text
  painter->setFont(boldOf(font()));
  // After the origin moves to the bottom-left corner and the painter turns by -90 degrees, x runs
  // up the section and y runs across it. The text rectangle is therefore as long as the section is
  // high and as deep as it is wide.
  painter->translate(rect.left(), rect.bottom());
  painter->rotate(-90);
  painter->drawText(QRect(2, 0, rect.height() - 4, rect.width()), Qt::AlignVCenter | Qt::AlignLeft,
                    u' ' + headingText(model(), logicalIndex));
  painter->restore();
}

QSize RotatedHeaderView::sectionSizeFromContents(int logicalIndex) const {
  if (!turned(logicalIndex)) return QHeaderView::sectionSizeFromContents(logicalIndex);
  const QFontMetrics metrics(boldOf(font()));
  // The "W" stands for the leading blank and the margins.
  return {metrics.height() + 4,
          metrics.horizontalAdvance(headingText(model(), logicalIndex) + u'W')};
}

QSize RotatedHeaderView::sizeHint() const {
  QSize s = QHeaderView::sizeHint();
  if (!rotated_) return s;
  const auto* grid = qobject_cast<const QTableView*>(parentWidget());
  // Only a header that sits in a QTableView gets the taller row, and the base height is kept when
  // it is already taller.
  if (grid) s.setHeight(std::max(s.height(), RotatedHeadingHeight(grid, firstColumn_)));
  return s;
}

int RotatedHeadingHeight(const QTableView* grid, int firstColumn) {
  const QAbstractItemModel* model = grid->model();
  const QFontMetrics metrics(boldOf(grid->font()));
  int tallest = 0;
  // A null model, or a firstColumn past the last column, gives 0.
  for (int c = std::max(0, firstColumn); model && c < model->columnCount(); ++c)
    tallest = std::max(tallest, metrics.horizontalAdvance(headingText(model, c) + u'W'));
  return tallest;
}

void SetRotatedHeadings(QTableView* grid, bool on, int firstColumn) {
  auto* header = dynamic_cast<RotatedHeaderView*>(grid->horizontalHeader());
  if (!header) {
    // Switching off a grid that never had a turning header changes nothing, not even its Tag.
    if (!on) return;
    header = new RotatedHeaderView(grid, firstColumn);
    grid->setHorizontalHeader(header);
  }
  grid->setProperty("Tag", on ? -9 : 0);
  header->setRotated(on);
}

}  // namespace vx
