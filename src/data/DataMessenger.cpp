/*
 * Keeps the data module's one messenger in a function-local static pointer:
 * StartDataModuleMessenger creates it once, twAppMessenger1 hands out the raw pointer without
 * ownership, and StopDataModuleMessenger releases it.
 */
#include "data/DataMessenger.h"

#include <memory>

#include "services/UserInteraction.h"

namespace vx {
namespace {

std::unique_ptr<TtwAppMessenger>& messenger() {
  static std::unique_ptr<TtwAppMessenger> m;
  return m;
}

}  // namespace

TtwAppMessenger* twAppMessenger1() { return messenger().get(); }

void StartDataModuleMessenger() {
  if (messenger()) return;
  messenger() = std::make_unique<TtwAppMessenger>();
  messenger()->Id = 6677;
  messenger()->Listen = true;
  messenger()->twInitialize();
  // A failed initialization keeps the messenger in place; only its error text is shown.
  if (!messenger()->ErrorText().isEmpty()) interaction().showPlainMessage(messenger()->ErrorText());
}

void StopDataModuleMessenger() { messenger().reset(); }

}  // namespace vx
