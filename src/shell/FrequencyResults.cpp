/*
 * Builds the Frequencies page's word grid from the result lists of the last run and computes the
 * status-line summary. DisplayFrequencyResults reads the run totals, picks the included or
 * leftover list by ShowLst and passes it to FrequencyTableModel::fill, which turns every entry
 * into a row of rounded counts and percentages in frequency order. The model keeps numbers only
 * and formats a cell when a view asks for it; the comparison columns are filled later through
 * setNormCells. Page state, the model and the hooks are process-wide singletons, and the hooks are
 * optional callbacks into other windows.
 */
#include "shell/FrequencyResults.h"

#include <QCoreApplication>
#include <QFont>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "dictionaries/ActiveModel.h"
#include "run/Pipeline.h"
#include "run/RunState.h"
#include "services/F_StrLst.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"
#include "shell/MainPages.h"

namespace vx {
namespace {

constexpr Translator trFrequencyResults{"FrequencyResults"};

// Fixed notation with one decimal and no group separator, so 1234.56 gives "1234.6" with the
// user's decimal mark.
QString fixedOneDecimal(double value) {
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', 1);
}

// Unlike fixedOneDecimal this keeps the locale's group separator and shows no decimals: 1234 gives
// "1,234" in an English locale.
QString grouped(double value) { return QLocale().toString(value, 'f', 0); }

// Percentage of part in whole, e.g. 25 of 200 gives 12.5; NaN for a zero or non-finite whole,
// which the formatters turn into an empty cell.
double percentOf(double part, double whole) {
  if (whole == 0 || !std::isfinite(whole)) return std::nan("");
  return part / whole * 100;
}

// Characters of the text in reverse order, surrogate pairs kept together.
QString reversedText(const QString& text) {
  // Used for word-ending order: "walked" becomes "deklaw", so words with the same ending sort next
  // to each other.
  QString out;
  out.reserve(text.size());
  for (qsizetype i = text.size(); i > 0;) {
    // A high and low surrogate are copied in their own order, so a character outside the BMP stays
    // valid when reversed.
    if (i >= 2 && text[i - 1].isLowSurrogate() && text[i - 2].isHighSurrogate()) {
      out += text[i - 2];
      out += text[i - 1];
      i -= 2;
    } else {
      out += text[--i];
    }
  }
  return out;
}

}  // namespace

const char* FrequencyHeading(int column) {
  static const char* const headings[NormColumnCount] = {
      "",        "FREQUENCY",     "% SHOWN",  "% PROCESSED", "% TOTAL", "NO. CASES",
      "% CASES", "TF \u2022 IDF", "Expected", "Deviation",   "Z",       "P (2-tails)"};
  // Out-of-range columns give an empty heading instead of reading past the table.
  return column >= 0 && column < NormColumnCount ? headings[column] : "";
}

FrequencyRunTotals CurrentRunTotals() {
  const RunState& run = runState();
  FrequencyRunTotals t;
  // Converted to double so that processed() and the percentages are computed in floating point.
  t.tokens = static_cast<double>(run.Counters.Tokens64);
  t.exclusionHits = static_cast<double>(run.Counters.ExcludedTokens);
  t.casesProcessed = run.ProcessedCaseCount;
  t.types = run.Counters.Types;
  // The time of the status line starts once the engine is configured.
  if (run.ProcessingStart.isValid() && run.RunEnd.isValid() && run.ProcessingStart <= run.RunEnd)
    t.seconds = run.ProcessingStart.msecsTo(run.RunEnd) / 1000.0;
  else
    t.seconds = run.Counters.ProcessingSeconds;
  t.excludedCases = run.ExcludedCaseCount;
  return t;
}

double NearestInteger(double value) { return std::nearbyint(value); }

QString FormatPercent(double value) {
  if (!std::isfinite(value)) return QString();
  return fixedOneDecimal(value) + u'%';
}

QString FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return QString();
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', decimals);
}

