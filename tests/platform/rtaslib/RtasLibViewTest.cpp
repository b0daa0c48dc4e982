// The library stand-in's views: children made from descriptions, the view tree the host holds for
// a process, the window port passed on to it, and the host's drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AudioEngine.h"
#include "CCustomView.h"
#include "CNoResourceView.h"
#include "CProcess.h"
#include "RtasLibraryError.h"

namespace {

/** Records the areas it is asked to paint. */
class PaintRecordingView : public CCustomView {
 public:
  // The rectangle is copied, because the pointer is the caller's and the tests look at the areas
  // after the draw has ended.
  void PaintContents(const HostRect* area) override { painted.push_back(*area); }
  std::vector<HostRect> painted;
};

// The function registered for the class name; the library calls it to make a child when a
// description names that class.
CCustomView* MakePaintRecordingView() { return new PaintRecordingView; }

// The reset comes before the registration, so each test starts from clean host state with the
// class available by name. The second reset keeps a scripted build failure out of later tests.
class RtasLibViewTrees : public ::testing::Test {
 protected:
  void SetUp() override {
    rtaslib::ResetHost();
    CCustomView::RegisterViewClass("PaintRecordingView", &MakePaintRecordingView);
  }
  void TearDown() override { rtaslib::ResetHost(); }
};

// A description must start with '!' and go on with the exact registered name; the bracketed part
// may be left out. A missing '!', a name one letter short, no name, an empty string and null each
// give no child and leave the container empty.
TEST_F(RtasLibViewTrees, ChildrenAreMadeOnlyFromDescriptionsNamingARegisteredClass) {
  struct Case {
    const char* description;
    bool made;
  };
  const Case cases[] = {
      {"!PaintRecordingView[('NoID')]", true},
      {"!PaintRecordingView", true},
      {"PaintRecordingView", false},
      {"!PaintRecordingVie[('NoID')]", false},
      {"![('NoID')]", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    CNoResourceView container;
    int port = 0;
    // The port is set while the container is still empty, so the check at the end shows that a
    // child added later takes it over.
    container.SetPortOfTree(&port);
    CPlugInView* child = container.CreateChildFromDescription(c.description, 3, 4, 50, 60, 0);
    const std::string name = c.description ? c.description : "(null)";
    EXPECT_EQ(child != nullptr, c.made) << name;
    EXPECT_EQ(container.GetChildCount(), c.made ? 1 : 0) << name;
    if (!child) continue;
    EXPECT_NE(dynamic_cast<PaintRecordingView*>(child), nullptr);
    EXPECT_EQ(container.GetChildAt(0), child);
    EXPECT_EQ(child->GetX(), 3);
    EXPECT_EQ(child->GetY(), 4);
    EXPECT_EQ(child->GetWidth(), 50);
    EXPECT_EQ(child->GetHeight(), 60);
    EXPECT_TRUE(child->GetStateFlag());
    EXPECT_EQ(child->GetPort(), &port);
  }
}

// The scripted code reaches the caller as an exception, not as a null child, and the container is
// left as it was.
TEST_F(RtasLibViewTrees, AScriptedBuildFailureRaisesTheLibrarysCodeAndAddsNothing) {
  rtaslib::Engine().mViewBuildError = -7001;
  CNoResourceView container;
  try {
    container.CreateChildFromDescription("!PaintRecordingView", 0, 0, 1, 1, 0);
    // Without this, a call that returned normally would pass over the check of the code in
    // silence.
    ADD_FAILURE() << "no failure raised";
  } catch (const RtasLibraryError& error) {
    EXPECT_EQ(error.Code(), -7001);
  }
  EXPECT_EQ(container.GetChildCount(), 0);
}

/** A process whose view request answers with a container holding one painting child, or none. */
class ViewMakingProcess : public CProcess {
 public:
  // Returning null stands for a process with no view to give. The cast holds because the fixture
  // registers PaintRecordingView under this name, so the child is of that class.
  CPlugInView* CreateHostView() override {
    if (!giveView) return nullptr;
    auto* container = new CNoResourceView;
    container->ResizeTo(100, 80);
    lastChild = static_cast<PaintRecordingView*>(
        container->CreateChildFromDescription("!PaintRecordingView", 10, 20, 40, 30, 0));
    return container;
  }
  bool giveView = true;
  // Not owned: it points into the tree made last and is valid only as long as that tree.
  PaintRecordingView* lastChild = nullptr;
};

// The port and the view may come in either order: a port attached first is kept and given to the
// new tree, children included, and a later change, null too, is passed down. Without a view,
// GetEditorRect leaves the caller's rectangle alone.
TEST_F(RtasLibViewTrees, TheHostKeepsOneViewTreePerProcessAndPassesThePortOnToIt) {
  CProcess plain;
  EXPECT_EQ(plain.HostCreateView(), nullptr);  // the library's default: no view
  HostRect untouched{1, 2, 3, 4};
  plain.GetEditorRect(&untouched);
  EXPECT_EQ(untouched.right, 4);

  ViewMakingProcess process;
  int port = 0;
  process.AttachWindowPort(&port);  // before any view: kept for the view to come
  CPlugInView* tree = process.HostCreateView();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(process.HostView(), tree);
  EXPECT_EQ(tree->GetPort(), &port);
  EXPECT_EQ(process.lastChild->GetPort(), &port);
  process.AttachWindowPort(nullptr);
  EXPECT_EQ(process.GetAttachedPort(), nullptr);
  EXPECT_EQ(process.lastChild->GetPort(), nullptr);

  // A request the process answers with nothing leaves the host with the tree it held.
  process.giveView = false;
  EXPECT_EQ(process.HostCreateView(), nullptr);
  EXPECT_EQ(process.HostView(), tree);
  process.giveView = true;
  // A null answer can keep the old tree only if the host asks before letting go of it. The new
  // tree is thus made while the old one exists, and their addresses differ.
  EXPECT_NE(process.HostCreateView(), tree);
  process.HostDeleteView();
  EXPECT_EQ(process.HostView(), nullptr);
}

// HostRect runs top, left, bottom, right. The child sits at x 10, y 20, so 20 comes off top and
// bottom and 10 off left and right: {25, 15, 45, 55} becomes {5, 5, 25, 45}. The area is shifted
// but not cut: its right edge of 45 passes the child's width of 40.
TEST_F(RtasLibViewTrees, DrawingReachesEveryCustomViewInItsOwnCoordinates) {
  ViewMakingProcess process;
  CPlugInView* tree = process.HostCreateView();
  ASSERT_NE(tree, nullptr);
  tree->Draw(HostRect{25, 15, 45, 55});
  ASSERT_EQ(process.lastChild->painted.size(), 1u);
  const HostRect& area = process.lastChild->painted[0];
  EXPECT_EQ(area.top, 5);
  EXPECT_EQ(area.left, 5);
  EXPECT_EQ(area.bottom, 25);
  EXPECT_EQ(area.right, 45);
}

}  // namespace
