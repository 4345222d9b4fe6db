#pragma once
// The options behind the phrase window's three small dialogs: the string
// filter of the phrase grid, the processing options of analyses run on phrases
// (bound to clusterPhraseCriteria()), and the phrase comparison options kept in
// the open project's options file.
#include <QString>
#include <QStringList>

#include "run/RunState.h"

namespace vx {

// The filter text of the last Apply, kept while the program runs.
QString& PhraseFilterText();
// Whether a phrase passes the filter: some trimmed, non-empty line occurs in it
// (letter case as typed); with wholeWord the line must stand between blanks or
// the phrase's ends.
bool PhraseMatchesFilter(const QString& phrase, const QStringList& lines, bool wholeWord);

// The minimum-frequency rule of the processing options: with "Keep a maximum
// of" checked and a criterion beyond "TF*IDF" (index 3 or more), inclusion and
// exclusion by a frequency below 10 are raised to 10. True when it changed
// something (the dialog then says "Minimum frequency set to 10 or more!").
bool AdjustMinFreqRule(SelectionCriteria& c);

// Options of the phrase comparison.
struct PhraseComparisonOptions {
  int PhraseComparisonStat =
      2;  // "Frequency", "Case occurrence", "Freq per 100 cases", "Case percent"
  int CrossWith = 0;
  int StatType = 1;  // "None", "Chi-square", "Max Chi²", "Pearson's R"
  bool HighClass = true;
  // Only while a project's options file exists; section "Verbolex".
  void LoadOptions();
  void SaveOptions() const;
};
PhraseComparisonOptions& phraseComparisonOptions();

}  // namespace vx
