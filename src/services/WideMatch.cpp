#include "engine/WideMatch.h"

#include "engine/Wildcards.h"

namespace vx {

bool MatchWideWildcard(const QString& pattern, const QString& text) {
  return MatchWildcard(QStringView(pattern), QStringView(text));
}

}  // namespace vx
