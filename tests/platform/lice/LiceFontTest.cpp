/*
 * These tests draw and measure text through LICE_CachedFont and judge it by loose bounds on the
 * ink rather than by exact glyph shapes. The fixture paints a canvas white and selects a black
 * 16-high font; a test draws, and FindInk then gives the box and number of the pixels that
 * changed. Tests call SetUp again to get a clean canvas, which also replaces the font and text
 * colour. The SwellFontTest cases use SwellFontStandIn to count live system fonts and inspect
 * creation requests.
 */
#include <gtest/gtest.h>

#include <climits>

#include "LICE_CachedFont.h"

namespace {

const LICE_pixel kWhite = LICE_RGBA(255, 255, 255, 255);

struct Ink {
  // The limits start reversed so that the first ink pixel sets all four. With no ink they keep
  // these extreme values.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // inclusive
  int pixels = 0;
  int partial = 0;  // neither the background nor full ink
};

Ink FindInk(LICE_IBitmap& bitmap) {
  Ink ink;
  for (int y = 0; y < bitmap.getHeight(); ++y) {
    for (int x = 0; x < bitmap.getWidth(); ++x) {
      const LICE_pixel p = bitmap.getBits()[y * bitmap.getRowSpan() + x];
      if (p == kWhite) continue;
      ++ink.pixels;
      // The text is black on white, so red alone serves as the grey level: 0 is full ink, anything
      // else that is not the background is a softened edge.
      if (LICE_GETR(p) != 0) ++ink.partial;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

class LiceFontTest : public ::testing::Test {
 protected:
  // Tests also call this directly to start over between drawings. Any colour set before such a
  // call is lost, as it goes back to opaque black.
  void SetUp() override {
    for (int y = 0; y < canvas.getHeight(); ++y)
      for (int x = 0; x < canvas.getWidth(); ++x)
        canvas.getBits()[y * canvas.getRowSpan() + x] = kWhite;
    HFONT system = CreateFont(16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Verdana");
    ASSERT_NE(system, nullptr);
    // The font object takes over the handle here, so a repeated SetUp deletes the previous system
    // font instead of leaking it.
    font.SetFromHFont(system, kLiceFontOwnsHFont | kLiceFontNativeText);
    font.SetTextColor(LICE_RGBA(0, 0, 0, 255));
  }

  // The rectangle starts at 0, so its right edge after measuring is the width itself. Measuring
  // needs no bitmap.
  int Width(const char* text) {
    RECT r = {0, 0, 0, 0};
    font.DrawText(nullptr, text, -1, &r, kLiceTextMeasure);
    return r.right;
  }

  LICE_SysBitmap canvas{200, 60};
  LICE_CachedFont font;
};

TEST(SwellFontTest, CreationIsRecordedAndCanBeMadeToFail) {
  SwellFontStandIn::ClearRequests();
  // The live count is shared by the whole process, so the checks compare with this starting value
  // instead of with 0.
  const int live = SwellFontStandIn::LiveFonts();
  SwellFontStandIn::FailNextCreations(1);
  EXPECT_EQ(CreateFont(12, 0, 0, 0, 700, 1, 0, 0, 0, 0, 0, 4, 0, "Verdana"), nullptr);
  HFONT font = CreateFont(12, 0, 90, 90, 700, 1, 0, 0, 0, 0, 0, 4, 0, "Verdana");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(SwellFontStandIn::LiveFonts(), live + 1);
  DeleteObject(font);
  EXPECT_EQ(SwellFontStandIn::LiveFonts(), live);
  const auto requests = SwellFontStandIn::Requests();
  // The refused creation is recorded as well, so the successful one is entry 1.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].height, 12);
  EXPECT_EQ(requests[1].escapement, 90);
  EXPECT_EQ(requests[1].weight, 700);
  EXPECT_EQ(requests[1].italic, 1);
  EXPECT_EQ(requests[1].quality, 4);
  EXPECT_EQ(requests[1].face, "Verdana");
}

TEST(SwellFontTest, TheLineHeightExceedsTheEmSize) {
  LICE_CachedFont font;
  // Without a system font the line height is 0.
  EXPECT_EQ(font.GetLineHeight(), 0);
  font.SetFromHFont(CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Verdana"), 0x600);
  EXPECT_GT(font.GetLineHeight(), 12);
  EXPECT_LT(font.GetLineHeight(), 18);
}

TEST(SwellFontTest, TheLiceFontDeletesOnlyASystemFontItOwns) {
  const int live = SwellFontStandIn::LiveFonts();
  HFONT kept = CreateFont(10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Verdana");
  {
    LICE_CachedFont font;
    font.SetFromHFont(kept, kLiceFontNativeText);
    // Replacing the first font leaves it alive, because it was set without the ownership flag.
    font.SetFromHFont(CreateFont(11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Verdana"),
                      kLiceFontOwnsHFont);
    font.SetFromHFont(CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Verdana"),
                      kLiceFontOwnsHFont);
    // The two left are the kept 10 and the current 12. Leaving the block destroys the font object
    // and with it the 12, so only the kept one remains for the explicit delete.
    EXPECT_EQ(SwellFontStandIn::LiveFonts(), live + 2) << "the owned 11 replaced and deleted";
  }
  EXPECT_EQ(SwellFontStandIn::LiveFonts(), live + 1);
  DeleteObject(kept);
  EXPECT_EQ(SwellFontStandIn::LiveFonts(), live);
}

TEST_F(LiceFontTest, MeasuringGivesTheWidthAndLineHeight) {
  // An empty rectangle away from the origin shows that measuring extends right and bottom from
  // left and top, rather than writing a bare size.
  RECT r = {10, 20, 10, 20};
  EXPECT_EQ(font.DrawText(nullptr, "100", -1, &r, kLiceTextMeasure), font.GetLineHeight());
  EXPECT_EQ(r.left, 10);
  EXPECT_GT(r.right, 10 + 12);
  EXPECT_EQ(r.bottom, 20 + font.GetLineHeight());
  EXPECT_GT(Width("1000"), Width("100"));
  EXPECT_EQ(Width(""), 0);
  RECT part = {0, 0, 0, 0};
  // A length of 3 stops before the last zero, so the result must equal the width of the shorter
  // string.
  font.DrawText(nullptr, "1000", 3, &part, kLiceTextMeasure);
  EXPECT_EQ(part.right, Width("100"));
  // Bytes that are not UTF-8 still measure and draw, one replacement each.
  EXPECT_GT(Width("\xff\xc3"), 0);
  EXPECT_GT(Width("-3.0 \xc2\xb5s"), Width("-3.0 "));
}

TEST_F(LiceFontTest, PlacesTheTextByItsFlags) {
  // The area's centre is at x = 100 and y = 30, which gives the expected positions below. Right
  // and bottom are exclusive edges.
  const RECT area = {40, 10, 160, 50};
  const int width = Width("Level");
  struct Case {
    unsigned flags;
    int expectedLeft;  // of the ink, within a few pixels of the advance box
    int expectedRight;
  };
  for (const Case c :
       {Case{0, 40, 40 + width}, Case{kLiceTextCenter, 100 - width / 2, 100 + width / 2},
        Case{kLiceTextRight, 160 - width, 160}}) {
    SetUp();
    // Each case works on its own copy, so nothing DrawText may write to the rectangle carries over
    // to the next one.
    RECT r = area;
    font.DrawText(&canvas, "Level", -1, &r, c.flags);
    const Ink ink = FindInk(canvas);
    // This must come before the position checks, as the limits mean nothing when there is no ink.
    ASSERT_GT(ink.pixels, 0);
    EXPECT_NEAR(ink.left, c.expectedLeft, 3) << c.flags;
    EXPECT_NEAR(ink.right, c.expectedRight, 3) << c.flags;
    EXPECT_GE(ink.top, 10);
    EXPECT_LT(ink.bottom, 10 + font.GetLineHeight());
  }
  SetUp();
  RECT bottom = area;
  font.DrawText(&canvas, "Level", -1, &bottom, kLiceTextBottom);
  EXPECT_GE(FindInk(canvas).top, 50 - font.GetLineHeight());
  EXPECT_LT(FindInk(canvas).bottom, 50);
  SetUp();
  RECT middle = area;
  font.DrawText(&canvas, "Level", -1, &middle, kLiceTextVCenter);
  EXPECT_GE(FindInk(canvas).top, 30 - font.GetLineHeight() / 2);
  // The extra 1 allows for an odd line height, whose half is rounded down.
  EXPECT_LT(FindInk(canvas).bottom, 30 + font.GetLineHeight() / 2 + 1);
}

TEST_F(LiceFontTest, ClipsToTheRectangleUnlessToldNotTo) {
  RECT narrow = {40, 10, 45, 50};
  font.DrawText(&canvas, "Wide text", -1, &narrow, 0);
  Ink ink = FindInk(canvas);
  EXPECT_GE(ink.left, 40);
  // The right edge of 45 is exclusive, so 44 is the last column that may hold ink.
  EXPECT_LE(ink.right, 44);
  SetUp();
  font.DrawText(&canvas, "Wide text", -1, &narrow, kLiceTextNoClip);
  EXPECT_GT(FindInk(canvas).right, 60);
  // Off the bitmap on every side: nothing to draw, nothing touched outside it.
  SetUp();
  // The centre of this rectangle is (250, 250), beyond the 200 by 60 canvas, so the text lands
  // outside it. The test only requires that the call returns normally.
  RECT off = {-500, -500, 1000, 1000};
  font.DrawText(&canvas, "Wide text", -1, &off,
                kLiceTextNoClip | kLiceTextCenter | kLiceTextVCenter);
}

TEST_F(LiceFontTest, TheColoursAlphaCountsOnlyWithItsFlag) {
  font.SetTextColor(LICE_RGBA(0, 0, 0, 128));
  RECT r = {10, 10, 190, 50};
  font.DrawText(&canvas, "H", -1, &r, 0);
  int darkest = 255;
  for (int i = 0; i < canvas.getRowSpan() * canvas.getHeight(); ++i)
    darkest = std::min(darkest, LICE_GETR(canvas.getBits()[i]));
  // Full black shows that the colour's alpha of 128 was ignored without the flag.
  EXPECT_EQ(darkest, 0);
  SetUp();
  // The colour must be set again after SetUp, which made it opaque. Black at 128/255 over white
  // then leaves 255 - 128 = 127.
  font.SetTextColor(LICE_RGBA(0, 0, 0, 128));
  font.DrawText(&canvas, "H", -1, &r, kLiceTextUseAlpha);
  darkest = 255;
  for (int i = 0; i < canvas.getRowSpan() * canvas.getHeight(); ++i)
    darkest = std::min(darkest, LICE_GETR(canvas.getBits()[i]));
  EXPECT_NEAR(darkest, 127, 1);
}

TEST_F(LiceFontTest, QualityThreeDrawsWithoutAntialiasing) {
  LICE_CachedFont mono;
  mono.SetFromHFont(CreateFont(16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 3, 0, "Verdana"), 0x600);
  RECT r = {10, 10, 190, 50};
  mono.DrawText(&canvas, "Sonar 3", -1, &r, 0);
  const Ink ink = FindInk(canvas);
  EXPECT_GT(ink.pixels, 20);
  // The plain fixture font below draws the same words with partial pixels, which proves that this
  // zero comes from the quality value and not from the text.
  EXPECT_EQ(ink.partial, 0);
  SetUp();
  font.DrawText(&canvas, "Sonar 3", -1, &r, 0);
  EXPECT_GT(FindInk(canvas).partial, 0);
}

}  // namespace
