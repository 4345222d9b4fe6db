/*
 * Keeps the settings, the state and the observer list as function-local statics created on first
 * call; notifyStateObservers calls each observer in the order it was added.
 */
#include "services/ProgramState.h"

namespace vx {
namespace {
std::vector<ChangeObserver>& observers() {
  static std::vector<ChangeObserver> list;
  return list;
}
}  // namespace

TextProcessingSettings& textSettings() {
  static TextProcessingSettings settings;
  return settings;
}

ProgramState& programState() {
  static ProgramState state;
  return state;
}

void addStateObserver(ChangeObserver observer) { observers().push_back(std::move(observer)); }

void notifyStateObservers() {
  for (const auto& o : observers()) o();
}

}  // namespace vx
