/*
 * Builds similarity matrices of words or of cases, writes them to work files and clusters them. In
 * word mode, GatherWordCounts asks the engine for pair counts of the included items. CountMatrix
 * makes them symmetric, ApplyCoefficients turns the off-diagonal cells into similarities, and
 * ProfileSimilarities can add second-order profiles before ComputeWordRun writes the files. In
 * case mode, GatherCaseCounts reads the item frequencies of each processed record, and
 * CaseSimilarities compares cases by weighted cosine. Both runs end in clusterAndWrite. CommitRun
 * publishes a finished run to cooccurrenceResults; a stop throws StoppedError and leaves the
 * earlier results in place.
 */
#include "cooccurrence/CooccurrenceMatrix.h"

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QThread>
#include <cmath>

#include "cooccurrence/Coefficients.h"
#include "cooccurrence/WorkFiles.h"
#include "data/CaseDescriptor.h"
#include "data/DataModule.h"
#include "engine/TW_Common_Interface.h"
#include "run/ResultLists.h"
#include "run/RunState.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

constexpr Translator trCooccurrenceMatrix{"Cooccurrence"};

// nearbyint follows the current rounding mode; in the default mode halves go to the even
// neighbour, so 2.5 gives 2.
double roundEven(double v) { return std::nearbyint(v); }

void pauseMs(int ms) {
  // When a pause hook is set, it does the whole wait; otherwise events are processed once, then
  // the thread sleeps.
  if (runHooks().pause) {
    runHooks().pause(ms);
    return;
  }
  interaction().processEvents();
  QThread::msleep(static_cast<unsigned long>(ms));
}

quint32 countAt(const WordCountInput& in, int i, int j) {
  // The engine's count matrix is read only on or above its diagonal, with 0-based indices, so
  // lower-triangle requests swap i and j.
  return i <= j ? in.counts.at(i - 1, j - 1) : in.counts.at(j - 1, i - 1);
}

void writeCrosstab(const QString& fileName, const PairMatrix& m) {
  QFile f(fileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw WorkFileError(
        QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString()).toStdString());
  // toLatin1 gives 0 for a separator outside Latin-1, and '.' is used then.
  const char point =
      QLocale().decimalPoint().at(0).toLatin1() ? QLocale().decimalPoint().at(0).toLatin1() : '.';
  QByteArray line;
  const int n = m.size();
  for (int i = 1; i <= n; ++i) {
    line.clear();
    const float* row = m.row(i);
    for (int j = 0; j < n; ++j) AppendCrosstabValue(line, row[j], point);
    line += "\r\n";
    // Every row is checked for a full write, so a short write throws instead of leaving a
    // truncated crosstab unnoticed.
    if (f.write(line) != line.size())
      throw WorkFileError(
          QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString()).toStdString());
  }
  if (!f.flush())
    throw WorkFileError(QStringLiteral("Cannot write %1").arg(fileName).toStdString());
}

// Progress on the main thread, at most every 500 ms, stop by the program's flag.
WorkControl mainThreadControl() {
  // The timer is shared by every copy of the lambda. It is invalid at first, so the first call
  // always shows progress.
  auto timer = std::make_shared<QElapsedTimer>();
  WorkControl c;
  c.progress = [timer](const QString& text, double percent) {
    if (timer->isValid() && timer->elapsed() < 500) return;
    timer->start();
    ShowProgress(text, true, percent);
    interaction().processEvents();
  };
  c.stop = [] { return StopRequested(); };
  return c;
}

}  // namespace

QStringList OccurrenceTexts() {
  return {trCooccurrenceMatrix("Same case"), trCooccurrenceMatrix("Same document"),
          trCooccurrenceMatrix("Same paragraph"), trCooccurrenceMatrix("Same sentence"),
          trCooccurrenceMatrix("Window of n words")};
}

QStringList WindowLimitTexts() {
  return {trCooccurrenceMatrix("same document"), trCooccurrenceMatrix("same paragraph"),
          trCooccurrenceMatrix("same sentence")};
}

