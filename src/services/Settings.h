#pragma once
// The settings store: every single settings value the program reads or writes.
//
// Three INI files: the program settings file "verbolex.ini" (ProgramIniFile),
// the maker settings file "tarnwick.ini" (MakerIniFile), both in the user
// folder, and, while a project is open, the project's options file
// (OptionsFileName), which overrides the other two. Every call opens the file
// anew, so a value written is seen by the next read anywhere.
//
// String values are stored as the bytes of their UTF-8 form and read as UTF-8
// when the stored bytes are valid UTF-8 with a byte of 128 or more, else as
// ANSI (older files). While AnsiDataFile() is set (a legacy project or a data
// file handed over on the command line), strings are ANSI only.
#include <QColor>
#include <QString>
#include <QStringList>

#include "platform/IniFile.h"

namespace vx {

// Program-wide state owned by the data module, which sets it; kept here because
// the data module stands above the settings store.
QString& OptionsFileName();  // empty while no project is open
bool& AnsiDataFile();        // strings in ANSI only
bool& ProjectDataChanged();  // set by the project-only writes

// Two-level routines: the program settings file (or, with UseMakerFile, the
// maker settings file), then the project options file.
QString ReadIniString(const QString& Section, const QString& Key, const QString& Default,
                      bool UseMakerFile = false);
int ReadIniInteger(const QString& Section, const QString& Key, int Default,
                   bool UseMakerFile = false);
bool ReadIniBool(const QString& Section, const QString& Key, bool Default,
                 bool UseMakerFile = false);
// Write to the first file, then to the project options file when a project is
// open. Throw IniFileError when a file cannot be written.
void WriteIniString(const QString& Section, const QString& Key, const QString& Value,
                    bool UseMakerFile = false);
void WriteIniBool(const QString& Section, const QString& Key, bool Value,
                  bool UseMakerFile = false);
// Also refreshes the public copy of the program settings file.
void WriteIniInteger(const QString& Section, const QString& Key, int Value,
                     bool UseMakerFile = false);

// The project options file alone. Nothing happens while no project is open;
// failures are swallowed (reads give the default).
QString ReadProjectString(const QString& Section, const QString& Key);
bool ReadProjectBool(const QString& Section, const QString& Key, bool Default);
int ReadProjectInteger(const QString& Section, const QString& Key, int Default);
void WriteProjectString(const QString& Section, const QString& Key, const QString& Value);
void WriteProjectBool(const QString& Section, const QString& Key, bool Value);
void WriteProjectInteger(const QString& Section, const QString& Key, int Value);

// Strings under the encoding rule on an open settings-file object. The write
// goes through a second object on the same file and reaches the disk at once.
void WriteIniUtf8String(TIniFile& IniFile, const QString& Section, const QString& Key,
                        const QString& Value);
QString ReadIniUtf8String(const TIniFile& IniFile, const QString& Section, const QString& Key,
                          const QString& Default);

// Other routines of the settings unit.

// Index into ArgList of the first argument after the last "/" (searching from
// index 3); ArgCount + 2 when there is none or ArgCount < 3.
int FindLastArgumentSeparator();
// "59s", "1m 0s", "1h 2m 5s".
QString FormatDuration(int Seconds);
// True when Haldemir is in the program folder; otherwise asks whether to go on.
bool IsHaldemirInstalled();
// The non-blank lines after the first line starting with SectionName, up to
// the next line starting with "[" (lines kept untrimmed).
void ReadSectionLines(const QString& FileName, const QString& SectionName, QStringList& Lines);
// Red, green and blue multiplied by Factor, rounded (halves to even) and
// capped at 255; the result is a plain opaque colour.
void ScaleColor(QRgb& Color, double Factor);
int CategoryImageIndex(bool Flag);

}  // namespace vx