QString FormatTfIdf(double value) {
  if (!std::isfinite(value)) return QString();
  return fixedOneDecimal(value);
}

QString FrequencyStatusSummary(double shown, double types, double tokens, double seconds,
                               int excludedCases) {
  // Rounds to tenths first, so 59.96 s gives t = 60.0 and stays in the seconds form ("60.0s"),
  // while 65.04 s gives t = 65.0, 65 / 60 truncates to 1 and 65 % 60 is zero-padded to "1m05s".
  const double t = NearestInteger(seconds * 10) / 10;
  QString text = trFrequencyResults("Shown: %1     Types: %2     Tokens: %3")
                     .arg(grouped(shown), grouped(types), grouped(tokens));
  if (t > 60) {
    const qint64 whole = static_cast<qint64>(std::trunc(t));
    text += trFrequencyResults("     Time: %1m%2s")
                .arg(static_cast<qint64>(std::trunc(t / 60)))
                .arg(whole % 60, 2, 10, QChar(u'0'));
  } else {
    text += trFrequencyResults("     Time: %1s").arg(fixedOneDecimal(t));
  }
  // The exclusion note is added only when at least one case was excluded.
  if (excludedCases > 0)
    text += QStringLiteral("       (") + QString::number(excludedCases) +
            trFrequencyResults(" cases excluded)");
  return text;
}

QString NothingProcessedText() {
  return trFrequencyResults(
      "No word was processed: no document was analysed or every word was excluded.");
}

// --- The model -----------------------------------------------------------------------------

FrequencyTableModel::FrequencyTableModel(QObject* parent) : QAbstractTableModel(parent) {}

double FrequencyTableModel::fill(const FastStringList& list, const FrequencyRunTotals& totals) {
  // The reset brackets the whole rebuild so attached views drop every cached row and column at
  // once.
  beginResetModel();
  const int n = list.Count();
  double total = 0;
  // The total is the sum of rounded frequencies of every list entry; it is the base of the "%
  // SHOWN" column and fill's return value.
  for (int i = 0; i < n; ++i) total += NearestInteger(list.GetValue(i, 1));

  // Frequency rounded to hundredths, descending; equal values in text order.
  std::vector<double> keys(n);
  // The sort key is the frequency in hundredths, so 3.004 and 3.001 both give 300 and fall back to
  // the list's own Compare order.
  for (int i = 0; i < n; ++i) keys[i] = NearestInteger(list.GetValue(i, 1) * 100);
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Only an index permutation is sorted, which leaves the list untouched; the stable sort keeps
  // list order among rows that both tie-breakers call equal.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (keys[a] != keys[b]) return keys[a] > keys[b];
    return list.Compare(list.Strings(a), list.Strings(b)) < 0;
  });

  // Processed tokens are all tokens minus exclusion hits; "% PROCESSED" divides by this and "%
  // TOTAL" by all tokens.
  const double processed = totals.processed();
  rows_.clear();
  // New rows start with NaN comparison values, so comparison cells are empty until setNormCells
  // fills them again.
  rows_.resize(n);
  for (int r = 0; r < n; ++r) {
    const int i = order[r];
    FrequencyRow& row = rows_[r];
    row.text = list.Strings(i);
    row.frequency = NearestInteger(list.GetValue(i, 1));
    row.cases = NearestInteger(list.GetValue(i, 2));
    row.tfidf = list.GetValue(i, 5);
    row.pctShown = percentOf(row.frequency, total);
    row.pctProcessed = percentOf(row.frequency, processed);
    row.pctTotal = percentOf(row.frequency, totals.tokens);
    row.pctCases = percentOf(row.cases, totals.casesProcessed);
  }
  // After a fill the grid shows the frequency order of the fill, which sortColumn() reports as -1.
  sortColumn_ = -1;
  sortOrder_ = Qt::DescendingOrder;
  endResetModel();
  return total;
}

