#pragma once
// The interface language (English, French, Spanish) without widgets, and the
// language resources of the Language tab: spelling dictionaries, thesauri and
// lemmatization lists found in the Proof folders and the Dictionaries folder.
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

struct InterfaceLanguageEntry {
  int code;        // Windows language code stored in [OPTIONS] "Language"
  QString name;    // as the language menu shows it
  QString suffix;  // of the translation file "verbolex_<suffix>.qm"; empty for English
};
// English (9), French (12) and Spanish (3082), in menu order.
const std::vector<InterfaceLanguageEntry>& InterfaceLanguages();
// The entry of a code: 3084 (Canadian French) reads as French, an unknown code as English.
const InterfaceLanguageEntry& InterfaceLanguageOf(int code);

// Set from the before-switch event to the end of the re-layout.
bool& LanguageSwitching();

// LangSwitchStart: nothing during start-up; otherwise the analysis settings
// are written to the project options file first (a failure is ignored).
void LangSwitchStart();
// The stored language after a switch to `chosen`: a stored 1045 stays.
int LanguageAfterSwitch(int stored, int chosen);
// LangSwitched's settings step: the language kept in mainState() and written
// as [OPTIONS] "Language" to the program and the maker settings files, unless
// the stored language is 1045. Failures are swallowed.
void StoreInterfaceLanguage(int chosen);

// "<none>", "English", then the ".vth" thesauri of both Proof folders.
QStringList ThesaurusEntries();
// The thesaurus chosen when the list is filled: the stored choice when listed, else "English"
// when its legacy file is there, else the "WordNet" package when listed, else "English".
int DefaultThesaurusIndex(const QStringList& entries, const QString& stored, bool legacyPresent);
// ".lem" lists of the program's Proof folder, the Dictionaries folder and the
// shared Proof folder, each name once, sorted.
QStringList LemmatizationNames();
// The entry to select after a refill: the previous text when still listed,
// else the first (-1 for an empty list).
int KeptSelection(const QStringList& entries, const QString& previous);
// ".pdct" spelling dictionaries of both Proof folders joined by ", ".
QString AvailableLanguagesText();
// LangLbl: " name" for each checked dictionary, joined by ", ".
QString SpellingLanguagesText(const QStringList& checked);

// AddRemoveLanguages: refused while Internet access is off; VXTools.exe runs
// with "/L9" in the program folder and is waited for; when it is not
// installed the user is told. True when the tool ran (the lists are refilled).
bool RunLanguageResourceTool();

}  // namespace vx
