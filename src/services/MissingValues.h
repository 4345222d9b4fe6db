#pragma once

namespace vx {

// The system-missing value and the integer missing code of numeric fields.
inline constexpr double SystemMissingValue = -1.66E308;
inline constexpr int IntegerMissingCode = -214748364;

}  // namespace vx
