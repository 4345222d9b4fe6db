/*
 * Keeps one shared window state for co-occurrence clustering and computes or reloads what a result
 * page needs. Each option setter calls invalidate, so the next prepareResultPage gathers counts,
 * runs the pair computation and commits it. It then reads the similarity and dissimilarity
 * matrices and the item clusters at the current cut. The remaining functions turn that state into
 * cluster dictionaries, crosstab lines, cluster counts, retrieval units and case-to-cluster pairs.
 */
#include "cooccurrence/DendrogramWindow.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <cmath>

#include "cooccurrence/Coefficients.h"
#include "cooccurrence/WorkFiles.h"
#include "run/RunState.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

constexpr Translator trDendrogramWindow{"TDendrogram"};

constexpr QChar kDendrogramWindowUnit(31);
constexpr int kMaxItems = 7000;

// D = smax - s, smax = max(1, largest s), then the largest D over 10 added to every D.
void fillMatrices(DendrogramWindowState& w, int n, const std::function<double(int, int)>& s) {
  // Similarities 3 and 5 give smax 5 and distances 2 and 0, then 2.2 and 0.2 after adding 2/10, so
  // a distance is zero only when every distance is zero. The matrices are indexed from 1, and the
  // diagonal is not set here.
  w.SimilarityMatrix.resize(n);
  w.DissimilarityMatrix.resize(n);
  double smax = 1;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) smax = std::max(smax, s(i, j));
  double m = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const double v = s(i, j);
      w.SimilarityMatrix(i, j) = w.SimilarityMatrix(j, i) = v;
      const double d = smax - v;
      w.DissimilarityMatrix(i, j) = w.DissimilarityMatrix(j, i) = d;
      m = std::max(m, d);
    }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (i != j) w.DissimilarityMatrix(i, j) += m / 10;
}

}  // namespace

AllowedModes DecideAllowedModes(int includedItems, int processedCases) {
  AllowedModes a;
  // Each mode needs from 2 to 7000 units, and when one mode is impossible the other is forced; the
  // topic page also needs more than 15 items. Example: 1 item and 50 cases allow only case mode.
  a.wordMode = includedItems > 1 && includedItems <= kMaxItems;
  a.caseMode = processedCases >= 2 && processedCases <= kMaxItems;
  a.topicPage = a.wordMode && includedItems > 15;
  a.forceCaseMode = !a.wordMode;
  a.forceWordMode = !a.caseMode;
  return a;
}

DendrogramHooks& dendrogramHooks() {
  // One instance serves the whole process and is made on the first call.
  static DendrogramHooks h;
  return h;
}

DendrogramWindowState& dendrogramWindow() {
  static DendrogramWindowState w;
  return w;
}

void DendrogramWindowState::invalidate() {
  // Clears the shared matrix-computed flag and every result built on it.
  cooccurrenceResults().MatrixComputed = false;
  map2DReady = map3DReady = tablesFilled = contrastDone = matrixRead = false;
}

void DendrogramWindowState::setCaseMode(bool caseMode) {
  // The selection is cleared only on a real mode switch, because it holds names of words in one
  // mode and of cases in the other.
  if (options.caseMode != caseMode) selection.clear();
  options.caseMode = caseMode;
  invalidate();
}
void DendrogramWindowState::setOccurrence(int unit) {
  options.occurrence = unit;
  invalidate();
}
void DendrogramWindowState::setWindowSize(int size) {
  options.windowSize = std::clamp(size, 2, 999);
  invalidate();
}
void DendrogramWindowState::setWindowLimit(int limit) {
  options.windowLimit = limit;
  invalidate();
}
void DendrogramWindowState::setCoefficientPosition(int position) {
  // Combo positions count from 0 and codes from 1; the code is also written to the program-wide
  // coefficient.
  options.coefficientCode = position + 1;
  CoefficientCode() = options.coefficientCode;
  invalidate();
}
void DendrogramWindowState::setSecondOrder(bool second) {
  options.secondOrder = second;
  invalidate();
}
void DendrogramWindowState::setProbabilistic(bool on) {
  options.profileRescale = on ? 2 : 1;
  invalidate();
}

