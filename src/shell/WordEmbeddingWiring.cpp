#include "shell/WordEmbeddingWiring.h"

#include <QFileInfo>
#include <QHash>
#include <exception>
#include <optional>

#include "classification/WordEmbedding.h"
#include "data/ProjectPackage.h"
#include "frequencies/NamedEntityFrm.h"
#include "frequencies/PhraseFrm.h"
#include "run/RunState.h"
#include "run/SentenceFile.h"
#include "services/SystemServices.h"
#include "shell/MainLifecycle.h"

namespace vx {
namespace {

TWordEmbedding* table() { return MainEmbedding().get(); }

// Entities (upper case) similar to the selected ones, by their sentences' words.
QStringList similarEntities(const QString& text, const QStringList& entities) {
  try {
    if (!EnsureMainEmbeddingLoaded()) return {};
    ScoredList found;
    table()->FindSimilarPhrases(text, entities, found, nullptr, 0.3);
    QStringList out;
    for (const ScoredItem& item : found) out << item.text;
    return out;
  } catch (const std::exception&) {
    // No phrase file yet, or vectors that cannot be read: nothing is proposed.
    return {};
  }
}

FrequencyLookup lookupIn(const FastStringList& list) {
  return [&list](const QString& word) -> std::optional<double> {
    const int i = list.IndexOf(word);
    if (i < 0) return std::nullopt;
    return list.GetValue(i, 1);
  };
}

// The phrase window's related phrases (with their number of sections) and related
// words (with their frequency in the last run).
QStringList relatedByWordVectors(const QStringList& selected, const QStringList& candidates,
                                 const QStringList& hitLines, double minR) {
  try {
    if (!EnsureMainEmbeddingLoaded()) return {};
    ScoredList phrases, words;
    table()->FindSimilarPhrases(selected.join(u'\n'), candidates, phrases, &words, minR);
    QHash<QString, int> sections;
    for (const QString& line : hitLines)
      sections.insert(line.section(u'\t', 0, 0), int(line.count(u'\t')));
    QStringList out;
    for (const ScoredItem& p : phrases)
      if (!selected.contains(p.text))
        out << QStringLiteral("F\t%1 (%2)").arg(p.text).arg(sections.value(p.text));
    const RunState& run = runState();
    for (const ScoredItem& w : words)
      out << QStringLiteral("G\t%1 (%2)")
                 .arg(w.text)
                 .arg(WordFrequencyOf(w.text, lookupIn(run.IncludedItems),
                                      lookupIn(run.LeftoverWords)));
    return out;
  } catch (const std::exception&) {
    return {};
  }
}

// The sentence writer starts a training on every new "sentences.txt"; the table it feeds is
// the one the windows read, so a later lookup loads the fresh vectors.
class MainTableTrainer final : public WordVectorTrainer {
 public:
  bool EmbeddingStillRunning() override { return table() && table()->EmbeddingStillRunning(); }
  void KillWord2Vec(bool force) override {
    if (table()) table()->KillWord2Vec(force);
  }
  void ComputeWord2Vec(const QString& sentenceFile, int mode, const QString& target) override {
    if (!table()) return;
    table()->Clear(false);
    table()->ComputeWord2Vec(sentenceFile, mode != 0, target);
  }
};

}  // namespace

void WireWordEmbedding() {
  static MainTableTrainer trainer;
  sentenceFileTools().trainer = &trainer;

  MainWindowHooks& main = mainWindowHooks();
  main.CreateWordEmbedding = [] { MainEmbedding() = std::make_unique<TWordEmbedding>(); };
  main.FreeWordEmbedding = [] { MainEmbedding().reset(); };
  main.WordVectorTrainingRunning = [] { return table() && table()->EmbeddingStillRunning(); };
  main.KillWordVectorTraining = [] {
    if (table()) table()->KillWord2Vec(false);
  };

  ProjectPackageHooks& project = projectPackageHooks();
  project.FreeWordEmbedding = [] {
    if (table()) table()->Clear(true);
  };
  project.KillWordVectorTraining = [] {
    if (table() && EmbeddingProcessStarted()) table()->KillWord2Vec(true);
  };

  runHooks().clearWordEmbedding = [] {
    if (table()) table()->Clear(true);
  };

  namedEntityWindowHost().similarEntities = similarEntities;
  namedEntityWindowHost().vectorsToLoad = [] {
    const TWordEmbedding* t = table();
    return t && !t->Loaded && !t->EmbFilename.isEmpty() && QFileInfo::exists(t->EmbFilename) &&
           !t->EmbeddingStillRunning();
  };
  phraseWindowHost().relatedByWordVectors = relatedByWordVectors;
}

}  // namespace vx
