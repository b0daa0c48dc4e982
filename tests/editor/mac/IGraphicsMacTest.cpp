// The Mac editor on the CoreGraphics, CoreFoundation, Cocoa and Carbon stand-ins.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "BitmapCache.h"
#include "IGraphicsCocoaView.h"
#include "IPopupMenu.h"
#include "MacEditorFixture.h"
#include "lice.h"
#include "support/ScratchFolder.h"

namespace {

// BundleTest::SetUp registers the scratch bundle under this id and gives the editor the same text.
// The two must match, because the editor finds its bundle by id and loads nothing when the id is
// unknown.
constexpr const char* kBundleId = "com.Quorvanics.rtas.Malvoren";

/** A Cocoa view that logs what the editor asks of it; it removes itself as the real one does. */
class FakeCocoaView : public IGraphicsCocoaView {
 public:
  // Matches the factory signature that SetCocoaViewFactory takes. It also records the new view in
  // last, which is how a test reaches a view that the editor created for itself.
  static IGraphicsCocoaView* Make(IGraphicsMac* graphics) {
    FakeCocoaView* view = new FakeCocoaView;
    view->mGraphics = graphics;
    last = view;
    return view;
  }
  // The log is static and so outlives the view, which lets a test still read "deleted" after the
  // object has gone. It also carries over between tests unless it is cleared.
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }

  // Records the text and the rectangle but opens no field. A null text is logged as empty, since
  // building a std::string from null is undefined.
  void createTextEntry(IControl*, IParam*, IText*, const char* text, NSRect area) override {
    Log().push_back(std::string("text ") + (text ? text : ""));
    lastArea = area;
  }
  void endUserInput() override { Log().push_back("endUserInput"); }
  IPopupMenu* createIPopupMenu(IPopupMenu* menu, NSRect area) override {
    Log().push_back("menu");
    lastArea = area;
    // Plays a user who picks the second item at once. Returning the same menu reports a choice, so
    // the menu passed in needs at least two items for index 1 to make sense.
    menu->mChosenIndex = 1;
    return menu;
  }
  void UpdateFPS(int fps) override { Log().push_back("fps " + std::to_string(fps)); }
  void SetWindowTransparency(int alpha) override {
    Log().push_back("alpha " + std::to_string(alpha));
  }
  void killTimer() override { Log().push_back("killTimer"); }
  void removeAllToolTips() override { Log().push_back("removeAllToolTips"); }
  void registerToolTip(IRECT area) override {
    Log().push_back("tip " + std::to_string(area.left) + "," + std::to_string(area.top));
  }
  // Logs the requested size without calling the base method, so the view's own frame keeps its old
  // size. The cast drops fractions, which keeps the log text in whole pixels.
  void setFrameSize(NSSize size) override {
    Log().push_back("size " + std::to_string(static_cast<int>(size.width)) + "x" +
                    std::to_string(static_cast<int>(size.height)));
  }
  // Removal can start here or in the editor's CloseView, and each side tells the other. Clearing
  // mGraphics before calling CloseView breaks the loop: a nested call finds null, skips the branch
  // and goes straight to the base removal. The local copy is needed because the field is already
  // null when CloseView is called.
  void removeFromSuperview() override {
    if (mGraphics) {
      IGraphicsMac* graphics = mGraphics;
      mGraphics = nullptr;
      graphics->CloseView();
    }
    NSView::removeFromSuperview();
  }

  // Holds the latest view made and is not reset when that view is deleted. Follow the pointer only
  // while the view is still attached.
  static inline FakeCocoaView* last = nullptr;
  static inline NSRect lastArea;

 protected:
  // Protected, so a test cannot delete the view directly. It dies when its last reference is
  // released, and a "deleted" entry therefore proves that nobody still holds it.
  ~FakeCocoaView() override { Log().push_back("deleted"); }
};

class MacEditorTest : public MacStandInTest {
 protected:
  void TearDown() override {
    // The base class tears down first, while the parent view still exists. The log is cleared last
    // because releasing the parent can delete a view, which adds an entry. The factory is static
    // and would otherwise carry over into the next test.
    MacStandInTest::TearDown();
    if (parent) parent->release();
    IGraphicsMac::SetCocoaViewFactory(nullptr);
    FakeCocoaView::Log().clear();
  }
  /** A small editor, with a control so a redraw presents. */
  void UseEditor(int width, int height) {
    // The new plug is built before the assignment destroys the old one, so two editors exist for a
    // moment. References obtained from Editor() before this call are no longer valid after it.
    plug = std::make_unique<MacPlug>(width, height);
    plug->AddProbe(IRECT(0, 0, 1, 1));
  }
  /** Fills the drawing bitmap with a pattern that tells every pixel apart. */
  void Paint() {
    LICE_SysBitmap* canvas = Editor().mCanvas;
    for (int row = 0; row < canvas->getHeight(); ++row)
      for (int column = 0; column < canvas->getWidth(); ++column)
        canvas->getBits()[row * canvas->getRowSpan() + column] = LICE_RGBA(row, column, 0x5A, 0xFF);
  }
  /** Attaches a Carbon pane and draws it into a context of that scale; the image drawn. */
  coregraphics::DrawnImage Present(float scale) {
    // The window is kept for later calls in the same test, while the pane is attached anew each
    // time. A test that resets the Carbon state must set window to null first, or a window from
    // before the reset would be used.
    if (!window) window = carbon::NewWindow();
    ControlRef pane = static_cast<ControlRef>(Editor().AttachCarbonPane(window, nullptr, 0, 0));
    CGContextRef context = coregraphics::NewContext(scale);
    carbon::DrawView(pane, context);
    coregraphics::DrawnImage drawn;
    // The image is copied out because the context that recorded it is deleted below. If nothing
    // was drawn, a default image is returned, so check drawnCount before trusting the fields.
    if (!coregraphics::DrawnImages(context).empty()) drawn = coregraphics::DrawnImages(context)[0];
    drawnCount = static_cast<int>(coregraphics::DrawnImages(context).size());
    coregraphics::DeleteContext(context);
    return drawn;
  }
  // Steps by bytesPerRow because rows can carry padding after the last pixel. Copying with memcpy
  // avoids reading a uint32_t through a byte pointer of unknown alignment.
  static uint32_t PixelAt(const coregraphics::DrawnImage& image, size_t row, size_t column) {
    uint32_t pixel;
    std::memcpy(&pixel, image.pixels.data() + row * image.bytesPerRow + column * 4, 4);
    return pixel;
  }
  void UseCocoaView() {
    IGraphicsMac::SetCocoaViewFactory(&FakeCocoaView::Make);
    // Call this once per test: parent holds one reference, which TearDown releases, and a second
    // call would overwrite the pointer.
    parent = new NSView(NSMakeRect(0, 0, 1008, 584));
    ASSERT_NE(Editor().AttachCocoaView(parent), nullptr);
    // Drops whatever attaching logged, so a test's expected list starts with its own first action.
    // If the assertion above fails, it leaves just this helper and the log stays as it was.
    FakeCocoaView::Log().clear();
  }

