// The editor bridge between the host's view and window calls and the plug-in's editor: the
// editor rectangle, the host view, the window port, draw requests and the resize request; first
// over an editor that records what it is asked, then with the Mac editor's Carbon pane in a
// stand-in Carbon window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AudioEngine.h"
#include "CNoResourceView.h"
#include "Carbon.h"
#include "CoreGraphics.h"
#include "IControl.h"
#include "IGraphics.h"
#include "IGraphicsCarbon.h"
#include "IGraphicsMac.h"
#include "IPlugCustomUI.h"
#include "IPlugDigiView.h"
#include "IPlugGroup.h"
#include "IPlugProcessRTAS.h"
#include "IPlugRTAS.h"
#include "PlugInstanceFactory.h"

namespace {

constexpr int kWidth = 1008;
constexpr int kHeight = 584;

/** An editor whose front-end calls are recorded; it shows nothing. */
class PaneRecordingGraphics : public IGraphics {
 public:
  struct Attach {
    void* window;
    void* parent;
    short x;
    short y;
  };
  explicit PaneRecordingGraphics(IPlugBase* plug) : IGraphics(plug, kWidth, kHeight, 0) {}
  void* AttachCarbonPane(void* window, void* parent, short x, short y) override {
    attaches.push_back({window, parent, x, y});
    return &mPane;
  }
  void CloseView() override { ++closes; }

  std::vector<Attach> attaches;
  int closes = 0;

 private:
  int mPane = 0;
};

/** Draws nothing; records every MarkDirty with its push flag. */
class MarkRecordingControl : public IControl {
 public:
  using IControl::IControl;
  bool Paint(IGraphics*) override { return true; }
  void MarkDirty(bool push) override {
    marks.push_back(push);
    IControl::MarkDirty(push);
  }
  std::vector<bool> marks;
};

enum class EditorKind { kRecording, kMac, kNone };

/** A one-parameter plug-in on the RTAS base with two controls in an editor of the chosen kind. */
class BridgeTestPlug : public IPlugRTAS {
 public:
  explicit BridgeTestPlug(EditorKind kind)
      : IPlugRTAS(1, 1, "2-1", 1, "Malvoren", "", "Quorvanics", 0x10012, 0x51524D37, 0x5152564E, 0,
                  true, false, false, 1) {
    GetParam(0)->ConfigureDouble("Gain", 0.0, -24.0, 24.0, 0.5, "dB");
    IGraphics* graphics = nullptr;
    if (kind == EditorKind::kRecording) graphics = recording = new PaneRecordingGraphics(this);
    if (kind == EditorKind::kMac) graphics = new IGraphicsMac(this, kWidth, kHeight, 0);
    if (!graphics) return;
    AdoptGraphics(graphics);
    for (IRECT area : {IRECT(0, 0, kWidth, kHeight), IRECT(10, 10, 60, 60)}) {
      auto* control = new MarkRecordingControl(this, area, area.left ? 0 : -1);
      graphics->AddControl(control);
      controls.push_back(control);
    }
  }
  ~BridgeTestPlug() override {
    if (mAttachedGraphics) mAttachedGraphics->StopTickThread();
  }

  void OnEditorOpened() override { ++editorOpenings; }
  void OnEditorResizeRequested(int flag) override { resizeFlags.push_back(flag); }

  /** Forgets the marks so far and leaves every control clean. */
  void CleanControls() {
    for (MarkRecordingControl* control : controls) {
      control->marks.clear();
      control->mNeedsPaint = false;
      control->mRepaintPending = false;
    }
  }
  /** Every control was marked dirty, without a push, exactly times times since the last clean. */
  bool AllMarkedWithoutPush(size_t times) const {
    for (MarkRecordingControl* control : controls)
      if (control->marks != std::vector<bool>(times, false) || !control->NeedsPaint()) return false;
    return true;
  }

