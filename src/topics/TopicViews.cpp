/*
 * Turns topic-model files and run state into what the topic window shows. Hit lines are marked by
 * scanning an upper-cased, letters-only copy whose positions match the padded line. A
 * tab-separated correlation table, stored transposed, feeds the map's similarity exponent,
 * scaling, link list and closest-topic table. Result tables are reordered by a band key built from
 * each word's strongest topic, and series helpers give topic counts and tab-separated statistics
 * lines. Most functions depend only on their arguments, but SeriesStatisticsLine reads the shared
 * run state and NextSeriesBatchName keeps a counter across calls.
 */
#include "topics/TopicViews.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <map>

#include "cooccurrence/Mds.h"
#include "topics/Enrichment.h"
#include "topics/TopicFiles.h"
#include "topics/TopicRun.h"

namespace vx {
namespace {

// StripHitMarks removes exactly these four strings, so a change here changes what both functions
// produce.
const QString kItemOpen = QStringLiteral("<B><FONT bgColor=\"#FFFF00\">");
const QString kItemClose = QStringLiteral("</FONT></B>");
const QString kKeyOpen = QStringLiteral("<FONT bgColor=\"#8FFF80\">");
const QString kKeyClose = QStringLiteral("</FONT>");

// std::nearbyint uses the current rounding mode, which by default rounds halves to even: 2.5 gives
// 2 and 3.5 gives 4.
int topicViewsRoundEven(double v) { return int(std::nearbyint(v)); }

// Upper case, every character that is no letter a blank; same length as the text.
QString letterCopy(const QString& text) {
  // One character per position lets an index found in the copy address the same characters in the
  // original, and blanking digits and punctuation makes them word boundaries.
  QString copy(text.size(), u' ');
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i].isLetter()) copy[i] = text[i].toUpper();
  return copy;
}

QStringList readLines(const QString& fileName) {
  QString text = ReadUtf8File(fileName);
  QStringList lines = text.split(QStringLiteral("\n"));
  for (QString& l : lines)
    if (l.endsWith(u'\r')) l.chop(1);
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

// ---- Hit lines and cloud -------------------------------------------------------------

QString HighlightHitLine(const QString& line, const QString& keyword,
                         const QStringList& topicKeywords) {
  // The padding lets a word at the start or end of the line match a probe that needs a blank on
  // both sides.
  const QString padded = u' ' + line + u' ';
  const QString copy = letterCopy(padded);
  struct Range {
    qsizetype from, to;  // [from, to)
    bool item;
  };
  std::vector<Range> ranges;
  const auto overlaps = [&](qsizetype from, qsizetype to) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const Range& r) { return from < r.to && r.from < to; });
  };
  const auto mark = [&](const QString& word, bool item) {
    // The word goes through the same letter copy, so "e-mail" becomes "E MAIL" and matches
    // "e-mail", "e mail" or "e.mail" in the line.
    const QString key = letterCopy(word).trimmed();
    // A word without letters would give a probe of blanks only, so it is skipped.
    if (key.isEmpty()) return;
    const QString probe = u' ' + key + u' ';
    // The next search starts on the closing blank of this match, so in " A A " the key A is found
    // at 0 and again at 2, where the blank is shared.
    for (qsizetype p = copy.indexOf(probe); p >= 0; p = copy.indexOf(probe, p + key.size() + 1)) {
      const qsizetype from = p + 1, to = p + 1 + key.size();
      // A keyword inside the hit itself stays unmarked.
      if (!item && overlaps(from, to)) continue;
      ranges.push_back({from, to, item});
    }
  };
  // The hit keyword goes first so the overlap test can drop topic keywords inside it; hit ranges
  // themselves are never dropped.
  mark(keyword, true);
  for (const QString& k : topicKeywords) mark(k, false);
  std::sort(ranges.begin(), ranges.end(),
            [](const Range& a, const Range& b) { return a.from < b.from; });
  QString out;
  qsizetype at = 0;
  for (const Range& r : ranges) {
    // Topic keyword ranges may overlap each other; after sorting by start, a range beginning
    // inside one already written is left out.
    if (r.from < at) continue;
    out += padded.mid(at, r.from - at);
    out += (r.item ? kItemOpen : kKeyOpen) + padded.mid(r.from, r.to - r.from) +
           (r.item ? kItemClose : kKeyClose);
    at = r.to;
  }
  out += padded.mid(at);
  // Trimming removes the padding again, together with any blanks the line itself began or ended
  // with.
  return out.trimmed();
}

