/*
 * Supplies single, function-local instances of the run state, the topic text cache, the
 * phrase-clustering criteria, the hooks and the spelling corrections, each created on first use.
 * The main window's criteria are copied afresh from the Text Processing settings on every call,
 * and two hooks get defaults.
 */
#include "run/RunState.h"

#include <QDeadlineTimer>
#include <QThread>

#include "services/ProgramState.h"
#include "services/UserInteraction.h"

namespace vx {

RunState& runState() {
  static RunState state;
  return state;
}

QString& TopicTextCache() {
  static QString text;
  return text;
}

SelectionCriteria mainWindowCriteria() {
  const TextProcessingSettings& s = textSettings();
  // This is a copy, so later changes to the settings do not reach criteria already taken.
  SelectionCriteria c;
  c.ForceInclude = s.ForceInclude;
  c.MinStatF = s.MinStatF;
  c.MinStat = s.MinStat;
  c.ForceExclude = s.ForceExclude;
  c.MinStatF2 = s.MinStatF2;
  c.MinStat2 = s.MinStat2;
  c.ForceExclude2 = s.ForceExclude2;
  c.MaxPct = s.MaxPct;
  c.MaxItems = s.MaxItems;
  c.NMaxItem = s.NMaxItem;
  c.MaxItemCriteria = s.MaxItemCriteria;
  return c;
}

SelectionCriteria& clusterPhraseCriteria() {
  static SelectionCriteria criteria;
  return criteria;
}

namespace {
RunHooks makeDefaultHooks() {
  RunHooks hooks;
  hooks.DisplayFrequencyResults = [](int) {
    // The shown list: 0 all, 1 included items, 2 leftover words.
    RunState& run = runState();
    const int shown = textSettings().ShowLst;
    double total = 0;
    // Sums column 1 (frequency) over the shown lists. A ShowLst value other than 1 or 2 sums both
    // lists.
    for (const FastStringList* list : {&run.IncludedItems, &run.LeftoverWords}) {
      if ((shown == 1 && list != &run.IncludedItems) || (shown == 2 && list != &run.LeftoverWords))
        continue;
      for (int i = 0; i < list->Count(); ++i) total += list->GetValue(i, 1);
    }
    run.ShownFrequency = total;
  };
  hooks.pause = [](int ms) {
    // Short slices keep the window responsive while the engine works.
    QDeadlineTimer deadline(ms);
    do {
      interaction().processEvents();
      QThread::msleep(std::min<qint64>(20, std::max<qint64>(0, deadline.remainingTime())));
    } while (!deadline.hasExpired());
  };
  return hooks;
}
}  // namespace

RunHooks& runHooks() {
  static RunHooks hooks = makeDefaultHooks();
  return hooks;
}

std::vector<std::pair<QString, QString>>& automaticCorrections() {
  static std::vector<std::pair<QString, QString>> corrections;
  return corrections;
}

}  // namespace vx