bool DendrogramWindowState::countSheetVisible() const {
  return !options.caseMode && !options.secondOrder && options.coefficientCode != kCosine;
}

int DendrogramWindowState::maximumClusterCount() const {
  const int n = ItemNames.size();
  // With single clusters removed, one item must stay merged, so the ceiling is n - 1; it never
  // drops below 1, even for n = 1.
  return std::max(1, removeSingleClusters ? n - 1 : n);
}

DendrogramWindowState::PageRun DendrogramWindowState::prepareResultPage(int page) {
  // A second request is refused while one runs; the Reset guard clears the flag and the progress
  // display on every return path and on exceptions.
  if (running) return PageRun::Refused;
  running = true;
  struct Reset {
    bool& flag;
    ~Reset() {
      flag = false;
      ShowProgress(QString(), false, 0);
    }
  } reset{running};
  DendrogramHooks& h = dendrogramHooks();
  if (!options.caseMode) CoefficientCode() = options.coefficientCode;
  // Result pages from DendroTree on first reprocess the documents when the hooks report that
  // results are out of date.
  if (page >= DendroTree && h.resultsOutOfDate && h.resultsOutOfDate() && h.processDocuments)
    h.processDocuments();
  if (runState().ProcessedCaseCount == 0) return PageRun::NoCase;
  CooccurrenceResults& results = cooccurrenceResults();
  if (!results.MatrixComputed) {
    if (h.waitForLeftoverConversion) h.waitForLeftoverConversion();
    FastStringList& included = runState().IncludedItems;
    // Temporarily removed items are deleted from the included item list before the empty check.
    if (h.temporarilyRemovedItems)
      for (const QString& item : h.temporarilyRemovedItems()) {
        const int k = included.IndexOf(item);
        if (k >= 0) included.DeleteItem(k);
      }
    if (included.Count() == 0) {
      ShowMessageText(trDendrogramWindow("Matrix is empty."));
      return PageRun::Empty;
    }
    stopFlag() = false;
    selection.clear();
    const QString folder = CooccurrenceWorkFolder();
    CooccurrenceRun run;
    bool haveInput = false;
    std::function<void(const WorkControl&)> work;
    CaseCountInput caseInput;
    WordCountInput wordInput;
    if (options.caseMode) {
      caseInput = GatherCaseCounts();
      haveInput = !caseInput.labels.isEmpty();
      // The work lambdas capture run and the inputs by reference, so runWork must finish the work
      // before it returns.
      work = [&](const WorkControl& c) { run = ComputeCaseRun(caseInput, folder, c); };
    } else {
      wordInput = GatherWordCounts(options);
      haveInput = !wordInput.items.isEmpty();
      work = [&](const WorkControl& c) { run = ComputeWordRun(wordInput, folder, c); };
    }
    if (!haveInput) {
      ShowMessageText(trDendrogramWindow("Matrix is empty."));
      return PageRun::Empty;
    }
    if (StopRequested()) return PageRun::Stopped;
    try {
      if (h.runWork) {
        h.runWork(work);
      } else {
        // Without a runWork hook, the work runs on this thread and polls StopRequested.
        WorkControl c;
        c.stop = [] { return StopRequested(); };
        work(c);
      }
    } catch (const StoppedError&) {
      return PageRun::Stopped;
    }
    if (!run.files) return PageRun::Stopped;
    CommitRun(run);
    // A new run takes its cluster count from the results and forces the matrix and tables to be
    // read again.
    clusterCount = results.NumberOfClusters;
    matrixRead = false;
    tablesFilled = false;
  }
  if (!matrixRead) {
    ShowProgress(trDendrogramWindow("Read matrix"), false, 0);
    largestFrequency = 0;
    const FastStringList& included = runState().IncludedItems;
    for (int k = 0; k < included.Count(); ++k)
      largestFrequency = std::max(largestFrequency, std::nearbyint(included.GetValue(k, 1)));
    ReadMatrix(CooccurrenceWorkFolder());
    // The clamp happens after reading, because the item count that bounds it is known only then.
    clusterCount = std::clamp(clusterCount, 1, maximumClusterCount());
    computeItemClusters();
  }
  return PageRun::Shown;
}