  WindowRef window = nullptr;
  int drawnCount = 0;
  NSView* parent = nullptr;
};

// ---- Presenting ----

TEST_F(MacEditorTest, PresentingNeedsAFrontEndWithAContext) {
  IRECT all(0, 0, 1008, 584);
  // Nothing is attached yet, so there is no context to draw into and the answer is false.
  EXPECT_FALSE(Editor().PresentToScreen(&all));
  coregraphics::TheScript().imageCreationFails = true;
  UseEditor(13, 5);
  Present(1.0f);
  EXPECT_EQ(drawnCount, 0);
  // With a context the answer is true even when no image could be made.
  ControlRef pane = static_cast<ControlRef>(Editor().AttachCarbonPane(window, nullptr, 0, 0));
  (void)pane;
  // Outside a draw the pane has no context, so the test puts one in by hand. It is cleared again
  // after deletion so that the pane is not left with a dangling pointer when the editor is torn
  // down.
  Editor().mCarbon->mCGContext = coregraphics::NewContext();
  EXPECT_TRUE(Editor().PresentToScreen(&all));
  coregraphics::DeleteContext(Editor().mCarbon->mCGContext);
  Editor().mCarbon->mCGContext = nullptr;
}

TEST_F(MacEditorTest, SingleDensityPresentsTheBitmapsOwnMemoryRowSpanIncluded) {
  UseEditor(13, 5);
  Paint();
  const coregraphics::DrawnImage image = Present(1.9f);  // 1.9 is not yet high density
  ASSERT_EQ(drawnCount, 1);
  const int span = Editor().mCanvas->getRowSpan();
  // The width of 13 was chosen so that the span is larger. If the two were equal, an image built
  // from the width instead of the span would pass unnoticed.
  ASSERT_GT(span, 13);
  EXPECT_EQ(image.width, 13u);
  EXPECT_EQ(image.height, 5u);
  EXPECT_EQ(image.bytesPerRow, static_cast<size_t>(span) * 4);
  // The same address means that the image reads the canvas directly, with no copy in between.
  // Reallocating the canvas while such an image is alive would leave the image pointing at freed
  // memory.
  EXPECT_EQ(image.data, Editor().mCanvas->getBits());
  EXPECT_EQ(image.bitsPerComponent, 8u);
  EXPECT_EQ(image.bitsPerPixel, 32u);
  EXPECT_EQ(image.bitmapInfo, 6u);
  EXPECT_FALSE(image.interpolate);
  EXPECT_FALSE(image.hasDecode);
  EXPECT_EQ(image.intent, kCGRenderingIntentDefault);
  EXPECT_EQ(image.rect.size.width, 13);
  EXPECT_EQ(image.rect.size.height, 5);
  // Bytes in memory: alpha, red, green, blue.
  EXPECT_EQ(image.pixels[(3 * span + 7) * 4 + 0], 0xFF);
  // The pixel at row 3, column 7 starts at byte (3 * span + 7) * 4. Paint gave it red 3 and green
  // 7, so swapped channels or a wrong stride would show here.
  EXPECT_EQ(image.pixels[(3 * span + 7) * 4 + 1], 3);
  EXPECT_EQ(image.pixels[(3 * span + 7) * 4 + 2], 7);
  EXPECT_EQ(image.pixels[(3 * span + 7) * 4 + 3], 0x5A);
  // Both counts are zero once drawing is over: the image and its data provider live for one
  // presentation. The pixels checked above come from the copy in the drawn record.
  EXPECT_EQ(coregraphics::LiveImages(), 0);
  EXPECT_EQ(coregraphics::LiveDataProviders(), 0);
}

TEST_F(MacEditorTest, HighDensityPresentsEveryPixelTwoByTwoInAlignedRows) {
  UseEditor(13, 5);
  Paint();
  const coregraphics::DrawnImage image = Present(2.0f);
  ASSERT_EQ(drawnCount, 1);
  EXPECT_EQ(image.width, 26u);
  EXPECT_EQ(image.height, 10u);
  // Twice 13 is 26 pixels, rounded up to 28 so that a row is a multiple of four pixels: 28 * 4 =
  // 112 bytes, of which the last 8 are padding.
  EXPECT_EQ(image.bytesPerRow, 28u * 4);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image.data) % 32, 0u);
  // The image still fills the editor's rectangle; the context's scale does the rest.
  EXPECT_EQ(image.rect.size.width, 13);
  for (size_t row = 0; row < 5; ++row) {
    for (size_t column = 0; column < 13; ++column) {
      const uint32_t source =
          LICE_RGBA(static_cast<int>(row), static_cast<int>(column), 0x5A, 0xFF);
      for (size_t dy = 0; dy < 2; ++dy)
        for (size_t dx = 0; dx < 2; ++dx)
          ASSERT_EQ(PixelAt(image, 2 * row + dy, 2 * column + dx), source) << row << "," << column;
    }
  }
}

