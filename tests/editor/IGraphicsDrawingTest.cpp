/*
 * Exercises bitmap, shape and text drawing through CanvasGraphics editors, checking both the LICE
 * calls that drawing makes and the pixels it leaves. A typical test starts LICE_CallLog, draws,
 * takes the recorded calls with Stop and compares their integers, mode and opacity, then reads
 * pixels back with At. Bitmaps come from an editor's makers table, keyed by id, and pass into the
 * process-wide BitmapCache; fonts pass through FontCache in the same way. Because neither cache is
 * emptied between tests, an id or a face and size reused elsewhere would turn an expected miss
 * into a hit.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "BitmapCache.h"
#include "CanvasGraphics.h"
#include "FontCache.h"
#include "IBitmapControl.h"
#include "LICE_CallLog.h"
#include "platform/lice/PngFixtures.h"
#include "support/ScratchFolder.h"

namespace {

// The caches live for the whole process, so every test uses bitmap ids and font faces or sizes
// of its own.

/** A strip whose pixel (x, y) is red x, green y, opaque. */
LICE_IBitmap* MakeGradient(int width, int height) {
  // The caller gets a heap bitmap that the tests never delete once a maker has handed it over.
  // Rows are addressed by width and not by row span, so the two must agree for the sizes asked
  // for. Coordinates are stored in single bytes, so neither side may exceed 256.
  auto* bitmap = new LICE_MemBitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap->getBits()[y * width + x] = LICE_RGBA(x, y, 0, 255);
  return bitmap;
}

// Keeps the calls of one kind in their recorded order. Taking the list by value lets the result of
// Stop be passed straight in.
std::vector<LICE_CallLog::Call> Only(std::vector<LICE_CallLog::Call> calls,
                                     LICE_CallLog::Kind kind) {
  std::vector<LICE_CallLog::Call> kept;
  for (const auto& call : calls)
    if (call.kind == kind) kept.push_back(call);
  return kept;
}

TEST(BitmapCacheTest, AnIdLoadsOnceWhateverNameItIsAskedWith) {
  CanvasGraphics editor;
  CanvasGraphics other;
  editor.makers[5] = [] { return MakeGradient(40, 30); };
  // A 1 by 1 bitmap makes a second load visible: if the other editor's maker ran, the height
  // checked below would be 1 and not 30.
  other.makers[5] = [] { return MakeGradient(1, 1); };

  const IBitmapInfo first = editor.AcquireBitmap(5, "resources/img/knob.png", 3, false);
  const IBitmapInfo second = other.AcquireBitmap(5, "resources/img/other.png", 1, true);
  ASSERT_EQ(editor.loads.size(), 1u);
  EXPECT_EQ(editor.loads[0].name, "resources/img/knob.png");
  EXPECT_TRUE(other.loads.empty());
  ASSERT_NE(first.data, nullptr);
  EXPECT_EQ(second.data, first.data);
  EXPECT_EQ(first.width, 40);
  EXPECT_EQ(second.height, 30);
  // Frame count and direction belong to the request and not to the cached entry, so two records
  // over the same pixels can cut them up differently.
  EXPECT_EQ(first.frames, 3);
  EXPECT_FALSE(first.framesHorizontal);
  EXPECT_EQ(second.frames, 1);
  EXPECT_TRUE(second.framesHorizontal);
  EXPECT_EQ(second.id, 5);
  EXPECT_EQ(first.scaleX, 1.0);
  EXPECT_EQ(first.scaleY, 1.0);
}

TEST(BitmapCacheTest, AMissingBitmapGivesAnEmptyRecordAndIsTriedAgain) {
  CanvasGraphics editor;
  // The count is compared with a baseline because earlier tests in the same process may already
  // have filled the cache.
  const int entries = BitmapCache::Instance().EntryCount();
  const IBitmapInfo missing = editor.AcquireBitmap(6, "resources/img/gone.png", 4, false);
  EXPECT_EQ(missing.data, nullptr);
  EXPECT_EQ(missing.width, 0);
  EXPECT_EQ(missing.height, 0);
  // The requested frame count survives a failed load; just the pixels and the size are empty.
  EXPECT_EQ(missing.frames, 4);
  EXPECT_EQ(BitmapCache::Instance().EntryCount(), entries);

  // A control over it builds and paints nothing.
  IBitmapControl control(nullptr, 10, 10, &missing);
  EXPECT_TRUE(control.Paint(&editor));

  editor.makers[6] = [] { return MakeGradient(8, 8); };
  EXPECT_NE(editor.AcquireBitmap(6, "resources/img/gone.png").data, nullptr);
  // Both attempts are recorded, the failed one and the successful one. Had the failure been
  // cached, the second request would have found it and the maker added above would never have run.
  EXPECT_EQ(editor.loads.size(), 2u);
}

