/*
 * Describes the plug-in to the host and supplies the factories for its objects. The constructor
 * sets the group's identity; InitGroup runs the base set-up and then registers the view class by
 * name. BuildEffectTypes turns the channel text into registered effect types, each carrying a
 * pointer to the process factory, so processes are made later through that pointer.
 */
#include "IPlugGroup.h"

#include <cstdio>
#include <cstring>

#include "CEffectType.h"
#include "IPlugDigiView.h"
#include "IPlugProcessRTAS.h"
#include "MachOEntryPoints.h"

namespace {

// What the host learns of the bundle. The channel configuration is the one the plug-in class
// gives its base; the IDs are the plug-in's.
constexpr const char* kMakerName = "Quorvanics";
constexpr uint32_t kMakerCode = FourCC("QRVN");
constexpr const char* kPlugInName = "Malvoren";
constexpr int32_t kGroupVersion = 1;
constexpr uint32_t kPlugInId = FourCC("QRM7");
constexpr const char* kChannelIOText = "2-1";
constexpr const char* kCategoryKeyword = "Dynamics";
constexpr const char* kViewClassName = "IPlugDigiView";

// Codes of the host's, passed as they are.
constexpr int32_t kGroupCapability = 14;
constexpr int32_t kTypeCapabilitiesBeforeCreator[] = {8, 48, 55};
constexpr int32_t kTypeCapabilityAfterCreator = 5;
constexpr int32_t kTypeQuery32Value = 6;

// One ID is used up per effect type, in order, so the length of this array also caps how many
// types are built.
constexpr uint32_t kEffectTypeIds[] = {FourCC("EFN1"), FourCC("EFN2")};

struct CategoryEntry {
  const char* mKeyword;
  int32_t mValue;
};
constexpr CategoryEntry kCategories[] = {
    {"None", 0},        {"EQ", 1},           {"Dynamics", 2},
    {"PitchShift", 4},  {"Reverb", 8},       {"Delay", 16},
    {"Modulation", 32}, {"Harmonic", 64},    {"NoiseReduction", 128},
    {"Dither", 256},    {"SoundField", 512},
};

// Indexed by channel count 0 .. 8.
constexpr int32_t kStemFormats[] = {-1, 0, 1, 2, 3, 5, 6, 8, 12};

}  // namespace

IPlugGroup::IPlugGroup() {
  SetManufacturer(kMakerName, kMakerCode);
  SetPlugInNameAndVersion(kPlugInName, kGroupVersion);
  AddCapability(kGroupCapability);
}

void IPlugGroup::InitGroup() {
  CDSPProcessGroup::InitGroup();
  // Registered before the host can ask any process for its view.
  CCustomView::RegisterViewClass(kViewClassName, &CreateDigiView);
}

void IPlugGroup::BuildEffectTypes() { BuildEffectTypesFrom(kChannelIOText, kCategoryKeyword); }

int32_t IPlugGroup::CategoryOfKeyword(const char* keyword) {
  if (keyword)
    for (const CategoryEntry& entry : kCategories)
      if (std::strcmp(entry.mKeyword, keyword) == 0) return entry.mValue;
  return kUnknownCategory;
}

int32_t IPlugGroup::StemFormatOfChannels(int channels) {
  constexpr int kCount = static_cast<int>(sizeof kStemFormats / sizeof kStemFormats[0]);
  // The range check covers negative counts and those above 8. Zero passes it and yields the
  // table's own -1 entry.
  return channels >= 0 && channels < kCount ? kStemFormats[channels] : kNoStemFormat;
}

// Reads space-separated "inputs-outputs" pairs. For "2-1" the scan gives 2 and 1, the side chain
// is taken off to leave 1 and 1, and both look up stem format 0. "Dynamics" gives category 2, so
// one type is registered under the first ID.
void IPlugGroup::BuildEffectTypesFrom(const char* channelIOText, const char* categoryKeyword) {
  constexpr size_t kTypeIdCount = sizeof kEffectTypeIds / sizeof kEffectTypeIds[0];
  const int32_t category = CategoryOfKeyword(categoryKeyword);
  size_t made = 0;
  // A null text builds nothing, and pairs left over once the IDs run out are ignored.
  for (const char* pair = channelIOText; pair && made < kTypeIdCount;) {
    int inputs = 0;
    int outputs = 0;
    // A piece that does not parse is skipped without using up an ID, because the count rises only
    // after a type is registered.
    if (std::sscanf(pair, "%d-%d", &inputs, &outputs) == 2) {
      // The last input of a pair is the side chain, not part of the type's input format.
      if (inputs >= 2) --inputs;
      auto* type = new CEffectTypeRTAS(kEffectTypeIds[made], kPlugInId, category);
      type->SetTypeName(kPlugInName);
      type->SetQuery32Value(kTypeQuery32Value);
      type->SetStemFormats(StemFormatOfChannels(inputs), StemFormatOfChannels(outputs), 0);
      for (int32_t capability : kTypeCapabilitiesBeforeCreator) type->AddCapability(capability);
      type->SetProcessCreator(&CreateRtasProcess);
      type->AddCapability(kTypeCapabilityAfterCreator);
      RegisterEffectType(type);
      ++made;
    }
    // Moves to the character after the next space; with no space left the pointer becomes null and
    // ends the loop.
    pair = std::strchr(pair, ' ');
    if (pair) ++pair;
  }
}

CEffectGroup* CreatePlugInGroup() { return new IPlugGroup; }

// Shared by all effect types built above, so their processes get the same plug-in ID whichever
// channel pair they came from.
CEffectProcess* CreateRtasProcess() { return new IPlugProcessRTAS(kPlugInId); }

CCustomView* CreateDigiView() { return new IPlugDigiView; }