void DendrogramWindowState::freeMatrices() {
  SimilarityMatrix.clear();
  DissimilarityMatrix.clear();
  ItemCluster.clear();
  ItemNames.clear();
  ItemNamesAndMerges.clear();
  matrixRead = false;
  map2DReady = map3DReady = false;
}

void DendrogramWindowState::ReadMatrix(const QString& folder) {
  SimilarityMatrix.clear();
  DissimilarityMatrix.clear();
  ItemCluster.clear();
  const PairTableFiles files = ReadPairTableFiles(folder);
  const int n = files.n;
  fillMatrices(*this, n, [&](int i, int j) { return files.table[PairIndex(i, j, n)].Value; });
  ItemCluster.assign(static_cast<std::size_t>(n) + 1, 0);
  ItemNames = files.names;
  QString base = folder;
  if (!base.endsWith(u'/')) base += u'/';
  const QStringList clu = ReadUtf8LinesFile(base + QString::fromLatin1(kDataClu));
  ItemNamesAndMerges = files.names;
  // Appends the last n - 1 lines of DATA.CLU after the names: with 4 names the last 3 lines
  // follow. With one item or none, nothing is appended.
  if (n > 1) ItemNamesAndMerges += clu.mid(std::max<qsizetype>(0, clu.size() - (n - 1)));
  matrixRead = true;
}

void DendrogramWindowState::ReadReducedMatrix(const QString& folder,
                                              const QStringList& displayList) {
  const PairTableFiles files = ReadPairTableFiles(folder);
  const int m = displayList.isEmpty() ? 0 : displayList[0].toInt();
  const QStringList leaves = displayList.mid(1, m);
  std::vector<int> kept;  // item numbers in CROSSDAT.1 order
  QStringList names;
  for (int i = 1; i <= files.n; ++i)
    if (leaves.contains(files.names[i - 1])) {
      kept.push_back(i);
      names << files.names[i - 1];
    }
  const int n = files.n;
  // The reduced matrices are numbered 1 to the kept count, but each value is looked up with the
  // original item numbers and the full n. ItemCluster, ItemNamesAndMerges and matrixRead are left
  // unchanged.
  fillMatrices(*this, static_cast<int>(kept.size()), [&](int i, int j) {
    return files.table[PairIndex(kept[i - 1], kept[j - 1], n)].Value;
  });
  ItemNames = names;
}

void DendrogramWindowState::computeItemClusters() {
  const CooccurrenceResults& r = cooccurrenceResults();
  // The cluster file starts with the item count, then n leaf lines, then merge lines; the first n
  // entries of ItemNamesAndMerges give the item order.
  const int n = r.clusterFile.isEmpty() ? 0 : r.clusterFile[0].toInt();
  const std::vector<int> c =
      ClusterMembership(n, clusterCount, r.clusterFile.mid(n + 1), r.clusterFile.mid(1, n),
                        ItemNamesAndMerges.mid(0, n));
  ItemCluster.assign(static_cast<std::size_t>(n) + 1, 0);
  // ItemCluster is 1-based, and entry 0 stays 0.
  for (int i = 0; i < n; ++i) ItemCluster[i + 1] = c[i];
}

QString DendrogramWindowState::selectionForLeaf(const QString& name) const {
  const int n = ItemNames.size();
  const int k = ItemNamesAndMerges.mid(0, n).indexOf(name);
  if (k < 0 || k + 1 >= int(ItemCluster.size())) return {};
  const int cluster = ItemCluster[k + 1];
  // Each member of the leaf's cluster is framed by character 31: leaf A in a cluster with C gives
  // 31, A, 31, C, 31. An unknown name gives an empty string.
  QString s(kDendrogramWindowUnit);
  for (int i = 1; i <= n && i < int(ItemCluster.size()); ++i)
    if (ItemCluster[i] == cluster) s += ItemNamesAndMerges[i - 1] + kDendrogramWindowUnit;
  return s;
}

