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

template <class Function>
Function Resolve(void* handle, const char* symbol) {
  return reinterpret_cast<Function>(dlsym(handle, symbol));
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
  mHandle = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mHandle) {
    const char* reason = dlerror();
    *error = "cannot open the bundle's executable: " + std::string(reason ? reason : executable);
    return false;
  }
  mNewPlugIn = Resolve<EntryPoint>(mHandle, kNewPlugInSymbol);
  mClosePlugIn = Resolve<CloseEntryPoint>(mHandle, kClosePlugInSymbol);
  mLoadedGroup = Resolve<GroupQuery>(mHandle, kLoadedGroupSymbol);
  mEngine = Resolve<EngineQuery>(mHandle, kEngineSymbol);
  mLastMidiClient = Resolve<ClientQuery>(mHandle, kLastMidiClientSymbol);
  if (!mNewPlugIn || !mClosePlugIn || !mLoadedGroup || !mEngine || !mLastMidiClient) {
    *error = "'" + executable + "' is not an RTAS plug-in bundle: its entry points are missing";
    Close();
    return false;
  }
  mPath = bundlePath;
  // The system knows a bundle by its identifier; resources are in Contents/Resources. A bundle
  // without an editor has no use for the registry and may not carry it.
  if (auto registerBundle = Resolve<BundleRegistration>(mHandle, kRegisterBundleSymbol))
    registerBundle(mInfo.mIdentifier, bundlePath, executable, "");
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
}

CEffectGroup* PlugInBundle::Group() const { return mLoadedGroup ? mLoadedGroup() : nullptr; }

rtaslib::EngineScript& PlugInBundle::Engine() const { return mEngine(); }

DirectMidiClient* PlugInBundle::LastMidiClient() const {
  return mLastMidiClient ? mLastMidiClient() : nullptr;
}
