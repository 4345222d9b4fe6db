/*
 * Owns the one shared hook set, created on first use.
 */
#include "dictionaries/AddWords.h"

namespace vx {

AddWordsHooks& addWordsHooks() {
  static AddWordsHooks hooks;
  return hooks;
}

}  // namespace vx