QStringList OrderTexts() {
  return {trCooccurrenceMatrix("Word co-occurrence - First order"),
          trCooccurrenceMatrix("Co-occurrence profile - Second order")};
}

QString UnitLetter(const CooccurrenceOptions& o) {
  switch (o.occurrence) {
    case kSameCase:
      return QStringLiteral("R");
    case kSameDocument:
      return QStringLiteral("D");
    case kSameParagraph:
      return QStringLiteral("P");
    case kSameSentence:
      return QStringLiteral("S");
    default:
      // In window mode the unit follows windowLimit: 1 gives "P", 2 gives "S", and any other value
      // gives "D".
      return o.windowLimit == 1   ? QStringLiteral("P")
             : o.windowLimit == 2 ? QStringLiteral("S")
                                  : QStringLiteral("D");
  }
}

int EngineWindowSize(const CooccurrenceOptions& o) {
  // 0 tells the engine that no word window is used.
  return o.occurrence == kWindowOfWords ? o.windowSize : 0;
}

UnitTotals LastRunUnitTotals() {
  const RunState& run = runState();
  UnitTotals t;
  t.cases = run.ProcessedCaseCount;
  t.documentVariables = programState().ChosenTextVariables.size();
  t.paragraphs = run.Counters.Paragraphs;
  t.sentences = run.Counters.Sentences;
  return t;
}

double UnitTotal(const CooccurrenceOptions& o, const UnitTotals& t) {
  switch (o.occurrence) {
    case kSameCase:
      return t.cases;
    case kSameDocument:
      // Documents count cases times chosen text variables: 100 cases and 3 variables give 300.
      // Window mode falls through to the default and counts sentences.
      return t.cases * t.documentVariables;
    case kSameParagraph:
      return t.paragraphs;
    default:
      return t.sentences;
  }
}

// ---- Word mode ---------------------------------------------------------------------------

WordCountInput GatherWordCounts(const CooccurrenceOptions& options) {
  WordCountInput in;
  in.options = options;
  ShowProgress(trCooccurrenceMatrix("Initializing"), false, 0);
  in.units = UnitTotal(options, LastRunUnitTotals());
  // The cosine coefficient keeps items with a positive value in column 1, the others those with a
  // positive value in column 2. The stored frequency is always column 1.
  const int column = options.coefficientCode == kCosine ? 1 : 2;
  FastStringList& included = runState().IncludedItems;
  if (included.Count() == 0) return in;
  // The list is sorted before it is read, and that order fixes the item numbering of every later
  // matrix.
  included.SetSorted(true);
  for (int i = 0; i < included.Count(); ++i) {
    if (included.GetValue(i, column) <= 0) continue;
    in.items << included[i];
    in.frequencies.push_back(included.GetValue(i, 1));
  }
  const int n = in.items.size();
  if (n == 0) return in;
  const QString text = in.items.join(QStringLiteral("\r\n"));
  ShowProgress(trCooccurrenceMatrix("Computing Cooccurrences"), false, 0);
  // The items go to the engine joined by CRLF, and their order sets the engine's row and column
  // indices.
  if (!twCommon_ContentAnalysis_CreateOccurrenceMatrix(text, in.counts, UnitLetter(options),
                                                       EngineWindowSize(options)))
    throw std::runtime_error(twCommon_ErrorMessage().toStdString());
  // The counts are complete only after this wait. The frequency matrix below is polled every 100
  // ms instead.
  WaitForOccurrenceMatrix();
  if (options.coefficientCode == kCosine) {
    if (!twCommon_ContentAnalysis_CreateFrequencyMatrix(text, in.squaredCosine, UnitLetter(options),
                                                        EngineWindowSize(options)))
      throw std::runtime_error(twCommon_ErrorMessage().toStdString());
    while (!twCommon_ContentAnalysis_FrequencyMatrixIsFinished(0)) pauseMs(100);
  }
  return in;
}

