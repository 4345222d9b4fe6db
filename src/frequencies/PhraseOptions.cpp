/*
 * Keeps the phrase window's option state in function-local statics: the filter text and the
 * comparison options. It tests phrases against filter lines and applies the minimum-frequency rule
 * to SelectionCriteria. The comparison options are read from or written to the project's options
 * file only while that file is named and exists.
 */
#include "frequencies/PhraseOptions.h"

#include <QFile>

#include "services/Settings.h"

namespace vx {
namespace {
const QString kSection = QStringLiteral("Verbolex");
bool projectOptionsExist() {
  // Load and Save both return early when this is false, so the fields keep their current values.
  return !OptionsFileName().isEmpty() && QFile::exists(OptionsFileName());
}
}  // namespace

QString& PhraseFilterText() {
  static QString text;
  return text;
}

bool PhraseMatchesFilter(const QString& phrase, const QStringList& lines, bool wholeWord) {
  // Blanks around the phrase let a whole-word line match at either end: phrase "red car" with line
  // "car" tests " red car " against " car " and matches, while line "ar" does not.
  const QString padded = u' ' + phrase + u' ';
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.isEmpty()) continue;
    if (wholeWord ? padded.contains(u' ' + line + u' ') : phrase.contains(line)) return true;
  }
  return false;
}

bool AdjustMinFreqRule(SelectionCriteria& c) {
  // Nothing changes unless a maximum is kept and the criterion index is 3 or more.
  if (!c.MaxItems || c.MaxItemCriteria < 3) return false;
  const bool include = c.ForceInclude != 0;
  // With inclusion and MinStatF set, only the inclusion minimum is raised, for example from 4 to
  // 10.
  if (include && c.MinStatF && c.MinStat < 10) {
    c.MinStat = 10;
    return true;
  }
  // Inclusion at a frequency below 10 without MinStatF, or no inclusion at all, turns on exclusion
  // at 10. An exclusion already at 10 or more is left alone and reports no change.
  if ((include && !c.MinStatF && c.MinStat < 10) || !include) {
    if (c.ForceExclude && c.MinStat2 >= 10) return false;
    c.MinStat2 = 10;
    c.ForceExclude = true;
    c.MinStatF2 = true;
    return true;
  }
  return false;
}

PhraseComparisonOptions& phraseComparisonOptions() {
  static PhraseComparisonOptions options;
  return options;
}

void PhraseComparisonOptions::LoadOptions() {
  if (!projectOptionsExist()) return;
  PhraseComparisonStat = ReadProjectInteger(kSection, QStringLiteral("Phrase stat"), 1);
  StatType = ReadProjectInteger(kSection, QStringLiteral("Phrase stype"), 0);
  HighClass = ReadProjectBool(kSection, QStringLiteral("Phase high"), true);
}

void PhraseComparisonOptions::SaveOptions() const {
  if (!projectOptionsExist()) return;
  WriteProjectInteger(kSection, QStringLiteral("Phrase stat"), PhraseComparisonStat);
  WriteProjectInteger(kSection, QStringLiteral("Phrase stype"), StatType);
  WriteProjectBool(kSection, QStringLiteral("Phase high"), HighClass);
}

}  // namespace vx
