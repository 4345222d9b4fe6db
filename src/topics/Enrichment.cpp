/*
 * Enriches a finished topic run on the shared topic grid. EnrichTopics drives the steps: it resets
 * the shared TopicEnrichmentState and, when enabled, loads the topic vectors and phrase lists and
 * appends the best phrases to each KEYWORDS cell. It then names each topic from those phrases or
 * keywords, calls the frequency hook and snapshots the statistics columns. Finally it correlates
 * the topics, writes topics.cor, and fills RELATED TOPICS and ORDER through TCoocMatrix. The
 * phrase lists are tab-separated text lines, read field by field with 1-based field numbers.
 */
#include "topics/Enrichment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "frequencies/ExtractionSettings.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "topics/CoocMatrix.h"
#include "topics/Suggestions.h"
#include "topics/TopicFiles.h"
#include "topics/TopicModeling.h"
#include "topics/TopicRun.h"

namespace vx {
namespace {

const QString kNo = QStringLiteral("NO");
const QString kTopic = QStringLiteral("TOPIC");
const QString kKeywords = QStringLiteral("KEYWORDS");

// nearbyint follows the current rounding mode, which by default rounds halves to even: 2.5 gives
// 2.
int roundEven(double v) { return int(std::nearbyint(v)); }

// Fields are counted from 1; a missing field gives an empty string.
QString field(const QString& line, int n) { return line.section(QLatin1Char('\t'), n - 1, n - 1); }

double fieldNumber(const QString& line, int n, double fallback) {
  bool ok = false;
  const double v = ReadNumberAnySep(field(line, n).trimmed(), &ok);
  return ok ? v : fallback;
}

// Takes the first space-separated token of a NO cell; toInt gives 0 when it is not a number.
int topicNumber(const QString& noCell) {
  return noCell.trimmed().section(QLatin1Char(' '), 0, 0).toInt();
}

QString oneLine(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("; "));
  text.replace(QLatin1Char('\n'), QStringLiteral("; "));
  text.replace(QLatin1Char('\r'), QStringLiteral("; "));
  return text;
}

// Picks NMF.OUT after an NMF run and FACTORS.OUT otherwise, with no fallback between them.
QString modelFile() {
  return QDir(TopicWorkFolder())
      .filePath(topicRunState().IsNmfRun ? QStringLiteral("NMF.OUT")
                                         : QStringLiteral("FACTORS.OUT"));
}

// Shown at most every half second.
class HalfSecond {
 public:
  HalfSecond() { timer_.start(); }
  // The first true comes 500 ms after construction, not on the first call.
  bool due() {
    if (timer_.elapsed() < 500) return false;
    timer_.restart();
    return true;
  }

