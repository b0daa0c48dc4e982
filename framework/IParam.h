#pragma once

#include <memory>

#include "WDL_TypedBuf.h"

/** What a parameter holds; kinds 1 to 3 are discrete (whole multiples of the step). */
enum ParamKind {
  kParamKindNone = 0,
  kParamKindBool = 1,
  kParamKindInt = 2,
  kParamKindEnum = 3,
  kParamKindDouble = 4,
};

/** One point of a piecewise-linear custom shape: a plain value and its normalized position. */
struct ValPair {
  double mValue = 0.0;
  double mNormalized = 0.0;
};

/**
 * A piecewise-linear curve between normalized positions and plain values, points ordered by
 * rising position and rising value. Nothing in the plug-in fills one; the conversions honour it.
 */
struct ICustomShape {
  std::unique_ptr<ValPair[]> mPoints;
  int mNumPoints = 0;
  ValPair mFirst;
  ValPair mLast;
};

/**
 * One plug-in parameter. Two value domains meet here: the plain domain (the parameter's unit;
 * what the state and the host controls carry) and the normalized domain 0..1 (what editor
 * controls work in). No lock of its own: writers run under the plug-in mutex, configuration in
 * the plug-in's constructor.
 */
class IParam {
 public:
  /** Longest text `FormatValue` writes, terminator included: callers pass at least this much. */
  static constexpr int kFormattedValueSize = 128;
  /** Field size of names, labels, groups and display texts (31 characters and the terminator). */
  static constexpr int kTextSize = 32;

  struct DisplayText {
    int mValue;
    char mText[kTextSize];
  };

  IParam() = default;
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  void ConfigureEnum(const char* name, int defaultValue, int count, const char* label = "",
                     const char* group = "");
  void AddDisplayText(int value, const char* text);
  void ConfigureInt(const char* name, int defaultValue, int minValue, int maxValue,
                    const char* label = "", const char* group = "");
  void ConfigureDouble(const char* name, double defaultValue, double minValue, double maxValue,
                       double step, const char* label = "", const char* group = "",
                       double shape = 1.0);
  /** Sets the shape exponent; 0 changes nothing. */
  void SetShapeExponent(double shape);

  /** Stores `NormalizedToValue`(normalized) as the current value. [plug-in mutex held] */
  void SetFromNormalized(double normalized);
  /**
   * Normalized 0..1 (clamped) to plain: shaped, rounded to the step unless continuous, at most the
   * maximum.
   */
  double NormalizedToValue(double normalized) const;
  /** Plain (clamped into the range) to normalized 0..1; no step rounding. */
  double ValueToNormalized(double value) const;
  double CurrentNormalized() const { return ValueToNormalized(mCurrent); }

  /**
   * Writes the display text of a value into out (at least kFormattedValueSize bytes): its
   * display text when asked for and present, else the number with mDecimals digits. The unit
   * label is not included.
   */
  void FormatValue(double value, bool isNormalized, char* out, bool useDisplayText) const;

  /** The text naming value, or an empty text. */
  const char* DisplayTextFor(int value) const;
  const char* NameString() const { return mParamName; }
  /** Empty while the current value has a non-empty display text, else the unit label. */
  const char* GetUnitLabel() const;
  int DisplayTextCount() const { return mValueTexts.GetSize(); }
  /** Display text i (empty for an index outside the list); valueOut, when given, gets its value. */
  const char* DisplayTextAt(int i, int* valueOut) const;
  /**
   * Exact, case-sensitive lookup of a display text; writes its value and answers true on a match.
   */
  bool ValueForDisplayText(const char* text, int* valueOut) const;

  int mKind = kParamKindNone;
  double mCurrent = 0.0;
  double mLowest = 0.0;
  double mHighest = 1.0;
  double mStepSize = 1.0;
  double mShapeExponent = 1.0;
  double mInitialValue = 0.0;
  bool mUseCustomShape = false;
  int mDecimals = 0;
  char mParamName[kTextSize] = {};
  char mUnitLabel[kTextSize] = {};
  char mGroup[kTextSize] = {};
  bool mShowNegated = false;
  bool mAutomatable = true;
  ICustomShape mCustomShape;
  bool mRestoreFlag = true;
  WDL_TypedBuf<DisplayText> mValueTexts{256};

 private:
  void ConfigureCommon(int kind, const char* name, const char* label, const char* group,
                       double defaultValue);
  /** Normalized to plain through the curve, unclamped and unrounded. */
  double ShapedValue(double normalized) const;
};
