/*
 * Checks how a plug's preset slots get their names and values. Each test builds a new plug, runs
 * one or more makers and decodes the slot's stored bytes back into doubles to compare them with
 * parameter values. The plain Make calls take the first unfilled slot, the At calls a slot chosen
 * by index, the Fill calls a slot given by pointer, and the Append calls add a slot at the end.
 * Order matters within a test, because every filled slot changes where the next plain Make call
 * lands.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FixturePlug.h"
#include "StatePlug.h"

namespace {

// Decodes from byte 0 until fewer than 8 bytes are left, so it suits slots in the plain layout
// only, not the XML form.
std::vector<double> SlotValues(const IPlugBase& plug, int slot) {
  return ChunkDoubles(plug.mPresetSlots.Get(slot)->mValues);
}

std::string SlotName(const IPlugBase& plug, int slot) { return plug.mPresetSlots.Get(slot)->mName; }

TEST(PresetSlots, StartUnfilledAndNamedByIndex) {
  StatePlug plug;
  ASSERT_EQ(plug.mPresetSlots.GetSize(), 2);
  for (int i = 0; i < 2; ++i) {
    const PresetSlot* slot = plug.mPresetSlots.Get(i);
    EXPECT_FALSE(slot->mInitialized);
    EXPECT_FALSE(slot->mAppended);
    EXPECT_EQ(slot->mValues.Size(), 0);
  }
  EXPECT_EQ(SlotName(plug, 0), "empty 0");
  EXPECT_EQ(SlotName(plug, 1), "empty 1");
  // The marker is compared by bit pattern because only this exact double means "not given"; a
  // value close to it is stored like any other.
  uint64_t bits;
  std::memcpy(&bits, &kPresetValueNotGiven, sizeof bits);
  EXPECT_EQ(bits, 0x3E7AD742AEBDA37Dull);
}

TEST(PresetSlots, NamedParamsFillTheFirstUnfilledSlotsThenNothing) {
  StatePlug plug;
  plug.GetParam(7)->mCurrent = 42.0;  // current, not default, is what an unnamed parameter takes
  // With a count of 0 no pair follows, so all 38 parameters take their current values, 42.0 for
  // parameter 7. At 8 bytes each that makes 304 bytes.
  plug.MakePresetFromNamedParams("Default", 0);
  EXPECT_TRUE(plug.mPresetSlots.Get(0)->mInitialized);
  EXPECT_EQ(SlotName(plug, 0), "Default");
  EXPECT_EQ(SlotValues(plug, 0), plug.Values());
  EXPECT_EQ(plug.mPresetSlots.Get(0)->mValues.Size(), 304);

  plug.MakePresetFromNamedParams("Second", 1, StatePlug::kGain, 6.0);
  EXPECT_EQ(SlotName(plug, 1), "Second");
  EXPECT_EQ(SlotValues(plug, 1)[StatePlug::kGain], 6.0);

  // Both slots are filled by now, so this call and the two after it change nothing: no slot is
  // added and slot 1 keeps its gain of 6.0.
  plug.MakePresetFromNamedParams("Third", 1, StatePlug::kGain, 9.0);
  plug.MakePresetFromDefaults("Fourth");
  plug.MakePresetFromAllParams("Fifth");
  EXPECT_EQ(plug.mPresetSlots.GetSize(), 2);
  EXPECT_EQ(SlotName(plug, 1), "Second");
  EXPECT_EQ(SlotValues(plug, 1)[StatePlug::kGain], 6.0);
  // The makers read values only: the parameters are unchanged.
  EXPECT_EQ(plug.GetParam(StatePlug::kGain)->mCurrent, 0.0);
}

TEST(PresetSlots, VariadicPairsAreReadByKindAndMatchTheTypedForm) {
  // Integer and enumeration values as ints, doubles as doubles, in one list: a misread would
  // shift every later value.
  StatePlug variadic;
  // The 6 counts pairs, not arguments. A variadic call does not convert a value to the kind its
  // reader expects, so a double parameter needs -7.0 and an integer one needs 1.
  variadic.MakePresetFromNamedParams("Mixed", 6, StatePlug::kSwitch, 1, StatePlug::kCut, 5507.5,
                                     StatePlug::kMode, 2, StatePlug::kGain, -3.5,
                                     StatePlug::kNegative, -7.0, 9, 12.5);
  StatePlug typed;
  const PresetPair pairs[] = {{StatePlug::kSwitch, 1},      {StatePlug::kCut, 5507.5},
                              {StatePlug::kMode, 2},        {StatePlug::kGain, -3.5},
                              {StatePlug::kNegative, -7.0}, {9, 12.5}};
  typed.MakePresetFromPairs("Mixed", pairs);

  // Parameters that no pair names take their current values, so the expectation starts from those
  // and replaces just the six named entries.
  std::vector<double> expected = variadic.Values();
  expected[StatePlug::kSwitch] = 1.0;
  expected[StatePlug::kCut] = 5507.5;
  expected[StatePlug::kMode] = 2.0;
  expected[StatePlug::kGain] = -3.5;
  expected[StatePlug::kNegative] = -7.0;
  expected[9] = 12.5;
  EXPECT_EQ(SlotValues(variadic, 0), expected);
  EXPECT_EQ(SlotValues(typed, 0), expected);
}

TEST(PresetSlots, PairRulesSentinelLaterPairAndOutOfRangeIndex) {
  StatePlug plug;
  // The default of parameter 5 is 5.0, so a current value of 17.0 shows which of the two the
  // marker selects.
  plug.GetParam(5)->mCurrent = 17.0;
  // Seven pairs follow, counting both for parameter 7 and the two that are skipped. Valid indices
  // run from 0 to 37, so 38 is the first one past the end.
  plug.MakePresetFromNamedParams("Rules", 7, 5, 9.999e-8,  // exactly the marker: the current value
                                 6, 9.998e-8,              // stored as given
                                 7, 1.0, 7, 2.0,           // the later pair wins
                                 -1, 50.0, 38, 60.0,       // no such parameter: skipped
                                 8, 3.0);                  // still read correctly after them
  const std::vector<double> values = SlotValues(plug, 0);
  ASSERT_EQ(values.size(), 38u);
  EXPECT_EQ(values[5], 17.0);
  EXPECT_EQ(values[6], 9.998e-8);
  EXPECT_EQ(values[7], 2.0);
  EXPECT_EQ(values[8], 3.0);

  // Out-of-range indices in a typed list are passed over too, and the slot still holds all 38
  // values.
  const PresetPair typed[] = {{-5, 1.0}, {1000, 2.0}, {StatePlug::kGain, 4.0}};
  plug.MakePresetFromPairs("Typed", typed);
  EXPECT_EQ(SlotValues(plug, 1)[StatePlug::kGain], 4.0);
  EXPECT_EQ(plug.mPresetSlots.Get(1)->mValues.Size(), 304);
}

TEST(PresetSlots, AllParamsReadsOneValuePerParameterByKind) {
  FixturePlug plug;  // Gain double, Mode enumeration, Steps integer, one without a kind (a double)
  // Values come in index order without indices or a count, so each must have its parameter's kind:
  // 2 and 7 are ints, 3.5 and 0.25 doubles.
  plug.MakePresetFromAllParams("All", 3.5, 2, 7, 0.25);
  EXPECT_EQ(SlotValues(plug, 0), (std::vector<double>{3.5, 2.0, 7.0, 0.25}));

  const double values[] = {-1.5, 1.0};
  // Parameters 2 and 3 come out as 3.0 and 0.0, not 7.0 and 0.25, because the earlier maker stored
  // its values in the slot without touching the parameters.
  plug.MakePresetFromValues("Typed", values);  // the rest take their current values
  EXPECT_EQ(SlotValues(plug, 1), (std::vector<double>{-1.5, 1.0, 3.0, 0.0}));
}

TEST(PresetSlots, DefaultsMakersTakeDefaultsNotCurrentValues) {
  StatePlug plug;
  // In a new plug the current values equal the defaults, so this copy must be taken before the cut
  // parameter moves from 300.0 to 1000.0.
  std::vector<double> defaults = plug.Values();
  plug.GetParam(StatePlug::kCut)->mCurrent = 1000.0;
  plug.MakePresetFromDefaults("D");
  EXPECT_EQ(SlotValues(plug, 0), defaults);
  plug.FillPresetFromDefaults(plug.mPresetSlots.Get(1), "F");
  EXPECT_EQ(SlotName(plug, 1), "F");
  EXPECT_EQ(SlotValues(plug, 1), defaults);
  // Each Fill form accepts a null slot and does nothing, so the slot count stays at 2.
  plug.FillPresetFromDefaults(nullptr, "none");
  plug.FillPresetFromNamedParams(nullptr, "none", 1, StatePlug::kGain, 1.0);
  const PresetPair pair[] = {{StatePlug::kGain, 1.0}};
  plug.FillPresetFromPairs(nullptr, "none", pair);
  EXPECT_EQ(plug.mPresetSlots.GetSize(), 2);
}

TEST(PresetSlots, MakeAtRefillsAndAppendsBehindTheOldValues) {
  StatePlug plug;
  // The valid slot indices are 0 and 1. One just past either end leaves both slots unfilled.
  plug.MakePresetAtFromNamedParams(2, "Outside", 0);
  plug.MakePresetAtFromNamedParams(-1, "Outside", 0);
  EXPECT_FALSE(plug.mPresetSlots.Get(0)->mInitialized);
  EXPECT_FALSE(plug.mPresetSlots.Get(1)->mInitialized);

  plug.MakePresetAtFromNamedParams(1, "First", 1, StatePlug::kGain, 1.0);
  EXPECT_FALSE(plug.mPresetSlots.Get(0)->mInitialized);
  // Making a filled slot again replaces its name but keeps its old bytes in front. The new block
  // starts at byte 304, which is double 38, so its gain is found at 38 + 0.
  plug.MakePresetAtFromNamedParams(1, "Again", 1, StatePlug::kGain, 2.0);
  EXPECT_EQ(SlotName(plug, 1), "Again");
  const std::vector<double> values = SlotValues(plug, 1);
  ASSERT_EQ(values.size(), 76u);  // 608 bytes: the old 304, then the new 304
  EXPECT_EQ(values[StatePlug::kGain], 1.0);
  EXPECT_EQ(values[38 + StatePlug::kGain], 2.0);

  plug.FillPresetFromNamedParams(plug.mPresetSlots.Get(0), "Filled", 1, StatePlug::kMode, 1);
  EXPECT_EQ(SlotValues(plug, 0)[StatePlug::kMode], 1.0);
}

TEST(PresetSlots, AppendAddsASlotEvenWhileOneIsUnfilled) {
  StatePlug plug;
  // Slots 0 and 1 are still unfilled, yet the preset goes into a new slot at index 2, marked as
  // appended.
  plug.AppendPresetFromNamedParams("Appended", 1, StatePlug::kSwitch, 1);
  ASSERT_EQ(plug.mPresetSlots.GetSize(), 3);
  const PresetSlot* slot = plug.mPresetSlots.Get(2);
  EXPECT_TRUE(slot->mInitialized);
  EXPECT_TRUE(slot->mAppended);
  EXPECT_EQ(SlotValues(plug, 2)[StatePlug::kSwitch], 1.0);
  EXPECT_FALSE(plug.mPresetSlots.Get(0)->mInitialized);

  const PresetPair pairs[] = {{StatePlug::kMode, 2}};
  plug.AppendPresetFromPairs("Typed", pairs);
  ASSERT_EQ(plug.mPresetSlots.GetSize(), 4);
  EXPECT_EQ(SlotValues(plug, 3)[StatePlug::kMode], 2.0);
}

TEST(PresetSlots, DropEmptyPresetsKeepsTheFilledOnesInOrder) {
  StatePlug plug(4);
  plug.MakePresetAtFromNamedParams(0, "A", 0);
  // Slots 1 and 3 stay unfilled. Dropping them moves "C" from index 2 to index 1, so slot indices
  // from before the call no longer hold.
  plug.MakePresetAtFromNamedParams(2, "C", 0);
  plug.DropEmptyPresets();
  ASSERT_EQ(plug.mPresetSlots.GetSize(), 2);
  EXPECT_EQ(SlotName(plug, 0), "A");
  EXPECT_EQ(SlotName(plug, 1), "C");
  plug.DropEmptyPresets();
  EXPECT_EQ(plug.mPresetSlots.GetSize(), 2);
}

TEST(PresetSlots, NamesAreCutTo255Characters) {
  StatePlug plug;
  const std::string longName(300, 'n');
  plug.MakePresetFromNamedParams(longName.c_str(), 0);
  EXPECT_EQ(SlotName(plug, 0), longName.substr(0, 255));
  // A null name is stored as an empty one, and the slot is still filled.
  plug.MakePresetFromDefaults(nullptr);
  EXPECT_EQ(SlotName(plug, 1), "");
}

TEST(PresetSlots, XmlStateModeStoresTheXmlChunkForm) {
  StatePlug plug;
  // The mode has to be set before the preset is made, because the layout is chosen when the slot
  // is filled.
  plug.mXmlStateMode = true;
  plug.MakePresetFromNamedParams("Xml", 1, StatePlug::kCut, 440.0);
  const StateChunk& chunk = plug.mPresetSlots.Get(0)->mValues;
  // The first 4 bytes hold the length of the text that follows. They do not count themselves,
  // hence length + 4 for the whole chunk.
  int32_t length = 0;
  ASSERT_TRUE(chunk.Read(0, &length, 4));
  EXPECT_EQ(length + 4, chunk.Size());
  const std::string text(reinterpret_cast<const char*>(chunk.Data()) + 4,
                         static_cast<size_t>(length));
  EXPECT_NE(text.find("<Preset name=\"Xml\">"), std::string::npos);
  EXPECT_NE(text.find("<Param name=\"Cut\" val=\"440.000000\" />"), std::string::npos);
}

}  // namespace