QString StripHitMarks(const QString& html) {
  QString text = html;
  for (const QString& m : {kItemOpen, kItemClose, kKeyOpen, kKeyClose}) text.remove(m);
  return text;
}

ScoredList TopicCloudItems(const QString& noCell) {
  ScoredList items;
  // Each blank-separated token goes to toInt, so a token that is no number asks for topic 0.
  for (const QString& token : noCell.split(u' ', Qt::SkipEmptyParts)) {
    int taken = 0;
    for (const ScoredItem& w : TopicCloudWords(token.toInt())) {
      // Taking stops at the first word whose score is not positive, even if positive ones follow,
      // or after 50 words; words shared by two topics appear twice.
      if (w.score <= 0 || taken >= 50) break;
      items.append(w);
      ++taken;
    }
  }
  return items;
}

// ---- Topic map -----------------------------------------------------------------------

TopicCorrelations LoadTopicCorrelations(const QString& corFile, const QString& nameFile) {
  const QStringList lines = readLines(corFile);
  TopicCorrelations c;
  if (lines.isEmpty()) return c;
  // The header has one label column before the n topic columns; missing header fields give empty
  // names.
  const int n = int(lines.size()) - 1;
  const QStringList header = lines[0].split(u'\t');
  for (int j = 1; j <= n; ++j) c.names << header.value(j);
  c.r.assign(size_t(n), std::vector<float>(size_t(n), 0.f));
  for (int i = 1; i <= n; ++i) {
    const QStringList fields = lines[i].split(u'\t');
    for (int j = 1; j <= n; ++j)
      c.r[size_t(j - 1)][size_t(i - 1)] = float(ReadNumberAnySep(fields.value(j)));
  }
  if (QFile::exists(nameFile)) {
    for (const QString& line : readLines(nameFile)) {
      bool ok = false;
      const int m = line.section(u'\t', 0, 0).toInt(&ok);
      // Numbers outside 1..n or not numeric are ignored, and a later line for the same number
      // overrides an earlier one.
      if (ok && m >= 1 && m <= n) c.names[m - 1] = line.section(u'\t', 1, 1);
    }
  }
  return c;
}

double MapExponent(double a) {
  // The thresholds are exclusive: 0.75 gives 1, 0.55 gives 0.5, exactly 0.2 gives 0.15.
  if (a > 0.7) return 1;
  for (double step : {0.6, 0.5, 0.4, 0.3, 0.2})
    if (a > step) return step;
  return 0.15;
}

double StrongestCorrelation(const TopicCorrelations& c, int* positivePairs) {
  double best = 0;
  int positive = 0;
  // Only pairs above the diagonal are read; as best starts at 0, a matrix without a positive pair
  // gives 0.
  for (int i = 0; i < c.count(); ++i)
    for (int j = i + 1; j < c.count(); ++j) {
      const double v = c.r[size_t(i)][size_t(j)];
      best = std::max(best, v);
      if (v > 0) ++positive;
    }
  if (positivePairs) *positivePairs = positive;
  return best;
}

MdsLimits TopicMdsLimits(int topics) {
  return topics >= 200 ? MdsLimits{0.0001, 250} : MdsLimits{0.000001, 500};
}

