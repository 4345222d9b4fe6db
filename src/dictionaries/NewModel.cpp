/*
 * Builds the parts of "Create Categorization" that need no widgets. The language guess samples
 * case texts through a CaseTextSource and passes them to the replaceable detector function. It
 * then matches the returned language name against the offered stop lists. Folder listings and name
 * matching supply the dialog's choices. StartNewModel replaces the current model's exclusion list
 * and settings, saves the model, and puts everything back when the save fails.
 */
#include "dictionaries/NewModel.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/ProcessFile.h"
#include "engine/TW_Common_Interface.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Translate.h"

namespace vx {
namespace {

constexpr int kSampleCharacters = 1000;
constexpr int kSampleTexts = 10;
constexpr int kDetectorCharacters = 500;

}  // namespace

QStringList LanguageSampleVariables(CaseTextSource& source) {
  QStringList documents, texts;
  for (const auto& [name, type] : source.variables()) {
    // Document variables win outright: with one type 15 variable and three text variables, only
    // the document one is sampled.
    if (type == 15) documents << name;
    if (type == 1 || type == 24) texts << name;
  }
  return documents.isEmpty() ? texts : documents;
}

QString LanguageSample(CaseTextSource& source) {
  const QStringList variables = LanguageSampleVariables(source);
  if (variables.isEmpty()) return {};
  QString sample;
  int texts = 0;
  const int cases = source.caseCount();
  for (int c = 1; c <= cases; ++c) {
    for (const QString& variable : variables) {
      const QString text = source.text(c, variable);
      if (text.isEmpty()) continue;
      if (!sample.isEmpty()) sample += u' ';
      sample += text;
      ++texts;
    }
    // The limit is checked only after a whole case, so the last case is always taken in full.
    // Example: with two 200-character texts per case, the sample passes 1,000 characters at case 3
    // but holds only 6 texts, so it stops after case 6 with 12 texts.
    if (sample.size() > kSampleCharacters && texts > kSampleTexts) break;
  }
  return sample;
}

LanguageDetector& languageDetector() {
  // One function object is shared by every caller, and a test assigns another to the returned
  // reference. The default creates the engine's detector for each guess and destroys it right
  // after, giving an empty guess when creation fails.
  static LanguageDetector detector = [](const QString& text, int maxChars) {
    if (!twCommon_LanguageDetector_Create(programFolders().ProgramProofFolder)) return QString();
    const QString guess = twCommon_LanguageDetector_Guess(text, maxChars);
    twCommon_LanguageDetector_Destroy();
    return guess;
  };
  return detector;
}

QString GuessDefaultExclusionList(CaseTextSource& source, const QStringList& stopLists) {
  const QString sample = LanguageSample(source);
  if (sample.trimmed().isEmpty() || !languageDetector()) return {};
  QString guess;
  try {
    guess = languageDetector()(sample, kDetectorCharacters);
  } catch (const std::exception&) {
    return {};  // without a detector the user picks the list
  }
  // Only the name before the tab is used: a guess of "English", tab, "en" looks for
  // "English.stop", which matches an offered "english.STOP", and the entry comes back spelled as
  // offered.
  const QString language = guess.section(u'\t', 0, 0).trimmed();
  if (language.isEmpty()) return {};
  const QString wanted = language + QStringLiteral(".stop");
  for (const QString& entry : stopLists)
    if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return entry;
  return {};
}

QStringList StopListFiles(const QString& folder) {
  // Guarded because a QDir with an empty path means the current folder.
  if (folder.isEmpty()) return {};
  return QDir(folder).entryList({QStringLiteral("*.stop"), QStringLiteral("*.STOP")}, QDir::Files,
                                QDir::Name | QDir::IgnoreCase);
}

int ProjectModelEntry(const QStringList& models, const QString& projectFile) {
  if (projectFile.isEmpty()) return -1;
  // completeBaseName drops only the last extension, so "study.v2.vpr" looks for "study.v2.vmodel";
  // the match is exact and case sensitive.
  const QString wanted = QFileInfo(projectFile).completeBaseName() + QStringLiteral(".vmodel");
  return static_cast<int>(models.indexOf(wanted));
}

EmptyCategorizationButtons EmptyCategorizationButtonStates(bool isExisting, bool modelSelected,
                                                           bool exclusionSelected) {
  EmptyCategorizationButtons b;
  b.processList = isExisting;
  b.exclusion = !isExisting;
  b.ok = isExisting ? modelSelected : exclusionSelected;
  return b;
}

QString DefaultModelFile() {
  return QDir(programFolders().DictionariesFolder).filePath(QStringLiteral("Default.vmodel"));
}

bool StartNewModel(const QString& modelFile, const QString& stopListFile, bool englishQuotes) {
  QStringList words;
  if (!stopListFile.isEmpty()) {
    try {
      words = ReadExclusionFile(stopListFile);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
      return false;
    }
  }
  TCategorizationModel& model = currentModel();
  TextProcessingSettings& t = model.settings();
  ProgramState& ps = programState();
  // Kept to put back when the file cannot be written: no half-made model stays.
  const QStringList oldList = model.exclusionList;
  const TextProcessingSettings oldSettings = t;
  const QString oldFile = ps.CurrentModelFile;

  model.exclusionList.clear();
  // The file name is compared in lower case, so "English.STOP" also sets the apostrophe.
  if (englishQuotes &&
      QFileInfo(stopListFile).fileName().toLower() == QLatin1String("english.stop"))
    t.ValidChar3 = QStringLiteral("'");
  const int undoId = exclusionEditor().AddWordsToExclusionList(words);
  t.ExclusionActive = true;
  t.CategorizationActive = false;
  ps.CurrentModelFile = modelFile;
  // On a failed save, the old list, settings and file name return, and the recorded change is
  // dropped from the journal when one was made (id 0 or more).
  if (!SaveCategorizationProcess(modelFile, false)) {
    model.exclusionList = oldList;
    t = oldSettings;
    ps.CurrentModelFile = oldFile;
    if (undoId >= 0) changeJournal().removeUndoId(undoId);
    model.NotifyDictionaryChanged();
    return false;
  }
  model.NotifyDictionaryChanged();
  FillCategorizationList(modelFile);
  return true;
}

QStringList KeepItemsCaptions(const KeepItemsChoice& c) {
  return {untranslated("Exclusion list (%1 stop words)").arg(c.exclusionCount),
          untranslated("Substitution list (%1 items)").arg(c.substitutionCount),
          untranslated("Categorization dictionary (%1 items in %2 categories)")
              .arg(c.itemCount)
              .arg(c.categoryCount)};
}

KeepItemsBoxes KeepItemsEnabled(const KeepItemsChoice& c) {
  KeepItemsBoxes b;
  b.exclusion = c.exclusionCount > 0;
  b.substitution = c.substitutionCount > 0;
  // Either items or categories enable the box, so a dictionary of empty categories still counts.
  b.categorization = c.itemCount + c.categoryCount > 0;
  return b;
}

}  // namespace vx