TEST(BitmapDrawingTest, FramesAreFoundAlongTheStrip) {
  CanvasGraphics editor;
  editor.makers[7] = [] { return MakeGradient(20, 30); };
  editor.makers[8] = [] { return MakeGradient(100, 10); };
  const IBitmapInfo vertical = editor.AcquireBitmap(7, "v.png", 3, false);
  const IBitmapInfo horizontal = editor.AcquireBitmap(8, "h.png", 7, true);
  // Same id as the vertical strip, so the same pixels, but seen as one frame.
  const IBitmapInfo single = editor.AcquireBitmap(7, "v.png", 1, false);
  // Frames count from 1, and srcX and srcY are the strip position where the frame should start.
  struct Case {
    const IBitmapInfo* bitmap;
    int frame;
    int srcX;
    int srcY;
  };
  // Frame 0 is drawn as frame 1, and a one-frame bitmap starts at 0 whatever frame is asked for.
  // Offsets are rounded from the whole strip, not built up from a truncated frame width: for 7
  // frames across 100 pixels, frame 7 starts at 6 * 100 / 7 = 85.7, so 86, where 6 * 14 would give
  // 84.
  const Case cases[] = {
      {&vertical, 0, 0, 0},    {&vertical, 1, 0, 0},   {&vertical, 2, 0, 10},
      {&vertical, 3, 0, 20},   {&horizontal, 1, 0, 0}, {&horizontal, 2, 14, 0},
      {&horizontal, 7, 86, 0}, {&single, 3, 0, 0},
  };
  const IRECT dest(10, 10, 24, 20);
  for (const Case& c : cases) {
    LICE_CallLog::Start();
    editor.CopyBitmapFrame(c.bitmap, &dest, c.frame, nullptr);
    const auto blits = Only(LICE_CallLog::Stop(), LICE_CallLog::kBlit);
    ASSERT_EQ(blits.size(), 1u);
    // A blit's integers are destination x and y, source x and y, then width and height.
    EXPECT_EQ(blits[0].ints[2], c.srcX) << c.bitmap->frames << " frames, frame " << c.frame;
    EXPECT_EQ(blits[0].ints[3], c.srcY) << c.bitmap->frames << " frames, frame " << c.frame;
  }
  // And the pixels come from there: frame 3's top-left pixel is the strip's (0, 20).
  editor.CopyBitmapFrame(&vertical, &dest, 3, nullptr);
  EXPECT_EQ(editor.At(10, 10), LICE_RGBA(0, 20, 0, 255));
  // The last pixel of the 14 by 10 destination: 13 columns and 9 rows into frame 3, which is strip
  // position (13, 20 + 9). Right and bottom edges are exclusive.
  EXPECT_EQ(editor.At(23, 19), LICE_RGBA(13, 29, 0, 255));
}

TEST(BitmapDrawingTest, BlitsClipToTheDrawArea) {
  CanvasGraphics editor;
  editor.makers[9] = [] { return MakeGradient(20, 20); };
  const IBitmapInfo bitmap = editor.AcquireBitmap(9, "g.png");
  const IRECT dest(50, 40, 70, 60);

  editor.mDrawArea = IRECT(100, 0, 200, 100);
  LICE_CallLog::Start();
  // Being clipped away entirely still counts as success, though no blit is issued.
  EXPECT_TRUE(editor.CopyBitmapPart(&bitmap, &dest, 0, 0, nullptr));
  EXPECT_TRUE(Only(LICE_CallLog::Stop(), LICE_CallLog::kBlit).empty());
  EXPECT_EQ(editor.At(55, 45), 0u);

  // Half inside: only the right half, from the matching source column.
  editor.mDrawArea = IRECT(60, 0, 200, 100);
  LICE_CallLog::Start();
  editor.CopyBitmapPart(&bitmap, &dest, 0, 2, nullptr);
  const auto blits = Only(LICE_CallLog::Stop(), LICE_CallLog::kBlit);
  ASSERT_EQ(blits.size(), 1u);
  // The left edge moves from 50 to 60, so the source column moves by the same 10 and the width
  // shrinks to 70 - 60 = 10. The height stays 20 although only 18 source rows remain below row 2;
  // the rows beyond the source are left unpainted.
  const int expected[6] = {60, 40, 10, 2, 10, 20};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(blits[0].ints[i], expected[i]) << i;
  EXPECT_EQ(editor.At(59, 45), 0u);
  // Ten columns and five rows into the destination, with the source starting at row 2, gives
  // source pixel (10, 7).
  EXPECT_EQ(editor.At(60, 45), LICE_RGBA(10, 7, 0, 255));
  EXPECT_EQ(editor.At(69, 57), LICE_RGBA(19, 19, 0, 255));
  EXPECT_EQ(editor.At(69, 58), 0u) << "past the source's last row";

  // An empty draw area means that nothing may be drawn, not that clipping is off.
  editor.mDrawArea = IRECT();
  LICE_CallLog::Start();
  editor.CopyBitmapPart(&bitmap, &dest, 0, 0, nullptr);
  EXPECT_TRUE(Only(LICE_CallLog::Stop(), LICE_CallLog::kBlit).empty());
}