std::vector<std::pair<double, double>> ComputeTopicMap(const TopicCorrelations& c) {
  const int n = c.count();
  const double e = MapExponent(StrongestCorrelation(c));
  SquareMatrix s;
  s.resize(n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const double v = c.r[size_t(i - 1)][size_t(j - 1)];
      // Negative correlations become 0 and the others are raised to the exponent, which is below 1
      // when the strongest correlation is weak: with e = 0.5, r = 0.25 becomes 0.5.
      s(i, j) = i == j ? v : v < 0 ? 0 : std::pow(v, e);
    }
  TMDS mds;
  mds.ScaleValue = 20;
  mds.UseClassicalStart = true;
  const MdsLimits limits = TopicMdsLimits(n);
  mds.Execute(s, true, 2, limits.tolerance, limits.iterations);
  std::vector<std::pair<double, double>> map;
  if (mds.Coordinates.empty()) return map;
  // SquareMatrix and Coordinates are 1-based; coordinate columns 1 and 2 of row i become entry i -
  // 1 of the map.
  for (int i = 1; i <= n; ++i) map.emplace_back(mds.Coordinates.at(i, 1), mds.Coordinates.at(i, 2));
  return map;
}

std::pair<double, double> RotatePoint(double x, double y, int degrees) {
  // The divisor is degrees per radian; 90 degrees takes (1, 0) to (0, -1).
  const double a = degrees / 57.29577951308232;
  return {std::cos(a) * x + std::sin(a) * y, std::cos(a) * y - std::sin(a) * x};
}

double BubbleSize(const QString& statsText, int field, int topic) {
  const QStringList lines = statsText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  double largest = 0, value = 0;
  bool found = false;
  // The first line holds captions; every data row counts towards the largest value, not only the
  // topic's row.
  for (int l = 1; l < lines.size(); ++l) {
    const QStringList f = lines[l].split(u'\t');
    const double v = ReadNumberAnySep(f.value(field - 1).trimmed());
    largest = std::max(largest, v);
    // A topic listed twice takes its later row.
    if (f.value(0).trimmed() == QString::number(topic)) {
      value = v;
      found = true;
    }
  }
  if (!found) return 0;
  // Nothing to compare with: every bubble gets the smallest size.
  if (!(largest > 0)) return 0.1;
  // A value of 5 with a largest of 10 gives 1.5; the largest topic gets 3.
  return value / largest * 3;
}

std::vector<std::pair<QString, int>> BubbleStatistics(const QString& statsText, bool nmf) {
  std::vector<std::pair<QString, int>> items;
  const QStringList header = statsText.section(QStringLiteral("\r\n"), 0, 0).split(u'\t');
  for (int field = 2; field <= 5; ++field) {
    // Fields 2 to 5 are 1-based; a missing or empty caption gives no entry.
    if (field == 3 && nmf) continue;
    const QString caption = header.value(field - 1);
    if (!caption.isEmpty()) items.emplace_back(caption, field);
  }
  return items;
}

std::vector<TopicLink> TopicLinkList(const TopicCorrelations& c) {
  std::vector<std::pair<QString, TopicLink>> keyed;
  for (int i = 0; i < c.count(); ++i)
    for (int j = i + 1; j < c.count(); ++j) {
      // Weights are ten-thousandths rounded half to even; pairs rounding to 0 or below get no
      // link.
      const int w = topicViewsRoundEven(10000 * double(c.r[size_t(i)][size_t(j)]));
      if (w > 0) keyed.push_back({QString::number(i) + u'\t' + QString::number(j), {i, j, w}});
    }
  // Equal weights order by the text key compared as strings, so pair (10, 11) comes before (2, 3).
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return a.second.weight != b.second.weight ? a.second.weight > b.second.weight
                                              : a.first < b.first;
  });
  std::vector<TopicLink> links;
  for (const auto& k : keyed) links.push_back(k.second);
  return links;
}

int LinksDrawn(int position, int count) {
  // The position is clamped to 0..count-1 and one is added: with 5 links, position 0 draws 1 and
  // position 9 draws all 5.
  return count <= 0 ? 0 : std::min(std::max(0, position), count - 1) + 1;
}

