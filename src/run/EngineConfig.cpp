/*
 * Hands the run's settings and lists to engine instance 0 before any document is processed.
 * ConfigureEngineFromSettings builds the active categorization model and points the instance at a
 * work database named after the run mode. It sets token and bracket rules and the lemmatizer or
 * stemmer, then passes the exclusion, substitution and dictionary texts made by the Build
 * functions here. Finally it opens the database and begins the batch that the case loop fills. The
 * automatic corrections are consumed: they are cleared once handed over.
 */
#include "run/EngineConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include "dictionaries/ActiveModel.h"
#include "engine/TW_Common_Interface.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ListFiles.h"
#include "services/ProgramState.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

constexpr Translator trEngineConfig{"Engine"};

const QString kLineEnd = QStringLiteral("\r\n");

// Every line, the last included, ends in CR LF; an empty list gives an empty text.
QString joinLines(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + kLineEnd;
  return text;
}

}  // namespace

// The configured work folder wins over GetWorkFolder(); an empty result stays empty, without a
// slash.
QString RunWorkFolder() {
  QString folder = programFolders().WorkFolder;
  if (folder.isEmpty()) folder = GetWorkFolder();
  if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
  return folder;
}

QString CapitalizeWord(const QString& word) {
  QString w = word.toLower();
  if (!w.isEmpty()) w[0] = w[0].toUpper();
  return w;
}

QString BuildExclusionText(QStringList& items, bool caseSensitive) {
  // Walking backwards keeps the remaining indexes valid while removing; the caller's list loses
  // its blank items for good.
  for (qsizetype i = items.size() - 1; i >= 0; --i)
    if (items[i].trimmed().isEmpty()) items.removeAt(i);
  QString text = joinLines(items);
  if (caseSensitive) {
    // A case-sensitive engine sees each word as written in lower case and capitalized.
    text = text.toLower();
    for (const QString& item : items) text += CapitalizeWord(item) + kLineEnd;
  }
  return text;
}

QString BuildSubstitutionText(const std::vector<std::pair<QString, QString>>& corrections,
                              const std::vector<SubstitutionRow>& grid, bool withGrid) {
  QString text;
  QSet<QString> corrected;
  for (const auto& [word, correction] : corrections) {
    text += word + u'=' + correction + kLineEnd;
    corrected.insert(word);
  }
  if (withGrid) {
    for (const SubstitutionRow& row : grid) {
      const QString word = row.word.trimmed();
      // The automatic correction wins over a grid row for the same word; the grid word is compared
      // trimmed, the corrected word as stored.
      if (word.isEmpty() || corrected.contains(word)) continue;
      text += word + u'=' + row.replacement + kLineEnd;
    }
  }
  return text;
}

QString BuildDictionaryText() {
  const QStringList lines = DictionaryLines(activeModel());
  // The file is written only in run mode 0 and only when a work folder is known.
  if (runState().EngineRunMode == 0) {
    const QString folder = RunWorkFolder();
    if (!folder.isEmpty()) SaveStringListUTF8(lines, folder + QStringLiteral("dict.txt"));
  }
  // The weights are written with "." already; the user's decimal separator never
  // touches categories or expressions.
  return joinLines(lines);
}