TEST(ShapeDrawingTest, BlendsBecomeModesAndColoursPackAlphaFirst) {
  CanvasGraphics editor;
  struct Case {
    const char* what;
    const IChannelBlend* blend;
    int mode;
    float opacity;
  };
  // The opacities 0.5 and 0.25 are exact in binary, which is why they can be compared for equality
  // below.
  const IChannelBlend copy(IChannelBlend::kBlendCopy), add(IChannelBlend::kBlendAdditive, 0.5f),
      dodge(IChannelBlend::kBlendDodge), alpha(IChannelBlend::kBlendAlpha, 0.25f), odd(9);
  // Additive and dodge add 1 and 2 to the 0x10000 that plain alpha blending uses alone, while copy
  // has none of these bits. A null blend and an unknown type both fall back to alpha blending at
  // full opacity.
  const Case cases[] = {
      {"none", nullptr, 0x10000, 1.0f},  {"copy", &copy, 0, 1.0f},
      {"additive", &add, 0x10001, 0.5f}, {"dodge", &dodge, 0x10002, 1.0f},
      {"alpha", &alpha, 0x10000, 0.25f}, {"unknown", &odd, 0x10000, 1.0f},
  };
  const IColor color(200, 10, 20, 30);
  const IRECT box(1, 2, 4, 6);
  for (const Case& c : cases) {
    LICE_CallLog::Start();
    EXPECT_TRUE(editor.FillBox(&color, &box, c.blend));
    const auto calls = LICE_CallLog::Stop();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mode, c.mode) << c.what;
    EXPECT_EQ(calls[0].opacity, c.opacity) << c.what;
    // Alpha sits in the low byte, followed by red, green and blue.
    EXPECT_EQ(calls[0].color, 200u | 10u << 8 | 20u << 16 | 30u << 24) << c.what;
    // The box's exclusive right and bottom become sizes: 4 - 1 = 3 wide and 6 - 2 = 4 high.
    const int expected[4] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(calls[0].ints[i], expected[i]) << c.what;
  }

  // The loop has blended over this same box several times, so the canvas is wiped before pixels
  // are examined.
  editor.Clear(0);
  const IColor wide(0x1ff, 0x10a, 20, 30);  // each component's low 8 bits
  // The copy blend stores the packed colour as it is, so the bytes read back are those of the
  // packing and not of a mix.
  editor.FillBox(&wide, &box, &copy);
  const LICE_pixel p = editor.At(1, 2);
  unsigned char bytes[4];
  // Reads the pixel in memory order, where alpha comes first on a little-endian machine.
  std::memcpy(bytes, &p, 4);
  EXPECT_EQ(bytes[0], 0xff);
  EXPECT_EQ(bytes[1], 10);
  EXPECT_EQ(bytes[2], 20);
  EXPECT_EQ(bytes[3], 30);
  EXPECT_EQ(editor.At(3, 5), p);
  EXPECT_EQ(editor.At(4, 5), 0u);
}

