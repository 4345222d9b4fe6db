/*
 * Declares a rotary knob widget that keeps an integer range and position and draws an indicator at
 * an angle. The public setters for the minimum, the maximum and the position all go through the
 * private three-argument setPosition, which receives the current values for whatever is not being
 * changed. Mouse, key, focus, resize and visibility events are overridden for drawing and
 * interaction, and a linked QLabel can show a value through showLabel.
 */
#pragma once
// A rotary knob (`TKnob`), used to turn maps and dendrograms.
#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace vx {

class Knob : public QWidget {
  Q_OBJECT
 public:
  explicit Knob(QWidget* parent = nullptr);

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  // Passes the current position and maximum along with the new minimum, so the private setPosition
  // sees all three values in one call.
  void setMin(int value) { setPosition(position_, value, max_); }
  void setMax(int value) { setPosition(position_, min_, value); }
  void setPosition(int value) { setPosition(value, min_, max_); }

  // A plain public field: assigning it goes through no setter and emits no OnChange.
  int PageSize = 10;
  bool SpringLoaded() const { return springLoaded_; }
  void setSpringLoaded(bool on);

  QLabel* PositionLabel() const { return label_; }
  void setPositionLabel(QLabel* label);
  QString Caption() const { return caption_; }
  void setCaption(const QString& caption);

  QColor LineColor() const { return lineColor_; }
  void setLineColor(const QColor& color);
  QColor FaceColor() const { return faceColor_; }
  void setFaceColor(const QColor& color);
  QColor ColorLight() const { return colorLight_; }
  void setColorLight(const QColor& color);
  QColor ColorDark() const { return colorDark_; }
  void setColorDark(const QColor& color);

  // The indicator's angle in degrees (counter-clockwise from 3 o'clock).
  int Angle() const { return angle_; }

  QSize sizeHint() const override { return {40, 40}; }

 Q_SIGNALS:
  // After every assignment of the position, the minimum or the maximum.
  void OnChange();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void setPosition(int position, int minimum, int maximum);
  int valueUnderMouse(QPoint p) const;
  void showLabel(int value);

  // By default the range is 0 to 127 with the position at 0.
  int min_ = 0, max_ = 127, position_ = 0;
  int angle_ = 240;
  // Matches the 40 by 40 size hint.
  int diameter_ = 40;
  bool springLoaded_ = false;
  bool dragging_ = false;
  // QPointer turns null when the label is destroyed elsewhere, so a deleted label is not reached
  // through this member.
  QPointer<QLabel> label_;
  QString caption_;
  QColor lineColor_, faceColor_, colorLight_, colorDark_;
};

}  // namespace vx