  PaneRecordingGraphics* recording = nullptr;
  std::vector<MarkRecordingControl*> controls;
  int editorOpenings = 0;
  std::vector<int> resizeFlags;
};

EditorKind gEditorKind = EditorKind::kRecording;

IPlugRTAS* MakeNoPlug() { return nullptr; }

/** The process with the fields the bridge works through in view. */
class InspectedProcess : public IPlugProcessRTAS {
 public:
  InspectedProcess() : IPlugProcessRTAS(FourCC("QRM7")) {}
  EditorInterface* Bridge() const { return mEditor; }
  CPlugInView* LatestHostView() const { return mHostView; }
  void* WindowPort() const { return mWindowPort; }
};

class EditorBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    rtaslib::ResetHost();
    CCustomView::RegisterViewClass("IPlugDigiView", &CreateDigiView);
    window = carbon::NewWindow();
    port = GetWindowPort(window);
    Make(EditorKind::kRecording);
  }
  void TearDown() override {
    process.reset();
    carbon::Reset();
    rtaslib::ResetHost();
  }
  void Make(EditorKind kind) {
    process.reset();
    gEditorKind = kind;
    process = std::make_unique<InspectedProcess>();
    plug = static_cast<BridgeTestPlug*>(process->FetchPlug());
  }
  IPlugCustomUI* Bridge() const { return dynamic_cast<IPlugCustomUI*>(process->Bridge()); }
  IPlugDigiView* DigiViewOf(CPlugInView* container) const {
    return container ? dynamic_cast<IPlugDigiView*>(container->GetChildAt(0)) : nullptr;
  }
  HostRect Rect() {
    HostRect rect{-1, -1, -1, -1};
    process->GetEditorRect(&rect);
    return rect;
  }

  WindowRef window = nullptr;
  CGrafPtr port = nullptr;
  std::unique_ptr<InspectedProcess> process;
  BridgeTestPlug* plug = nullptr;
};

void ExpectRect(const HostRect& rect, short top, short left, short bottom, short right) {
  EXPECT_EQ(rect.top, top);
  EXPECT_EQ(rect.left, left);
  EXPECT_EQ(rect.bottom, bottom);
  EXPECT_EQ(rect.right, right);
}

}  // namespace

// The processes of these tests make the plug-in chosen by the test.
IPlugRTAS* CreatePlugInstance() { return new BridgeTestPlug(gEditorKind); }

TEST_F(EditorBridge, FirstRectMakesTheBridgeOverThePlugInsEditorAndLaterRequestsReuseIt) {
  EXPECT_EQ(process->Bridge(), nullptr);
  ExpectRect(Rect(), 0, 0, kHeight, kWidth);
  IPlugCustomUI* bridge = Bridge();
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(bridge->mProcess, static_cast<ProcessInterface*>(process.get()));
  EXPECT_EQ(bridge->mPlug, plug);
  EXPECT_EQ(bridge->mGraphics, plug->recording);
  EXPECT_EQ(bridge->mWindow, nullptr);

  ExpectRect(Rect(), 0, 0, kHeight, kWidth);
  EXPECT_NE(process->HostCreateView(), nullptr);
  EXPECT_EQ(process->Bridge(), bridge);

  int out = 7;
  bridge->ReservedQuery(1, 2, &out);
  EXPECT_EQ(out, 0);
}

TEST_F(EditorBridge, HostViewIsAnEditorSizedContainerWithOneDigiViewBoundToTheBridge) {
  CPlugInView* container = process->HostCreateView();  // no rectangle asked for first
  ASSERT_NE(dynamic_cast<CNoResourceView*>(container), nullptr);
  EXPECT_EQ(container->GetWidth(), kWidth);
  EXPECT_EQ(container->GetHeight(), kHeight);
  ASSERT_EQ(container->GetChildCount(), 1);
  IPlugDigiView* view = DigiViewOf(container);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetX(), 0);
  EXPECT_EQ(view->GetY(), 0);
  EXPECT_EQ(view->GetWidth(), kWidth);
  EXPECT_EQ(view->GetHeight(), kHeight);
  EXPECT_TRUE(view->GetStateFlag());
  ASSERT_NE(Bridge(), nullptr);
  EXPECT_EQ(view->mEditor, process->Bridge());
  EXPECT_EQ(process->LatestHostView(), view);

  // Every view request makes a new view on the same bridge; the process keeps the latest.
  CPlugInView* second = process->HostCreateView();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(DigiViewOf(second), nullptr);
  EXPECT_EQ(process->LatestHostView(), DigiViewOf(second));
  EXPECT_EQ(DigiViewOf(second)->mEditor, process->Bridge());
}

