#pragma once
// Other analyses run on the topics: the topics become the categories of a temporary
// analysis (each topic a category of its keywords, its exceptions weighted 0, its
// spelling corrections as substitutions), the crosstab, co-occurrence, export or map
// window works on them, and the main analysis comes back afterwards.
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

#include "run/TemporaryAnalysis.h"

namespace vx {

// The windows the topic window hands its topics to; a command whose hook is empty stays
// disabled.
struct TopicAnalysisHooks {
  std::function<void()> crosstab;      // "Perform crosstab on extracted topics"
  std::function<void()> cooccurrence;  // "Perform cooccurrence analysis on topics"
  std::function<void(bool powerBi)> tableau;
  // "Map selected items": every topic's category name, the selected rows marked.
  std::function<void(const QStringList& topics, const QList<bool>& selected)> map;
};
TopicAnalysisHooks& topicAnalysisHooks();

// Dictionary text (BuildTopicDictionary) as custom dictionary lines
// "category<TAB>item<TAB>weight".
QStringList TopicDictionaryLines(const QString& dictionaryText);
// "word=correction" of every spelling correction of the grid.
QStringList TopicSubstitutionLines();
// The category name of every grid row, in grid order.
QStringList TopicCategoryNames();
// The temporary dictionary of the topics, loadings as weights when the extraction
// setting asks for them.
TemporaryDictionary TopicTemporaryDictionary();

// The analysis on the topics while the scope lasts; leaving it, also by an exception,
// restores the main analysis and reloads the topic vectors.
class TopicAnalysisScope {
 public:
  TopicAnalysisScope();
  ~TopicAnalysisScope();
  TopicAnalysisScope(const TopicAnalysisScope&) = delete;
  TopicAnalysisScope& operator=(const TopicAnalysisScope&) = delete;

 private:
  std::unique_ptr<TemporaryAnalysisScope> scope_;
};

// `names` matched to the items of the last run without regard to case (the engine may
// report a category in another case); a name without a match stays as it is.
QStringList NamesAsRunItems(const QStringList& names, const QStringList& runItems);

}  // namespace vx
