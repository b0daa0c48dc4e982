/*
 * Holds one effect type's description as plain values for the host to read back.
 */
#include "CEffectType.h"

CEffectType::CEffectType(uint32_t typeId, uint32_t plugInId, int32_t category)
    : mTypeId(typeId), mPlugInId(plugInId), mCategory(category) {}

void CEffectType::SetTypeName(const char* name) { mTypeName = name ? name : ""; }

void CEffectType::SetQuery32Value(int32_t value) { mQuery32Value = value; }

void CEffectType::SetStemFormats(int32_t input, int32_t output, int32_t third) {
  mInputStem = input;
  mOutputStem = output;
  mThirdStem = third;
}

void CEffectType::AddCapability(int32_t capability) { mCapabilities.push_back(capability); }

void CEffectType::SetProcessCreator(ProcessCreator creator) {
  mCreator = creator;
  // A snapshot of the count at this moment: two capabilities added before and one after leave it
  // at 2. Setting a creator again takes a new snapshot.
  mCapabilitiesBeforeCreator = static_cast<int>(mCapabilities.size());
}