void FrequencyTableModel::setNormColumns(bool on) {
  // Asking for the current state changes no columns; switching off again still empties the
  // comparison cells.
  if (on == normColumns_) {
    if (!on) clearNormCells();
    return;
  }
  if (on) {
    // Columns 8 to 11 are inserted or removed inside the begin/end pair so views add or drop them,
    // and the cells are emptied so numbers of an earlier comparison never reappear.
    beginInsertColumns(QModelIndex(), FrequencyColumnCount, NormColumnCount - 1);
    normColumns_ = true;
    clearNormCells();
    endInsertColumns();
  } else {
    beginRemoveColumns(QModelIndex(), FrequencyColumnCount, NormColumnCount - 1);
    normColumns_ = false;
    clearNormCells();
    endRemoveColumns();
  }
}

void FrequencyTableModel::clearNormCells() {
  // All four comparison values of every row become NaN; views are told only while those columns
  // exist.
  for (FrequencyRow& r : rows_) r.expected = r.deviation = r.z = r.p = std::nan("");
  if (normColumns_ && !rows_.empty())
    Q_EMIT dataChanged(index(0, ColExpected), index(rowCount() - 1, ColP));
}

void FrequencyTableModel::setNormCells(int row, double expected, double deviation, double z,
                                       double p) {
  // Rows outside the grid are ignored; the signal covers columns 8 to 11 of that row and is sent
  // only while they are shown.
  if (row < 0 || row >= rowCount()) return;
  FrequencyRow& r = rows_[row];
  r.expected = expected;
  r.deviation = deviation;
  r.z = z;
  r.p = p;
  if (normColumns_) Q_EMIT dataChanged(index(row, ColExpected), index(row, ColP));
}

void FrequencyTableModel::clear() {
  beginResetModel();
  rows_.clear();
  // Resets the sort column to the fill order.
  sortColumn_ = -1;
  endResetModel();
}

void FrequencyTableModel::removeRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows(QModelIndex(), row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

int FrequencyTableModel::findRow(const QString& text) const {
  // Linear scan; the first row with exactly this text wins.
  for (int r = 0; r < rowCount(); ++r)
    if (rows_[r].text == text) return r;
  return -1;
}

void FrequencyTableModel::setGuidelines(bool on) {
  if (guidelines_ == on) return;
  guidelines_ = on;
  // Only the background role is announced, so views repaint the banding without refetching texts.
  if (!rows_.empty())
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, FrequencyColumnCount - 1),
                       {Qt::BackgroundRole});
}

QString FrequencyTableModel::cellText(int row, int column) const {
  if (row < 0 || row >= rowCount()) return QString();
  const FrequencyRow& r = rows_[row];
  switch (column) {
    case ColItem:
      return r.text;
    case ColFrequency:
      // Frequencies and case counts are already rounded, so they print as whole numbers.
      return QString::number(static_cast<qint64>(r.frequency));
    case ColPctShown:
      return FormatPercent(r.pctShown);
    case ColPctProcessed:
      return FormatPercent(r.pctProcessed);
    case ColPctTotal:
      return FormatPercent(r.pctTotal);
    case ColCases:
      return QString::number(static_cast<qint64>(r.cases));
    case ColPctCases:
      return FormatPercent(r.pctCases);
    case ColTfIdf:
      return FormatTfIdf(r.tfidf);
    case ColExpected:
      return normColumns_ ? FormatFixed(r.expected, 1) : QString();
    case ColDeviation:
      // The percent sign is added only to a finite deviation, so an empty deviation stays fully
      // empty instead of showing "%".
      return normColumns_ && std::isfinite(r.deviation) ? FormatFixed(r.deviation, 1) + u'%'
                                                        : QString();
    case ColZ:
      return normColumns_ ? FormatFixed(r.z, 2) : QString();
    case ColP:
      return normColumns_ ? FormatFixed(r.p, 3) : QString();
    default:
      return QString();
  }
}

int FrequencyTableModel::rowCount(const QModelIndex& parent) const {
  // Flat table: a valid parent has no children.
  return parent.isValid() ? 0 : rowCount();
}

