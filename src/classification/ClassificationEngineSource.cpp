/*
 * Serves the classification code with data from the last run and from the text engine. Features
 * are the run's included items, read in sorted order. Cases are the processed records together
 * with their token counts. A variable's classes come from the value token list kept at that
 * variable's position. runCases fills a record-to-token cache; caseFrequencies reads that cache
 * and calls runCases itself when the cache is empty. categoriesOfText creates a clone of engine
 * instance 0 on first use, keeps it, and clears it before and after each text; reset destroys the
 * clone and empties the cache. engineClassificationSource hands out a single shared instance.
 */
#include "classification/ClassificationEngineSource.h"

#include <algorithm>

#include "data/Variables.h"
#include "engine/TW_Common_Interface.h"
#include "run/ResultLists.h"
#include "run/RunState.h"
#include "services/SListType.h"

namespace vx {

namespace {

// Finds the variable's position in ValueListVariables and returns the token list at the same
// position in ValueTokenLists. The result is null when the name is absent or when there are fewer
// lists than names.
const FastStringList* valueListOf(const QString& variable) {
  const int j = static_cast<int>(runState().ValueListVariables.indexOf(variable));
  const auto& lists = runState().ValueTokenLists;
  return j >= 0 && static_cast<std::size_t>(j) < lists.size()
             ? lists[static_cast<std::size_t>(j)].get()
             : nullptr;
}

// Numbers in numeric order before other values, those as text.
bool valueLess(const QString& a, const QString& b) {
  bool okA = false, okB = false;
  const double x = a.toDouble(&okA), y = b.toDouble(&okB);
  if (okA && okB) return x < y;
  // When only one side parses as a number, that side sorts first: valueLess("7", "x") is true and
  // valueLess("x", "7") is false. With both numeric, "2" sorts before "10".
  if (okA != okB) return okA;
  return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// The included items in the order of the engine's record-by-category table, which is
// built from the list sorted by text.
FastStringList& sortedItems() {
  FastStringList& items = runState().IncludedItems;
  // The sorted flag stays set on the shared list. Every feature accessor here goes through this
  // function, so index i names the same item in features, featureFrequencies, featureCases and
  // featureHits.
  items.SetSorted(true);
  return items;
}

}  // namespace

EngineClassificationSource& engineClassificationSource() {
  // Function-local static, created on the first call and shared by every caller.
  static EngineClassificationSource source;
  return source;
}

EngineClassificationSource::~EngineClassificationSource() = default;

void EngineClassificationSource::reset() {
  tokens_.clear();
  // A value of -1 means no clone exists. An exception from the destroy call is swallowed, so the
  // handle is still reset to -1 below.
  if (textInstance_ >= 0) {
    try {
      twCommon_ContentAnalysis_Destroy(textInstance_);
    } catch (const std::exception&) {
    }
  }
  textInstance_ = -1;
}

QStringList EngineClassificationSource::features() {
  const FastStringList& items = sortedItems();
  QStringList names;
  for (int i = 0; i < items.Count(); ++i) names << items.Strings(i);
  return names;
}

std::vector<double> EngineClassificationSource::featureFrequencies() {
  const FastStringList& items = sortedItems();
  std::vector<double> v;
  // Column 1 of each item's values is returned as that feature's frequency.
  for (int i = 0; i < items.Count(); ++i) v.push_back(items.GetValue(i, 1));
  return v;
}

std::vector<double> EngineClassificationSource::featureCases() {
  const FastStringList& items = sortedItems();
  std::vector<double> v;
  // Column 2 of each item's values is returned as the number of cases holding that feature.
  for (int i = 0; i < items.Count(); ++i) v.push_back(items.GetValue(i, 2));
  return v;
}

double EngineClassificationSource::caseCount() { return runState().ProcessedRecords.Count(); }

double EngineClassificationSource::wordCount() { return runState().TotalTokenCount; }

std::vector<std::pair<int, double>> EngineClassificationSource::runCases() {
  const FastStringList& records = runState().ProcessedRecords;
  std::vector<std::pair<int, double>> cases;
  // The cache is rebuilt on every call. If a record number appears twice, the hash keeps the later
  // token count, while the vector keeps both pairs.
  tokens_.clear();
  for (int i = 0; i < records.Count(); ++i) {
    // The record number is parsed from the list text; a string that is not a number gives 0.
    const int record = records.Strings(i).toInt();
    const double tokens = static_cast<double>(records.IntObject(i));
    cases.emplace_back(record, tokens);
    tokens_.insert(record, tokens);
  }
  // Pairs sort by record number first and then by token count.
  std::sort(cases.begin(), cases.end());
  return cases;
}

std::vector<ClassificationSource::ClassInfo> EngineClassificationSource::classes(
    const QString& variable) {
  std::vector<ClassInfo> out;
  const FastStringList* list = valueListOf(variable);
  if (!list) return out;
  for (int i = 0; i < list->Count(); ++i)
    out.push_back({list->Strings(i), list->GetValue(i, 2), list->GetValue(i, 1)});
  // A stable sort keeps list order for values that compare as equal, for example "01" and "1",
  // which both parse to 1.
  std::stable_sort(out.begin(), out.end(), [](const ClassInfo& a, const ClassInfo& b) {
    return valueLess(a.value, b.value);
  });
  return out;
}

QString EngineClassificationSource::valueLabel(const QString& variable, const QString& value) {
  return GetValueLabelByName(variable, value, false);
}

std::vector<std::pair<int, QString>> EngineClassificationSource::caseValues(
    const QString& variable) {
  std::vector<std::pair<int, QString>> out;
  const FastStringList* list = valueListOf(variable);
  if (!list) return out;
  // Each record number under an item gives one pair. A record listed under two values therefore
  // appears twice in the result.
  for (int i = 0; i < list->Count(); ++i)
    if (const ItemType* item = list->Item(i))
      for (const std::int32_t record : item->RecordNumbers)
        out.emplace_back(record, list->Strings(i));
  return out;
}

std::vector<std::pair<int, double>> EngineClassificationSource::featureHits(int f) {
  const FastStringList& items = sortedItems();
  // An index outside the sorted items gives no hits.
  if (f < 0 || f >= items.Count()) return {};
  const QString item = items.Strings(f);
  TtwArrayOfExpressionLocation locations =
      twCommon_ContentAnalysis_CategoryLocationOverall(item, QStringLiteral("R"), 0);
  // When the item has no category locations in instance 0, its locations are looked up as a
  // leftover word instead.
  if (locations.empty())
    locations = twCommon_ContentAnalysis_LeftoverLocationOverall(item, QStringLiteral("R"), 0);
  std::vector<std::pair<int, double>> hits;
  hits.reserve(locations.size());
  for (const TtwExpressionLocation& l : locations)
    hits.emplace_back(static_cast<int>(l.RecordNo), l.Frequency);
  return hits;
}

std::vector<double> EngineClassificationSource::caseFrequencies(int record, double& wordTotal) {
  // The record-by-category table must exist before its frequencies are read. The token cache is
  // filled on demand, and a record missing from it gets a word total of 0.
  EnsureRecordCategoryTable();
  if (tokens_.isEmpty()) runCases();
  // The engine's array follows the table's items; a case's word total is its token count.
  TtwArrayOfDouble values =
      twCommon_ContentAnalysis_RecordCategoryFrequencies(static_cast<quint32>(record), 0);
  wordTotal = tokens_.value(record, 0.0);
  return std::vector<double>(values.begin(), values.end());
}

std::vector<std::pair<QString, double>> EngineClassificationSource::categoriesOfText(
    const QString& text, double& tokens) {
  // The text goes through a copy of the main instance as a document of its own, so
  // that features which are leftover words taken in count as well as categories.
  if (textInstance_ < 0) textInstance_ = twCommon_ContentAnalysis_CreateClone(0);
  // The clone is cleared first, so counts from an earlier text do not add to this one.
  twCommon_ContentAnalysis_Clear(textInstance_);
  twCommon_ContentAnalysis_ProcessTextString(text, 1, 1, 0, textInstance_);
  tokens = twCommon_ContentAnalysis_NumberOfTokensInDocument(textInstance_);
  const QStringList names = features();
  // All feature names go to the engine as one CRLF-joined argument. Both returned arrays are then
  // read by position, with missing positions read as 0.
  const QString items = names.join(QStringLiteral("\r\n"));
  const TtwArrayOfDouble categories =
      twCommon_ContentAnalysis_CategoryFrequencyOverall(items, textInstance_);
  const TtwArrayOfDouble leftovers =
      twCommon_ContentAnalysis_LeftoverFrequencyOverall(items, textInstance_);
  std::vector<std::pair<QString, double>> out;
  for (qsizetype i = 0; i < names.size(); ++i) {
    const auto at = [i](const TtwArrayOfDouble& v) {
      return i < static_cast<qsizetype>(v.size()) ? v[static_cast<std::size_t>(i)] : 0.0;
    };
    // A category frequency takes precedence, and the leftover frequency is used only where it is
    // 0. For example, category 0 and leftover 2 give 2. Features whose value is still 0 are left
    // out of the result.
    const double v = at(categories) > 0 ? at(categories) : at(leftovers);
    if (v > 0) out.emplace_back(names[i], v);
  }
  // The clone is cleared again, so it holds no text between calls.
  twCommon_ContentAnalysis_Clear(textInstance_);
  return out;
}

}  // namespace vx
