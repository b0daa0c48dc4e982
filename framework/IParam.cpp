/*
 * Configures a parameter and converts its value between the plain range, the normalized 0..1 range
 * and display text. Configuration fills the range, step, shape and digits that the conversions
 * read later, so it has to come first, and display texts are added after it because it clears
 * their list. Going from normalized to plain applies the shape and then rounds discrete kinds; the
 * way back inverts the shape without rounding. A custom curve, when switched on, replaces the
 * power curve in both directions. Nothing here locks, so callers must serialise writes with reads.
 */
#include "IParam.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "TextField.h"

namespace {

// Truncation toward zero for values an int can hold; others name no display text.
bool TruncateToInt(double value, int* out) {
  // Both bounds are exclusive and lie one beyond int's range, so 2147483647.5 still truncates to
  // INT_MAX. Writing the test negated also rejects a NaN, which fails every comparison.
  if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0))
    return false;
  *out = static_cast<int>(value);
  return true;
}

// The custom shape read in either direction: from is the coordinate given (clamped to the ends
// of the curve), to the one answered; both directions share one search and one interpolation.
double InterpolateCustomShape(const ICustomShape& shape, double x, double ValPair::*from,
                              double ValPair::*to) {
  if (x < shape.mFirst.*from) x = shape.mFirst.*from;
  if (x > shape.mLast.*from) x = shape.mLast.*from;
  // An empty curve answers 0.0 in both directions.
  if (shape.mNumPoints <= 0 || !shape.mPoints) return 0.0;
  if (shape.mNumPoints == 1) return shape.mPoints[0].*to;
  int i = 0;
  // Finds the last point at or below x but stops at the second to last, so that point i + 1 exists
  // even when x is the end of the curve.
  for (int k = 0; k <= shape.mNumPoints - 2; ++k) {
    if (shape.mPoints[k].*from <= x) i = k;
  }
  const ValPair& p0 = shape.mPoints[i];
  const ValPair& p1 = shape.mPoints[i + 1];
  // Takes the line through both points. With positions 0.5 and 1 mapped to 10 and 100, the slope
  // is 180, and x = 0.75 gives 135 + (100 - 180) = 55.
  const double slope = (p1.*to - p0.*to) / (p1.*from - p0.*from);
  return x * slope + (p1.*to - p1.*from * slope);
}

}  // namespace

void IParam::ConfigureCommon(int kind, const char* name, const char* label, const char* group,
                             double defaultValue) {
  // The kind is set only once; configuring the parameter again keeps the first kind while the
  // other fields are replaced.
  if (mKind == kParamKindNone) mKind = kind;
  mValueTexts.Resize(0);
  CopyToField(mParamName, name);
  CopyToField(mUnitLabel, label);
  CopyToField(mGroup, group);
  // The default is taken as given, even outside the range.
  mCurrent = defaultValue;
  mInitialValue = defaultValue;
}

void IParam::ConfigureEnum(const char* name, int defaultValue, int count, const char* label,
                           const char* group) {
  ConfigureCommon(kParamKindEnum, name, label, group, defaultValue);
  mLowest = 0.0;
  // The highest value is the last index: 4 entries give 0..3. Fewer than two still give 0..1,
  // because ValueToNormalized divides by the width of the range.
  mHighest = count >= 2 ? count - 1 : 1;
  mStepSize = 1.0;
  mShapeExponent = 1.0;
  mDecimals = 0;
}

void IParam::AddDisplayText(int value, const char* text) {
  DisplayText entry{};
  entry.mValue = value;
  CopyToField(entry.mText, text);
  mValueTexts.Add(entry);
}

void IParam::ConfigureInt(const char* name, int defaultValue, int minValue, int maxValue,
                          const char* label, const char* group) {
  ConfigureCommon(kParamKindInt, name, label, group, defaultValue);
  mLowest = minValue;
  // Keeps the range at least 1 wide. The sum is done in double, so a minValue of INT_MAX does not
  // overflow.
  mHighest = std::fmax(static_cast<double>(maxValue), static_cast<double>(minValue) + 1.0);
  mStepSize = 1.0;
  mShapeExponent = 1.0;
  mDecimals = 0;
}

void IParam::ConfigureDouble(const char* name, double defaultValue, double minValue,
                             double maxValue, double step, const char* label, const char* group,
                             double shape) {
  ConfigureCommon(kParamKindDouble, name, label, group, defaultValue);
  mLowest = minValue;
  mHighest = std::fmax(maxValue, minValue + step);
  mStepSize = step;
  SetShapeExponent(shape);
  // Digits after the point: how many times the step must be scaled by 10 to become whole.
  int decimals = 0;
  // A step of 0.25 goes 0.25, 2.5, 25 and gives 2 digits. The cap of 6 ends the loop for steps
  // that never become whole.
  for (double x = step; std::floor(x) != x && decimals < 6; x *= 10.0) ++decimals;
  mDecimals = decimals;
}