int FrequencyTableModel::columnCount(const QModelIndex& parent) const {
  // The column count follows setNormColumns: 8 columns normally, 12 with comparisons.
  return parent.isValid() ? 0 : (normColumns_ ? NormColumnCount : FrequencyColumnCount);
}

QVariant FrequencyTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
      return index.column() == ColItem ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                       : QVariant(Qt::AlignCenter);
    case Qt::BackgroundRole:
      // Grid rows count from 1 below the heading: odd rows white, even ones banded.
      if (!guidelines_) return {};
      // Row index 0 is grid row 1 and white; index 1 is grid row 2 and banded, and so on.
      return (index.row() + 1) % 2 == 0 ? QColor(kBandColour) : QColor(Qt::white);
    case Qt::FontRole:
      // Bold applies only in column 0 and only when a category test is installed and accepts the
      // text.
      if (index.column() == ColItem && isCategory_ && isCategory_(rows_[index.row()].text)) {
        QFont font;
        font.setBold(true);
        return font;
      }
      return {};
    default:
      return {};
  }
}

QVariant FrequencyTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal)
    return QAbstractTableModel::headerData(section, orientation, role);
  // Headings are stored untranslated and passed through tr when the view asks.
  if (role == Qt::DisplayRole) return tr(FrequencyHeading(section));
  if (role == Qt::FontRole) {
    QFont font;
    font.setBold(true);
    return font;
  }
  return {};
}

int FrequencyTableModel::compareItems(const QString& a, const QString& b) const {
  if (wordOrderMode_ == OrderDictionary) {
    // Texts without a category order number (negative result or no callback) get this large
    // number, so they sort after every category.
    constexpr int kNotACategory = 100000000;
    auto orderOf = [&](const QString& t) {
      const int o = categoryOrder_ ? categoryOrder_(t) : -1;
      return o < 0 ? kNotACategory : o;
    };
    const int oa = orderOf(a), ob = orderOf(b);
    // Example: order numbers 3 and 7 give -1; equal numbers, including two non-categories, fall
    // back to a case-sensitive comparison.
    if (oa != ob) return oa < ob ? -1 : 1;
    return QString::compare(a, b, Qt::CaseSensitive);
  }
  if (wordOrderMode_ == OrderWordEnding)
    return QString::compare(reversedText(a), reversedText(b), Qt::CaseSensitive);
  return QString::compare(a, b, Qt::CaseInsensitive);
}

void FrequencyTableModel::sort(int column, Qt::SortOrder order) {
  // columnCount() depends on setNormColumns, so sorting a comparison column is ignored while those
  // columns are hidden.
  if (column < 0 || column >= columnCount()) return;
  // The layout signals bracket the reordering so views and persistent indexes can be updated
  // consistently.
  Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  auto value = [column](const FrequencyRow& r) {
    switch (column) {
      case ColFrequency:
        return r.frequency;
      case ColPctShown:
        return r.pctShown;
      case ColPctProcessed:
        return r.pctProcessed;
      case ColPctTotal:
        return r.pctTotal;
      case ColCases:
        return r.cases;
      case ColPctCases:
        return r.pctCases;
      case ColExpected:
        return r.expected;
      case ColDeviation:
        return r.deviation;
      case ColZ:
        return r.z;
      case ColP:
        return r.p;
      default:
        return r.tfidf;
    }
  };
  auto less = [&](const FrequencyRow& a, const FrequencyRow& b) {
    if (column == ColItem) return compareItems(a.text, b.text) < 0;
    // An empty cell (no number) counts as the lowest value.
    const double va = value(a), vb = value(b);
    // NaN is mapped to minus infinity because NaN compares false both ways, which would break the
    // ordering; empty cells thus come first ascending and last descending.
    const double x = std::isnan(va) ? -INFINITY : va, y = std::isnan(vb) ? -INFINITY : vb;
    return x < y;
  };
  const QModelIndexList before = persistentIndexList();
  std::vector<int> perm(rows_.size());
  std::iota(perm.begin(), perm.end(), 0);
  std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
    // Descending order swaps the arguments instead of negating the result, so equal rows keep
    // their relative order in both directions.
    return order == Qt::AscendingOrder ? less(rows_[a], rows_[b]) : less(rows_[b], rows_[a]);
  });
  std::vector<FrequencyRow> sorted;
  sorted.reserve(rows_.size());
  std::vector<int> newPosition(rows_.size());
  for (std::size_t i = 0; i < perm.size(); ++i) {
    sorted.push_back(std::move(rows_[perm[i]]));
    // newPosition maps each old row number to its new one so persistent indexes, for example
    // selections, follow their rows.
    newPosition[perm[i]] = static_cast<int>(i);
  }
  rows_ = std::move(sorted);
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& i : before) after << index(newPosition[i.row()], i.column());
  // Must run before layoutChanged so views see the remapped indexes when they refresh.
  changePersistentIndexList(before, after);
  sortColumn_ = column;
  sortOrder_ = order;
  Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- The page ------------------------------------------------------------------------------