std::vector<ClosestTopic> ClosestTopics(const TopicCorrelations& c, int selected, bool all) {
  std::vector<ClosestTopic> rows;
  if (selected < 1 || selected > c.count()) return rows;
  const int s = selected - 1;
  ScoredList entries;
  for (int j = 0; j < c.count(); ++j) {
    if (j == s) continue;
    // Without `all`, only topics whose rounded value is at least one ten-thousandth are listed;
    // with it, negative ones too.
    const int g = topicViewsRoundEven(10000 * double(c.r[size_t(s)][size_t(j)]));
    // Name and 1-based number travel together in the sort text and are split apart again below.
    if (all || g >= 1) entries.append({c.names[j] + u'\t' + QString::number(j + 1), g});
  }
  SortByScoreThenText(entries);
  for (const ScoredItem& e : entries)
    rows.push_back({e.text.section(u'\t', 1, 1).toInt(), e.text.section(u'\t', 0, 0),
                    FixedNumber(e.score / 10000.0, 3)});
  return rows;
}

// ---- Detailed results ----------------------------------------------------------------

int BandKey(const std::vector<double>& weights) {
  double best = -1.0;
  int u = 0;
  // The strict test keeps the first topic on ties; an empty vector leaves u at 0 and best at -1,
  // giving 2000.
  for (size_t t = 0; t < weights.size(); ++t)
    if (weights[t] > best) {
      best = weights[t];
      u = int(t) + 1;
    }
  // Ascending keys group words by dominant topic, stronger weights first: {0.2, 0.7} gives 1000 -
  // 700 + 20000 = 20300, ahead of {0.1, 0.6} at 20400.
  return topicViewsRoundEven(1000 - 1000 * best + 10000.0 * u);
}

TopicResults LoadTopicResults(const QString& fileName, bool factors) {
  const QStringList lines = readLines(fileName);
  TopicResults r;
  if (lines.isEmpty()) return r;
  const QStringList names = lines[0].split(u'\t');
  // Factor files hold two trailing fields per line instead of one, so two header fields are not
  // words.
  const int n = std::max<int>(0, int(names.size()) - (factors ? 2 : 1));
  r.topics = int(lines.size()) - 1;
  std::vector<std::vector<double>> w(size_t(n), std::vector<double>(size_t(r.topics), 0.0));
  double total = 0;
  for (int t = 1; t <= r.topics; ++t) {
    const QStringList f = lines[t].split(u'\t');
    for (int j = 0; j < n; ++j) w[size_t(j)][size_t(t - 1)] = ReadNumberAnySep(f.value(j));
    if (factors && f.size() >= 2) {
      const QString eigen = f[f.size() - 2];
      // Shares become percent and add up: 0.4 then 0.25 give a running total of 40 and 65.
      const double share = ReadNumberAnySep(f.last()) * 100;
      total += share;
      r.summary.push_back(
          {QString::number(t), eigen, FixedNumber(share, 2) + u'%', FixedNumber(total, 2) + u'%'});
      r.eigenvalues.push_back(ReadNumberAnySep(eigen));
    }
  }
  std::vector<int> order(static_cast<size_t>(n)), keys(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    order[size_t(j)] = j;
    keys[size_t(j)] = BandKey(w[size_t(j)]);
  }
  // Stable sorting keeps file order among words with equal keys.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
  for (int j : order) {
    r.words << names[j];
    r.weights.push_back(w[size_t(j)]);
    r.keys.push_back(keys[size_t(j)]);
  }
  return r;
}

int MaxTopWords(int wordCount) { return std::min(30, std::max(0, wordCount)); }

std::vector<QStringList> TopWordRows(const TopicResults& r, int n, bool withWeights) {
  std::vector<QStringList> rows;
  for (int t = 0; t < r.topics; ++t) {
    ScoredList words;
    for (int j = 0; j < r.words.size(); ++j)
      words.append({r.words[j], topicViewsRoundEven(10000 * r.weights[size_t(j)][size_t(t)])});
    SortByScoreThenText(words);
    QStringList row{QStringLiteral("Topic ") + QString::number(t + 1)};
    for (int i = 0; i < n && i < words.size(); ++i)
      row << (withWeights ? words[i].text + QStringLiteral(" (") +
                                FixedNumber(words[i].score / 10000.0, 4) + u')'
                          : words[i].text);
    rows.push_back(row);
  }
  return rows;
}

