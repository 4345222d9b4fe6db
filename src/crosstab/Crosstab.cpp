/*
 * Builds the crosstab of row items against columns made from keywords, cases, document variables,
 * one variable's values or pairs of two variables' values. It then adds per-row statistics and
 * display transforms. run() sets the kind and date flags, builds Columns with the record-to-column
 * map, and sizes Counts. It fills the grid with headings and counts, then computeStatistics and
 * applyDisplay finish the cells. Statistic and probability keys go into the row items' values 3
 * and 4, so sortRows and later redisplays reuse them.
 */
#include "crosstab/Crosstab.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "services/Probability.h"

namespace vx {
namespace {

constexpr double kNoProbabilityKey = 10'000'000;

// Combined column keys hold tab-separated fields, e.g. field 1 of "3\t7\t120" is "7".
QString fieldOf(const QString& key, int n) { return key.section(QLatin1Char('\t'), n, n); }

// An empty value or a lone tab stands for missing and gets the key "-9".
QString missingAsMinus9(const QString& value) {
  return value.isEmpty() || value == QLatin1String("\t") ? QStringLiteral("-9") : value;
}

// Without the hook, a value is its own key.
QString periodKey(const QString& value, bool isDate, int grouping) {
  const CrosstabHooks& h = crosstabHooks();
  return h.periodKeyOfValue ? h.periodKeyOfValue(value, isDate, grouping) : value;
}

QString periodLabel(const QString& key, int grouping) {
  const CrosstabHooks& h = crosstabHooks();
  return h.periodKeyToLabel ? h.periodKeyToLabel(key, grouping) : key;
}

// Keys of a date variable compare as dates only for the groupings that keep a date.
bool sortsAsDate(bool isDate, int grouping) {
  // A negative grouping, meaning none chosen yet, also sorts as dates.
  return isDate && (grouping < 0 || grouping == 0 || grouping == 7 || grouping == 9);
}

int compareField(const QString& a, const QString& b, bool asDate) {
  return asDate ? CompareDateKeys(a, b) : CompareNumberKeys(a, b);
}

QString formatted(const QString& format, double value) {
  // format is a printf pattern such as "%3.2f", passed to asprintf as Latin-1.
  return QString::asprintf(format.toLatin1().constData(), value);
}

QString threeDecimals(double value) { return QString::number(value, 'f', 3); }

}  // namespace

// A line of 39 dash characters serving as a separator entry; DefaultCrossWithIndex rejects entries
// containing two of them.
const QString kCrossWithSeparator = QString(39, QChar(0x2014));

CrosstabHooks& crosstabHooks() {
  static CrosstabHooks hooks;
  return hooks;
}

Crosstab& crosstab() {
  static Crosstab instance;
  return instance;
}

CrosstabKind crosstabKindOf(const CrosstabChoices& c) {
  // Combine is tested first, so it wins over any index. Index 0 is other keywords and 1 is cases,
  // as CrossWithEntries lays them out.
  if (c.withText == kCombineVariables) return CrosstabKind::Combined;
  if (c.withText == kDocumentVariables && c.withIndex >= 2) return CrosstabKind::DocumentVariables;
  if (c.withIndex == 0) return CrosstabKind::OtherKeywords;
  if (c.withIndex == 1) return CrosstabKind::Cases;
  return CrosstabKind::Variable;
}

// --- Window rules ------------------------------------------------------------------------

QStringList CrossWithEntries(const QStringList& chosen, int documentVariableCount) {
  // Indexes 0 and 1 are fixed and chosen variables start at 2, which crosstabKindOf relies on.
  QStringList entries{kOtherKeywords, kCasesNumber};
  entries << chosen;
  if (documentVariableCount > 1) entries << kDocumentVariables;
  entries << kCrossWithSeparator << kSelectVariables;
  if (chosen.size() >= 2) entries << kCombineVariables;
  return entries;
}

// Index 2 is used only when it is a real variable. E.g. with no chosen variables and one document
// variable, entry 2 is the separator, so cases (1) is the default.
int DefaultCrossWithIndex(const QStringList& entries) {
  if (entries.size() >= 3 && !entries[2].contains(QLatin1String("...")) &&
      !entries[2].contains(QString(2, QChar(0x2014))) && entries[2] != kDocumentVariables)
    return 2;
  return 1;
}

QStringList StatTypeEntries(const QString& withText, const QStringList& chosen) {
  QStringList entries{QStringLiteral("None"), QStringLiteral("Chi-square"),
                      QStringLiteral("Likelihood ratio")};
  if (withText == kDocumentVariables || withText == kCombineVariables) return entries;
  // This order must match the kStat constants that StatisticHeading and the computations use.
  // Document-variable and combined crosses stop after likelihood ratio.
  entries << QStringLiteral("F-test") << QStringLiteral("Tau-a") << QStringLiteral("Tau-b")
          << QStringLiteral("Tau-c") << QStringLiteral("Somers' D") << QStringLiteral("Somers' Dxy")
          << QStringLiteral("Somers' Dyx") << QStringLiteral("Gamma")
          << QStringLiteral("Spearman's Rho") << QStringLiteral("Pearson's R");
  // Target specificity is offered only when the cross is one of the chosen variables.
  if (chosen.contains(withText)) entries << QStringLiteral("Target specificity...");
  return entries;
}

QString StatisticHeading(int statType, const QString& targetValue) {
  static const char* const headings[] = {"",  "Chi2", "G2",  "F",     "Tau-a", "Tau-b", "Tau-c",
                                         "D", "Dxy",  "Dyx", "Gamma", "Rho",   "r"};
  // The headings table is indexed by statType, so it follows the same order as the kStat
  // constants.
  if (statType == kStatTarget) return QStringLiteral("Target = ") + targetValue;
  if (statType < 0 || statType > kStatPearson) return QString();
  return QString::fromLatin1(headings[statType]);
}

QString ProbabilityHeading(int statType, bool oneTail) {
  // Only the statistics after F can be one-tailed; chi-square, G2 and F always show two tails.
  return statType > kStatF && oneTail ? QStringLiteral("P (1-tail)")
                                      : QStringLiteral("P (2-tails)");
}

QStringList DisplayStatEntries(bool variableWithOccurrence, bool withResiduals) {
  QStringList entries{QStringLiteral("Count"), QStringLiteral("Row percent"),
                      QStringLiteral("Column percent"), QStringLiteral("Total percent")};
  if (variableWithOccurrence)
    entries << QStringLiteral("Percent of cases") << QStringLiteral("Category percent");
  else
    entries << QStringLiteral("Rate per 10,000");
  // The residual entries sit at index 6 or 7 depending on the list above, which is why
  // applyDisplay picks them by text.
  if (withResiduals)
    entries << QStringLiteral("Standardized Residual") << QStringLiteral("Adjusted Residual");
  return entries;
}

QStringList SortTableEntries(bool withStatistics) {
  QStringList entries{QStringLiteral("Keyword"), QStringLiteral("Keyword frequency"),
                      QStringLiteral("Case occurrence"), QStringLiteral("Dictionary order")};
  if (withStatistics) entries << QStringLiteral("Statistic") << QStringLiteral("Probability");
  return entries;
}

// --- Keys ----------------------------------------------------------------------------------

std::optional<double> TryParseNumberKey(const QString& text) {
  bool ok = false;
  const QString t = text.trimmed();
  // The text is tried as is, then with commas read as decimal points, so "2,5" parses as 2.5.
  double v = t.toDouble(&ok);
  if (ok) return v;
  v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  if (ok) return v;
  return std::nullopt;
}

// A text that is not a number reads as 0.
double ParseNumberKey(const QString& text) { return TryParseNumberKey(text).value_or(0); }

std::optional<double> DateKeyValue(const QString& text) {
  const QString t = text.trimmed();
  // ISO dates are read from the first ten characters so a trailing time is ignored, then
  // month-first forms with and without leading zeros. Julian days let dates compare as numbers.
  QDate d = QDate::fromString(t.left(10), Qt::ISODate);
  if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("MM/dd/yyyy"));
  if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("M/d/yyyy"));
  if (!d.isValid()) return std::nullopt;
  return double(d.toJulianDay());
}

