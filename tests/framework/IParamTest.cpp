/*
 * Checks how a parameter gets its range, precision and texts, and how its value moves between
 * plain units, the 0..1 form and display text. Without a custom shape, the expected plain value is
 * lowest + (highest - lowest) * normalized^exponent, and discrete kinds are then rounded to whole
 * numbers. The way back inverts the curve without rounding, so a discrete value need not survive a
 * round trip. Formatting has its own rules for rounding, clamping and cutting to the buffer size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "IParam.h"

namespace {

std::string Format(const IParam& param, double value, bool isNormalized, bool useDisplayText) {
  char text[IParam::kFormattedValueSize];
  param.FormatValue(value, isNormalized, text, useDisplayText);
  return text;
}

TEST(IParamConfigure, RangesStepsAndDefaultsFollowTheKind) {
  IParam single;
  // A single entry would span 0 to 0; the top is kept at 1 so the range has a width to divide by.
  // With more entries it is the count minus one, so five give 4.
  single.ConfigureEnum("One", 0, 1);
  EXPECT_EQ(single.mKind, kParamKindEnum);
  EXPECT_EQ(single.mLowest, 0.0);
  EXPECT_EQ(single.mHighest, 1.0);

  IParam five;
  five.ConfigureEnum("Five", 2, 5);
  EXPECT_EQ(five.mHighest, 4.0);

  // The default stays as given, outside the range it made.
  IParam narrow;
  // Lowest and highest are both 5, so the top is raised by one step to 6.
  narrow.ConfigureInt("Narrow", 3, 5, 5);
  EXPECT_EQ(narrow.mLowest, 5.0);
  EXPECT_EQ(narrow.mHighest, 6.0);
  EXPECT_EQ(narrow.mCurrent, 3.0);
  EXPECT_EQ(narrow.mInitialValue, 3.0);

  // Shape 0 leaves the exponent as it was.
  IParam shaped;
  shaped.SetShapeExponent(3.0);
  shaped.ConfigureDouble("Shaped", 0.0, -10.0, 10.0, 0.1, "", "", 0.0);
  EXPECT_EQ(shaped.mShapeExponent, 3.0);
  EXPECT_EQ(shaped.mDecimals, 1);
  shaped.SetShapeExponent(0.0);
  EXPECT_EQ(shaped.mShapeExponent, 3.0);

  IParam zeroWidth;
  // The upper bound 2 lies below the lower bound 4. The bounds are not swapped; the top becomes
  // lowest plus step, 4 + 0.5.
  zeroWidth.ConfigureDouble("Width", 1.0, 4.0, 2.0, 0.5);
  EXPECT_EQ(zeroWidth.mHighest, 4.5);
}

TEST(IParamConfigure, SecondConfigureKeepsTheKindAndDropsDisplayTexts) {
  IParam param;
  param.ConfigureEnum("Mode", 0, 3);
  param.AddDisplayText(0, "A");
  // Only the first Configure call sets the kind, so a test that needs another kind needs a fresh
  // IParam.
  param.ConfigureDouble("Again", 0.5, 0.0, 1.0, 0.01);
  EXPECT_EQ(param.mKind, kParamKindEnum);
  EXPECT_EQ(param.DisplayTextCount(), 0);
  EXPECT_STREQ(param.NameString(), "Again");
}

TEST(IParamConfigure, TextsAreCutTo31Characters) {
  const std::string longText(40, 'n');
  IParam param;
  param.ConfigureInt(longText.c_str(), 0, 0, 1, longText.c_str(), longText.c_str());
  param.AddDisplayText(0, longText.c_str());
  EXPECT_EQ(std::strlen(param.mParamName), 31u);
  EXPECT_EQ(std::strlen(param.mUnitLabel), 31u);
  EXPECT_EQ(std::strlen(param.mGroup), 31u);
  EXPECT_EQ(std::strlen(param.DisplayTextFor(0)), 31u);
}

TEST(IParamConfigure, DecimalsFollowTheStep) {
  // The expected count is the fewest decimals that write the step in full, with a cap of 6: 0.125
  // needs 3, while 1e-9 stops at 6.
  const struct {
    double step;
    int decimals;
  } cases[] = {{1.0, 0},  {2.0, 0},   {0.5, 1},   {0.1, 1},      {0.01, 2}, {0.05, 2},
               {0.25, 2}, {0.001, 3}, {0.125, 3}, {0.000001, 6}, {1e-9, 6}};
  for (const auto& c : cases) {
    IParam param;
    param.ConfigureDouble("Step", 0.0, 0.0, 100.0, c.step);
    EXPECT_EQ(param.mDecimals, c.decimals) << "step " << c.step;
  }
}

enum class Shape { kInt0To10, kDoubleShape2, kEnum3, kOffsetIntegerRange };

void Configure(IParam& param, Shape shape) {
  switch (shape) {
    case Shape::kInt0To10:
      param.ConfigureInt("Int", 0, 0, 10);
      break;
    case Shape::kDoubleShape2:
      param.ConfigureDouble("Double", 0.0, -20.0, 20.0, 0.1, "", "", 2.0);
      break;
    case Shape::kEnum3:
      param.ConfigureEnum("Enum", 0, 3);
      break;
    case Shape::kOffsetIntegerRange:
      // A discrete kind whose range does not start on a step: rounding counts from 0, and
      // nothing lifts a rounded value back to the minimum.
      param.mKind = kParamKindInt;
      param.mLowest = 0.4;
      param.mHighest = 3.4;
      break;
  }
}

TEST(IParamConversion, NormalizedToPlainTable) {
  // For 0..10, 0.44 scales to 4.4 and rounds to 4, while 0.45 gives 4.5 and rounds up to 5. Inputs
  // outside 0..1 are clamped first, so -3 and 7 land on the range ends. With exponent 2, 0.5 gives
  // -20 + 40 * 0.25 = -10. For the offset range, 0 scales to 0.4 and rounds to 0, below the
  // minimum.
  const struct {
    Shape shape;
    double normalized;
    double plain;
  } cases[] = {
      {Shape::kInt0To10, 0.44, 4.0},
      {Shape::kInt0To10, 0.45, 5.0},
      {Shape::kInt0To10, -3.0, 0.0},
      {Shape::kInt0To10, 7.0, 10.0},
      {Shape::kDoubleShape2, 0.5, -10.0},
      {Shape::kDoubleShape2, 1.0, 20.0},
      {Shape::kEnum3, 0.3, 1.0},
      {Shape::kEnum3, 0.2, 0.0},
      {Shape::kEnum3, 1.0, 2.0},
      {Shape::kOffsetIntegerRange, 0.0, 0.0},
      {Shape::kOffsetIntegerRange, 1.0, 3.0},
  };
  for (const auto& c : cases) {
    // A new parameter per row is required, since a reused one would keep the kind of the first
    // row.
    IParam param;
    Configure(param, c.shape);
    EXPECT_DOUBLE_EQ(param.NormalizedToValue(c.normalized), c.plain)
        << "shape " << static_cast<int>(c.shape) << " at " << c.normalized;
  }
}

TEST(IParamConversion, PlainToNormalizedInvertsWithoutRounding) {
  IParam shaped, enumerated, integer;
  Configure(shaped, Shape::kDoubleShape2);
  Configure(enumerated, Shape::kEnum3);
  Configure(integer, Shape::kInt0To10);
  // (-10 + 20) / 40 is 0.25, and its square root is 0.5.
  EXPECT_DOUBLE_EQ(shaped.ValueToNormalized(-10.0), 0.5);
  EXPECT_DOUBLE_EQ(enumerated.ValueToNormalized(1.0), 0.5);
  // 4.5 stays 0.45 although the parameter is an integer; converting 0.45 back gives 5.
  EXPECT_DOUBLE_EQ(integer.ValueToNormalized(4.5), 0.45);
  // Clamped into the range first.
  EXPECT_DOUBLE_EQ(integer.ValueToNormalized(-5.0), 0.0);
  EXPECT_DOUBLE_EQ(integer.ValueToNormalized(50.0), 1.0);

  for (double v : {-20.0, -7.3, 0.0, 12.5, 20.0})
    EXPECT_NEAR(shaped.NormalizedToValue(shaped.ValueToNormalized(v)), v, 1e-12);
  shaped.mCurrent = -10.0;
  EXPECT_DOUBLE_EQ(shaped.CurrentNormalized(), 0.5);
  shaped.SetFromNormalized(0.75);
  EXPECT_DOUBLE_EQ(shaped.mCurrent, -20.0 + 40.0 * 0.5625);
}

TEST(IParamConversion, CustomShapeInterpolatesBetweenPoints) {
  IParam param;
  param.ConfigureDouble("Curve", 0.0, 0.0, 100.0, 0.01);
  // Each pair holds the plain value first and the normalized position second. The count and the
  // end points are separate fields, so they have to be set to match the array.
  param.mCustomShape.mPoints.reset(new ValPair[3]{{0.0, 0.0}, {10.0, 0.5}, {100.0, 1.0}});
  param.mCustomShape.mNumPoints = 3;
  param.mCustomShape.mFirst = {0.0, 0.0};
  param.mCustomShape.mLast = {100.0, 1.0};
  param.mUseCustomShape = true;

  // 0.25 is halfway from 0 to 0.5, so the result is halfway from 0 to 10. Likewise 0.75 is halfway
  // from 0.5 to 1, which gives 55 between 10 and 100.
  EXPECT_DOUBLE_EQ(param.NormalizedToValue(0.25), 5.0);
  EXPECT_DOUBLE_EQ(param.NormalizedToValue(0.75), 55.0);
  EXPECT_DOUBLE_EQ(param.ValueToNormalized(55.0), 0.75);
  EXPECT_DOUBLE_EQ(param.ValueToNormalized(5.0), 0.25);

  // The array still holds three points, but the count decides how many are used: with all three,
  // 0.8 would give 64.
  param.mCustomShape.mNumPoints = 1;
  EXPECT_DOUBLE_EQ(param.NormalizedToValue(0.8), 0.0);  // the single point's value
  EXPECT_DOUBLE_EQ(param.ValueToNormalized(70.0), 0.0);
  param.mCustomShape.mNumPoints = 0;
  EXPECT_DOUBLE_EQ(param.NormalizedToValue(0.8), 0.0);
}

TEST(IParamFormat, ValueTextTable) {
  IParam whole;
  whole.ConfigureInt("Whole", 0, -10, 10);
  IParam negated;
  negated.ConfigureDouble("Negated", 0.0, -10.0, 10.0, 0.01);
  negated.mShowNegated = true;
  IParam onOff;
  onOff.ConfigureEnum("Switch", 0, 3);
  onOff.AddDisplayText(0, "Off");
  onOff.AddDisplayText(1, "On");
  onOff.AddDisplayText(2, "");
  IParam linear;
  linear.ConfigureDouble("Linear", 0.0, -20.0, 20.0, 0.1);

  // Whole numbers round halves upward, so 2.5 prints "3" and -2.5 prints "-2". Display text lookup
  // truncates instead: 1.7 finds the text for 1, yet prints "2" when texts are off. Values too
  // large for an int stop at its maximum, and NaN prints as 0.
  const struct {
    const IParam* param;
    double value;
    bool isNormalized;
    bool useDisplayText;
    const char* text;
  } cases[] = {
      {&whole, 2.5, false, false, "3"},
      {&whole, -2.5, false, false, "-2"},
      {&negated, 1.5, false, false, "-1.50"},
      {&onOff, 1.7, false, true, "On"},
      {&onOff, 1.7, false, false, "2"},
      {&onOff, 2.0, false, true, "2"},      // an empty display text falls through to the number
      {&onOff, -0.5, false, true, "Off"},   // truncated toward zero
      {&whole, 0.45, true, false, "-1"},    // -10 + 20 * 0.45 = -1, unrounded before formatting
      {&linear, 1.5, true, false, "40.0"},  // normalized input is not clamped to 0..1
      {&whole, 1e300, false, false, "2147483647"},
      {&whole, std::nan(""), false, false, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(*c.param, c.value, c.isNormalized, c.useDisplayText), c.text)
        << c.param->NameString() << " " << c.value;
  }
}

TEST(IParamFormat, HugeValuesStayInsideTheBuffer) {
  IParam param;
  param.ConfigureDouble("Fine", 0.0, 0.0, 1.0, 0.000001);
  // The 8 spare bytes are filled with 'x' so that a write past the allowed size shows up. -1e300
  // with six decimals needs over 300 characters and must be cut, leaving room for the terminator.
  char text[IParam::kFormattedValueSize + 8];
  std::memset(text, 'x', sizeof text);
  param.FormatValue(-1e300, false, text, false);
  EXPECT_EQ(std::strlen(text), static_cast<size_t>(IParam::kFormattedValueSize - 1));
  EXPECT_EQ(text[IParam::kFormattedValueSize], 'x');
}

TEST(IParamDisplayTexts, Lookups) {
  IParam param;
  param.ConfigureEnum("Mode", 0, 3, "Hz");
  param.AddDisplayText(0, "Off");
  param.AddDisplayText(1, "On");

  EXPECT_STREQ(param.DisplayTextFor(1), "On");
  EXPECT_STREQ(param.DisplayTextFor(2), "");
  EXPECT_EQ(param.DisplayTextCount(), 2);

  int value = -1;
  // This lookup goes by position and reports the value through an optional pointer; DisplayTextFor
  // goes by value. Both return an empty string, not null, when nothing is found.
  EXPECT_STREQ(param.DisplayTextAt(1, &value), "On");
  EXPECT_EQ(value, 1);
  EXPECT_STREQ(param.DisplayTextAt(0, nullptr), "Off");
  EXPECT_STREQ(param.DisplayTextAt(5, &value), "");

  value = 42;
  // The comparison is case-sensitive, and a miss leaves the output untouched, so the 42 survives.
  EXPECT_FALSE(param.ValueForDisplayText("on", &value));
  EXPECT_EQ(value, 42);
  EXPECT_TRUE(param.ValueForDisplayText("On", &value));
  EXPECT_EQ(value, 1);

  // The unit is hidden while the current value has a display text, so "Off" gets no "Hz" after it;
  // value 2 has no text and shows the unit.
  param.mCurrent = 0.0;
  EXPECT_STREQ(param.GetUnitLabel(), "");
  param.mCurrent = 2.0;
  EXPECT_STREQ(param.GetUnitLabel(), "Hz");
}

}  // namespace
