/*
 * Builds the classification data from a ClassificationSource, runs learning and validation with
 * naive Bayes or nearest neighbours, and derives the measures of a test. PrepareData fills the
 * features and class values, BuildCaseList the cases. LearnBtnClick then calls LearnProcess, which
 * feeds every case vector to the classifier under a fold drawn from a seed, and TestModel, which
 * replays the same seed so each case is tested against its own fold. CountPrediction tallies every
 * prediction and ComputeMeasures turns the tallies into accuracy, a confusion matrix, precision,
 * recall and F1. The options are read from and written to the "Verbolex" section of an ini file.
 */
#include "classification/Classification.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <cmath>
#include <limits>

#include "classification/TableDocumentFields.h"
#include "data/ProjectPackage.h"
#include "platform/IniFile.h"
#include "platform/XbaseTable.h"
#include "services/DocumentText.h"
#include "services/Progress.h"
#include "services/Settings.h"

namespace vx {

// Example: PercentOfWords with v = 5 and wordTotal = 100 gives 0.5, then log10(1.5) ≈ 0.176, times
// weight; CaseOccurrence with v = 3 gives 1 and skips the log. Zero, negative and NaN values
// return 0 before any weighting.
double TransformValue(double v, int learnUsing, double wordTotal, double keywordTotal,
                      double weight) {
  if (!(v > 0)) return 0;
  switch (learnUsing) {
    case ClassificationOptions::CaseOccurrence:
      if (v > 1) v = 1;
      break;
    case ClassificationOptions::PercentOfWords:
      if (wordTotal > 0) v = v / wordTotal * 10;
      break;
    case ClassificationOptions::PercentOfKeywords:
      if (keywordTotal > 0) v = v / keywordTotal * 10;
      break;
    default:
      break;
  }
  // Adding 1 maps a raw 0 to 0 and keeps every result non-negative; only case occurrence stays a
  // plain 0/1 value.
  if (learnUsing != ClassificationOptions::CaseOccurrence) v = std::log10(v + 1);
  return v * weight;
}

// Example: n = 7 gives "1 2 3 4 5 6 7 " (with a trailing space); n = 45 uses step 10 and gives "10
// 20 30 40 45".
QString DefaultBatchSamples(int n) {
  QString text;
  if (n < 20) {
    for (int i = 1; i <= n; ++i) text += QString::number(i) + QLatin1Char(' ');
    return text;
  }
  // The step grows with the count so the list stays short: below 150 it is 10, below 1500 it is
  // 100, below 15000 it is 1000, and above that 2000.
  const int step = n < 150 ? 10 : n < 1500 ? 100 : n < 15000 ? 1000 : 2000;
  for (int i = 1; i <= n / step; ++i)
    if (i * step < n) text += QString::number(i * step) + QLatin1Char(' ');
  if (n % step != 0) text += QString::number(n);
  return text;
}

// Folds are numbered from 1, so 20 folds give 1..20; 0 is returned for leave-one-out and external
// data. Every call consumes one draw only for the k-fold kinds, which keeps learning and testing
// in step.
int ClassificationState::DrawFold(std::mt19937& random, int validation) {
  switch (validation) {
    case ClassificationOptions::Folds20:
      return static_cast<int>(random() % 20) + 1;
    case ClassificationOptions::Folds10:
      return static_cast<int>(random() % 10) + 1;
    case ClassificationOptions::Folds5:
      return static_cast<int>(random() % 5) + 1;
    default:
      return 0;
  }
}

// Falls back to the value itself when it is not a class value or has no label stored.
QString ClassificationState::LabelOf(const QString& value) const {
  const qsizetype i = ClassValues.indexOf(value);
  return i >= 0 && i < labels_.size() ? labels_[i] : value;
}

// Any earlier data are cleared first, then the features, their totals and one entry per class of
// `variable` are copied from the source; the classifiers are reset and NeedsLearning is set, so
// the next Run learns from scratch.
void ClassificationState::PrepareData(ClassificationSource& source, const QString& variable) {
  if (DataPrepared) ClearData();
  source_ = &source;
  Variable = variable;
  FeatureClassData data;
  data.Features = source.features();
  data.F1 = source.featureFrequencies();
  data.F2 = source.featureCases();
  data.N = source.caseCount();
  data.W = source.wordCount();
  ClassValues.clear();
  labels_.clear();
  for (const ClassificationSource::ClassInfo& c : source.classes(variable)) {
    ClassValues << c.value;
    const QString label = source.valueLabel(variable, c.value);
    // An empty value label is replaced by the value, so labels_ always has one entry per class
    // value.
    labels_ << (label.isEmpty() ? c.value : label);
    data.ClassValues << c.value;
    data.ClassCases.push_back(c.cases);
    data.ClassWords.push_back(c.words);
  }
  data.ClassLabels = labels_;
  Features.ManualSelection = false;
  Features.SelectionLabel = QStringLiteral("All");
  // The matrix builder lambda reads source_, so it relies on the source passed here staying valid
  // for as long as Features calls it.
  Features.Fill(std::move(data),
                [this](BaseStatistic base) { return BuildFeatureClassMatrix(*source_, base); });
  Knn.Reset(1);
  Nb.Reset(1);
  Result = ClassificationResult{};
  LearnCount = 0;
  DataPrepared = true;
  NeedsLearning = true;
}

// Fills an n-features by k-classes matrix by adding each feature hit to the column of its case's
// class.
FeatureClassMatrix ClassificationState::BuildFeatureClassMatrix(ClassificationSource& source,
                                                                BaseStatistic base) {
  FeatureClassMatrix m;
  const int n = static_cast<int>(source.features().size());
  const int k = static_cast<int>(ClassValues.size());
  m.resize(n, k);
  QHash<QString, int> position;
  // Positions are stored 1-based so that QHash::value's default of 0 can mean "not a class" both
  // here and for records missing from classOf.
  for (int c = 0; c < k; ++c) position.insert(ClassValues[c], c + 1);
  QHash<int, int> classOf;
  for (const auto& [record, value] : source.caseValues(Variable))
    classOf.insert(record, position.value(value, 0));
  ProgressThrottle throttle;
  for (int f = 0; f < n; ++f) {
    if (Progress && throttle.Due()) Progress(QStringLiteral("Read matrix"), 100.0 * f / n);
    for (const auto& [record, frequency] : source.featureHits(f)) {
      const int c = classOf.value(record, 0);
      if (c == 0) continue;  // a case whose value is not a class adds nowhere
      // With the Occurrence base a case adds 1 whatever its frequency; e.g. a feature seen 4 times
      // in one case adds 1, not 4.
      m.cell(f, c - 1) += base == BaseStatistic::Occurrence ? 1.0f : static_cast<float>(frequency);
    }
  }
  if (Progress) Progress(QString(), 0);
  return m;
}

// One entry per case of the run, in the order runCases returns them; a record without a value of
// the variable gets an empty class value.
void ClassificationState::BuildCaseList(ClassificationSource& source) {
  CaseList.clear();
  QHash<int, QString> values;
  for (const auto& [record, value] : source.caseValues(Variable)) values.insert(record, value);
  const std::vector<std::pair<int, double>> cases = source.runCases();
  ProgressThrottle throttle(250);
  for (const auto& [record, tokens] : cases) {
    if (Progress && throttle.Due())
      Progress(QStringLiteral("Read matrix"), 100.0 * CaseList.size() / cases.size());
    ClassificationCase c;
    c.RecordNo = record;
    c.ClassValue = values.value(record);
    c.TokenCount = tokens;
    // -1 marks the word total as unknown; caseVector fills it from the source on first use and
    // then reuses it.
    c.WordTotal = -1;
    CaseList.push_back(c);
  }
  if (Progress) Progress(QString(), 0);
}

// Weighting 1 takes the IDF, 2 and 3 take the selection weights, anything else 1; a feature index
// outside the vector also gives 1.
double ClassificationState::featureWeight(int f, int weighting) const {
  const auto at = [f](const std::vector<float>& v) {
    return f >= 0 && static_cast<std::size_t>(f) < v.size()
               ? static_cast<double>(v[static_cast<std::size_t>(f)])
               : 1.0;
  };
  switch (weighting) {
    case 1:
      return at(Features.Idf);
    case 2:
    case 3:
      return at(Features.Weight);
    default:
      return 1.0;
  }
}

std::vector<double> ClassificationState::CaseVector(ClassificationSource& source, int index) {
  ClassificationCase& c = CaseList[static_cast<std::size_t>(index)];
  return caseVector(source, c, Learned.LearnUsing, Options.Weighting);
}

// Builds the case's vector from the source's frequencies, padded with zeros or cut to the current
// feature count, and transforms every value with the case's word total and keyword total.
std::vector<double> ClassificationState::caseVector(ClassificationSource& source,
                                                    ClassificationCase& c, int learnUsing,
                                                    int weighting) const {
  const int n = Features.Data.featureCount();
  double wordTotal = 0;
  std::vector<double> x = source.caseFrequencies(c.RecordNo, wordTotal);
  if (c.WordTotal < 0) c.WordTotal = wordTotal;
  x.resize(static_cast<std::size_t>(n), 0.0);
  // The keyword total is the case's own item counts, as for a new text.
  double keywords = 0;
  // The keyword total sums only positive counts, after the resize, so frequencies beyond the
  // feature count are not included.
  for (double v : x) keywords += v > 0 ? v : 0;
  for (int f = 0; f < n; ++f)
    x[static_cast<std::size_t>(f)] =
        TransformValue(x[static_cast<std::size_t>(f)], learnUsing, c.WordTotal, keywords,
                       featureWeight(f, weighting));
  return x;
}

// Snapshots Options into Learned, resets both classifiers to n features and feeds every case to
// the chosen one; a k-fold count of 0 stands for leave-one-out and external data.
void ClassificationState::LearnProcess(ClassificationSource& source, unsigned seed) {
  const int n = Features.Data.featureCount();
  Learned = Options;
  Knn.NumberOfNeighbours = Options.Neighbours;
  Nb.Clear();
  Nb.NumberOfFolds = Options.Validation == ClassificationOptions::Folds20   ? 20
                     : Options.Validation == ClassificationOptions::Folds10 ? 10
                     : Options.Validation == ClassificationOptions::Folds5  ? 5
                                                                            : 0;
  Nb.Reset(n);
  Knn.Reset(n);
  std::mt19937 random(seed);
  ProgressThrottle throttle;
  const double total = std::max<std::size_t>(1, CaseList.size());
  std::size_t done = 0;
  for (ClassificationCase& c : CaseList) {
    if (LearningStopped) break;
    if (Progress && throttle.Due()) Progress(QStringLiteral("Learning"), 100.0 * done / total);
    ++done;
    const std::vector<double> x = caseVector(source, c, Options.LearnUsing, Options.Weighting);
    // The fold is drawn for every case in CaseList order, even for nearest neighbours; TestModel
    // depends on this exact sequence of draws.
    const int fold = DrawFold(random, Options.Validation);
    if (Options.Method == ClassificationOptions::NaiveBayes)
      Nb.AddExample(c.ClassValue, x, fold);
    else
      Knn.AddExample(c.RecordNo,
                     Options.Validation == ClassificationOptions::LeaveOneOut ? c.RecordNo : fold,
                     source.caseDescription(c.RecordNo), c.ClassValue, x);
  }
  if (Progress) Progress(QString(), 0);
  SavedSeed = seed;
  // A stopped pass left some cases out: the next Run learns again.
  NeedsLearning = LearningStopped;
  if (!LearningStopped) ++LearnCount;
}

// Marks the selected features active in the learned classifier, then either tests on the external
// table or re-runs every case of CaseList against the model; the pass ends without measures when
// LearningStopped is set.
void ClassificationState::TestModel(ClassificationSource& source) {
  Result = ClassificationResult{};
  const std::vector<bool> active = Features.SelectedItems();
  const bool bayes = Learned.Method == ClassificationOptions::NaiveBayes;
  for (std::size_t f = 0; f < active.size(); ++f) {
    Result.ActiveFeatures += active[f] ? 1 : 0;
    if (bayes)
      Nb.SetActive(static_cast<int>(f), active[f]);
    else
      Knn.SetActive(static_cast<int>(f), active[f]);
  }
  Nb.UniformPrior = Options.UniformPrior;
  Knn.OrdinalRule = Options.BestOrdinal;
  // The branch follows the current Options, while the folds and value kind below follow Learned.
  if (Options.Validation == ClassificationOptions::ExternalData) {
    TestExternal(source);
    ComputeMeasures();
    return;
  }
  // The same draws as the learning pass, so every case meets its own fold.
  std::mt19937 random(SavedSeed);
  const QStringList classes = ClassifierClasses();
  ProgressThrottle throttle;
  const double total = std::max<std::size_t>(1, CaseList.size());
  for (std::size_t i = 0; i < CaseList.size(); ++i) {
    if (LearningStopped) {
      if (Progress) Progress(QString(), 0);
      Result.Stopped = true;
      return;
    }
    if (Progress && throttle.Due()) Progress(QStringLiteral("Testing"), 100.0 * i / total);
    ClassificationCase& c = CaseList[i];
    const std::vector<double> x = caseVector(source, c, Learned.LearnUsing, Options.Weighting);
    // Learned.Validation is used so the draws match those of LearnProcess even if Options changed
    // since.
    const int fold = DrawFold(random, Learned.Validation);
    QString predicted;
    if (bayes) {
      // An exception from the naive Bayes hold-out leaves the prediction empty, which
      // CountPrediction scores as wrong with an ordinal step of 1.
      try {
        predicted = Nb.ClassifyHoldOut(c.ClassValue, x, fold);
      } catch (const std::exception&) {
        predicted.clear();  // counted as wrong
      }
    } else {
      predicted = Knn.ClassifyLeaveOut(x, static_cast<int>(i) + 1);
    }
    // Each wrong case adds a tab-separated line: record, actual class, prediction, then per class
    // the probability (4 decimals) or the vote count.
    if (!CountPrediction(c.ClassValue, predicted)) {
      QString line = QString::number(c.RecordNo) + QLatin1Char('\t') + c.ClassValue +
                     QLatin1Char('\t') + predicted;
      for (int k = 0; k < classes.size(); ++k)
        line += QLatin1Char('\t') +
                (bayes ? QString::number(static_cast<double>(Nb.Stat(k).Probability), 'f', 4)
                       : QString::number(Knn.GetClassVotes(k)));
      Result.ErrorLines << line;
    }
  }
  if (Progress) Progress(QString(), 0);
  ComputeMeasures();
}

namespace {

// Opens the table read-only, split from its full path into its folder and its file name.
void openTable(XbaseTable& table, const QString& path) {
  const QFileInfo info(path);
  table.databaseName = info.absolutePath();
  table.tableName = info.fileName();
  table.readOnly = true;
  table.open();
}

}  // namespace

// The open error is rethrown with the table path in front; fields are sorted into text and class
// lists by type code.
TestTableFields ListTestTableFields(const QString& tablePath) {
  TestTableFields out;
  XbaseTable table;
  try {
    openTable(table, tablePath);
  } catch (const std::exception& e) {
    throw std::runtime_error(QStringLiteral("Cannot open %1: %2")
                                 .arg(tablePath, QString::fromUtf8(e.what()))
                                 .toStdString());
  }
  for (int i = 0; i < table.fieldCount(); ++i) {
    const DbfField& f = table.field(i);
    if (f.name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0) continue;
    const FieldTypeCode type = f.typeCode();
    const bool text = type == ftString || type == ftMemo || type == ftBlob || type == ftWideString;
    (text ? out.Text : out.Class) << f.name;
  }
  table.close();
  return out;
}

// A file that is not a project package is returned as it is; a package is unpacked and its members
// renamed to the base name.
QString PrepareTestDatabase(const QString& chosen, const QString& folder, const QString& baseName) {
  if (!IsProjectPackage(chosen)) return chosen;
  // The package layer unpacks into the secondary folder and refuses members that
  // would land outside it; it reports its own failures.
  if (!UnpackProject(chosen))
    throw std::runtime_error(QStringLiteral("Cannot unpack %1").arg(chosen).toStdString());
  QDir dir(folder);
  // Each member "HLDProj.<ext>" (any letter case) becomes "<baseName>.<ext>", e.g. "HLDSplit.dbf";
  // an existing file of that name is removed first so the rename can take its place.
  for (const QString& ext : {"dbf", "fpt", "str", "vlb", "vpj", "sup"}) {
    const QString target = baseName + u'.' + ext;
    for (const QString& name : dir.entryList(QDir::Files))
      if (name.compare(QStringLiteral("HLDProj.") + ext, Qt::CaseInsensitive) == 0) {
        dir.remove(target);
        dir.rename(name, target);
      }
  }
  // Only the .dbf member is required; its absence throws even when the unpacking succeeded.
  const QString table = dir.filePath(baseName + QStringLiteral(".dbf"));
  if (!QFileInfo::exists(table))
    throw std::runtime_error(QStringLiteral("%1 holds no case table").arg(chosen).toStdString());
  return table;
}

// Classifies each record of the external table from its document text and compares the result with
// its class field; unlike TestModel it never checks LearningStopped.
void ClassificationState::TestExternal(ClassificationSource& source) {
  if (!External.ready())
    throw std::runtime_error("No test database was chosen for \"External data\".");
  XbaseTable table;
  try {
    openTable(table, External.Table);
  } catch (const std::exception& e) {
    throw std::runtime_error(QStringLiteral("Cannot open %1: %2")
                                 .arg(External.Table, QString::fromUtf8(e.what()))
                                 .toStdString());
  }
  // Both variables must exist in the table, otherwise the test throws before any record is read.
  const int classField = table.fieldIndex(External.ClassVariable);
  if (classField < 0 || table.fieldIndex(External.TextVariable) < 0)
    throw std::runtime_error(QStringLiteral("%1 lacks the variables %2 and %3")
                                 .arg(External.Table, External.TextVariable, External.ClassVariable)
                                 .toStdString());
  TableDocumentFields documents(table);
  const bool bayes = Learned.Method == ClassificationOptions::NaiveBayes;
  const QStringList classes = ClassifierClasses();
  ProgressThrottle throttle;
  const double total = std::max(1, table.recordCount());
  int done = 0;
  // The class value is trimmed before comparing; error lines here carry the table's record number
  // and probabilities with 8 decimals.
  for (table.first(); !table.eof(); table.next(), ++done) {
    if (Progress && throttle.Due()) Progress(QStringLiteral("Testing"), 100.0 * done / total);
    const QString text = GetTableDocumentText(documents, External.TextVariable);
    const QString actual = table.asString(classField).trimmed();
    const std::vector<double> x = TextVector(source, text);
    const QString predicted = bayes ? Nb.Classify(x) : Knn.Classify(x);
    if (!CountPrediction(actual, predicted)) {
      QString line = QString::number(table.recNo()) + QLatin1Char('\t') + actual +
                     QLatin1Char('\t') + predicted;
      for (int k = 0; k < classes.size(); ++k)
        line += QLatin1Char('\t') +
                (bayes ? QString::number(static_cast<double>(Nb.Stat(k).Probability), 'f', 8)
                       : QString::number(Knn.GetClassVotes(k)));
      Result.ErrorLines << line;
    }
  }
  if (Progress) Progress(QString(), 0);
  table.close();
}

// Returns an empty string when the test data are not set, the record is below 1 or past the
// table's end; errors from opening the table reach the caller.
QString ExternalCaseText(const ExternalTestData& data, int record) {
  if (!data.ready() || record <= 0) return {};
  XbaseTable table;
  openTable(table, data.Table);
  if (record > table.recordCount()) return {};
  table.goTo(static_cast<std::uint32_t>(record));
  TableDocumentFields documents(table);
  const QString text = GetTableDocumentText(documents, data.TextVariable);
  table.close();
  return text;
}

// A match ignores letter case, and an empty prediction is always wrong. Every call, right or
// wrong, records the actual class and the actual/predicted pair for the confusion matrix.
bool ClassificationState::CountPrediction(const QString& actual, const QString& predicted) {
  const bool correct =
      !predicted.isEmpty() && QString::compare(predicted, actual, Qt::CaseInsensitive) == 0;
  if (correct) {
    ++Result.Correct;
  } else {
    ++Result.Wrong;
    // Numeric classes add their distance, e.g. actual "4" predicted "2" adds 2 to OrdinalErrorSum.
    bool okA = false, okP = false;
    const int a = actual.trimmed().toInt(&okA);
    const int p = predicted.trimmed().toInt(&okP);
    // An empty or non-numeric class counts one step.
    Result.OrdinalErrorSum += okA && okP ? std::abs(a - p) : 1;
  }
  Result.ActualClasses.insert(actual);
  ++Result.ClassPairs[actual + QLatin1Char('\t') + predicted];
  return correct;
}

// Derives every measure from the counts of CountPrediction: the confusion matrix is sized by the
// distinct actual classes k, with index k holding the totals.
void ClassificationState::ComputeMeasures() {
  ClassificationResult& r = Result;
  const int k = r.ActualClasses.size();
  r.Confusion.assign(static_cast<std::size_t>(k + 1),
                     std::vector<int>(static_cast<std::size_t>(k + 1), 0));
  for (const auto& [pair, count] : r.ClassPairs) {
    const qsizetype tab = pair.indexOf(QLatin1Char('\t'));
    const int a = r.ActualClasses.indexOf(pair.left(tab));
    const QString predicted = pair.mid(tab + 1);
    const int p = predicted.isEmpty() ? -1 : r.ActualClasses.indexOf(predicted);
    if (a < 0 || p < 0) continue;  // not a class of the test: outside the matrix
    const auto ua = static_cast<std::size_t>(a), up = static_cast<std::size_t>(p),
               uk = static_cast<std::size_t>(k);
    // Each pair adds to its cell, its row total (cases predicted as p), its column total (cases
    // actually a) and the grand total.
    r.Confusion[up][ua] += count;
    r.Confusion[up][uk] += count;
    r.Confusion[uk][ua] += count;
    r.Confusion[uk][uk] += count;
  }
  const int tested = r.tested();
  r.Accuracy = tested > 0 ? static_cast<double>(r.Correct) / tested : 0;
  // The ordinal figure is only shown with more than two classes.
  r.OrdinalShown = k > 2;
  // Example: k = 5, Correct = 80, OrdinalErrorSum = 40 gives 80 / (40 / 4 + 80) = 80 / 90 ≈ 0.889.
  r.OrdinalAccuracy =
      k > 1 ? r.Correct / (static_cast<double>(r.OrdinalErrorSum) / (k - 1) + r.Correct) : 0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  r.Precision.assign(static_cast<std::size_t>(k), nan);
  r.Recall.assign(static_cast<std::size_t>(k), nan);
  double sumP = 0, sumR = 0;
  const auto uk = static_cast<std::size_t>(k);
  // Precision divides the diagonal cell by the row total and recall by the column total; a zero
  // total leaves NaN and adds nothing to the sums.
  for (std::size_t c = 0; c < uk; ++c) {
    if (r.Confusion[c][uk] > 0) {
      r.Precision[c] = static_cast<double>(r.Confusion[c][c]) / r.Confusion[c][uk];
      sumP += r.Precision[c];
    }
    if (r.Confusion[uk][c] > 0) {
      r.Recall[c] = static_cast<double>(r.Confusion[c][c]) / r.Confusion[uk][c];
      sumR += r.Recall[c];
    }
  }
  // Every actual class counts in the averages, predicted or not.
  r.AveragePrecision = k > 0 ? sumP / k : 0;
  r.AverageRecall = k > 0 ? sumR / k : 0;
  // F1 is the harmonic mean of the two averages, not of per-class values; it is 0 when both
  // averages are 0.
  r.F1 = r.AveragePrecision + r.AverageRecall > 0
             ? 2 * r.AveragePrecision * r.AverageRecall / (r.AveragePrecision + r.AverageRecall)
             : 0;
}

// Runs one Learn & Test: k-fold validation always learns again so every run draws new folds from
// newSeed, other kinds reuse the model until NeedsLearning is set.
void ClassificationState::LearnBtnClick(ClassificationSource& source, unsigned newSeed) {
  if (Options.Validation >= ClassificationOptions::Folds20 &&
      Options.Validation <= ClassificationOptions::Folds5)
    NeedsLearning = true;
  Nb.UniformPrior = Options.UniformPrior;
  Knn.OrdinalRule = Options.BestOrdinal;
  LearningStopped = false;
  if (NeedsLearning) LearnProcess(source, newSeed);
  // A stopped learning pass leaves an empty result marked Stopped instead of testing a partial
  // model; LearningStopped is cleared again at the end either way.
  if (LearningStopped) {
    Result = ClassificationResult{};
    Result.Stopped = true;
  } else {
    TestModel(source);
  }
  LearningStopped = false;
}

// Does nothing unless data were prepared; afterwards the next PrepareData starts from an empty
// state.
void ClassificationState::ClearData() {
  if (!DataPrepared) return;
  Features.Clear();
  Knn.Clear();
  Nb.Clear();
  CaseList.clear();
  Result = ClassificationResult{};
  NeedsLearning = true;
  DataPrepared = false;
}

// The names come from the classifier of Learned.Method, so they match the order of Nb.Stat or
// GetClassVotes used in the error lines.
QStringList ClassificationState::ClassifierClasses() const {
  QStringList names;
  if (Learned.Method == ClassificationOptions::NaiveBayes)
    for (int i = 0; i < Nb.ClassCount(); ++i) names << Nb.Classes.at(i);
  else
    for (int i = 0; i < Knn.ClassesList.size(); ++i) names << Knn.ClassesList.at(i);
  return names;
}

// A new text is scored with the value kind of the last learning and the current weighting, like
// the cases.
std::vector<double> ClassificationState::TextVector(ClassificationSource& source,
                                                    const QString& text) const {
  const int n = Features.Data.featureCount();
  std::vector<double> x(static_cast<std::size_t>(n), 0.0);
  double tokens = 0;
  // A blank or whitespace-only text skips the source and yields an all-zero vector with 0 tokens.
  const auto categories = text.trimmed().isEmpty() ? std::vector<std::pair<QString, double>>{}
                                                   : source.categoriesOfText(text, tokens);
  double keywords = 0;
  // Counts of a category listed more than once are summed, and every count adds to the keyword
  // total, also for categories that are not features.
  QHash<QString, double> counts;
  for (const auto& [category, count] : categories) {
    counts[category] += count;
    keywords += count;
  }
  for (int f = 0; f < n; ++f) {
    const double v = counts.value(Features.Data.Features[f], 0.0);
    x[static_cast<std::size_t>(f)] = TransformValue(v, Learned.LearnUsing, tokens, keywords,
                                                    featureWeight(f, Options.Weighting));
  }
  return x;
}

// The values follow the classifier's class order: probabilities for naive Bayes, vote counts for
// nearest neighbours.
ClassificationState::TextPrediction ClassificationState::ClassifyTheText(
    ClassificationSource& source, const QString& text) {
  TextPrediction out;
  const std::vector<double> x = TextVector(source, text);
  if (Learned.Method == ClassificationOptions::NaiveBayes) {
    out.Class = Nb.Classify(x);
    for (int i = 0; i < Nb.ClassCount(); ++i)
      out.Values.push_back(static_cast<double>(Nb.Stat(i).Probability));
  } else {
    out.Class = Knn.ClassifyLeaveOut(x, -1);
    for (int i = 0; i < Knn.ClassesList.size(); ++i) out.Values.push_back(Knn.GetClassVotes(i));
  }
  return out;
}

namespace {
const QString kSection = QStringLiteral("Verbolex");
}

// Every integer option is clamped into its enum's range, so an out-of-range ini value becomes the
// nearest valid one.
void ClassificationState::ReadOptions(const TIniFile& ini) {
  Options.Method = std::clamp(ini.ReadInteger(kSection, QStringLiteral("Classifier"), 0), 0, 1);
  Features.Base = static_cast<BaseStatistic>(
      std::clamp(ini.ReadInteger(kSection, QStringLiteral("Classifier base"), 0), 0, 2));
  Options.LearnUsing =
      std::clamp(ini.ReadInteger(kSection, QStringLiteral("Classifier data"), 0), 0, 3);
  Options.Validation =
      std::clamp(ini.ReadInteger(kSection, QStringLiteral("Crossvalidation"), 0), 0, 4);
  Options.Weighting =
      std::clamp(ini.ReadInteger(kSection, QStringLiteral("Feature Weighting"), 0), 0, 3);
  bool ok = false;
  // A neighbour count that does not parse falls back to 30, any other is clamped to 1..100.
  const int k =
      ReadIniUtf8String(ini, kSection, QStringLiteral("NBK"), QStringLiteral("30")).toInt(&ok);
  Options.Neighbours = ok ? std::clamp(k, 1, 100) : 30;
  Options.ClassifyWhat = std::clamp(ini.ReadInteger(kSection, QStringLiteral("Classify"), 0), 0, 3);
  // Any "Select type" other than 1, 2 or 3 leaves the current selection choice unchanged.
  switch (ini.ReadInteger(kSection, QStringLiteral("Select type"), 3)) {
    case 1:
      Features.Criteria.Choice = FeatureSelectionCriteria::All;
      break;
    case 2:
      Features.Criteria.Choice = FeatureSelectionCriteria::None;
      break;
    case 3:
      Features.Criteria.Choice = FeatureSelectionCriteria::Select;
      break;
    default:
      break;
  }
  const int count =
      ReadIniUtf8String(ini, kSection, QStringLiteral("Nb features"), QStringLiteral("100"))
          .toInt(&ok);
  // A feature count that does not parse gives 100; a parsed one is at least 1.
  Features.Criteria.Count = ok ? std::max(1, count) : 100;
  Features.Criteria.OnStat =
      std::clamp(ini.ReadInteger(kSection, QStringLiteral("Selection method"), 1), 0, 2);
  Features.Criteria.Optimization = ini.ReadBool(kSection, QStringLiteral("Optimize"), true);
  Options.PlotX = std::clamp(ini.ReadInteger(kSection, QStringLiteral("Plot X"), 0), 0, 4);
  Options.PlotY = std::clamp(ini.ReadInteger(kSection, QStringLiteral("Plot Y"), 0), 0, 4);
  Options.BatchSamples = ReadIniUtf8String(ini, kSection, QStringLiteral("Batch samples"), {});
  Options.BatchSelection =
      std::clamp(ini.ReadInteger(kSection, QStringLiteral("Batch selection"), 1), 0, 2);
  Options.BatchOptimize = ini.ReadBool(kSection, QStringLiteral("Batch Optimize"), true);
  // The test file comes back only while its table is still there.
  ExternalTestData split;
  split.Table = ReadIniUtf8String(ini, kSection, QStringLiteral("Split file"), {});
  split.TextVariable = ReadIniUtf8String(ini, kSection, QStringLiteral("Split text"), {});
  split.ClassVariable = ReadIniUtf8String(ini, kSection, QStringLiteral("Split class"), {});
  // The external test data are kept only when all three entries are set and the table file exists;
  // otherwise "External data" falls back to leave-one-out.
  External = split.ready() && QFileInfo(split.Table).isFile() ? split : ExternalTestData{};
  if (Options.Validation == ClassificationOptions::ExternalData && !External.ready())
    Options.Validation = ClassificationOptions::LeaveOneOut;
}

// Writes the same keys ReadOptions reads, so a save followed by a read restores these options.
void ClassificationState::SaveOptions(TIniFile& ini) const {
  ini.WriteInteger(kSection, QStringLiteral("Classifier"), Options.Method);
  ini.WriteInteger(kSection, QStringLiteral("Classifier base"), static_cast<int>(Features.Base));
  ini.WriteInteger(kSection, QStringLiteral("Classifier data"), Options.LearnUsing);
  ini.WriteInteger(kSection, QStringLiteral("Crossvalidation"), Options.Validation);
  ini.WriteInteger(kSection, QStringLiteral("Feature Weighting"), Options.Weighting);
  WriteIniUtf8String(ini, kSection, QStringLiteral("NBK"), QString::number(Options.Neighbours));
  ini.WriteInteger(kSection, QStringLiteral("Classify"), Options.ClassifyWhat);
  // The selection choice is stored as 1, 2 or 3, the codes ReadOptions maps back.
  const int type = Features.Criteria.Choice == FeatureSelectionCriteria::All    ? 1
                   : Features.Criteria.Choice == FeatureSelectionCriteria::None ? 2
                                                                                : 3;
  ini.WriteInteger(kSection, QStringLiteral("Select type"), type);
  WriteIniUtf8String(ini, kSection, QStringLiteral("Nb features"),
                     QString::number(Features.Criteria.Count));
  ini.WriteInteger(kSection, QStringLiteral("Selection method"), Features.Criteria.OnStat);
  ini.WriteBool(kSection, QStringLiteral("Optimize"), Features.Criteria.Optimization);
  ini.WriteInteger(kSection, QStringLiteral("Plot X"), Options.PlotX);
  ini.WriteInteger(kSection, QStringLiteral("Plot Y"), Options.PlotY);
  WriteIniUtf8String(ini, kSection, QStringLiteral("Batch samples"), Options.BatchSamples);
  ini.WriteInteger(kSection, QStringLiteral("Batch selection"), Options.BatchSelection);
  ini.WriteBool(kSection, QStringLiteral("Batch Optimize"), Options.BatchOptimize);
  WriteIniUtf8String(ini, kSection, QStringLiteral("Split file"), External.Table);
  WriteIniUtf8String(ini, kSection, QStringLiteral("Split text"), External.TextVariable);
  WriteIniUtf8String(ini, kSection, QStringLiteral("Split class"), External.ClassVariable);
}

}  // namespace vx
