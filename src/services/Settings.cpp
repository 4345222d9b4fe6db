/*
 * Reads and writes single settings in up to two INI files per call. The program or maker file is
 * read first, then the project options file while its name is set; the first value becomes the
 * default of the second lookup. Each call opens a fresh TIniFile through openSettings, which
 * reports an unreadable or partly malformed file once per path per run. Strings go through
 * ReadIniUtf8String and WriteIniUtf8String, which keep UTF-8 bytes in plain ANSI files unless
 * AnsiDataFile is set. The project-only routines catch every exception and set ProjectDataChanged
 * after a write that returns. Small helpers for arguments, durations, section lines and colours
 * follow.
 */
#include "services/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <memory>

#include "platform/AnsiCodec.h"
#include "platform/Utf8.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/Translate.h"

namespace vx {
namespace {

constexpr Translator trSettings{"Settings"};

// A settings file that cannot be read, or holds lines that are no INI lines,
// is reported once per run; the rest of the file is still used.
void reportOnce(const TIniFile& ini) {
  // Keyed by absolute path, so one file reached through different relative names is reported once;
  // the set lives for the whole run.
  static QSet<QString> reported;
  // A file without problems is not recorded, so a later problem with that file is still reported.
  if (!ini.readFailed() && ini.malformedLineCount() == 0) return;
  const QString key = QFileInfo(ini.FileName()).absoluteFilePath();
  if (reported.contains(key)) return;
  reported.insert(key);
  // A read failure takes precedence; the malformed-line message appears only for files that could
  // be read.
  if (ini.readFailed())
    ShowMessageText(
        trSettings("The settings file %1 cannot be read. Default settings are used and the "
                   "file is left unchanged.")
            .arg(ini.FileName()));
  else
    ShowMessageText(
        trSettings("The settings file %1 has %2 line(s) that are not settings, the first at "
                   "line %3. They are ignored and kept as they are.")
            .arg(ini.FileName())
            .arg(ini.malformedLineCount())
            .arg(ini.firstMalformedLine()));
}

std::unique_ptr<TIniFile> openSettings(const QString& fileName) {
  auto ini = std::make_unique<TIniFile>(fileName);
  reportOnce(*ini);
  return ini;
}

QString firstFile(bool useMakerFile) {
  return useMakerFile ? programFolders().MakerIniFile : programFolders().ProgramIniFile;
}

// An empty options file name means that no project is open.
bool projectOpen() { return !OptionsFileName().isEmpty(); }

}  // namespace

QString& OptionsFileName() {
  // A function-local static is built on first use, so other static objects can call this whatever
  // their initialisation order.
  static QString name;
  return name;
}

bool& AnsiDataFile() {
  static bool ansi = false;
  return ansi;
}

bool& ProjectDataChanged() {
  static bool changed = false;
  return changed;
}

void WriteIniUtf8String(TIniFile& IniFile, const QString& Section, const QString& Key,
                        const QString& Value) {
  // Files with a byte-order mark hold Unicode text and need no byte trick.
  if (AnsiDataFile() || IniFile.encoding() != TIniFile::Encoding::Ansi)
    IniFile.WriteString(Section, Key, Value);
  else
    IniFile.WriteRaw(Section, Key, WideToUtf8(Value));
  // Runs after either kind of write.
  IniFile.UpdateFile();
}

QString ReadIniUtf8String(const TIniFile& IniFile, const QString& Section, const QString& Key,
                          const QString& Default) {
  // The default is returned as given: putting it through the ANSI code page
  // would turn every character outside it into "?".
  if (!IniFile.ValueExists(Section, Key)) return Default;
  if (AnsiDataFile() || IniFile.encoding() != TIniFile::Encoding::Ansi)
    return IniFile.ReadString(Section, Key, Default);
  // A value that exists is read as raw bytes and passed to Utf8ToWide instead of through the ANSI
  // code page.
  return Utf8ToWide(IniFile.ReadRaw(Section, Key, QByteArray()));
}

QString ReadIniString(const QString& Section, const QString& Key, const QString& Default,
                      bool UseMakerFile) {
  // The first file's value becomes the default of the project lookup. A key missing from the
  // project file keeps the program-file value, and a key missing from both gives Default.
  QString value = ReadIniUtf8String(*openSettings(firstFile(UseMakerFile)), Section, Key, Default);
  if (projectOpen())
    value = ReadIniUtf8String(*openSettings(OptionsFileName()), Section, Key, value);
  return value;
}

int ReadIniInteger(const QString& Section, const QString& Key, int Default, bool UseMakerFile) {
  // Same two-step lookup as for strings, without the encoding rule.
  int value = openSettings(firstFile(UseMakerFile))->ReadInteger(Section, Key, Default);
  if (projectOpen()) value = openSettings(OptionsFileName())->ReadInteger(Section, Key, value);
  return value;
}

bool ReadIniBool(const QString& Section, const QString& Key, bool Default, bool UseMakerFile) {
  bool value = openSettings(firstFile(UseMakerFile))->ReadBool(Section, Key, Default);
  if (projectOpen()) value = openSettings(OptionsFileName())->ReadBool(Section, Key, value);
  return value;
}

void WriteIniString(const QString& Section, const QString& Key, const QString& Value,
                    bool UseMakerFile) {
  // The first write comes first; if it throws, the project file is not written.
  WriteIniUtf8String(*openSettings(firstFile(UseMakerFile)), Section, Key, Value);
  if (projectOpen()) WriteIniUtf8String(*openSettings(OptionsFileName()), Section, Key, Value);
}

void WriteIniBool(const QString& Section, const QString& Key, bool Value, bool UseMakerFile) {
  openSettings(firstFile(UseMakerFile))->WriteBool(Section, Key, Value);
  if (projectOpen()) openSettings(OptionsFileName())->WriteBool(Section, Key, Value);
}

void WriteIniInteger(const QString& Section, const QString& Key, int Value, bool UseMakerFile) {
  openSettings(firstFile(UseMakerFile))->WriteInteger(Section, Key, Value);
  const ProgramFolders& f = programFolders();
  // The public copy is refreshed only when a public folder is set and the program settings file
  // exists. It is the program settings file that is copied, even when UseMakerFile sent the write
  // to the maker file. The folder is joined to the name directly, so it has to end with a
  // separator.
  if (!f.PublicMakerFolder.isEmpty() && QFileInfo::exists(f.ProgramIniFile))
    CopyFileReplace(f.ProgramIniFile, f.PublicMakerFolder + QFileInfo(f.ProgramIniFile).fileName());
  if (projectOpen()) openSettings(OptionsFileName())->WriteInteger(Section, Key, Value);
}

QString ReadProjectString(const QString& Section, const QString& Key) {
  if (!projectOpen()) return {};
  // The catch takes any exception, including a failed open or read, and turns it into the empty
  // string.
  try {
    return ReadIniUtf8String(*openSettings(OptionsFileName()), Section, Key, QString());
  } catch (...) {
    return {};
  }
}

bool ReadProjectBool(const QString& Section, const QString& Key, bool Default) {
  if (!projectOpen()) return Default;
  try {
    return openSettings(OptionsFileName())->ReadBool(Section, Key, Default);
  } catch (...) {
    return Default;
  }
}

int ReadProjectInteger(const QString& Section, const QString& Key, int Default) {
  if (!projectOpen()) return Default;
  try {
    return openSettings(OptionsFileName())->ReadInteger(Section, Key, Default);
  } catch (...) {
    return Default;
  }
}

void WriteProjectString(const QString& Section, const QString& Key, const QString& Value) {
  if (!projectOpen()) return;
  try {
    WriteIniUtf8String(*openSettings(OptionsFileName()), Section, Key, Value);
    // Set only when the write returned without throwing.
    ProjectDataChanged() = true;
  } catch (...) {
  }
}

void WriteProjectBool(const QString& Section, const QString& Key, bool Value) {
  if (!projectOpen()) return;
  try {
    openSettings(OptionsFileName())->WriteBool(Section, Key, Value);
    ProjectDataChanged() = true;
  } catch (...) {
  }
}

void WriteProjectInteger(const QString& Section, const QString& Key, int Value) {
  if (!projectOpen()) return;
  try {
    openSettings(OptionsFileName())->WriteInteger(Section, Key, Value);
    ProjectDataChanged() = true;
  } catch (...) {
  }
}

int FindLastArgumentSeparator() {
  const ProgramFolders& f = programFolders();
  if (f.ArgCount >= 3) {
    int last = -1;
    // The search runs from index 3 to ArgCount and never past the end of ArgList. Example:
    // ArgCount 5 and ArgList[4] == "/" give 5.
    for (int i = 3; i <= f.ArgCount && i < f.ArgList.size(); ++i)
      if (f.ArgList[i] == QLatin1String("/")) last = i;
    if (last >= 0) return last + 1;
  }
  // No separator found, or fewer than 3 arguments. Example: ArgCount 2 gives 4.
  return f.ArgCount + 2;
}

QString FormatDuration(int Seconds) {
  if (Seconds < 60) return QStringLiteral("%1s").arg(Seconds);
  if (Seconds < 3600) return QStringLiteral("%1m %2s").arg(Seconds / 60).arg(Seconds % 60);
  // Example: 3725 gives 3725 / 3600 = 1 hour, 125 / 60 = 2 minutes and 5 seconds, that is "1h 2m
  // 5s".
  return QStringLiteral("%1h %2m %3s")
      .arg(Seconds / 3600)
      .arg(Seconds % 3600 / 60)
      .arg(Seconds % 60);
}

bool IsHaldemirInstalled() {
  const QString folder = programFolders().ProgramFolder;
  // The program file counts with or without the .exe ending.
  if (QFileInfo::exists(folder + "Haldemir.exe") || QFileInfo::exists(folder + "Haldemir"))
    return true;
  // The user's answer is returned, so true also means going on without the program.
  return AskYesNo(trSettings("Haldemir program not found in the program folder!") + "\r\n" +
                  trSettings("Using tags requires the use of Haldemir.") + "\r\n\r\n" +
                  trSettings("Do you still want to tag segments?"));
}

void ReadSectionLines(const QString& FileName, const QString& SectionName, QStringList& Lines) {
  Lines.clear();
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return;
  QByteArray bytes = file.readAll();
  // A UTF-8 byte-order mark is removed so that the first line can match SectionName.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  const QString text = IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : fromAnsi(bytes);
  QStringList all = text.split('\n');
  for (QString& line : all)
    if (line.endsWith('\r')) line.chop(1);
  qsizetype i = 0;
  while (i < all.size() && !all[i].startsWith(SectionName)) ++i;
  if (i == all.size()) return;
  // The section ends at the next line that starts with "[" in its first column. Blank and
  // white-space-only lines are skipped; all others are kept untrimmed.
  for (++i; i < all.size() && !all[i].startsWith('['); ++i)
    if (!all[i].trimmed().isEmpty()) Lines.append(all[i]);
}

void ScaleColor(QRgb& Color, double Factor) {
  const auto scale = [Factor](int part) {
    // Examples: 200 * 1.5 = 300 is capped to 255, and 5 * 0.5 = 2.5 rounds to 2.
    const double v = std::nearbyint(part * Factor);  // halves to even
    return v > 255 ? 255 : (v < 0 ? 0 : static_cast<int>(v));
  };
  // qRgb sets alpha to 255, so any alpha of the input is lost.
  Color = qRgb(scale(qRed(Color)), scale(qGreen(Color)), scale(qBlue(Color)));
}

int CategoryImageIndex(bool Flag) { return Flag ? 143 : 147; }

}  // namespace vx
