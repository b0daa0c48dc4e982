// The run loop's timers.
#include <algorithm>

#include "AppKitState.h"

using cocoa::detail::TheAppKit;

NSString* const kCFRunLoopCommonModes = new NSString("kCFRunLoopCommonModes");

// The timer keeps a reference to its target and user info until invalidate() or the destructor
// drops them. Unless addTimer() schedules it or a caller retains it, it goes when the autorelease
// pool drains.
NSTimer* NSTimer::timerWithTimeInterval(double seconds, NSView* target, SEL selector,
                                        NSObject* userInfo, BOOL repeats) {
  NSTimer* timer = new NSTimer;
  timer->mInterval = seconds;
  timer->mTarget = target;
  if (target) target->retain();
  timer->mSelector = selector ? selector : "";
  timer->mUserInfo = userInfo;
  if (userInfo) userInfo->retain();
  timer->mRepeats = repeats;
  return static_cast<NSTimer*>(timer->autorelease());
}

void NSTimer::fire() {
  if (!mValid) return;
  // The target may invalidate the timer, or let go of itself, while it handles the tick.
  retain();
  // invalidate() clears mTarget and drops the timer's reference to it, so the target gets a
  // reference of its own here that lasts until the call has returned.
  NSView* target = mTarget;
  if (target) target->retain();
  if (target) target->tryToPerform(mSelector.c_str(), this);
  // A one-shot timer ends only after its tick, so the target still sees it as valid.
  if (!mRepeats) invalidate();
  if (target) target->release();
  release();
}

void NSTimer::invalidate() {
  if (!mValid) return;
  mValid = NO;
  NSView* target = mTarget;
  NSObject* userInfo = mUserInfo;
  // The fields are cleared before the releases below, so a destructor that calls back finds
  // nothing left to release.
  mTarget = nullptr;
  mUserInfo = nullptr;
  const bool scheduled = mScheduled;
  mScheduled = false;
  if (scheduled) {
    std::vector<NSTimer*>& timers = TheAppKit().timers;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
  }
  if (target) target->release();
  if (userInfo) userInfo->release();
  // The run loop's reference, last: it may be the only one.
  if (scheduled) release();
}

NSTimer::~NSTimer() {
  if (mTarget) mTarget->release();
  if (mUserInfo) mUserInfo->release();
}

NSRunLoop* NSRunLoop::currentRunLoop() {
  static NSRunLoop* loop = new NSRunLoop;
  return loop;
}

void NSRunLoop::addTimer(NSTimer* timer, NSString* mode) {
  if (!timer || !timer->mValid) return;
  // Adding a scheduled timer again can only add a mode: the list holds it once, with one
  // reference.
  if (!timer->mScheduled) {
    timer->retain();
    timer->mScheduled = true;
    TheAppKit().timers.push_back(timer);
  }
  const std::string name = mode ? mode->UTF8String() : "";
  if (std::find(timer->mModes.begin(), timer->mModes.end(), name) == timer->mModes.end())
    timer->mModes.push_back(name);
}

namespace cocoa {

const std::vector<NSTimer*>& ScheduledTimers() { return TheAppKit().timers; }

void FireTimers() {
  NSAutoreleasePool pool;
  // A tick may add or invalidate timers, so this walks a retained copy. A timer added meanwhile
  // waits for the next call, and one invalidated meanwhile returns early from fire().
  const std::vector<NSTimer*> due = TheAppKit().timers;
  for (NSTimer* timer : due) timer->retain();
  for (NSTimer* timer : due) timer->fire();
  for (NSTimer* timer : due) timer->release();
}

}  // namespace cocoa