int CompareNumberKeys(const QString& a, const QString& b) {
  const auto x = TryParseNumberKey(a), y = TryParseNumberKey(b);
  // Numbers sort before non-numbers, and two non-numbers fall back to text order. E.g. "2" < "10"
  // and "10" < "9a".
  if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
  if (x) return -1;
  if (y) return 1;
  return a.compare(b);
}

int CompareDateKeys(const QString& a, const QString& b) {
  const auto x = DateKeyValue(a), y = DateKeyValue(b);
  if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
  if (x) return -1;
  if (y) return 1;
  // Texts that are not dates are compared as numbers.
  return CompareNumberKeys(a, b);
}

QString PercentFormat(int decimals) {
  // Decimals are clamped to 0 to 3. E.g. 2 gives "%3.2f%%", which prints 12.5 as "12.50%".
  return QStringLiteral("%3.") + QString::number(std::clamp(decimals, 0, 3)) +
         QStringLiteral("f%%");
}
QString NumberFormat(int decimals) {
  return QStringLiteral("%3.") + QString::number(std::clamp(decimals, 0, 3)) + QLatin1Char('f');
}

QString Crosstab::bigTableCaption(const CrosstabChoices& c, int items, int cases) {
  const CrosstabKind kind = crosstabKindOf(c);
  // Only large keyword-by-keyword or case tables get a caption; an empty string means none.
  if (kind == CrosstabKind::OtherKeywords && items > 200)
    return QStringLiteral("Compute %1 x %2 table").arg(items).arg(items);
  if (kind == CrosstabKind::Cases && cases > 200)
    return QStringLiteral("Compute %1 x %2 table").arg(cases).arg(items);
  return QString();
}

void Crosstab::reset() {
  Columns.ClearWithItems();
  RecordColumn.clear();
  Counts.clear();
  grid.clear();
  StatisticsValid = Busy = false;
  DateGrouping = -1;
  statisticColumns = 0;
  targetColumn = -1;
  targetValue.clear();
  kind = CrosstabKind::Cases;
  variable.clear();
}

// --- Columns ---------------------------------------------------------------------------------