TEST_F(EditorBridge, AHostDrawRequestForAnyAreaMarksEveryControlDirtyWithoutAPush) {
  CPlugInView* container = process->HostCreateView();
  ASSERT_NE(container, nullptr);
  for (HostRect area : {HostRect{0, 0, kHeight, kWidth}, HostRect{5, 10, 6, 11},
                        HostRect{0, 0, 0, 0}, HostRect{-50, -50, -10, -10}}) {
    plug->CleanControls();
    container->Draw(area);
    EXPECT_TRUE(plug->AllMarkedWithoutPush(1)) << area.top << " " << area.left;
  }
  EXPECT_TRUE(plug->recording->attaches.empty());  // drawing opens nothing
}

TEST_F(EditorBridge, HandingOverTakingBackAndHandingOverThePortOpensClosesAndReopens) {
  process->GetEditorRect(nullptr);
  CPlugInView* container = process->HostCreateView();
  ASSERT_NE(container, nullptr);
  IPlugDigiView* view = DigiViewOf(container);
  PaneRecordingGraphics* editor = plug->recording;

  for (size_t opening = 1; opening <= 2; ++opening) {
    plug->CleanControls();
    process->AttachWindowPort(port);
    EXPECT_EQ(process->WindowPort(), port);
    EXPECT_EQ(process->GetAttachedPort(), port);
    EXPECT_EQ(view->GetPort(), port);  // passed on to the library's views
    ASSERT_EQ(editor->attaches.size(), opening);
    EXPECT_EQ(editor->attaches.back().window, window);
    EXPECT_EQ(editor->attaches.back().parent, nullptr);
    EXPECT_EQ(editor->attaches.back().x, 0);
    EXPECT_EQ(editor->attaches.back().y, 0);
    EXPECT_EQ(Bridge()->mWindow, window);
    EXPECT_TRUE(plug->AllMarkedWithoutPush(1));
    EXPECT_EQ(plug->editorOpenings, static_cast<int>(opening));
    EXPECT_EQ(editor->closes, static_cast<int>(opening) - 1);

    view->SetStateFlag(true);
    process->AttachWindowPort(nullptr);
    EXPECT_EQ(editor->closes, static_cast<int>(opening));
    EXPECT_EQ(Bridge()->mWindow, nullptr);
    EXPECT_EQ(process->WindowPort(), nullptr);
    EXPECT_EQ(view->GetPort(), nullptr);
    EXPECT_FALSE(view->GetStateFlag());
  }
}

TEST_F(EditorBridge, AHostViewTheHostDeletesIsForgottenAndThePortCanStillBeTakenBack) {
  ASSERT_NE(process->HostCreateView(), nullptr);
  process->AttachWindowPort(port);
  process->AttachWindowPort(nullptr);
  process->HostDeleteView();
  EXPECT_EQ(process->LatestHostView(), nullptr);
  process->AttachWindowPort(nullptr);  // reached into the deleted view before
  EXPECT_EQ(plug->recording->closes, 1);
}

// The host's view tree may outlive the instance, and may keep an older view beside the latest.
// Once the process is gone, every view it handed out and the host still holds draws nothing, and
// deleting one later reaches nothing of the process; a view deleted before the process goes is
// not reached either.
TEST_F(EditorBridge, ViewsHandedOutDrawNothingOnceTheProcessIsGone) {
  std::unique_ptr<CPlugInView> deletedFirst(process->CreateHostView());
  std::unique_ptr<CPlugInView> older(process->CreateHostView());
  std::unique_ptr<CPlugInView> latest(process->CreateHostView());
  ASSERT_TRUE(deletedFirst && older && latest);
  deletedFirst.reset();
  for (CPlugInView* container : {older.get(), latest.get()}) {
    plug->CleanControls();
    container->Draw(HostRect{0, 0, 10, 10});
    EXPECT_TRUE(plug->AllMarkedWithoutPush(1));
  }

  process.reset();
  for (CPlugInView* container : {older.get(), latest.get()}) {
    ASSERT_NE(DigiViewOf(container), nullptr);
    EXPECT_EQ(DigiViewOf(container)->mEditor, nullptr);
    container->Draw(HostRect{0, 0, kHeight, kWidth});
  }
  older.reset();
  latest.reset();
}

TEST_F(EditorBridge, TakingBackThePortWithNoWindowOpenClosesNothingAndClearsTheViewsFlag) {
  CPlugInView* container = process->HostCreateView();
  ASSERT_NE(container, nullptr);
  process->AttachWindowPort(nullptr);
  EXPECT_EQ(plug->recording->closes, 0);
  EXPECT_FALSE(DigiViewOf(container)->GetStateFlag());
  EXPECT_TRUE(Bridge()->CloseEditorWindow());
  EXPECT_EQ(plug->recording->closes, 0);
}

