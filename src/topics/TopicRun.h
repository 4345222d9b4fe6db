#pragma once
// A topic extraction run: co-occurrence counts of the included items become an
// item similarity matrix that is factorized (NMF in the text engine, or factor
// analysis with varimax); each topic gets its words and a coherence score.
//
// The run works on the calling thread and reports through `label`, which the run
// dialog uses to refresh its text and let Stop act; Stop sets RunStopRequested.
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/twTypes.h"
#include "services/F_StrLst.h"

namespace vx {

// The topic grid: one row per topic, columns found by their header text.
class TopicGrid {
 public:
  TopicGrid();
  QStringList headers;
  std::vector<QStringList> rows;  // data rows; topic t at row t - 1 after a run

  int column(const QString& header) const { return int(headers.indexOf(header)); }
  QString cell(int row, const QString& header) const;
  void setCell(int row, const QString& header, const QString& value);
  int rowCount() const { return int(rows.size()); }
  void setRowCount(int count);
  void removeRow(int row) { rows.erase(rows.begin() + row); }
  void clear() { rows.clear(); }
};

// The run state kept for the whole program run.
struct TopicRunState {
  bool IsNmfRun = true;
  bool SignedRootAggregation = true;
  std::atomic<bool> RunStopRequested{false};
  int TopicSeed = 0;
  double LoadingThreshold = 0.2;
  QString SegmentUnit;
  QString CoherenceUnit = QStringLiteral("P");
  // The unit letter (and window size) of the matrices in the work files.
  QString PreviousSegmentUnit;
  double SegmentCount = 0;
  int ItemCount = 0;
  QString RunCaption;
  double CoherenceR = 0, CoherenceQ = 0, CoherenceNPMI = 0;
  double AdjustedR = 0, AdjustedQ = 0, AdjustedNPMI = 0;
  int DistinctTopWords = 0, TopWordSlots = 0;
  double WordEntropy = 0;
  // "word TAB topic" with weight round(loading x 10000), sorted.
  FastStringList TopicWordList;
  TopicGrid Grid;
};
TopicRunState& topicRunState();

// Word -> loadings by topic, from the last run's result file.
class TopicLoadingTable {
 public:
  void load(const QString& fileName, bool factors);
  void clear() { table_.clear(); }
  bool isEmpty() const { return table_.empty(); }
  // The largest loading of the word on the listed topics (1-based numbers separated
  // by commas or blanks; non-numbers and numbers below 1 skipped), rounded to 4
  // decimals; 1 for a phrase (a word holding a blank); 0 for an unknown word.
  double maxLoading(const QString& word, const QString& topicList) const;

 private:
  std::map<QString, std::vector<double>> table_;
};
TopicLoadingTable& topicLoadingTable();

// Similarity of two items from their counts: a (both), fi, fj (each) in N segments.
// Metrics: 0 correlation, 1 PMI, 2 NPMI, 3 Jaccard, 4 inclusion, 5 adjusted
// inclusion, 6 Yule's Q, 7 squared Yule's Q. 0 when an item never occurs and
// whenever the arithmetic is undefined.
double TopicSimilarity(int metric, double a, double fi, double fj, double N);

// Pair scores of the coherence: 0 Q, 1 NPMI, 2 R.
struct PairScores {
  double q = 0, npmi = 0, r = 0;
};
PairScores CoherencePairScores(double a, double fx, double fy, double N);

// The engine services a run needs; the program uses the text engine binding.
class TopicEngine {
 public:
  virtual ~TopicEngine() = default;
  // Fills m (n x n) for the items; `progress` gets the percentage while waiting.
  virtual void occurrenceMatrix(const QStringList& items, const QString& unit, int window,
                                TtwArrayOfArrayOfLongWord& m,
                                const std::function<void(int)>& progress) = 0;
  // k x n loadings; throws with the engine's message on failure.
  virtual void nnmf(const TtwArrayOfArrayOfDouble& x, int k, int iterations, int option, int seed,
                    TtwArrayOfArrayOfDouble& loadings) = 0;
};
std::unique_ptr<TopicEngine> makeTopicEngine();

class TDewFactorAnalysis;

struct TopicRunInput {
  QStringList items;  // sorted
  int k = 0;
  int metric = 0;  // MetricList item index; -1 counts as 0
  QString workFolder;
  // Settings of the run (the extraction settings window's values).
  bool isNNMF = false;
  int SegmentBy = 2;
  int NbWords = 25;
  double MinWeightSpin = 0.2;
  bool isRandomSeed = true;
  QString SeedValue;
  int nbTopicWords = 0;
  int MinTopicWords = 2;
  int CoherenceMetrix = 1;
  // Segment counts of the last analysis.
  double cases = 0, paragraphs = 0, sentences = 0, tokens = 0;
};

class TopicRun {
 public:
  TopicRun(TopicRunInput input, TopicEngine& engine);
  ~TopicRun();

  // Progress text of the run (the dialog's first line).
  std::function<void(const QString&)> label;
  // Seed drawn for a random start.
  std::function<int()> randomSeed;

  enum Outcome { Finished, Stopped, Failed, NoTopics };
  // One whole run; messages go through the user interaction.
  Outcome Execute();

  // Steps, public for tests.
  void PrepareRunMatrices();
  void ComputeSimilarityMatrix();
  void SelectTopicWords();
  void ComputeTopicCoherence(const std::vector<QStringList>& topWords);
  void ComputeWordEntropy(const std::vector<QStringList>& topWords);

  QString file(const QString& name) const;
  void setOccurrencesForTest(const TtwArrayOfArrayOfLongWord& m, double N) {
    occ_ = m;
    cohN_ = N;
  }
  const TtwArrayOfArrayOfLongWord& occurrences() const { return occ_; }
  const TtwArrayOfArrayOfDouble& similarity() const { return sim_; }

 private:
  bool stopped() const;
  void show(const QString& text) const;
  void RunNNMF();
  void WriteNmfCor();

  TopicRunInput in_;
  TopicEngine& engine_;
  TtwArrayOfArrayOfLongWord occ_;
  TtwArrayOfArrayOfDouble sim_;
  double cohN_ = 0;
  std::unique_ptr<TDewFactorAnalysis> factor_;
};

// "t) first, second, ..." lines of the N best words of a topic (0: all topics) of
// the last run's result file.
QString GetTopNWords(const QString& workFolder, bool nmf, int N, int Topic);

// A name holding a blank, ";" or a double quote goes in double quotes.
QString QuoteKeyword(const QString& name);

}  // namespace vx