QString TopWordsPlainText(const std::vector<QStringList>& rows) {
  QString text;
  for (const QStringList& row : rows) {
    // The topic caption in column 0 is skipped; any " (weight)" parts are lowered with the words.
    for (int c = 1; c < row.size(); ++c) text += row[c] + u' ';
    text += QStringLiteral("\r\n");
  }
  return text.toLower();
}

double HeatMaximum(const std::vector<std::vector<double>>& values) {
  // An empty table gives 0; with the diagonal 1 left out, {1, -0.6, 0.3, -9} gives 0.6.
  double largest = 0;
  for (const auto& row : values)
    for (double v : row)
      // -9 marks an undefined correlation, not a strong one.
      if (v < 1 && v > -1.5) largest = std::max(largest, std::abs(v));
  return largest;
}

QColor HeatColor(double v, double heatMax) {
  if (v == 0 || v >= 1 || v <= -1.5 || !(heatMax > 0)) return {};
  // v = 0.3 against a maximum of 0.6 gives 127.5, rounded to 128, so the cell is (127, 255, 127);
  // negative values get red tones.
  const int h = std::clamp(topicViewsRoundEven(std::abs(v) / heatMax * 255), 0, 255);
  return v < 0 ? QColor(255, 255 - h, 255 - h) : QColor(255 - h, 255, 255 - h);
}

// ---- Series of topic models ----------------------------------------------------------

std::vector<int> SeriesSequence(int minTopics, int maxTopics, int step) {
  std::vector<int> sequence;
  // Steps below 1 become 1 and a Max below Min is raised to Min, so the loop reaches Max.
  step = std::max(1, step);
  maxTopics = std::max(minTopics, maxTopics);
  // The last step is cut at Max: 5 to 12 by 3 gives 5, 8, 11, 12.
  for (int k = minTopics;; k = std::min(k + step, maxTopics)) {
    sequence.push_back(k);
    if (k == maxTopics) break;
  }
  return sequence;
}

int SeriesReplications(bool nmf, bool randomSeed, int replications) {
  // A replication count below 1 still gives one run.
  return nmf && randomSeed ? std::max(1, replications) : 1;
}

QString SeriesStatisticsHeader(bool nmf) {
  // The Seed column appears only for NMF, matching the extra field SeriesStatisticsLine writes.
  return QStringLiteral("NbTopics\tRun\t") + (nmf ? QStringLiteral("Seed\t") : QString()) +
         QStringLiteral("Coh R\tCoh Q\tCoh NPMI\tDiffwords\tRatio R\tRatio Q\tRatio NPMI");
}

QString SeriesStatisticsLine(int topics, int run, bool nmf, const QString& seed, bool ran) {
  // The shared run state must already hold this model's results.
  const TopicRunState& st = topicRunState();
  QStringList f{QString::number(topics), QString::number(run)};
  if (nmf) f << seed;
  if (ran) {
    // Diversity is distinct top words over slots, 45 of 60 giving 0.75, and 0 without slots.
    const double diversity = st.TopWordSlots ? double(st.DistinctTopWords) / st.TopWordSlots : 0;
    f << FixedNumber(st.CoherenceR, 3) << FixedNumber(st.CoherenceQ, 3)
      << FixedNumber(st.CoherenceNPMI, 3) << FixedNumber(diversity, 2)
      << FixedNumber(st.AdjustedR, 3) << FixedNumber(st.AdjustedQ, 3)
      << FixedNumber(st.AdjustedNPMI, 3);
  } else {
    // Seven empty fields keep the line as wide as the header.
    for (int i = 0; i < 7; ++i) f << QString();
  }
  return f.join(u'\t');
}

QString NextSeriesBatchName() {
  // The counter lasts the whole program run; the first call gives #1.
  static int batch = 0;
  return QStringLiteral("Topic modeling batch #") + QString::number(++batch);
}

}  // namespace vx
