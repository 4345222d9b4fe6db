#pragma once
// The automatic spelling correction before a run: every word of the project's
// documents is counted, the speller corrects the unknown ones into more
// frequent words of the same documents, and the corrections become
// substitutions of the run (or of the model, when the user asked for that).
#include <QStringList>

namespace vx {

class TTwSpeller;

void AutoCorrectSpelling();
// Words of the exclusion list and the categorization dictionary that must not
// be corrected; wildcard parts stand for the dictionary words they match.
QStringList CollectProtectedWords(TTwSpeller& speller);
void AddProtectedEntry(TTwSpeller& speller, QString entry, QStringList& list);

}  // namespace vx
