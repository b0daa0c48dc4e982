// The library's group classes and the bundle's entry points, with a scripted bundle group.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "AudioEngine.h"
#include "CCustomView.h"
#include "CEffectGroup.h"
#include "MachOEntryPoints.h"
#include "RtasLibraryError.h"

namespace {

// A group that counts how often its types are built, so a test can detect a second build.
class ScriptedGroup : public CEffectGroup {
 public:
  int builds = 0;

 protected:
  void BuildEffectTypes() override {
    ++builds;
    RegisterEffectType(new CEffectTypeRTAS(FourCC("EFN1"), FourCC("TEST"), 2));
    // A null type must be ignored, which the count of 1 further down confirms.
    RegisterEffectType(nullptr);
  }
};

enum class Bundle { kGroup, kNull, kLibraryError, kOtherFailure };
// Read by CreatePlugInGroup, so a test has to set it before NewMachOPlugIn. TearDown puts it back
// for the next test.
Bundle gBundleScript = Bundle::kGroup;

}  // namespace

// The bundle this test binary stands for.
CEffectGroup* CreatePlugInGroup() {
  switch (gBundleScript) {
    case Bundle::kNull:
      return nullptr;
    case Bundle::kLibraryError:
      throw RtasLibraryError(-7123);
    case Bundle::kOtherFailure:
      throw std::bad_alloc();
    case Bundle::kGroup:
      break;
  }
  return new ScriptedGroup;
}

namespace {

class RtasLibLoading : public ::testing::Test {
 protected:
  void SetUp() override { rtaslib::ResetHost(); }
  void TearDown() override {
    // Closing comes before the reset, while the host still holds the loaded group and bundle.
    CloseMachOPlugIn();
    gBundleScript = Bundle::kGroup;
    rtaslib::ResetHost();
  }
};

TEST_F(RtasLibLoading, EntryPointResults) {
  struct Case {
    Bundle script;
    RtasStatus scriptedSetUpError;
    RtasStatus expected;
    bool groupRecorded;
  };
  // A thrown library error passes its own code on, while any other exception becomes the general
  // -7401. When set-up fails with -7050, the group is still recorded and CloseMachOPlugIn has to
  // clear it.
  for (Case c :
       {Case{Bundle::kGroup, 0, kRtasNoErr, true}, Case{Bundle::kNull, 0, -7003, false},
        Case{Bundle::kLibraryError, 0, -7123, false}, Case{Bundle::kOtherFailure, 0, -7401, false},
        Case{Bundle::kGroup, -7050, -7050, true}}) {
    gBundleScript = c.script;
    // The host is not reset between rounds, so each case sets this value, 0 included.
    rtaslib::Engine().mGroupSetUpError = c.scriptedSetUpError;
    // Only the address matters, as an identity to compare; it is recorded even when loading fails.
    int bundle = 0;
    EXPECT_EQ(NewMachOPlugIn(&bundle), c.expected) << c.expected;
    EXPECT_EQ(rtaslib::LoadedBundle(), &bundle);
    EXPECT_EQ(rtaslib::LoadedGroup() != nullptr, c.groupRecorded) << c.expected;
    CloseMachOPlugIn();
    EXPECT_EQ(rtaslib::LoadedGroup(), nullptr);
    EXPECT_EQ(rtaslib::LoadedBundle(), nullptr);
  }
  EXPECT_EQ(kRtasErrNoGroup, -7003);
  EXPECT_EQ(kRtasErrLoadFailed, -7401);
}

TEST_F(RtasLibLoading, SetUpBuildsTheTypesOnceAndTheGroupOwnsThem) {
  ASSERT_EQ(NewMachOPlugIn(nullptr), kRtasNoErr);
  auto* group = dynamic_cast<ScriptedGroup*>(rtaslib::LoadedGroup());
  ASSERT_NE(group, nullptr);
  // Another call after loading must not build the types again.
  group->InitGroup();
  EXPECT_EQ(group->builds, 1);
  EXPECT_EQ(group->EffectTypeCount(), 1);  // null is not registered
  // With one type registered, 1 is just past the end and -1 before the start; both give null.
  EXPECT_EQ(group->EffectTypeAt(1), nullptr);
  EXPECT_EQ(group->EffectTypeAt(-1), nullptr);
  EXPECT_EQ(group->EffectTypeAt(0)->CreateProcess(), nullptr);  // no creator set
  EXPECT_EQ(group->EffectTypeAt(0)->CapabilitiesBeforeCreator(), -1);
}

CCustomView* MakePlainView() { return new CCustomView; }

TEST(RtasLibViews, ClassesAreFoundByTheirRegisteredName) {
  EXPECT_EQ(CCustomView::CreateViewOfClass("NoSuchView"), nullptr);
  EXPECT_EQ(CCustomView::CreateViewOfClass(nullptr), nullptr);
  CCustomView::RegisterViewClass("PlainView", &MakePlainView);
  EXPECT_TRUE(CCustomView::IsViewClassRegistered("PlainView"));
  CPlugInView* view = CCustomView::CreateViewOfClass("PlainView");
  EXPECT_NE(view, nullptr);
  // The caller owns a view created by class name.
  delete view;
}

}  // namespace