TEST_F(EditorBridge, APortBeforeAnyBridgeOrWithoutAWindowOpensNothing) {
  process->AttachWindowPort(port);
  EXPECT_EQ(process->Bridge(), nullptr);
  EXPECT_EQ(process->GetAttachedPort(), port);
  process->AttachWindowPort(nullptr);

  // A port that belongs to no window: the bridge remembers no window and attaches nothing.
  process->GetEditorRect(nullptr);
  OpaqueGrafPtr windowless{nullptr};
  process->AttachWindowPort(&windowless);
  EXPECT_TRUE(plug->recording->attaches.empty());
  EXPECT_EQ(plug->editorOpenings, 0);
  EXPECT_EQ(Bridge()->mWindow, nullptr);
  process->AttachWindowPort(nullptr);
  EXPECT_EQ(plug->recording->closes, 0);
}

TEST_F(EditorBridge, WithoutAPlugInThereIsNoRectangleNoViewAndNoBridge) {
  process.reset();
  const PlugInstanceFactory previous = SetPlugInstanceFactory(&MakeNoPlug);
  process = std::make_unique<InspectedProcess>();
  SetPlugInstanceFactory(previous);
  ExpectRect(Rect(), -1, -1, -1, -1);
  EXPECT_EQ(process->CreateHostView(), nullptr);
  process->AttachWindowPort(port);
  process->AttachWindowPort(nullptr);
  EXPECT_EQ(process->Bridge(), nullptr);
}

TEST_F(EditorBridge, APlugInWithoutAnEditorGetsAnEmptyRectangleAndOpensNothing) {
  Make(EditorKind::kNone);
  ExpectRect(Rect(), 0, 0, 0, 0);
  CPlugInView* container = process->HostCreateView();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->GetWidth(), 0);
  container->Draw(HostRect{0, 0, 10, 10});
  process->AttachWindowPort(port);
  EXPECT_EQ(Bridge()->mWindow, window);
  EXPECT_EQ(plug->editorOpenings, 0);
  process->AttachWindowPort(nullptr);
  EXPECT_TRUE(Bridge()->CloseEditorWindow());
}

TEST_F(EditorBridge, AFailedViewBuildGivesNoViewAndTakesBackOnlyABridgeItMade) {
  rtaslib::Engine().mViewBuildError = -7000;
  EXPECT_EQ(process->CreateHostView(), nullptr);
  EXPECT_EQ(process->Bridge(), nullptr);
  EXPECT_EQ(process->HostCreateView(), nullptr);
  EXPECT_EQ(process->HostView(), nullptr);

  rtaslib::Engine().mViewBuildError = kRtasNoErr;
  CPlugInView* container = process->HostCreateView();
  ASSERT_NE(container, nullptr);
  EditorInterface* bridge = process->Bridge();
  ASSERT_NE(bridge, nullptr);
  process->AttachWindowPort(port);
  ASSERT_EQ(plug->recording->attaches.size(), 1u);

  // The bridge is bound to the host's view and shows the editor: a later failure keeps it.
  rtaslib::Engine().mViewBuildError = -7000;
  EXPECT_EQ(process->HostCreateView(), nullptr);
  EXPECT_EQ(process->Bridge(), bridge);
  EXPECT_EQ(process->HostView(), container);
  EXPECT_EQ(DigiViewOf(container)->mEditor, bridge);
  plug->CleanControls();
  container->Draw(HostRect{0, 0, 10, 10});
  EXPECT_TRUE(plug->AllMarkedWithoutPush(1));
  process->AttachWindowPort(nullptr);
  EXPECT_EQ(plug->recording->closes, 1);
  EXPECT_FALSE(DigiViewOf(container)->GetStateFlag());
}

