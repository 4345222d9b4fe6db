/*
 * Matches a pattern against a text code point by code point, remembering only the last star; on a
 * mismatch the star swallows one more text character and matching resumes after it.
 */
#include "Wildcard.h"

#include "Unicode.h"

namespace vx::twc {

bool matchWildcard(U16View p, U16View t) {
  size_t pi = 0, ti = 0;
  size_t starP = U16View::npos, starT = 0;
  while (ti < t.size()) {
    if (pi < p.size()) {
      char16_t pc = p[pi];
      if (pc == u'*') {
        starP = ++pi;
        starT = ti;
        continue;
      }
      unsigned tu;
      char32_t tc = uni::decodeAt(t.data(), t.size(), ti, tu);
      bool ok;
      unsigned pu = 1;
      if (pc == u'?') {
        ok = true;
      } else if (pc == u'#') {
        ok = tc == u'#' || uni::isDigit(tc);
      } else {
        char32_t pcp = uni::decodeAt(p.data(), p.size(), pi, pu);
        // An unpaired surrogate in the pattern matches only the same code unit in the text, though
        // both sides decode to U+FFFD.
        ok = pcp == tc && !(pcp == 0xFFFD && pu == 1 && uni::isSurrogate(pc) && p[pi] != t[ti]);
      }
      if (ok) {
        pi += pu;
        ti += tu;
        continue;
      }
    }
    if (starP == U16View::npos) return false;
    // Let the last star swallow one more character and try again.
    unsigned su;
    uni::decodeAt(t.data(), t.size(), starT, su);
    starT += su;
    ti = starT;
    pi = starP;
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

}  // namespace vx::twc
