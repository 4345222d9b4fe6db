#pragma once
// What the word and phrase queries share with the hub: the prompt box and the
// answer file.
#include <QString>
#include <QStringList>

namespace vx {

class AiHub;

// Appends a line to a prompt box; every line ends in CR LF.
void AddPromptLine(QString& box, const QString& line);
// Asks for each listed item as "synonym", "related", "unrelated" or "unknown",
// one numbered answer a line.
void AddRelatedCategoryRequest(QString& box);
// Asks to pick the listed items that answer `question`, one a line.
void AddSelectionRequest(QString& box, const QString& question);
// The lines of the last answer file without a leading byte-order mark; none
// when it cannot be read.
QStringList ResponseFileLines();
// The data file count and the token totals of a run back to zero.
void ResetDataCounters(AiHub& hub);

}  // namespace vx
