/*
 * Turns the co-occurrence pair table into the proximity plot's data. ProximityRows reads each
 * target's row of the upper-triangular table into a vector sorted by similarity.
 * BuildProximityPlot, SelectClosestItems and the table helpers all work from that vector and never
 * touch the table again. Strength, used for ordering, is the similarity scaled by 1000 and
 * rounded, so rows that differ only past the third decimal tie and then fall back to text order.
 */
#include "cooccurrence/Proximity.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

#include "services/Translate.h"

namespace vx {
namespace {

constexpr Translator trProximity{"Proximity"};

// Any count below 2, including 0, takes the singular form.
QString times(int n) {
  return n < 2 ? trProximity("%1 time").arg(n) : trProximity("%1 times").arg(n);
}

// Ties at three decimals: 0.4567 and 0.4571 both give 457.
int strengthOf(double similarity) { return int(std::lround(1000 * similarity)); }

}  // namespace

std::vector<ProximityRow> ProximityRows(const QStringList& items, const TCrossArray& table,
                                        const QStringList& targets) {
  const int n = int(items.size());
  std::vector<ProximityRow> rows;
  // The size check guards the table reads below; a smaller table gives no rows at all.
  if (table.size() < std::size_t(n) * n + 1) return rows;
  QHash<QString, int> position;
  // Positions are 1-based so that 0 from value() means "not an item"; a repeated name keeps its
  // last position.
  for (int i = 0; i < n; ++i) position.insert(items[i], i + 1);
  const QSet<QString> isTarget(targets.begin(), targets.end());
  // Either order of a pair maps to the stored upper-triangle cell, so cell(5, 2) reads the same
  // entry as cell(2, 5).
  const auto cell = [&](int i, int j) -> const TCrossArrayItem& {
    return i <= j ? table[PairIndex(i, j, n)] : table[PairIndex(j, i, n)];
  };
  for (const QString& target : targets) {
    const int p = position.value(target, 0);
    if (p == 0) continue;
    const int own = cell(p, p).Count;
    // Only the target's row: the pair (i, j) with i <= j is kept in the upper triangle.
    for (int k = 1; k <= n; ++k) {
      // Other targets are skipped, so a target never appears as an item of another target.
      if (k == p || isTarget.contains(items[k - 1])) continue;
      const TCrossArrayItem& c = cell(p, k);
      // Written as !(> 0) so that zero, negative and NaN similarities are all dropped.
      if (!(c.Value > 0)) continue;
      // Counts come from the diagonal. A target seen 10 times and an item seen 6 times, together 4
      // times, give itemAlone 6 - 4 = 2 and targetAlone 10 - 4 = 6.
      rows.push_back({target, items[k - 1], c.Count, cell(k, k).Count - c.Count, own - c.Count,
                      double(c.Value)});
    }
  }
  // Stable, so equal similarities keep target order and then item order.
  std::stable_sort(rows.begin(), rows.end(), [](const ProximityRow& a, const ProximityRow& b) {
    return a.similarity > b.similarity;
  });
  return rows;
}

QString ProximityCoefficientHeading(bool caseMode, bool secondOrder, int coefficientIndex,
                                    const QString& coefficientText) {
  if (caseMode || secondOrder || coefficientIndex == 3) return QStringLiteral("Cosine");
  QString s = coefficientText;
  // Cuts at the apostrophe first, then at the blank: "Abc's index" becomes "Abc".
  const qsizetype apostrophe = s.indexOf(u'\'');
  if (apostrophe >= 0) s.truncate(apostrophe);
  const qsizetype blank = s.indexOf(u' ');
  if (blank >= 0) s.truncate(blank);
  return s;
}

bool ProximityCountsHidden(bool caseMode, bool secondOrder, int coefficientIndex) {
  return caseMode || secondOrder || coefficientIndex == 3;
}

QString ProximityStrength(double similarity) {
  // 0.3 gives 15 bullets and 1.0 gives 50; a negative similarity gives an empty string.
  return QString(qMax(0, int(std::lround(similarity * 50))), QChar(0x2022));
}

QString ProximitySentence(const ProximityRow& row) {
  const QString item = row.item.toUpper(), target = row.target.toUpper();
  return QString(QChar(0xA0)) + trProximity(
                                    "%1 appears along with %2 %3, and without it %4.  "
                                    "%5 appears without %6 %7.")
                                    .arg(item, target, times(row.together), times(row.itemAlone),
                                         target, item, times(row.targetAlone));
}

ProximityPlot BuildProximityPlot(const std::vector<ProximityRow>& rows, const QStringList& targets,
                                 const QStringList& checkedItems, bool alphabetical, bool dual) {
  ProximityPlot plot;
  const QSet<QString> isTarget(targets.begin(), targets.end());
  std::vector<std::pair<QString, int>> chosen;
  for (const QString& item : checkedItems) {
    if (isTarget.contains(item)) continue;
    int strength = 0;
    // An item's strength is its best over all targets, so it ranks by its closest target. An item
    // with no row keeps strength 0 and is still plotted, with zero bars.
    for (const ProximityRow& r : rows)
      if (r.item == item) {
        strength = std::max(strength, strengthOf(r.similarity));
        plot.largest = std::max(plot.largest, r.similarity);
      }
    chosen.emplace_back(item, strength);
  }
  std::stable_sort(chosen.begin(), chosen.end(), [alphabetical](const auto& a, const auto& b) {
    if (alphabetical) return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    if (a.second != b.second) return a.second > b.second;
    return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
  });
  for (const auto& c : chosen) plot.items << c.first;
  for (int t = 0; t < targets.size(); ++t) {
    std::vector<double> values;
    values.reserve(plot.items.size());
    for (const QString& item : plot.items) {
      double v = 0;
      for (const ProximityRow& r : rows)
        if (r.target == targets[t] && r.item == item) {
          v = r.similarity;
          break;
        }
      // In dual mode the first target's values are negated, so its bars extend to the other side
      // of zero from the second target's.
      values.push_back(dual && t == 0 ? -v : v);
    }
    plot.values.push_back(std::move(values));
  }
  return plot;
}

QStringList SelectClosestItems(const std::vector<ProximityRow>& rows, const QStringList& targets,
                               int count, bool acrossAllTargets) {
  QStringList checked;
  if (targets.isEmpty()) return checked;
  struct Pair {
    int target;
    QString item;
    int strength;
  };
  std::vector<Pair> pairs;
  for (const ProximityRow& r : rows) {
    const int t = int(targets.indexOf(r.target));
    if (t >= 0) pairs.push_back({t, r.item, strengthOf(r.similarity)});
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
    if (a.strength != b.strength) return a.strength > b.strength;
    return QString::compare(a.item, b.item, Qt::CaseSensitive) < 0;
  });
  const QSet<QString> isTarget(targets.begin(), targets.end());
  QSet<QString> taken;
  // visits counts every pair a target reaches, taken or not. An item already taken through another
  // target still uses up one of this target's slots.
  std::vector<int> visits(targets.size(), 0);
  int selected = 0;
  for (const Pair& p : pairs) {
    ++visits[p.target];
    if (!taken.contains(p.item) && !isTarget.contains(p.item) && visits[p.target] <= count) {
      taken.insert(p.item);
      checked << p.item;
      ++selected;
    }
    // With count 2 per target, targets A and B, and pairs (A,x), (B,x), (A,y), (B,z) in strength
    // order: A takes x and y, B's first visit finds x taken, and z is B's second. The loop stops
    // once both targets have 2 visits, giving x, y, z.
    if (acrossAllTargets) {
      if (selected >= count) break;
    } else if (std::all_of(visits.begin(), visits.end(), [count](int v) { return v >= count; })) {
      break;
    }
  }
  return checked;
}

// A range of 0.3 falls between 0.2 and 0.5, giving 0.05.
double ProximityAxisStep(double range) {
  if (range < 0.1) return 0.01;
  if (range < 0.2) return 0.02;
  if (range >= 0.5) return 0.1;
  return 0.05;
}

}  // namespace vx