TEST(ShapeDrawingTest, LinesTruncateTheirEnds) {
  CanvasGraphics editor;
  const IColor white(255, 255, 255, 255);
  LICE_CallLog::Start();
  // The conversion goes toward zero and does not round or floor: 2.7 becomes 2 and -0.5 becomes 0,
  // not -1.
  editor.StrokeLine(&white, 1.9f, 2.7f, 10.2f, -0.5f, nullptr, true);
  // These ends do not fit in an int, and converting such a float directly is undefined in C++, so
  // they have to be brought into range first.
  editor.StrokeLine(&white, -3e12f, 50.0f, 3e12f, 50.0f, nullptr, false);
  const auto calls = LICE_CallLog::Stop();
  ASSERT_EQ(calls.size(), 2u);
  const int expected[4] = {1, 2, 10, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(calls[0].ints[i], expected[i]) << i;
  EXPECT_TRUE(calls[0].antialias);
  EXPECT_FALSE(calls[1].antialias);
  // Ends far beyond the bitmap still draw the part across it.
  EXPECT_EQ(editor.At(0, 50), LICE_RGBA(255, 255, 255, 255));
  EXPECT_EQ(editor.At(199, 50), LICE_RGBA(255, 255, 255, 255));
}

// The middle rectangle spans the full height between the left and right radii; two side strips
// cover the height between the corners, and a circle fills each corner. Calls are compared by
// position, so the order is part of the expectation: rectangles first, then circles at top left,
// bottom right, top right and bottom left.
TEST(ShapeDrawingTest, RoundedBoxesAreThreeRectanglesAndFourCircles) {
  CanvasGraphics editor;
  const IColor color(255, 1, 2, 3);
  struct Case {
    int radius;
    int rects[3][4];
    float circles[4][2];
  };
  // With radius 3 the right strip starts at 40 - 3 = 37, but the right circles are centred on 40 -
  // 3 - 1 = 36, because a centre names a pixel and the right edge is exclusive. Radius 0 has no
  // shortcut: the zero-width strips and zero-radius circles are still issued.
  const Case cases[] = {
      {3,
       {{13, 20, 24, 30}, {10, 23, 3, 24}, {37, 23, 3, 24}},
       {{13, 23}, {36, 46}, {36, 23}, {13, 46}}},
      {0,
       {{10, 20, 30, 30}, {10, 20, 0, 30}, {40, 20, 0, 30}},
       {{10, 20}, {39, 49}, {39, 20}, {10, 49}}},
  };
  const IRECT rect(10, 20, 40, 50);
  const IChannelBlend blend(IChannelBlend::kBlendAdditive, 0.5f);
  for (const Case& c : cases) {
    LICE_CallLog::Start();
    EXPECT_TRUE(editor.FillRoundedBox(&color, &rect, &blend, c.radius, true));
    const auto calls = LICE_CallLog::Stop();
    ASSERT_EQ(calls.size(), 7u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(calls[i].kind, LICE_CallLog::kFillRect);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(calls[i].ints[k], c.rects[i][k]) << c.radius << i;
    }
    for (int i = 0; i < 4; ++i) {
      const auto& circle = calls[3 + i];
      EXPECT_EQ(circle.kind, LICE_CallLog::kFillCircle);
      EXPECT_EQ(circle.floats[0], c.circles[i][0]) << c.radius << i;
      EXPECT_EQ(circle.floats[1], c.circles[i][1]) << c.radius << i;
      EXPECT_EQ(circle.floats[2], static_cast<float>(c.radius));
      EXPECT_TRUE(circle.antialias);
    }
    // Every piece must carry the caller's blend, or the corners would differ from the body.
    for (const auto& call : calls) {
      EXPECT_EQ(call.mode, 0x10001);
      EXPECT_EQ(call.opacity, 0.5f);
    }
  }
  // Drawn opaque, the box fills its rectangle and leaves its corners round.
  editor.Clear(0);
  // The circles overlap the rectangles, so an opaque colour is used here: painting a pixel twice
  // then gives the same value as painting it once.
  editor.FillRoundedBox(&color, &rect, nullptr, 3, false);
  EXPECT_EQ(editor.At(25, 20), LICE_RGBA(1, 2, 3, 255));
  EXPECT_EQ(editor.At(39, 35), LICE_RGBA(1, 2, 3, 255));
  EXPECT_EQ(editor.At(39, 49), 0u);
  EXPECT_EQ(editor.At(10, 20), 0u);
  // Two right and two down from the corner's centre (36, 46), about 2.8 away and so inside the
  // radius of 3, whereas (39, 49) is about 4.2 away.
  EXPECT_EQ(editor.At(38, 48), LICE_RGBA(1, 2, 3, 255));
  EXPECT_EQ(editor.At(40, 35), 0u);
}

class TextDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override { SwellFontStandIn::ClearRequests(); }

  IText Style(const char* face, int size) {
    IText style;
    // The last byte of face is never written, so a name that is too long is cut short and cannot
    // overrun the array.
    std::strncpy(style.face, face, sizeof style.face - 1);
    style.size = size;
    return style;
  }
  /** The text's measured width and height through the style's own font. */
  std::pair<int, int> Extent(IText* style, const char* text) {
    // The lookup also stores the font in the style, so later drawing with that style reuses it.
    // The result is not checked for null, so the font must be one that can be made.
    LICE_CachedFont* font = editor.FindOrCreateFont(style);
    RECT r = {0, 0, 0, 0};
    // Measuring writes the extent into the rectangle and needs no bitmap. Starting from zeros
    // makes right and bottom equal the width and height.
    font->DrawText(nullptr, text, -1, &r, kLiceTextMeasure);
    return {r.right, r.bottom};
  }

  CanvasGraphics editor;
};

