#pragma once

#include <string>

#include "BundleInfo.h"
#include "RtasTypes.h"
#include "WindowSystem.h"

class CEffectGroup;
class DirectMidiClient;
namespace rtaslib {
struct EngineScript;
}

/**
 * A plug-in bundle as the host loads it: the executable named by the bundle's Info.plist is
 * opened with dlopen, the system learns where the bundle's resources are, and the exported entry
 * points load and unload the process group. The plug-in library inside the bundle keeps the
 * group, the audio engine's answers and the MIDI clients it handed out; the host reaches them
 * through the symbols the bundle exports for its host. [main thread]
 */
class PlugInBundle {
 public:
  PlugInBundle() = default;
  /** Unloads and closes, as Close does. */
  ~PlugInBundle();
  PlugInBundle(const PlugInBundle&) = delete;
  PlugInBundle& operator=(const PlugInBundle&) = delete;

  /**
   * Opens the bundle folder at bundlePath: reads Info.plist, opens the executable, finds the
   * entry points and tells the system the bundle's identifier and resource folder. False with
   * *error (the bundle left closed) when any step fails.
   */
  bool Open(const std::string& bundlePath, std::string* error);
  /** NewMachOPlugIn: makes and initialises the process group. False with *error (its code). */
  bool Load(std::string* error);
  /** CloseMachOPlugIn when loaded, then closes the executable. Safe to call more than once. */
  void Close();

  const BundleInfo& Info() const { return mInfo; }
  const std::string& Path() const { return mPath; }
  /** The loaded group, or null before Load. */
  CEffectGroup* Group() const;
  /** The engine's answers the library reads (block sizes, version); set before making processes.
   */
  rtaslib::EngineScript& Engine() const;
  /** The MIDI client the library registered last, or null. */
  DirectMidiClient* LastMidiClient() const;
  /** The window system the bundle's editor draws with (incomplete when it has none). */
  const WindowSystem& Windows() const { return mWindows; }

 private:
  using EntryPoint = RtasStatus (*)(void*);
  using CloseEntryPoint = RtasStatus (*)();
  using GroupQuery = CEffectGroup* (*)();
  using EngineQuery = rtaslib::EngineScript& (*)();
  using ClientQuery = DirectMidiClient* (*)();
  using BundleRegistration = void (*)(const std::string&, const std::string&, const std::string&,
                                      const std::string&);

  std::string mPath;
  BundleInfo mInfo;
  void* mHandle = nullptr;
  bool mLoaded = false;
  EntryPoint mNewPlugIn = nullptr;
  CloseEntryPoint mClosePlugIn = nullptr;
  GroupQuery mLoadedGroup = nullptr;
  EngineQuery mEngine = nullptr;
  ClientQuery mLastMidiClient = nullptr;
  WindowSystem mWindows;
};
