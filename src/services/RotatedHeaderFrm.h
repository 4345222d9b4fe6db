#pragma once
// Column headings turned by 90 degrees (read bottom to top), switched on and off
// by a grid's "vertical labels" toggle. The heading text stays the model's own:
// only the drawing turns, so copies, exports and sorts see the plain text.
#include <QHeaderView>

class QTableView;

namespace vx {

class RotatedHeaderView : public QHeaderView {
 public:
  // Headings before `firstColumn` (a name column) stay level.
  explicit RotatedHeaderView(QWidget* parent, int firstColumn = 1);
  bool rotated() const { return rotated_; }
  void setRotated(bool on);
  int firstColumn() const { return firstColumn_; }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  QSize sectionSizeFromContents(int logicalIndex) const override;
  QSize sizeHint() const override;

 private:
  bool turned(int logicalIndex) const { return rotated_ && logicalIndex >= firstColumn_; }
  bool rotated_ = false;
  int firstColumn_;
};

// Height of a heading row that holds the headings from `firstColumn` on turned:
// the widest of them in bold with a "W" after it.
int RotatedHeadingHeight(const QTableView* grid, int firstColumn);

// Turns the grid's headings from `firstColumn` on (installing a turning header
// the first time), marks the grid as having vertical headings (property "Tag"
// -9, so that column sizing ignores them, 0 when off) and fits the heading row.
void SetRotatedHeadings(QTableView* grid, bool on, int firstColumn = 1);

}  // namespace vx
