// The plug-in's editor steps: making the Mac editor and building its layout, the background and
// 35 controls, with each parameter configured just before the control bound to it. A plug-in
// built without an editor (MakeEditor giving null) configures the parameters only.

#include <iterator>

#include "IBitmapControl.h"
#include "IGraphics.h"
#include "IGraphicsMac.h"
#include "IInvisibleClickControl.h"
#include "IKnobMultiControlText.h"
#include "IKnobMultiControlText_New.h"
#include "ILoudnessScope.h"
#include "IMyHelpMenuExt.h"
#include "IMyPopupMenu.h"
#include "IParam.h"
#include "IRadioButtonsControl_3.h"
#include "ISwitchControl.h"
#include "Malvoren.h"

namespace {

/** The bundle's bitmap resources by id, each named after its image. */
enum BitmapId {
  kNoBitmap = 0,
  kBackplaneBitmap = 102,
  kKnobLevel49Bitmap = 104,
  kKnobLevel91Bitmap = 105,
  kKnobFreqBitmap = 106,
  kKnobSensitivityBitmap = 107,
  kScopeBackBitmap = 116,
  kScopePlaneBitmap = 117,
  kScopeFrontBitmap = 118,
  kButtonBitmap = 119,
  kScopeKnobBitmap = 120,
  kResetButtonBitmap = 121,
  kInputModeBitmap = 122,
  kKnob1Bitmap = 123,
};

/** A bitmap resource of the bundle: its id, its name and the frames of its vertical strip. */
struct MalvorenBitmap {
  BitmapId mId;
  const char* mName;
  int mFrames;
};

// clang-format off
constexpr MalvorenBitmap kMalvorenBitmaps[] = {
  {kBackplaneBitmap,        "resources/img/backplane.png",           1},
  {kKnobLevel49Bitmap,      "resources/img/knoblevel49.png",        49},
  {kKnobLevel91Bitmap,      "resources/img/knoblevel91.png",        91},
  {kKnobFreqBitmap,         "resources/img/knobfreq101.png",       101},
  {kKnobSensitivityBitmap,  "resources/img/knobsensitivity.png",    31},
  {kScopeBackBitmap,        "resources/img/ScopeBack.png",           1},
  {kScopePlaneBitmap,       "resources/img/ScopePlane.png",          1},
  {kScopeFrontBitmap,       "resources/img/ScopeFront.png",          1},
  {kButtonBitmap,           "resources/img/ob_button.png",           2},
  {kScopeKnobBitmap,        "resources/img/KnobScopeCntrl101.png", 101},
  {kResetButtonBitmap,      "resources/img/ob_button1.png",          1},
  {kInputModeBitmap,        "resources/img/inputmode.png",           3},
  {kKnob1Bitmap,            "resources/img/knob1.png",              31},
};
// clang-format on

const MalvorenBitmap* FindMalvorenBitmap(int id) {
  for (const MalvorenBitmap& bitmap : kMalvorenBitmaps) {
    if (bitmap.mId == id) return &bitmap;
  }
  return nullptr;
}

constexpr char kBundleIdentifier[] = "com.Quorvanics.rtas.Malvoren";
constexpr char kManualAddress[] = "https://www.quorvanics.com/malvoren/manual";
constexpr char kVersionPageAddress[] = "https://www.quorvanics.com/malvoren/version";
constexpr BitmapId kBackgroundId = kBackplaneBitmap;
constexpr int kNoParam = -1;
/** The help menu offers no tooltip switch. */
constexpr int kNoTooltipParam = -1;

enum class ControlKind {
  kClickArea,     // IInvisibleClickControl over area, sending the preset-dump message
  kHelpMenu,      // IMyHelpMenuExt over area
  kGainDisplay,   // IBitmapControl at (left, top), bound, hidden at once
  kSwitch,        // ISwitchControl at (left, top)
  kRadioButtons,  // IRadioButtonsControl_3 across area, the same bitmap for all three buttons
  kKnob,          // IKnobMultiControlText over area
  kModeMenu,      // IMyPopupMenu at (left, top)
  kPlate,         // IBitmapControl at (left, top), unbound
  kScope,         // ILoudnessScope at (left, top)
  kViewKnob,      // IKnobMultiControlText_New at (left, top)
};

struct LayoutEntry {
  ControlKind mKind;
  /** The area, or for a control placed at a point only left and top: its bitmap sets the size. */
  IRECT mArea;
  int mParam;
  BitmapId mBitmapId;  // kNoBitmap for none
  int mTextSize;       // knobs only
};

constexpr IRECT At(int x, int y) { return IRECT(x, y, x, y); }

// The 35 controls after the background, in attach order: drawn first to last, hit last to first.
// clang-format off
constexpr LayoutEntry kLayout[] = {
  {ControlKind::kClickArea,    IRECT(424, 16, 584, 64),   kNoParam,              kNoBitmap,              0},  // 1
  {ControlKind::kHelpMenu,     IRECT(32, 0, 328, 80),     kNoParam,              kNoBitmap,              0},  // 2
  {ControlKind::kGainDisplay,  At(564, 15),               kCurrentGain,          kKnobLevel49Bitmap,     0},  // 3
  {ControlKind::kSwitch,       At(692, 33),               kAB,                   kButtonBitmap,          0},  // 4
  {ControlKind::kSwitch,       At(772, 33),               kSync,                 kButtonBitmap,          0},  // 5
  {ControlKind::kRadioButtons, IRECT(853, 33, 949, 129),  kAutomation,           kButtonBitmap,          0},  // 6
  {ControlKind::kSwitch,       At(44, 121),               kFiltermode,           kButtonBitmap,          0},  // 7
  {ControlKind::kKnob,         IRECT(80, 106, 136, 183),  kLowCut,               kKnobFreqBitmap,        11}, // 8
  {ControlKind::kKnob,         IRECT(160, 106, 216, 183), kHighCut,              kKnobFreqBitmap,        11}, // 9
  {ControlKind::kModeMenu,     At(245, 123),              kInputmode,            kInputModeBitmap,       0},  // 10
  {ControlKind::kKnob,         IRECT(316, 106, 380, 181), kTargetLevel,          kKnobLevel91Bitmap,     13}, // 11
  {ControlKind::kKnob,         IRECT(404, 106, 468, 181), kSensitivityMode,      kKnobSensitivityBitmap, 13}, // 12
  {ControlKind::kKnob,         IRECT(484, 106, 548, 181), kPreDelay,             kKnobSensitivityBitmap, 13}, // 13
  {ControlKind::kKnob,         IRECT(564, 106, 628, 181), kNoiseLevel,           kKnobLevel91Bitmap,     13}, // 14
  {ControlKind::kKnob,         IRECT(644, 106, 708, 181), kRangeMin,             kKnobLevel49Bitmap,     13}, // 15
  {ControlKind::kKnob,         IRECT(724, 106, 788, 181), kRangeMax,             kKnobLevel49Bitmap,     13}, // 16
  {ControlKind::kKnob,         IRECT(804, 106, 868, 181), kIdleGain,             kKnobLevel49Bitmap,     13}, // 17
  {ControlKind::kKnob,         IRECT(900, 106, 964, 181), kVolume,               kKnobLevel49Bitmap,     13}, // 18
  {ControlKind::kSwitch,       At(636, 33),               kGainHold,             kButtonBitmap,          0},  // 19
  {ControlKind::kSwitch,       At(492, 33),               kNoiseDetection,       kButtonBitmap,          0},  // 20
  {ControlKind::kKnob,         IRECT(552, 20, 604, 85),   kNoiseDetectionTiming, kKnob1Bitmap,           13}, // 21
  {ControlKind::kPlate,        At(120, 200),              kNoParam,              kScopeBackBitmap,       0},  // 22
  {ControlKind::kScope,        At(142, 217),              kNoParam,              kScopePlaneBitmap,      0},  // 23
  {ControlKind::kPlate,        At(120, 200),              kNoParam,              kScopeFrontBitmap,      0},  // 24
  {ControlKind::kViewKnob,     At(42, 216),               kXScale,               kScopeKnobBitmap,       13}, // 25
  {ControlKind::kViewKnob,     At(42, 304),               kXOffset,              kScopeKnobBitmap,       13}, // 26
  {ControlKind::kViewKnob,     At(42, 392),               kYScale,               kScopeKnobBitmap,       13}, // 27
  {ControlKind::kViewKnob,     At(42, 480),               kYOffset,              kScopeKnobBitmap,       13}, // 28
  {ControlKind::kSwitch,       At(928, 216),              kInputOnOff,           kButtonBitmap,          0},  // 29
  {ControlKind::kSwitch,       At(928, 264),              kOutputOnOff,          kButtonBitmap,          0},  // 30
  {ControlKind::kSwitch,       At(928, 312),              kGainOnOff,            kButtonBitmap,          0},  // 31
  {ControlKind::kSwitch,       At(928, 360),              kRideOnOff,            kButtonBitmap,          0},  // 32
  {ControlKind::kSwitch,       At(928, 528),              kPauseOnOff,           kButtonBitmap,          0},  // 33
  {ControlKind::kSwitch,       At(928, 480),              kScopeReset,           kResetButtonBitmap,     0},  // 34
  {ControlKind::kSwitch,       At(928, 432),              kScreenOn,             kButtonBitmap,          0},  // 35
};
// clang-format on

/** The knobs' value text: Verdana, plain, centred, top-aligned, black on the default entry
 * colours (all the defaults of IText) at the given size. */
IText KnobText(int size) {
  IText text;
  text.size = size;
  return text;
}

IBitmapInfo Acquire(IGraphics* graphics, int id) {
  const MalvorenBitmap* bitmap = FindMalvorenBitmap(id);
  if (!bitmap) return IBitmapInfo();
  return graphics->AcquireBitmap(bitmap->mId, bitmap->mName, bitmap->mFrames, false);
}

}  // namespace

