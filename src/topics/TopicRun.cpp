/*
 * Runs one topic extraction and measures its results. Execute clears the shared run state, then
 * PrepareRunMatrices builds or reloads the co-occurrence and similarity matrices. Next comes
 * either NNMF through the engine, written to NMF.OUT, or a factor analysis written to FACTORS.OUT,
 * and SelectTopicWords reads that file back to fill the topic grid and word list before coherence
 * and word entropy are computed. All results go into the process-wide topicRunState and
 * topicLoadingTable, which the topic panels read, and its stop flag is polled throughout the run.
 * The engine interface wraps the occurrence and NNMF calls of the common library.
 */
#include "topics/TopicRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <set>

#include "cooccurrence/Coefficients.h"
#include "engine/TW_Common_Interface.h"
#include "platform/AnsiCodec.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"
#include "topics/DewFactor.h"
#include "topics/TopicFiles.h"

namespace vx {

// ---- Grid, state, loading table ----------------------------------------------------

TopicGrid::TopicGrid()
    : headers({QStringLiteral("NO"), QStringLiteral("TOPIC"), QStringLiteral("KEYWORDS"),
               QStringLiteral("ORDER"), QStringLiteral("COHERENCE"), QStringLiteral("EIGENVALUE"),
               QStringLiteral("EST. FREQ"), QStringLiteral("EST. CASES"),
               QStringLiteral("% EST. CASES"), QStringLiteral("EXCEPTIONS"),
               QStringLiteral("SPELLING CORRECTIONS"), QStringLiteral("RELATED TOPICS")}) {}

// Gives an empty string for an unknown header, a row outside the grid, or a row shorter than the
// column.
QString TopicGrid::cell(int row, const QString& header) const {
  const int c = column(header);
  if (row < 0 || row >= rowCount() || c < 0 || c >= rows[size_t(row)].size()) return {};
  return rows[size_t(row)][c];
}

void TopicGrid::setCell(int row, const QString& header, const QString& value) {
  int c = column(header);
  // An unknown header is added even when the row turns out to be out of range.
  if (c < 0) {
    headers << header;
    c = int(headers.size()) - 1;
  }
  if (row < 0 || row >= rowCount()) return;
  QStringList& r = rows[size_t(row)];
  while (r.size() <= c) r << QString();
  r[c] = value;
}

// A negative count empties the grid.
void TopicGrid::setRowCount(int count) { rows.resize(size_t(std::max(0, count))); }

TopicRunState& topicRunState() {
  // A function-local static: one state shared by the run and the topic panels for the whole
  // process.
  static TopicRunState state;
  return state;
}

TopicLoadingTable& topicLoadingTable() {
  static TopicLoadingTable table;
  return table;
}

void TopicLoadingTable::load(const QString& fileName, bool factors) {
  // Clearing first means a missing file leaves an empty table, so every lookup then gives 0.
  table_.clear();
  if (!QFile::exists(fileName)) return;
  const TopicResultFile r = ReadTopicResultFile(fileName, factors);
  for (qsizetype j = 0; j < r.names.size(); ++j) {
    // The file holds loadings per topic; here they are turned around into one row per upper-cased
    // word, so table_[WORD][t-1] is the loading on topic t. A repeated name overwrites the earlier
    // row.
    std::vector<double>& row = table_[r.names[j].toUpper()];
    row.resize(r.loadings.size());
    for (size_t t = 0; t < r.loadings.size(); ++t) row[t] = r.loadings[t][size_t(j)];
  }
}

double TopicLoadingTable::maxLoading(const QString& word, const QString& topicList) const {
  // A phrase always counts as fully loaded, and an unknown word counts as 0.
  if (word.contains(QLatin1Char(' '))) return 1;
  const auto it = table_.find(word.toUpper());
  if (it == table_.end()) return 0;
  double best = 0;
  bool any = false;
  static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
  for (const QString& part : topicList.split(separators, Qt::SkipEmptyParts)) {
    bool ok = false;
    const int t = part.toInt(&ok);
    // Parts of the list that are not numbers, or that are outside 1 to the number of topics, are
    // skipped; with no valid part, the result is 0.
    if (!ok || t < 1 || size_t(t) > it->second.size()) continue;
    const double v = it->second[size_t(t - 1)];
    // The first valid loading is taken as it is, so a single negative loading is returned
    // unchanged.
    best = any ? std::max(best, v) : v;
    any = true;
  }
  // The result is rounded to 4 decimals, so 0.123456 gives 0.1235.
  return std::round(best * 10000) / 10000;
}

// ---- Measures -------------------------------------------------------------------------

double TopicSimilarity(int metric, double a, double fi, double fj, double N) {
  // a counts the segments holding both items, fi and fj each item's count, and N the segments; b
  // and c are the segments with only one of the two. Example, metric 3: a=5, fi=10, fj=8 gives
  // b=5, c=3 and 5/13≈0.385; metric 4 gives 5/8=0.625.
  if (fi <= 0 || fj <= 0) return 0;
  const double b = fi - a, c = fj - a;
  // A window count may fall short of the pairs it holds; neither cell is then 0.
  const double d = std::max(0.0, N - (fi + fj - a));
  double s = 0;
  switch (metric) {
    case 1:
      // The squared PMI measures drop the sign of the association.
      s = SmoothedPMI(a, fi, fj, N), s *= s;
      break;
    case 2:
      s = NormalizedPMI(a, fi, fj, N), s *= s;
      break;
    case 3:
      s = a / (a + b + c);
      break;
    case 4:
      s = a / std::min(fi, fj);
      break;
    case 5: {
      // With N=100, E=0.8, so the same pair gives (5-0.8)/(8-0.8)≈0.583; a count below the
      // expected value scores 0.
      const double E = fi * fj / N;
      s = a < E ? 0 : (a - E) / (std::min(fi, fj) - E);
      break;
    }
    case 6:
      s = YulesQ(a, b, c, d);
      break;
    case 7:
      s = YulesQ(a, b, c, d), s *= s;
      break;
    // Metric 0 and any unlisted metric fall back to phi.
    default:
      s = PhiCoefficient(a, b, c, d);
      break;
  }
  // Divisions by zero (for example a+b+c=0) give 0 instead of NaN or infinity.
  return std::isfinite(s) ? s : 0;
}

PairScores CoherencePairScores(double a, double fx, double fy, double N) {
  // The same clamp applies here: d never goes below 0.
  const double b = fx - a, c = fy - a, d = std::max(0.0, N - (a + b + c));
  PairScores p;
  // Adding one to b and c keeps Q defined: a=5, b=5, c=3, d=87 gives bc=24 and
  // (435-24)/(435+24)≈0.895, while a=0 gives -1.
  const double bc = (b + 1) * (c + 1);
  p.q = (a * d - bc) / (a * d + bc);
  p.npmi = a > 0 ? NormalizedPMI(a, fx, fy, N) : 0;
  p.r = PhiCoefficient(a, b, c, d);
  for (double* v : {&p.q, &p.npmi, &p.r})
    if (!std::isfinite(*v)) *v = 0;
  return p;
}

// Keywords are later joined with "; ", so a name holding a space, a semicolon or a quote is quoted
// with its quotes doubled: a"b becomes "a""b".
QString QuoteKeyword(const QString& name) {
  if (!name.contains(QLatin1Char(' ')) && !name.contains(QLatin1Char(';')) &&
      !name.contains(QLatin1Char('"')))
    return name;
  QString inner = name;
  inner.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

// ---- Engine ---------------------------------------------------------------------------

namespace {
class BindingTopicEngine : public TopicEngine {
 public:
  void occurrenceMatrix(const QStringList& items, const QString& unit, int window,
                        TtwArrayOfArrayOfLongWord& m,
                        const std::function<void(int)>& progress) override {
    // Items are passed one per CRLF line; a failed start is reported with the message about the
    // library not loading.
    if (!twCommon_ContentAnalysis_CreateOccurrenceMatrix(items.join(QStringLiteral("\r\n")), m,
                                                         unit, window, 0))
      throw std::runtime_error("Unable to load TW_Common.dll");
    // The call blocks the caller, polling every 250 ms while events are processed and progress is
    // reported as a percentage.
    while (!twCommon_ContentAnalysis_OccurrenceMatrixIsFinished(0)) {
      if (progress) progress(twCommon_ContentAnalysis_OccurrenceMatrixProgress(0));
      interaction().processEvents();
      QThread::msleep(250);
    }
  }
  void nnmf(const TtwArrayOfArrayOfDouble& x, int k, int iterations, int option, int seed,
            TtwArrayOfArrayOfDouble& loadings) override {
    // A failed NNMF throws with the library's own error message.
    if (!twCommon_Math_NNMF(x, loadings, x.rowCount(), k, iterations, option, seed, QString()))
      throw std::runtime_error(twCommon_ErrorMessage().toStdString());
  }
};
}  // namespace

std::unique_ptr<TopicEngine> makeTopicEngine() { return std::make_unique<BindingTopicEngine>(); }

// ---- Run ------------------------------------------------------------------------------

TopicRun::TopicRun(TopicRunInput input, TopicEngine& engine)
    : in_(std::move(input)), engine_(engine) {
  // A negative metric is raised to 0, which TopicSimilarity treats as phi.
  if (in_.metric < 0) in_.metric = 0;
  // randomSeed is a replaceable member; RunNNMF calls it only when a random seed is asked for.
  randomSeed = [] { return int(QRandomGenerator::global()->generate()); };
}

TopicRun::~TopicRun() = default;

QString TopicRun::file(const QString& name) const { return QDir(in_.workFolder).filePath(name); }

// The stop flag lives in the shared state, so code outside the run can set it while a run is
// going.
bool TopicRun::stopped() const { return topicRunState().RunStopRequested; }

void TopicRun::show(const QString& text) const {
  if (label) label(text);
}

TopicRun::Outcome TopicRun::Execute() {
  TopicRunState& st = topicRunState();
  st.RunStopRequested = false;
  st.IsNmfRun = in_.isNNMF;
  st.Grid.clear();
  st.TopicWordList.Clear();
  // Old result files are removed first; the NMF.OUT existence check below depends on this, or a
  // failed run would read the previous results.
  for (const char* name : {"topics.cor", "topics.name", "NMF.OUT", "FACTORS.OUT"})
    QFile::remove(file(QString::fromLatin1(name)));
  try {
    PrepareRunMatrices();
    show(QStringLiteral("Running topic extraction routine"));
    if (st.IsNmfRun) {
      try {
        RunNNMF();
      } catch (const std::exception&) {
        // Any NNMF error ends in the missing-file check below.
        sim_.clear();  // reported below as an unsuccessful analysis
      }
      if (!QFile::exists(file(QStringLiteral("NMF.OUT")))) {
        ShowMessageText(QStringLiteral("Analysis unsuccessful"));
        return Failed;
      }
    } else {
      sim_.clear();
      // factor_ is missing only when PrepareRunMatrices returned early on a stop.
      if (!factor_) return Stopped;  // stopped before the factor input existed
      factor_->runStopRequested = [] { return bool(topicRunState().RunStopRequested); };
      factor_->progress = [this](const QString& text) { show(text); };
      // false from ComputeFactor means it was stopped.
      const bool done = factor_->ComputeFactor(in_.k, true, true);
      if (!done) {
        factor_.reset();
        return Stopped;
      }
      factor_->SaveResultsToDisk(file(QStringLiteral("FACTORS.OUT")));
      factor_.reset();
    }
    // A Stop leaves the factors on disk but no topics.
    if (stopped()) return Stopped;
    SelectTopicWords();
    // Fewer than 5 selected words across all topics ends the run as NoTopics and sets the stop
    // flag.
    if (st.TopicWordList.Count() < 5) {
      ShowMessageText(QStringLiteral("No topic has been extracted! Coherence too low!"));
      st.RunStopRequested = true;
      return NoTopics;
    }
    // Rows are removed from the bottom up so the indexes still to be visited stay valid.
    for (int r = st.Grid.rowCount() - 1; r >= 0; --r)
      if (st.Grid.cell(r, QStringLiteral("KEYWORDS")).isEmpty()) st.Grid.removeRow(r);
  } catch (const std::exception& e) {
    occ_.clear();
    sim_.clear();
    factor_.reset();
    interaction().showErrorBox(QString::fromStdString(e.what()));
    return Failed;
  }
  // A stop requested during word selection still reports the run as Stopped.
  return st.RunStopRequested ? Stopped : Finished;
}

void TopicRun::PrepareRunMatrices() {
  TopicRunState& st = topicRunState();
  show(QStringLiteral("Preparing data"));
  if (stopped()) return;
  // SegmentBy 0 counts records, 1 paragraphs, 3 windows of NbWords tokens, and anything else
  // sentences. For example, 10000 tokens in windows of 50 give 200 segments; the max(1, …) keeps
  // NbWords=0 from dividing by zero.
  switch (in_.SegmentBy) {
    case 0:
      st.SegmentUnit = QStringLiteral("R"), st.SegmentCount = in_.cases;
      break;
    case 1:
      st.SegmentUnit = QStringLiteral("P"), st.SegmentCount = in_.paragraphs;
      break;
    case 3:
      st.SegmentUnit = QStringLiteral("P");
      st.SegmentCount = std::floor(in_.tokens / std::max(1, in_.NbWords));
      break;
    default:
      st.SegmentUnit = QStringLiteral("S"), st.SegmentCount = in_.sentences;
      break;
  }
  const int n = int(in_.items.size());
  st.ItemCount = n;
  // The window size and the items belong to the key: windows and paragraphs share the
  // letter "P", and another analysis may give as many items but other ones.
  const QString key = st.SegmentUnit +
                      (in_.SegmentBy == 3 ? QString::number(in_.NbWords) : QString()) +
                      QLatin1Char('/') + QString::number(qHash(in_.items.join(QLatin1Char('\n'))));
  // The files are reused only when the key matches the previous run and both files read back with
  // n items; with 50-word windows the key looks like "P50/" followed by the hash.
  const bool cached = st.PreviousSegmentUnit == key &&
                      ReadOccurrenceFile(file(QStringLiteral("Cooccurrence.dat")), n, occ_) &&
                      ReadSimilarityFile(file(QStringLiteral("Correlation.dat")), n, sim_);
  if (!cached) {
    show(QStringLiteral("Computing Cooccurrences"));
    const bool window = in_.SegmentBy == 3;
    // Windows are built from the sentence unit with NbWords as the window size.
    engine_.occurrenceMatrix(
        in_.items, window ? QStringLiteral("S") : st.SegmentUnit, window ? in_.NbWords : 0, occ_,
        [this](int p) { show(QStringLiteral("Computing Cooccurrences - %1%").arg(p)); });
    st.PreviousSegmentUnit = key;
    ComputeSimilarityMatrix();
    WriteOccurrenceFile(file(QStringLiteral("Cooccurrence.dat")), occ_);
    WriteSimilarityFile(file(QStringLiteral("Correlation.dat")), sim_);
  }
  if (stopped()) return;
  show(QStringLiteral("Output data"));
  if (!st.IsNmfRun) {
    factor_ = std::make_unique<TDewFactorAnalysis>(n);
    factor_->VarList = in_.items;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        factor_->Similarity[size_t(i) * n + j] = i == j ? 1.0 : sim_.at(i, j);
  } else if (n > 8) {
    WriteNmfCor();
  }
}

// Each item's own count is the diagonal of the occurrence matrix; only the upper triangle is
// computed, then mirrored, so the matrix stays symmetric.
void TopicRun::ComputeSimilarityMatrix() {
  const TopicRunState& st = topicRunState();
  show(QStringLiteral("Computing similarity"));
  const int n = occ_.rowCount();
  sim_.resize(n, n);
  const double N = st.SegmentCount;
  QElapsedTimer shown;
  shown.start();
  for (int i = 0; i < n; ++i) {
    // Progress is shown at most every 200 ms.
    if (shown.elapsed() > 200) {
      show(QStringLiteral("Computing similarity %1%").arg(std::lround(100.0 * i / n)));
      shown.restart();
    }
    sim_(i, i) = 1.0;
    const double fi = occ_.at(i, i);
    for (int j = i + 1; j < n; ++j) {
      const double s = TopicSimilarity(in_.metric, occ_.at(i, j), fi, occ_.at(j, j), N);
      sim_(i, j) = s;
      sim_(j, i) = s;
    }
  }
}

// Writes a tab-separated matrix with a header row starting with a tab, values at 5 decimals, CRLF
// line ends and ANSI encoding. A stop request ends the rows early and leaves a partial file.
void TopicRun::WriteNmfCor() {
  const int n = int(in_.items.size());
  QString text;
  for (const QString& item : in_.items) text += QLatin1Char('\t') + item;
  text += QStringLiteral("\r\n");
  QElapsedTimer shown;
  shown.start();
  for (int i = 0; i < n; ++i) {
    if (shown.elapsed() > 500) {
      show(QStringLiteral("Output data - %1%").arg(std::lround(100.0 * i / n)));
      shown.restart();
    }
    if (stopped()) break;
    text += in_.items[i];
    for (int j = 0; j < n; ++j) text += QLatin1Char('\t') + FixedNumber(sim_.at(i, j), 5);
    text += QStringLiteral("\r\n");
  }
  WriteBinaryFile(file(QStringLiteral("NMF.COR")), toAnsi(text));
}

void TopicRun::RunNNMF() {
  TopicRunState& st = topicRunState();
  show(QStringLiteral("Running NNMF"));
  // A fixed seed is the SeedValue text rounded, so "12.6" gives 13; the seed used is recorded in
  // the shared state.
  const int seed = in_.isRandomSeed ? randomSeed() : int(std::lround(in_.SeedValue.toDouble()));
  st.TopicSeed = seed;
  TtwArrayOfArrayOfDouble loadings;
  engine_.nnmf(sim_, in_.k, 2000, 6, seed, loadings);
  show(QStringLiteral("Saving data"));
  // The similarity matrix is freed once NNMF has its loadings.
  sim_.clear();
  WriteNmfOut(file(QStringLiteral("NMF.OUT")), in_.items, loadings);
}

void TopicRun::SelectTopicWords() {
  TopicRunState& st = topicRunState();
  const int mode = in_.nbTopicWords, nmin = in_.MinTopicWords;
  st.TopicWordList.Clear();
  st.TopicWordList.SetSorted(false);
  st.LoadingThreshold = in_.MinWeightSpin;
  const bool nmf = st.IsNmfRun;
  const QString resultFile = file(nmf ? QStringLiteral("NMF.OUT") : QStringLiteral("FACTORS.OUT"));
  std::vector<QStringList> topWords(size_t(std::max(0, in_.k)));
  try {
    const TopicResultFile r = ReadTopicResultFile(resultFile, !nmf);
    st.Grid.setRowCount(in_.k);
    // Weights and threshold are compared as integers scaled by 10000: a loading of 0.12345 gives
    // 1235, and a threshold of 0.05 gives 500.
    const double threshold = st.LoadingThreshold * 10000;
    for (int t = 1; t <= in_.k && t <= r.topicCount(); ++t) {
      struct Candidate {
        QString name;
        long weight;
      };
      std::vector<Candidate> candidates;
      for (qsizetype j = 0; j < r.names.size(); ++j)
        candidates.push_back(
            {r.names[j], std::lround(r.loadings[size_t(t - 1)][size_t(j)] * 10000)});
      // Ranking is by weight, highest first, with ties broken by name in ascending order.
      std::stable_sort(candidates.begin(), candidates.end(),
                       [](const Candidate& a, const Candidate& b) {
                         if (a.weight != b.weight) return a.weight > b.weight;
                         return a.name.compare(b.name) < 0;
                       });
      std::vector<const Candidate*> chosen;
      // Mode 2 takes exactly the top MinTopicWords; mode 1 takes every word over the threshold and
      // tops up to MinTopicWords; other modes take only words over the threshold.
      if (mode == 2) {
        for (size_t i = 0; i < candidates.size() && int(i) < nmin; ++i)
          chosen.push_back(&candidates[i]);
      } else {
        for (const Candidate& c : candidates)
          if (double(c.weight) >= threshold) chosen.push_back(&c);
        if (mode == 1)
          for (size_t i = chosen.size(); i < candidates.size() && int(chosen.size()) < nmin; ++i)
            chosen.push_back(&candidates[i]);
      }
      QStringList keywords;
      for (const Candidate* c : chosen) {
        // Each entry is "word<TAB>topic number", with the scaled weight stored as its object.
        st.TopicWordList.AddObject(c->name + QLatin1Char('\t') + QString::number(t), c->weight);
        keywords << QuoteKeyword(c->name);
      }
      st.Grid.setCell(t - 1, QStringLiteral("NO"), QString::number(t));
      st.Grid.setCell(t - 1, QStringLiteral("KEYWORDS"), keywords.join(QStringLiteral("; ")));
      if (!nmf)
        st.Grid.setCell(t - 1, QStringLiteral("EIGENVALUE"),
                        FixedNumber(ReadNumberAnySep(r.eigenvalues[t - 1]), 2));
      // The ten best-ranked words feed the coherence and entropy measures, whether or not they
      // were selected as keywords.
      for (size_t i = 0; i < candidates.size() && i < 10; ++i)
        topWords[size_t(t - 1)] << candidates[i].name;
    }
  } catch (const std::exception&) {
    // The coherence of what was read still runs.
  }
  st.TopicWordList.SetSorted(true);

  // Occurrences for the coherence.
  cohN_ = st.SegmentCount;
  // The saved occurrence matrix is reused when the coherence unit matches the segment unit;
  // otherwise occurrences are counted again by sentence or paragraph, with the matching segment
  // count.
  if (st.SegmentUnit == st.CoherenceUnit) {
    if (!ReadOccurrenceFile(file(QStringLiteral("Cooccurrence.dat")), int(in_.items.size()), occ_))
      occ_.clear();
  } else {
    engine_.occurrenceMatrix(in_.items, st.CoherenceUnit, 0, occ_, {});
    cohN_ = st.CoherenceUnit == QLatin1String("S") ? in_.sentences : in_.paragraphs;
  }
  // The loading table filled here is what ComputeWordEntropy reads.
  topicLoadingTable().load(resultFile, !nmf);
  ComputeTopicCoherence(topWords);
}

namespace {
double aggregate(double sum, int count, bool signedRoot) {
  // No pairs gives 0 rather than a division by zero.
  if (count == 0) return 0;
  const double m = sum / count;
  // The mean of signed roots goes back to the scale of the scores, keeping its sign.
  return signedRoot ? m * std::abs(m) : m;
}
// 0.25 gives 0.5 and -0.09 gives -0.3, so the sign survives the root.
double signedRootOf(double s) { return s > 0 ? std::sqrt(s) : -std::sqrt(-s); }
}  // namespace

// For each topic, U is the mean pair score among its top words, and V the mean score of its top
// words paired with every other topic's top words. The adjusted score is (U+e)/(V+e), or (U+e)/e
// when V ≤ 0. Example for Q with e=0.1: U=0.3 and V=0.1 give 2, while V=-0.1 gives 4.
void TopicRun::ComputeTopicCoherence(const std::vector<QStringList>& topWords) {
  TopicRunState& st = topicRunState();
  const int k = int(topWords.size());
  QHash<QString, int> index;
  for (int i = 0; i < in_.items.size(); ++i) index.insert(in_.items[i], i);
  // A matrix whose size does not match the items is not used, and every pair then scores 0.
  const bool haveMatrix = occ_.rowCount() == int(in_.items.size());
  const bool root = st.SignedRootAggregation;
  auto scores = [&](int x, int y) {
    PairScores p = CoherencePairScores(occ_.at(x, y), occ_.at(x, x), occ_.at(y, y), cohN_);
    if (root) p = {signedRootOf(p.q), signedRootOf(p.npmi), signedRootOf(p.r)};
    return p;
  };
  std::set<QString> distinct;
  double sumU[3] = {0, 0, 0}, sumA[3] = {0, 0, 0};
  const double e[3] = {0.1, 0.04, 0.01};
  for (int r = 0; r < k; ++r) {
    const QStringList& words = topWords[size_t(r)];
    for (const QString& w : words) distinct.insert(w);
    std::vector<int> at;
    for (const QString& w : words) at.push_back(index.value(w, -1));
    double u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
    int pairs = 0, between = 0;
    for (size_t i = 0; i < at.size(); ++i)
      for (size_t j = i + 1; j < at.size(); ++j) {
        ++pairs;
        // Pairs that cannot be scored still count in the denominator, which pulls the mean toward
        // 0.
        if (!haveMatrix || at[i] < 0 || at[j] < 0) continue;
        const PairScores p = scores(at[i], at[j]);
        u[0] += p.q, u[1] += p.npmi, u[2] += p.r;
      }
    for (size_t i = 0; i < at.size(); ++i)
      for (int o = 0; o < k; ++o) {
        if (o == r) continue;
        for (const QString& other : topWords[size_t(o)]) {
          ++between;
          const int y = index.value(other, -1);
          if (!haveMatrix || at[i] < 0 || y < 0) continue;
          const PairScores p = scores(at[i], y);
          v[0] += p.q, v[1] += p.npmi, v[2] += p.r;
        }
      }
    double U[3], A[3];
    for (int s = 0; s < 3; ++s) {
      U[s] = aggregate(u[s], pairs, root);
      const double V = aggregate(v[s], between, root);
      A[s] = V > 0 ? (U[s] + e[s]) / (V + e[s]) : (U[s] + e[s]) / e[s];
      sumU[s] += U[s];
      sumA[s] += A[s];
    }
    // CoherenceMetrix is clamped so that 0, 1 and 2 pick Q, NPMI and R for the grid column.
    const int metric = std::clamp(in_.CoherenceMetrix, 0, 2);
    if (r < st.Grid.rowCount())
      st.Grid.setCell(r, QStringLiteral("COHERENCE"), FixedNumber(U[metric], 3));
  }
  // The run averages are taken over all topics; with no topics, the sums of 0 are divided by 1.
  const double kk = k > 0 ? k : 1;
  st.CoherenceQ = sumU[0] / kk, st.CoherenceNPMI = sumU[1] / kk, st.CoherenceR = sumU[2] / kk;
  st.AdjustedQ = sumA[0] / kk, st.AdjustedNPMI = sumA[1] / kk, st.AdjustedR = sumA[2] / kk;
  st.DistinctTopWords = int(distinct.size());
  // With ten top words kept per topic, k×10 is the most distinct top words possible.
  st.TopWordSlots = k * 10;
  ComputeWordEntropy(topWords);
}

void TopicRun::ComputeWordEntropy(const std::vector<QStringList>& topWords) {
  TopicRunState& st = topicRunState();
  const int k = int(topWords.size());
  double total = 0;
  for (int t = 1; t <= k; ++t) {
    std::vector<double> L;
    for (const QString& w : topWords[size_t(t - 1)])
      L.push_back(topicLoadingTable().maxLoading(w, QStringLiteral(" %1 ").arg(t)));
    double T = 0;
    for (double l : L) T += l;
    double H = 0;
    // A zero (or negative) loading adds nothing; a topic whose loadings sum to 0 scores 0.
    if (T > 0)
      for (double l : L)
        if (l > 0) H -= (l / T) * std::log2(l / T);
    total += H;
  }
  st.WordEntropy = k > 0 ? total / k : 0;
}

// Returns one CRLF-ended line per topic, such as "1) wine, grape, cellar", with the same ranking
// as SelectTopicWords; Topic 0 lists every topic.
QString GetTopNWords(const QString& workFolder, bool nmf, int N, int Topic) {
  const QString name =
      QDir(workFolder).filePath(nmf ? QStringLiteral("NMF.OUT") : QStringLiteral("FACTORS.OUT"));
  const TopicResultFile r = ReadTopicResultFile(name, !nmf);
  QString text;
  for (int t = 1; t <= r.topicCount(); ++t) {
    if (Topic != 0 && Topic != t) continue;
    std::vector<std::pair<long, QString>> words;
    for (qsizetype j = 0; j < r.names.size(); ++j)
      words.emplace_back(std::lround(r.loadings[size_t(t - 1)][size_t(j)] * 10000), r.names[j]);
    std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first > b.first;
      return a.second.compare(b.second) < 0;
    });
    text += QString::number(t) + QStringLiteral(") ");
    for (int i = 0; i < N && i < int(words.size()); ++i)
      text += (i ? QStringLiteral(", ") : QString()) + words[size_t(i)].second;
    text += QStringLiteral("\r\n");
  }
  return text;
}

}  // namespace vx
