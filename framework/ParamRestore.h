#pragma once

#include <algorithm>
#include <cmath>

#include "IParam.h"

/**
 * Sets a parameter from a restored plain value (state chunk or preset document), clamped into
 * its range and not rounded to its step; ±infinity clamps to the limit. A NaN would pass the
 * clamp and reach the DSP, so it leaves the parameter unchanged.
 */
inline void RestoreParamValue(IParam* param, double value) {
  if (std::isnan(value)) return;
  param->mCurrent = value < param->mLowest ? param->mLowest : std::min(value, param->mHighest);
}
