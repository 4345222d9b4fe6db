/*
 * Draws a round dial whose position within [min, max] sets the angle of its indicator line. All
 * changes go through setPosition, which bounds the value, recomputes the angle, repaints,
 * refreshes the optional label and emits OnChange. Mouse, keyboard and focus events all feed
 * setPosition. A spring-loaded knob goes back to 0 on release or when it loses focus. The optional
 * QLabel shows "value caption" and follows the knob's enabled and shown state. Mouse movement
 * previews the value under the pointer in that label.
 */
#include "services/Knob.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "services/ControlRules.h"

namespace vx {

Knob::Knob(QWidget* parent) : QWidget(parent) {
  const QPalette pal = palette();
  lineColor_ = pal.color(QPalette::Highlight);
  faceColor_ = pal.color(QPalette::Button);
  colorLight_ = pal.color(QPalette::Light);
  colorDark_ = pal.color(QPalette::Dark);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(40, 40);
  // The angle is derived from the default position and range before any setPosition call.
  angle_ = knobAngle(position_, min_, max_);
}

void Knob::setPosition(int position, int minimum, int maximum) {
  min_ = minimum;
  max_ = maximum;
  // The range is stored first because knobBound and knobAngle read the new limits.
  position_ = knobBound(position, min_, max_);
  angle_ = knobAngle(position_, min_, max_);
  update();
  showLabel(position_);
  // OnChange fires on every call, even for an unchanged value; the mouse handlers compare first to
  // avoid repeats.
  Q_EMIT OnChange();
}

void Knob::setSpringLoaded(bool on) {
  springLoaded_ = on;
  // Turning the spring on moves the knob to 0 at once.
  if (on) setPosition(0);
}

void Knob::setPositionLabel(QLabel* label) {
  label_ = label;
  if (label_) {
    label_->setEnabled(isEnabled());
    showLabel(position_);
  }
}

void Knob::setCaption(const QString& caption) {
  caption_ = caption;
  showLabel(position_);
}

void Knob::showLabel(int value) {
  // Example: position 12 with caption "dB" gives "12 dB".
  if (label_) label_->setText(QString::number(value) + " " + caption_);
}

void Knob::setLineColor(const QColor& color) {
  // The face colour would hide the indicator.
  if (color == palette().color(QPalette::Button) || color == lineColor_) return;
  lineColor_ = color;
  update();
}
void Knob::setFaceColor(const QColor& color) {
  // With the comma operator, update runs only when the colour changed.
  if (color != faceColor_) faceColor_ = color, update();
}
void Knob::setColorLight(const QColor& color) {
  if (color != colorLight_) colorLight_ = color, update();
}
void Knob::setColorDark(const QColor& color) {
  if (color != colorDark_) colorDark_ = color, update();
}

int Knob::valueUnderMouse(QPoint p) const {
  return knobValueOfAngle(knobMouseAngle(p.x(), p.y(), width(), height()), min_, max_);
}

void Knob::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  QPainterPath ellipse;
  ellipse.addEllipse(QRectF(rect()));
  // Presses in the corners outside the inscribed ellipse are dropped and not passed to the base
  // class.
  if (!ellipse.contains(event->position())) return;
  setFocus(Qt::MouseFocusReason);
  dragging_ = true;
  setPosition(valueUnderMouse(event->position().toPoint()));
}

void Knob::mouseMoveEvent(QMouseEvent* event) {
  const int value = valueUnderMouse(event->position().toPoint());
  // Mouse tracking delivers moves without a button pressed, but only a drag changes the position;
  // the label always previews.
  if (dragging_ && value != position_) setPosition(value);
  showLabel(value);  // a preview of the value under the mouse
}

void Knob::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_) return QWidget::mouseReleaseEvent(event);
  if (springLoaded_) {
    // A spring-loaded knob returns to 0 wherever the mouse is released.
    setPosition(0);
  } else {
    const int value = valueUnderMouse(event->position().toPoint());
    if (value != position_) setPosition(value);
  }
  dragging_ = false;
}

void Knob::leaveEvent(QEvent* event) {
  // Restores the label to the real position after hover previews.
  showLabel(position_);
  QWidget::leaveEvent(event);
}