// Null and empty text are answered before the font lookup and count as success. The rectangle
// stays as it was even when measuring, rather than collapsing to nothing.
TEST_F(TextDrawingTest, EmptyTextDrawsNothingAndAsksForNoFont) {
  IText style = Style("Empty Face", 12);
  IRECT rect(0, 0, 50, 20);
  EXPECT_TRUE(editor.RenderText(&style, "", &rect, false));
  EXPECT_TRUE(editor.RenderText(&style, nullptr, &rect, true));
  EXPECT_EQ(style.cachedFont, nullptr);
  EXPECT_TRUE(SwellFontStandIn::Requests().empty());
  EXPECT_EQ(rect, IRECT(0, 0, 50, 20));
}

TEST_F(TextDrawingTest, FlagsFollowAlignmentAndAlpha) {
  struct Case {
    int align;
    int vAlign;
    int alpha;
    unsigned flags;
  };
  // Centre adds 4, trailing 0x20, middle 2 and bottom 0x10, on top of a constant 0x100. The
  // unlisted alignment 7 acts as trailing, and the vertical values 1 and 5 add no bit, like top.
  // Alpha 128 and 0 bring in 0x40000000, while 255 does not.
  const Case cases[] = {
      {IText::kJustifyCenter, IText::kVertTop, 255, 0x100 | 4},
      {IText::kJustifyLeading, 1, 255, 0x100},
      {IText::kJustifyTrailing, IText::kVertMiddle, 255, 0x100 | 0x20 | 2},
      {7, IText::kVertBottom, 128, 0x100 | 0x20 | 0x10 | 0x40000000},
      {IText::kJustifyCenter, 5, 0, 0x100 | 4 | 0x40000000},
  };
  // One style serves every case: alignment and colour can change after the font has been found,
  // since they are applied when drawing.
  IText style = Style("Verdana", 12);
  for (const Case& c : cases) {
    style.align = c.align;
    style.vAlign = c.vAlign;
    style.color = IColor(c.alpha, 0, 0, 0);
    IRECT rect(10, 10, 90, 30);
    LICE_CallLog::Start();
    EXPECT_TRUE(editor.RenderText(&style, "1.5 dB", &rect, false));
    const auto texts = Only(LICE_CallLog::Stop(), LICE_CallLog::kText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(static_cast<unsigned>(texts[0].mode), c.flags) << c.align << " " << c.vAlign;
    EXPECT_EQ(texts[0].text, "1.5 dB");
    // The other components are zero and alpha is the low byte, so the packed colour equals alpha.
    EXPECT_EQ(texts[0].color, static_cast<LICE_pixel>(c.alpha));
    EXPECT_EQ(texts[0].ints[0], 10);
    EXPECT_EQ(texts[0].ints[3], 30);
    EXPECT_EQ(rect, IRECT(10, 10, 90, 30)) << "drawing leaves the rectangle";
  }
}

TEST_F(TextDrawingTest, MeasuringMovesTheEdgesByAlignment) {
  IText style = Style("Verdana", 13);
  const auto [w, h] = Extent(&style, "100");
  ASSERT_GT(w, 0);
  struct Case {
    int align;
    IRECT expected;
  };
  // Leading keeps the left edge, trailing keeps the right, and centre works from the midpoint (10
  // + 50) / 2 = 30. The right edge is left + w and not 30 + w / 2, so an odd width loses no pixel:
  // a width of 21 runs from 20 to 41.
  const Case cases[] = {
      {IText::kJustifyCenter, IRECT(30 - w / 2, 0, 30 - w / 2 + w, h)},
      {IText::kJustifyLeading, IRECT(10, 0, 10 + w, h)},
      {IText::kJustifyTrailing, IRECT(50 - w, 0, 50, h)},
  };
  for (const Case& c : cases) {
    style.align = c.align;
    IRECT rect(10, 0, 50, 0);
    EXPECT_TRUE(editor.ComputeTextBounds(&style, "100", &rect));
    EXPECT_EQ(rect, c.expected) << c.align;
  }
  // The midpoint is truncated after halving: (11 + 50) / 2 = 30.5 gives 30.
  style.align = IText::kJustifyCenter;
  IRECT odd(11, 5, 50, 5);
  // Passing true to RenderText measures instead of drawing and moves the edges just as
  // ComputeTextBounds does. The bottom follows from the top, 5 + h.
  editor.RenderText(&style, "100", &odd, true);
  EXPECT_EQ(odd, IRECT(30 - w / 2, 5, 30 - w / 2 + w, 5 + h));
}

TEST_F(TextDrawingTest, TextLandsInTheDrawingBitmap) {
  IText style = Style("Verdana", 14);
  style.color = IColor(255, 255, 255, 255);
  style.align = IText::kJustifyLeading;
  IRECT rect(20, 20, 180, 60);
  EXPECT_TRUE(editor.RenderText(&style, "Target", &rect, false));
  // Text is not clipped to its rectangle; a glyph's edge may reach a pixel past it.
  const IRECT nearby(18, 18, 182, 62);
  // The conditional below picks one of these two counters and increments it. The threshold of 20
  // inked pixels is loose because exact glyph shapes depend on the font and its rasteriser.
  int inked = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (editor.At(x, y) != 0) (nearby.Contains(x, y) ? inked : outside)++;
  EXPECT_GT(inked, 20);
  EXPECT_EQ(outside, 0);
}

TEST_F(TextDrawingTest, FontsAreSharedByStylesThatDifferOnlyInColourOrQuality) {
  IText red = Style("Shared Face", 12);
  red.color = kColorRed;
  // Copied before any lookup, so blue starts without a font and has to find the shared one through
  // the cache.
  IText blue = red;
  blue.color = kColorBlue;
  blue.quality = 3;
  LICE_CachedFont* font = editor.FindOrCreateFont(&red);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(red.cachedFont, font);
  EXPECT_EQ(editor.FindOrCreateFont(&blue), font);
  EXPECT_EQ(blue.cachedFont, font);
  const size_t made = SwellFontStandIn::Requests().size();
  // One font can take two requests, since its height may be corrected after the first.
  EXPECT_GE(made, 1u);

  // Another editor shares it too; a face differing in case does not.
  CanvasGraphics other;
  IText again = Style("Shared Face", 12);
  EXPECT_EQ(other.FindOrCreateFont(&again), font);
  EXPECT_EQ(SwellFontStandIn::Requests().size(), made);
  IText lower = Style("shared face", 12);
  EXPECT_NE(other.FindOrCreateFont(&lower), font);

  // A style keeps the font it found: drawing a copy neither searches nor makes one.
  IText copy = red;
  IRECT rect(0, 0, 9, 9);
  const int entries = FontCache::Instance().EntryCount();
  EXPECT_TRUE(editor.RenderText(&copy, "x", &rect, false));
  EXPECT_EQ(copy.cachedFont, font);
  EXPECT_EQ(FontCache::Instance().EntryCount(), entries);
}

// Orientation is multiplied by ten, since the system counts angles in tenths of a degree: 9
// becomes 90 and -3 becomes -30. The result is used for both escapement and orientation.
TEST_F(TextDrawingTest, TheSystemFontIsAskedForTheStylesTraits) {
  struct Case {
    int style;
    int orientation;
    int quality;
    int weight;
    int italic;
    int angle;
    int systemQuality;
  };
  // Face and size are the same throughout, so each row needs its own pair of style and
  // orientation. Quality does not tell cached fonts apart: a row differing in quality alone would
  // find an earlier font, and the request list would stay empty.
  const Case cases[] = {
      {IText::kTextPlain, 0, 0, 400, 0, 0, 0},   {IText::kTextBold, 0, 1, 700, 0, 0, 3},
      {IText::kTextItalic, 9, 2, 400, 1, 90, 4}, {IText::kTextPlain, -3, 3, 400, 0, -30, 4},
      {IText::kTextPlain, 1, 5, 400, 0, 10, 3},
  };
  for (const Case& c : cases) {
    IText style = Style("Traits Face", 21);
    style.style = c.style;
    style.orientation = c.orientation;
    style.quality = c.quality;
    SwellFontStandIn::ClearRequests();
    ASSERT_NE(editor.FindOrCreateFont(&style), nullptr);
    const auto requests = SwellFontStandIn::Requests();
    ASSERT_FALSE(requests.empty());
    // The first request carries the style's own height; a second one, if made, would carry the
    // corrected height.
    EXPECT_EQ(requests[0].height, 21);
    EXPECT_EQ(requests[0].width, 0);
    EXPECT_EQ(requests[0].weight, c.weight);
    EXPECT_EQ(requests[0].italic, c.italic);
    EXPECT_EQ(requests[0].escapement, c.angle);
    EXPECT_EQ(requests[0].orientation, c.angle);
    EXPECT_EQ(requests[0].quality, c.systemQuality) << c.quality;
    EXPECT_EQ(requests[0].face, "Traits Face");
  }
}

TEST_F(TextDrawingTest, TheHeightIsCorrectedOnceAndCachedUnderTheRequestedSize) {
  IText tiny = Style("Height Face", 1);
  LICE_CachedFont* font = editor.FindOrCreateFont(&tiny);
  ASSERT_NE(font, nullptr);
  auto requests = SwellFontStandIn::Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].height, 2) << "at least 2";

  SwellFontStandIn::ClearRequests();
  IText style = Style("Height Face", 24);
  font = editor.FindOrCreateFont(&style);
  ASSERT_NE(font, nullptr);
  requests = SwellFontStandIn::Requests();
  ASSERT_EQ(requests.size(), 2u) << "the line height of an em-sized font is never the em";
  EXPECT_EQ(requests[0].height, 24);
  // Rebuilds the uncorrected font to learn the line height that the correction started from. The
  // requests were copied out beforehand, so this extra creation does not disturb them.
  HFONT probe = CreateFont(24, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Height Face");
  LICE_CachedFont first;
  first.SetFromHFont(probe, 0x600);
  const int lineHeight = first.GetLineHeight();
  // The height is scaled by wanted over measured and rounded to nearest. If 24 measured 28, the
  // second request would be 24 * 24 / 28 = 20.57, so 21.
  EXPECT_EQ(requests[1].height, static_cast<int>(24.0 * 24 / lineHeight + 0.5));
  EXPECT_EQ(font->GetFlags(), 0x600);
  // Heights are whole numbers and the correction runs once, so the result may miss 24 slightly.
  EXPECT_NEAR(font->GetLineHeight(), 24, 2);

  IText same = Style("Height Face", 24);
  EXPECT_EQ(editor.FindOrCreateFont(&same), font);
  // The cache key is the size asked for. Asking for the corrected height directly is a separate
  // request, which gets a correction of its own.
  IText corrected = Style("Height Face", requests[1].height);
  EXPECT_NE(editor.FindOrCreateFont(&corrected), font);
}

