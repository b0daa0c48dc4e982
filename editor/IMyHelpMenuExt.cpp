/*
 * Builds a popup menu afresh on each click and turns the chosen entry into an alert box, an opened
 * link or a flipped tooltip parameter. MouseDown hands over to ShowInfoMenu, which acts by the
 * index of the entry, so the order of insertion there must match the Item enum. Paint draws
 * nothing, as the area only catches clicks. AboutText joins the constants below with the owner's
 * state at the time of the call.
 */
#include "IMyHelpMenuExt.h"

#include <cstdio>

#include "IGraphics.h"
#include "IParam.h"
#include "IPlugBase.h"
#include "WDL_Mutex.h"

namespace {

// Fixed facts of the product, shown as they stand rather than read from the plug-in.
constexpr const char* kManufacturer = "Quorvanics";
constexpr const char* kPluginName = "Malvoren";
constexpr const char* kVersion = "1.0.18";
// The compiler's date of this build, as in "Jan 19 2021".
constexpr const char* kBuildDate = __DATE__;

// Room for one line of numbers (channels, latency, sample rate).
constexpr int kLineSize = 128;

}  // namespace

// The base gets -1, so the control itself is bound to no parameter; the tooltip parameter is
// looked up by its index at each opening.
IMyHelpMenuExt::IMyHelpMenuExt(IPlugBase* plug, IRECT area, const char* manualAddress,
                               const char* versionPageAddress, int tooltipParamIdx)
    : IControl(plug, area, -1), mTooltipParamIdx(tooltipParamIdx) {
  mManualAddress.Set(manualAddress ? manualAddress : "");
  mVersionPageAddress.Set(versionPageAddress ? versionPageAddress : "");
}

IMyHelpMenuExt::~IMyHelpMenuExt() = default;

void IMyHelpMenuExt::MouseDown(int x, int y, IMouseMod* mod) {
  (void)x, (void)y, (void)mod;
  if (!mOwner || !mOwner->mAttachedGraphics) return;
  // Cleared before the menu runs, so a tooltip change made from it does not pass for an editor
  // click in the plug-in's handler, which judges by this flag.
  mOwner->mAttachedGraphics->mMouseIsDown = false;
  ShowInfoMenu();
}

void IMyHelpMenuExt::MouseDoubleClick(int x, int y, IMouseMod* mod) { (void)x, (void)y, (void)mod; }

bool IMyHelpMenuExt::Paint(IGraphics* graphics) {
  (void)graphics;
  return true;
}

void IMyHelpMenuExt::ShowInfoMenu() {
  IGraphics* graphics = mOwner ? mOwner->mAttachedGraphics : nullptr;
  if (!graphics) return;
  IParam* tooltipParam = mTooltipParamIdx != -1 ? mOwner->GetParam(mTooltipParamIdx) : nullptr;

  mMenu.mItems.Empty(true);
  // Titles and separators take an index too: title 0, separator 1, the three actions 2 to 4,
  // second separator 5, tooltips 6. An entry put in between shifts those after it, and Item must
  // follow.
  mMenu.InsertItemText("Info", -1, IPopupMenuItem::kItemTitle);
  mMenu.InsertItemText("", -1, IPopupMenuItem::kItemSeparator);
  mMenu.InsertItemText("About ...", -1, 0);
  mMenu.InsertItemText("Open Manual ...", -1, 0);
  mMenu.InsertItemText("Check Version ...", -1, 0);
  if (mTooltipParamIdx != -1) {
    mMenu.InsertItemText("", -1, IPopupMenuItem::kItemSeparator);
    const bool enabled = tooltipParam && static_cast<int>(tooltipParam->mCurrent) == 1;
    mMenu.InsertItemText("Enable Tooltips", -1, enabled ? IPopupMenuItem::kItemChecked : 0);
  }

  if (graphics->RunPopupMenu(&mMenu, &mArea) != &mMenu) return;

  switch (mMenu.mChosenIndex) {
    case kItemAbout: {
      const WDL_String text = AboutText();
      graphics->ShowAlert(text.Get(), "About", 0);
      break;
    }
    case kItemManual:
      graphics->OpenLink(mManualAddress.Get(), nullptr, nullptr, nullptr);
      break;
    case kItemVersion:
      graphics->OpenLink(mVersionPageAddress.Get(), nullptr, nullptr, nullptr);
      break;
    case kItemTooltips:
      if (mTooltipParamIdx != -1 && tooltipParam) {
        // Parameter values change only under the plug-in mutex; the controls and the host are
        // not told of this one.
        WDL_MutexLock lock(&mOwner->mPlugMutex);
        // The value is read again under the lock, so the flip starts from the state now and not
        // from the check mark shown: 1 gives 0.0, any other integer part gives 1.0.
        tooltipParam->SetFromNormalized(static_cast<int>(tooltipParam->mCurrent) == 1 ? 0.0 : 1.0);
        mOwner->ApplyParamChange(mTooltipParamIdx);
      }
      break;
    default:
      break;
  }
}

// Uses mOwner without a test, so it needs an owner; ShowInfoMenu returns early when there is none.
WDL_String IMyHelpMenuExt::AboutText() {
  int connectedInputs = 0;
  for (int i = 0; i < mOwner->NInChannels(); ++i) connectedInputs += mOwner->IsInputConnected(i);
  int connectedOutputs = 0;
  for (int i = 0; i < mOwner->NOutChannels(); ++i) connectedOutputs += mOwner->IsOutputConnected(i);

  WDL_String text;
  char line[kLineSize];
  text.Append("Manufacturer: ");
  text.Append(kManufacturer);
  text.Append("\nPlugin name: ");
  text.Append(kPluginName);
  text.Append("\nVersion: ");
  text.Append(kVersion);
  text.Append("\nBuild date: ");
  text.Append(kBuildDate);
  text.Append("\nFormat: ");
  text.Append(mOwner->GetApiName());
  text.Append(" ");
  text.Append(mOwner->GetArchName());
  text.Append("\nHost: ");
  const WDL_String host = mOwner->GetHostDisplayName();
  text.Append(host.Get());
  // The leading line feed ends the host line. With one of two inputs and both of two outputs
  // connected it reads "Channels: 1-2 (2-2)".
  std::snprintf(line, sizeof line, "\nChannels: %d-%d (%d-%d)\n", connectedInputs, connectedOutputs,
                mOwner->NInChannels(), mOwner->NOutChannels());
  text.Append(line);
  std::snprintf(line, sizeof line, "Plugin delay: %d%ssmp\n", mOwner->mLatencySamples, " ");
  text.Append(line);
  std::snprintf(line, sizeof line, "Sample Rate: %.2lf Hz\n", mOwner->mRateHz);
  text.Append(line);
  return text;
}
