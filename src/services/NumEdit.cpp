#include "services/NumEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>

#include "services/ControlRules.h"

namespace vx {
namespace {

QChar localeSeparator() {
  const QString sep = QLocale().decimalPoint();
  return sep.isEmpty() ? QChar(u'.') : sep.at(0);
}

}  // namespace

NumEdit::NumEdit(QWidget* parent) : QLineEdit(parent) {}

double NumEdit::Value() const { return parseLocaleNumber(text()).value_or(RangeMinimum); }

void NumEdit::setValue(double value) { setText(formatLocaleNumber(value)); }

void NumEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  const bool control = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  // Keys without a character (arrows, Home, Delete, Tab) keep their editing meaning.
  if (typed.isEmpty() && !control) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // Shortcuts (the clipboard's included) would let other characters in.
  if (control || typed.size() != 1) {
    event->accept();
    return;
  }
  QChar c = typed.at(0);
  if (event->key() == Qt::Key_Backspace) c = QChar(8);
  const auto accepted = numEditKey(text(), c, localeSeparator(), IntegerOnly, PositiveOnly);
  if (!accepted) {
    event->accept();
    return;
  }
  if (*accepted == QChar(8)) {
    backspace();
  } else {
    insert(QString(*accepted));
  }
  event->accept();
}

void NumEdit::focusOutEvent(QFocusEvent* event) {
  if (RangeCheck) {
    const RangeOutcome r = rangeCheck(text(), RangeMinimum, RangeMaximum);
    if (r.changed) {
      if (!controlBeep()) QApplication::beep();
      setValue(r.value);
    }
  }
  QLineEdit::focusOutEvent(event);
}

void NumEdit::showEvent(QShowEvent* event) {
  // A text set in the form's definition may carry either separator.
  if (!shown_) {
    shown_ = true;
    setText(withSeparator(text(), localeSeparator()));
  }
  QLineEdit::showEvent(event);
}

}  // namespace vx
