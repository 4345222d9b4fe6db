#pragma once
// An analysis run with a dictionary of its own (phrases, clusters or topics as the
// categories) on a temporary engine instance made the default, so that a window
// opened meanwhile (crosstab, co-occurrence, export, map) works on those categories.
// The main instance comes back when the scope ends, also by an exception.
#include <QStringList>
#include <functional>

namespace vx {

// What the scope reaches; the defaults reach the engine and the pipeline.
struct TemporaryAnalysisHost {
  std::function<int()> createInstance;                // twCommon_ContentAnalysis_Create
  std::function<void(int id)> setDefaultInstance;     // ..._SetDefaultInstanceId
  std::function<void()> processDocuments;             // ProcessDocumentsForAnalysis
  std::function<void()> resetContentAnalysis;         // ResetContentAnalysis
  std::function<void(bool allowed)> allowPageChange;  // the main window's page changes
  std::function<void()> markResultsOutOfDate;
};
TemporaryAnalysisHost& temporaryAnalysisHost();

// Run mode 1 selects the items of a phrase analysis by the phrase options' criteria;
// mode 2 keeps every category of the dictionary.
constexpr int kPhraseAnalysisMode = 1;
constexpr int kCustomDictionaryMode = 2;

struct TemporaryDictionary {
  // "category<TAB>expression<TAB>weight" lines.
  QStringList lines;
  // "word=replacement" lines taken before the model's own substitutions.
  QStringList substitutions;
  int runMode = kCustomDictionaryMode;
  // The main results count as out of date afterwards (the next page change recounts).
  bool markOutOfDate = true;
};

// The page stays put and the analysis runs on the dictionary; leaving the scope goes
// back to the main instance, clears the temporary lists, marks the results out of date
// when asked and allows page changes again.
class TemporaryAnalysisScope {
 public:
  explicit TemporaryAnalysisScope(const TemporaryDictionary& dictionary);
  ~TemporaryAnalysisScope();
  TemporaryAnalysisScope(const TemporaryAnalysisScope&) = delete;
  TemporaryAnalysisScope& operator=(const TemporaryAnalysisScope&) = delete;

 private:
  void restore();
  bool created_ = false;
  bool markOutOfDate_ = true;
};

}  // namespace vx