TEST_F(TextDrawingTest, AFontThatReportsNoLineHeightKeepsItsFirstHeight) {
  // A line height of zero would be the divisor in the correction, so the correction is skipped and
  // one request is enough.
  SwellFontStandIn::OverrideLineHeight(0);
  IText style = Style("Flat Face", 12);
  LICE_CachedFont* font = editor.FindOrCreateFont(&style);
  // Put back before the assertions, because a failing ASSERT leaves the test at once and the
  // override would carry over into later tests.
  SwellFontStandIn::OverrideLineHeight(-1);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(SwellFontStandIn::Requests().size(), 1u);
}

TEST_F(TextDrawingTest, AFontTheSystemCannotMakeDrawsNothingAndIsTriedAgain) {
  IText style = Style("Failing Face", 12);
  IRECT rect(0, 0, 100, 30);
  const int entries = FontCache::Instance().EntryCount();
  const int live = SwellFontStandIn::LiveFonts();
  // Just the next creation fails, so the second RenderText below can succeed with the same style.
  SwellFontStandIn::FailNextCreations(1);
  LICE_CallLog::Start();
  EXPECT_FALSE(editor.RenderText(&style, "Range", &rect, false));
  EXPECT_TRUE(LICE_CallLog::Stop().empty());
  EXPECT_EQ(style.cachedFont, nullptr);
  // Neither the style nor the cache remembers the failure, which is what allows the retry.
  EXPECT_EQ(FontCache::Instance().EntryCount(), entries);
  EXPECT_EQ(SwellFontStandIn::LiveFonts(), live);

  EXPECT_TRUE(editor.RenderText(&style, "Range", &rect, false));
  EXPECT_NE(style.cachedFont, nullptr);
  EXPECT_EQ(FontCache::Instance().EntryCount(), entries + 1);
  EXPECT_EQ(SwellFontStandIn::LiveFonts(), live + 1) << "the corrected font replaced the first";
}