TEST_F(MacEditorTest, DoubledRowSpanRoundsTwiceTheWidthUpToFourPixelsAndTheBufferOnlyGrows) {
  UseEditor(1009, 2);
  // 2 * 1009 = 2018 is not a multiple of four and becomes 2020. For the width of 1008 below, 2016
  // already is one and stays as it is.
  EXPECT_EQ(Present(2.0f).bytesPerRow, 2020u * 4);
  UseEditor(1008, 584);
  EXPECT_EQ(Present(2.0f).bytesPerRow, 2016u * 4);
  // 2016 pixels * 4 bytes * 1168 rows = 9418752, plus 32 spare bytes that allow the start to be
  // moved up to a 32-byte boundary.
  EXPECT_EQ(Editor().mRetinaBuffer.GetSize(), 9418784);
  // A smaller frame later keeps the buffer.
  Editor().ResizeEditor(100, 100, 1);
  // At 100 by 100 the doubled frame needs 200 * 4 * 200 = 160000 bytes plus the spare 32, far
  // below what is held. Keeping the larger block avoids a new allocation when the editor grows
  // back.
  Present(2.0f);
  EXPECT_EQ(Editor().mRetinaBuffer.GetSize(), 9418784);
}

TEST_F(MacEditorTest, ColourSpaceIsMadeOnceFromTheDisplayProfileOnTenSevenAndLater) {
  // The version is in Gestalt's form, two digits for the major version and one each for the rest,
  // so 0x1068 is 10.6.8 and 0x1070 is 10.7.0. The display profile is used only if the version is
  // known, is at least 10.7 and a profile can be had; failing one of these, another colour space
  // is made.
  struct Case {
    SInt32 version;
    bool gestaltFails;
    bool profile;
    bool fromProfile;
  };
  const Case cases[] = {
      {0x1070, false, true, true},   {0x1090, false, true, true},
      {0x1068, false, true, false},  {0x1070, true, true, false},  // no answer counts as 10.4
      {0x1070, false, false, false},
  };
  for (const Case& c : cases) {
    // Resets the counters, so that the totals below belong to this case alone. The window from the
    // previous case is forgotten with them, and Present then makes a new one.
    ResetStandIns();
    window = nullptr;
    coregraphics::TheScript().displayProfileAvailable = c.profile;
    carbon::TheScript().systemVersion = c.version;
    carbon::TheScript().gestaltFails = c.gestaltFails;
    UseEditor(4, 4);
    const coregraphics::DrawnImage first = Present(1.0f);
    // The second presentation must reuse the colour space of the first, which is why the count
    // below is 1 and not 2. The space belongs to the editor and goes when plug is reset.
    Present(1.0f);
    EXPECT_EQ(first.fromDisplayProfile, c.fromProfile) << std::hex << c.version;
    EXPECT_EQ(coregraphics::ColorSpacesCreated(), 1);
    EXPECT_EQ(coregraphics::OpenProfiles(), 0);
    plug.reset();
    EXPECT_EQ(coregraphics::LiveColorSpaces(), 0);
  }
}

// ---- Bundle resources ----

class BundleTest : public MacEditorTest {
 protected:
  void SetUp() override {
    MacEditorTest::SetUp();
    // Builds a real bundle tree on disk. Apart from the good pictures it holds one that is no PNG
    // at all, and one placed a level above Resources, which shows whether a "../" in a name is
    // followed.
    bundlePath = folder.Path() + "/Plug-Ins/Malvoren.dpm";
    resources = bundlePath + "/Contents/Resources";
    std::filesystem::create_directories(resources);
    WritePng(resources + "/backplane.png", 2, 3);
    WritePng(resources + "/png.png", 4, 1);
    WritePng(bundlePath + "/Contents/outside.png", 5, 5);
    std::FILE* broken = std::fopen((resources + "/broken.png").c_str(), "wb");
    std::fputs("not a png", broken);
    std::fclose(broken);
    // Registration maps the id to the bundle folder and its executable. It follows the base SetUp,
    // which has to run first because Editor() is used on the next line.
    cocoa::RegisterBundle(kBundleId, bundlePath, bundlePath + "/Contents/MacOS/Malvoren");
    Editor().mPluginBundleIdText.Set(kBundleId);
  }
  static void WritePng(const std::string& path, int width, int height) {
    LICE_MemBitmap bitmap(width, height);
    ASSERT_TRUE(LICE_WritePNG(path.c_str(), &bitmap, true));
  }
  /** Width x height of what LoadBitmapFile gives, or "null". */
  std::string Load(const char* name) {
    // The caller owns the bitmap that LoadBitmapFile returns, hence the delete. Comparing sizes is
    // enough to tell the files apart, since each picture written by SetUp has different
    // dimensions.
    LICE_IBitmap* bitmap = Editor().LoadBitmapFile(0, name);
    if (!bitmap) return "null";
    const std::string size =
        std::to_string(bitmap->getWidth()) + "x" + std::to_string(bitmap->getHeight());
    delete bitmap;
    return size;
  }

  ScratchFolder folder{"maceditor"};
  std::string bundlePath;
  std::string resources;
};

TEST_F(BundleTest, BitmapsAreFoundByFileNameInTheBundlesResources) {
  const std::pair<const char*, const char*> cases[] = {
      {"resources/img/backplane.png", "2x3"},
      {"whatever/dir/backplane.png", "2x3"},
      {"backplane.PNG", "2x3"},
      {"png", "4x1"},  // the extension is the whole name: the resource "png" of type png
      {"backplane.jpg", "null"},
      {"resources/img/missing.png", "null"},
      {"broken.png", "null"},
      {"../outside.png", "null"},  // only the file name counts: never outside the resources
      {"resources/img/", "null"},
      {"", "null"},
  };
  // The folder part is dropped and the rest is split into name and extension. "backplane.PNG"
  // still matches, so the extension's case does not matter, while "backplane.jpg" fails although a
  // PNG of that name exists: the type is not replaced.
  for (const auto& [name, expected] : cases) EXPECT_EQ(Load(name), expected) << name;
  EXPECT_EQ(Editor().LoadBitmapFile(0, nullptr), nullptr);
  // Loading may run with no pool around it, so it must open and close its own. A count above zero
  // would mean that an object was autoreleased with nothing to drain it.
  EXPECT_EQ(cocoa::AutoreleasedWithoutPool(), 0);
  EXPECT_EQ(cocoa::PoolDepth(), 0);
}

