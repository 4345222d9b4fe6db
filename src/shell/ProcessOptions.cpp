/*
 * Keeps the categorization-process options, held in the shared text settings and the current
 * model, in step with files on disk. ResetProcessOptions and LoadProcessOptions write that shared
 * state. LoadDefaultCategorizationProcess and LoadProjectSettings find files beside the project or
 * in the program folders and pass the paths to the loaders. GetSettingString and GetSettingString2
 * read the same state back as a compact signature and a readable description. CheckSettings marks
 * derived results as stale, and the import functions send a package's or an options file's
 * settings into LoadProgramSettings.
 */
#include "shell/ProcessOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

#include "data/ProjectState.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ProcessFile.h"
#include "engine/TW_Common_Interface.h"
#include "engine/TextFilter.h"
#include "platform/IniFile.h"
#include "platform/Zip.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"
#include "shell/ProgramSettings.h"

namespace vx {
namespace {

constexpr Translator trProcessOptions{"ProcessOptions"};

const QString kMain = QStringLiteral("Verbolex");

// Selects the entry with exactly this text; a text that is no entry changes nothing.
void selectEntry(const QStringList& entries, const QString& text, QString& selection) {
  // An empty text is skipped even if the entries hold an empty string, so the earlier selection is
  // kept.
  if (!text.isEmpty() && entries.contains(text)) selection = text;
}

// The file under its own name, else under any letter case in the same folder.
QString existingFile(const QString& path) {
  if (QFileInfo::exists(path)) return path;
  const QFileInfo info(path);
  const QDir dir = info.dir();
  if (!dir.exists()) return {};
  // Only plain files in the same folder are compared, and the first case-insensitive match wins;
  // for example "project.vmodel" finds "Project.VMODEL".
  for (const QString& name : dir.entryList(QDir::Files)) {
    if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(name);
  }
  return {};
}

QString tf(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

// Shortest general text of the number in the user's locale, without group separators.
QString generalNumber(double value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // Whole numbers below 1e15 in magnitude print without decimals, so 12345.0 gives "12345".
  // Fractional, larger or non-finite values use the shortest 'g' form, so 0.5 gives "0.5" with the
  // locale's decimal point.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    return locale.toString(static_cast<qint64>(value));
  return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

void ResetProcessOptions() {
  TextProcessingSettings& t = textSettings();
  TCategorizationModel& model = currentModel();
  // Once the model file name is cleared, the first two signature fields are empty until another
  // model is loaded.
  programState().CurrentModelFile.clear();
  t.MinStat = 30;
  t.MinStatF = true;
  t.ForceInclude = 1;
  t.ForceExclude = false;
  t.ForceExclude2 = false;
  t.LeaveZero = false;
  t.MaxItems = true;
  t.NMaxItem = 1000;
  t.MaxItemCriteria = 2;
  t.PreprocessingActive = false;
  t.StemmingActive = false;
  t.LemmatizationActive = false;
  t.CaseSensitive = false;
  t.ProcessNumeric = false;
  t.ValidChar2.clear();
  t.ValidChar3.clear();
  t.InBraces = false;
  t.InBracket = false;
  t.IgnoreBracket = false;
  t.isConvertEmojis = false;
  t.RemoveDuplicates = false;
  t.isRemoveURL = false;
  t.isRemoveSpeechTurn = false;
  t.isStripping = false;
  t.SampleOnly = false;
  t.NewIncludeMissing = false;
  t.WeightVarList.clear();
  // Unlike the other processing steps reset here, exclusion stays on.
  t.ExclusionActive = true;
  t.SubstitutionActive = false;
  model.clearSubstitutions();
  model.tree.clear();
  model.info.Clear();
}

void LoadProcessOptions(const TIniFile& ini) {
  TextProcessingSettings& t = textSettings();
  TCategorizationModel& model = currentModel();
  const ProgramSettingsHooks& hooks = programSettingsHooks();

  t.IncludeLevel = ini.ReadInteger(kMain, QStringLiteral("Level"), 1);
  // The hook runs right after the level is stored and before the other keys are read, so it sees
  // the new level alongside the previous values of everything else.
  if (hooks.IncludeLevelChange) hooks.IncludeLevelChange();
  // Any stored value below -1 is raised to -1.
  t.AsShown = std::max(-1, ini.ReadInteger(kMain, QStringLiteral("LevelType"), 0));
  // The key "Stemming" holds the lemmatization switch and "First Stemming" holds the stemming
  // switch; these are the file's key names, not the option names.
  t.LemmatizationActive = ini.ReadBool(kMain, QStringLiteral("Stemming"), false);
  t.PreprocessingActive = ini.ReadBool(kMain, QStringLiteral("Preprocessing"), false);
  selectEntry(model.entries.LemmatizationList,
              ReadIniUtf8String(ini, kMain, QStringLiteral("Stemming type"), QString()),
              t.LemmatizationList);
  t.StemmingActive = ini.ReadBool(kMain, QStringLiteral("First Stemming"), false);
  selectEntry(model.entries.StemmingLanguage,
              ReadIniUtf8String(ini, kMain, QStringLiteral("First Stemming type"), QString()),
              t.StemmingLanguage);
  selectEntry(model.entries.PreprocessingList,
              ReadIniUtf8String(ini, kMain, QStringLiteral("Preprocessing type"), QString()),
              t.PreprocessingList);
  t.ExclusionActive = ini.ReadBool(kMain, QStringLiteral("Exclusion"), true);

  const QString dictionaries = programFolders().DictionariesFolder;
  QString exclusion = ReadIniUtf8String(ini, kMain, QStringLiteral("Exclusion List"),
                                        dictionaries + QStringLiteral("English.exc"));
  // A path that does not exist falls back to the same file name in the dictionaries folder, so
  // ".../other/English.exc" becomes DictionariesFolder + "English.exc".
  if (!QFileInfo::exists(exclusion)) exclusion = dictionaries + QFileInfo(exclusion).fileName();
  // The exclusion list and its file setting change only when a file is found; otherwise both keep
  // their previous values.
  if (QFileInfo(exclusion).isFile()) {
    windowSettings().program.CreateCategorizationExclusionFile = exclusion;
    model.exclusionList = LoadListFromFile(exclusion);
  }

  t.Collapse = ini.ReadBool(kMain, QStringLiteral("Full path"), false);
  t.CatOnly = ini.ReadBool(kMain, QStringLiteral("Last Category"), true);
  t.CanSelect = ini.ReadBool(kMain, QStringLiteral("Select"), false);
  t.CaseSensitive = ini.ReadBool(kMain, QStringLiteral("Case sensitive"), false);
  t.Overlap = ini.ReadBool(kMain, QStringLiteral("Overlap"), false);
  t.ValidChar2 = ReadIniUtf8String(ini, kMain, QStringLiteral("Characters"), QString());
  t.ValidChar3 = ReadIniUtf8String(ini, kMain, QStringLiteral("Embedded"), QString());

  // The name wins; the number serves files that name no known thesaurus.
  auto thesaurus = [&](const QString& nameKey, const QString& numberKey, const QStringList& entries,
                       QString& selection) {
    const QString name = ReadIniUtf8String(ini, kMain, nameKey, QString());
    if (entries.contains(name)) {
      selection = name;
      return;
    }
    // The number is an index into the entries, default 1. With no matching name and no number key,
    // the second entry is chosen; a negative or too-large number leaves the selection unchanged.
    const int number = ini.ReadInteger(kMain, numberKey, 1);
    if (number >= 0 && number < entries.size()) selection = entries.at(number);
  };
  thesaurus(QStringLiteral("ThesaurusName"), QStringLiteral("ThesaurusNo"),
            model.entries.ThesaurusList, model.ThesaurusList);
  thesaurus(QStringLiteral("Thesaurus2Name"), QStringLiteral("Thesaurus2No"),
            model.entries.ThesaurusList2, model.ThesaurusList2);

  // The current value is the default, so a file without this key leaves ProcessNumeric as it was.
  t.ProcessNumeric = ini.ReadBool(kMain, QStringLiteral("Process Numeric"), t.ProcessNumeric);
}

bool LoadDefaultCategorizationProcess() {
  const QString package = projectState().ProjectFileName;
  if (package.isEmpty()) return false;
  // The extension goes through the translator, so a translation changes the file name that is
  // looked for.
  const QString candidate = ChangeFileExt(package, trProcessOptions(".vmodel"));
  QString model = existingFile(candidate);
  if (model.isEmpty())
    model = existingFile(programFolders().DictionariesFolder + QFileInfo(candidate).fileName());
  if (model.isEmpty()) return false;

  programState().CurrentModelFile = model;
  const ProgramSettingsHooks& hooks = programSettingsHooks();
  if (hooks.FillCategorizationList) hooks.FillCategorizationList(model);
  LoadCategorizationProcess(model);
  currentModel().LoadComments();
  if (hooks.modelReloaded) hooks.modelReloaded();
  return true;
}

void LoadProjectSettings(bool FromProgramIni, bool WithPlacement) {
  const QString dataFile = projectState().DataFileName;
  // The companion file is found in any letter case, so data "survey.dbf" with "survey.vpj" on disk
  // still selects ".VPJ".
  const bool vpj = !dataFile.isEmpty() &&
                   !existingFile(ChangeFileExt(dataFile, QStringLiteral(".VPJ"))).isEmpty();
  windowSettings().program.OptionsFileExtension =
      vpj ? QStringLiteral(".VPJ") : QStringLiteral(".opt");
  LoadProgramSettings(FromProgramIni ? programFolders().ProgramIniFile : OptionsFileName(),
                      WithPlacement);
  // The label names the project's filter words; left alone it would read "Empty" while the
  // filter is on.
  if (!dataFile.isEmpty()) {
    // Any error from refreshing the filter is swallowed; the settings have already been loaded by
    // then.
    try {
      RefreshTextFilter();
    } catch (const std::exception&) {
    }
  }
}

QString GetSettingString(double TotalTokens) {
  const TextProcessingSettings& t = textSettings();
  const TCategorizationModel& model = currentModel();
  const QString& modelFile = programState().CurrentModelFile;

  QString flags;
  // Fourteen flags in a fixed order make one 14-letter field. ForceInclude counts as on only when
  // it equals 1. With only CatOnly and MinStatF on, the field is "TFFFFFFFFFFFTF".
  for (bool on : {t.CatOnly, t.Collapse, t.Overlap, t.ForceInclude == 1, t.ForceExclude,
                  t.ExcludeCName, t.InBraces, t.IgnoreBracket, t.InBracket, t.SampleOnly,
                  t.ProcessNumeric, t.CaseSensitive, t.MinStatF, t.MinStatF2})
    flags += tf(on);

  // Categorization and exclusion both write the model file name, each only when its step is on.
  // Field 9 joins the two character sets with U+0001. Field 10 rounds the token count, so 1234.6
  // gives "1235". Field 14 is the stemming language's index in the model's list, or -1 when none
  // is chosen or it is not listed.
  const QStringList fields = {
      t.CategorizationActive ? modelFile : QString(),
      t.ExclusionActive ? modelFile : QString(),
      t.LemmatizationActive ? t.LemmatizationList : QString(),
      t.PreprocessingActive ? t.PreprocessingList : QString(),
      QString::number(t.IncludeLevel),
      flags,
      QString::number(t.MinStat),
      QString::number(t.MinStat2),
      t.ValidChar2 + QChar(1) + t.ValidChar3,
      QString::number(static_cast<qint64>(std::nearbyint(TotalTokens))),
      QStringLiteral("7"),
      t.StemmingActive ? t.StemmingLanguage : QString(),
      model.info.version,
      QString::number(t.StemmingLanguage.isEmpty()
                          ? -1
                          : model.entries.StemmingLanguage.indexOf(t.StemmingLanguage)),
      tf(t.isConvertEmojis),
  };
  return fields.join(u'\t');
}

QString GetSettingString2(double TotalTokens) {
  const TextProcessingSettings& t = textSettings();
  const TCategorizationModel& model = currentModel();
  QStringList lines = {
      QStringLiteral("[SETTINGS]"),
      QStringLiteral("Categorization=") + programState().CurrentModelFile,
      QStringLiteral("Version=") + model.info.version,
      QStringLiteral("Description="),
      QStringLiteral("Verbolex=") + GetVersionText(),
  };
  // Optional lines appear only when their option is on or not empty, so two runs that differ only
  // in an option that is off produce the same text.
  if (t.LemmatizationActive) lines << QStringLiteral("Lemmatization=") + t.LemmatizationList;
  if (t.StemmingActive) lines << QStringLiteral("Stemming=") + t.StemmingLanguage;
  if (t.PreprocessingActive) lines << QStringLiteral("Preprocessing=") + t.PreprocessingList;
  if (t.InBraces) lines << QStringLiteral("Inbraces=1");
  if (t.IgnoreBracket) lines << QStringLiteral("IgnoreBracket=1");
  if (t.InBracket) lines << QStringLiteral("InBracket=1");
  if (t.ProcessNumeric) lines << QStringLiteral("Numeric=1");
  if (t.CaseSensitive) lines << QStringLiteral("Case Sensitive=1");
  if (t.isConvertEmojis) lines << QStringLiteral("Convert Emojis=1");
  if (!t.ValidChar2.isEmpty()) lines << QStringLiteral("Valid Characters=") + t.ValidChar2;
  if (!t.ValidChar3.isEmpty()) lines << QStringLiteral("Embedded characters=") + t.ValidChar3;
  // Total words is always written, in locale form without group separators; 1234 gives "1234".
  lines << QStringLiteral("Total words=") + generalNumber(TotalTokens);
  if (t.isRemoveURL) lines << QStringLiteral("Remove URL=1");
  if (t.isRemoveSpeechTurn) lines << QStringLiteral("Remove speech turn=1");
  if (t.isStripping) {
    // The whole-paragraph line is written only when stripping is on; otherwise StripToParagraph is
    // ignored.
    lines << QStringLiteral("Strip=") + QString::number(t.StripNbWords);
    if (t.StripToParagraph) lines << QStringLiteral("Strip whole paragraph=1");
  }
  if (t.RemoveDuplicates)
    lines << (t.isDuplicateDocuments ? QStringLiteral("No duplicate=D")
                                     : QStringLiteral("No duplicate=P"));
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  return text;
}

double LastRunTokenCount() { return twCommon_ContentAnalysis_NumberOfTokens(0); }

void CheckSettings() {
  ProgramState& ps = programState();
  // Returns early while a model is loading: no conflict check runs and nothing is marked stale.
  if (ps.LoadingModel) return;
  const ProgramSettingsHooks& hooks = programSettingsHooks();
  if (hooks.CheckStemmingConflicts) hooks.CheckStemmingConflicts();
  ps.WordVectorsOutOfDate = true;
  ps.PhrasesUpToDate = false;
  if (hooks.SimplyReActivate) hooks.SimplyReActivate();
}

void ImportSettingsFrom(const QString& file) {
  const QString suffix = QFileInfo(file).suffix().toLower();
  // The suffix is compared in lower case, so "P.TPRJ" counts as a package; any other file is read
  // directly as a settings file.
  if (suffix != QStringLiteral("tprj") && suffix != QStringLiteral("tpj")) {
    LoadProgramSettings(file, false);
    return;
  }
  const QString folder = programFolders().WorkHLDTempFolder;
  QDir().mkpath(folder);
  // An older copy left there would pass for this package's settings.
  for (const QString& name : QDir(folder).entryList(QDir::Files)) {
    if (name.compare(QStringLiteral("HLDProj.vpj"), Qt::CaseInsensitive) == 0)
      QFile::remove(QDir(folder).filePath(name));
  }
  // Only the HLDProj.vpj member is extracted, into the temporary work folder.
  UnzipFiles(file, folder, QStringLiteral("HLDProj.vpj"), QString(), true, false);
  const QString extracted = existingFile(folder + QStringLiteral("HLDProj.vpj"));
  // If no member was extracted, the package holds no settings; the exception goes to the caller,
  // and ImportSettings1Click shows it as an error message.
  if (extracted.isEmpty())
    throw std::runtime_error(
        trProcessOptions("The project %1 holds no settings to import.").arg(file).toStdString());
  LoadProgramSettings(extracted, false);
}

bool ImportSettings1Click() {
  const QString file = interaction().chooseOpenFile(
      trProcessOptions("Import Settings"), programFolders().ProjectsFolder,
      trProcessOptions("Tarnwick Project (*.tprj;*.tpj;*.vpj)|*.tpj;*.vpj;*.tprj"));
  if (file.isEmpty()) return false;
  try {
    ImportSettingsFrom(file);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
  }
  // This returns true even when the import failed; only a cancelled file choice returns false.
  return true;
}

}  // namespace vx