QStringList DendrogramWindowState::selectedNames() const {
  if (selection.size() < 2) return {};
  // The leading and trailing separators are stripped before splitting; a selection shorter than 2
  // characters yields no names.
  return selection.mid(1, selection.size() - 2).split(kDendrogramWindowUnit);
}

QStringList BuildClusterCategories(const ClusterDictionaryInput& in) {
  QStringList out;
  const QString text = trDendrogramWindow("Saving dictionary");
  for (int c = 1; c <= in.clusterCount; ++c) {
    ShowProgress(text, false, double(c) / in.clusterCount * 100);
    QStringList members, lines;
    // Here itemCluster is read from 0, in step with itemNames, and the loop stops at the shorter
    // of the two.
    for (int i = 0; i < in.itemNames.size() && i < int(in.itemCluster.size()); ++i) {
      if (in.itemCluster[i] != c) continue;
      const QString& item = in.itemNames[i];
      members << item;
      // A category gives a "TAB name" heading followed by "TAB TAB word (n)" lines with rounded
      // frequencies; a plain word gives "TAB word (1)".
      if (in.isCategory && in.isCategory(item)) {
        lines << u'\t' + item;
        if (in.categoryWords)
          for (const auto& [word, frequency] : in.categoryWords(item))
            lines << QStringLiteral("\t\t") + word + QStringLiteral(" (") +
                         QString::number(std::nearbyint(frequency), 'f', 0) + u')';
      } else {
        lines << u'\t' + item + QStringLiteral(" (1)");
      }
    }
    // Empty clusters and those under minItems are left out, so the output can skip cluster
    // numbers.
    if (members.isEmpty() || members.size() < in.minItems) continue;
    // The heading is the sole member's name, otherwise the clusterName hook's name for the
    // members, otherwise the first member.
    out << (members.size() == 1 || !in.clusterName ? members[0] : in.clusterName(members));
    out += lines;
  }
  ShowProgress(QString(), false, 0);
  return out;
}

QStringList ClusterCrosstabDictionary(const QStringList& clusterLines) {
  QStringList out;
  QString cluster;
  for (const QString& line : clusterLines) {
    if (!line.startsWith(u'\t')) {
      cluster = line;
      continue;
    }
    // A category heading ("TAB name") has no count; its words follow on their own lines.
    const qsizetype open = line.lastIndexOf(QStringLiteral(" ("));
    if (open < 0) continue;
    qsizetype start = 0;
    while (start < line.size() && line[start] == u'\t') ++start;
    const QString word = line.mid(start, open - start);
    QString count = line.mid(open + 2);
    if (count.endsWith(u')')) count.chop(1);
    out << cluster + u'\t' + word + u'\t' + count;
  }
  return out;
}

int ClustersWithAtLeast(const std::vector<int>& itemCluster, int k, int minItems) {
  std::vector<int> size(static_cast<std::size_t>(std::max(k, 0)) + 1, 0);
  // Cluster numbers outside 1 to k are ignored, and a negative k yields 0.
  for (int c : itemCluster)
    if (c >= 1 && c <= k) ++size[c];
  int count = 0;
  for (int c = 1; c <= k; ++c)
    if (size[c] >= minItems && size[c] > 0) ++count;
  return count;
}

int RetrievalUnit(int occurrence) {
  // Case and document give unit 0, paragraph gives 1, and every other occurrence setting gives 2.
  switch (occurrence) {
    case kSameCase:
    case kSameDocument:
      return 0;
    case kSameParagraph:
      return 1;
    default:
      return 2;
  }
}

std::vector<std::pair<int, int>> CaseClusterAssignments(
    const std::vector<std::pair<QString, int>>& caseLabels, const std::vector<int>& itemCluster) {
  std::vector<std::pair<int, int>> out;
  // Case i pairs its case number with itemCluster[i + 1], because itemCluster is 1-based; the
  // pairs stop at the shorter list.
  for (std::size_t i = 0; i < caseLabels.size() && i + 1 < itemCluster.size(); ++i)
    out.emplace_back(caseLabels[i].second, itemCluster[i + 1]);
  return out;
}

}  // namespace vx
