#pragma once
// The active categorization model: the flat lists that a text-processing run
// hands to the text engine, rebuilt from the categorization model before every
// run, and the dictionary text made of them.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/Overlaps.h"

namespace vx {

// One dictionary entry of the active model.
struct ModelItem {
  QString expression;  // normalized (upper-cased unless case sensitive, "^" or "~")
  QString category;    // normalized category name; " /R/" marks a concealed or copied one
  double weight = 1;
  std::uint64_t itemId = 0;  // tree item that produced it
};

struct CategoryIndexEntry {
  QString category;
  int treeIndex = -1;  // absolute index of the tree item that produced the entry
};

struct CategoryOrderEntry {
  QString name;
  int before = 0;  // number of categories listed before this one
};

struct ActiveCategorizationModel {
  // Sorted by expression (then category); an expression occurs once per category.
  std::vector<ModelItem> ModelItemList;
  // "category<TAB>rule text<TAB>weight"; rules whose categories others refer to first.
  QStringList RuleList;
  QStringList ActiveExclusionList;
  std::vector<CategoryIndexEntry> CategoryIndexList;  // order of addition
  std::vector<CategoryOrderEntry> CategoryOrderList;  // sorted by name

  void clear();
  // The category's position among the categories (-1 when absent).
  int categoryOrder(const QString& name) const;
};

enum class OverlapChoice {
  CancelAnalysis,  // "Cancel analysis"
  Review,          // "Cancel and review duplicates"
  EnableOverlaps,  // "Enable overlaps and run analysis"
};

// The overlap windows; without a warning handler the question goes through the
// user-interaction seam as a Yes (enable overlaps) / No (cancel) question.
struct OverlapHooks {
  std::function<OverlapChoice(int count, const QString& message)> warning;
  std::function<void(std::vector<OverlapRow>& rows)> review;  // "List of Overlaps"
  std::function<void()> showFrequencyPage;
};
OverlapHooks& overlapHooks();

struct BuildReport {
  int overlapCount = 0;
  std::optional<OverlapChoice> overlapChoice;
  std::vector<OverlapRow> overlaps;  // the rows offered for review
  bool stopped = false;              // the run that asked for the build must stop
  QStringList circularRules;         // rule lines that refer to each other
};

// Rebuilds `active` from the model and its settings; may ask about overlaps and
// raise the stop flag.
BuildReport BuildActiveCategorizationModel(TCategorizationModel& model,
                                           ActiveCategorizationModel& active);
// The main window's model into the program's active model.
BuildReport BuildActiveCategorizationModel();
ActiveCategorizationModel& activeModel();

// The dictionary text handed to the engine: one line per entry (rules skipped)
// "category<TAB>expression<TAB>weight", then the rule lines; "/R/" written "(R)";
// weights with "." as decimal separator; every line ends in CR LF.
QStringList DictionaryLines(const ActiveCategorizationModel& active);
QString BuildDictionaryText(const ActiveCategorizationModel& active);

}  // namespace vx
