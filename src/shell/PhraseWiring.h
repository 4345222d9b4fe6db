#pragma once
// The phrase window in the program: its forms in the registry, its page in the
// main window, its settings, the run hooks it serves (the main analysis's
// extraction and the external phrase tool) and its clearing on project close.

namespace vx {

void RegisterPhraseForms();
// Keyword retrieval of the phrases (a run with them as categories), limited by the
// criterion ("variable TAB value") when one is given.
void RetrievePhrases(const QStringList& phrases, const QString& criterion = QString());

}  // namespace vx
