/*
 * Small helpers for the entry dialogs, each a pure function of its arguments except the memo-label
 * ones, which go through the settings store. The labels are handled as a fixed six-slot list whose
 * index matches the digit of the memo number.
 */
#include "dictionaries/EntryDialogs.h"

#include <QLocale>
#include <cmath>

#include "dictionaries/TextLines.h"
#include "services/Settings.h"

namespace vx {

QColor DarkenColor(const QColor& colour) {
  // std::lround rounds halves away from zero, so 255 becomes 217 (216.75) and 10 becomes 9 (8.5);
  // the result is opaque, since alpha is not passed on.
  auto dark = [](int c) { return static_cast<int>(std::lround(c * 0.85)); };
  return QColor(dark(colour.red()), dark(colour.green()), dark(colour.blue()));
}

QChar NewWordsTypedChar(QChar typed, const QString& caretLine, bool caseSensitive) {
  if (typed == u' ') return u'_';
  // The "^" test looks at the whole caret line, so one leading "^" keeps the case of every letter
  // typed on that line.
  if (!caseSensitive && !caretLine.startsWith(u'^')) return typed.toUpper();
  return typed;
}

QString NewWordsPasteText(const QString& clipboard) {
  QStringList lines;
  for (QString l : SplitLines(clipboard)) {
    l = l.trimmed();
    if (!l.isEmpty()) lines << l.replace(u' ', u'_');
  }
  return lines.join(QStringLiteral("\n"));
}

bool SubstitutionOkEnabled(const QString& from, const QString& to) {
  const QString f = from.trimmed(), t = to.trimmed();
  return !f.isEmpty() && !t.isEmpty() && f != t;
}

QString CommentDateStamp(const QDateTime& when) {
  const QLocale l;
  return u'[' + l.toString(when.date(), QLocale::LongFormat) + QStringLiteral(" - ") +
         l.toString(when.time(), QLocale::LongFormat) + QStringLiteral("]\n");
}

QStringList DefaultMemoLabels() {
  return {QStringLiteral("Reflections"),
          QStringLiteral("To keep"),
          QStringLiteral("To further discuss"),
          QStringLiteral("Need review"),
          QStringLiteral("Warning"),
          QStringLiteral("Miscellaneous")};
}

QStringList LoadMemoLabels() {
  QStringList labels = DefaultMemoLabels();
  // Each default is the fallback for its key, so an unset "L3" still reads "To further discuss".
  for (int i = 0; i < labels.size(); ++i)
    labels[i] = ReadIniString(QStringLiteral("MEMOS"), QStringLiteral("L%1").arg(i + 1), labels[i]);
  return labels;
}

void KeepMemoLabels(const QStringList& labels) {
  // Exactly six keys are written; a shorter list writes empty strings for the missing slots.
  for (int i = 0; i < 6; ++i)
    WriteIniString(QStringLiteral("MEMOS"), QStringLiteral("L%1").arg(i + 1), labels.value(i));
}

QString GetMemoLabel(const QStringList& labels, QChar number) {
  // For '3' this gives 3 and the fourth label; characters below '0' give a negative index and so
  // an empty result.
  const int i = number.unicode() - u'0';
  return i >= 0 && i < 6 ? labels.value(i) : QString();
}

}  // namespace vx