PairMatrix CountMatrix(const WordCountInput& in) {
  const int n = in.items.size();
  PairMatrix m(n);
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      const float v = static_cast<float>(in.counts.at(i - 1, j - 1));
      m(i, j) = v;
      m(j, i) = v;
    }
  // In window mode the diagonal is replaced by the items' own frequencies rather than the engine's
  // diagonal counts.
  if (in.options.occurrence == kWindowOfWords)
    for (int i = 1; i <= n; ++i) m(i, i) = static_cast<float>(in.frequencies[i - 1]);
  return m;
}

// Only off-diagonal cells are overwritten, so m(j, j) still holds counts when later rows read it.
// Each pair forms a 2x2 table: ai = 10, aj = 6, a = 4 and units = 100 give b = 6, c = 2, d = 88.
// Stop and progress are checked every tenth row.
void ApplyCoefficients(PairMatrix& m, const WordCountInput& in, const WorkControl& control) {
  const int n = m.size();
  const int code = in.options.coefficientCode;
  const QString text = trCooccurrenceMatrix("Computing similarity matrix");
  for (int i = 1; i <= n; ++i) {
    if (i % 10 == 0) {
      if (control.stopped()) throw StoppedError();
      control.report(text, i * (100.0 / n));
    }
    const double ai = roundEven(m(i, i));
    for (int j = 1; j <= n; ++j) {
      if (j == i) continue;
      const double a = countAt(in, i, j);
      const double aj = roundEven(m(j, j));
      const double b = ai - a, c = aj - a, d = in.units - a - b - c;
      double s;
      if (code == kCosine)
        s = CosineSimilarity(i <= j ? in.squaredCosine.at(i - 1, j - 1)
                                    : in.squaredCosine.at(j - 1, i - 1));
      else
        s = CoefficientSimilarity(code, a, b, c, d, i, j, control.notice);
      m(i, j) = static_cast<float>(s);
    }
  }
}

// Compares the similarity profiles of i and j over all other items, leaving out i and j. Rescale 2
// maps each x to 2x - 1, so 0..1 becomes -1..1. A zero denominator gives 0.
double ProfileSimilarity(const PairMatrix& m, int i, int j, int rescale) {
  double sxy = 0, sxx = 0, syy = 0;
  for (int k = 1; k <= m.size(); ++k) {
    if (k == i || k == j) continue;
    double x = m.at(i, k), y = m.at(j, k);
    if (rescale == 2) {
      x = 2 * x - 1;
      y = 2 * y - 1;
    }
    sxy += x * y;
    sxx += x * x;
    syy += y * y;
  }
  const double den = std::sqrt(syy * sxx);
  return den > 0 ? sxy / den : 0;
}

PairMatrix ProfileSimilarities(const PairMatrix& m, int rescale, const WorkControl& control) {
  const int n = m.size();
  control.report(trCooccurrenceMatrix("Computing Correlations Matrix"), 0);
  // The profile of item i leaves out items i and j; with a zero diagonal the full
  // products need only the squares of the pair's own cell taken out.
  Eigen::MatrixXd r(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // The zero diagonal makes the r(i, i) and r(j, j) terms vanish from the cross products. Only
      // the pair's own cells need to come out of the squared norms.
      double v = i == j ? 0.0 : m.at(i + 1, j + 1);
      if (rescale == 2 && i != j) v = 2 * v - 1;
      r(i, j) = v;
    }
  if (control.stopped()) throw StoppedError();
  Eigen::MatrixXd g = Eigen::MatrixXd::Zero(n, n);
  // rankUpdate fills only the lower triangle of g = r rᵀ, which is why the loop below reads g(i,
  // j) with j < i.
  g.selfadjointView<Eigen::Lower>().rankUpdate(r);
  const Eigen::VectorXd sq = r.rowwise().squaredNorm();
  if (control.stopped()) throw StoppedError();
  PairMatrix out(n);
  for (int i = 0; i < n; ++i) {
    // The diagonal keeps the first-order values of m.
    out(i + 1, i + 1) = m.at(i + 1, i + 1);
    for (int j = 0; j < i; ++j) {
      const double sxx = sq(i) - r(i, j) * r(i, j);
      const double syy = sq(j) - r(j, i) * r(j, i);
      // Clamping at 0 keeps the square root away from small negative values left by subtraction
      // rounding.
      const double den = std::sqrt(std::max(0.0, sxx) * std::max(0.0, syy));
      const float v = den > 0 ? static_cast<float>(g(i, j) / den) : 0.0f;
      out(i + 1, j + 1) = v;
      out(j + 1, i + 1) = v;
    }
  }
  return out;
}

