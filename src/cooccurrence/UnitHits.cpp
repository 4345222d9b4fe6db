/*
 * Finds the units (cases, documents, paragraphs or sentences) that two items share and turns them
 * into hit rows and chart figures. KeyOf reduces a location to a key at the chosen unit, and
 * SharedUnits and CountPerRecord look up row-item keys among the sorted column-item keys.
 * ListUnitHits walks the shared units through a UnitTextSource and marks the items' expressions
 * with MarkWholeWords. Its whole-word search compares a same-length lower-cased copy against
 * IsWordBoundary. ComparisonBars, GroupValues and ParseChartSetting turn per-record counts into
 * bars for a chosen statistic.
 */
#include "cooccurrence/UnitHits.h"

#include <QCoreApplication>
#include <algorithm>

#include "services/Translate.h"

namespace vx {
namespace {

constexpr Translator trUnitHits{"UnitHits"};

// Column items are wrapped in the red tags and row items in the green ones; kClose ends either.
const QString kRedOpen = QStringLiteral("<B><FONT color=\"clRed\">");
const QString kGreenOpen = QStringLiteral("<B><FONT color=\"clGreen\">");
const QString kClose = QStringLiteral("</FONT></B>");

// Gives the paragraph lines for the P unit. A trailing CR is dropped so CR LF and LF texts give
// the same lines. A text ending in a newline gives a last empty line, and an empty text gives one
// empty line.
QStringList documentLines(const QString& text) {
  QStringList lines = text.split(u'\n');
  for (QString& l : lines)
    if (l.endsWith(u'\r')) l.chop(1);
  return lines;
}

}  // namespace

LocationKey KeyOf(const TtwExpressionLocation& l, const QString& unit) {
  // An empty unit counts as S, and any letter other than R, D or P also keeps all four numbers.
  // E.g. unit P on location (3,2,5,7) gives key (3,2,5,0), so every sentence of paragraph 5 maps
  // to one key.
  const QChar u = unit.isEmpty() ? QChar(u'S') : unit[0];
  if (u == u'R') return {l.RecordNo, 0, 0, 0};
  if (u == u'D') return {l.RecordNo, l.DocumentNo, 0, 0};
  if (u == u'P') return {l.RecordNo, l.DocumentNo, l.ParagraphNo, 0};
  return {l.RecordNo, l.DocumentNo, l.ParagraphNo, l.SentenceNo};
}

std::vector<LocationKey> SharedUnits(const TtwArrayOfExpressionLocation& columnItem,
                                     const TtwArrayOfExpressionLocation& rowItem,
                                     const QString& unit) {
  // The column keys are sorted once and each row location then costs one binary search. Duplicates
  // are kept, so a row item with two hits in one unit yields that key twice.
  std::vector<LocationKey> keys;
  keys.reserve(columnItem.size());
  for (const TtwExpressionLocation& l : columnItem) keys.push_back(KeyOf(l, unit));
  std::sort(keys.begin(), keys.end());
  std::vector<LocationKey> hits;
  for (const TtwExpressionLocation& l : rowItem) {
    const LocationKey k = KeyOf(l, unit);
    if (std::binary_search(keys.begin(), keys.end(), k)) hits.push_back(k);
  }
  return hits;
}

// Only tab, LF, CR, space, '!', '(', ')', ',', '.' and '?' count. With ';', '-' or an apostrophe
// next to it, "word;" is not a whole-word match for "word".
bool IsWordBoundary(QChar c) {
  switch (c.unicode()) {
    case 9:
    case 10:
    case 13:
    case ' ':
    case '!':
    case '(':
    case ')':
    case ',':
    case '.':
    case '?':
      return true;
    default:
      return false;
  }
}

namespace {

// Search in a lower-cased copy of the same length as the text.
qsizetype findWhole(const QString& text, const QString& lowered, const QString& word,
                    qsizetype from) {
  // An empty word never matches; without this check every position would match.
  const qsizetype n = word.size();
  if (n == 0) return -1;
  // The bound keeps p + n within the text, so text[p + n] is read only when p + n is below the
  // size.
  while (from <= text.size() - n) {
    // The search runs in the lowered copy while the boundary tests read the original text.
    // Positions line up only because both have the same length.
    const qsizetype p = lowered.indexOf(word, from);
    if (p < 0) return -1;
    const bool before = p == 0 || IsWordBoundary(text[p - 1]);
    const bool after = p + n == text.size() || IsWordBoundary(text[p + n]);
    if (before && after) return p;
    // The search restarts one past a rejected match. E.g. "an" in "banana an" is rejected at 1 and
    // 3 (letters around it) and 5 ('a' before it), then accepted at 7.
    from = p + 1;
  }
  return -1;
}

QString lowerSameLength(const QString& text) {
  QString lowered = text.toLower();
  // toLower can change the length for a few characters. Folding each QChar alone keeps one unit
  // per unit, which the position mapping in findWhole needs.
  if (lowered.size() != text.size()) {
    // A few characters change length when lower-cased; fold them one by one instead.
    lowered = text;
    for (QChar& c : lowered) c = c.toLower();
  }
  return lowered;
}

}  // namespace

qsizetype FindWholeWord(const QString& text, const QString& word, qsizetype from) {
  // A negative start is clamped to 0. Text and word are both folded, so case is ignored.
  return findWhole(text, lowerSameLength(text), lowerSameLength(word),
                   std::max<qsizetype>(0, from));
}

QString MarkWholeWords(const QString& text, const QStringList& expressions, const QString& prefix,
                       const QString& suffix) {
  QString out = text;
  // Each expression's pass runs on the output of the one before. The inserted text is the
  // upper-cased expression, not the spelling found in the text.
  for (const QString& expression : expressions) {
    const QString upper = expression.toUpper();
    // The contains test is not whole-word: it only skips expressions that cannot occur at all.
    if (upper.isEmpty() || !out.toUpper().contains(upper)) continue;
    // One pass from left to right: no recursion over the rest of a long text.
    const QString lowered = lowerSameLength(out);
    const QString word = lowerSameLength(upper);
    QString marked;
    // from moves past each match, so matches never overlap and the text between them is copied
    // unchanged. E.g. marking "AN" in "an an" with prefix "[" and suffix "]" gives "[AN] [AN]".
    qsizetype from = 0, p;
    while ((p = findWhole(out, lowered, word, from)) >= 0) {
      marked += QStringView(out).mid(from, p - from);
      marked += prefix + upper + suffix;
      from = p + word.size();
    }
    // from stays 0 only when nothing matched, so out is left untouched.
    if (from == 0) continue;
    marked += QStringView(out).mid(from);
    out = marked;
  }
  return out;
}

QString MarkHitText(const QString& text, const QStringList& columnExpressions,
                    const QStringList& rowExpressions) {
  // Column expressions are marked first. A word marked red then has '>' before it and '<' after
  // it, neither a word boundary, so the green pass leaves it red.
  return MarkWholeWords(MarkWholeWords(text, columnExpressions, kRedOpen, kClose), rowExpressions,
                        kGreenOpen, kClose);
}

std::vector<UnitHit> ListUnitHits(const std::vector<LocationKey>& units,
                                  const UnitHitOptions& options, UnitTextSource& source) {
  std::vector<UnitHit> hits;
  hits.reserve(units.size());
  // Only P and S need the document split into parts; R and D hits get placeholder texts.
  const bool split = options.unit == QLatin1String("P") || options.unit == QLatin1String("S");
  const bool sentences = options.unit == QLatin1String("S");
  const QStringList variables = source.documentVariables();
  bool first = true;
  LocationKey previous;
  QString caseText;
  QStringList parts;
  for (std::size_t k = 0; k < units.size(); ++k) {
    // The percentage includes the current unit, e.g. the 3rd of 4 units reports 75. A true return
    // stops before that unit is added.
    if (options.progress && options.progress(100.0 * double(k + 1) / double(units.size()))) break;
    const LocationKey& key = units[k];
    // A case change is detected by comparing with the previous key's record only. A record that
    // comes back after another record is visited again.
    const bool newCase = first || key.record != previous.record;
    if (newCase) {
      source.goToCase(key.record);
      caseText = source.caseDescription();
    }
    // The document is split again when the case or document changes. Consecutive hits in the same
    // document reuse parts.
    if (split && (newCase || key.document != previous.document)) {
      const QString text = source.documentText(int(key.document));
      // The engine splits S into sentences; P uses the text's lines.
      if (sentences) {
        // Two placeholder lines after the last sentence: the engine may number one
        // sentence more than its list holds (a closing fragment).
        parts = source.sentences(text);
        parts << QStringLiteral("(empty)") << QStringLiteral("(empty)");
      } else {
        parts = documentLines(text);
      }
    }
    first = false;
    previous = key;
    UnitHit hit;
    hit.key = key;
    hit.caseText = caseText;
    if (options.unit == QLatin1String("R")) {
      hit.text = trUnitHits("*** Select row to display case ***");
    } else if (!split) {
      const int d = int(key.document);
      // Document numbers count from 1 into the variable list. A number outside it gives an empty
      // name instead of failing.
      const QString name = d >= 1 && d <= variables.size() ? variables[d - 1] : QString();
      hit.text = trUnitHits("*** Select row to display ") + name + QStringLiteral(" ***");
    } else {
      // The number is 1-based into parts, e.g. sentence 3 reads parts[2]. Row expressions take
      // options.rowColour here, not the fixed green. A number beyond parts gives the NOT FOUND
      // text with the part count and the number.
      const qint64 number = sentences ? key.sentence : key.paragraph;
      if (number >= 1 && number <= parts.size())
        hit.text = MarkWholeWords(
            MarkWholeWords(parts[number - 1].trimmed(), options.columnExpressions, kRedOpen,
                           kClose),
            options.rowExpressions,
            QStringLiteral("<B><FONT color=\"") + options.rowColour + QStringLiteral("\">"),
            kClose);
      else
        hit.text = QStringLiteral("**** NOT FOUND **** ") + QString::number(parts.size()) + u' ' +
                   QString::number(number);
    }
    hits.push_back(std::move(hit));
  }
  return hits;
}

QString HitCountCaption(int hits) { return QString::number(hits) + trUnitHits(" hits "); }

QString HitDocumentText(const UnitHit& hit, const QString& unit, const UnitHitOptions& options,
                        UnitTextSource& source) {
  // Moves the source to the hit's case, so the source's current case changes.
  source.goToCase(hit.key.record);
  const QStringList variables = source.documentVariables();
  QString text;
  // Anything but a case view with two or more document variables shows one document. The document
  // number 0 that an R key holds is raised to 1.
  if (unit != QLatin1String("R") || variables.size() < 2) {
    text = source.documentText(std::max(1, int(hit.key.document)));
  } else {
    for (int d = 1; d <= variables.size(); ++d)
      text += QStringLiteral("*** ") + variables[d - 1] + QStringLiteral(" ***\n\n") +
              source.documentText(d) + QStringLiteral("\n\n");
  }
  // Empty prefix and suffix only replace each whole-word occurrence with its upper-cased form.
  text = MarkWholeWords(text, options.columnExpressions, QString(), QString());
  return MarkWholeWords(text, options.rowExpressions, QString(), QString());
}

// ---- Comparison charts -------------------------------------------------------------------------

RecordCountTable CountPerRecord(const TtwArrayOfExpressionLocation& columnItem,
                                const TtwArrayOfExpressionLocation& rowItem, const QString& unit) {
  // Every column location counts toward its record's columnUnits and every row location toward
  // rowUnits, so a record can appear with one side only. E.g. column hits at sentences (1,1,1,1)
  // and (1,1,1,2) and one row hit at (1,1,1,2) give record 1: columnUnits 2, rowUnits 1, both 1,
  // and cooccurrences 1.
  RecordCountTable t;
  std::vector<LocationKey> keys;
  keys.reserve(columnItem.size());
  for (const TtwExpressionLocation& l : columnItem) {
    keys.push_back(KeyOf(l, unit));
    ++t.records[l.RecordNo].columnUnits;
  }
  std::sort(keys.begin(), keys.end());
  for (const TtwExpressionLocation& l : rowItem) {
    RecordCounts& r = t.records[l.RecordNo];
    ++r.rowUnits;
    if (std::binary_search(keys.begin(), keys.end(), KeyOf(l, unit))) {
      ++r.both;
      ++t.cooccurrences;
    }
  }
  return t;
}

QStringList ComparisonStatisticTexts(const QString& columnItem, const QString& rowItem) {
  // The entry order matches the ComparisonStatistic values 0 to 7, so a box index can go straight
  // to ComparisonBars.
  return {trUnitHits("Case Occurrence"),
          trUnitHits("Category Percent"),
          trUnitHits("Frequency"),
          trUnitHits("Percent of ") + columnItem,
          trUnitHits("Percent of ") + rowItem,
          trUnitHits("Jaccard Coefficient"),
          trUnitHits("Dice Coefficient"),
          trUnitHits("Inclusion Index")};
}

std::vector<ComparisonBar> ComparisonBars(const std::vector<ComparisonGroup>& groups,
                                          const RecordCountTable& counts, int statistic) {
  std::vector<ComparisonBar> bars;
  bars.reserve(groups.size());
  // Groups are walked in reverse, so the bars come out last group first.
  for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
    double cases = 0, both = 0, col = 0, row = 0;
    for (qint32 record : g->records) {
      const auto it = counts.records.find(quint32(record));
      // Negative records and records without counts are skipped. They still count in groupCases,
      // which is the size of the whole list.
      if (record < 0 || it == counts.records.end()) continue;
      // cases counts records where the items co-occur at least once, while both sums the
      // co-occurring units.
      if (it->second.both > 0) ++cases;
      both += it->second.both;
      col += it->second.columnUnits;
      row += it->second.rowUnits;
    }
    const double groupCases = double(g->records.size());
    // value stays empty when a denominator is zero or the statistic is unknown, so no bar is
    // drawn. Case occurrence, category percent and frequency always get a value.
    ComparisonBar bar{g->label, std::nullopt};
    switch (statistic) {
      case kCompareCaseOccurrence:
        bar.value = cases;
        break;
      case kCompareCategoryPercent:
        bar.value = cases > 0 && groupCases > 0 ? 100 * cases / groupCases : 0.0;
        break;
      case kCompareFrequency:
        bar.value = both;
        break;
      case kComparePercentOfColumn:
        if (col > 0) bar.value = 100 * both / col;
        break;
      case kComparePercentOfRow:
        if (row > 0) bar.value = 100 * both / row;
        break;
      case kCompareJaccard:
        // E.g. col 4, row 3, both 2 gives Jaccard 2 / 5 = 0.4, Dice 4 / 7 ≈ 0.571 and inclusion 2
        // / 3 ≈ 0.667.
        if (col + row - both > 0) bar.value = both / (col + row - both);
        break;
      case kCompareDice:
        if (col + row > 0) bar.value = 2 * both / (col + row);
        break;
      case kCompareInclusion:
        if (col > 0 && row > 0) bar.value = both / std::min(col, row);
        break;
      default:
        break;
    }
    bars.push_back(std::move(bar));
  }
  return bars;
}

