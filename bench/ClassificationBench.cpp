// The classification window's passes at scale: 100,000 generated cases
// (VX_BENCH_CASES), 2,000 features, a 10-value class variable. Targets, one core:
// PrepareData (matrix, statistics, case list) under 10 s; naive Bayes learning and
// a 10-fold test under 30 s; 10,000 Apply texts under 60 s. The source is
// generated in memory: it stands for the run's lists and the engine's
// record-by-category table, so the figures are the window's own cost. A saved
// naive Bayes model applied to every case: under 2 minutes for 100,000 cases.
#include <benchmark/benchmark.h>

#include <QString>
#include <random>

#include "BenchSupport.h"
#include "classification/Classification.h"
#include "classification/ClassificationModel.h"
#include "classification/ModelApplication.h"

namespace vx {
namespace {

constexpr int kFeatures = 2000;
constexpr int kClasses = 10;

// Provides the classification source from memory. Per case, rows_ holds sparse pairs of feature
// and count. Per feature, hits_ holds pairs of record and count. values_ holds the class text and
// words_ the token total. Records are numbered from 1 throughout.
class GeneratedRun : public ClassificationSource {
 public:
  explicit GeneratedRun(int cases) {
    // The fixed seed makes every run see the same corpus.
    std::mt19937 random(79);
    std::vector<double> weights(kFeatures);
    // Each weight is 1/(f+1), so feature 0 is drawn twice as often as feature 1 and ten times as
    // often as feature 9.
    for (int f = 0; f < kFeatures; ++f) weights[static_cast<std::size_t>(f)] = 1.0 / (f + 1);
    std::discrete_distribution<int> word(weights.begin(), weights.end());
    for (int f = 0; f < kFeatures; ++f) names_ << QStringLiteral("W%1").arg(f);
    hits_.resize(kFeatures);
    for (int i = 0; i < cases; ++i) {
      // The class is drawn first, then the token count, then the tokens. Changing this order
      // changes the whole corpus.
      const int cls = static_cast<int>(random() % kClasses);
      std::vector<std::pair<int, double>> row;
      std::vector<double> dense(kFeatures, 0.0);
      const int tokens = 20 + static_cast<int>(random() % 80);
      for (int t = 0; t < tokens; ++t)
        dense[static_cast<std::size_t>((word(random) + cls * 37) % kFeatures)] += 1;
      // The scan runs in feature order, so each row is sorted by feature, and each hits_ list is
      // sorted by record because i only grows.
      for (int f = 0; f < kFeatures; ++f)
        if (dense[static_cast<std::size_t>(f)] > 0) {
          row.emplace_back(f, dense[static_cast<std::size_t>(f)]);
          hits_[static_cast<std::size_t>(f)].emplace_back(i + 1,
                                                          dense[static_cast<std::size_t>(f)]);
        }
      rows_.push_back(std::move(row));
      values_.push_back(QString::number(cls + 1));
      // This stores the token count, which is not the number of distinct features in the row.
      words_.push_back(tokens);
    }
  }
  QStringList features() override { return names_; }
  // The totals are recomputed from hits_ on every call, which costs one step per stored hit.
  std::vector<double> featureFrequencies() override {
    std::vector<double> v(kFeatures, 0);
    for (int f = 0; f < kFeatures; ++f)
      for (const auto& h : hits_[static_cast<std::size_t>(f)])
        v[static_cast<std::size_t>(f)] += h.second;
    return v;
  }
  // This is the number of cases in which each feature occurs, i.e. the length of its hit list.
  std::vector<double> featureCases() override {
    std::vector<double> v(kFeatures, 0);
    for (int f = 0; f < kFeatures; ++f)
      v[static_cast<std::size_t>(f)] =
          static_cast<double>(hits_[static_cast<std::size_t>(f)].size());
    return v;
  }
  double caseCount() override { return static_cast<double>(rows_.size()); }
  double wordCount() override {
    double w = 0;
    for (double x : words_) w += x;
    return w;
  }
  std::vector<std::pair<int, double>> runCases() override {
    std::vector<std::pair<int, double>> out;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      out.emplace_back(static_cast<int>(i + 1), words_[i]);
    return out;
  }
  // The variable name is ignored. A value's class text v is counted at index v − 1, so "3" goes to
  // out[2].
  std::vector<ClassInfo> classes(const QString&) override {
    std::vector<ClassInfo> out;
    for (int c = 0; c < kClasses; ++c) out.push_back({QString::number(c + 1), 0, 0});
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      ClassInfo& c = out[static_cast<std::size_t>(values_[i].toInt() - 1)];
      c.cases += 1;
      c.words += words_[i];
    }
    return out;
  }
  QString valueLabel(const QString&, const QString& value) override { return value; }
  std::vector<std::pair<int, QString>> caseValues(const QString&) override {
    std::vector<std::pair<int, QString>> out;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      out.emplace_back(static_cast<int>(i + 1), values_[i]);
    return out;
  }
  std::vector<std::pair<int, double>> featureHits(int f) override {
    return hits_[static_cast<std::size_t>(f)];
  }
  // record is 1-based. The dense vector has zeros except at the case's features, and wordTotal
  // receives its token count.
  std::vector<double> caseFrequencies(int record, double& wordTotal) override {
    std::vector<double> x(kFeatures, 0.0);
    for (const auto& [f, v] : rows_[static_cast<std::size_t>(record - 1)])
      x[static_cast<std::size_t>(f)] = v;
    wordTotal = words_[static_cast<std::size_t>(record - 1)];
    return x;
  }
  std::vector<std::pair<QString, double>> categoriesOfText(const QString& text,
                                                           double& tokens) override {
    // The text is read as a record number, which matches GeneratedCases, where the text of a case
    // is its record number.
    const int record = text.toInt();
    std::vector<std::pair<QString, double>> out;
    for (const auto& [f, v] : rows_[static_cast<std::size_t>(record - 1)])
      out.emplace_back(names_[f], v);
    tokens = words_[static_cast<std::size_t>(record - 1)];
    return out;
  }

