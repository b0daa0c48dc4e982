#pragma once

#include "RtasTypes.h"

class CEffectGroup;

/**
 * Defined by the bundle: makes its process group, or null when it cannot. Called once per load by
 * `NewMachOPlugIn`. [main thread]
 */
CEffectGroup* CreatePlugInGroup();

/**
 * The bundle's exported entry points, which the host calls to load and unload it. [main thread]
 *
 * NewMachOPlugIn keeps the bundle reference, makes the group with `CreatePlugInGroup` and records
 * it as the bundle's group, then runs its `InitGroup`. 0 on success; kRtasErrNoGroup for a null
 * group; the code of an `RtasLibraryError` raised while making or initialising the group;
 * kRtasErrLoadFailed for any other failure. A group made before a failure stays recorded, so
 * `CloseMachOPlugIn` still deletes it.
 *
 * CloseMachOPlugIn releases the bundle reference, deletes the group and forgets it.
 */
extern "C" RtasStatus NewMachOPlugIn(void* bundle);
extern "C" RtasStatus CloseMachOPlugIn();

namespace rtaslib {
/** The group the last load recorded, until it is closed. */
CEffectGroup* LoadedGroup();
/** The bundle reference the library holds, null once closed. */
void* LoadedBundle();
}  // namespace rtaslib