std::vector<ComparisonGroup> GroupValues(
    const std::vector<std::pair<QString, std::vector<qint32>>>& values,
    const std::function<QString(const QString&)>& periodKey,
    const std::function<QString(const QString&)>& label) {
  std::vector<std::pair<QString, std::vector<qint32>>> merged;
  // Values with the same period key are merged into one group at the key's first appearance, and
  // their record lists are concatenated.
  if (periodKey) {
    // Maps each period key to its slot in merged.
    std::map<QString, std::size_t> at;
    for (const auto& [value, records] : values) {
      const QString key = periodKey(value);
      auto it = at.find(key);
      if (it == at.end()) {
        it = at.emplace(key, merged.size()).first;
        merged.push_back({key, {}});
      }
      auto& r = merged[it->second].second;
      r.insert(r.end(), records.begin(), records.end());
    }
    // Keys that do not parse as numbers read as 0, and stable_sort keeps their first-seen order.
    std::stable_sort(merged.begin(), merged.end(), [](const auto& x, const auto& y) {
      return x.first.toDouble() < y.first.toDouble();
    });
  } else {
    merged = values;
    std::stable_sort(merged.begin(), merged.end(), [](const auto& x, const auto& y) {
      // The comparison is case-sensitive by code unit, so "b" sorts after "Z".
      return QString::compare(x.first, y.first) < 0;
    });
  }
  std::vector<ComparisonGroup> groups;
  groups.reserve(merged.size());
  for (auto& [key, records] : merged)
    groups.push_back({label ? label(key) : key, std::move(records)});
  return groups;
}

// E.g. "v:3,2" gives type 'V', statistic 3 and palette 2; the second character is skipped
// unchecked. The outputs are written only on success.
bool ParseChartSetting(const QString& text, char& type, int& statistic, int& palette) {
  if (text.size() < 3) return false;
  const QChar letter = text[0].toUpper();
  if (letter != u'H' && letter != u'L' && letter != u'V') return false;
  const QStringList parts = text.mid(2).split(u',');
  if (parts.size() != 2) return false;
  bool ok1 = false, ok2 = false;
  const int s = parts[0].trimmed().toInt(&ok1), p = parts[1].trimmed().toInt(&ok2);
  if (!ok1 || !ok2 || s < 0 || s > 7 || p < 0) return false;
  type = char(letter.unicode());
  statistic = s;
  palette = p;
  return true;
}

}  // namespace vx
