/*
 * Rebuilds the work folder's "sentences.txt" by running each data record through a text cleaner,
 * then writes "vocab.txt" and "hapax.txt" from the cleaner's word frequencies. Control runs in a
 * fixed order: wait for any running training, set up the cleaner from the text settings and the
 * current model, build the work table, copy and clean each record, then start the phrase tool and
 * the trainer. These last two hooks, and the sleep used while waiting, come from the shared
 * sentenceFileTools() object. If any step throws, the data controls and busy cursor are restored
 * and the exception is rethrown, so neither tool is started.
 */
#include "run/SentenceFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <algorithm>

#include "data/DataModule.h"
#include "dictionaries/CategorizationModel.h"
#include "engine/TextCleaner.h"
#include "engine/WorkTable.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/TextUtilities.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"
#include "services/WorkFolder.h"

namespace vx {
namespace {

constexpr Translator trSentenceFile{"SentenceFile"};

// Each entry is written as "word count" plus CRLF. QSaveFile replaces the target only on commit,
// so a failed write leaves the old list in place. If the file cannot be opened, nothing is written
// and no error is reported.
void SaveList(const TTextCleaner::FreqList& list, const QString& path) {
  QByteArray bytes;
  for (const auto& [word, count] : list)
    bytes += word.toUtf8() + ' ' + QByteArray::number(count) + "\r\n";
  QSaveFile out(path);
  if (out.open(QIODevice::WriteOnly)) {
    out.write(bytes);
    out.commit();
  }
}

// Waits for a previous training to end; false when the user stopped the wait.
bool WaitForPriorTraining(WordVectorTrainer* trainer) {
  // With no trainer installed, or no training running, there is nothing to wait for.
  if (!trainer || !trainer->EmbeddingStillRunning()) return true;
  trainer->KillWord2Vec(false);
  interaction().processEvents();
  int seconds = 0;
  // Polls once a second and shows the elapsed seconds until the training ends or the user sets the
  // stop flag.
  while (trainer->EmbeddingStillRunning() && !stopFlag()) {
    ShowProgress(trSentenceFile("Wait for prior embedding to finish: ") + QString::number(seconds) +
                     QStringLiteral("s"),
                 true, 0);
    // An installed sleep hook replaces the real one-second sleep, so a test can run the loop
    // without waiting.
    auto& sleep = sentenceFileTools().sleepMs;
    if (sleep)
      sleep(1000);
    else
      QThread::msleep(1000);
    interaction().processEvents();
    ++seconds;
  }
  return !stopFlag();
}

}  // namespace

// Function-local static, created on first call; every caller shares the same trainer and hooks.
SentenceFileTools& sentenceFileTools() {
  static SentenceFileTools tools;
  return tools;
}

// A negative limit, or a list already within it, leaves the list unsorted and uncut. Otherwise it
// sorts by count descending, with ties in ascending QString order, then truncates. Example:
// [("b",2),("a",2),("c",5)] with limit 2 becomes [("c",5),("a",2)].
void KeepMostFrequent(std::vector<std::pair<QString, int>>& words, int limit) {
  if (limit < 0 || words.size() <= size_t(limit)) return;
  std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return a.first < b.first;
  });
  words.resize(size_t(limit));
}

QString FindLemmaFile(const QString& listName) {
  if (listName.trimmed().isEmpty()) return {};
  const QString found = LocateProofFile(listName, QStringLiteral(".lem"));
  if (!found.isEmpty()) return found;
  // Only the base name is kept: "lists/German.txt" is looked up as "German.lem".
  const QString file = QFileInfo(listName).completeBaseName() + QStringLiteral(".lem");
  // The user folder is searched before the program folder, so a user copy wins; empty folder
  // settings are skipped.
  for (const QString& folder : {programFolders().UserFolder, programFolders().ProgramFolder}) {
    if (folder.isEmpty()) continue;
    const QString path = QDir(folder).filePath(file);
    if (QFileInfo::exists(path)) return path;
  }
  return {};
}