TEST_F(BundleTest, BitmapsDecodedAheadAreThoseLoadedOnFirstUse) {
  const char* names[] = {"resources/img/backplane.png", "png",        "backplane.jpg",
                         "resources/img/missing.png",   "broken.png", "../outside.png"};
  std::vector<IGraphics::BitmapRequest> requests;
  // The ids run from 7300 to 7305 and are the keys under which the cache stores the results. They
  // must not collide with ids used elsewhere, such as 91201 below.
  for (int i = 0; i < int(std::size(names)); ++i) requests.push_back({7300 + i, names[i]});
  Editor().PreloadBitmaps(requests.data(), int(requests.size()));
  for (const IGraphics::BitmapRequest& request : requests) {
    LICE_IBitmap* cached = BitmapCache::Instance().Find(request.mId);
    const std::string size =
        cached ? std::to_string(cached->getWidth()) + "x" + std::to_string(cached->getHeight())
               : "null";
    // The expected size comes from loading the same name directly, so both routes have to agree on
    // failures too. A name that cannot be decoded leaves no cache entry and compares as "null".
    // The cached bitmap is not deleted here, unlike the one in Load.
    EXPECT_EQ(size, Load(request.mName)) << request.mName;
  }
  EXPECT_EQ(cocoa::AutoreleasedWithoutPool(), 0);
  EXPECT_EQ(cocoa::PoolDepth(), 0);
}

TEST_F(BundleTest, WithoutTheBundleNothingLoadsAndThePathsKeepTheirText) {
  Editor().mPluginBundleIdText.Set("com.example.other");
  EXPECT_EQ(Load("backplane.png"), "null");
  EXPECT_EQ(IGraphicsMac::LoadBundlePng(nullptr, "backplane.png"), nullptr);
  // The path starts with text so that "left alone" can be told from "set to empty". Callers that
  // pass a path must therefore not take a non-empty result as proof that the bundle was found.
  WDL_String path("kept");
  Editor().BundleFolderPath(&path);
  EXPECT_STREQ(path.Get(), "kept");
  Editor().BundleExecutablePath(&path);
  EXPECT_STREQ(path.Get(), "kept");
}

TEST_F(BundleTest, BundlePathsNameTheFolderHoldingTheBundleAndItsExecutable) {
  WDL_String path;
  Editor().BundleFolderPath(&path);
  // The result is the folder that contains Malvoren.dpm, not the bundle itself, and it ends in a
  // slash so that a file name can be appended directly.
  EXPECT_EQ(std::string(path.Get()), folder.Path() + "/Plug-Ins/");
  Editor().BundleExecutablePath(&path);
  EXPECT_EQ(std::string(path.Get()), bundlePath + "/Contents/MacOS/Malvoren");
  EXPECT_EQ(cocoa::AutoreleasedWithoutPool(), 0);
}

TEST_F(BundleTest, AcquiredBitmapsComeFromTheBundle) {
  // Follows the whole route from resource id and name to a finished IBitmapInfo. The size of 2 by
  // 3 can only come from backplane.png in the scratch bundle.
  const IBitmapInfo bitmap = Editor().AcquireBitmap(91201, "resources/img/backplane.png");
  EXPECT_EQ(bitmap.width, 2);
  EXPECT_EQ(bitmap.height, 3);
}

// ---- Alerts ----

TEST_F(MacEditorTest, AlertButtonsAndAnswersFollowTheButtonsArgument) {
  // A null title means that the editor passes none. Then the default button gets the system's
  // text, and the alternate or other button is absent. The value 2 has no titles of its own and
  // gives the same single button as 0.
  struct Case {
    int buttons;
    const char* defaultTitle;  // null: the system's own title
    const char* alternateTitle;
    const char* otherTitle;
  };
  const Case cases[] = {
      {4, "Yes", "No", nullptr},       {3, "Yes", "No", "Cancel"},
      {1, nullptr, "Cancel", nullptr}, {0, nullptr, nullptr, nullptr},
      {2, nullptr, nullptr, nullptr},
  };
  // Taken before the loop and compared after it, so a string or notification left unreleased by
  // one of the five alerts would show up as a higher count.
  const int live = corefoundation::LiveObjects();
  for (const Case& c : cases) {
    corefoundation::SetAlertResponse(kCFUserNotificationDefaultResponse);
    EXPECT_EQ(Editor().ShowAlert("Line one\nLine two", "About", c.buttons), 1);
    const corefoundation::AlertRecord& alert = corefoundation::Alerts().back();
    EXPECT_EQ(alert.header, "About");
    EXPECT_EQ(alert.message, "Line one\nLine two");
    // Borrowed means that the strings wrap the caller's text without copying it, so that text has
    // to stay valid until the alert has been answered.
    EXPECT_TRUE(alert.headerBorrowed);
    EXPECT_TRUE(alert.messageBorrowed);
    EXPECT_EQ(alert.messageEncoding, kCFStringEncodingMacRoman);
    EXPECT_EQ(alert.flags, kCFUserNotificationNoteAlertLevel);
    EXPECT_EQ(alert.timeout, 0);
    EXPECT_FALSE(alert.hasIconSoundOrLocalization);
    EXPECT_EQ(alert.hasDefaultTitle, c.defaultTitle != nullptr) << c.buttons;
    EXPECT_EQ(alert.hasAlternateTitle, c.alternateTitle != nullptr) << c.buttons;
    EXPECT_EQ(alert.hasOtherTitle, c.otherTitle != nullptr) << c.buttons;
    EXPECT_EQ(alert.defaultTitle, c.defaultTitle ? c.defaultTitle : "");
    EXPECT_EQ(alert.alternateTitle, c.alternateTitle ? c.alternateTitle : "");
    EXPECT_EQ(alert.otherTitle, c.otherTitle ? c.otherTitle : "");
  }
  EXPECT_EQ(corefoundation::LiveObjects(), live);
  // The answer follows the button's place, whatever its title.
  const std::pair<CFOptionFlags, int> answers[] = {{kCFUserNotificationDefaultResponse, 1},
                                                   {kCFUserNotificationAlternateResponse, 7},
                                                   {kCFUserNotificationOtherResponse, 2},
                                                   {kCFUserNotificationCancelResponse, 0}};
  for (const auto& [response, answer] : answers) {
    corefoundation::SetAlertResponse(response);
    EXPECT_EQ(Editor().ShowAlert("?", "Question", 3), answer);
  }
  corefoundation::SetAlertResponse(kCFUserNotificationAlternateResponse);
  // With buttons set to 1 the alternate button is titled "Cancel", yet the answer is 7 and not 2.
  // A caller must read the result by position: 1 for the default, 7 for the alternate, 2 for the
  // other button.
  EXPECT_EQ(Editor().ShowAlert("?", "Question", 1), 7);
}

