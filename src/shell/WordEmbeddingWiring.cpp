#include "shell/WordEmbeddingWiring.h"

#include <exception>

#include "classification/WordEmbedding.h"
#include "data/ProjectPackage.h"
#include "frequencies/NamedEntityFrm.h"
#include "run/RunState.h"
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

}  // namespace

void WireWordEmbedding() {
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
}

}  // namespace vx
