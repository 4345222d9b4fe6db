/*
 * Classifies vectors by their k nearest learned examples under cosine similarity. AddExample
 * stores each example's class, group and norm in Examples, with ExampleIds beside it. It also
 * appends (value, example index) postings to the lists of the features where the example is
 * positive. score walks only the postings of the query's positive active features to build dot
 * products in a KnnQuery, keeps the k most similar examples and votes by class; ordinal can
 * replace the vote when classes are numbers. SaveToStrings writes both tables as text. Loading
 * needs LoadInvertedIndex, which clears, before LoadExamples, which appends.
 */
#include "classification/MyKnn.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "classification/ClassifierText.h"

namespace vx {

TKNN::TKNN(int n) { Reset(n); }

void TKNN::Clear() {
  Postings.clear();
  ActiveFeatures.clear();
  Examples.clear();
  ExampleIds.clear();
  ClassesList.clear();
  FeatureCount = 0;
}

void TKNN::Reset(int n) {
  Clear();
  // Every feature starts active, with an empty postings list.
  FeatureCount = std::max(0, n);
  ActiveFeatures.assign(static_cast<std::size_t>(FeatureCount), true);
  Postings.assign(static_cast<std::size_t>(FeatureCount), {});
}

void TKNN::SetActive(int feature, bool flag) {
  if (feature >= 0 && feature < FeatureCount)
    ActiveFeatures[static_cast<std::size_t>(feature)] = flag;
}

bool TKNN::IsActive(int feature) const {
  return feature >= 0 && feature < FeatureCount &&
         ActiveFeatures[static_cast<std::size_t>(feature)];
}

void TKNN::AddExample(int exampleId, int group, const QString& description,
                      const QString& className, std::span<const double> values) {
  if (values.size() < static_cast<std::size_t>(FeatureCount))
    throw std::out_of_range("k nearest neighbours: vector shorter than the number of features");
  LearnedValues lv;
  lv.Class = className;
  lv.Group = group;
  lv.Description = description;
  ClassesList.insert(className);
  // The example's position in Examples is the number its postings refer to.
  const int index = static_cast<int>(Examples.size());
  // Only positive values of active features enter the norm and the postings: {3, 0, 4} gives norm
  // 5 and postings on features 0 and 2. A feature switched off later keeps its postings, but score
  // skips it.
  long double sum = 0;
  for (int f = 0; f < FeatureCount; ++f) {
    const double v = values[static_cast<std::size_t>(f)];
    if (!ActiveFeatures[static_cast<std::size_t>(f)] || !(v > 0)) continue;
    sum += static_cast<long double>(v) * v;
    Postings[static_cast<std::size_t>(f)].push_back({v, index});
  }
  lv.Norm = static_cast<double>(std::sqrt(sum));
  Examples.push_back(lv);
  // ExampleIds stays parallel to Examples and holds the id as text.
  ExampleIds << QString::number(exampleId);
}

QString TKNN::score(std::span<const double> values, int leftOut, KnnQuery& query) const {
  if (values.size() < static_cast<std::size_t>(FeatureCount))
    throw std::out_of_range("k nearest neighbours: vector shorter than the number of features");
  const std::size_t count = Examples.size();
  // Only the examples a query touches are scored and reset afterwards.
  if (query.Score.size() != count) query.Score.assign(count, 0.0L);
  query.Touched.clear();
  long double qsum = 0;
  for (int f = 0; f < FeatureCount; ++f) {
    const double q = values[static_cast<std::size_t>(f)];
    if (!ActiveFeatures[static_cast<std::size_t>(f)] || !(q > 0)) continue;
    qsum += static_cast<long double>(q) * q;
    for (const Posting& p : Postings[static_cast<std::size_t>(f)]) {
      if (p.Example < 0 || static_cast<std::size_t>(p.Example) >= count) continue;
      long double& score = query.Score[static_cast<std::size_t>(p.Example)];
      // An example is listed in Touched the first time its score leaves zero, so each example
      // appears once and only touched entries need clearing.
      if (score == 0) query.Touched.push_back(static_cast<std::size_t>(p.Example));
      score += static_cast<long double>(p.Value) * q;
    }
  }
  const double qnorm = static_cast<double>(std::sqrt(qsum));
  // leftOut is 1-based; outside 1..count nothing is excluded and group is not used.
  const bool leaving = leftOut >= 1 && static_cast<std::size_t>(leftOut) <= count;
  const int group = leaving ? Examples[static_cast<std::size_t>(leftOut - 1)].Group : 0;
  struct Candidate {
    double similarity;
    std::size_t example;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(query.Touched.size());
  for (const std::size_t e : query.Touched) {
    const long double score = query.Score[e];
    // The score is reset before any skip, so every touched score is back to zero for the next
    // query.
    query.Score[e] = 0;
    if (!(score > 0)) continue;
    // Besides the left-out example, every example that shares its Group is skipped; examples read
    // by LoadExamples all have group -1.
    if (leaving && (e == static_cast<std::size_t>(leftOut - 1) || Examples[e].Group == group))
      continue;
    const double s = static_cast<double>(score);
    double sim = s / (Examples[e].Norm * qnorm);
    // When the product of the norms overflows, the quotient is not finite, so the division is
    // retried as two steps.
    if (!std::isfinite(sim)) sim = s / Examples[e].Norm / qnorm;
    candidates.push_back({sim, e});
  }
  // Equal similarities keep learning order, so results do not depend on the sort.
  const auto better = [](const Candidate& a, const Candidate& b) {
    return a.similarity > b.similarity || (a.similarity == b.similarity && a.example < b.example);
  };
  // A negative NumberOfNeighbours counts as 0, and k never exceeds the number of candidates, so
  // with fewer matches than neighbours all of them are used.
  const std::size_t k =
      std::min(static_cast<std::size_t>(std::max(0, NumberOfNeighbours)), candidates.size());
  std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(k),
                    candidates.end(), better);
  query.VoteCount.assign(static_cast<std::size_t>(ClassesList.size()), 0);
  query.VoteSimilarity.assign(static_cast<std::size_t>(ClassesList.size()), 0.0);
  for (std::size_t i = 0; i < k; ++i) {
    const int c = ClassesList.indexOf(Examples[candidates[i].example].Class);
    if (c < 0) continue;
    ++query.VoteCount[static_cast<std::size_t>(c)];
    query.VoteSimilarity[static_cast<std::size_t>(c)] += candidates[i].similarity;
  }
  int chosen = -1;
  int bestVotes = 0;
  double bestSim = 0;
  // Most votes win. Equal votes go to the larger similarity sum, and equal sums go to the earlier
  // class in ClassesList. For example, A with 2 votes (0.5+0.4) beats B with 1 vote (0.9). With no
  // votes, chosen stays -1 and the result is empty.
  for (int c = 0; c < ClassesList.size(); ++c) {
    const int v = query.VoteCount[static_cast<std::size_t>(c)];
    const double s = query.VoteSimilarity[static_cast<std::size_t>(c)];
    if (v > bestVotes || (v == bestVotes && s > bestSim)) {
      chosen = c;
      bestVotes = v;
      bestSim = s;
    }
  }
  return chosen < 0 ? QString() : ClassesList.at(chosen);
}

QString TKNN::ordinal(const QString& voted, KnnQuery& query) const {
  double sum = 0;
  std::vector<int> values;
  // Reads the vote counts left by the score call on the same query, so it must follow that call.
  for (int c = 0; c < ClassesList.size(); ++c) {
    bool ok = false;
    const int v = ClassesList.at(c).trimmed().toInt(&ok);
    // On this path OrdinalClass keeps its previous value.
    if (!ok) return voted;  // classes that are not numbers have no order
    values.push_back(v);
    sum += static_cast<double>(v) * query.VoteCount[static_cast<std::size_t>(c)];
  }
  // The mean divides by NumberOfNeighbours, not by the votes cast. Classes 1, 2, 3 with votes 0,
  // 2, 1 and 3 neighbours give (4+3)/3 ≈ 2.33, so class 2 is nearest. On equal distances the
  // earlier class is kept.
  const double mean = sum / NumberOfNeighbours;
  double distance = 1e12;
  QString choice = voted;
  for (int c = 0; c < ClassesList.size(); ++c) {
    const double d = std::fabs(values[static_cast<std::size_t>(c)] - mean);
    if (d < distance) {
      distance = d;
      choice = ClassesList.at(c);
    }
  }
  query.OrdinalClass = choice;
  return choice;
}

QString TKNN::Classify(std::span<const double> values, KnnQuery& query) const {
  return score(values, -1, query);
}

QString TKNN::ClassifyLeaveOut(std::span<const double> values, int m, KnnQuery& query) const {
  const QString voted = score(values, m, query);
  // An empty vote also goes to the ordinal rule, which can still pick a class when every class is
  // a number, since a mean of 0 has a nearest class.
  if (OrdinalRule || voted.isEmpty()) return ordinal(voted, query);
  return voted;
}

// These forms write the votes into own_, which GetClassVotes and GetClassSimilarity read, so they
// change the classifier's state.
QString TKNN::Classify(std::span<const double> values) { return Classify(values, own_); }

QString TKNN::ClassifyLeaveOut(std::span<const double> values, int m) {
  const QString r = ClassifyLeaveOut(values, m, own_);
  // The copy is made after the call, so LastOrdinalClass reflects only the last classification
  // through this form.
  LastOrdinalClass = own_.OrdinalClass;
  return r;
}

int TKNN::GetClassVotes(int classIndex) const {
  // Indexes follow ClassesList; an index out of range, or any index before an own_ classification,
  // gives 0.
  if (classIndex < 0 || static_cast<std::size_t>(classIndex) >= own_.VoteCount.size()) return 0;
  return own_.VoteCount[static_cast<std::size_t>(classIndex)];
}

double TKNN::GetClassSimilarity(int classIndex) const {
  if (classIndex < 0 || static_cast<std::size_t>(classIndex) >= own_.VoteSimilarity.size())
    return 0;
  return own_.VoteSimilarity[static_cast<std::size_t>(classIndex)];
}

void TKNN::SaveToStrings(QStringList& list, QChar decimal) const {
  list.clear();
  list << QStringLiteral("[KNN INDEX]");
  for (std::size_t e = 0; e < Examples.size(); ++e) {
    const LearnedValues& lv = Examples[e];
    // One line per example holds the id, class, norm and description, tab-separated, with the norm
    // written by ModelNumberText with `decimal`.
    list << ExampleIds[static_cast<qsizetype>(e)] + QLatin1Char('\t') + lv.Class +
                QLatin1Char('\t') + ModelNumberText(lv.Norm, decimal) + QLatin1Char('\t') +
                lv.Description;
  }
  list << QStringLiteral("[INVERTED INDEX]");
  int number = 0;
  // Inactive features are left out and the written numbers run on without gaps, so a reloaded
  // index has as many features as were active. Each feature's postings follow it as "TAB example
  // TAB value" lines.
  for (int f = 0; f < FeatureCount; ++f) {
    if (!ActiveFeatures[static_cast<std::size_t>(f)]) continue;
    list << QString::number(number++);
    for (const Posting& p : Postings[static_cast<std::size_t>(f)])
      list << QLatin1Char('\t') + QString::number(p.Example) + QLatin1Char('\t') +
                  ModelNumberText(p.Value, decimal);
  }
}

void TKNN::LoadInvertedIndex(const QStringList& lines) {
  Clear();
  for (const QString& line : lines) {
    if (line.isEmpty()) continue;
    if (line.startsWith(QLatin1Char('\t'))) {
      if (Postings.empty()) continue;  // a posting before any feature has no owner
      bool ok = false;
      // Field 1 is the empty text before the leading tab, so the example number is field 2 and the
      // value is field 3.
      const int example = TabField(line, 2).trimmed().toInt(&ok);
      if (!ok)
        throw std::runtime_error(QStringLiteral("Inverted index: \"%1\" is not an example number")
                                     .arg(TabField(line, 2))
                                     .toStdString());
      Postings.back().push_back({ReadModelNumber(TabField(line, 3)), example});
    } else {
      // Any non-tab line opens the next feature; its text is not read, so features are numbered by
      // line order only.
      Postings.emplace_back();
    }
  }
  // Every loaded feature is active, and Examples stays empty until LoadExamples fills it.
  FeatureCount = static_cast<int>(Postings.size());
  ActiveFeatures.assign(Postings.size(), true);
}

void TKNN::LoadExamples(const QStringList& lines) {
  // Examples are appended without clearing; the description is not read, and every group is -1.
  for (const QString& line : lines) {
    if (line.isEmpty()) continue;
    LearnedValues lv;
    lv.Class = TabField(line, 2);
    lv.Norm = ReadModelNumber(TabField(line, 3));
    lv.Group = -1;
    ClassesList.insert(lv.Class);
    Examples.push_back(lv);
    ExampleIds << TabField(line, 1);
  }
}

}  // namespace vx
