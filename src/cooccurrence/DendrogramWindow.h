#pragma once
// State and rules of the co-occurrence window ("Cooccurrences"), without widgets:
// which modes are allowed, which option changes force a new computation, the run
// behind every result page, the matrices read back from the work files, the
// cluster of every item at the cut, the selection, and the cluster dictionary.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "cooccurrence/CooccurrenceMatrix.h"
#include "cooccurrence/SquareMatrix.h"

namespace vx {

// Pages of the window's notebook, in tab order.
enum DendroPage {
  DendroOptions = 0,
  DendroTree = 1,
  DendroTopics = 2,
  DendroMapping = 3,
  DendroLink = 4,
  DendroProximity = 5,
  DendroStatistics = 6,
  DendroMatrix = 7,
  DendroContrast = 8,
};

struct AllowedModes {
  bool wordMode = true;
  bool caseMode = true;
  bool topicPage = true;
  // The mode the window must switch to, when the chosen one is not allowed.
  bool forceCaseMode = false;
  bool forceWordMode = false;
};
// Word mode: 2 to 7000 included items; case mode: 2 to 7000 processed cases;
// topic page: more than 15 items.
AllowedModes DecideAllowedModes(int includedItems, int processedCases);

// The hooks through which a page run reaches the rest of the program.
struct DendrogramHooks {
  std::function<bool()> resultsOutOfDate;
  std::function<void()> processDocuments;
  std::function<void()> waitForLeftoverConversion;
  std::function<QStringList()> temporarilyRemovedItems;  // by the crosstab window
  // Runs the pure pass of a computation (default: on the calling thread).
  std::function<void(const std::function<void(const WorkControl&)>& work)> runWork;
};
DendrogramHooks& dendrogramHooks();

class DendrogramWindowState {
 public:
  CooccurrenceOptions options;
  bool removeSingleClusters = true;  // "Remove single word clusters"
  bool probabilisticVisible = false;
  // View flags: every option change clears them with MatrixComputed.
  bool map2DReady = false, map3DReady = false, tablesFilled = false, contrastDone = false,
       matrixRead = false;
  bool running = false;
  bool activated = false;

  QString selection;  // char 31, then each selected name followed by char 31
  QStringList ItemNames;
  QStringList ItemNamesAndMerges;
  SquareMatrix SimilarityMatrix, DissimilarityMatrix;
  std::vector<int> ItemCluster;  // 1-based: ItemCluster[i] for item i
  int clusterCount = 1;          // the spin edits' value (NumberOfClusters)
  double largestFrequency = 0;   // of the last run, for the frequency bars

  // ---- Options: each change that alters the matrix clears it --------------------------
  void setCaseMode(bool caseMode);
  void setOccurrence(int unit);
  void setWindowSize(int size);
  void setWindowLimit(int limit);
  void setCoefficientPosition(int position);  // list position 0..6
  void setSecondOrder(bool second);
  void setProbabilistic(bool on);
  void invalidate();  // MatrixComputed and every view flag
  // Whether the "Cooccurrences" statistics sheet exists (word mode, first order, not cosine).
  bool countSheetVisible() const;
  // The largest cluster count: n - 1 with single clusters removed, else n.
  int maximumClusterCount() const;

  // ---- The run behind every result page ---------------------------------------------
  enum class PageRun { Shown, NoCase, Empty, Refused, Stopped };
  // DendroNotebookChange for a result page: recounts when out of date, computes when no
  // matrix exists, reads it back and computes the clusters at the cut.
  PageRun prepareResultPage(int page);

  // ---- Matrices ----------------------------------------------------------------------
  // CROSSDAT.1/2 and DATA.CLU of the work folder into the two matrices; raises
  // WorkFileError. Similarity s, dissimilarity D = smax - s with smax = max(1, largest
  // off-diagonal s), then m / 10 added to every off-diagonal D (m its largest value).
  void ReadMatrix(const QString& folder);
  // The same for the leaves kept by the last cut-mode drawing (display list: m, names).
  void ReadReducedMatrix(const QString& folder, const QStringList& displayList);
  void freeMatrices();

  // ---- Clusters and selection ----------------------------------------------------------
  // ItemCluster at the current count from the published merge list and leaf order.
  void computeItemClusters();
  // The selection of a click on a leaf name: every item of its cluster; empty when the
  // name is not an item.
  QString selectionForLeaf(const QString& name) const;
  // The names of the selection, in order.
  QStringList selectedNames() const;
};
DendrogramWindowState& dendrogramWindow();

// The cluster dictionary: for every cluster 1..count with at least minItems items,
// a category line (the item itself for a single item, else clusterName(members))
// followed by member lines: a category of the last run gives TAB + item and one line
// TAB TAB + word + " (" + rounded frequency + ")" per word coded into it
// (categoryWords); any other item TAB + item + " (1)".
struct ClusterDictionaryInput {
  QStringList itemNames;
  std::vector<int> itemCluster;  // cluster of item i at [i - 1]
  int clusterCount = 0;
  int minItems = 1;
  std::function<bool(const QString&)> isCategory;
  std::function<std::vector<std::pair<QString, double>>(const QString&)> categoryWords;
  std::function<QString(const QStringList&)> clusterName;
};
QStringList BuildClusterCategories(const ClusterDictionaryInput& input);
// The cluster dictionary as the lines of a run's own dictionary: "cluster TAB word TAB n"
// for every counted member line; category headings add nothing.
QStringList ClusterCrosstabDictionary(const QStringList& clusterLines);
// Number of clusters 1..k holding at least minItems items.
int ClustersWithAtLeast(const std::vector<int>& itemCluster, int k, int minItems);

// Retrieval unit of keyword retrieval for the occurrence option: 0 for "Same case"
// and "Same document", 1 for paragraphs, 2 for sentences and the window.
int RetrievalUnit(int occurrence);

// The record numbers to receive cluster numbers in case mode: the clustered cases in
// matrix order with their clusters; (record, cluster) pairs.
std::vector<std::pair<int, int>> CaseClusterAssignments(
    const std::vector<std::pair<QString, int>>& caseLabels, const std::vector<int>& itemCluster);

}  // namespace vx
