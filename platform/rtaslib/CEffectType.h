#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CEffectProcess;

/** Makes the process for one inserted instance; what it throws reaches the library. */
using ProcessCreator = CEffectProcess* (*)();

/**
 * One effect type a process group offers the host: its IDs, category, name, channel formats,
 * capabilities and the creator of its processes. The codes it is given (capabilities, query
 * values, stem formats) are the host's; the library only keeps them. [main thread]
 */
class CEffectType {
 public:
  CEffectType(uint32_t typeId, uint32_t plugInId, int32_t category);
  virtual ~CEffectType() = default;
  CEffectType(const CEffectType&) = delete;
  CEffectType& operator=(const CEffectType&) = delete;

  void SetTypeName(const char* name);
  /** The answer the type gives the host's query 32. */
  void SetQuery32Value(int32_t value);
  /** The input and output channel formats (stem formats), and a third value of the host's. */
  void SetStemFormats(int32_t input, int32_t output, int32_t third);
  void AddCapability(int32_t capability);
  void SetProcessCreator(ProcessCreator creator);

  // --- host side ---
  uint32_t TypeId() const { return mTypeId; }
  uint32_t PlugInId() const { return mPlugInId; }
  int32_t Category() const { return mCategory; }
  const std::string& TypeName() const { return mTypeName; }
  int32_t Query32Value() const { return mQuery32Value; }
  int32_t InputStemFormat() const { return mInputStem; }
  int32_t OutputStemFormat() const { return mOutputStem; }
  int32_t ThirdStemValue() const { return mThirdStem; }
  /** In the order added. */
  const std::vector<int32_t>& Capabilities() const { return mCapabilities; }
  /** How many capabilities were added before the creator was set; -1 while none is set. */
  int CapabilitiesBeforeCreator() const { return mCapabilitiesBeforeCreator; }
  ProcessCreator Creator() const { return mCreator; }
  /** A new process from the creator (the host inserts an instance), or null without one. */
  CEffectProcess* CreateProcess() const { return mCreator ? mCreator() : nullptr; }

 private:
  uint32_t mTypeId;
  uint32_t mPlugInId;
  int32_t mCategory;
  std::string mTypeName;
  int32_t mQuery32Value = 0;
  int32_t mInputStem = -1;
  int32_t mOutputStem = -1;
  int32_t mThirdStem = 0;
  std::vector<int32_t> mCapabilities;
  int mCapabilitiesBeforeCreator = -1;
  ProcessCreator mCreator = nullptr;
};

/** An effect type whose processes render on the host's real-time thread. */
class CEffectTypeRTAS : public CEffectType {
 public:
  using CEffectType::CEffectType;
};
