/*
 * Names a cluster from its items and the text units they share, and lists the frequent item pairs
 * of a pair table. FindClusterName trims and splits the item list, asks the source for each item's
 * unit keys, and keeps only the units that hold two or more cluster items. It hands those units to
 * a Namer, which repeatedly picks the item most similar to the rest. When that item's closest
 * partner is similar enough, the Namer reads record texts through the source to find a short
 * phrase joining the two. One Namer serves one name, so its chosen items and read records carry
 * over from pick to pick.
 */
#include "cooccurrence/ClusterNaming.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <algorithm>

#include "cooccurrence/CooccurrenceMatrix.h"
#include "data/DataModule.h"
#include "engine/TW_Common_Interface.h"
#include "services/DocumentText.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

constexpr QChar kClusterNamingUnit(31);

// The work data of one name.
class Namer {
 public:
  // items_ are the sorted cluster items, units_ the cluster items of each shared unit, and keys_
  // the unit key at the same index.
  Namer(const ClusterNameSource& source, QStringList items, QStringList unitLines)
      : source_(source), items_(std::move(items)) {
    for (const QString& line : unitLines) {
      QStringList fields = line.split(u'\t');
      // The first tab field is the unit key; the rest are the cluster items that unit holds.
      keys_ << fields.takeFirst();
      units_.push_back(fields);
    }
  }
  // Counts the units that hold no chosen item yet; FindClusterName compares this count before and
  // after each pick.
  int uncovered() const {
    int n = 0;
    for (const QStringList& unit : units_)
      if (std::none_of(unit.begin(), unit.end(),
                       [&](const QString& item) { return chosen_.contains(item); }))
        ++n;
    return n;
  }
  QString chooseItem();

 private:
  QString joiningPhrase(const QString& a, const QString& b);
  bool searchRecord(const QString& key, const QString& a, const QString& b);

  const ClusterNameSource& source_;
  QStringList items_;
  QStringList keys_;
  std::vector<QStringList> units_;
  QSet<QString> chosen_;
  // Records already read; this is never cleared, so each record is searched at most once per
  // Namer, across all joiningPhrase calls.
  QSet<int> visited_;
  int recordsRead_ = 0;
  // Phrase counts of the current joiningPhrase call; largest_ is the highest of them.
  QHash<QString, int> candidates_;
  int largest_ = 0;
  QString found_;
};

// own[s] counts the units holding item s, and together[s*n+t] counts the units holding both s and
// t. Rows of chosen items stay zero. The similarity is Dice: own counts 4 and 6 with 3 shared
// units give 2*3/10 = 0.6.
QString Namer::chooseItem() {
  const int n = items_.size();
  std::vector<int> own(n, 0);
  std::vector<int> together(std::size_t(n) * n, 0);
  for (const QStringList& unit : units_) {
    std::vector<int> members;
    for (const QString& item : unit) {
      const int k = items_.indexOf(item);
      if (k >= 0) members.push_back(k);
    }
    for (int s : members) {
      ++own[s];
      if (chosen_.contains(items_[s])) continue;
      for (int t : members)
        if (t != s) ++together[std::size_t(s) * n + t];
    }
  }
  const auto similarity = [&](int s, int t) {
    const int sum = own[s] + own[t];
    return sum > 0 ? 2.0 * together[std::size_t(s) * n + t] / sum : 0.0;
  };
  // The central item has the highest summed similarity to all others; ties keep the earliest in
  // sorted order. With no shared units every sum is 0, so the first item wins.
  int central = 0;
  double best = -1;
  for (int s = 0; s < n; ++s) {
    double total = 0;
    for (int t = 0; t < n; ++t)
      if (t != s) total += similarity(s, t);
    if (total > best) {
      best = total;
      central = s;
    }
  }
  chosen_.insert(items_[central]);
  // The partner is the item most similar to the central one, first on ties. A joining phrase is
  // sought only above 0.3, and the partner is marked chosen only when a phrase is found.
  int partner = -1;
  double closest = -1;
  for (int t = 0; t < n; ++t)
    if (t != central && similarity(central, t) > closest) {
      closest = similarity(central, t);
      partner = t;
    }
  if (partner >= 0 && closest > 0.3) {
    const QString phrase = joiningPhrase(items_[central], items_[partner]);
    if (!phrase.isEmpty()) {
      chosen_.insert(items_[partner]);
      return phrase;
    }
  }
  return items_[central];
}