void Crosstab::buildColumns(CrosstabSource& source, const CrosstabChoices& choices) {
  // Columns are added unsorted so each AddObject index can go into columnOf; sorting comes after
  // all columns exist.
  Columns.ClearWithItems();
  Columns.SetSorted(false);
  RecordColumn.clear();
  kind = crosstabKindOf(choices);
  FastStringList& items = source.rowItems();
  const FastStringList& cases = source.analysedCases();
  QHash<QString, int> columnOf;
  const auto addColumn = [&](const QString& key) {
    const int c = Columns.AddObject(key, std::make_unique<ItemType>());
    columnOf.insert(key, c);
    return c;
  };

  switch (kind) {
    case CrosstabKind::OtherKeywords:
      // Keyword columns are the row items themselves.
      for (int i = 0; i < items.Count(); ++i) addColumn(items[i]);
      break;
    case CrosstabKind::Cases:
      for (int i = 0; i < cases.Count(); ++i) {
        const int c = addColumn(cases[i]);
        // Value 5 of a column holds its word count, here the case's own.
        Columns.SetValue(c, 5, double(cases.IntObject(i)));
      }
      break;
    case CrosstabKind::DocumentVariables: {
      const int count = static_cast<int>(source.documentVariables().size());
      for (int d = 0; d < count; ++d) {
        // Document-variable columns are keyed by position. Each gets the analysed case count as
        // value 2 and its word total as value 5.
        const int c = addColumn(QString::number(d));
        Columns.SetValue(c, 2, cases.Count());
        Columns.SetValue(c, 5, source.documentWords(d + 1));
      }
      break;
    }
    case CrosstabKind::Variable: {
      const FastStringList* values = source.valueList(variable);
      if (!values) break;
      for (int i = 0; i < values->Count(); ++i) {
        // Values in the same period, or both missing, share one column. Its values 2 and 5 are
        // summed from values 2 and 1 of the value list.
        const QString key = periodKey(missingAsMinus9((*values)[i]), firstIsDate_, DateGrouping);
        int c = columnOf.value(key, -1);
        if (c < 0) c = addColumn(key);
        Columns.SetValue(c, 2, Columns.GetValue(c, 2) + values->GetValue(i, 2));
        Columns.SetValue(c, 5, Columns.GetValue(c, 5) + values->GetValue(i, 1));
      }
      break;
    }
    case CrosstabKind::Combined: {
      const FastStringList* first = source.valueList(choices.combineFirst);
      const FastStringList* second = source.valueList(choices.combineSecond);
      if (!first || !second) break;
      QHash<qint32, double> words;
      // Word counts per record, used to total the words of each pair's common cases.
      for (int i = 0; i < cases.Count(); ++i)
        words.insert(cases[i].toInt(), double(cases.IntObject(i)));
      for (int a = 0; a < first->Count(); ++a) {
        const ItemType* ra = first->Item(a);
        if (!ra) continue;
        std::vector<qint32> inA(ra->RecordNumbers.begin(), ra->RecordNumbers.end());
        // Sorted so each of the second variable's records needs one binary search.
        std::sort(inA.begin(), inA.end());
        const QString keyA = periodKey(missingAsMinus9((*first)[a]), firstIsDate_, DateGrouping);
        for (int b = 0; b < second->Count(); ++b) {
          const ItemType* rb = second->Item(b);
          if (!rb) continue;
          // IntersectValueCases: the common cases and their words.
          std::vector<qint32> common;
          double w = 0;
          for (qint32 r : rb->RecordNumbers)
            if (std::binary_search(inA.begin(), inA.end(), r)) {
              common.push_back(r);
              w += words.value(r, 0);
            }
          // Pairs without a common case get no column. The third key field is the rounded word
          // total of the common cases.
          if (common.empty()) continue;
          const QString keyB =
              periodKey(missingAsMinus9((*second)[b]), secondIsDate_, DateGrouping);
          const int c = addColumn(keyA + QLatin1Char('\t') + keyB + QLatin1Char('\t') +
                                  QString::number(std::llround(w)));
          Columns.SetValue(c, 2, double(common.size()));
          Columns.SetValue(c, 5, double(std::llround(w)));
          for (qint32 r : common) Columns.AddRecordNo(c, r);
        }
      }
      break;
    }
  }

  // Sorting of the columns.
  if (kind == CrosstabKind::Combined) {
    const bool d1 = sortsAsDate(firstIsDate_, DateGrouping);
    const bool d2 = sortsAsDate(secondIsDate_, DateGrouping);
    // Combined columns sort by the first field, then the second, each by date or number as its
    // variable needs.
    Columns.CustomSort([d1, d2](const TStringList& list, int i, int j) {
      const int c = compareField(fieldOf(list[i], 0), fieldOf(list[j], 0), d1);
      return c != 0 ? c : compareField(fieldOf(list[i], 1), fieldOf(list[j], 1), d2);
    });
  } else if (kind == CrosstabKind::Variable && sortsAsDate(firstIsDate_, DateGrouping)) {
    Columns.CustomSort(
        [](const TStringList& list, int i, int j) { return CompareDateKeys(list[i], list[j]); });
  } else if (kind != CrosstabKind::OtherKeywords) {
    // Keyword columns keep the row-item order. Every other kind sorts its keys numerically, so
    // case "2" comes before "10".
    Columns.CustomSort(
        [](const TStringList& list, int i, int j) { return CompareNumberKeys(list[i], list[j]); });
  }

  // The record-to-column map.
  const auto mapRecord = [&](qint32 record, int column) {
    // RecordColumn grows to the largest record seen, with -1 for records in no column. A record
    // met in several columns keeps the last one mapped.
    if (record < 0) return;
    if (std::size_t(record) >= RecordColumn.size()) RecordColumn.resize(record + 1, -1);
    RecordColumn[record] = column;
  };
  switch (kind) {
    case CrosstabKind::Cases:
      // Case column keys are record numbers.
      for (int c = 0; c < Columns.Count(); ++c) mapRecord(Columns[c].toInt(), c);
      break;
    case CrosstabKind::Combined:
      for (int c = 0; c < Columns.Count(); ++c)
        if (const ItemType* r = Columns.Item(c))
          for (qint32 record : r->RecordNumbers) mapRecord(record, c);
      break;
    case CrosstabKind::Variable: {
      const FastStringList* values = source.valueList(variable);
      if (!values) break;
      // Sorting changed the column indexes, so columnOf is rebuilt from the sorted keys before
      // records are mapped.
      columnOf.clear();
      for (int c = 0; c < Columns.Count(); ++c) columnOf.insert(Columns[c], c);
      for (int i = 0; i < values->Count(); ++i) {
        const QString key = periodKey(missingAsMinus9((*values)[i]), firstIsDate_, DateGrouping);
        const int c = columnOf.value(key, -1);
        if (const ItemType* r = values->Item(i); r && c >= 0)
          for (qint32 record : r->RecordNumbers) mapRecord(record, c);
      }
      break;
    }
    default:
      break;
  }
  if (kind == CrosstabKind::OtherKeywords) Columns.SetSorted(true);
}

