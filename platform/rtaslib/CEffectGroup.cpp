/*
 * Stores what a plug-in bundle tells the host about itself and owns its effect types, which the
 * group's set-up has built once.
 */
#include "CEffectGroup.h"

#include "AudioEngine.h"
#include "RtasLibraryError.h"

void CDSPProcessGroup::InitGroup() {
  const RtasStatus scripted = rtaslib::Engine().mGroupSetUpError;
  // Checked before the built flag, so a scripted failure leaves the types unbuilt and a later call
  // can still build them.
  if (scripted != kRtasNoErr) throw RtasLibraryError(scripted);
  if (mEffectTypesBuilt) return;
  // Set before building, so a build that throws is not run again.
  mEffectTypesBuilt = true;
  BuildEffectTypes();
}

CEffectGroup::CEffectGroup() { rtaslib::RecordLifecycle("CEffectGroup"); }

CEffectGroup::~CEffectGroup() { rtaslib::RecordLifecycle("~CEffectGroup"); }

void CEffectGroup::SetManufacturer(const char* name, uint32_t code) {
  // Null becomes an empty name, since a std::string cannot be made from null.
  mManufacturerName = name ? name : "";
  mManufacturerCode = code;
}

void CEffectGroup::SetPlugInNameAndVersion(const char* name, int32_t version) {
  mPlugInName = name ? name : "";
  mPlugInVersion = version;
}

void CEffectGroup::AddCapability(int32_t capability) { mCapabilities.push_back(capability); }

void CEffectGroup::RegisterEffectType(CEffectType* type) {
  if (type) mEffectTypes.emplace_back(type);
}

CEffectType* CEffectGroup::EffectTypeAt(int index) const {
  if (index < 0 || index >= EffectTypeCount()) return nullptr;
  return mEffectTypes[static_cast<size_t>(index)].get();
}
