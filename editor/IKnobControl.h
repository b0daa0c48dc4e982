#pragma once

#include "IControl.h"
#include "IMouseMod.h"

/** The direction a knob is dragged in; every knob of this plug-in drags vertically. */
enum KnobDirection { kKnobVertical = 0, kKnobHorizontal = 1 };

/**
 * The arithmetic both knob bases share: how far a drag or a wheel notch moves a knob's
 * normalised value.
 */
struct KnobMotion {
  static constexpr double kDefaultGearing = 4.0;

  /**
   * The change of value for a drag of dY pixels (negative upwards) on a knob areaHeight pixels
   * tall: at gearing g a drag over g knob heights sweeps the whole range; Shift is ten times finer,
   * otherwise Control twice as coarse. A knob without height does not move.
   */
  static double DragDelta(int dY, int areaHeight, double gearing, const IMouseMod* mod) {
    if (areaHeight <= 0) return 0.0;
    double g = gearing;
    if (mod && mod->shift) {
      g *= 10.0;
    } else if (mod && mod->control) {
      g *= 0.5;
    }
    return (-static_cast<double>(dY) / areaHeight) / g;
  }

  /**
   * A press on a knob: Alt restores the reset value (when it has one) and the secondary button
   * prompts for a value over promptRect. Answers false for a plain press, which the knob takes as
   * a drag that has not moved yet.
   */
  static bool Press(IControl& knob, const IMouseMod* mod, const IRECT* promptRect) {
    if (mod->alt) {
      if (knob.mResetValue >= 0.0) {
        knob.mNormValue = knob.mResetValue;
        knob.MarkDirty(true);
      }
      return true;
    }
    if (mod->right) {
      knob.PromptValueEntryAt(promptRect);
      return true;
    }
    return false;
  }

  /** A vertical drag of dY pixels over the knob's own area; the value goes to the plug-in. */
  static void Drag(IControl& knob, int dY, double gearing, const IMouseMod* mod) {
    knob.mNormValue += DragDelta(dY, knob.mArea.H(), gearing, mod);
    knob.MarkDirty(true);
  }

  /** One wheel notch: 0.001 with Shift, else 0.05 with Control, else 0.01. */
  static double WheelStep(const IMouseMod* mod) {
    if (mod && mod->shift) return 0.001;
    if (mod && mod->control) return 0.05;
    return 0.01;
  }
};

/** A control dragged like a knob: its direction and gearing. Adds no virtual operation. */
class IKnobControl : public IControl {
 public:
  IKnobControl(IPlugBase* plug, IRECT area, int paramIdx, KnobDirection direction = kKnobVertical,
               double gearing = KnobMotion::kDefaultGearing)
      : IControl(plug, area, paramIdx), mDirection(direction), mGearing(gearing) {}

  KnobDirection mDirection;
  double mGearing;
};

/** The base of the scope-view knobs: the same direction and gearing. Adds no virtual operation. */
class IKnobControlExt : public IControl {
 public:
  IKnobControlExt(IPlugBase* plug, IRECT area, int paramIdx,
                  KnobDirection direction = kKnobVertical,
                  double gearing = KnobMotion::kDefaultGearing)
      : IControl(plug, area, paramIdx), mDirection(direction), mGearing(gearing) {}

  KnobDirection mDirection;
  double mGearing;
};