TEST(PngBitmapTest, ARealPngDrawsIntoTheEditorAndSnapshotsBack) {
  ScratchFolder scratch("editor_png");
  const std::string folder = scratch.Path() + "/";
  PngFixture png;
  png.width = 4;
  png.height = 6;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int y = 0; y < 6; ++y) {
    std::vector<png_byte> row;
    // Four bytes per pixel, as the colour type requires. The largest values are 3 * 60 = 180 and 5
    // * 40 = 200, so both fit in a byte.
    for (int x = 0; x < 4; ++x) row.insert(row.end(), {png_byte(x * 60), png_byte(y * 40), 9, 255});
    png.rows.push_back(row);
  }
  ASSERT_TRUE(png.Write(folder + "strip.png"));

  CanvasGraphics editor(10, 10);
  editor.makers[9101] = [&] { return LICE_LoadPNG((folder + "strip.png").c_str()); };
  const IBitmapInfo strip = editor.AcquireBitmap(9101, "resources/img/strip.png", 2, false);
  EXPECT_EQ(strip.width, 4);
  EXPECT_EQ(strip.height, 6);
  IBitmapControl control(nullptr, 3, 4, -1, &strip, IChannelBlend::kBlendAlpha);
  // The control takes the size of one frame, not of the strip: 4 wide and 6 / 2 = 3 high, placed
  // at (3, 4).
  EXPECT_EQ(control.mArea, IRECT(3, 4, 7, 7));
  control.mNormValue = 1.0;  // the second frame, rows 3 to 5
  EXPECT_TRUE(control.Paint(&editor));
  EXPECT_EQ(editor.At(3, 4), LICE_RGBA(0, 120, 9, 255));
  // The control's last pixel is column 3 of the strip's row 5, hence 3 * 60 and 5 * 40.
  EXPECT_EQ(editor.At(6, 6), LICE_RGBA(180, 200, 9, 255));

  ASSERT_TRUE(LICE_WritePNG((folder + "snapshot.png").c_str(), editor.mCanvas, false));
  LICE_IBitmap* snapshot = LICE_LoadPNG((folder + "snapshot.png").c_str());
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->getWidth(), 10);
  EXPECT_EQ(snapshot->getBits()[6 * 10 + 6], LICE_RGBA(180, 200, 9, 255));
  // The canvas holds zero here, alpha included. Writing with the alpha argument false drops that
  // channel, so the pixel loads back opaque.
  EXPECT_EQ(snapshot->getBits()[0], LICE_RGBA(0, 0, 0, 255)) << "opaque where nothing was drawn";
  // A bitmap loaded directly belongs to the caller, unlike one obtained through AcquireBitmap.
  delete snapshot;
}

