#include "PlugInBundle.h"

#include <dlfcn.h>

#include <string>

namespace {

// The bundle's exports: its two entry points, and the library's host-facing queries (C++ names
// as the compiler gives them to the linker).
constexpr const char* kNewPlugInSymbol = "NewMachOPlugIn";
constexpr const char* kClosePlugInSymbol = "CloseMachOPlugIn";
constexpr const char* kLoadedGroupSymbol = "_ZN7rtaslib11LoadedGroupEv";
constexpr const char* kEngineSymbol = "_ZN7rtaslib6EngineEv";
constexpr const char* kLastMidiClientSymbol = "_ZN7rtaslib14LastMidiClientEv";
// The system's bundle registry, which the plug-in's editor asks for its resource folder.
constexpr const char* kRegisterBundleSymbol =
    "_ZN5cocoa14RegisterBundleERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES7_S7_S7_";

// The window system's calls (the system stand-ins the bundle carries).
constexpr const char* kNewWindowSymbol = "_ZN6carbon9NewWindowERKNS_10WindowSpecE";
constexpr const char* kGetWindowPortSymbol = "_Z13GetWindowPortP15OpaqueWindowPtr";
constexpr const char* kDisposeWindowSymbol = "_Z13DisposeWindowP15OpaqueWindowPtr";
constexpr const char* kFireTimersSymbol = "_ZN6carbon10FireTimersEv";
constexpr const char* kDrawViewSymbol = "_ZN6carbon8DrawViewEP16OpaqueControlRefP15CGContextObject";
constexpr const char* kNewContextSymbol = "_ZN12coregraphics10NewContextEf";
constexpr const char* kDeleteContextSymbol = "_ZN12coregraphics13DeleteContextEP15CGContextObject";
constexpr const char* kDrawnImagesSymbol = "_ZN12coregraphics11DrawnImagesEP15CGContextObject";
constexpr const char* kResetWindowsSymbol = "_ZN6carbon5ResetEv";

// Null when the bundle does not export symbol.
template <class Function>
void Resolve(void* handle, const char* symbol, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(handle, symbol));
}

}  // namespace

PlugInBundle::~PlugInBundle() { Close(); }

bool PlugInBundle::Open(const std::string& bundlePath, std::string* error) {
  Close();
  std::string why;
  if (!BundleInfo::Read(bundlePath, &mInfo, &why)) {
    *error = why;
    return false;
  }
  const std::string executable = bundlePath + "/Contents/MacOS/" + mInfo.mExecutable;
  // The bundle's process-wide objects (its bitmap and font caches among them) live until the
  // process ends, so closing the bundle drops the reference and leaves the code mapped.
  mHandle = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!mHandle) {
    const char* reason = dlerror();
    *error = "cannot open the bundle's executable: " + std::string(reason ? reason : executable);
    return false;
  }
  Resolve(mHandle, kNewPlugInSymbol, &mNewPlugIn);
  Resolve(mHandle, kClosePlugInSymbol, &mClosePlugIn);
  Resolve(mHandle, kLoadedGroupSymbol, &mLoadedGroup);
  Resolve(mHandle, kEngineSymbol, &mEngine);
  Resolve(mHandle, kLastMidiClientSymbol, &mLastMidiClient);
  if (!mNewPlugIn || !mClosePlugIn || !mLoadedGroup || !mEngine || !mLastMidiClient) {
    *error = "'" + executable + "' is not an RTAS plug-in bundle: its entry points are missing";
    Close();
    return false;
  }
  Resolve(mHandle, kNewWindowSymbol, &mWindows.mNewWindow);
  Resolve(mHandle, kGetWindowPortSymbol, &mWindows.mGetWindowPort);
  Resolve(mHandle, kDisposeWindowSymbol, &mWindows.mDisposeWindow);
  Resolve(mHandle, kFireTimersSymbol, &mWindows.mFireTimers);
  Resolve(mHandle, kDrawViewSymbol, &mWindows.mDrawView);
  Resolve(mHandle, kNewContextSymbol, &mWindows.mNewContext);
  Resolve(mHandle, kDeleteContextSymbol, &mWindows.mDeleteContext);
  Resolve(mHandle, kDrawnImagesSymbol, &mWindows.mDrawnImages);
  Resolve(mHandle, kResetWindowsSymbol, &mWindows.mReset);
  mPath = bundlePath;
  // The system knows a bundle by its identifier; resources are in Contents/Resources. A bundle
  // without an editor has no use for the registry and may not carry it.
  BundleRegistration registerBundle;
  Resolve(mHandle, kRegisterBundleSymbol, &registerBundle);
  if (registerBundle) registerBundle(mInfo.mIdentifier, bundlePath, executable, "");
  return true;
}

bool PlugInBundle::Load(std::string* error) {
  if (!mHandle) {
    *error = "no bundle is open";
    return false;
  }
  mLoaded = true;  // a failed load may still leave a group that CloseMachOPlugIn deletes
  const RtasStatus status = mNewPlugIn(mHandle);
  if (status != kRtasNoErr || !Group()) {
    *error = "the bundle failed to load (error " + std::to_string(status) + ")";
    return false;
  }
  return true;
}

void PlugInBundle::Close() {
  if (mLoaded && mClosePlugIn) mClosePlugIn();
  mLoaded = false;
  if (mHandle) dlclose(mHandle);
  mHandle = nullptr;
  mNewPlugIn = nullptr;
  mClosePlugIn = nullptr;
  mLoadedGroup = nullptr;
  mEngine = nullptr;
  mLastMidiClient = nullptr;
  mWindows = WindowSystem();
}

CEffectGroup* PlugInBundle::Group() const { return mLoadedGroup ? mLoadedGroup() : nullptr; }

rtaslib::EngineScript& PlugInBundle::Engine() const { return mEngine(); }

DirectMidiClient* PlugInBundle::LastMidiClient() const {
  return mLastMidiClient ? mLastMidiClient() : nullptr;
}