QString Crosstab::columnHeading(CrosstabSource& source, const CrosstabChoices& choices,
                                int c) const {
  const QString key = Columns[c];
  const auto labelOf = [&](const QString& var, const QString& value, bool isDate) {
    // Dates get the period label; other values get their value label or, without one, the value
    // itself.
    if (isDate) return periodLabel(value, DateGrouping);
    const QString label = source.valueLabel(var, value);
    return label.isEmpty() ? value : label;
  };
  switch (kind) {
    case CrosstabKind::Variable:
      return labelOf(variable, key, firstIsDate_);
    case CrosstabKind::Combined:
      return labelOf(choices.combineFirst, fieldOf(key, 0), firstIsDate_) + QStringLiteral(" & ") +
             labelOf(choices.combineSecond, fieldOf(key, 1), secondIsDate_);
    case CrosstabKind::DocumentVariables: {
      const QStringList names = source.documentVariables();
      // Names are used only when there are two or more document variables.
      return c < names.size() && names.size() > 1 ? names[c] : key;
    }
    default:
      return key;
  }
}

// --- Counting ----------------------------------------------------------------------------

bool Crosstab::progress(const QString& text, int done, int total) {
  const CrosstabHooks& h = crosstabHooks();
  if (h.progress && total > 0) {
    // E.g. 50 of 200 done shows 25; the product is taken in 64 bits so it cannot overflow.
    h.progress(text, int(qint64(done) * 100 / total));
    progressShown_ = true;
  }
  // A true result asks the caller to stop.
  return h.stopRequested && h.stopRequested();
}

void Crosstab::countByRecords(CrosstabSource& source, const CrosstabChoices& choices) {
  FastStringList& items = source.rowItems();
  const int m = Columns.Count();
  // The source returns a flat row-major n × m array. Entry r·m + c goes to Counts[r + 1][c + 1]
  // because Counts is 1-based.
  const std::vector<double> counts =
      source.countItemsByColumn(items.ToStringList(), RecordColumn, m, choices.crossWhat == 1);
  for (int r = 0; r < items.Count(); ++r)
    for (int c = 0; c < m; ++c) {
      const std::size_t at = std::size_t(r) * m + c;
      if (at < counts.size()) Counts[r + 1][c + 1] = counts[at];
    }
}

void Crosstab::countByDocuments(CrosstabSource& source, const CrosstabChoices& choices) {
  FastStringList& items = source.rowItems();
  QElapsedTimer since;
  since.start();
  for (int r = 0; r < items.Count(); ++r) {
    // CountItemByDocumentVariable
    for (const CrosstabSource::Hit& hit : source.itemHits(items[r], 'D')) {
      // Hits whose document has no column are skipped. Occurrence adds 1 per hit, otherwise the
      // hit's frequency.
      if (hit.document < 1 || hit.document > Columns.Count()) continue;
      Counts[r + 1][hit.document] += choices.crossWhat == 1 ? 1 : hit.frequency;
    }
    // Progress is shown at most every 200 ms; a stop request is not checked here.
    if (since.elapsed() > 200) {
      since.restart();
      progress(QStringLiteral("Reading"), r, items.Count());
    }
  }
}

