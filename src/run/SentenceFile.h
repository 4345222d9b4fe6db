#pragma once
// The cleaned-sentence files of the work folder ("sentences.txt", "stop.txt", "vocab.txt",
// "hapax.txt") that feed the phrase extractor and the word-vector trainer.
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace vx {

// The word-vector trainer as the sentence writer sees it; the program installs the real one.
class WordVectorTrainer {
 public:
  virtual ~WordVectorTrainer() = default;
  virtual bool EmbeddingStillRunning() = 0;
  virtual void KillWord2Vec(bool force) = 0;
  virtual void ComputeWord2Vec(const QString& sentenceFile, int mode, const QString& target) = 0;
};

struct SentenceFileTools {
  WordVectorTrainer* trainer = nullptr;   // none: no training is started
  std::function<void()> startPhraseTool;  // writes "stop.txt" and starts the phrase extractor
  std::function<void(int)> sleepMs;       // the wait while a training ends (tests replace it)
};
SentenceFileTools& sentenceFileTools();

// Largest "vocab.txt".
constexpr int kMaxVocabularyWords = 65500;

// Cuts the list to its `limit` most frequent words (ties in ascending ordinal order).
void KeepMostFrequent(std::vector<std::pair<QString, int>>& words, int limit);

// The ".lem" file of a lemmatization list name, from the proof folders, the user folder or the
// program folder; empty when there is none.
QString FindLemmaFile(const QString& listName);

// Rewrites the sentence file and the word lists from every case's prepared documents, then
// starts the phrase extractor and the word-vector training.
void WriteCleanSentences();

}  // namespace vx