// ---- Colours, files, links, folders ----

TEST_F(MacEditorTest, ColourPickerWorksInSixteenBitChannelsAndRoundTripsEveryValue) {
  std::vector<RGBColor> seen;
  carbon::TheScript().colorChooser = [&](const RGBColor& in, RGBColor* out) {
    seen.push_back(in);
    *out = in;
    return true;
  };
  for (int value = 0; value < 256; ++value) {
    IColor color(17, value, value, value);
    ASSERT_TRUE(Editor().ChooseColor(&color));
    // Multiplying by 257 spreads 0..255 over the full 16 bits: 255 * 257 = 65535 and 128 * 257 =
    // 32896. It repeats the byte in both halves, so converting back gives the exact value.
    EXPECT_EQ(seen.back().red, value * 257) << value;
    EXPECT_EQ(color, IColor(17, value, value, value));
  }
  const carbon::ColorRequest& request = carbon::ColorRequests().back();
  EXPECT_EQ(request.prompt, "Select Color");
  EXPECT_EQ(request.where.h, 0);
  EXPECT_EQ(request.where.v, 0);

  carbon::TheScript().colorChooser = [](const RGBColor&, RGBColor* out) {
    *out = RGBColor{65535, 32896, 257};
    return true;
  };
  IColor picked(200, 0, 0, 0);
  EXPECT_TRUE(Editor().ChooseColor(&picked));
  // Going back, 65535, 32896 and 257 become 255, 128 and 1. The alpha of 200 is kept, because the
  // picker's colour has no alpha channel.
  EXPECT_EQ(picked, IColor(200, 255, 128, 1));
  carbon::TheScript().colorChooser = nullptr;  // the user cancels
  EXPECT_FALSE(Editor().ChooseColor(&picked));
  // Cancelling returns false and leaves the colour as it was, so a caller can pass its live value
  // without saving it first.
  EXPECT_EQ(picked, IColor(200, 255, 128, 1));
}

TEST_F(MacEditorTest, FileChooserNeedsAnOpenViewAndStartsOnTheDesktop) {
  WDL_String file("preset.fxp");
  WDL_String folder;
  Editor().ChooseFile(&file, 1, &folder, "fxp");
  // With no view open no panel is shown, and the file name is emptied all the same. An empty name
  // is how a caller learns that nothing was chosen.
  EXPECT_STREQ(file.Get(), "");
  EXPECT_TRUE(cocoa::PanelRuns().empty());

  Editor().AttachCarbonPane(carbon::NewWindow(), nullptr, 0, 0);
  file.Set("preset.fxp");
  // The 1 asks for a save panel, and the 0 further down for an open panel. The extensions are one
  // string separated by spaces, split here into two allowed types.
  Editor().ChooseFile(&file, 1, &folder, "fxp fxb");
  ASSERT_EQ(cocoa::PanelRuns().size(), 1u);
  const cocoa::PanelRun& save = cocoa::PanelRuns()[0];
  EXPECT_EQ(save.kind, "save");
  EXPECT_EQ(save.directory, "~/Desktop");
  EXPECT_EQ(save.file, "preset.fxp");
  EXPECT_EQ(save.allowedTypes, (std::vector<std::string>{"fxp", "fxb"}));
  EXPECT_FALSE(save.allowsOtherTypes);
  // Cancelled: no file, and the folder keeps the default it was given.
  EXPECT_STREQ(file.Get(), "");
  EXPECT_STREQ(folder.Get(), "~/Desktop");

  cocoa::TheScript().panelAnswer = 1;
  cocoa::TheScript().panelChoice = "/Users/tester/Presets/warm.fxp";
  folder.Set("/Users/tester/Presets");
  Editor().ChooseFile(&file, 0, &folder, "fxp");
  const cocoa::PanelRun& open = cocoa::PanelRuns()[1];
  EXPECT_EQ(open.kind, "open");
  EXPECT_EQ(open.directory, "/Users/tester/Presets");
  EXPECT_EQ(open.types, std::vector<std::string>{"fxp"});
  EXPECT_TRUE(open.canChooseFiles);
  EXPECT_FALSE(open.canChooseDirectories);
  EXPECT_TRUE(open.resolvesAliases);
  EXPECT_STREQ(file.Get(), "/Users/tester/Presets/warm.fxp");
  // After a choice the folder is taken from the chosen path and ends in a slash, although it was
  // passed in without one.
  EXPECT_STREQ(folder.Get(), "/Users/tester/Presets/");
  EXPECT_EQ(cocoa::AutoreleasedWithoutPool(), 0);
}

TEST_F(MacEditorTest, LinksWithHttpAreWebAddressesAndOtherTextsFilePaths) {
  EXPECT_TRUE(
      Editor().OpenLink("https://quorvanics.example/malvoren/manual", nullptr, nullptr, nullptr));
  EXPECT_TRUE(Editor().OpenLink("/Users/tester/Malvoren Manual.pdf", nullptr, nullptr, nullptr));
  EXPECT_TRUE(Editor().OpenLink("HTTP://A.EXAMPLE", nullptr, nullptr, nullptr));  // case counts
  EXPECT_EQ(cocoa::OpenedURLs(),
            (std::vector<std::string>{"https://quorvanics.example/malvoren/manual",
                                      "file:///Users/tester/Malvoren Manual.pdf",
                                      "file://HTTP://A.EXAMPLE"}));
  // No address can be made: nothing opens.
  EXPECT_FALSE(Editor().OpenLink("", nullptr, nullptr, nullptr));
  EXPECT_FALSE(Editor().OpenLink(nullptr, nullptr, nullptr, nullptr));
  // The text contains "http" and so counts as a web address, but the space keeps it from being a
  // valid one. As a file path it would have opened, as the manual's name with a space did above.
  EXPECT_FALSE(Editor().OpenLink("see http://a.example", nullptr, nullptr, nullptr));
  EXPECT_EQ(cocoa::OpenedURLs().size(), 3u);
  cocoa::TheScript().openURLAnswer = NO;
  // Here an address can be made but the system declines to open it, and that answer is passed on
  // to the caller.
  EXPECT_FALSE(Editor().OpenLink("http://a.example", nullptr, nullptr, nullptr));
  EXPECT_EQ(cocoa::AutoreleasedWithoutPool(), 0);
}