void Crosstab::countKeywords(CrosstabSource& source, const CrosstabChoices& choices) {
  static const char units[] = {'R', 'D', 'P', 'S'};
  // The distance index picks the co-occurrence unit, clamped to R, D, P or S.
  const char unit = units[std::clamp(choices.distance, 0, 3)];
  FastStringList& items = source.rowItems();
  const int m = Columns.Count();
  const std::vector<double> matrix =
      source.keywordMatrix(Columns.ToStringList(), unit, choices.crossWhat == 1);
  for (int r = 0; r < items.Count(); ++r) {
    const int position = Columns.IndexOf(items[r]);
    if (position < 0) continue;
    for (int c = 0; c < m; ++c) {
      // The matrix is indexed column-first by positions in Columns: the row item's cell in column
      // c is at c·m + position. A row item not among the columns is skipped.
      const std::size_t at = std::size_t(c) * m + position;
      if (at < matrix.size()) Counts[r + 1][c + 1] = matrix[at];
    }
  }
}

void Crosstab::writeCells(const CrosstabChoices& choices) {
  const QString format = NumberFormat(choices.pctDecimals);
  for (int r = 1; r < grid.size(); ++r)
    for (int c = 1; c <= Columns.Count() && r < int(Counts.size()); ++c) {
      const double v = Counts[r][c];
      // zeroCells blanks cells that round to 0. Keyword counts keep decimals and other counts are
      // rounded.
      if (choices.zeroCells && std::llround(v) == 0) {
        grid[r][c].clear();
      } else if (kind == CrosstabKind::OtherKeywords) {
        grid[r][c] = formatted(format, v);
      } else {
        grid[r][c] = QString::number(std::llround(v));
      }
    }
}

void Crosstab::run(CrosstabSource& source, const CrosstabChoices& choices) {
  // A run already in progress makes another call return at once.
  if (Busy) return;
  Busy = true;
  // Done clears Busy and closes the progress window on every exit, exceptions included.
  struct Done {
    Crosstab& x;
    ~Done() {
      x.Busy = false;
      // An empty text closes the progress window.
      if (x.progressShown_ && crosstabHooks().progress) crosstabHooks().progress(QString(), 0);
      x.progressShown_ = false;
    }
  } done{*this};

  kind = crosstabKindOf(choices);
  variable = kind == CrosstabKind::Variable ? choices.withText : QString();
  // Date flags; an error while asking counts the variable as not a date.
  firstIsDate_ = secondIsDate_ = false;
  try {
    if (kind == CrosstabKind::Combined) {
      firstIsDate_ = source.isDateVariable(choices.combineFirst);
      secondIsDate_ = source.isDateVariable(choices.combineSecond);
    } else if (kind == CrosstabKind::Variable) {
      firstIsDate_ = source.isDateVariable(variable);
    }
  } catch (...) {
    firstIsDate_ = secondIsDate_ = false;
  }
  // A grouping is asked for only while none is set; it stays until reset.
  if ((firstIsDate_ || secondIsDate_) && DateGrouping < 0 && crosstabHooks().chooseDateGrouping)
    DateGrouping = crosstabHooks().chooseDateGrouping();

  buildColumns(source, choices);
  FastStringList& items = source.rowItems();
  const int n = items.Count();
  const int m = Columns.Count();
  // Counts gets one extra row and column so its indexes match the grid's, with index 0 unused.
  Counts.assign(std::size_t(n) + 1, std::vector<double>(std::size_t(m) + 1, 0.0));

  grid.clear();
  QStringList headings(m + 1);
  for (int c = 0; c < m; ++c) headings[c + 1] = columnHeading(source, choices, c);
  grid.append(headings);
  // At least one data row is made so the grid has a body even without row items.
  for (int r = 0; r < std::max(n, 1); ++r) {
    QStringList row(m + 1);
    if (r < n) row[0] = items[r];
    grid.append(row);
  }
  statisticColumns = 0;

  switch (kind) {
    case CrosstabKind::DocumentVariables:
      countByDocuments(source, choices);
      break;
    case CrosstabKind::OtherKeywords:
      countKeywords(source, choices);
      break;
    default:
      countByRecords(source, choices);
      break;
  }
  // Cells are written only when there are row items.
  if (n > 0) writeCells(choices);
  computeStatistics(source, choices);
}

// --- Statistics --------------------------------------------------------------------------

