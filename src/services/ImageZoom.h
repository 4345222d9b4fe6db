#pragma once
// A scrollable, zoomable picture view (`TImageZoom`) for dendrograms and heat maps.
#include <QAbstractScrollArea>
#include <QImage>

#include "services/ControlRules.h"

namespace vx {

class ImageZoom : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit ImageZoom(QWidget* parent = nullptr);

  const QImage& Picture() const { return picture_; }
  void setPicture(const QImage& picture);

  int Zoom() const { return zoom_; }
  // A new zoom ends the automatic fitting.
  void setZoom(int percent);
  QPoint ZoomOffset() const { return offset_; }
  void setZoomOffset(QPoint offset);
  bool ScrollBar() const { return scrollBar_; }
  void setScrollBar(bool on);
  bool Transparent() const { return transparent_; }
  void setTransparent(bool on);
  bool AutoFit() const { return autoFit_; }
  void setAutoFit(bool on);

  ZoomScale ScaleInfo() const;
  // A y coordinate of the view as a y coordinate of the picture.
  int YSrc2Pict(int y) const;
  // Zoom so that the whole picture fits; without a picture nothing changes.
  void Fit();

  ScrollType scrollType() const { return scrollType_; }
  QSize sizeHint() const override { return {105, 105}; }

 Q_SIGNALS:
  void OnPaint();
  void OnResize();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void updateView();

  QImage picture_;
  int zoom_ = 100;
  QPoint offset_;
  bool scrollBar_ = false;
  bool transparent_ = false;
  bool autoFit_ = false;
  bool painting_ = false;
  bool syncing_ = false;
  ScrollType scrollType_ = ScrollType::None;
};

}  // namespace vx