// ---- Case mode ---------------------------------------------------------------------------

CaseCountInput GatherCaseCounts() {
  CaseCountInput in;
  FastStringList& included = runState().IncludedItems;
  if (included.Count() == 0) return in;
  // Sorting once before the loop fixes item position k for every record's frequency row.
  included.SortByColumn(1, false);
  const int m = included.Count();
  QStringList items;
  for (int k = 0; k < m; ++k) {
    items << included[k];
    in.itemCases.push_back(included.GetValue(k, 2));
  }
  const QString itemText = items.join(QStringLiteral("\r\n"));
  FastStringList& processed = runState().ProcessedRecords;
  std::vector<int> records;
  // Records are sorted numerically, so case rows and labels follow record numbers.
  for (int k = 0; k < processed.Count(); ++k) records.push_back(processed[k].toInt());
  std::sort(records.begin(), records.end());
  QElapsedTimer timer;
  timer.start();
  const QString text = trCooccurrenceMatrix("Computing similarity");
  for (std::size_t i = 0; i < records.size(); ++i) {
    const int record = records[i];
    TtwArrayOfDouble f =
        twCommon_ContentAnalysis_CategoryFrequency(itemText, static_cast<quint32>(record), 0, 0);
    // Each frequency row is padded with zeros, or cut, to exactly one value per item.
    f.resize(static_cast<std::size_t>(m), 0.0);
    const QString label =
        caseDescriptor().GetDesc(record, true) + QStringLiteral(" #") + QString::number(record);
    in.labels << label;
    in.recordNumbers.push_back(record);
    in.rows.push_back(std::move(f));
    // Progress shows at most every 200 ms; this loop does not check for a stop.
    if (timer.elapsed() >= 200) {
      timer.restart();
      ShowProgress(text, true, double(i + 1) / records.size() * 100);
      interaction().processEvents();
    }
  }
  return in;
}

PairMatrix CaseSimilarities(const CaseCountInput& in, const WorkControl& control) {
  const int C = static_cast<int>(in.rows.size());
  const int m = static_cast<int>(in.itemCases.size());
  std::vector<double> idf(static_cast<std::size_t>(m), 1.0);
  std::vector<bool> weighted(static_cast<std::size_t>(m), false);
  for (int k = 0; k < m; ++k) {
    // With C = 100 cases and an item in 10 cases, the weight is log10(10) = 1. An item in every
    // case weighs 0 and drops out. An item in 0 cases gives an infinite log and keeps its raw
    // value.
    const double v = std::log10(double(C) / in.itemCases[k]);
    if (std::isfinite(v)) {
      idf[k] = v;
      weighted[k] = true;
    }
  }
  std::vector<Eigen::Triplet<double>> cells;
  std::vector<double> norm(static_cast<std::size_t>(C), 0.0);
  for (int i = 0; i < C; ++i) {
    const std::vector<double>& row = in.rows[i];
    double sq = 0;
    for (int k = 0; k < m && k < int(row.size()); ++k) {
      double x = row[k];
      if (x > 0 && weighted[k]) x *= idf[k];
      // Only positive values enter a case's norm, but any non-zero value is stored for the
      // products.
      if (x > 0) sq += x * x;
      if (x != 0) cells.emplace_back(i, k, x);
    }
    norm[i] = std::sqrt(sq);
  }
  if (control.stopped()) throw StoppedError();
  control.report(trCooccurrenceMatrix("Computing similarity matrix"), 0);
  Eigen::SparseMatrix<double, Eigen::RowMajor> f(C, m);
  f.setFromTriplets(cells.begin(), cells.end());
  const Eigen::SparseMatrix<double, Eigen::RowMajor> dots =
      (f * Eigen::SparseMatrix<double, Eigen::ColMajor>(f.transpose())).pruned();
  PairMatrix out(C);
  for (int i = 0; i < C; ++i) {
    // Every case is fully similar to itself; a zero norm product gives 0 for the pair.
    out(i + 1, i + 1) = 1.0f;
    for (Eigen::SparseMatrix<double, Eigen::RowMajor>::InnerIterator it(dots, i); it; ++it) {
      const int j = static_cast<int>(it.col());
      if (j == i) continue;
      const double den = norm[i] * norm[j];
      out(i + 1, j + 1) = den != 0 ? static_cast<float>(it.value() / den) : 0.0f;
    }
  }
  return out;
}