 private:
  QElapsedTimer timer_;
};

bool isControlOrBlank(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

// Strips whitespace and control characters at both ends, which also removes a leading CR LF left
// when the first line of a name stayed empty.
QString trimmedName(const QString& text) {
  qsizetype a = 0, b = text.size();
  while (a < b && isControlOrBlank(text[a])) ++a;
  while (b > a && isControlOrBlank(text[b - 1])) --b;
  return text.mid(a, b - a);
}

struct NamingStage {
  int stage = 0;
};

}  // namespace

TopicEnrichmentState& topicEnrichment() {
  static TopicEnrichmentState state;
  return state;
}

int MaxTopicPhrases(int nbTopics, bool exhaustive) {
  // Example: 20 topics give 1800 phrases, or 6800 when exhaustive.
  return nbTopics * 15 + 1500 + (exhaustive ? 5000 : 0);
}

// Levels 0 to 3 give 0.75, 0.815, 0.88 and 0.945.
double TopicConfidenceFor(int level) { return 0.75 + 0.065 * level; }

QStringList SplitKeywords(const QString& cell) {
  return cell.split(QStringLiteral("; "), Qt::SkipEmptyParts);
}

int MinWordRank(const QString& phrase, const QStringList& keywords) {
  // Returns the lowest index among the first 10 keywords that equals, ignoring case, any word of
  // the phrase; 10 means no match. The inner loop only tries indexes below the best found so far.
  int best = 10;
  const int limit = std::min<int>(10, int(keywords.size()));
  for (const QString& word : phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    for (int i = 0; i < limit && i < best; ++i)
      if (keywords[i].compare(word, Qt::CaseInsensitive) == 0) best = i;
  return best;
}

bool StemMatch(const QString& a, const QString& b) {
  const bool aShorter = a.size() <= b.size();
  const QString& s = aShorter ? a : b;
  const QString& t = aShorter ? b : a;
  // The shorter word is cut by 1 letter up to 5 letters, by 2 at 6 or 7, and by 3 beyond. For
  // example "runner" becomes "runn", which "running" starts with. A one-letter word gives an empty
  // stem and never matches.
  const int cut = s.size() > 7 ? 3 : s.size() > 5 ? 2 : 1;
  const QString stem = s.left(std::max<qsizetype>(0, s.size() - cut));
  return !stem.isEmpty() && t.startsWith(stem);
}

bool NoWordOverlap(const QString& x, const QString& name) {
  // Any overlap counts: x inside name as a substring, or x stem-matching one word of name.
  if (name.contains(x)) return false;
  for (const QString& w : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    if (StemMatch(w, x)) return false;
  return true;
}

void LoadTopicVectors() {
  TopicEnrichmentState& st = topicEnrichment();
  // The embedding object is created once and reused; on later calls it is cleared before loading.
  if (!st.TopicEmbedding)
    st.TopicEmbedding = std::make_unique<TWordEmbedding>();
  else
    st.TopicEmbedding->Clear(false);
  const QDir work(TopicWorkFolder());
  const QString nmf = work.filePath(QStringLiteral("NMF.OUT"));
  const QString factors = work.filePath(QStringLiteral("FACTORS.OUT"));
  // NMF.OUT is used only after an NMF run and when it exists. Otherwise FACTORS.OUT is used if
  // present, and with neither file the embedding stays empty.
  if (topicRunState().IsNmfRun && QFileInfo::exists(nmf))
    st.TopicEmbedding->LoadTopicModel(nmf);
  else if (QFileInfo::exists(factors))
    st.TopicEmbedding->LoadTopicModel(factors);
}

ScoredList TopicCloudWords(int topic) {
  ScoredList list;
  const TWordEmbedding* e = topicEnrichment().TopicEmbedding.get();
  // Topic numbers are 1-based columns; a missing model or an out-of-range topic gives an empty
  // list.
  if (!e || topic < 1 || topic > e->NbCols) return list;
  for (int w = 0; w < e->NbRows && w < e->WordList.size(); ++w) {
    // Example: a loading of 0.01234 weighs 123. A loading of 0.00005 or less rounds to 0 and is
    // dropped.
    const int weight = roundEven(10000 * e->at(w, topic - 1));
    if (weight > 0) list.append({e->WordList[w], weight});
  }
  SortByScoreThenText(list);
  while (list.size() > 50) list.removeLast();
  return list;
}

void AppendPhrasesToKeywords() {
  TopicEnrichmentState& st = topicEnrichment();
  TopicGrid& g = topicRunState().Grid;
  // Only rows that existed when the enrichment started are touched.
  const int rows = std::min(st.TopicGridRows, g.rowCount());
  for (int r = 0; r < rows; ++r) {
    const QString no = field(g.cell(r, kNo).trimmed(), 1);
    QStringList entries;
    // TPList is sorted before this call in EnrichTopics, so phrases are taken in that order.
    for (const ScoredItem& item : st.TPList)
      if (field(item.text, 1) == no && fieldNumber(item.text, 2, -1) >= st.TopicConfidence)
        entries << field(item.text, 4);
    // With fewer than 5 confident phrases, phrases scoring up to 0.1 below the threshold top the
    // list up to 5. With a threshold of 0.85, scores from 0.75 to just under 0.85 qualify.
    if (entries.size() < 5)
      for (const ScoredItem& item : st.TPList) {
        if (entries.size() >= 5) break;
        if (field(item.text, 1) != no) continue;
        const double score = fieldNumber(item.text, 2, -1);
        if (score >= st.TopicConfidence - 0.1 && score < st.TopicConfidence)
          entries << field(item.text, 4);
      }
    // Only the first multi-word phrase gets two tabs, which become two line breaks below, so it
    // starts a new paragraph in the cell.
    for (QString& e : entries)
      if (e.contains(QLatin1Char(' '))) {
        e.prepend(QStringLiteral("\t\t"));
        break;
      }
    QString text;
    for (const QString& e : entries) text += e + QStringLiteral("; ");
    text.replace(QLatin1Char('\t'), QLatin1Char('\n'));
    // The phrases, each followed by "; ", are appended directly to the existing keywords.
    g.setCell(r, kKeywords, g.cell(r, kKeywords) + text);
  }
}

void NameTopics() {
  TopicEnrichmentState& st = topicEnrichment();
  TopicGrid& g = topicRunState().Grid;
  const int rows = std::min(st.TopicGridRows, g.rowCount());
  const QString crlf = QStringLiteral("\r\n");
  int stage = 0, r = 0;
  try {
    for (r = 0; r < rows; ++r) {
      stage = 1;
      const QStringList keywords = SplitKeywords(g.cell(r, kKeywords));
      const QString no = field(g.cell(r, kNo).trimmed(), 1);
      ScoredList candidates;
      for (const ScoredItem& item : st.TPList)
        if (field(item.text, 1) == no && fieldNumber(item.text, 2, -1) > 0.8)
          candidates.append({field(item.text, 4), field(item.text, 5).trimmed().toInt()});
      SortByScoreThenText(candidates);
      stage = 2;
      QString name;
      stage = 3;
      // The name starts with the best-counted of the first six candidates whose words include one
      // of the top four keywords.
      for (int i = 0; i < candidates.size() && i <= 5; ++i)
        if (MinWordRank(candidates[i].text, keywords) < 4) {
          name = candidates[i].text;
          break;
        }
      if (candidates.size() >= 2) {
        stage = 4;
        const QString& p = candidates[1].text;
        const QStringList words = p.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        stage = 5;
        // The second candidate joins on a new line unless the name already contains its first or
        // last word. With an empty name this leaves a leading line break, which trimmedName later
        // removes.
        if (!words.isEmpty() && !name.contains(words.first()) && !name.contains(words.last()) &&
            MinWordRank(p, keywords) < 4)
          name += crlf + p;
        stage = 6;
        // A name still on one line gets the first keyword that shares nothing with it:
        // keywords[0], or keywords[1] only when keywords[0] overlaps.
        if (!name.contains(crlf) && !keywords.isEmpty()) {
          stage = 7;
          if (NoWordOverlap(keywords[0], name)) {
            name += crlf + keywords[0];
          } else if (keywords.size() >= 2) {
            stage = 8;
            if (NoWordOverlap(keywords[1], name)) name += crlf + keywords[1];
          }
          stage = 9;
        }
      }
      // This fallback is also the only path when no phrases were found: the first keyword plus the
      // first of keywords 1 to 3 that does not stem-match the name.
      if (name.isEmpty() && !keywords.isEmpty()) {
        stage = 90;
        name = keywords[0];
        for (int i = 1; i <= 3 && i < keywords.size(); ++i)
          if (!StemMatch(keywords[i], name)) {
            name += crlf + keywords[i];
            break;
          }
      }
      stage = 91;
      name = trimmedName(name);
      // No-break spaces keep each phrase on one line; lines stay split at CR LF.
      name.replace(QLatin1Char(' '), QChar(0x00A0));
      g.setCell(r, kTopic, name);
      stage = 92;
    }
  } catch (const std::exception&) {
    // The message gives the stage reached and the 1-based row; the loop does not go on to later
    // rows.
    ShowMessageText(QString::number(stage) + u' ' + QString::number(r + 1));
  }
}

QString BuildTopicStatsText() {
  const TopicGrid& g = topicRunState().Grid;
  // Takes column 0, then columns 4 to 7; value() gives an empty string for any missing column.
  QString text = g.headers.value(0);
  for (int c = 4; c <= 7; ++c) text += u'\t' + g.headers.value(c);
  text += QStringLiteral("\r\n");
  for (int r = 0; r < g.rowCount(); ++r) {
    const QStringList& row = g.rows[size_t(r)];
    text += row.value(0);
    for (int c = 4; c <= 7; ++c) text += u'\t' + row.value(c);
    text += QStringLiteral("\r\n");
  }
  return text;
}

void CorrelateTopics() {
  TopicGrid& g = topicRunState().Grid;
  QHash<QString, QString> names;
  // Names are keyed by the trimmed NO cell and flattened to one line for the file.
  for (int r = 0; r < g.rowCount(); ++r)
    names.insert(g.cell(r, kNo).trimmed(), oneLine(g.cell(r, kTopic)));
  TWordEmbedding table;
  table.LoadTopicModel(modelFile());
  const int n = table.NbCols;
  TCoocMatrix m(n);
  HalfSecond tick;
  // Correlations of the model columns fill a symmetric matrix with 1 on the diagonal; the progress
  // shows the share of rows done.
  for (int i = 0; i < n; ++i) {
    if (tick.due()) ShowProgress(QStringLiteral("Computing correlations"), false, 100.0 * i / n);
    m.Data[size_t(i)][size_t(i)] = 1.0f;
    for (int j = i + 1; j < n; ++j) {
      const float r = float(table.CorrelCols(i, j));
      m.Data[size_t(i)][size_t(j)] = r;
      m.Data[size_t(j)][size_t(i)] = r;
    }
  }
  const auto label = [&](int k) {
    const auto it = names.constFind(QString::number(k));
    return it == names.cend() ? QStringLiteral("Topic ") + QString::number(k) : *it;
  };
  QString text;
  // topics.cor holds a heading of labels, then one line per topic with its label and correlations
  // to 4 decimals. A topic with no grid name is labelled "Topic k".
  for (int k = 1; k <= n; ++k) text += u'\t' + label(k);
  text += QStringLiteral("\r\n");
  for (int k = 1; k <= n; ++k) {
    text += label(k);
    for (int j = 1; j <= n; ++j)
      text += u'\t' + FixedNumber(m.Data[size_t(k - 1)][size_t(j - 1)], 4);
    text += QStringLiteral("\r\n");
  }
  WriteUtf8BomFile(QDir(TopicWorkFolder()).filePath(QStringLiteral("topics.cor")), text);

  if (extractionSettings().ShowRelated) {
    const auto related = [&](int topic) {
      struct Entry {
        QString label;
        int score;
        float r;
      };
      std::vector<Entry> entries;
      for (int k = 1; k <= n; ++k) {
        const float r = m.Data[size_t(k - 1)][size_t(topic)];
        // Only correlations that round to at least 0.001 count: 1000 x 0.0005 rounds to 0 and is
        // left out.
        const int score = roundEven(1000 * double(r));
        if (score <= 0) continue;
        const auto it = names.constFind(QString::number(k));
        entries.push_back(
            {it == names.cend() ? QString::number(k) : QString::number(k) + u' ' + *it, score, r});
      }
      // Entries are sorted by score, then label, and entries 1 to 3 are listed. Entry 0 holds the
      // top score, which the topic's own correlation of 1 normally takes.
      std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.score != b.score ? a.score > b.score : a.label < b.label;
      });
      QStringList lines;
      if (entries.size() > 3)
        for (size_t e = 1; e <= 3; ++e)
          lines << entries[e].label + QStringLiteral(" (") + FixedNumber(entries[e].r, 3) + u')';
      return lines.join(QStringLiteral("\r\n"));
    };
    for (int r = 0; r < g.rowCount(); ++r) {
      const int t = topicNumber(g.cell(r, kNo));
      // A NO cell without a valid topic number gets an empty RELATED TOPICS cell.
      g.setCell(r, QStringLiteral("RELATED TOPICS"), t >= 1 && t <= n ? related(t - 1) : QString());
    }
  }

  // The topics are clustered as similarities. ORDER is each topic's 1-based position in the leaf
  // order, so the topics of one cluster get consecutive numbers.
  m.Cluster(true);
  for (int r = 0; r < g.rowCount(); ++r) {
    const int t = topicNumber(g.cell(r, kNo));
    const auto& order = m.Clusters.Order;
    const auto it = std::find(order.begin(), order.end(), t);
    if (it != order.end())
      g.setCell(r, QStringLiteral("ORDER"), QString::number(int(it - order.begin()) + 1));
  }
  ShowProgress(QString(), false, 0);
}

void EnrichTopics(int nbTopics) {
  TopicEnrichmentState& st = topicEnrichment();
  const TExtractionSettings& e = extractionSettings();
  st.TopicsEnriched = false;
  // Names are built over the grid as it stands now; the phrase lists of an earlier
  // run must not name this run's topics.
  st.TopicGridRows = topicRunState().Grid.rowCount();
  // Both lists are cleared even when enrichment is off, so NameTopics then names from keywords
  // only.
  st.TPList.clear();
  st.FPList.clear();
  const QDir work(TopicWorkFolder());
  const QString hits = work.filePath(QStringLiteral("hits.sen"));
  if (e.isTopicEnrichment && QFileInfo::exists(hits)) {
    LoadTopicVectors();
    TWordEmbedding& table = *st.TopicEmbedding;
    const int maxPhrases = MaxTopicPhrases(nbTopics, e.Exhaustive);
    // A change in the phrase limit forces the sentences to be read again.
    if (maxPhrases != st.LastMaxPhrases) table.NeedToLoadSentences = true;
    st.LastMaxPhrases = maxPhrases;
    table.LoadPhrasesAndSentences(hits, work.filePath(QStringLiteral("sentences.txt")), nullptr, 5,
                                  maxPhrases);
    st.TopicConfidence = TopicConfidenceFor(e.TopicConfidenceLevel);
    table.CreateTopicVectors(0.1, e.MinWeightSpin, st.TPList, st.FPList);
    SortByScoreThenText(st.TPList);
    SortByScoreThenText(st.FPList);
    AppendPhrasesToKeywords();
    if (e.isTopicMisspellings) FindMisspellings(ProgramMisspellingServices());
    st.TopicsEnriched = true;
  }
  // Naming, frequencies, statistics and correlations run whether or not enrichment ran; the
  // statistics text is taken after the frequency hook.
  NameTopics();
  ShowProgress(QStringLiteral("Computing frequencies"), false, 0);
  if (topicRunnerHooks().estimateFrequencies) topicRunnerHooks().estimateFrequencies();
  st.TopicStatsText = BuildTopicStatsText();
  CorrelateTopics();
  ShowProgress(QString(), false, 0);
}

}  // namespace vx
