/*
 * Lists the interface languages and the language resource files the Language tab offers, and does
 * the settings side of an interface language switch. The resource lists come from
 * namesWithExtension, which scans given folders for one extension. The switch uses LangSwitchStart
 * before it and StoreInterfaceLanguage after it, with LanguageSwitching as a shared flag.
 */
#include "shell/InterfaceLanguage.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "services/ExternalPrograms.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramSettings.h"

namespace vx {
namespace {

// Names without extension of the files with that extension, folder by folder,
// each name once (the first spelling met wins).
QStringList namesWithExtension(const QStringList& folders, const QString& extension) {
  QStringList names;
  for (const QString& folder : folders) {
    if (folder.isEmpty()) continue;
    // Folders are read in the given order and files by name, so an earlier folder's spelling wins
    // a case-insensitive duplicate.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
      if (file.suffix().compare(extension, Qt::CaseInsensitive) != 0) continue;
      if (!names.contains(file.completeBaseName(), Qt::CaseInsensitive))
        names << file.completeBaseName();
    }
  }
  return names;
}

}  // namespace

const std::vector<InterfaceLanguageEntry>& InterfaceLanguages() {
  static const std::vector<InterfaceLanguageEntry> entries = {
      {9, QStringLiteral("English"), QString()},
      {12, QStringLiteral("Fran\u00e7ais"), QStringLiteral("fr")},
      {3082, QStringLiteral("Espa\u00f1ol"), QStringLiteral("es")},
  };
  return entries;
}

const InterfaceLanguageEntry& InterfaceLanguageOf(int code) {
  const auto& entries = InterfaceLanguages();
  if (code == 3084) code = 12;
  for (const auto& entry : entries)
    if (entry.code == code) return entry;
  return entries.front();
}

bool& LanguageSwitching() {
  // A single flag for the whole program; it starts false and only LangSwitchStart here sets it.
  static bool switching = false;
  return switching;
}

void LangSwitchStart() {
  if (programState().StartingUp) return;
  LanguageSwitching() = true;
  try {
    // With no options file name nothing is written.
    if (!OptionsFileName().isEmpty()) SaveProgramSettings(OptionsFileName());
  } catch (...) {
    // The switch goes on with the settings as they were last written.
  }
}

int LanguageAfterSwitch(int stored, int chosen) { return stored == 1045 ? 1045 : chosen; }

void StoreInterfaceLanguage(int chosen) {
  MainWindowState& s = mainState();
  // A stored 1045 is never replaced, as in LanguageAfterSwitch.
  if (s.InterfaceLanguage == 1045) return;
  s.InterfaceLanguage = chosen;
  // At start-up the switch applies the stored language: nothing to write.
  if (programState().StartingUp) return;
  try {
    WriteIniInteger(QStringLiteral("OPTIONS"), QStringLiteral("Language"), chosen);
    WriteIniInteger(QStringLiteral("OPTIONS"), QStringLiteral("Language"), chosen, true);
  } catch (...) {
    // A read-only settings file keeps the old language for the next start.
  }
}

QStringList ThesaurusEntries() {
  const ProgramFolders& f = programFolders();
  QStringList entries{QStringLiteral("<none>"), QStringLiteral("English")};
  entries << namesWithExtension({f.ProgramProofFolder, f.SharedProofFolder}, QStringLiteral("vth"));
  return entries;
}

int DefaultThesaurusIndex(const QStringList& entries, const QString& stored, bool legacyPresent) {
  const int kept = int(entries.indexOf(stored));
  if (kept > 0) return kept;
  if (!legacyPresent) {
    const int wordNet = int(entries.indexOf(QStringLiteral("WordNet")));
    // Above 1 means WordNet was found in a Proof folder, past the two fixed entries.
    if (wordNet > 1) return wordNet;
  }
  return entries.size() > 1 ? 1 : 0;
}

QStringList LemmatizationNames() {
  const ProgramFolders& f = programFolders();
  QStringList names = namesWithExtension(
      {f.ProgramProofFolder, f.DictionariesFolder, f.SharedProofFolder}, QStringLiteral("lem"));
  // Names from three folders are sorted case-insensitively, unlike the thesaurus list, which keeps
  // folder order.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return names;
}

int KeptSelection(const QStringList& entries, const QString& previous) {
  if (entries.isEmpty()) return -1;
  const int kept = int(entries.indexOf(previous));
  return kept >= 0 ? kept : 0;
}

QString AvailableLanguagesText() {
  const ProgramFolders& f = programFolders();
  return namesWithExtension({f.ProgramProofFolder, f.SharedProofFolder}, QStringLiteral("pdct"))
      .join(QStringLiteral(", "));
}

QString SpellingLanguagesText(const QStringList& checked) {
  QString text;
  // Example: ["de", "fr"] gives " de, fr, " and the chop leaves " de, fr"; an empty list stays
  // empty.
  for (const QString& name : checked) text += u' ' + name + QStringLiteral(", ");
  text.chop(2);
  return text;
}

bool RunLanguageResourceTool() {
  if (windowSettings().program.InternetDisabled) {
    ShowMessageText(QObject::tr("Internet connection forbidden!"));
    return false;
  }
  const QString folder = programFolders().ProgramFolder;
  QString tool;
  // Either file name matches in any case; when several match, the last one listed is run.
  for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
    if (file.fileName().compare(QLatin1String("VXTools.exe"), Qt::CaseInsensitive) == 0 ||
        file.fileName().compare(QLatin1String("vxtools"), Qt::CaseInsensitive) == 0)
      tool = file.filePath();
  if (tool.isEmpty()) {
    ShowMessageText(QObject::tr("The language resource tool (VXTools) is not installed."));
    return false;
  }
  RunProgram(tool, {QStringLiteral("/L9")}, folder, true, false, true);
  return true;
}

}  // namespace vx
