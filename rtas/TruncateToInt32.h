#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

/**
 * A plain value as the integer a discrete host control takes: truncated toward zero (2.9 gives 2,
 * -3.7 gives -3) and limited to the 32-bit range, so no conversion is undefined; NaN gives 0.
 */
inline int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  double whole = std::trunc(value);
  if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(whole);
}