// Reads the records of the units holding both items until searchRecord settles on a phrase.
// Otherwise it takes the most counted phrase, ties to the smaller text, if it was seen more than
// four times and is shorter than both items plus 8. For items of 3 and 6 letters, that means under
// 17 characters.
QString Namer::joiningPhrase(const QString& a, const QString& b) {
  candidates_.clear();
  largest_ = 0;
  found_.clear();
  for (std::size_t k = 1; k < units_.size() && found_.isEmpty(); ++k)
    if (units_[k].contains(a) && units_[k].contains(b)) searchRecord(keys_[int(k)], a, b);
  // Tries the last unit too; if its record was already read, searchRecord returns at once.
  if (found_.isEmpty() && !units_.empty() && units_.back().contains(a) && units_.back().contains(b))
    searchRecord(keys_.back(), a, b);
  if (!found_.isEmpty()) return found_;
  QString top;
  int count = 0;
  for (auto it = candidates_.cbegin(); it != candidates_.cend(); ++it)
    if (it.value() > count || (it.value() == count && it.key() < top)) {
      count = it.value();
      top = it.key();
    }
  if (count > 4 && top.size() < a.size() + b.size() + 8) return top;
  return {};
}

bool Namer::searchRecord(const QString& key, const QString& a0, const QString& b0) {
  // The record number is the first dash field of the key "record-document-paragraph-sentence".
  const int record = key.section(u'-', 0, 0).toInt();
  if (visited_.contains(record)) return false;
  visited_.insert(record);
  ++recordsRead_;
  // Blanks around the text let an occurrence at its very start or end pass the letter-boundary
  // test.
  QString text = u' ' + (source_.recordText ? source_.recordText(record) : QString()) + u' ';
  QString a = a0, b = b0;
  if (!source_.caseSensitive) {
    text = text.toUpper();
    a = a.toUpper();
    b = b.toUpper();
  }
  for (qsizetype p = text.indexOf(a); p >= 0; p = text.indexOf(a, p + 1)) {
    const qsizetype end = p + a.size();
    // Skips an occurrence of a that is part of a longer word; b gets no such test.
    if ((p > 0 && text[p - 1].isLetter()) || (end < text.size() && text[end].isLetter())) continue;
    // b must start no more than its length plus 10 before a, and less than 10 after it. With a at
    // 20 and b of 6 letters, the search starts at 4 and a match at 30 or later is dropped.
    const qsizetype q = text.indexOf(b, std::max<qsizetype>(0, p - (b.size() + 10)));
    if (q < 0 || q >= p + 10) continue;
    const qsizetype from = std::min(p, q);
    const qsizetype to = std::max(end, q + b.size());
    // The candidate spans both items and whatever lies between them; it is in upper case when case
    // is ignored.
    const QString candidate = text.mid(from, to - from);
    const int count = ++candidates_[candidate];
    largest_ = std::max(largest_, count);
    // Stops early once a phrase has been seen 15 times, leads the counts, and more than two
    // records have been read.
    if (count >= 15 && count == largest_ && recordsRead_ > 2) {
      found_ = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

QChar OccurrenceUnitLetter(int occurrence) {
  switch (occurrence) {
    case kSameCase:
      return u'R';
    case kSameDocument:
      return u'D';
    case kSameParagraph:
      return u'P';
    default:
      return u'S';
  }
}

QString FindClusterName(const QString& clusterText, int occurrence,
                        const ClusterNameSource& source) {
  // A text with no separator left after trimming is one item and is its own name.
  QString text = clusterText;
  if (text.startsWith(kClusterNamingUnit)) text.remove(0, 1);
  if (text.endsWith(kClusterNamingUnit)) text.chop(1);
  if (!text.contains(kClusterNamingUnit)) return text;
  const QChar unit = OccurrenceUnitLetter(occurrence);
  QStringList items = text.split(kClusterNamingUnit);
  items.sort();
  QStringList lines;
  for (const QString& item : items)
    if (source.unitKeys)
      for (const QString& key : source.unitKeys(item, unit)) lines << key + u'\t' + item;
  // Sorting brings the lines of one unit together, with their items in sorted order.
  lines.sort();
  const auto keyOf = [&](int k) { return lines[k].section(u'\t', 0, 0); };
  QStringList unitLines;
  QString lastKey;
  for (int k = 0; k < lines.size(); ++k) {
    const QString key = keyOf(k);
    // A key kept here appears on a neighbouring line too, so its unit holds at least two cluster
    // items.
    const bool shared =
        (k > 0 && keyOf(k - 1) == key) || (k + 1 < lines.size() && keyOf(k + 1) == key);
    if (!shared) continue;  // a unit holding one cluster item
    if (unitLines.isEmpty() || key != lastKey) unitLines << key;
    unitLines.last() += u'\t' + lines[k].section(u'\t', 1);
    lastKey = key;
  }
  Namer namer(source, items, unitLines);
  // n is the number of shared units. A second name is added when more than 20% still hold no
  // chosen item, and a third when more than 40% do. With 10 units, 6 uncovered after the first
  // pick and 5 after the second give three names. With no shared units, only one name is taken.
  const int n = namer.uncovered();
  QStringList names{namer.chooseItem()};
  if (namer.uncovered() > 0.2 * n) {
    names << namer.chooseItem();
    if (namer.uncovered() > 0.4 * n) names << namer.chooseItem();
  }
  return names.join(QStringLiteral("; "));
}

ClusterNameSource EngineClusterNameSource(bool caseSensitive) {
  ClusterNameSource s;
  s.caseSensitive = caseSensitive;
  // Category locations come first; leftover locations are used only when the item has none.
  s.unitKeys = [](const QString& item, QChar unit) {
    TtwArrayOfExpressionLocation l =
        twCommon_ContentAnalysis_CategoryLocationOverall(item, QString(unit), 0);
    if (l.empty()) l = twCommon_ContentAnalysis_LeftoverLocationOverall(item, QString(unit), 0);
    QStringList keys;
    for (const TtwExpressionLocation& x : l)
      keys << QStringLiteral("%1-%2-%3-%4")
                  .arg(x.RecordNo)
                  .arg(x.DocumentNo)
                  .arg(x.ParagraphNo)
                  .arg(x.SentenceNo);
    return keys;
  };
  // Moves the data module to the record and reads the first chosen text variable through the field
  // interface; with no chosen variable the text is empty.
  s.recordText = [](int record) {
    const QStringList variables = programState().ChosenTextVariables;
    if (variables.isEmpty()) return QString();
    TDM& dm = DM();
    dm.GoToRecord(record);
    struct Fields : DocumentFieldSource {
      int fieldType(const QString& v) override { return DM().GetFieldType(v); }
      QString fieldAsString(const QString& v) override { return DM().GetFieldAsString(v); }
    } fields;
    return GetDocumentText(fields, variables.first());
  };
  return s;
}

// ---- Pairs ---------------------------------------------------------------------------------

std::vector<PairFrequency> PairFrequencies(const QStringList& names, const TCrossArray& table,
                                           int minimum) {
  std::vector<PairFrequency> out;
  const int n = names.size();
  // The table is indexed through PairIndex with 1-based items, so it needs at least n*n+1 cells; a
  // shorter table gives no pairs.
  if (table.size() < std::size_t(n) * n + 1) return out;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const TCrossArrayItem& cell = table[PairIndex(i, j, n)];
      if (cell.Count >= minimum)
        out.push_back({names[i - 1], names[j - 1], cell.Count, cell.Value});
    }
  // Highest count first; equal counts sort by the first name, then by the second.
  std::stable_sort(out.begin(), out.end(), [](const PairFrequency& x, const PairFrequency& y) {
    if (x.count != y.count) return x.count > y.count;
    if (x.first != y.first) return x.first < y.first;
    return x.second < y.second;
  });
  return out;
}

// Erases in place, so the remaining pairs keep their sorted order.
void RaisePairMinimum(std::vector<PairFrequency>& pairs, int minimum) {
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                             [minimum](const PairFrequency& p) { return p.count < minimum; }),
              pairs.end());
}

QString PairSimilarityTitle(int coefficientCode) {
  static const char* const titles[] = {"JACCARD",   "DICE",        "ADJUSTED PHI", "COSINE",
                                       "INCLUSION", "ASSOCIATION", "PMI"};
  // Codes outside 1..7 are clamped: 0 gives JACCARD and 9 gives PMI.
  return QCoreApplication::translate("TDendrogram", titles[std::clamp(coefficientCode, 1, 7) - 1]);
}

}  // namespace vx