// ---- Runs --------------------------------------------------------------------------------

namespace {

void clusterAndWrite(CooccurrenceRun& run, PairMatrix& m, int code, const WorkControl& control) {
  // The matrix is cleared once the tree is built, before leaf ordering and file writing.
  run.tree = ClusterAgglomerative(m, true, control);
  m.clear();
  control.report(trCooccurrenceMatrix("Finalizing"), 0);
  ComputeLeafOrder(run.tree);
  run.mergeLines = MergeListLines(run.tree, run.names, code);
  run.clusterLines = ClusterFileLines(run.tree, run.names);
  run.files->writeUtf8Lines(kMergeFile, run.mergeLines);
  run.files->writeUtf8Lines(kDataClu, run.clusterLines);
}

QStringList withCount(const QStringList& names) {
  QStringList lines;
  // The first line holds the name count, then one name per line.
  lines << QString::number(names.size());
  lines += names;
  return lines;
}

}  // namespace

CooccurrenceRun ComputeWordRun(const WordCountInput& in, const QString& workFolder,
                               const WorkControl& control) {
  CooccurrenceRun run;
  run.files = std::make_unique<WorkFileSet>(workFolder);
  run.names = in.items;
  const int n = in.items.size();
  control.report(trCooccurrenceMatrix("Saving data"), 0);
  PairMatrix m = CountMatrix(in);
  // Crosstab 1 holds the raw counts before coefficients; crosstab 2 below holds the final
  // similarities.
  writeCrosstab(run.files->path(kCrosstab1), m);
  run.files->writeUtf8Lines(kCrossDat1, withCount(in.items));
  if (control.stopped()) throw StoppedError();
  ApplyCoefficients(m, in, control);
  if (in.options.secondOrder) {
    PairMatrix p = ProfileSimilarities(m, in.options.profileRescale, control);
    // Only off-diagonal cells take the profile values; the diagonal keeps the counts used for the
    // cross-array.
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        if (i != j) m(i, j) = p(i, j);
  }
  control.report(trCooccurrenceMatrix("Saving data"), 0);
  writeCrosstab(run.files->path(kCrosstab2), m);
  {
    CrossArrayWriter writer(run.files->path(kCrossDat2), n);
    for (int i = 1; i <= n; ++i) {
      TCrossArrayItem* cells = writer.row();
      for (int j = 1; j <= n; ++j) {
        TCrossArrayItem& cell = cells[j - 1];
        if (in.options.secondOrder) {
          // Second order stores {1, similarity}. First order stores {rounded frequency, 1} on the
          // diagonal and {joint count, similarity} off it.
          cell = {1, i == j ? 1.0f : m(i, j)};
        } else if (i == j) {
          cell = {static_cast<qint32>(roundEven(m(i, i))), 1.0f};
        } else {
          cell = {static_cast<qint32>(countAt(in, i, j)), m(i, j)};
        }
      }
      writer.writeRow();
    }
    writer.finish();
  }
  clusterAndWrite(run, m, in.options.coefficientCode, control);
  return run;
}

