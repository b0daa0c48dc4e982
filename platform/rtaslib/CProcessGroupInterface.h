#pragma once

#include <functional>
#include <mutex>

/**
 * The library's process group as the processes see it: the group's critical section, which the
 * host holds (possibly nested) while it calls the library, and the yield that lets the host run
 * its pending events from inside a long call. One group per loaded bundle.
 */
class CProcessGroupInterface {
 public:
  CProcessGroupInterface();
  virtual ~CProcessGroupInterface();
  CProcessGroupInterface(const CProcessGroupInterface&) = delete;
  CProcessGroupInterface& operator=(const CProcessGroupInterface&) = delete;

  void EnterCriticalSection();
  void LeaveCriticalSection();
  /** How often the calling thread holds the section (0 when it does not hold it). */
  int CriticalSectionDepth() const { return mDepth; }
  /** Leaves the section completely, runs the host's pending events, re-enters to the same depth. */
  void YieldCriticalSection();

  // --- host side ---
  /** What the host does while a yield has the section released; may be empty. */
  std::function<void()> mPendingHostEvents;
  int YieldCount() const { return mYields; }

 private:
  std::recursive_mutex mSection;
  int mDepth = 0;  // changed only by the holder
  int mYields = 0;
};

/** The group of the loaded bundle (registered by the group's constructor), or null. */
CProcessGroupInterface* GetBundleProcessGroup();

/** The bundle's own resource file, made current by `CProcessGroupUseResourceFile`. */
constexpr short kBundleResourceFile = 3;

/** Makes the bundle's resource file current; returns the previous one. Nests. */
short CProcessGroupUseResourceFile();
/** Makes previous current again, undoing one `CProcessGroupUseResourceFile`. */
void CProcessGroupRestoreResourceFile(short previous);

namespace rtaslib {
/** The current resource file (the host's own is 0) and how deep the bundle's use is nested. */
short CurrentResourceFile();
int ResourceFileNesting();
}  // namespace rtaslib
