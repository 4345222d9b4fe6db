/*
 * Builds the outline tree beside the grid from strings that each row yields for the current sort:
 * its case alone and then with its keyword; the keyword growing by up to five words leftward or
 * rightward; or a sort column's value paired with the keyword. BuildKwicOutline counts each
 * distinct string over all rows and hangs it under the nearest earlier node it extends. A child
 * covering exactly as many rows as its parent is merged into that parent, and siblings are then
 * ordered by count. RowsOutsideNode and KwicCaptionSummary reuse the same strings and rows to hide
 * the rows outside a node and to report the shares of values.
 */
#include "kwic/KwicOutline.h"

#include <QMap>
#include <algorithm>
#include <cmath>

#include "kwic/KwicTable.h"

namespace vx {
namespace {

// Spaces inside a multi-word keyword become no-break spaces, so the ordinary-space tests in
// parentOf treat it as one token.
constexpr QChar kNoBreakSpace(0x00A0);

// Runs of letters, in order.
QStringList wordsOf(const QString& text) {
  // Anything that is not a letter ends a word: "don't stop" gives "don", "t", "stop".
  QStringList words;
  QString current;
  for (const QChar c : text) {
    if (c.isLetter()) {
      current += c;
    } else if (!current.isEmpty()) {
      words << current;
      current.clear();
    }
  }
  if (!current.isEmpty()) words << current;
  return words;
}

QString reversed(const QString& text) {
  QString out = text;
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

QStringList OutlineStrings(const KwicTable& table, const KwicRow& row, int sortIndex) {
  QString keyword = row.keyword;
  keyword.replace(u' ', kNoBreakSpace);
  QStringList strings;
  switch (sortIndex) {
    case 0:
      // For example, case "C1" with keyword "car" yields "C1" and "C1 - car".
      strings << row.caseText << row.caseText + QStringLiteral(" - ") + keyword;
      break;
    case 1: {
      QString phrase = keyword.toLower();
      strings << phrase;
      const QStringList words = wordsOf(row.left.toLower());
      // Walks back from the word nearest the keyword. With left "the big red" and keyword "car",
      // this yields "car", "red car", "big red car", "the big red car".
      for (int i = int(words.size()) - 1, n = 0; i >= 0 && n < 5; --i, ++n) {
        phrase = words[i] + u' ' + phrase;
        strings << phrase;
      }
      break;
    }
    case 2: {
      QString phrase = keyword.toLower();
      strings << phrase;
      const QStringList words = wordsOf(row.right.toLower());
      // Grows forward instead: right "is red" yields "car", "car is", "car is red".
      for (int i = 0; i < int(words.size()) && i < 5; ++i) {
        phrase += u' ' + words[i];
        strings << phrase;
      }
      break;
    }
    default: {
      const int column = KwicSortColumn(table.layout, sortIndex);
      QString value;
      // Variable values start at column 4, so column 6 reads values[2]. The source column is
      // matched separately, and any other column leaves the value empty.
      if (column >= 4 && column - 4 < int(row.values.size()))
        value = row.values[column - 4];
      else if (column >= 0 && column == table.sourceColumnIndex())
        value = row.source;
      if (KwicSortKeywordFirst(table.layout, sortIndex))
        strings << keyword << keyword + QStringLiteral(" - ") + value;
      else
        strings << value << value + QStringLiteral(" - ") + keyword;
    }
  }
  return strings;
}

KwicOutline BuildKwicOutline(const KwicTable& table, int sortIndex, int targetColumn,
                             const QString& targetValue) {
  struct Count {
    int count = 0, target = 0;
  };
  QMap<QString, Count> counts;
  for (int r = 0; r < int(table.rows.size()); ++r) {
    const KwicRow& row = table.rows[size_t(r)];
    // A row counts toward the target only when targetColumn is above 0 and its cell equals
    // targetValue exactly.
    const bool target = targetColumn > 0 && table.cell(r, targetColumn) == targetValue;
    for (const QString& s : OutlineStrings(table, row, sortIndex)) {
      Count& c = counts[s];
      ++c.count;
      if (target) ++c.target;
    }
  }
  // QMap keys come out sorted, so every string comes after its own prefixes, for example "car"
  // before "car is".
  std::vector<QString> order(counts.keyBegin(), counts.keyEnd());
  // Phrases that share their last words come together.
  if (sortIndex == 1)
    std::stable_sort(order.begin(), order.end(),
                     [](const QString& a, const QString& b) { return reversed(a) < reversed(b); });

  KwicOutline outline;
  const auto parentOf = [&](const QString& s, int node) {
    // For the left-context sort, the parent's text must follow a space inside the child. For every
    // other sort, the child must start with the parent's text plus a space.
    return sortIndex == 1 ? s.contains(u' ' + outline.nodes[size_t(node)].text)
                          : s.startsWith(outline.nodes[size_t(node)].text + u' ');
  };
  int last = -1;
  for (const QString& s : order) {
    const Count c = counts.value(s);
    int parent = -1;
    // Climbs from the last placed node through its ancestors. The first one that fits becomes the
    // parent, so a string that leaves a branch attaches higher up or at the top.
    for (int n = last; n >= 0; n = outline.nodes[size_t(n)].parent)
      if (parentOf(s, n)) {
        parent = n;
        break;
      }
    // For example, "red car" with 3 rows under "car" with 3 rows renames that node to "red car"
    // rather than adding a child.
    if (parent >= 0 && outline.nodes[size_t(parent)].count == c.count) {
      // The same rows: the chain collapses into its longer text.
      OutlineNode& p = outline.nodes[size_t(parent)];
      p.text = s;
      p.targetCount = c.target;
      last = parent;
      continue;
    }
    OutlineNode node;
    node.text = s;
    node.count = c.count;
    node.targetCount = c.target;
    node.parent = parent;
    outline.nodes.push_back(node);
    last = int(outline.nodes.size()) - 1;
    if (parent >= 0)
      outline.nodes[size_t(parent)].children.push_back(last);
    else
      outline.top.push_back(last);
  }
  const auto byCount = [&outline](int a, int b) {
    return outline.nodes[size_t(a)].count > outline.nodes[size_t(b)].count;
  };
  // Nodes with more rows come first; the stable sort keeps string order among ties.
  std::stable_sort(outline.top.begin(), outline.top.end(), byCount);
  for (OutlineNode& n : outline.nodes)
    std::stable_sort(n.children.begin(), n.children.end(), byCount);
  return outline;
}

std::vector<int> RowsOutsideNode(const KwicTable& table, int sortIndex, const QString& nodeText) {
  std::vector<int> outside;
  // A row is outside when none of its strings equals nodeText exactly. A merged node keeps the
  // longer string, which its rows still yield.
  for (int r = 0; r < int(table.rows.size()); ++r)
    if (!OutlineStrings(table, table.rows[size_t(r)], sortIndex).contains(nodeText))
      outside.push_back(r);
  return outside;
}

QString KwicCaptionSummary(const KwicTable& table, const std::vector<int>& visibleRows) {
  if (visibleRows.empty()) return {};
  const double total = double(visibleRows.size());
  QStringList groups;
  for (int v = 0; v < table.variableCount(); ++v) {
    QStringList values;
    std::vector<int> counts;
    for (const int r : visibleRows) {
      // A row with fewer values than variables counts as an empty value.
      const QString value = table.rows[size_t(r)].values.value(v);
      const qsizetype at = values.indexOf(value);
      if (at >= 0) {
        ++counts[size_t(at)];
      } else {
        values << value;
        counts.push_back(1);
      }
    }
    QString group;
    // Values appear in first-seen order, rounded per value: rows a, a, b give "a = 67%   b = 33%".
    for (qsizetype i = 0; i < values.size(); ++i)
      group += values[i] + QStringLiteral(" = ") +
               QString::number(std::lround(100.0 * counts[size_t(i)] / total)) +
               QStringLiteral("%   ");
    groups << group;
  }
  return groups.join(QStringLiteral("        "));
}

}  // namespace vx