CooccurrenceRun ComputeCaseRun(const CaseCountInput& in, const QString& workFolder,
                               const WorkControl& control) {
  CooccurrenceRun run;
  run.files = std::make_unique<WorkFileSet>(workFolder);
  run.names = in.labels;
  for (std::size_t i = 0; i < in.labels.size(); ++i)
    run.caseLabels.emplace_back(in.labels[int(i)], in.recordNumbers[i]);
  run.files->writeUtf8Lines(kCrossDat1, withCount(in.labels));
  PairMatrix m = CaseSimilarities(in, control);
  const int n = m.size();
  control.report(trCooccurrenceMatrix("Saving data"), 0);
  {
    CrossArrayWriter writer(run.files->path(kCrossDat2), n);
    for (int i = 1; i <= n; ++i) {
      TCrossArrayItem* cells = writer.row();
      const float* row = m.row(i);
      for (int j = 0; j < n; ++j)
        cells[j] = row[j] != 0 ? TCrossArrayItem{1, row[j]} : TCrossArrayItem{0, 0.0f};
      writer.writeRow();
    }
    writer.finish();
  }
  // Similarities: the most similar pair always joins first, whatever the coefficient.
  clusterAndWrite(run, m, CoefficientCode(), control);
  return run;
}

CooccurrenceResults& cooccurrenceResults() {
  static CooccurrenceResults r;
  return r;
}

void CommitRun(CooccurrenceRun& run) {
  // The work files are committed before the results in memory are replaced.
  run.files->commit();
  CooccurrenceResults& r = cooccurrenceResults();
  r.itemNames = run.names;
  r.mergeList = run.mergeLines;
  r.clusterFile = run.clusterLines;
  r.mergeLevels = run.tree.mergeLevels;
  r.NumberOfClusters = DefaultNumberOfClusters(run.tree.n);
  r.caseLabels = std::move(run.caseLabels);
  r.MatrixComputed = true;
}

void ComputeWordCooccurrenceMatrix(const CooccurrenceOptions& options) {
  stopFlag() = false;
  struct Close {
    // The guard clears progress and the busy cursor on every exit, including a return or an
    // exception.
    ~Close() {
      ShowProgress(QString(), false, 0);
      interaction().setBusyCursor(false);
    }
  } close;
  WordCountInput in = GatherWordCounts(options);
  // An empty item list or a stop during gathering returns before any files or results are touched.
  if (in.items.isEmpty() || StopRequested()) return;
  interaction().setBusyCursor(true);
  // A StoppedError is swallowed, so a stopped run changes nothing and is never committed.
  try {
    CooccurrenceRun run = ComputeWordRun(in, CooccurrenceWorkFolder(), mainThreadControl());
    CommitRun(run);
  } catch (const StoppedError&) {
  }
}

void ComputeDocumentSimilarityMatrix() {
  stopFlag() = false;
  // Case labels are cleared before the run starts, even when the run later stops.
  cooccurrenceResults().caseLabels.clear();
  struct Close {
    ~Close() {
      ShowProgress(QString(), false, 0);
      interaction().setBusyCursor(false);
    }
  } close;
  // Here the busy cursor is set before gathering, unlike word mode, which sets it afterwards.
  interaction().setBusyCursor(true);
  CaseCountInput in = GatherCaseCounts();
  if (in.labels.isEmpty() || StopRequested()) return;
  try {
    CooccurrenceRun run = ComputeCaseRun(in, CooccurrenceWorkFolder(), mainThreadControl());
    CommitRun(run);
  } catch (const StoppedError&) {
  }
}

}  // namespace vx
