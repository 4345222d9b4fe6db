#pragma once
// Saved custom questions, one list per query type (a settings section).
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

// Keys "1" to "30" of the section, decoded and trimmed; empty values and
// repeats (letter case ignored) skipped.
QStringList LoadCustomQuestions(const QString& queryType);
// Writes the list as keys "1", "2", ...; keys beyond it are removed.
void SaveCustomQuestions(const QString& queryType, const QStringList& questions);
// One line per question: line breaks as the dagger, a final one dropped.
QString QuestionOneLine(const QString& question);
// OK needs at least 10 characters once blanks are trimmed.
bool QuestionAcceptable(const QString& text);
// Puts the trimmed question at the top unless the list holds it (letter case ignored).
void RememberQuestion(QStringList& questions, const QString& question);
// Cut at the last blank until `fits`, then "..." added; a text without blanks
// loses characters instead.
QString ShortenEntry(const QString& text, const std::function<bool(const QString&)>& fits);

}  // namespace vx
