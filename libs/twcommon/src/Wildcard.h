// Dictionary wildcards: "*" any run of characters (also none), "?" one
// character, "#" one decimal digit or "#" itself; everything else matches only
// itself. Characters are code points. Linear-time backtracking, so no pattern
// can make a match slow.
#pragma once

#include "Text.h"

namespace vx::twc {

inline bool hasWildcard(U16View s) {
  for (char16_t c : s)
    if (c == u'*' || c == u'?' || c == u'#') return true;
  return false;
}

bool matchWildcard(U16View pattern, U16View text);

}  // namespace vx::twc
