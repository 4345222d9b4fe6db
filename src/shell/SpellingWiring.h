#pragma once
// The spelling services in the program: the current-languages label and its
// dictionary chooser, the language-resource tool, the "Replace Word" dialog
// behind substitution requests, and the automatic correction before a run.
#include <QString>
#include <optional>

namespace vx {

void WireSpelling();
// Shows "Replace Word" with the speller's suggestions; the chosen replacement, none
// when cancelled or left empty.
std::optional<QString> AskReplacementForWord(const QString& word, const QString& proposed);
// The same, the chosen replacement added as a substitution; true when it was.
bool AskSubstitutionForWord(const QString& word, const QString& proposed = QString());
// The label's text: a blank, then the checked dictionaries.
QString SpellingLanguagesText();
void ShowSpellingLanguages();
void LangLblClick();
void AddRemoveLanguages();

}  // namespace vx