IGraphics* Malvoren::MakeEditor() {
  // Frame rate 0: the editor's default of 25 redraws a second.
  auto* graphics = new IGraphicsMac(this, kEditorWidth, kEditorHeight, 0);
  // The bitmaps are found in the resources of the bundle with this identifier.
  graphics->mPluginBundleIdText.Set(kBundleIdentifier);
  return graphics;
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
  // The bitmaps, in the order the layout below asks for them, decoded side by side first.
  if (graphics) {
    IGraphics::BitmapRequest requests[1 + std::size(kLayout)];
    const MalvorenBitmap* background = FindMalvorenBitmap(kBackgroundId);
    requests[0] = {background->mId, background->mName};
    int count = 1;
    for (const LayoutEntry& entry : kLayout) {
      if (const MalvorenBitmap* bitmap =
              entry.mBitmapId ? FindMalvorenBitmap(entry.mBitmapId) : nullptr)
        requests[count++] = {bitmap->mId, bitmap->mName};
    }
    graphics->PreloadBitmaps(requests, count);
  }
  // The background goes to index 0, under every control.
  if (graphics) {
    const MalvorenBitmap* background = FindMalvorenBitmap(kBackgroundId);
    graphics->InstallBackdrop(background->mId, background->mName);
  }
  for (const LayoutEntry& entry : kLayout) {
    // A control takes its reset value from its parameter's default when it is built, so the
    // parameter is configured first. Every configured parameter has exactly one control here.
    if (entry.mParam >= 0) ConfigureParamFromMirror(entry.mParam);
    if (!graphics) continue;

    IBitmapInfo bitmap = entry.mBitmapId ? Acquire(graphics, entry.mBitmapId) : IBitmapInfo();
    const IRECT& area = entry.mArea;
    IText text = KnobText(entry.mTextSize);
    switch (entry.mKind) {
      case ControlKind::kClickArea:
        graphics->AddControl(new IInvisibleClickControl(this, area, kMsgPresetDump));
        break;
      case ControlKind::kHelpMenu:
        graphics->AddControl(
            new IMyHelpMenuExt(this, area, kManualAddress, kVersionPageAddress, kNoTooltipParam));
        break;
      case ControlKind::kGainDisplay:
        // The timer hook writes the ride gain into it; it is never shown or clicked.
        mGainDisplayControl = graphics->AddControl(
            new IBitmapControl(this, area.left, area.top, entry.mParam, &bitmap));
        graphics->HideParamControls(kCurrentGain, true);
        break;
      case ControlKind::kSwitch:
        graphics->AddControl(new ISwitchControl(this, area.left, area.top, entry.mParam, &bitmap));
        break;
      case ControlKind::kRadioButtons:
        graphics->AddControl(
            new IRadioButtonsControl_3(this, area, entry.mParam, &bitmap, &bitmap, &bitmap));
        break;
      case ControlKind::kKnob: {
        auto* knob = new IKnobMultiControlText(this, area, entry.mParam, &bitmap, &text);
        knob->mPromptDisabled = false;
        graphics->AddControl(knob);
        break;
      }
      case ControlKind::kModeMenu:
        graphics->AddControl(new IMyPopupMenu(this, area.left, area.top, entry.mParam, &bitmap));
        break;
      case ControlKind::kPlate:
        graphics->AddControl(new IBitmapControl(this, area.left, area.top, &bitmap));
        break;
      case ControlKind::kScope:
        // The pointer is set before the control joins the list and dropped again if the list
        // refused it, which deletes the control: the plug-in never holds a dangling scope.
        mScope = new ILoudnessScope(this, area.left, area.top, &bitmap, mScopeInterval);
        mScopeControl = graphics->AddControl(mScope);
        if (mScopeControl < 0) mScope = nullptr;
        break;
      case ControlKind::kViewKnob: {
        auto* knob =
            new IKnobMultiControlText_New(this, area.left, area.top, entry.mParam, &bitmap, &text);
        knob->mPromptDisabled = false;
        graphics->AddControl(knob);
        break;
      }
    }
  }
}