void WriteCleanSentences() {
  SentenceFileTools& tools = sentenceFileTools();
  // Cleared first, so a stop left over from an earlier run does not cancel this one.
  stopFlag() = false;
  if (!WaitForPriorTraining(tools.trainer)) {
    ShowProgress(QString(), false, 0);
    return;
  }
  const TextProcessingSettings& s = textSettings();
  const TCategorizationModel& model = currentModel();
  const QString folder = GetWorkFolder();
  const QString sentences = QDir(folder).filePath(QStringLiteral("sentences.txt"));
  interaction().setBusyCursor(true);
  TDM& dm = DM();
  bool controlsOff = false;
  try {
    TTextCleaner cleaner;
    // The exclusion list is always loaded as stop words; ExclusionActive only decides whether
    // "stop.txt" is written.
    cleaner.LoadStopWords(model.exclusionList);
    if (s.RemoveDuplicates) {
      // The duplicate marks "B" to twenty "B" must not reach the tools.
      QStringList marks;
      // Builds "B", "BB", … up to twenty "B"s.
      for (int i = 1; i <= 20; ++i) marks << QString(i, u'B');
      cleaner.LoadStopWords(marks);
    }
    cleaner.OpenTextfile(sentences);
    cleaner.AdjustCharacters(s.ProcessNumeric, s.ValidChar2, s.ValidChar3);
    const QString stop = QDir(folder).filePath(QStringLiteral("stop.txt"));
    // When exclusion is off, the file is removed so no "stop.txt" from an earlier run remains.
    if (s.ExclusionActive)
      cleaner.FixAndSaveStopWords(model.exclusionList.join(QStringLiteral("\r\n")), stop);
    else
      QFile::remove(stop);
    // Stemming takes precedence over lemmatization. A lemmatization list with no ".lem" file found
    // leaves words unlemmatized.
    if (s.StemmingActive) {
      cleaner.LoadStemmer(s.StemmingLanguage);
    } else if (s.LemmatizationActive) {
      const QString lemma = FindLemmaFile(s.LemmatizationList);
      if (!lemma.isEmpty()) cleaner.LoadLemm(lemma);
    }
    if (s.SubstitutionActive) cleaner.AddSubstitution(model.SubstitutionLines(u'\t'), u'\t');

    MapNamesToOriginal();
    // MapNamesToFields runs after CreateWorkTable whether it succeeds or throws.
    try {
      CreateWorkTable();
    } catch (...) {
      MapNamesToFields();
      throw;
    }
    MapNamesToFields();
    dm.DisableDataControls();
    // Records that the controls are off, so the outer handler re-enables them only when needed.
    controlsOff = true;
    // The floor of 1 keeps the percentage division valid when the record count is zero.
    const int records = std::max(1, dm.GetRecordCount());
    ProgressThrottle throttle;
    int counter = 0;
    for (dm.FirstRecord(); !dm.IsEof() && !stopFlag(); dm.NextRecord()) {
      ++counter;
      if (throttle.Due())
        ShowProgress(trSentenceFile("Initial copy of data and creation of text resources"), true,
                     counter * 100.0 / records);
      // Each record is copied to the temporary table first; then its prepared case text is cleaned
      // and saved under its record number.
      CopyRecordToTempTable(true);
      cleaner.SaveCleanSentence(preparation().CaseText, dm.GetRecordNum());
    }
    // A stopped loop leaves the work table partial, so it is refilled just as after a batch
    // routine.
    if (preparation().options.BatchRoutine || stopFlag()) {
      // These texts did not pass the batch routine (or the table is incomplete): the run
      // prepares the work table again through the batch exchange.
      programState().LastWorkTableSignature.clear();
      runState().RefillWorkTable = true;
    } else {
      runState().RefillWorkTable = false;
    }
    dm.EnableDataControls();
    controlsOff = false;
    cleaner.CloseTextFile();

    TTextCleaner::FreqList vocab, hapax;
    cleaner.GetHighAndLowFreqList(vocab, hapax, 5, 3);
    // Only the vocabulary is capped at kMaxVocabularyWords (65500 most frequent words); the hapax
    // list is saved uncut.
    KeepMostFrequent(vocab, kMaxVocabularyWords);
    SaveList(vocab, QDir(folder).filePath(QStringLiteral("vocab.txt")));
    SaveList(hapax, QDir(folder).filePath(QStringLiteral("hapax.txt")));
  } catch (...) {
    if (controlsOff) dm.EnableDataControls();
    ShowProgress(trSentenceFile("Finalizing"), false, 100);
    interaction().setBusyCursor(false);
    throw;
  }
  if (tools.startPhraseTool) tools.startPhraseTool();
  if (tools.trainer)
    tools.trainer->ComputeWord2Vec(sentences, 0, QDir(folder).filePath(QStringLiteral("temp.w2v")));
  programState().SentenceFileOutOfDate = false;
  ShowProgress(trSentenceFile("Finalizing"), false, 100);
  interaction().setBusyCursor(false);
}

}  // namespace vx