void Knob::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp:
      // Steps past the range are limited by knobBound inside setPosition.
      setPosition(position_ + PageSize);
      break;
    case Qt::Key_PageDown:
      setPosition(position_ - PageSize);
      break;
    case Qt::Key_End:
      setPosition(max_);
      break;
    case Qt::Key_Home:
      setPosition(min_);
      break;
    case Qt::Key_Left:
    case Qt::Key_Down:
      setPosition(position_ - 1);
      break;
    case Qt::Key_Up:
    case Qt::Key_Right:
      setPosition(position_ + 1);
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  // Only the keys handled above are accepted; others go to the base class.
  event->accept();
}

void Knob::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void Knob::focusOutEvent(QFocusEvent* event) {
  // Losing focus ends any drag so a later release does not move the knob.
  dragging_ = false;
  if (springLoaded_) setPosition(0);
  update();
  QWidget::focusOutEvent(event);
}

void Knob::resizeEvent(QResizeEvent* event) {
  const int d = knobDiameter(diameter_, size());
  diameter_ = d;
  // Keeps the widget square; the second resizeEvent finds the size already d × d.
  if (size() != QSize(d, d)) resize(d, d);
  QWidget::resizeEvent(event);
}

void Knob::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && label_) label_->setEnabled(isEnabled());
  QWidget::changeEvent(event);
}

void Knob::showEvent(QShowEvent* event) {
  if (label_) label_->setVisible(true);
  QWidget::showEvent(event);
}

void Knob::hideEvent(QHideEvent* event) {
  // The label hides only when the knob itself is hidden relative to its parent, not when an
  // ancestor hides.
  if (label_ && !isVisibleTo(parentWidget())) label_->setVisible(false);
  QWidget::hideEvent(event);
}

void Knob::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int w = width(), h = height();
  const QColor shadow = palette().color(QPalette::Dark);
  // The corners outside the dial take the parent's window colour.
  p.fillRect(rect(), parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                    : palette().color(QPalette::Window));
  // Face with its highlight (upper left) and shadow (lower right) arcs.
  p.setPen(QPen(faceColor_, 1));
  p.setBrush(faceColor_);
  p.drawEllipse(QRect(2, 2, w - 4, h - 4));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(colorLight_, 2));
  // Arcs take angles in sixteenths of a degree: 45° to 225° is the upper left half, and 225° to
  // 405° is the lower right.
  p.drawArc(QRect(2, 2, w - 3, h - 3), 45 * 16, 180 * 16);
  p.setPen(QPen(colorDark_, 2));
  p.drawArc(QRect(1, 1, w - 3, h - 3), 225 * 16, 180 * 16);
  // Outline; its upper left half shows the focus.
  p.setPen(QPen(isEnabled() ? QColor(Qt::black) : shadow, 1));
  p.drawEllipse(QRect(0, 0, w - 1, h - 1));
  p.setPen(QPen(hasFocus() ? QColor(Qt::black) : shadow, 1));
  p.drawArc(QRect(0, 0, w - 1, h - 1), 45 * 16, 180 * 16);
  // Indicator with its shadow, crisp.
  p.setRenderHint(QPainter::Antialiasing, false);
  // The indicator runs from radius r − 15 to r − 5 along angle_, with y flipped for screen
  // coordinates. Example: r = 20 and angle 90 give inner (20, 15) and outer (20, 5).
  const int r = diameter_ / 2;
  const double a = angle_ * M_PI / 180.0;
  const QPoint inner(r + int(std::nearbyint((r - 15) * std::cos(a))),
                     r - int(std::nearbyint((r - 15) * std::sin(a))));
  const QPoint outer(r + int(std::nearbyint((r - 5) * std::cos(a))),
                     r - int(std::nearbyint((r - 5) * std::sin(a))));
  p.setPen(QPen(colorLight_, 1));
  // The light line one pixel down and right is drawn first as the indicator's shadow.
  p.drawLine(inner + QPoint(1, 1), outer + QPoint(1, 1));
  p.setPen(QPen(lineColor_, 1));
  p.drawLine(inner, outer);
}

}  // namespace vx
