/*
 * Wraps both strings as QStringView and hands them to MatchWildcard.
 */
#include "services/WideMatch.h"

#include "services/Wildcards.h"

namespace vx {

bool MatchWideWildcard(const QString& pattern, const QString& text) {
  return MatchWildcard(QStringView(pattern), QStringView(text));
}

}  // namespace vx
