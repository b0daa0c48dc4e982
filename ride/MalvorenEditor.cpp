// The plug-in's editor steps: making the editor, its layout with the parameter configuration,
// and the developer preset dump. The plug-in is built and rides without an editor; the steps
// below then configure the parameters only.

#include "IGraphics.h"
#include "IParam.h"
#include "Malvoren.h"

IGraphics* Malvoren::MakeEditor() {
  // No editor front-end is built into the plug-in yet: it runs without one.
  return nullptr;
}

void Malvoren::ConfigureParamFromMirror(int index) {
  IParam* param = GetParam(index);
  double mirror = 0.0;
  switch (index) {
    case kCurrentGain:
      mirror = mCurrentGain.load(std::memory_order_relaxed);
      break;
    case kFiltermode:
      mirror = mFilterMode;
      break;
    case kLowCut:
      mirror = mLowCut;
      break;
    case kHighCut:
      mirror = mHighCut;
      break;
    case kInputmode:
      mirror = mMode;
      break;
    case kTargetLevel:
      mirror = mTargetLevel;
      break;
    case kSensitivityMode:
      mirror = mSensitivity;
      break;
    case kPreDelay:
      mirror = mPreDelay;
      break;
    case kNoiseLevel:
      mirror = mNoiseLevel;
      break;
    case kRangeMin:
      mirror = mRangeMin;
      break;
    case kRangeMax:
      mirror = mRangeMax;
      break;
    case kIdleGain:
      mirror = mIdleGain;
      break;
    case kVolume:
      mirror = mVolume;
      break;
    case kAB:
      mirror = mAB;
      break;
    case kAutomation:
      mirror = mAutomation.load(std::memory_order_relaxed);
      break;
    case kSync:
      mirror = mSync;
      break;
    case kGainHold:
      mirror = mGainHold;
      break;
    case kNoiseDetection:
      mirror = mNoiseDetection;
      break;
    case kNoiseDetectionTiming:
      mirror = mNoiseDetectionTiming;
      break;
    default:
      // The scope's view parameters have no mirror: their defaults are the table's.
      ConfigureMalvorenParam(param, index);
      return;
  }
  // Member and parameter agree from the start.
  ConfigureMalvorenParam(param, index, mirror);
}

void Malvoren::AttachEditorLayout(IGraphics* graphics) {
  // The table lists the parameters in layout order. A control takes its reset value from its
  // parameter's default when it is built, so each parameter is configured just before it; with
  // no editor there are no controls to add.
  (void)graphics;
  for (const MalvorenParamSpec& spec : kMalvorenParamTable) ConfigureParamFromMirror(spec.mIndex);
}

void Malvoren::DumpPresetSource(IGraphics* graphics) {
  // The text goes into the folder that holds the plug-in bundle, which only the Mac editor can
  // name; a plug-in built without it writes nothing.
  (void)graphics;
}
