/*
 * Guards library calls with a nestable lock and keeps two pieces of shared state, the registered
 * group and the current resource file. Each enter needs a matching leave on the same thread.
 * Resource-file calls pair likewise, with the returned values passed back in reverse order.
 */
#include "CProcessGroupInterface.h"

#include <atomic>

namespace {

std::atomic<CProcessGroupInterface*> gBundleGroup{nullptr};

// Resource files are the host's main-thread state.
short gCurrentResourceFile = 0;
int gResourceNesting = 0;

}  // namespace

CProcessGroupInterface::CProcessGroupInterface() { gBundleGroup.store(this); }

CProcessGroupInterface::~CProcessGroupInterface() {
  CProcessGroupInterface* self = this;
  // Clears the registration only if it is still this group, so a newer one survives.
  gBundleGroup.compare_exchange_strong(self, nullptr);
}

void CProcessGroupInterface::EnterCriticalSection() {
  mSection.lock();
  ++mDepth;
}

void CProcessGroupInterface::LeaveCriticalSection() {
  if (mDepth == 0) return;
  // Changed before unlocking, while the thread still owns the count.
  --mDepth;
  mSection.unlock();
}

void CProcessGroupInterface::YieldCriticalSection() {
  // Copied because each leave lowers mDepth; a depth of 2 means two leaves, the events, then two
  // enters.
  int depth = mDepth;
  for (int i = 0; i < depth; ++i) LeaveCriticalSection();
  ++mYields;
  if (mPendingHostEvents) mPendingHostEvents();
  for (int i = 0; i < depth; ++i) EnterCriticalSection();
}

CProcessGroupInterface* GetBundleProcessGroup() { return gBundleGroup.load(); }

short CProcessGroupUseResourceFile() {
  short previous = gCurrentResourceFile;
  gCurrentResourceFile = kBundleResourceFile;
  ++gResourceNesting;
  return previous;
}

void CProcessGroupRestoreResourceFile(short previous) {
  gCurrentResourceFile = previous;
  if (gResourceNesting > 0) --gResourceNesting;
}

namespace rtaslib {
short CurrentResourceFile() { return gCurrentResourceFile; }
int ResourceFileNesting() { return gResourceNesting; }
}  // namespace rtaslib
