/*
 * Turns one row of the topic grid into what the topic window shows and hands on: sample segments
 * ranked by the last run's topic vectors with their keywords marked in bold, estimated frequency
 * columns computed from the engine's hit locations, and the keywords passed to the exclusion list
 * or to a new dictionary category. The row functions read and write the shared
 * topicRunState().Grid, and loadings come from GetMaxTopicLoading. The chart setting helpers only
 * format and parse the "type,statistic,palette" text.
 */
#include "topics/TopicSamples.h"

#include <QLocale>
#include <algorithm>
#include <set>

#include "classification/WordEmbedding.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/DropPanel.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/SubstitutionEdits.h"
#include "engine/TW_Common_Interface.h"
#include "frequencies/WordFrequencies.h"
#include "run/RunState.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "topics/Enrichment.h"
#include "topics/TopicFiles.h"
#include "topics/TopicModeling.h"

namespace vx {

// A function-local static, so the whole program shares one hooks object, created on the first
// call.
TopicPanelHooks& topicPanelHooks() {
  static TopicPanelHooks hooks;
  return hooks;
}

// The weight stores the score times 1000, rounded, so dividing it back gives the score to 3
// decimals; weight 1534 shows as 1.534.
QString TopicSampleRow::score() const { return FixedNumber(weight / 1000.0, 3); }

// Line breaks become "; " so that lines and "; " separate items alike, and a stray ";" left in an
// item is dropped; "a; b\r\nc;" gives "a", "b", "c".
QStringList TopicKeywordItems(const QString& keywordsCell) {
  QString text = keywordsCell;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\n'), QStringLiteral("; "));
  QStringList items;
  for (QString item : text.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
    item.remove(QLatin1Char(';'));
    item = item.trimmed();
    if (!item.isEmpty()) items << item;
  }
  return items;
}

QString HighlightSampleText(const QString& text, const QStringList& keywords) {
  // Marked spans of the text; a later keyword never marks inside an earlier one's span.
  std::vector<std::pair<qsizetype, qsizetype>> spans;
  const auto overlaps = [&spans](qsizetype from, qsizetype to) {
    for (const auto& [a, b] : spans)
      if (from < b && a < to) return true;
    return false;
  };
  // Keywords are walked from last to first, so a later keyword claims its spans first and an
  // overlapping match of an earlier keyword is skipped. A match counts only when no letter sits on
  // either side, so "art" inside "party" is not marked.
  for (qsizetype k = keywords.size() - 1; k >= 0; --k) {
    const QString keyword = keywords[k].trimmed();
    if (keyword.isEmpty()) continue;
    qsizetype from = 0, at = 0;
    while ((at = text.indexOf(keyword, from, Qt::CaseInsensitive)) >= 0) {
      const qsizetype end = at + keyword.size();
      if ((at == 0 || !text[at - 1].isLetter()) && (end >= text.size() || !text[end].isLetter()) &&
          !overlaps(at, end))
        spans.emplace_back(at, end);
      // On after the occurrence, so that a close repeat is marked too.
      from = end;
    }
  }
  // Spans never overlap, so once they are sorted by start a single left-to-right copy can insert
  // the tags; 7 is the length of "<B>" plus "</B>".
  std::sort(spans.begin(), spans.end());
  QString out;
  out.reserve(text.size() + qsizetype(spans.size()) * 7);
  qsizetype done = 0;
  for (const auto& [a, b] : spans) {
    out += QStringView(text).mid(done, a - done);
    out += QStringLiteral("<B>");
    out += QStringView(text).mid(a, b - a);
    out += QStringLiteral("</B>");
    done = b;
  }
  out += QStringView(text).mid(done);
  return out;
}

std::vector<TopicSampleRow> TopicSampleRows(
    const std::vector<SampleSegment>& segments, const QStringList& keywords, bool top100,
    const std::function<double(const QStringList& words)>& score) {
  const bool caseSensitive = textSettings().CaseSensitive;
  std::vector<TopicSampleRow> rows;
  rows.reserve(segments.size());
  QStringList words;
  // Each segment's score is the scorer's value plus hits / 100; a score of 0.42 with 3 hits gives
  // 0.45, stored as weight 450.
  for (const SampleSegment& s : segments) {
    const QString text = s.line.section(QLatin1Char('\t'), 1);
    SplitTextIntoWords(text, words, caseSensitive);
    const double value = (score ? score(words) : 0.0) + s.hits / 100.0;
    TopicSampleRow row;
    // The ref is the text before the first tab, cut again at the first character 31, which leaves
    // the case number.
    row.ref = s.line.section(QLatin1Char('\t'), 0, 0).section(QChar(31), 0, 0);
    row.weight = int(std::nearbyint(value * 1000));
    row.text = text;
    rows.push_back(std::move(row));
  }
  // A stable sort keeps the segments' original order among equal weights; the rows are cut to 100
  // before highlighting, so only kept rows are marked.
  std::stable_sort(rows.begin(), rows.end(), [](const TopicSampleRow& a, const TopicSampleRow& b) {
    return a.weight > b.weight;
  });
  if (top100 && rows.size() > 100) rows.resize(100);
  for (TopicSampleRow& row : rows) row.text = HighlightSampleText(row.text, keywords);
  return rows;
}

std::function<double(const QStringList& words)> TopicSampleScorer(int topicNo) {
  TopicEnrichmentState& st = topicEnrichment();
  // The topic vectors are loaded only when they are missing or empty. The returned scorer reads
  // the embedding again on each call, so it sees a later reload, and it gives 0 for a topic number
  // outside 1..NbCols.
  if (!st.TopicEmbedding || st.TopicEmbedding->NbRows == 0) LoadTopicVectors();
  return [topicNo](const QStringList& words) {
    const TWordEmbedding* e = topicEnrichment().TopicEmbedding.get();
    if (!e || topicNo < 1 || topicNo > e->NbCols) return 0.0;
    return e->ScoreWordList(words, topicNo);
  };
}

void SlowUpdateFrequencies(int row, int caseCount, const CaseLocations& locate) {
  TopicGrid& g = topicRunState().Grid;
  if (row < 0 || row >= g.rowCount()) return;
  // The topic number is padded with blanks to form the topic list that GetMaxTopicLoading
  // receives.
  const QString topics =
      QLatin1Char(' ') + g.cell(row, QStringLiteral("NO")).trimmed() + QLatin1Char(' ');
  QStringList words;
  for (QString w : TopicKeywordItems(g.cell(row, QStringLiteral("KEYWORDS"))))
    words << w.replace(QLatin1Char(' '), QLatin1Char('_'));
  words.sort();
  std::set<quint32> cases;
  double total = 0;
  // The case set removes duplicate record numbers across words, while the frequency is weighted by
  // the word's loading: hits of 3 at loading 0.5 and 2 at 0.25 add up to 2.
  for (const QString& w : words) {
    const double loading = GetMaxTopicLoading(w, topics);
    for (const TtwExpressionLocation& hit : locate(w)) {
      cases.insert(hit.RecordNo);
      total += hit.Frequency * loading;
    }
  }
  g.setCell(row, QStringLiteral("EST. FREQ"), QString::number(qint64(std::nearbyint(total))));
  g.setCell(row, QStringLiteral("EST. CASES"), QString::number(cases.size()));
  // A case count of 0 yields 0% rather than a division by zero; 5 cases out of 20 give "25.00%".
  const double pct = caseCount > 0 ? 100.0 * double(cases.size()) / caseCount : 0;
  g.setCell(row, QStringLiteral("% EST. CASES"), FixedNumber(pct, 2) + QLatin1Char('%'));
}

void SlowUpdateFrequencies(int row) {
  SlowUpdateFrequencies(row, runState().ProcessedRecords.Count(), [](const QString& item) {
    return twCommon_ContentAnalysis_CategoryLocationOverall(item, QStringLiteral("R"), 0);
  });
}

// Zeros are stripped only when the locale's decimal point appears, so a number without decimals
// such as "100" keeps its zeros; 0.2500 gives "0.25" and 1.0000 gives "1".
QString TopicWeightText(double weight) {
  QString text = FixedNumber(weight, 4);
  const QString point = QLocale().decimalPoint();
  if (!text.contains(point)) return text;
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(point)) text.chop(point.size());
  return text;
}

