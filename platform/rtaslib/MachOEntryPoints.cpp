/*
 * Loads and unloads the bundle's single group, turning exceptions during loading into status codes
 * so that they do not cross the C boundary.
 */
#include "MachOEntryPoints.h"

#include "CEffectGroup.h"
#include "RtasLibraryError.h"

namespace {

// Loading and unloading happen on the host's main thread.
void* gBundle = nullptr;
CEffectGroup* gGroup = nullptr;

}  // namespace

extern "C" RtasStatus NewMachOPlugIn(void* bundle) {
  gBundle = bundle;
  try {
    gGroup = CreatePlugInGroup();
    if (!gGroup) return kRtasErrNoGroup;
    gGroup->InitGroup();
  } catch (const RtasLibraryError& error) {
    return error.Code();
  } catch (...) {
    return kRtasErrLoadFailed;
  }
  return kRtasNoErr;
}

extern "C" RtasStatus CloseMachOPlugIn() {
  gBundle = nullptr;
  // Deleting null does nothing, so closing also works when no group was made. LoadedGroup still
  // returns the group while its destructor runs.
  delete gGroup;
  gGroup = nullptr;
  return kRtasNoErr;
}

namespace rtaslib {
CEffectGroup* LoadedGroup() { return gGroup; }
void* LoadedBundle() { return gBundle; }
}  // namespace rtaslib