void IParam::SetShapeExponent(double shape) {
  // An exponent of 0 would make the 1 / mShapeExponent in ValueToNormalized a division by zero, so
  // the previous exponent stays.
  if (shape != 0.0) mShapeExponent = shape;
}

// With a range of 0..100 and exponent 2, 0.5 maps to 25; ValueToNormalized takes the square root
// of 0.25 to get back to 0.5.
double IParam::ShapedValue(double normalized) const {
  if (mUseCustomShape)
    return InterpolateCustomShape(mCustomShape, normalized, &ValPair::mNormalized,
                                  &ValPair::mValue);
  return mLowest + (mHighest - mLowest) * std::pow(normalized, mShapeExponent);
}

double IParam::NormalizedToValue(double normalized) const {
  double x = normalized;
  if (x < 0.0) x = 0.0;
  if (x > 1.0) x = 1.0;
  // In a discrete range of 1..4 with step 1, 0.5 is shaped to 2.5 and then rounded to 3.
  double v = ShapedValue(x);
  // Discrete kinds: the nearest multiple of the step counted from 0, halves up.
  if (mKind != kParamKindDouble) v = mStepSize * std::floor(v / mStepSize + 0.5);
  // Only the maximum is enforced after rounding.
  return v < mHighest ? v : mHighest;
}

void IParam::SetFromNormalized(double normalized) { mCurrent = NormalizedToValue(normalized); }

double IParam::ValueToNormalized(double value) const {
  double v = value;
  if (v < mLowest) v = mLowest;
  if (v > mHighest) v = mHighest;
  if (mUseCustomShape)
    return InterpolateCustomShape(mCustomShape, v, &ValPair::mValue, &ValPair::mNormalized);
  return std::pow((v - mLowest) / (mHighest - mLowest), 1.0 / mShapeExponent);
}

void IParam::FormatValue(double value, bool isNormalized, char* out, bool useDisplayText) const {
  double v = value;
  if (isNormalized) {
    // Unlike NormalizedToValue: no clamp to 0..1, no step rounding, no maximum.
    v = ShapedValue(v);
  }
  int whole = 0;
  // The lookup truncates while the number below is rounded: 2.7 finds the text for 2, but without
  // one it prints as 3. It also runs before the sign flip, so texts are keyed by the stored value.
  if (useDisplayText && DisplayTextCount() > 0 && TruncateToInt(v, &whole)) {
    const char* text = DisplayTextFor(whole);
    // An empty text counts as no text, and the number is written instead.
    if (text[0]) {
      std::snprintf(out, kFormattedValueSize, "%s", text);
      return;
    }
  }
  if (mShowNegated) v = -v;
  if (mDecimals != 0) {
    std::snprintf(out, kFormattedValueSize, "%.*f", mDecimals, v);
    return;
  }
  // Rounded half up; kept inside int's range (a NaN formats as 0).
  const double rounded = std::floor(v + 0.5);
  int number = 0;
  // Converting a double outside int's range is undefined, so both ends are tested before the cast.
  if (rounded >= static_cast<double>(INT_MAX)) {
    number = INT_MAX;
  } else if (rounded <= static_cast<double>(INT_MIN)) {
    number = INT_MIN;
  } else if (rounded == rounded) {
    number = static_cast<int>(rounded);
  }
  std::snprintf(out, kFormattedValueSize, "%d", number);
}

// The first entry wins when a value was added twice. The result points into the list's own
// storage, so do not keep it across AddDisplayText or a new configuration.
const char* IParam::DisplayTextFor(int value) const {
  const DisplayText* texts = mValueTexts.Get();
  for (int i = 0; i < DisplayTextCount(); ++i) {
    if (texts[i].mValue == value) return texts[i].mText;
  }
  return "";
}

const char* IParam::GetUnitLabel() const {
  int whole = 0;
  if (TruncateToInt(mCurrent, &whole) && DisplayTextFor(whole)[0]) return "";
  return mUnitLabel;
}

const char* IParam::DisplayTextAt(int i, int* valueOut) const {
  // A bad index leaves valueOut untouched, so callers cannot tell it from an empty text by the
  // result alone.
  if (i < 0 || i >= DisplayTextCount()) return "";
  const DisplayText& entry = mValueTexts.Get()[i];
  if (valueOut) *valueOut = entry.mValue;
  return entry.mText;
}

bool IParam::ValueForDisplayText(const char* text, int* valueOut) const {
  if (!text) return false;
  const DisplayText* texts = mValueTexts.Get();
  for (int i = 0; i < DisplayTextCount(); ++i) {
    if (std::strcmp(texts[i].mText, text) == 0) {
      if (valueOut) *valueOut = texts[i].mValue;
      return true;
    }
  }
  return false;
}
