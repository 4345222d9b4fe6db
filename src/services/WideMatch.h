#pragma once
// Wildcard matching of wide strings; the rules are those of Wildcards.h.
#include <QString>

namespace vx {

bool MatchWideWildcard(const QString& pattern, const QString& text);

}  // namespace vx