QString ChartSettingText(QChar type, int statistic, int palette) {
  return QString(type) + QLatin1Char(',') + QString::number(statistic) + QLatin1Char(',') +
         QString::number(palette);
}

// Exactly three fields are needed, the first being one letter from V, H or L in either case; "
// v,2,5 " parses to 'V', 2, 5. On false the outputs keep their old values.
bool ParseChartSetting(const QString& text, QChar& type, int& statistic, int& palette) {
  const QStringList fields = text.trimmed().split(QLatin1Char(','));
  if (fields.size() != 3 || fields[0].size() != 1 ||
      !QStringLiteral("VHL").contains(fields[0][0].toUpper()))
    return false;
  bool okStat = false, okPalette = false;
  const int s = fields[1].trimmed().toInt(&okStat);
  const int p = fields[2].trimmed().toInt(&okPalette);
  if (!okStat || !okPalette) return false;
  type = fields[0][0].toUpper();
  statistic = s;
  palette = p;
  return true;
}

QString TopicExclusionText(int row) {
  QStringList lines;
  for (const QString& line :
       topicRunState().Grid.cell(row, QStringLiteral("KEYWORDS")).split(QLatin1Char('\n')))
    for (const QString& item : line.split(QStringLiteral("; ")))
      if (!item.trimmed().isEmpty()) lines << item.trimmed();
  return lines.join(QLatin1Char('\n'));
}

