// Lines of the classifier sections of a model text: TAB fields and numbers that
// survive a change of decimal separator between writing and reading.
#pragma once

#include <QChar>
#include <QString>

namespace vx {

// Field i (1-based) of a line: the text between the (i - 1)-th and the i-th TAB,
// the last one running to the end of the line; empty when missing.
QString TabField(const QString& line, int i);

// General form, at most 15 significant digits, with `decimal` (the locale's
// separator when null) in place of the point.
QString ModelNumberText(double value, QChar decimal = QChar());

// A number written with "." or ","; 0 when the text is not a number. Thousands
// separators are dropped when the other separator is also present.
double ReadModelNumber(const QString& text, QChar decimal = QChar());

}  // namespace vx