void ConfigureEngineFromSettings() {
  TextProcessingSettings& s = textSettings();
  RunState& run = runState();
  TCategorizationModel& model = currentModel();
  const int id = 0;

  interaction().showProgress(trEngineConfig("Initializing"), false, 0);
  const BuildReport report = BuildActiveCategorizationModel();
  // A stopped build only raises the flag; the configuration still goes on.
  if (report.stopped) stopFlag() = true;
  interaction().showProgress(trEngineConfig("Reading dictionary"), false, 0);

  const QString folder = RunWorkFolder();
  // Run mode 2, for example, uses "verbolex2.db3" in the work folder.
  twCommon_ContentAnalysis_DbFileName(folder + QStringLiteral("verbolex") +
                                          QString::number(run.EngineRunMode) +
                                          QStringLiteral(".db3"),
                                      id);
  // Dropping this table keeps the category counts of an earlier run out of the new one.
  if (twCommon_ContentAnalysis_RecordCategoryFrequenciesTableExists(id))
    twCommon_ContentAnalysis_DeleteRecordCategoryFrequenciesTable(id);

  twCommon_ContentAnalysis_SetAcceptedCharacters(s.ValidChar2, id);
  twCommon_ContentAnalysis_SetEmbeddedCharacters(s.ValidChar3, id);
  twCommon_ContentAnalysis_SetAcceptNumericalCharacters(s.ProcessNumeric, id);
  twCommon_ContentAnalysis_SetCaseSensitive(s.CaseSensitive, id);
  twCommon_ContentAnalysis_SetTextInBracketsOnly(s.InBracket, id);
  twCommon_ContentAnalysis_SetTextNotInBracesOnly(s.InBraces, id);
  twCommon_ContentAnalysis_SetTextNotInBracketsOnly(s.IgnoreBracket, id);

  // With both options on, only the lemmatizer file is set, while both active flags are still
  // passed as they stand.
  if (s.LemmatizationActive)
    twCommon_ContentAnalysis_SetLemmatizerFileName(s.LemmatizationList, id);
  else if (s.StemmingActive)
    twCommon_ContentAnalysis_SetStemmerLanguage(s.StemmingLanguage, id);
  twCommon_ContentAnalysis_SetLemmatizerIsActive(s.LemmatizationActive, id);
  twCommon_ContentAnalysis_SetStemmerIsActive(s.StemmingActive, id);
  twCommon_ContentAnalysis_SetWorkOnDisk(true, id);

  // The engine keeps its lists from one run to the next, so a list whose option is
  // off is handed over empty rather than left as the previous run set it.
  twCommon_ContentAnalysis_SetExclusionList(
      s.ExclusionActive ? BuildExclusionText(model.exclusionList, s.CaseSensitive) : QString(), id);

  auto& corrections = automaticCorrections();
  QString substitutions;
  // With neither option on, substitution stays active in the engine with an empty list; with only
  // automatic correction on, the grid is left out.
  if (s.SubstitutionActive || s.isAutospellcheck)
    substitutions = BuildSubstitutionText(corrections, model.substitutions, s.SubstitutionActive);
  twCommon_ContentAnalysis_SetSubstitutionList(substitutions, id);
  twCommon_ContentAnalysis_SetSubstitutionIsActive(true, id);
  // Once cleared here, the corrections apply to this one run only.
  corrections.clear();

  ProgramState& state = programState();
  QString dictionary;
  switch (run.EngineRunMode) {
    case 0:
      // The old dict.txt is removed first, so no file from an earlier run survives when
      // categorization is off; BuildDictionaryText writes it again otherwise.
      QFile::remove(folder + QStringLiteral("dict.txt"));
      if (s.CategorizationActive) dictionary = BuildDictionaryText();
      break;
    case 1:
    case 2:
    case 3:
      dictionary = joinLines(state.TemporaryDictionaryLines);
      // Temporary substitution lines replace the list set above, automatic corrections included;
      // the model's substitutions are appended when substitution is on.
      if (!state.TemporarySubstitutionLines.isEmpty()) {
        QStringList lines = state.TemporarySubstitutionLines;
        if (s.SubstitutionActive) lines << model.SubstitutionsToText(u'=');
        twCommon_ContentAnalysis_SetSubstitutionList(joinLines(lines), id);
      }
      break;
    // Other run modes hand over an empty dictionary.
    default:
      break;
  }
  twCommon_ContentAnalysis_DictionaryCustom(dictionary, id);

  // The batch begun here is ended after the documents are processed, and NonEmptyCaseCount is
  // counted up again during that batch.
  twCommon_ContentAnalysis_DbOpen(id);
  twCommon_ContentAnalysis_BeginUpdate(id);
  run.NonEmptyCaseCount = 0;
}

}  // namespace vx