void Crosstab::writeStatistic(CrosstabSource& source, int row, double statistic, double oneTailed,
                              const CrosstabChoices& choices, bool doubled) {
  FastStringList& items = source.rowItems();
  // The statistic and probability cells come right after the last data column.
  const int sc = Columns.Count() + 1;
  QStringList& cells = grid[row + 1];
  // A NaN statistic stores key 0 and the no-probability key, so the row sorts apart.
  if (std::isnan(statistic)) {
    cells[sc].clear();
    cells[sc + 1].clear();
    items.SetValue(row, 3, 0);
    items.SetValue(row, 4, kNoProbabilityKey);
    return;
  }
  cells[sc] = threeDecimals(statistic);
  // The statistic key is the value times 10,000 rounded, e.g. 3.14159 gives 31416.
  items.SetValue(row, 3, double(std::llround(statistic * 10'000)));
  if (std::isnan(oneTailed) || oneTailed < 0) {
    cells[sc + 1].clear();
    // A negative probability stores the negative key, so it sorts apart from a missing one.
    items.SetValue(row, 4, std::isnan(oneTailed) ? kNoProbabilityKey : -kNoProbabilityKey);
    return;
  }
  // doubled turns a one-tailed p into two tails, capped at 1, e.g. 0.03 shows as 0.06. The stored
  // key keeps the one-tailed value.
  const double shown = std::min(1.0, doubled && choices.twoTails ? 2 * oneTailed : oneTailed);
  cells[sc + 1] = threeDecimals(shown);
  items.SetValue(row, 4, double(std::llround(oneTailed * kNoProbabilityKey)));
}

void Crosstab::computeStatistics(CrosstabSource& source, const CrosstabChoices& choices) {
  FastStringList& items = source.rowItems();
  // Statistic columns exist only when a statistic is picked and visible.
  const bool withStatistic = choices.statType > 0 && choices.statVisible;
  statisticColumns = withStatistic ? 2 : 0;
  // Every row is padded or trimmed to the data columns plus the statistic columns.
  for (QStringList& row : grid) {
    while (row.size() < Columns.Count() + 1 + statisticColumns) row.append(QString());
    while (row.size() > Columns.Count() + 1 + statisticColumns) row.removeLast();
  }
  // An index above 1 excludes the other-keywords and cases crosses.
  if (withStatistic && choices.withIndex > 1 && items.Count() > 0) {
    grid[0][Columns.Count() + 1] = StatisticHeading(choices.statType, targetValue);
    grid[0][Columns.Count() + 2] = ProbabilityHeading(choices.statType, !choices.twoTails);
    if (choices.statType == kStatTarget) {
      targetSpecificity(source, choices);
    } else if (StatisticsValid) {
      redisplayStatistics(source, choices);
    } else if (choices.statType <= kStatLikelihoodRatio) {
      statisticsByTable(source, choices);
    } else if (kind == CrosstabKind::Variable) {
      statisticsByCases(source, choices);
    }
    StatisticsValid = true;
  }
  applyDisplay(source, choices);
}

void Crosstab::redisplayStatistics(CrosstabSource& source, const CrosstabChoices& choices) {
  FastStringList& items = source.rowItems();
  const int sc = Columns.Count() + 1;
  for (int r = 0; r < items.Count(); ++r) {
    QStringList& cells = grid[r + 1];
    const double key = items.GetValue(r, 3);
    // A key of 0 or a zero frequency means no statistic.
    if (key == 0 || std::llround(items.GetValue(r, 1)) == 0) {
      cells[sc].clear();
      cells[sc + 1].clear();
      continue;
    }
    cells[sc] = threeDecimals(key / 10'000);
    // The stored key divided by the scale gives the one-tailed p back; a negative one means no
    // probability.
    const double p = items.GetValue(r, 4) / kNoProbabilityKey;
    if (p < 0) {
      cells[sc + 1].clear();
    } else {
      const bool doubled = choices.statType > kStatF && choices.twoTails;
      cells[sc + 1] = threeDecimals(std::min(1.0, doubled ? 2 * p : p));
    }
  }
}

void Crosstab::statisticsByTable(CrosstabSource& source, const CrosstabChoices& choices) {
  FastStringList& items = source.rowItems();
  const bool occurrence = choices.crossWhat == 1;
  const double N = source.analysedCases().Count();
  const double W0 = source.totalWords();
  const int m = Columns.Count();
  QElapsedTimer since;
  since.start();
  for (int r = 0; r < items.Count(); ++r) {
    if (since.elapsed() > 500) {
      since.restart();
      if (progress(QStringLiteral("Computing"), r, items.Count())) break;
    }
    // T is the row total: case occurrence or frequency, depending on crossWhat.
    const double T = std::round(items.GetValue(r, occurrence ? 2 : 1));
    if (T == 0) {
      writeStatistic(source, r, std::nan(""), 0, choices, false);
      continue;
    }
    double sum = 0;
    int terms = 0;
    // Cells with no positive expected count are skipped. Chi-square sums (O−E)²/E, while G2 sums
    // 2·O·ln(O/E) over cells with O > 0.
    const auto add = [&](double O, double E) {
      // A cell with no expected count says nothing about the item: it is skipped.
      if (!(E > 0)) return;
      ++terms;
      if (choices.statType == kStatChiSquare)
        sum += (O - E) * (O - E) / E;
      else if (O > 0)
        sum += 2 * O * std::log(O / E);
    };
    for (int c = 1; c <= m; ++c) {
      const double O = Counts[r + 1][c];
      // With occurrence each column gives two cells: column cases with the item (expected S/N·T)
      // and without it (S/N·(N−T)). E.g. N 100, T 20, S 30 and O 10 compare 10 with 6 and 20 with
      // 24.
      if (occurrence) {
        const double S = std::round(Columns.GetValue(c - 1, 2));
        add(O, S / N * T);
        add(S - O, S / N * (N - T));
      } else {
        const double S = std::round(Columns.GetValue(c - 1, 5));
        add(O, S / W0 * T);
      }
    }
    if (terms == 0) {
      writeStatistic(source, r, std::nan(""), 0, choices, false);
      continue;
    }
    // Degrees of freedom are m − 1.
    writeStatistic(source, r, sum, ChiSquareProbability(m - 1, sum), choices, false);
  }
}

void Crosstab::statisticsByCases(CrosstabSource& source, const CrosstabChoices& choices) {
  FastStringList& items = source.rowItems();
  const FastStringList& cases = source.analysedCases();
  const bool occurrence = choices.crossWhat == 1;
  // x of every analysed case from the crossed variable's value list.
  const FastStringList* values = source.valueList(variable);
  // x holds one value per analysed case; a case without a value keeps 0.
  std::vector<double> x(cases.Count(), 0.0);
  recordCase_.clear();
  for (int i = 0; i < cases.Count(); ++i) {
    const int record = cases[i].toInt();
    if (record < 0) continue;
    // recordCase_ maps a record to its case index, with -1 for records that are not analysed.
    if (std::size_t(record) >= recordCase_.size()) recordCase_.resize(record + 1, -1);
    recordCase_[record] = i;
  }
  if (values)
    for (int v = 0; v < values->Count(); ++v) {
      const QString text = missingAsMinus9((*values)[v]);
      // Dates become Julian days, falling back to a number parse.
      const double value =
          firstIsDate_ ? DateKeyValue(text).value_or(ParseNumberKey(text)) : ParseNumberKey(text);
      if (const ItemType* rec = values->Item(v))
        for (qint32 record : rec->RecordNumbers)
          if (record >= 0 && std::size_t(record) < recordCase_.size() && recordCase_[record] >= 0)
            x[recordCase_[record]] = value;
    }
  CrosstabDataMatrix matrix;
  matrix.setX(std::move(x));
  const int N = cases.Count();

  QElapsedTimer since;
  since.start();
  for (int r = 0; r < items.Count(); ++r) {
    if (since.elapsed() > 500) {
      since.restart();
      if (progress(QStringLiteral("Computing"), r, items.Count())) break;
    }
    // FillItemDataColumn
    std::vector<std::pair<int, double>> y;
    for (const CrosstabSource::Hit& hit : source.itemHits(items[r], 'R')) {
      // Hits in records that are not analysed are skipped.
      if (hit.record >= recordCase_.size() || recordCase_[hit.record] < 0) continue;
      const int c = recordCase_[hit.record];
      double v = 1;
      if (!occurrence) {
        v = hit.frequency;
        const double words = double(cases.IntObject(c));
        // relFreq divides the frequency by the case's word count.
        if (choices.relFreq && words > 0) v /= words;
      }
      y.emplace_back(c, v);
    }
    matrix.setY(std::move(y));
    double statistic = std::nan("");
    double p = std::nan("");
    // Items with zero frequency keep NaN and get no statistic.
    if (std::llround(items.GetValue(r, 1)) != 0) {
      try {
        switch (choices.statType) {
          case kStatF: {
            int k = 0;
            statistic = matrix.anovaF(k);
            // F uses k − 1 and N − k degrees of freedom, where k comes from anovaF.
            if (!std::isnan(statistic)) p = FProbability(statistic, k - 1, N - k);
            break;
          }
          case kStatSpearman:
          case kStatPearson:
            statistic = choices.statType == kStatSpearman ? matrix.spearman() : matrix.pearson();
            if (!std::isnan(statistic)) p = CorrelationProbability(N, statistic);
            break;
          default:
            // The rank statistics are passed as statType − 3, and their probability comes from
            // ZTestFromGlobals after CountConcordantPairs.
            statistic = CountConcordantPairs(choices.statType - 3, matrix);
            if (!std::isnan(statistic)) p = ZTestFromGlobals();
            break;
        }
      } catch (const ArithmeticError&) {
        // An arithmetic error keeps the statistic but stores no probability, through the negative
        // key.
        p = -1;
      }
    }
    // Only statistics after F may be doubled to two tails.
    writeStatistic(source, r, statistic, p, choices, choices.statType > kStatF);
  }
}

void Crosstab::targetSpecificity(CrosstabSource& source, const CrosstabChoices& choices) {
  FastStringList& items = source.rowItems();
  const int sc = Columns.Count() + 1;
  const bool occurrence = choices.crossWhat == 1;
  const double N = source.analysedCases().Count();
  const double W0 = source.totalWords();
  // targetColumn is 1-based; without a valid target every statistic cell is cleared.
  if (targetColumn < 1 || targetColumn > Columns.Count()) {
    for (int r = 0; r < items.Count(); ++r) {
      grid[r + 1][sc].clear();
      grid[r + 1][sc + 1].clear();
    }
    return;
  }
  for (int r = 0; r < items.Count(); ++r) {
    QStringList& cells = grid[r + 1];
    cells[sc + 1].clear();
    const double O = Counts[r + 1][targetColumn];
    const double T = items.GetValue(r, occurrence ? 2 : 1);
    const double S = std::round(Columns.GetValue(targetColumn - 1, occurrence ? 2 : 5));
    const double rest = (occurrence ? N : W0) - S;
    // Specificity compares the item's rate in the target with its rate outside: pIn/(pIn+pOut).
    // E.g. 8 of 40 inside (0.2) and 12 of 160 outside (0.075) give 0.2/0.275 ≈ 0.727.
    const double pIn = S > 0 ? O / S : std::nan("");
    const double pOut = rest > 0 ? (T - O) / rest : std::nan("");
    const double specificity = pIn / (pIn + pOut);
    if (std::isnan(specificity) || std::isinf(specificity)) {
      // A target without cases or words, or an item found nowhere: no value.
      cells[sc].clear();
      items.SetValue(r, 3, 0);
    } else {
      cells[sc] = threeDecimals(specificity);
      // One is added so a real specificity never has key 0, which marks no value.
      items.SetValue(r, 3, double(std::llround(specificity * 10'000) + 1));
    }
    // Target specificity has no probability, so its key is 0.
    items.SetValue(r, 4, 0);
  }
}

// --- Display -----------------------------------------------------------------------------

void Crosstab::applyDisplay(CrosstabSource& source, const CrosstabChoices& choices) {
  int display = choices.displayStat;
  // The residuals are picked by text because their index depends on the entries shown.
  if (choices.displayText == QLatin1String("Standardized Residual")) display = 7;
  if (choices.displayText == QLatin1String("Adjusted Residual")) display = 8;
  // Display 0 is the plain count, so the cells stay as written.
  if (display == 0) return;
  FastStringList& items = source.rowItems();
  const int n = items.Count();
  const int m = Columns.Count();
  const bool occurrence = choices.crossWhat == 1;
  const QString percent = PercentFormat(choices.pctDecimals);
  const QString number = NumberFormat(choices.pctDecimals);
  const double N = source.analysedCases().Count();
  const double W0 = occurrence ? N : source.totalWords();

  double G = 0;
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= m; ++c) G += Counts[r][c];
  std::vector<double> rowSums(n + 1, 0), columnSums(m + 1, 0);
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= m; ++c) {
      rowSums[r] += double(std::llround(Counts[r][c]));
      columnSums[c] += Counts[r][c];
    }

  for (int c = 1; c <= m; ++c)
    for (int r = 1; r <= n; ++r) {
      QString& cell = grid[r][c];
      const double O = Counts[r][c];
      const auto put = [&](const QString& format, double numerator, double denominator) {
        if (denominator == 0) return;  // a failing division leaves the cell as it was
        cell = formatted(format, numerator / denominator);
      };
      switch (display) {
        case 1:
          // Percentages keep blank cells blank; the residuals fill every cell.
          if (!cell.isEmpty()) put(percent, O * 100, rowSums[r]);
          break;
        case 2:
          if (!cell.isEmpty()) put(percent, O * 100, columnSums[c]);
          break;
        case 3:
          if (!cell.isEmpty()) put(percent, O * 100, G);
          break;
        case 4:
          if (cell.isEmpty()) break;
          // The rate is per 10,000 words of the column.
          if (choices.displayText == QLatin1String("Percent of cases"))
            put(percent, O * 100, N);
          else
            put(number, O * 10'000, Columns.GetValue(c - 1, 5));
          break;
        case 5:
          if (!cell.isEmpty()) put(percent, O * 100, std::round(Columns.GetValue(c - 1, 2)));
          break;
        case 7:
        case 8: {
          const double T = items.GetValue(r - 1, occurrence ? 2 : 1);
          const double S = Columns.GetValue(c - 1, occurrence ? 2 : 5);
          const double E = S / W0 * T;
          // The standardized residual is (O−E)/√E and the adjusted one divides by
          // √(E(1−E/T)(1−E/S)). E.g. O 10 and E 4 give a standardized residual of 3.
          const double d = display == 7 ? E : E * (1 - E / T) * (1 - E / S);
          const double v = (O - E) / std::sqrt(d);
          // A non-finite residual, e.g. from zero totals, leaves the cell blank.
          cell = std::isfinite(v) ? formatted(number, v) : QString();
          break;
        }
        default:
          break;
      }
    }
}

// --- Row order -----------------------------------------------------------------------------

void Crosstab::sortRows(CrosstabSource& source, const QString& sortBy) {
  FastStringList& items = source.rowItems();
  // Keyword order is the items' own order; fewer than two rows need no sort.
  if (sortBy == QLatin1String("Keyword") || items.Count() < 2) return;
  int column = 0;
  bool ascending = true;
  // Frequency and case occurrence sort descending, the other choices ascending.
  if (sortBy == QLatin1String("Keyword frequency")) {
    column = 1;
    ascending = false;
  } else if (sortBy == QLatin1String("Case occurrence")) {
    column = 2;
    ascending = false;
  } else if (sortBy == QLatin1String("Dictionary order")) {
    column = 5;
  } else if (sortBy == QLatin1String("Statistic")) {
    column = 3;
  } else if (sortBy == QLatin1String("Probability")) {
    column = 4;
  } else {
    return;
  }
  // Grid rows are found by their row text after the items are sorted. A row whose text is not
  // found is dropped from the grid.
  QHash<QString, int> rowOf;
  for (int r = 1; r < grid.size(); ++r) rowOf.insert(grid[r].value(0), r);
  items.SortByColumn(column, ascending);
  QList<QStringList> sorted{grid.first()};
  std::vector<std::vector<double>> counts{Counts.empty() ? std::vector<double>() : Counts[0]};
  for (int i = 0; i < items.Count(); ++i) {
    const int r = rowOf.value(items[i], -1);
    if (r < 0) continue;
    sorted.append(grid[r]);
    if (r < int(Counts.size())) counts.push_back(Counts[r]);
  }
  items.SetSorted(true);
  // Counts follow the row items' order (text) again; only the shown rows move.
  grid = sorted;
  (void)counts;
}

}  // namespace vx
