#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CEffectType.h"
#include "CProcessGroupInterface.h"

/**
 * The library's DSP process group: its set-up defines the effect types once, through the pure
 * `BuildEffectTypes` that the bundle's group implements. [main thread]
 */
class CDSPProcessGroup : public CProcessGroupInterface {
 public:
  /**
   * The library's group set-up; calls `BuildEffectTypes` the first time only. A failure scripted
   * with rtaslib::Engine().mGroupSetUpError is raised here as an `RtasLibraryError`.
   */
  virtual void InitGroup();

 protected:
  virtual void BuildEffectTypes() = 0;

 private:
  bool mEffectTypesBuilt = false;
};

/**
 * The library's effect group: what the host learns of the bundle (maker, plug-in name and
 * version, capabilities) and the effect types it offers, which it owns. [main thread]
 */
class CEffectGroup : public CDSPProcessGroup {
 public:
  CEffectGroup();
  ~CEffectGroup() override;

  void SetManufacturer(const char* name, uint32_t code);
  void SetPlugInNameAndVersion(const char* name, int32_t version);
  void AddCapability(int32_t capability);
  /** Takes ownership; null is ignored. */
  void RegisterEffectType(CEffectType* type);

  // --- host side ---
  const std::string& ManufacturerName() const { return mManufacturerName; }
  uint32_t ManufacturerCode() const { return mManufacturerCode; }
  const std::string& PlugInName() const { return mPlugInName; }
  int32_t PlugInVersion() const { return mPlugInVersion; }
  const std::vector<int32_t>& Capabilities() const { return mCapabilities; }
  int EffectTypeCount() const { return static_cast<int>(mEffectTypes.size()); }
  /** In the order registered; null outside 0 .. count - 1. */
  CEffectType* EffectTypeAt(int index) const;

 private:
  std::string mManufacturerName;
  uint32_t mManufacturerCode = 0;
  std::string mPlugInName;
  int32_t mPlugInVersion = 0;
  std::vector<int32_t> mCapabilities;
  std::vector<std::unique_ptr<CEffectType>> mEffectTypes;
};