FrequencyPageState& frequencyPage() {
  // Function-local statics are created on first use and shared by every caller.
  static FrequencyPageState state;
  return state;
}

FrequencyTableModel& wordGridModel() {
  // Created once and never deleted, so it lives for the whole program run.
  static FrequencyTableModel* model = [] {
    auto* m = new FrequencyTableModel;
    // The callbacks query activeModel() at each call, so a model loaded later takes effect without
    // rebuilding the grid model.
    m->setCategoryOrder([](const QString& text) { return activeModel().categoryOrder(text); });
    m->setCategoryTest([](const QString& text) {
      const int shown = frequencyPage().shownList;
      // Categories are bold only while all items or included items are shown, not in the leftover
      // list.
      return (shown == ShowAll || shown == ShowIncluded) && activeModel().categoryOrder(text) >= 0;
    });
    return m;
  }();
  return *model;
}

FrequencyHooks& frequencyHooks() {
  static FrequencyHooks hooks;
  return hooks;
}

void InstallFrequencyResults() {
  // The run's integer argument is ignored.
  runHooks().DisplayFrequencyResults = [](int) { DisplayFrequencyResults(); };
}

namespace {

void showSummary(const QString& text) {
  frequencyPage().statusSummary = text;
  interaction().setStatusPanelText(2, text);
  // Events are processed so the summary appears before any further work.
  interaction().processEvents();
}

struct BusyCursor {
  // The busy cursor is restored on every return path of DisplayFrequencyResults, including the
  // early one.
  BusyCursor() { interaction().setBusyCursor(true); }
  ~BusyCursor() { interaction().setBusyCursor(false); }
};

}  // namespace

