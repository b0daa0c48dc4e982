// The process group: what it tells the host, the effect types from the channel pairs with their
// tables, the factories, the view class, and loading through the library's entry points.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AudioEngine.h"
#include "EditorInterface.h"
#include "IPlugDigiView.h"
#include "IPlugGroup.h"
#include "IPlugProcessRTAS.h"
#include "IPlugRTAS.h"
#include "MachOEntryPoints.h"

namespace {

// The rtaslib host state is shared by the whole program, so it is reset on both sides of each
// test. A setting such as the set-up error used further down would otherwise reach the next load.
class RtasGroup : public ::testing::Test {
 protected:
  void SetUp() override { rtaslib::ResetHost(); }
  void TearDown() override { rtaslib::ResetHost(); }
};

TEST_F(RtasGroup, DescribesThePlugInAndBuildsItsOneTypeAtInitialisation) {
  IPlugGroup group;
  EXPECT_EQ(group.ManufacturerName(), "Quorvanics");
  EXPECT_EQ(group.ManufacturerCode(), FourCC("QRVN"));
  EXPECT_EQ(group.PlugInName(), "Malvoren");
  EXPECT_EQ(group.PlugInVersion(), 1);
  EXPECT_EQ(group.Capabilities(), std::vector<int32_t>{14});
  // Constructing the group makes no types. They appear in InitGroup, so a caller has to run that
  // before asking for EffectTypeAt.
  EXPECT_EQ(group.EffectTypeCount(), 0);

  group.InitGroup();
  group.InitGroup();  // the library builds the types once
  ASSERT_EQ(group.EffectTypeCount(), 1);
  const CEffectType* type = group.EffectTypeAt(0);
  EXPECT_NE(dynamic_cast<const CEffectTypeRTAS*>(type), nullptr);
  EXPECT_EQ(type->TypeId(), FourCC("EFN1"));
  EXPECT_EQ(type->PlugInId(), FourCC("QRM7"));
  EXPECT_EQ(type->Category(), 2);
  EXPECT_EQ(type->TypeName(), "Malvoren");
  EXPECT_EQ(type->Query32Value(), 6);
  EXPECT_EQ(type->InputStemFormat(), 0);  // mono: the second input is the side chain
  EXPECT_EQ(type->OutputStemFormat(), 0);
  EXPECT_EQ(type->ThirdStemValue(), 0);
  EXPECT_EQ(type->Capabilities(), (std::vector<int32_t>{8, 48, 55, 5}));
  // Three of the four capabilities must be in place when the creator is set, which leaves the last
  // one, 5, to be added after it. The list above would be the same either way, so this count is
  // what pins the order.
  EXPECT_EQ(type->CapabilitiesBeforeCreator(), 3);
  EXPECT_EQ(type->Creator(), &CreateRtasProcess);

  EXPECT_TRUE(CCustomView::IsViewClassRegistered("IPlugDigiView"));
  std::unique_ptr<CCustomView> view(CCustomView::CreateViewOfClass("IPlugDigiView"));
  auto* digiView = dynamic_cast<IPlugDigiView*>(view.get());
  ASSERT_NE(digiView, nullptr);
  EXPECT_EQ(digiView->mEditor, nullptr);
}

TEST_F(RtasGroup, TheTypesAreBuiltBeforeTheViewClassIsRegistered) {
  // The registry outlives every group: a stand-in creator shows which one the name holds.
  CCustomView::RegisterViewClass("IPlugDigiView", []() -> CCustomView* { return nullptr; });
  // Overriding the virtual build step gives a look at the registry at the very moment InitGroup
  // builds the types. The base version still runs afterwards, so the group is set up as usual.
  struct Watched : IPlugGroup {
    void BuildEffectTypes() override {
      std::unique_ptr<CCustomView> view(CCustomView::CreateViewOfClass("IPlugDigiView"));
      madeADigiViewWhileBuilding = view != nullptr;
      IPlugGroup::BuildEffectTypes();
    }
    // Starts as true so that the test also fails when InitGroup does not reach the override at
    // all.
    bool madeADigiViewWhileBuilding = true;
  } group;
  group.InitGroup();
  EXPECT_FALSE(group.madeADigiViewWhileBuilding);
  std::unique_ptr<CCustomView> view(CCustomView::CreateViewOfClass("IPlugDigiView"));
  EXPECT_NE(dynamic_cast<IPlugDigiView*>(view.get()), nullptr);
}

TEST_F(RtasGroup, OneEffectTypePerReadablePairWhileTypeIdsLast) {
  struct Type {
    uint32_t id;
    int32_t input, output;
    bool operator==(const Type&) const = default;
  };
  const uint32_t first = FourCC("EFN1");
  const uint32_t second = FourCC("EFN2");
  struct Case {
    const char* text;
    std::vector<Type> types;
  };
  // Formats come from the channel counts, with one input taken off for the side chain when there
  // is more than one. "3-9" leaves two main inputs, format 1, and nine outputs have no format, so
  // -1. "9-8" leaves eight, so both sides are 12, while "1-1" keeps its single input. With two
  // type IDs to give out, the third pair of "1-1 2-2 3-3" makes no type.
  const Case cases[] = {
      {"2-1", {{first, 0, 0}}},
      {"1-1 2-2", {{first, 0, 0}, {second, 0, 1}}},
      {"x-1 1-2", {{first, 0, 1}}},  // the unreadable pair uses no type ID
      {"1-1 2-2 3-3", {{first, 0, 0}, {second, 0, 1}}},
      {"0-0", {{first, -1, -1}}},
      {"9-8", {{first, 12, 12}}},
      {"3-9", {{first, 1, -1}}},
      {"", {}},
      {nullptr, {}},
  };
  for (const Case& c : cases) {
    IPlugGroup group;
    group.BuildEffectTypesFrom(c.text, "EQ");
    std::vector<Type> made;
    for (int i = 0; i < group.EffectTypeCount(); ++i) {
      const CEffectType* type = group.EffectTypeAt(i);
      made.push_back({type->TypeId(), type->InputStemFormat(), type->OutputStemFormat()});
      EXPECT_EQ(type->Category(), 1);
    }
    EXPECT_EQ(made, c.types) << (c.text ? c.text : "null");
  }
}

TEST(RtasGroupTables, CategoriesAndStemFormats) {
  struct Category {
    const char* keyword;
    int32_t value;
  };
  // Keywords match by exact spelling and case: "Dynamics" is 2, but "dynamics" falls through to
  // 0x2000 like an unknown, empty or null keyword. "None" is a keyword of its own with value 0,
  // not the fallback.
  for (Category c :
       {Category{"None", 0}, Category{"EQ", 1}, Category{"Dynamics", 2}, Category{"PitchShift", 4},
        Category{"Reverb", 8}, Category{"Delay", 16}, Category{"Modulation", 32},
        Category{"Harmonic", 64}, Category{"NoiseReduction", 128}, Category{"Dither", 256},
        Category{"SoundField", 512}, Category{"dynamics", 0x2000}, Category{"Compressor", 0x2000},
        Category{"", 0x2000}, Category{nullptr, 0x2000}}) {
    EXPECT_EQ(IPlugGroup::CategoryOfKeyword(c.keyword), c.value)
        << (c.keyword ? c.keyword : "null");
  }
  // Indexed by channel count. The formats are not simply the count less one: four channels give 3,
  // but five give 5 and seven give 8.
  const int32_t stems[] = {-1, 0, 1, 2, 3, 5, 6, 8, 12};
  for (int channels = 0; channels <= 8; ++channels)
    EXPECT_EQ(IPlugGroup::StemFormatOfChannels(channels), stems[channels]) << channels;
  for (int channels : {9, 64, -1})
    EXPECT_EQ(IPlugGroup::StemFormatOfChannels(channels), -1) << channels;
}

TEST_F(RtasGroup, TheTypesCreatorMakesAProcessForThePlugIn) {
  IPlugGroup group;
  group.InitGroup();
  std::unique_ptr<CEffectProcess> process(group.EffectTypeAt(0)->CreateProcess());
  auto* rtasProcess = dynamic_cast<IPlugProcessRTAS*>(process.get());
  ASSERT_NE(rtasProcess, nullptr);
  uint32_t id = 0;
  // The chunk ID at index 1 is the plug-in ID that the effect type carries, which shows that the
  // creator passed it on to the process.
  EXPECT_EQ(rtasProcess->GetChunkIdAt(1, &id), kRtasNoErr);
  EXPECT_EQ(id, FourCC("QRM7"));
  ASSERT_NE(rtasProcess->FetchPlug(), nullptr);
  EXPECT_EQ(rtasProcess->FetchPlug()->mHostProcess, rtasProcess);
}

TEST(RtasDigiView, PaintRequestsReachTheBridgeInItsOrder) {
  struct Bridge : EditorInterface {
    bool OpenInWindow(void*, short, short) override { return true; }
    bool CloseEditorWindow() override { return true; }
    void PaintArea(int l, int t, int r, int b) override { painted.push_back({l, t, r, b}); }
    void GetEditorBounds(short*, short*, short*, short*) override {}
    std::vector<std::vector<int>> painted;
  } bridge;
  IPlugDigiView view;
  HostRect area;
  // Four different numbers expose a swapped edge. HostRect is filled as top, left, bottom, right,
  // and PaintArea takes left, top, right, bottom, so 1, 2, 3, 4 must arrive as 2, 1, 4, 3.
  area.top = 1;
  area.left = 2;
  area.bottom = 3;
  area.right = 4;
  view.PaintContents(&area);  // no bridge yet: nothing
  view.SetEditor(&bridge);
  view.PaintContents(&area);
  view.PaintContents(nullptr);
  EXPECT_EQ(bridge.painted, (std::vector<std::vector<int>>{{2, 1, 4, 3}}));
}

TEST_F(RtasGroup, TheHostLoadsAndUnloadsTheBundle) {
  int bundle = 0;
  ASSERT_EQ(NewMachOPlugIn(&bundle), kRtasNoErr);
  auto* group = dynamic_cast<IPlugGroup*>(rtaslib::LoadedGroup());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(GetBundleProcessGroup(), group);
  EXPECT_EQ(rtaslib::LoadedBundle(), &bundle);
  EXPECT_EQ(group->EffectTypeCount(), 1);
  EXPECT_TRUE(CCustomView::IsViewClassRegistered("IPlugDigiView"));

  rtaslib::ClearLifecycle();
  EXPECT_EQ(CloseMachOPlugIn(), kRtasNoErr);
  EXPECT_EQ(rtaslib::LoadedGroup(), nullptr);
  EXPECT_EQ(rtaslib::LoadedBundle(), nullptr);
  EXPECT_EQ(GetBundleProcessGroup(), nullptr);
  EXPECT_EQ(rtaslib::LifecycleEvents(), std::vector<std::string>{"~CEffectGroup"});
}

TEST_F(RtasGroup, ALibraryErrorDuringSetUpIsTheLoadResult) {
  rtaslib::Engine().mGroupSetUpError = -7077;
  int bundle = 0;
  EXPECT_EQ(NewMachOPlugIn(&bundle), -7077);
  // A failed load leaves the group in place without effect types, so the bundle must still be
  // closed to release it.
  ASSERT_NE(rtaslib::LoadedGroup(), nullptr);
  EXPECT_EQ(rtaslib::LoadedGroup()->EffectTypeCount(), 0);
  CloseMachOPlugIn();
  EXPECT_EQ(rtaslib::LoadedGroup(), nullptr);
}

}  // namespace