TEST_F(MacEditorTest, UserFoldersComeWithoutATrailingSlash) {
  cocoa::TheScript().homeFolder = "/Users/sam";
  WDL_String path;
  Editor().GetDesktopPath(&path);
  EXPECT_STREQ(path.Get(), "/Users/sam/Desktop");
  Editor().GetAppSupportPath(&path);
  EXPECT_STREQ(path.Get(), "/Users/sam/Library/Application Support");
  // Emptied first, so that the text left by the editor's method cannot satisfy the check. The free
  // function has to give the same folder without needing an editor.
  path.Set("");
  GetUserAppSupportPath(&path);
  EXPECT_STREQ(path.Get(), "/Users/sam/Library/Application Support");
  EXPECT_EQ(cocoa::AutoreleasedWithoutPool(), 0);
}

TEST_F(MacEditorTest, EnsureFolderExistsMakesAnOwnerWritableFolderAndLeavesTheUmask) {
  ScratchFolder folder("maceditor");
  // A known mask makes the permissions predictable: 0777 without the bits of 022 is 0755. The
  // previous mask is kept, because umask applies to the whole process.
  const mode_t mask = umask(022);
  WDL_String path((folder.Path() + "/Presets").c_str());
  EnsureFolderExists(&path);
  struct stat info {};
  ASSERT_EQ(stat(path.Get(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  // umask can be read only by setting it, so this one call puts the old mask back and returns the
  // current one. Getting 022 proves that EnsureFolderExists left it unchanged.
  EXPECT_EQ(umask(mask), 022u);
  EnsureFolderExists(&path);  // already there
  EXPECT_EQ(stat(path.Get(), &info), 0);
}

// ---- Pointer ----

TEST_F(MacEditorTest, PointerIsHiddenOnceAndPutBackWhereItWasFirstHidden) {
  cocoa::TheScript().mouseLocation = NSMakePoint(300.7f, 200.2f);
  Editor().HidePointer();
  cocoa::TheScript().mouseLocation = NSMakePoint(10, 10);
  // A second hide must do nothing. The system counts hides, so another one would need two shows to
  // undo, and recording the new place would lose the point to return to.
  Editor().HidePointer();
  EXPECT_EQ(coregraphics::ThePointer().hideLevel, 1);
  EXPECT_EQ(Editor().mHiddenPointerX, 300);
  EXPECT_EQ(Editor().mHiddenPointerY, 699);  // 900 - 200.2, from the top
  Editor().RestorePointer();
  EXPECT_EQ(coregraphics::ThePointer().hideLevel, 0);
  EXPECT_EQ(coregraphics::ThePointer().position.x, 300);
  EXPECT_EQ(coregraphics::ThePointer().position.y, 699);
  EXPECT_FALSE(Editor().mPointerHidden);
  Editor().RestorePointer();
  // The second restore finds the pointer already visible and leaves it alone. Without that check
  // the user's pointer would jump back to the old place.
  EXPECT_EQ(coregraphics::ThePointer().moves, 1);
}

TEST_F(MacEditorTest, FailedHideOrShowLeavesThePointerStateAsItWas) {
  coregraphics::TheScript().hideCursorFails = true;
  cocoa::TheScript().mouseLocation = NSMakePoint(5, 800);
  Editor().HidePointer();
  EXPECT_FALSE(Editor().mPointerHidden);
  // Cocoa measures y from the bottom, so 800 on the 900-pixel display is 100 from the top. The
  // place is stored before hiding is tried, so mPointerHidden and not the coordinates tells
  // whether a restore is due.
  EXPECT_EQ(Editor().mHiddenPointerY, 100);  // still recorded
  Editor().RestorePointer();
  EXPECT_EQ(coregraphics::ThePointer().moves, 0);
  coregraphics::TheScript().hideCursorFails = false;
  coregraphics::TheScript().showCursorFails = true;
  Editor().HidePointer();
  Editor().RestorePointer();
  // The flag stays set when showing fails, so a later RestorePointer can try again.
  EXPECT_TRUE(Editor().mPointerHidden);
}

// ---- Front-ends ----

TEST_F(MacEditorTest, NothingAttachedMeansNoViewNoMenuAndNoTextField) {
  EXPECT_FALSE(Editor().HasOpenView());
  EXPECT_STREQ(Editor().GetWindowingApiName(), "Cocoa GUI");
  EXPECT_EQ(Editor().GetNativeView(), nullptr);
  IPopupMenu menu;
  menu.InsertItemText("a", -1, 0);
  IRECT rect(0, 0, 10, 10);
  EXPECT_EQ(Editor().RunPopupMenu(&menu, &rect), nullptr);
  ProbeControl* probe = plug->AddProbe(IRECT(0, 0, 10, 10));
  // None of these calls has a front-end to pass its work to, and they must return quietly. Editor
  // code can therefore cancel, close or open a field without first asking whether a view exists.
  Editor().OpenTextEntry(probe, &probe->mTextStyle, &rect, "1", nullptr);
  Editor().CancelTextEntry();
  Editor().CloseView();
  EXPECT_FALSE(Editor().QueryPlatformOption());
  EXPECT_FALSE(Editor().HasOpenView());
}

TEST_F(MacEditorTest, ConstructionLoadsCocoaForTheCarbonHost) {
  const int before = cocoa::ApplicationLoads();
  MacPlug other;
  // A Carbon host does not set up Cocoa by itself, so the editor does it when constructed, before
  // there is a view to attach.
  EXPECT_EQ(cocoa::ApplicationLoads(), before + 1);
  EXPECT_EQ(other.Editor().mFrameRate, 25);
  EXPECT_FALSE(other.Editor().HasOpenView());
}

TEST_F(MacEditorTest, CocoaViewGetsTheCocoaOnlyOperationsWithFlippedRectangles) {
  ProbeControl* probe = plug->AddProbe(IRECT(10, 20, 30, 40));
  UseCocoaView();
  EXPECT_EQ(FakeCocoaView::last->superview(), parent);
  EXPECT_EQ(Editor().GetNativeView(), FakeCocoaView::last);
  EXPECT_TRUE(Editor().HasOpenView());
  EXPECT_STREQ(Editor().GetWindowingApiName(), "Cocoa GUI");

  IRECT rect(10, 20, 30, 40);
  Editor().OpenTextEntry(probe, &probe->mTextStyle, &rect, "0.5", nullptr);
  EXPECT_EQ(FakeCocoaView::lastArea.origin.x, 10);
  // IRECT runs down from the top with both edges included, while Cocoa runs up from the bottom.
  // The height is 40 - 20 + 1 = 21 and the lower edge is 584 - 40 - 1 = 543.
  EXPECT_EQ(FakeCocoaView::lastArea.origin.y, 543);
  EXPECT_EQ(FakeCocoaView::lastArea.size.width, 21);
  EXPECT_EQ(FakeCocoaView::lastArea.size.height, 21);
  Editor().CancelTextEntry();
  Editor().SetFrameRate(30);
  Editor().SetViewAlpha(128);
  Editor().ResizeEditor(1008, 584, 1);
  EXPECT_EQ(FakeCocoaView::Log(), (std::vector<std::string>{"text 0.5", "endUserInput", "fps 30",
                                                            "alpha 128", "size 1008x584"}));

  // The menu's tracking took the real mouse-up, so one is dispatched with no flags set.
  IPopupMenu menu;
  menu.InsertItemText("a", -1, 0);
  menu.InsertItemText("b", -1, 0);
  EXPECT_EQ(Editor().RunPopupMenu(&menu, &rect), &menu);
  EXPECT_EQ(menu.mChosenIndex, 1);
  // Without this extra mouse-up the control would believe that the button is still held. It is
  // sent to the rectangle's top left corner, (10, 20), which lies inside the probe.
  ASSERT_EQ(probe->events.size(), 1u);
  EXPECT_EQ(probe->events[0].kind, "up");
  EXPECT_EQ(probe->events[0].x, 10);
  EXPECT_EQ(probe->events[0].y, 20);
  EXPECT_EQ(probe->events[0].mod, IMouseMod());
}

TEST_F(MacEditorTest, CocoaViewPresentsIntoTheCurrentContextWhileOneIsBeingDrawn) {
  UseCocoaView();
  IRECT all(0, 0, 1008, 584);
  NSAutoreleasePool pool;  // as the view's drawing has
  EXPECT_FALSE(Editor().PresentToScreen(&all));
  CGContextRef context = coregraphics::NewContext();
  // The Cocoa view keeps no context of its own; the editor asks for the current one at each
  // presentation. That is why the same call fails before this line and succeeds after it.
  cocoa::SetCurrentGraphicsPort(context);
  EXPECT_TRUE(Editor().PresentToScreen(&all));
  ASSERT_EQ(coregraphics::DrawnImages(context).size(), 1u);
  EXPECT_EQ(coregraphics::DrawnImages(context)[0].width, 1008u);
  cocoa::SetCurrentGraphicsPort(nullptr);
  coregraphics::DeleteContext(context);
}

TEST_F(MacEditorTest, TooltipsAreRegisteredForVisibleControlsWithAHitAreaWhileEnabled) {
  plug->AddProbe(IRECT(10, 20, 30, 40));
  plug->AddProbe(IRECT(50, 60, 70, 80))->SetHidden(true);
  plug->AddProbe(IRECT());
  UseCocoaView();
  Editor().RegisterTooltips();
  // While tooltips are disabled not even the old ones are removed, so the view sees no call at
  // all.
  EXPECT_TRUE(FakeCocoaView::Log().empty());
  Editor().mShowTooltips = true;
  Editor().RegisterTooltips();
  // The first probe is the small one every test editor has.
  EXPECT_EQ(FakeCocoaView::Log(), (std::vector<std::string>{"removeAllToolTips", "tip 10,20"}));
}

TEST_F(MacEditorTest, AttachingACarbonPaneClosesTheCocoaViewFirst) {
  UseCocoaView();
  FakeCocoaView* view = FakeCocoaView::last;
  Editor().AttachCarbonPane(carbon::NewWindow(), nullptr, 0, 0);
  // The order matters: the timer is stopped while the view still exists, and a running timer would
  // keep its target alive. "deleted" at the end shows that the editor and the parent have both let
  // go.
  EXPECT_EQ(FakeCocoaView::Log(),
            (std::vector<std::string>{"removeAllToolTips", "killTimer", "deleted"}));
  EXPECT_TRUE(parent->subviews().empty());
  EXPECT_EQ(Editor().GetNativeView(), nullptr);
  EXPECT_NE(Editor().mCarbon, nullptr);
  (void)view;
  // Cocoa-only operations do nothing while the Carbon pane is attached.
  FakeCocoaView::Log().clear();
  Editor().SetFrameRate(10);
  Editor().SetCursorKind(0);
  EXPECT_TRUE(FakeCocoaView::Log().empty());
  EXPECT_EQ(cocoa::CursorSets(), 0);
}

TEST_F(MacEditorTest, ViewRemovedBySomeoneElseEndsTheAttachmentOnce) {
  const int live = cocoa::LiveObjects();
  UseCocoaView();
  // Here the removal begins at the view and reaches the editor through CloseView. The log must be
  // the same as when the editor closes the view itself, with no step done twice.
  FakeCocoaView::last->removeFromSuperview();
  EXPECT_EQ(Editor().GetNativeView(), nullptr);
  EXPECT_EQ(FakeCocoaView::Log(),
            (std::vector<std::string>{"removeAllToolTips", "killTimer", "deleted"}));
  Editor().CloseView();
  EXPECT_EQ(FakeCocoaView::Log().size(), 3u);
  parent->release();
  // Already released for the object count below, so it is set to null to keep TearDown from
  // releasing it again.
  parent = nullptr;
  EXPECT_EQ(cocoa::LiveObjects(), live);
}

TEST_F(MacEditorTest, ResizeCursorIsMadeOnceFromItsPictureAndTheArrowIsTheSystems) {
  UseCocoaView();
  cocoa::TheScript().bitmapRepFails = true;
  // When the picture cannot be made no cursor is set, and the failure is not remembered: the same
  // call succeeds once the picture is available.
  Editor().SetCursorKind(1);
  EXPECT_EQ(cocoa::CursorSets(), 0);
  cocoa::TheScript().bitmapRepFails = false;
  Editor().SetCursorKind(1);
  NSCursor* cursor = cocoa::CurrentCursor();
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->hotSpot().x, 8);
  EXPECT_EQ(cursor->hotSpot().y, 8);
  ASSERT_EQ(cursor->image()->representations().size(), 1u);
  const NSBitmapImageRep* picture = cursor->image()->representations()[0];
  EXPECT_EQ(picture->pixelsWide(), 16);
  EXPECT_EQ(picture->samplesPerPixel(), 2);
  EXPECT_EQ(picture->colorSpaceName(), NSCalibratedWhiteColorSpace);
  auto sample = [&](int row, int column, int which) {
    // Each pixel takes two bytes, white and then alpha, in rows of 16. The alpha of row 2, column
    // 2 is therefore byte (2 * 16 + 2) * 2 + 1 = 69.
    return picture->bytes()[static_cast<size_t>((row * 16 + column) * 2 + which)];
  };
  EXPECT_EQ(sample(1, 1, 0), 255);  // 0xF8: white, alpha 8 x 17
  EXPECT_EQ(sample(1, 1, 1), 136);
  EXPECT_EQ(sample(2, 2, 0), 0);  // 0x0F: black, opaque
  EXPECT_EQ(sample(2, 2, 1), 255);
  EXPECT_EQ(sample(0, 15, 1), 0);
  EXPECT_EQ(sample(15, 15, 0), 255);
  Editor().SetCursorKind(0);
  EXPECT_EQ(cocoa::CurrentCursor(), NSCursor::arrowCursor());
  Editor().SetCursorKind(1);
  // The same pointer as before shows that the cursor was kept and not built again.
  EXPECT_EQ(cocoa::CurrentCursor(), cursor);
  Editor().SetCursorKind(7);
  // Three sets in total: resize, arrow, resize. The failed first attempt and the unknown kind 7
  // leave the current cursor alone.
  EXPECT_EQ(cocoa::CursorSets(), 3);
}

TEST_F(MacEditorTest, ChildWindowLiesCentredOverTheHostWindowAndGoesWithoutLeaks) {
  IGraphicsMac::SetCocoaViewFactory(&FakeCocoaView::Make);
  carbon::WindowSpec spec;
  // A Carbon Rect lists top, left, bottom, right, so this content is 1200 wide and 600 high, with
  // its bottom edge 700 below the top of the display.
  spec.content = Rect{100, 50, 700, 1250};  // 1200 wide
  WindowRef host = carbon::NewWindow(spec);
  const int live = cocoa::LiveObjects();
  Editor().AttachChildWindow(host);
  NSWindow* wrapper = Editor().mHostWindow;
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->windowRef(), host);
  // Cocoa's frame grows from the bottom of the 900-pixel display; the title bar is included.
  EXPECT_EQ(wrapper->frame().origin.x, 50);
  // 900 - 700 = 200 from the bottom. The height is the 600 of the content plus 22 for the title
  // bar.
  EXPECT_EQ(wrapper->frame().origin.y, 200);
  EXPECT_EQ(wrapper->frame().size.height, 622);
  EXPECT_TRUE(wrapper->isVisible());
  EXPECT_EQ(wrapper->displayCount(), 1);
  NSWindow* child = nullptr;
  {
    // The list of child windows is autoreleased, so the test needs a pool of its own; without one
    // the leak checks at the end would count it. The child stays valid after the pool is drained
    // because the wrapper still holds it.
    NSAutoreleasePool pool;
    NSArray* children = wrapper->childWindows();
    ASSERT_EQ(children->count(), 1u);
    child = static_cast<NSWindow*>(children->objectAtIndex(0));
  }
  // The spare width is shared equally: (1200 - 1008) / 2 = 96. Vertically the child is not centred
  // but sits on the bottom edge of the content.
  EXPECT_EQ(child->frame().origin.x, 50 + 96);
  EXPECT_EQ(child->frame().origin.y, 200);
  EXPECT_EQ(child->frame().size.width, 1008);
  EXPECT_EQ(child->frame().size.height, 584);
  EXPECT_EQ(child->styleMask(), NSBorderlessWindowMask);
  EXPECT_EQ(child->backingType(), NSBackingStoreBuffered);
  EXPECT_TRUE(child->isOpaque());
  EXPECT_FALSE(child->hasShadow());
  // A plain borderless window refuses to become key, and without key status its text fields would
  // get no typing. The child window has to override that answer.
  EXPECT_TRUE(child->canBecomeKeyWindow());
  EXPECT_EQ(FakeCocoaView::last->superview(), child->contentView());
  // The child comes to the front a moment later.
  EXPECT_FALSE(child->isVisible());
  EXPECT_EQ(cocoa::DelayedPerformDelays(), std::vector<double>{0.05});
  // Runs the pending request by hand instead of waiting for the 0.05 seconds. It also uses the
  // request up before the windows are detached and counted.
  cocoa::RunDelayedPerforms();
  EXPECT_TRUE(child->isVisible());

  Editor().DetachChildWindow();
  EXPECT_EQ(Editor().mHostWindow, nullptr);
  EXPECT_EQ(Editor().GetNativeView(), nullptr);
  // The count was taken after the host window was made, so equality means that the wrapper, the
  // child and the view are all gone.
  EXPECT_EQ(cocoa::LiveObjects(), live);
  EXPECT_EQ(cocoa::AutoreleasedWithoutPool(), 0);
  EXPECT_EQ(cocoa::PoolDepth(), 0);
  Editor().DetachChildWindow();  // nothing attached: nothing happens
}

TEST_F(MacEditorTest, DestroyingTheEditorClosesItsPaneAndReleasesTheColourSpace) {
  UseEditor(4, 4);
  Present(1.0f);
  EXPECT_EQ(coregraphics::LiveColorSpaces(), 1);
  plug.reset();
  // Handlers and timers left behind would call into a destroyed editor, so its destructor has to
  // close the pane, even though the test did not call CloseView.
  EXPECT_EQ(carbon::LiveHandlers(), 0);
  EXPECT_TRUE(carbon::LiveTimers().empty());
  EXPECT_EQ(coregraphics::LiveColorSpaces(), 0);
}

}  // namespace