void DisplayFrequencyResults() {
  // Nothing is shown while the program is starting up.
  if (programState().StartingUp) return;
  FrequencyPageState& page = frequencyPage();
  RunState& run = runState();
  FrequencyTableModel& model = wordGridModel();
  BusyCursor busy;
  page.shownList = textSettings().ShowLst;
  const FrequencyRunTotals totals = CurrentRunTotals();

  // A run without any processed token leaves nothing to show: the rows of an
  // earlier run must not pass for its results.
  if (totals.processed() <= 0) {
    model.clear();
    page.includedTotal = 0;
    run.ShownFrequency = 0;
    page.emptyReason = NothingProcessedText();
    // The progress bar is reset and the reason shown instead of a summary, and the resultsShown
    // hook still runs.
    interaction().showStatusProgress(0);
    showSummary(page.emptyReason);
    if (frequencyHooks().resultsShown) frequencyHooks().resultsShown();
    return;
  }
  page.emptyReason.clear();

  bool filled = false;
  double total = 0;
  switch (page.shownList) {
    case ShowIncluded:
      // The included list is used when it has items; otherwise, while categorization is active,
      // the valid words stand in for it.
      if (run.IncludedItems.Count() > 0) {
        total = model.fill(run.IncludedItems, totals);
        filled = true;
      } else if (textSettings().CategorizationActive) {
        // The flag is never reset here, so the warning appears at most once per program run.
        if (!page.emptyDictionaryWarningGiven) {
          ShowMessageText(
              trFrequencyResults(
                  "WARNING! No dictionary item has been found or has met frequency criteria!") +
              QStringLiteral("\r\n") +
              trFrequencyResults("The included list will be set to all valid words."));
          page.emptyDictionaryWarningGiven = true;
        }
        // Every such run shows the valid words, not only the first one.
        total = model.fill(run.LeftoverWords, totals);
        filled = true;
      }
      // The included total and the run's shown frequency are updated even when nothing was filled,
      // and then become 0.
      page.includedTotal = total;
      run.ShownFrequency = total;
      break;
    case ShowLeftover:
      total = model.fill(run.LeftoverWords, totals);
      filled = true;
      // The included total is reset only when the included list is empty; otherwise the value of
      // the last Included display remains.
      if (run.IncludedItems.Count() == 0) {
        page.includedTotal = 0;
        run.ShownFrequency = 0;
      }
      break;
    // ShowAll and any other value fill nothing, so the grid is emptied below.
    default:
      break;
  }
  if (!filled) model.clear();

  interaction().showStatusProgress(0);
  // The shown count is the number of grid rows, not the frequency total.
  showSummary(FrequencyStatusSummary(model.rowCount(), totals.types, totals.tokens, totals.seconds,
                                     totals.excludedCases));
  if (frequencyHooks().resultsShown) frequencyHooks().resultsShown();
}

void ShowLstChange(int shownList) {
  if (programState().StartingUp) return;
  // The choice is stored in the settings first because DisplayFrequencyResults reads ShowLst from
  // there.
  textSettings().ShowLst = shownList;
  frequencyPage().shownList = shownList;
  DisplayFrequencyResults();
  const FrequencyHooks& hooks = frequencyHooks();
  if (hooks.updateSortListCaptions) hooks.updateSortListCaptions();
  // A fill rebuilds the rows with empty comparison cells, so norms and frequency lists must be
  // applied again after the display.
  if (hooks.reapplyNormsAndFrequencies) hooks.reapplyNormsAndFrequencies();
  interaction().processEvents();
  if (hooks.refreshButtons) hooks.refreshButtons();
}

void RecountClick(int activePage) {
  const FrequencyHooks& hooks = frequencyHooks();
  // Only the Frequencies and crosstab pages recompute; any other page does nothing.
  if (activePage != PageFrequency && activePage != PageCrosstab) return;
  if (hooks.runAnalysis)
    hooks.runAnalysis();
  else
    ProcessDocumentsForAnalysis();
  if (activePage == PageFrequency) {
    // On the Frequencies page the selection handler runs for row 1 as if the user had selected it.
    if (hooks.selectionChanged) hooks.selectionChanged(1, 1);
  } else if (hooks.crosstabRecount) {
    hooks.crosstabRecount();
  }
}

void ClearAllResults() {
  wordGridModel().clear();
  if (frequencyHooks().clearOtherResultGrids) frequencyHooks().clearOtherResultGrids();
}

void InfoBtnClick() { ShowMessageText(runState().CollectionStatisticsText); }

bool RemoveIncludedWord(int row) {
  if (programState().StartingUp || frequencyPage().shownList != ShowIncluded) return false;
  FrequencyTableModel& model = wordGridModel();
  if (row < 0 || row >= model.rowCount()) return false;
  FastStringList& included = runState().IncludedItems;
  // The included entry is found by the row's text, not by position, because grid rows may be
  // sorted differently from the list.
  const int index = included.IndexOf(model.rowAt(row).text);
  if (index < 0) return false;
  included.DeleteItem(index);
  // The grid is rebuilt from the changed list, so the row disappears and the frequency order and
  // percentages are computed again.
  DisplayFrequencyResults();
  return true;
}

}  // namespace vx