 private:
  QStringList names_;
  std::vector<std::vector<std::pair<int, double>>> rows_;
  std::vector<std::vector<std::pair<int, double>>> hits_;
  std::vector<QString> values_;
  std::vector<double> words_;
};

GeneratedRun& run() {
  // The static is built on the first call and shared by every benchmark afterwards; VX_BENCH_CASES
  // is read only at that moment.
  static GeneratedRun r(bench::caseCount(100000));
  return r;
}

// BuildCaseList runs after PrepareData on the same state, and both are inside the timed pass.
void BM_PrepareData(benchmark::State& state) {
  for (auto _ : state) {
    ClassificationState s;
    s.PrepareData(run(), QStringLiteral("CLASS"));
    s.BuildCaseList(run());
    benchmark::DoNotOptimize(s.CaseList.size());
  }
}
BENCHMARK(BM_PrepareData)->Unit(benchmark::kSecond)->Iterations(1);

// Preparation happens before the loop, so only learning and the 10-fold test are timed. The
// validation option is set before learning.
void BM_NaiveBayesTenFold(benchmark::State& state) {
  ClassificationState s;
  s.PrepareData(run(), QStringLiteral("CLASS"));
  s.BuildCaseList(run());
  s.Options.Validation = ClassificationOptions::Folds10;
  for (auto _ : state) {
    s.LearnBtnClick(run(), 7);
    benchmark::DoNotOptimize(s.Result.Correct);
  }
}
BENCHMARK(BM_NaiveBayesTenFold)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ApplyTexts(benchmark::State& state) {
  ClassificationState s;
  s.PrepareData(run(), QStringLiteral("CLASS"));
  s.BuildCaseList(run());
  s.LearnBtnClick(run(), 7);
  // Capping at the case count keeps the record numbers valid; with VX_BENCH_CASES=500, only
  // records 1 to 500 are classified.
  const int texts = std::min(10000, static_cast<int>(run().caseCount()));
  for (auto _ : state)
    for (int i = 1; i <= texts; ++i)
      benchmark::DoNotOptimize(s.ClassifyTheText(run(), QString::number(i)).Class);
}
BENCHMARK(BM_ApplyTexts)->Unit(benchmark::kSecond)->Iterations(1);

// The cases of the generated run as a data file: the text of a case is its record number.
class GeneratedCases : public ClassifyCaseTarget {
 public:
  // The cursor starts at 1, and eof becomes true once it passes the last record.
  int recordCount() override { return static_cast<int>(run().caseCount()); }
  void first() override { at_ = 1; }
  void next() override { ++at_; }
  bool eof() override { return at_ > recordCount(); }
  QString text(const QString&) override { return QString::number(at_); }
  void edit() override {}
  // Results are added into sum_ rather than stored, which gives the optimiser something to keep.
  void setInteger(const QString&, int value) override { sum_ += value; }
  void setFloat(const QString&, double value) override { sum_ += value; }
  void post() override {}
  double sum_ = 0;

 private:
  int at_ = 1;
};

// A state is learned, turned into model text and loaded back, so the timed part applies the saved
// model, not the learned state.
void BM_SavedModelOnAllCases(benchmark::State& state) {
  ClassificationState s;
  s.PrepareData(run(), QStringLiteral("CLASS"));
  s.BuildCaseList(run());
  s.LearnBtnClick(run(), 7);
  ClassifierModelInput in;
  in.categorizationLines = {QStringLiteral("sig\t\t\t\t\tFFFFFFFFFFFT\t\t\t\t\t7\t\t\t\t")};
  in.methodText = QStringLiteral("Naive Bayes");
  in.neighboursText = QStringLiteral("30");
  for (int c = 1; c <= kClasses; ++c) in.classLabels.emplace_back(QString::number(c), QString());
  TVXModel model;
  model.LoadModelText(ClassifierModelText(s, in), QStringLiteral("bench"));
  // The categorizer reads a case's features through the shared run, using the text as the record
  // number.
  const TVXModel::Categorizer categorize = [](const QString& text, double& tokens) {
    return run().categoriesOfText(text, tokens);
  };
  ClassifyRunOptions o;
  o.VarName = QStringLiteral("PRED");
  o.SaveScore = true;
  o.ScoreVarName = QStringLiteral("SCORE");
  for (auto _ : state) {
    // A new target is made each pass, so the cursor and sum_ start from scratch.
    GeneratedCases cases;
    ClassifyAllCases(model, categorize, cases, o, {QStringLiteral("SCORE")},
                     {QStringLiteral("TEXT")}, {});
    benchmark::DoNotOptimize(cases.sum_);
  }
}
BENCHMARK(BM_SavedModelOnAllCases)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
