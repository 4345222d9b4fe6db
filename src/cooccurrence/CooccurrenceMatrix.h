#pragma once
// The similarity matrix of one co-occurrence computation and its work files.
//
// Word mode: the included items of the last run with their unit counts from the
// engine become a matrix of one of the seven coefficients (first order) or of the
// cosines of their coefficient profiles (second order). Case mode: the processed
// cases become a matrix of the cosines of their TF-IDF item vectors.
//
// Each computation has three steps: gathering from the engine and the data module
// (main thread), a pure pass over the numbers that writes the work files under
// temporary names and clusters the matrix (any thread, with progress and stop),
// and the commit that renames the files and publishes the results (main thread).
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "cooccurrence/Clustering.h"
#include "cooccurrence/WorkFiles.h"
#include "engine/twTypes.h"

namespace vx {

enum OccurrenceUnit {
  kSameCase = 0,
  kSameDocument = 1,
  kSameParagraph = 2,
  kSameSentence = 3,
  kWindowOfWords = 4
};

struct CooccurrenceOptions {
  bool caseMode = false;
  int occurrence = kSameParagraph;
  int windowSize = 5;   // 2..999
  int windowLimit = 0;  // 0 same document, 1 same paragraph, 2 same sentence
  int coefficientCode = 6;
  bool secondOrder = false;
  int profileRescale = 1;  // 2: "Probabilistic"
  bool operator==(const CooccurrenceOptions&) const = default;
};

QStringList OccurrenceTexts();
QStringList WindowLimitTexts();
QStringList OrderTexts();

// Unit letter handed to the engine: R, D, P, S; the window takes its limit's letter.
QString UnitLetter(const CooccurrenceOptions& options);
// Window size handed to the engine: the option with the window, else 0.
int EngineWindowSize(const CooccurrenceOptions& options);

// Counters of the last run that give the number of units N.
struct UnitTotals {
  double cases = 0, documentVariables = 0, paragraphs = 0, sentences = 0;
};
UnitTotals LastRunUnitTotals();
double UnitTotal(const CooccurrenceOptions& options, const UnitTotals& totals);

// ---- Word mode -----------------------------------------------------------------------------
struct WordCountInput {
  CooccurrenceOptions options;
  QStringList items;                // matrix order (sorted item texts)
  std::vector<double> frequencies;  // frequency of each item (window diagonal)
  TtwMatrix<quint32> counts;        // units holding both items (i <= j read)
  TtwMatrix<double> squaredCosine;  // cosine coefficient only
  double units = 0;                 // N
};
// Reads the included-items list (switched to sorted order) and asks the engine.
// No items: an empty input.
WordCountInput GatherWordCounts(const CooccurrenceOptions& options);

// The symmetric count matrix (Crosstab1.txt): the engine's upper triangle, with the
// item frequencies on the diagonal for the window unit.
PairMatrix CountMatrix(const WordCountInput& input);
// Replaces the off-diagonal counts of `m` (from CountMatrix) by the coefficient;
// the diagonal keeps the counts.
void ApplyCoefficients(PairMatrix& m, const WordCountInput& input, const WorkControl& control);
// Cosine of the first-order similarity profiles of items i and j over the other items
// (rescale 2: each value x taken as 2x - 1); 0 when a sum of squares is 0.
double ProfileSimilarity(const PairMatrix& firstOrder, int i, int j, int rescale);
// Every pair's profile similarity; the diagonal keeps the first-order diagonal.
PairMatrix ProfileSimilarities(const PairMatrix& firstOrder, int rescale,
                               const WorkControl& control);

// ---- Case mode -----------------------------------------------------------------------------
struct CaseCountInput {
  QStringList labels;                     // case descriptor + " #" + case number
  std::vector<int> recordNumbers;         // of each labelled case
  std::vector<std::vector<double>> rows;  // item frequencies of each case
  std::vector<double> itemCases;          // number of cases of each item
};
// Reads the included items (sorted by frequency, descending), the processed cases in
// record order, their item frequencies from the engine and their labels.
CaseCountInput GatherCaseCounts();
// TF-IDF weighting (idf = log10(C / cases), raw values where it cannot be computed)
// and the cosine of every pair of cases; 1 on the diagonal.
PairMatrix CaseSimilarities(const CaseCountInput& input, const WorkControl& control);

// ---- Runs ----------------------------------------------------------------------------------
struct CooccurrenceRun {
  QStringList names;
  ClusterTree tree;
  QStringList mergeLines;                           // VERBOLEX.CL3
  QStringList clusterLines;                         // DATA.CLU
  std::vector<std::pair<QString, int>> caseLabels;  // case mode
  std::unique_ptr<WorkFileSet> files;               // written, not yet committed
};
// Pure passes: write every work file under its temporary name and cluster.
CooccurrenceRun ComputeWordRun(const WordCountInput& input, const QString& workFolder,
                               const WorkControl& control);
CooccurrenceRun ComputeCaseRun(const CaseCountInput& input, const QString& workFolder,
                               const WorkControl& control);

// Program-wide results of the last complete computation.
struct CooccurrenceResults {
  bool MatrixComputed = false;
  QStringList itemNames;           // names of the current matrix
  QStringList mergeList;           // copy of VERBOLEX.CL3
  QStringList clusterFile;         // copy of DATA.CLU
  std::vector<float> mergeLevels;  // true levels (the file caps them at 1)
  int NumberOfClusters = 0;
  // Case mode: label and record number of every clustered case, in matrix order.
  std::vector<std::pair<QString, int>> caseLabels;
};
CooccurrenceResults& cooccurrenceResults();

// Renames the files over the previous set and publishes the run.
void CommitRun(CooccurrenceRun& run);

// Whole computations on the calling thread, with the program's progress and Stop
// (the co-occurrence window runs the pure pass on a worker instead). A stopped run
// changes nothing; an empty item list computes nothing.
void ComputeWordCooccurrenceMatrix(const CooccurrenceOptions& options);
void ComputeDocumentSimilarityMatrix();

}  // namespace vx
