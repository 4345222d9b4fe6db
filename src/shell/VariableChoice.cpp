/*
 * Holds the chosen text and independent variables in the program state and stores them in the
 * project options as quoted, comma-joined lists. For the exploration wizard, it samples documents
 * from the open data, estimates the total word count and derives default settings from that
 * estimate. It also lists the stop lists found in the proof and dictionary folders, and asks the
 * engine's detector for the language.
 */
#include "shell/VariableChoice.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "data/DataModule.h"
#include "data/Variables.h"
#include "engine/TW_Common_Interface.h"
#include "platform/Dbf.h"
#include "services/DocumentText.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "shell/MainLifecycle.h"
#include "shell/TextProcessingOptions.h"

namespace vx {

bool SetVariables(const QStringList& checkedText, const QStringList& checkedIndependent) {
  ProgramState& p = programState();
  p.ChosenTextVariables = checkedText;
  p.ChosenIndependentVariables = checkedIndependent;
  mainState().ChosenTextVariableCount = int(checkedText.size());
  // The reactivation runs after the lists and count are stored, so it sees the new choice.
  SimplyReActivate();
  return !checkedText.isEmpty();
}

QStringList IndependentVariableCandidates() {
  QStringList names;
  for (const auto& item : variableList()) {
    const VariableInfo& v = *item;
    // The identifier is skipped whatever its case.
    if (v.Name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0) continue;
    switch (v.FieldType) {
      case ftString:
      case ftWideString:
      case ftMemo:
      case ftBlob:  // documents and pictures
      case ftGraphic:
        continue;
      default:
        names << v.Name;
    }
  }
  return names;
}

QString JoinDelimitedNames(const QStringList& names) {
  QStringList parts;
  for (const QString& name : names) {
    // Example: the name a"b c becomes "a""b c"; plain names pass unquoted.
    if (name.contains(u' ') || name.contains(u',') || name.contains(u'"')) {
      QString quoted = name;
      quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
      parts << u'"' + quoted + u'"';
    } else {
      parts << name;
    }
  }
  return parts.join(u',');
}

StoredVariableChoice ReadVariableNames() {
  return {SplitDelimitedNames(ReadProjectString(QStringLiteral("VARIABLES"), "DEPENDENT")),
          SplitDelimitedNames(ReadProjectString(QStringLiteral("VARIABLES"), "INDEPENDENT"))};
}

void SaveVariableNames() {
  const ProgramState& p = programState();
  WriteProjectString(QStringLiteral("VARIABLES"), QStringLiteral("DEPENDENT"),
                     JoinDelimitedNames(p.ChosenTextVariables));
  WriteProjectString(QStringLiteral("VARIABLES"), QStringLiteral("INDEPENDENT"),
                     JoinDelimitedNames(p.ChosenIndependentVariables));
}

// --- Wizard ----------------------------------------------------------------------------------

int SampleStep(int caseCount) { return caseCount <= 30 ? 1 : caseCount / 30; }

QString SampleSnippet(const QString& text, std::mt19937& random) {
  QString normalized = text;
  normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normalized.replace(u'\r', u'\n');
  const QStringList lines = normalized.split(u'\n');
  // An empty text still splits into one empty line, so the range never becomes empty.
  std::uniform_int_distribution<qsizetype> pick(0, lines.size() - 1);
  QString snippet;
  // The length is tested before a line is added, so the snippet may run past 75 by its last line.
  for (qsizetype j = pick(random); j < lines.size() && snippet.size() <= 75; ++j)
    snippet += lines[j] + u' ';
  return snippet;
}

SampleText GetSampleText(const QStringList& textVariables, std::mt19937& random) {
  SampleText sample;
  TDM& dm = DM();
  sample.caseCount = dm.GetRecordCount();
  const int step = SampleStep(sample.caseCount);
  // Data controls are switched off while records are moved through. They are switched on again
  // before an exception is passed on, and after the loop the data returns to record 1.
  dm.DisableDataControls();
  try {
    for (int record = 1; record <= sample.caseCount; record += step) {
      dm.GoToRecord(record);
      for (const QString& variable : textVariables) {
        const QString text = DocumentToPlainText(dm.GetFieldAsString(variable));
        if (text.isEmpty()) continue;
        // Whole document lengths are counted, not snippet lengths.
        sample.totalCharacters += text.size();
        sample.snippets << SampleSnippet(text, random);
      }
    }
  } catch (...) {
    dm.EnableDataControls();
    throw;
  }
  if (sample.caseCount > 0) dm.GoToRecord(1);
  dm.EnableDataControls();
  return sample;
}

std::optional<qint64> EstimateWords(qint64 totalCharacters, int snippets, int caseCount) {
  if (snippets <= 0) return std::nullopt;
  // Example: 70,000 characters over 100 snippets with 1,000 cases give 100,000 words.
  const double words = double(totalCharacters) / snippets * caseCount / 7.0;
  return qint64(std::nearbyint(words));
}

int MinStatForWords(qint64 words) {
  if (words <= 0) return 100;
  static const struct {
    qint64 upTo;
    int minStat;
  } table[] = {{30000, 10},  {60000, 15},  {100000, 20}, {150000, 25}, {250000, 30},
               {400000, 40}, {550000, 50}, {750000, 60}, {1000000, 75}};
  for (const auto& row : table)
    if (words <= row.upTo) return row.minStat;
  return 100;
}

int TopicsForWords(qint64 words) {
  // Example: 100,000 words give 5 × 1 = 5 topics, and 1,200,000 give 100.
  const qint64 topics = 5 * (words / 60000);
  return int(std::clamp<qint64>(topics, 5, 100));
}

int PhraseMinimumForWords(qint64 words) {
  // Example: 1,200,000 words give 12.
  return words > 200000 ? int(std::nearbyint(double(words) / 100000.0)) : 3;
}

WizardEstimate EstimateFromSample(const SampleText& sample) {
  WizardEstimate e;
  const auto words =
      EstimateWords(sample.totalCharacters, int(sample.snippets.size()), sample.caseCount);
  // Without a snippet the estimate stays unset with its default values.
  if (!words) return e;
  e.estimated = true;
  e.words = *words;
  e.minStat = MinStatForWords(e.words);
  e.topics = TopicsForWords(e.words);
  e.phraseMinimum = PhraseMinimumForWords(e.words);
  return e;
}

LanguageGuess SplitLanguageGuess(const QString& answer) {
  // Only the first tab splits; later tabs stay in the code.
  const qsizetype tab = answer.indexOf(u'\t');
  if (tab < 0) return {answer, QString()};
  return {answer.left(tab), answer.mid(tab + 1)};
}

namespace {

QStringList stopListFolders() {
  const ProgramFolders& f = programFolders();
  return {f.SharedProofFolder, f.ProgramProofFolder, f.DictionariesFolder};
}

// The file of that name in the folder, in whatever case it was written.
QString fileInFolder(const QString& folder, const QString& name) {
  const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
  for (const QFileInfo& file : files)
    if (file.fileName().compare(name, Qt::CaseInsensitive) == 0) return file.filePath();
  return {};
}

}  // namespace

QStringList ExclusionLanguageEntries() {
  QStringList names;
  for (const QString& folder : stopListFolders()) {
    if (folder.isEmpty()) continue;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& file : files) {
      if (file.suffix().compare(QLatin1String("stop"), Qt::CaseInsensitive) != 0) continue;
      const QString name = file.completeBaseName();
      // Names are kept once, ignoring case, in the spelling of the first folder where they turn
      // up.
      const bool known = std::any_of(names.begin(), names.end(), [&name](const QString& n) {
        return n.compare(name, Qt::CaseInsensitive) == 0;
      });
      if (!known) names << name;
    }
  }
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  names.prepend(QStringLiteral("<none>"));
  return names;
}

QString LocateStopList(const QString& language) {
  // Names holding a path separator or ".." are refused, so the lookup stays inside the three
  // folders.
  if (language.isEmpty() || language.contains(u'/') || language.contains(u'\\') ||
      language.contains(QLatin1String("..")))
    return {};
  for (const QString& folder : stopListFolders()) {
    if (folder.isEmpty()) continue;
    // The first folder holding the file wins, whatever the case of its name.
    const QString found = fileInFolder(folder, language + QStringLiteral(".stop"));
    if (!found.isEmpty()) return found;
  }
  return {};
}

WizardState& wizardState() {
  static WizardState state;
  return state;
}

LanguageGuess GuessLanguage(const QString& sample) {
  LanguageGuess guess;
  // The detector is destroyed only after it was created, so each call makes and frees its own.
  if (!twCommon_LanguageDetector_Create(programFolders().ProgramProofFolder)) return guess;
  guess = SplitLanguageGuess(twCommon_LanguageDetector_Guess(sample, 500));
  twCommon_LanguageDetector_Destroy();
  return guess;
}

}  // namespace vx
