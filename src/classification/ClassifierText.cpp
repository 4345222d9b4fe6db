/*
 * Splits TAB-separated model-text lines into fields, and writes and reads numbers with a chosen
 * decimal separator so they read back under another locale.
 */
#include "classification/ClassifierText.h"

#include <QLocale>

#include "services/MissingValues.h"
#include "services/TextUtilities.h"

namespace vx {

QString TabField(const QString& line, int i) {
  if (i < 1) return {};
  qsizetype start = 0;
  // Each pass skips one TAB. Example: for "a\tb\tc" and i = 3, start reaches 4 and no TAB follows,
  // giving "c"; i = 4 finds no third TAB and returns empty.
  for (int k = 1; k < i; ++k) {
    const qsizetype tab = line.indexOf(QLatin1Char('\t'), start);
    if (tab < 0) return {};
    start = tab + 1;
  }
  const qsizetype end = line.indexOf(QLatin1Char('\t'), start);
  return end < 0 ? line.mid(start) : line.mid(start, end - start);
}

QString ModelNumberText(double value, QChar decimal) {
  if (decimal.isNull()) {
    const QString point = QLocale().decimalPoint();
    decimal = point.isEmpty() ? QLatin1Char('.') : point.at(0);
  }
  QString text = QString::number(value, 'g', 15);
  if (decimal != QLatin1Char('.')) text.replace(QLatin1Char('.'), decimal);
  return text;
}

double ReadModelNumber(const QString& text, QChar decimal) {
  const QString sep = decimal.isNull() ? QString() : QString(decimal);
  const double value = StrToFloatAnySep(text, sep);
  return value == SystemMissingValue ? 0.0 : value;
}

}  // namespace vx
