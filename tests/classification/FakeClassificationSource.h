// A run of twelve cases in memory: three classes of four, four features, the
// words of each case, and a case outside the run whose value is no class.
#pragma once

#include <QHash>
#include <QRegularExpression>
#include <functional>
#include <stdexcept>

#include "classification/Classification.h"

namespace vx::test {

class FakeClassificationSource : public ClassificationSource {
 public:
  // Counts of "apple", "pear", "plum", "fig" per case; record i + 1.
  std::vector<std::vector<double>> counts = {
      {3, 0, 1, 0}, {2, 0, 0, 1}, {4, 1, 0, 0}, {1, 0, 0, 0},   // class "1"
      {0, 2, 1, 0}, {0, 3, 0, 0}, {1, 2, 0, 1}, {0, 1, 1, 0},   // class "2"
      {0, 0, 3, 2}, {0, 1, 2, 2}, {0, 0, 1, 3}, {1, 0, 2, 1}};  // class "3"
  std::vector<double> words = {20, 15, 30, 10, 18, 22, 25, 12, 16, 19, 21, 24};
  QStringList names = {"apple", "pear", "plum", "fig"};
  bool failClasses = false;
  std::function<void(int record)> onCase;  // called when a case's frequencies are read

  QString valueOf(int i) const { return QString::number(1 + i / 4); }

  QStringList features() override { return names; }
  std::vector<double> featureFrequencies() override {
    std::vector<double> f(4, 0);
    for (const auto& row : counts)
      for (int j = 0; j < 4; ++j) f[j] += row[j];
    return f;
  }
  std::vector<double> featureCases() override {
    std::vector<double> f(4, 0);
    for (const auto& row : counts)
      for (int j = 0; j < 4; ++j) f[j] += row[j] > 0 ? 1 : 0;
    return f;
  }
  double caseCount() override { return 12; }
  double wordCount() override {
    double w = 0;
    for (double x : words) w += x;
    return w;
  }
  std::vector<std::pair<int, double>> runCases() override {
    std::vector<std::pair<int, double>> out;
    for (int i = 0; i < 12; ++i) out.emplace_back(i + 1, words[i]);
    return out;
  }
  std::vector<ClassInfo> classes(const QString&) override {
    if (failClasses) throw std::runtime_error("no value list");
    std::vector<ClassInfo> out;
    for (int c = 0; c < 3; ++c) {
      double w = 0;
      for (int i = c * 4; i < c * 4 + 4; ++i) w += words[i];
      out.push_back({QString::number(c + 1), 4, w});
    }
    return out;
  }
  QString valueLabel(const QString&, const QString& value) override {
    static const QHash<QString, QString> labels = {{"1", "Low"}, {"2", "Mid"}, {"3", "High"}};
    return labels.value(value);
  }
  std::vector<std::pair<int, QString>> caseValues(const QString&) override {
    std::vector<std::pair<int, QString>> out;
    for (int i = 0; i < 12; ++i) out.emplace_back(i + 1, valueOf(i));
    out.emplace_back(99, QStringLiteral("7"));  // outside the run, not a class
    return out;
  }
  std::vector<std::pair<int, double>> featureHits(int f) override {
    std::vector<std::pair<int, double>> hits;
    for (int i = 0; i < 12; ++i)
      if (counts[i][f] > 0) hits.emplace_back(i + 1, counts[i][f]);
    hits.emplace_back(99, 5);
    return hits;
  }
  std::vector<double> caseFrequencies(int record, double& wordTotal) override {
    if (onCase) onCase(record);
    wordTotal = words[record - 1];
    return counts[record - 1];
  }
  // Every blank-separated word is a token; feature names are its categories.
  std::vector<std::pair<QString, double>> categoriesOfText(const QString& text,
                                                           double& tokens) override {
    const QStringList tokensList =
        text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    tokens = tokensList.size();
    QHash<QString, double> found;
    for (const QString& t : tokensList)
      if (names.contains(t)) found[t] += 1;
    std::vector<std::pair<QString, double>> out;
    for (auto it = found.begin(); it != found.end(); ++it) out.emplace_back(it.key(), it.value());
    return out;
  }
  // A text with the counts of case i and as many tokens as its words.
  QString textOfCase(int i) const {
    QStringList t;
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < counts[i][j]; ++k) t << names[j];
    while (t.size() < words[i]) t << QStringLiteral("filler");
    return t.join(QLatin1Char(' '));
  }
};

}  // namespace vx::test
