/*
 * Computes the x coordinate where a control's caption ends, so another control can be placed right
 * after it, by measuring the caption with the given font or, for boxed controls, by taking the
 * widget's own width.
 */
#include "services/ControlTextFrm.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace vx {
namespace {

// "&&" stays one "&"; a single "&" only marks the accelerator.
QString controlTextWithoutAccelerators(const QString& caption) {
  QString text;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      // A doubled "&" yields one literal "&"; for example, "Save && E&xit" becomes "Save & Exit".
      if (i + 1 < caption.size() && caption[i + 1] == u'&') {
        text += u'&';
        ++i;
      }
      continue;
    }
    text += caption[i];
  }
  return text;
}

}  // namespace

int ControlTextRight(const QWidget* control, const QFont& font) {
  const QFontMetrics metrics(font);
  const int left = control->x();
  if (const auto* label = qobject_cast<const QLabel*>(control))
    return left + metrics.horizontalAdvance(label->text()) + 4;
  // Radio buttons and tool buttons are also QAbstractButtons, so they must be tested before the
  // generic button branch below.
  if (const auto* radio = qobject_cast<const QRadioButton*>(control))
    return left + metrics.horizontalAdvance(radio->text()) + 25;
  if (qobject_cast<const QAbstractSpinBox*>(control) || qobject_cast<const QToolButton*>(control) ||
      qobject_cast<const QComboBox*>(control))
    return left + control->width() + 4;
  // A widget that is not a button keeps an empty caption and gives left + 22.
  QString caption;
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) caption = button->text();
  return left + metrics.horizontalAdvance(controlTextWithoutAccelerators(caption)) + 22;
}

}  // namespace vx
