#pragma once
// Regular-expression entries of the category tree ("~expr (w)") and their
// trial on a sample text with the text engine's own matcher.
#include <QString>

namespace vx {

struct RegExTrial {
  QString matches;  // one per line
  QString error;    // the engine's message for a pattern it refused or gave up on
  bool engineMissing = false;
};
// Safe to call from a worker thread.
RegExTrial TryRegEx(const QString& pattern, const QString& sample);

// "~" + the trimmed expression + " (" + the weight in the system's number format + ")".
QString RegExItemText(const QString& expression, double weight);
// The expression (without "~") and the weight text of an item "~expr (w)".
void SplitRegExItem(const QString& text, QString* expression, QString* weight);

// The location chosen last in the regular expression editor: "\" or "\A\B".
QString& RegExLocation();

}  // namespace vx
