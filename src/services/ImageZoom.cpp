/*
 * Shows a QImage scaled by a zoom percentage from an offset into the picture, with optional scroll
 * bars. Setters store their state, then either refit (Fit) or call updateView. updateView gets the
 * scale from zoomScale, clamps the offset, sets up the bars and schedules a repaint. syncing_
 * keeps scrollContentsBy from treating bar changes made here as user scrolling. painting_ keeps
 * Fit and updateView from queuing repaints while paintEvent runs, which includes slots connected
 * to OnPaint.
 */
#include "services/ImageZoom.h"

#include <QPainter>
#include <QScrollBar>

namespace vx {

ImageZoom::ImageZoom(QWidget* parent) : QAbstractScrollArea(parent) {
  resize(105, 105);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // paintEvent covers every viewport pixel, either with the picture or with white, so Qt need not
  // clear the viewport first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageZoom::setPicture(const QImage& picture) {
  picture_ = picture;
  // The flag stays on only for a non-null picture that is not transparent and is at least as large
  // as the viewport in both directions.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent, !picture_.isNull() && !transparent_ &&
                                                        picture_.width() >= viewport()->width() &&
                                                        picture_.height() >= viewport()->height());
  // Under auto fit a new picture is refitted; otherwise the zoom and offset carry over.
  if (autoFit_)
    Fit();
  else
    updateView();
}

void ImageZoom::setZoom(int percent) {
  // Auto fit ends even when the call changes nothing else: setZoom(0) or the current percent
  // returns without a repaint.
  autoFit_ = false;
  if (percent <= 0 || percent == zoom_) return;
  zoom_ = percent;
  updateView();
}

void ImageZoom::setZoomOffset(QPoint offset) {
  if (offset == offset_) return;
  offset_ = offset;
  updateView();
}

void ImageZoom::setScrollBar(bool on) {
  if (on == scrollBar_) return;
  scrollBar_ = on;
  updateView();
}

void ImageZoom::setTransparent(bool on) {
  if (on == transparent_) return;
  transparent_ = on;
  // Running setPicture again recomputes the opaque flag and refits or redraws.
  setPicture(picture_);
}

void ImageZoom::setAutoFit(bool on) {
  // Fit sets autoFit_ only when fitZoom yields a positive zoom; otherwise the flag stays as it
  // was.
  if (on)
    Fit();
  else {
    autoFit_ = false;
    updateView();
  }
}

ZoomScale ImageZoom::ScaleInfo() const {
  return zoomScale(viewport()->size(), picture_.size(), zoom_, offset_);
}

int ImageZoom::YSrc2Pict(int y) const {
  const ZoomScale s = ScaleInfo();
  // Example: y 100, with 200 source rows shown in 400 view pixels and a source offset of 30, gives
  // 100 × 200 / 400 + 30 = 80.
  return mulDivRound(y, s.sourceSize.height(), s.destSize.height()) + s.sourceOffset.y();
}

void ImageZoom::Fit() {
  const auto zoom = fitZoom(viewport()->size(), picture_.size());
  if (!zoom || *zoom <= 0) return;
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Range changes can move the bars' values; syncing_ makes scrollContentsBy ignore those moves.
  syncing_ = true;
  horizontalScrollBar()->setRange(0, 0);
  verticalScrollBar()->setRange(0, 0);
  syncing_ = false;
  offset_ = {0, 0};
  autoFit_ = true;
  zoom_ = *zoom;
  // zoom_ must already hold the new zoom, since ScaleInfo reads it.
  scrollType_ = ScaleInfo().scroll;
  if (!painting_) viewport()->update();
}

void ImageZoom::updateView() {
  const ZoomScale s = ScaleInfo();
  scrollType_ = picture_.isNull() ? ScrollType::None : s.scroll;
  // During a paint only scrollType_ is refreshed; the offset and bars stay untouched.
  if (painting_) return;
  syncing_ = true;
  if (scrollBar_) {
    // The offset comes from zoomScale and is clamped to the unseen part. Example: a picture 500
    // wide with 300 shown leaves a spare of 200, so an offset of 250 becomes 200. No clamp applies
    // when the spare is 0 or less.
    offset_ = s.sourceOffset;
    const int spareX = picture_.width() - s.sourceSize.width();
    const int spareY = picture_.height() - s.sourceSize.height();
    if (spareX > 0 && spareX < offset_.x()) offset_.setX(spareX);
    if (spareY > 0 && spareY < offset_.y()) offset_.setY(spareY);
    const bool h = scrollType_ == ScrollType::Horizontal || scrollType_ == ScrollType::Both;
    const bool v = scrollType_ == ScrollType::Vertical || scrollType_ == ScrollType::Both;
    // The bars' page is the shown part, so their ranges end at picture size − page.
    QScrollBar* hb = horizontalScrollBar();
    QScrollBar* vb = verticalScrollBar();
    hb->setRange(0, h ? std::max(0, spareX) : 0);
    vb->setRange(0, v ? std::max(0, spareY) : 0);
    hb->setPageStep(std::max(1, s.sourceSize.width()));
    vb->setPageStep(std::max(1, s.sourceSize.height()));
    hb->setSingleStep(1);
    vb->setSingleStep(1);
    if (h) hb->setValue(offset_.x());
    if (v) vb->setValue(offset_.y());
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  } else {
    // Without bars, offset_ is kept exactly as set.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  syncing_ = false;
  viewport()->update();
}

void ImageZoom::scrollContentsBy(int, int) {
  if (syncing_) return;
  const QPoint moved(horizontalScrollBar()->value(), verticalScrollBar()->value());
  const bool h = scrollType_ == ScrollType::Horizontal || scrollType_ == ScrollType::Both;
  const bool v = scrollType_ == ScrollType::Vertical || scrollType_ == ScrollType::Both;
  // Only axes that scroll take the bar's value; the other coordinate keeps offset_.
  QPoint next = offset_;
  if (h) next.setX(moved.x());
  if (v) next.setY(moved.y());
  // Calling updateView only on a real change stops the bar updates inside it from looping back
  // here.
  if (next != offset_) {
    offset_ = next;
    updateView();
  }
}

void ImageZoom::paintEvent(QPaintEvent*) {
  painting_ = true;
  QPainter p(viewport());
  const QRect client = viewport()->rect();
  const ZoomScale s = ScaleInfo();
  const QRect dest(s.destOffset, s.destSize);
  if (!picture_.isNull() && !dest.isEmpty()) {
    // See-through parts of a transparent picture show the white ground.
    p.fillRect(dest, Qt::white);
    // Opaque pictures replace the white fill pixel for pixel, alpha included; transparent ones
    // blend over it.
    if (!transparent_) p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(dest, picture_, QRect(s.sourceOffset, s.sourceSize));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  // Emitted while painting_ is still set, so setters called from handlers do not queue another
  // paint.
  Q_EMIT OnPaint();
  QRegion rest(client);
  rest -= dest;
  for (const QRect& r : rest) p.fillRect(r, Qt::white);
  painting_ = false;
}

void ImageZoom::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A resize recomputes the scale at the current zoom; it does not refit under auto fit.
  updateView();
  Q_EMIT OnResize();
}

}  // namespace vx
