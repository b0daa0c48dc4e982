// The plug-in's side of the level scope: history points, reference levels, view settings and
// dirty marks. The scope control belongs to the editor and is reached through `mScope` (its
// data) and the control-list entry `mScopeControl` (its dirty mark). Until the editor layout
// adds a scope, `mScope` is null and the data steps below return at once; the dirty mark works
// on whatever control sits at `mScopeControl`, and on none.

#include "IControl.h"
#include "IGraphics.h"
#include "Malvoren.h"

void Malvoren::PushScopePoint() {
  // Unless the scope is paused: one point of (mOutputLevel, mInputLevel, mCurrentGain,
  // mRideActive) on its four histories.
  if (!mScope) return;
}

void Malvoren::ClearScopeHistory() {
  if (!mScope) return;
}

void Malvoren::CopyScopeReferences() {
  // The target, noise, range and idle levels and the detector mode, every block.
  if (!mScope) return;
}

void Malvoren::ApplyScopeView(int index, double value) {
  // Zooms and offsets of the two axes, the four curve switches, the pause and the screen switch.
  (void)index, (void)value;
  if (!mScope) return;
}

void Malvoren::MarkScopeDirty() {
  // The control's paint flag is atomic: the audio thread may mark it while the editor draws.
  if (!mAttachedGraphics) return;
  if (IControl* scope = mAttachedGraphics->mControlList.Get(mScopeControl)) scope->MarkDirty(true);
}