TEST_F(EditorBridge, AResizeRequestClosesTheWindowRunsTheHookAndSendsOneToken) {
  plug->RequestEditorResize(400, 300, 5);  // no bridge yet: no window to close
  EXPECT_EQ(plug->resizeFlags, std::vector<int>{5});
  EXPECT_EQ(rtaslib::DispatchedTokens().size(), 1u);

  process->GetEditorRect(nullptr);
  process->AttachWindowPort(port);
  EXPECT_TRUE(plug->RequestEditorResize(400, 300, 2));
  EXPECT_EQ(plug->recording->closes, 1);
  EXPECT_EQ(Bridge()->mWindow, nullptr);
  EXPECT_EQ(plug->resizeFlags, (std::vector<int>{5, 2}));
  ASSERT_EQ(rtaslib::DispatchedTokens().size(), 2u);
  EXPECT_EQ(rtaslib::DispatchedTokens()[1].size(), 38u);
  // The size reaches the host through the rectangle, which is the editor's.
  ExpectRect(Rect(), 0, 0, kHeight, kWidth);
  // Taking the port back after the resize closed the window closes nothing more.
  process->AttachWindowPort(nullptr);
  EXPECT_EQ(plug->recording->closes, 1);
}

TEST_F(EditorBridge, TheMacEditorShowsAsACarbonPaneInTheHostsWindowAndClosesWithThePort) {
  Make(EditorKind::kMac);
  auto* editor = static_cast<IGraphicsMac*>(process->FetchGraphics());
  ExpectRect(Rect(), 0, 0, kHeight, kWidth);
  ASSERT_NE(process->HostCreateView(), nullptr);
  ASSERT_EQ(window->contentView->subviews.size(), 0u);

  process->AttachWindowPort(port);
  ASSERT_NE(editor->mCarbon, nullptr);
  EXPECT_EQ(editor->mCarbon->mWindow, window);
  ASSERT_EQ(window->contentView->subviews.size(), 1u);
  ControlRef pane = window->contentView->subviews[0];
  EXPECT_EQ(pane, editor->mCarbon->mView);
  EXPECT_EQ(pane->frame.size.width, kWidth);
  EXPECT_EQ(pane->frame.size.height, kHeight);
  ASSERT_EQ(carbon::LiveTimers().size(), 1u);

  // The first timer tick asks for every control, marked dirty on opening, to be drawn; the draw
  // event presents the whole editor.
  carbon::FireTimers();
  EXPECT_FALSE(pane->needsDisplayRects.empty());
  CGContextRef context = coregraphics::NewContext();
  EXPECT_EQ(carbon::DrawView(pane, context), noErr);
  ASSERT_FALSE(coregraphics::DrawnImages(context).empty());
  EXPECT_EQ(coregraphics::DrawnImages(context).back().width, size_t(kWidth));
  EXPECT_EQ(coregraphics::DrawnImages(context).back().height, size_t(kHeight));
  coregraphics::DeleteContext(context);

  // Taking the port back ends the front-end and takes its pane out of the window.
  process->AttachWindowPort(nullptr);
  EXPECT_EQ(editor->mCarbon, nullptr);
  EXPECT_FALSE(editor->HasOpenView());
  EXPECT_TRUE(carbon::LiveTimers().empty());
  EXPECT_TRUE(window->contentView->subviews.empty());

  // Reopening puts one new pane in; destroying the process with the window open ends it too.
  process->AttachWindowPort(port);
  EXPECT_EQ(window->contentView->subviews.size(), 1u);
  EXPECT_EQ(carbon::LiveTimers().size(), 1u);
  const int handlersOpen = carbon::LiveHandlers();
  process.reset();
  EXPECT_TRUE(carbon::LiveTimers().empty());
  EXPECT_EQ(carbon::LiveHandlers(), handlersOpen - 2);
}

// The host disposes of its window while the editor is shown in it, then takes the port back or
// removes the instance: the pane went with the window and nothing reaches for it.
TEST_F(EditorBridge, AWindowTheHostDisposesBeforeTakingThePortBackIsNotReachedAgain) {
  for (bool portTakenBack : {true, false}) {
    SCOPED_TRACE(portTakenBack);
    Make(EditorKind::kMac);
    auto* editor = static_cast<IGraphicsMac*>(process->FetchGraphics());
    ASSERT_NE(process->HostCreateView(), nullptr);
    process->AttachWindowPort(port);
    ASSERT_NE(editor->mCarbon, nullptr);
    DisposeWindow(window);
    carbon::FireTimers();
    if (portTakenBack) {
      process->AttachWindowPort(nullptr);
      EXPECT_EQ(editor->mCarbon, nullptr);
    }
    process.reset();
    EXPECT_TRUE(carbon::LiveTimers().empty());
    window = carbon::NewWindow();
    port = GetWindowPort(window);
  }
}
