// The Carbon stand-in's view disposal: what a handler on a view learns as its window goes.
#include <gtest/gtest.h>

#include <vector>

#include "Carbon.h"

namespace {

/** What a view's dispose handler saw: the event's view, its window and subviews then. */
struct Disposal {
  ControlRef view;
  WindowRef window;
  size_t subviews;
};

OSStatus RecordDisposal(EventHandlerCallRef, EventRef event, void* seen) {
  ControlRef view = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof view, nullptr,
                    &view);
  static_cast<std::vector<Disposal>*>(seen)->push_back({view, view->window, view->subviews.size()});
  return eventNotHandledErr;
}

class CarbonViewsTest : public ::testing::Test {
 protected:
  void TearDown() override { carbon::Reset(); }
};

// Disposing of a window disposes of every view in it, embedded or not: each is sent its dispose
// event while it still stands in the window, before the views inside it go.
TEST_F(CarbonViewsTest, DisposingOfAWindowSendsEachOfItsViewsItsDisposeEventParentFirst) {
  for (bool composited : {true, false}) {
    SCOPED_TRACE(composited);
    carbon::WindowSpec spec;
    spec.composited = composited;
    spec.hasRootControl = true;
    WindowRef window = carbon::NewWindow(spec);
    const Rect bounds{0, 0, 100, 200};
    ControlRef pane = nullptr;
    ControlRef inner = nullptr;
    ControlRef stray = nullptr;  // made in the window, never embedded
    for (ControlRef* view : {&pane, &inner, &stray})
      CreateUserPaneControl(window, &bounds, 0, view);
    HIViewAddSubview(composited ? window->contentView : window->root, pane);
    HIViewAddSubview(pane, inner);
    std::vector<Disposal> seen;
    static const EventTypeSpec dispose{kEventClassControl, kEventControlDispose};
    for (ControlRef view : {pane, inner, stray})
      InstallEventHandler(GetControlEventTarget(view), RecordDisposal, 1, &dispose, &seen, nullptr);

    DisposeWindow(window);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].view, pane);
    EXPECT_EQ(seen[0].window, window);
    EXPECT_EQ(seen[0].subviews, 1u);
    EXPECT_EQ(seen[1].view, inner);
    EXPECT_EQ(seen[1].window, window);
    EXPECT_EQ(seen[2].view, stray);
    EXPECT_EQ(carbon::LiveHandlers(), 0);
  }
}

}  // namespace
