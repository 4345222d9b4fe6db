// The phrase extractor: recurring runs of words, counted level by level.
//
// A phrase is a run of tokens of one sentence with nothing but blanks between
// them, tokenized, folded and substituted like the source instance does it
// (no stemming or lemmatization). It neither starts nor ends with an excluded
// word; excluded words may stand inside ("BILL OF RIGHTS"). Longer runs are
// counted only where both runs one word shorter reached the threshold, so the
// work follows the frequent runs and not every n-gram of the corpus.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine.h"

namespace vx::twc {

struct PhraseOptions {
  uint32_t minWords = 2;
  uint32_t maxWords = 5;
  uint32_t minCount = 2;  // occurrences, or records when countRecords
  bool countRecords = false;
};

struct PhraseResult {
  U16 text;  // words separated by single blanks
  uint32_t frequency = 0, records = 0, length = 0;
  std::vector<uint32_t> recordNumbers;                     // ascending
  std::vector<std::pair<uint32_t, uint32_t>> sentenceIds;  // (record, sentence), ascending
};

// Steps of an analysis, reported while it runs.
enum PhraseStep : int {
  kPhraseSorting = 0,   // documents still being tokenized
  kPhraseCounting = 1,  // runs counted level by level
  kPhrasePruning1 = 2,  // runs marked that a longer phrase covers
  kPhrasePruning2 = 3,  // the list chosen
  kPhraseIndexing = 4,  // records and sentences of the listed phrases
};

class PhraseExtractor {
 public:
  // `source` gives the tokens, folding, substitutions and exclusion list.
  PhraseExtractor(const Config& source, const PhraseOptions& options);
  ~PhraseExtractor();  // stops a running analysis and waits for its threads
  PhraseExtractor(const PhraseExtractor&) = delete;
  PhraseExtractor& operator=(const PhraseExtractor&) = delete;

  // Before the first document: worker threads (default: cores up to 8, or
  // $TWCOMMON_THREADS) and the bytes of token ids kept in memory before they
  // move to the work file (default 128 MiB, or $TWCOMMON_MEMORY_MB).
  void setWorkerThreads(int n);
  void setMemoryBudget(size_t bytes);
  // Phrases seen once survive the counting (with a minimum count of 1).
  void setHapaxActive(bool active);

  // One document of a record. Documents of a record come one after another;
  // their sentences are numbered on from one document to the next.
  void add(U16View text, uint32_t record);
  // Starts the analysis on its own thread and returns at once; `wanted` caps
  // the list. Documents added later are ignored.
  void start(uint32_t wanted);
  // Ends the analysis at the level being counted; the list holds the phrases
  // of the levels done so far, without records and sentences.
  void stop();

  bool started() const { return started_; }
  bool finished() const { return finished_.load(); }
  int step() const { return step_.load(); }
  int stepProgress() const { return progress_.load(); }
  void wait();

  // The listed phrases, by count (occurrences or records), then text. Waits.
  const std::vector<PhraseResult>& phrases();
  // Lines of phrase, frequency, records and length separated by character 31.
  U16 phraseList();
  // "hits.pos" (phrase, then its record numbers) and "Hits.sec" (phrase, then
  // "record.sentence" ids): TAB-separated UTF-8 lines ending in CR LF.
  bool saveHits(const std::string& posFile, const std::string& secFile, std::string& error);

  uint64_t workFileBytes() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  bool started_ = false;
  std::atomic<bool> finished_{false};
  std::atomic<int> step_{0};
  std::atomic<int> progress_{0};
};

}  // namespace vx::twc
