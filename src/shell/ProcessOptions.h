#pragma once
// The categorization-process options of the Text Processing page: their reset,
// the older settings keys, the project's default model and options file, the
// one-line settings signature and the "[SETTINGS]" description that identify
// the options of a run in saved files, and "Import Settings...".
#include <QString>

namespace vx {

class TIniFile;

// Back to the defaults of a new project: no model, the lists emptied.
void ResetProcessOptions();

// Reads the older categorization-process keys of [Verbolex] from the file being
// loaded (called by LoadProgramSettings).
void LoadProcessOptions(const TIniFile& ini);

// Loads the project's default model: the package's name with ".vmodel" beside
// the package, else that file name in the dictionaries folder. False, with
// nothing changed, when there is neither.
bool LoadDefaultCategorizationProcess();

// Chooses the options file extension of the open data (".VPJ" when the data
// file has that companion, else ".opt"), then loads the program settings file
// (FromProgramIni) or the project's options file.
void LoadProjectSettings(bool FromProgramIni, bool WithPlacement);

// The settings signature: 15 TAB-separated fields. TotalTokens is the number of
// tokens of the last run as the engine reports it (LastRunTokenCount).
QString GetSettingString(double TotalTokens);
// The "[SETTINGS]" description, lines ending in CR LF.
QString GetSettingString2(double TotalTokens);
// Tokens of the last run of engine instance 0; throws when the engine cannot be
// loaded.
double LastRunTokenCount();

// The stemming box's handler: conflict check, word vectors and phrases out of
// date, then the main window reacts. Nothing while a model loads.
void CheckSettings();

// "Import Settings...": asks for a project package or options file and loads
// its analysis settings. False when the user cancelled.
bool ImportSettings1Click();
// Loads the analysis settings of a package (its options member) or of an
// options file.
void ImportSettingsFrom(const QString& file);

}  // namespace vx