bool SaveTopicToDropTarget(int row, const DropSelection& target,
                           const std::function<bool(const AddWordsRequest&)>& addWords) {
  TopicGrid& g = topicRunState().Grid;
  if (row < 0 || row >= g.rowCount() || target.isEmpty()) return false;
  // The substitution target is refused with a message and the exclusion list takes the keyword
  // lines; only a new category goes on to build the request below.
  if (target.target == kSubstitutionTarget) {
    ShowMessageText(QStringLiteral("Not allowed"));
    return false;
  }
  if (target.target == kExclusionTarget)
    return exclusionEditor().AddWordsToExclusionList(
               TopicExclusionText(row).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) >= 0;
  // A category or the top level takes nothing of a topic.
  if (target.target != kNewCategoryTarget) return false;
  const QString topics =
      QLatin1Char(' ') + g.cell(row, QStringLiteral("NO")).trimmed() + QLatin1Char(' ');
  AddWordsRequest request;
  request.newCategory = true;
  request.newCategoryName = CleanTopicName(row).trimmed();
  for (const QString& item : TopicKeywordItems(g.cell(row, QStringLiteral("KEYWORDS")))) {
    // A loading of 0, which is what a word missing from the loading table gets, is written with
    // weight 1 instead; exceptions always get weight 0.
    const double loading = GetMaxTopicLoading(item, topics);
    request.items << QString(item).replace(QLatin1Char(' '), QLatin1Char('_')) +
                         QStringLiteral(" (") +
                         (loading == 0 ? QStringLiteral("1") : TopicWeightText(loading)) +
                         QLatin1Char(')');
  }
  for (const QString& item : TopicKeywordItems(g.cell(row, QStringLiteral("EXCEPTIONS"))))
    request.items << QString(item).replace(QLatin1Char(' '), QLatin1Char('_')) +
                         QStringLiteral(" (0)");
  if (!addWords || !addWords(request)) return false;
  // Spelling corrections are added only after the Add Words request was accepted; an item without
  // "=", or one that starts with it, is skipped.
  for (const QString& item :
       TopicKeywordItems(g.cell(row, QStringLiteral("SPELLING CORRECTIONS")))) {
    const qsizetype at = item.indexOf(QLatin1Char('='));
    if (at > 0)
      substitutionEditor().AddGridSubstitution(item.left(at).trimmed(), item.mid(at + 1).trimmed(),
                                               0, true, false);
  }
  // The topic is deleted last because every step above reads the row's cells.
  DeleteTopic(row);
  return true;
}

}  // namespace vx
