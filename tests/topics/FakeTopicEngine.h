#pragma once
// A stand-in for the text engine of topic runs: a fixed occurrence matrix and
// fixed loadings, with the calls counted; and the 20-item matrix of
// topics_expected.py.
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <vector>

#include "topics/TopicRun.h"

namespace vx {

// The fake engine: a fixed occurrence matrix and loadings; counts the calls.
class FakeEngine : public TopicEngine {
 public:
  std::vector<std::vector<quint32>> counts;
  std::vector<std::vector<double>> loadings;
  int occurrenceCalls = 0, nnmfCalls = 0;
  QString lastUnit;
  int lastWindow = -1;
  void occurrenceMatrix(const QStringList& items, const QString& unit, int window,
                        TtwArrayOfArrayOfLongWord& m,
                        const std::function<void(int)>& progress) override {
    ++occurrenceCalls;
    lastUnit = unit;
    lastWindow = window;
    const int n = int(items.size());
    m.resize(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) m(i, j) = counts[size_t(i)][size_t(j)];
    if (progress) progress(100);
  }
  void nnmf(const TtwArrayOfArrayOfDouble& x, int k, int, int option, int,
            TtwArrayOfArrayOfDouble& out) override {
    ++nnmfCalls;
    EXPECT_EQ(option, 6);
    out.resize(k, x.columnCount());
    for (int t = 0; t < k; ++t)
      for (int j = 0; j < x.columnCount(); ++j) out(t, j) = loadings[size_t(t)][size_t(j)];
  }
};

// 20 items, N = 60: the matrix of topics_expected.py.
inline std::vector<std::vector<quint32>> twentyItemCounts() {
  const int n = 20;
  std::vector<std::vector<quint32>> m(n, std::vector<quint32>(n, 0));
  for (int i = 0; i < n; ++i) m[size_t(i)][size_t(i)] = quint32(10 + (i * 7) % 13);
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      m[size_t(i)][size_t(j)] = m[size_t(j)][size_t(i)] = quint32(std::floor(
          std::min(m[size_t(i)][size_t(i)], m[size_t(j)][size_t(j)]) * ((i + 2 * j) % 5) / 5.0));
  return m;
}

inline QStringList twentyItems() {
  QStringList items;
  for (int i = 1; i <= 20; ++i) items << QStringLiteral("W%1").arg(i, 2, 10, QLatin1Char('0'));
  return items;
}

}  // namespace vx
