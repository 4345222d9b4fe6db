/*
 * Builds and splits the "~expression (weight)" items of the category tree, and tries a pattern on
 * a sample with the text engine.
 */
#include "dictionaries/RegexEntries.h"

#include <QLocale>
#include <QObject>

#include "engine/TW_Common_Interface.h"

namespace vx {

RegExTrial TryRegEx(const QString& pattern, const QString& sample) {
  RegExTrial trial;
  try {
    trial.matches = twCommon_RegEx_Test(pattern, sample, QStringLiteral("\r\n"));
    trial.error = twCommon_ErrorMessage();
  } catch (const TwCommonLoadError&) {
    // Not a "no match": the user must learn that nothing was tried.
    trial.engineMissing = true;
    trial.error = QObject::tr("The text engine is not available.");
  }
  // CR LF separators become LF, so that a plain text edit shows one match per line.
  trial.matches.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return trial;
}

QString RegExItemText(const QString& expression, double weight) {
  // The weight follows the system locale, e.g. 1.5 is written as "1,5" under German settings.
  return u'~' + expression.trimmed() + QStringLiteral(" (") + QLocale().toString(weight) + u')';
}

void SplitRegExItem(const QString& text, QString* expression, QString* weight) {
  QString t = text.trimmed();
  QString w;
  // The weight is the last parenthesis: the expression may hold " (" itself.
  const int open = t.lastIndexOf(QStringLiteral(" ("));
  // E.g. "~(a|b) (2)" splits at the last " (" into "(a|b)" and "2". Without a " (" or a closing
  // ")", the weight stays empty.
  if (open >= 0 && t.endsWith(u')')) {
    w = t.mid(open + 2, t.size() - open - 3).trimmed();
    t = t.left(open);
  }
  if (t.startsWith(u'~')) t.remove(0, 1);
  if (expression) *expression = t;
  if (weight) *weight = w;
}

QString& RegExLocation() {
  static QString location = QStringLiteral("\\");
  return location;
}

}  // namespace vx