TEST(DrawBitmapTest, TheEditorMakesItsDrawingBitmapAtItsSize) {
  IGraphics editor(nullptr, 1008, 584);
  // Stopped first, so that no tick runs alongside the calls this test makes.
  editor.StopTickThread();
  EXPECT_EQ(editor.mCanvas, nullptr);
  editor.CreateDrawBitmaps();
  ASSERT_NE(editor.mCanvas, nullptr);
  EXPECT_EQ(editor.mCanvas->getWidth(), 1008);
  EXPECT_EQ(editor.mCanvas->getHeight(), 584);
  // Rows may be padded, so the span is checked as a lower bound and not for equality.
  EXPECT_GE(editor.mCanvas->getRowSpan(), 1008);
  editor.ResizeEditor(300, 200, 0);
  EXPECT_EQ(editor.mCanvas->getWidth(), 300);
  EXPECT_EQ(editor.mCanvas->getHeight(), 200);

  // Drawing before there is a drawing bitmap is harmless.
  IGraphics bare(nullptr, 10, 10);
  bare.StopTickThread();
  const IColor color(255, 1, 1, 1);
  const IRECT rect(0, 0, 5, 5);
  // With no canvas the drawing calls report success, so a caller cannot tell from the result that
  // nothing was painted.
  EXPECT_TRUE(bare.FillBox(&color, &rect, nullptr));
  EXPECT_TRUE(bare.FillRoundedBox(&color, &rect, nullptr, 2, true));
  EXPECT_TRUE(bare.StrokeLine(&color, 0, 0, 5, 5, nullptr, true));
}

}  // namespace
