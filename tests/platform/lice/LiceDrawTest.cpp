/*
 * These tests check the drawing calls pixel by pixel on bitmaps small enough to work out by hand.
 * Each one draws into a LICE_MemBitmap or LICE_SysBitmap, then reads single pixels with At or
 * counts changed ones with CountNot. Fill resets a bitmap between steps, because a count covers
 * whatever is still on it. The last test draws between LICE_CallLog::Start and Stop and examines
 * the recorded arguments instead of pixels.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "LICE_CallLog.h"
#include "LICE_Draw.h"

namespace {

// The row step is the row span, not the width, since a bitmap may pad its rows. There is no range
// check, so x and y must lie inside the bitmap.
LICE_pixel At(LICE_IBitmap& bitmap, int x, int y) {
  return bitmap.getBits()[y * bitmap.getRowSpan() + x];
}

// Only the visible pixels are written; padding at the end of a row keeps its old value.
void Fill(LICE_IBitmap& bitmap, LICE_pixel value) {
  for (int y = 0; y < bitmap.getHeight(); ++y)
    for (int x = 0; x < bitmap.getWidth(); ++x)
      bitmap.getBits()[y * bitmap.getRowSpan() + x] = value;
}

// Each comparison adds 0 or 1, so the result is the number of pixels that differ from the
// background in any byte, alpha included.
int CountNot(LICE_IBitmap& bitmap, LICE_pixel background) {
  int count = 0;
  for (int y = 0; y < bitmap.getHeight(); ++y)
    for (int x = 0; x < bitmap.getWidth(); ++x) count += At(bitmap, x, y) != background;
  return count;
}

TEST(LiceBitmapTest, PixelBytesInMemoryAreAlphaRedGreenBlue) {
  // Four different values make any swap of channels show up. The copy to bytes tests the order in
  // memory, which the integer value alone would not reveal.
  const LICE_pixel p = LICE_RGBA(0x11, 0x22, 0x33, 0x44);
  unsigned char bytes[4];
  std::memcpy(bytes, &p, 4);
  EXPECT_EQ(bytes[0], 0x44);
  EXPECT_EQ(bytes[1], 0x11);
  EXPECT_EQ(bytes[2], 0x22);
  EXPECT_EQ(bytes[3], 0x33);
  EXPECT_EQ(LICE_RGBA(0x111, 0x122, 0x133, 0x144), p) << "only the low 8 bits count";
}

TEST(LiceBitmapTest, SysBitmapPadsItsRowsAndRefusesBadSizes) {
  LICE_SysBitmap sys(5, 3);
  EXPECT_EQ(sys.getWidth(), 5);
  EXPECT_EQ(sys.getHeight(), 3);
  // A row of 5 pixels takes 8 here, while the memory bitmap below keeps exactly 5, so code that
  // assumes span equals width works on one and fails on the other.
  EXPECT_EQ(sys.getRowSpan(), 8);
  EXPECT_EQ(At(sys, 4, 2), 0u);
  LICE_MemBitmap mem(5, 3);
  EXPECT_EQ(mem.getRowSpan(), 5);
  // A refused resize does not keep the old 5 by 3 picture: the size falls to 0 and the bits
  // pointer becomes null.
  EXPECT_FALSE(mem.resize(-1, 4));
  EXPECT_EQ(mem.getWidth(), 0);
  EXPECT_EQ(mem.getBits(), nullptr);
  // 100000 * 100000 is 10,000,000,000 pixels, more than a 32-bit int can hold, so the size has to
  // be refused rather than wrapped to a small one.
  EXPECT_FALSE(mem.resize(100000, 100000));
  EXPECT_EQ(mem.getHeight(), 0);
}

TEST(LiceBlendTest, ModesCombineAsDocumented) {
  struct Case {
    const char* what;
    LICE_pixel dest;
    LICE_pixel src;
    float opacity;
    int mode;
    LICE_pixel expected;
  };
  const LICE_pixel grey = LICE_RGBA(100, 100, 100, 255);
  // Worked numbers: half opacity takes red from 100 towards 200, giving 150. A quarter of alpha
  // 255 is 63.75, stored as 64. In the weighed add, alpha 51 is 51/255 = 0.2, so 100 gains 20.
  // Dodge with 128 doubles 100 to 200, clamps 200 at 255, and leaves 0 at 0 even under a source of
  // 255.
  const Case cases[] = {
      {"copy replaces, alpha byte included", grey, LICE_RGBA(10, 20, 30, 40), 1.0f, kLiceModeCopy,
       LICE_RGBA(10, 20, 30, 40)},
      {"copy at half opacity", grey, LICE_RGBA(200, 0, 100, 255), 0.5f, kLiceModeCopy,
       LICE_RGBA(150, 50, 100, 255)},
      {"copy with alpha: opaque source replaces", grey, LICE_RGBA(10, 20, 30, 255), 1.0f,
       kLiceModeCopy | kLiceUseAlpha, LICE_RGBA(10, 20, 30, 255)},
      {"copy with alpha: transparent source leaves", grey, LICE_RGBA(10, 20, 30, 0), 1.0f,
       kLiceModeCopy | kLiceUseAlpha, grey},
      {"copy with alpha at a quarter opacity", LICE_RGBA(0, 0, 0, 0), LICE_RGBA(200, 200, 200, 255),
       0.25f, kLiceModeCopy | kLiceUseAlpha, LICE_RGBA(50, 50, 50, 64)},
      {"add clamps", grey, LICE_RGBA(200, 50, 0, 255), 1.0f, kLiceModeAdd | kLiceUseAlpha,
       LICE_RGBA(255, 150, 100, 255)},
      {"add weighs by alpha", grey, LICE_RGBA(100, 100, 100, 51), 1.0f,
       kLiceModeAdd | kLiceUseAlpha, LICE_RGBA(120, 120, 120, 255)},
      {"dodge brightens", LICE_RGBA(100, 0, 200, 255), LICE_RGBA(128, 255, 128, 255), 1.0f,
       kLiceModeDodge | kLiceUseAlpha, LICE_RGBA(200, 0, 255, 255)},
      {"opacity 0 draws nothing", grey, LICE_RGBA(0, 0, 0, 255), 0.0f, kLiceModeCopy, grey},
  };
  for (const Case& c : cases) {
    LICE_MemBitmap bitmap(1, 1);
    Fill(bitmap, c.dest);
    // A one-pixel rectangle runs the blend exactly once, so the result depends only on the
    // destination, source, opacity and mode of the case.
    LICE_FillRect(&bitmap, 0, 0, 1, 1, c.src, c.opacity, c.mode);
    EXPECT_EQ(At(bitmap, 0, 0), c.expected) << c.what;
  }
}

TEST(LiceBlitTest, ClipsToBothBitmapsAndShiftsTheSource) {
  LICE_MemBitmap src(4, 4);
  // Red holds the column and green the row, so every copied pixel tells which source position it
  // came from.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.getBits()[y * 4 + x] = LICE_RGBA(x, y, 0, 255);
  LICE_SysBitmap dest(3, 3);

  // Cutting off the part left of and above the destination must move the source start too:
  // destination (0,0) reads source (1,2). Destination row 2 would need source row 4, which does
  // not exist.
  LICE_Blit(&dest, &src, -1, -2, 0, 0, 4, 4, 1.0f, kLiceModeCopy);
  EXPECT_EQ(At(dest, 0, 0), LICE_RGBA(1, 2, 0, 255));
  EXPECT_EQ(At(dest, 2, 1), LICE_RGBA(3, 3, 0, 255));
  EXPECT_EQ(At(dest, 0, 2), 0u) << "no source row left for it";

  Fill(dest, 0);
  // A negative source column shifts the other way. Destination column 0 would read source column
  // -1 and stays empty; columns 1 and 2 with source rows 2 and 3 give the 4 pixels counted below.
  LICE_Blit(&dest, &src, 0, 0, -1, 2, 10, 10, 1.0f, kLiceModeCopy);
  EXPECT_EQ(At(dest, 0, 0), 0u);
  EXPECT_EQ(At(dest, 1, 0), LICE_RGBA(0, 2, 0, 255));
  EXPECT_EQ(At(dest, 2, 1), LICE_RGBA(1, 3, 0, 255));
  EXPECT_EQ(CountNot(dest, 0), 4);

  Fill(dest, 0);
  // None of these calls may draw: a null source, a start just past the right edge, a zero width, a
  // null destination, and extreme positions. In the last one 2000000000 + 2000000000 does not fit
  // a 32-bit int, so clipping has to cope with sums beyond that range.
  LICE_Blit(&dest, nullptr, 0, 0, 0, 0, 3, 3, 1.0f, kLiceModeCopy);
  LICE_Blit(&dest, &src, 3, 0, 0, 0, 3, 3, 1.0f, kLiceModeCopy);
  LICE_Blit(&dest, &src, 0, 0, 0, 0, 0, 3, 1.0f, kLiceModeCopy);
  LICE_Blit(nullptr, &src, 0, 0, 0, 0, 3, 3, 1.0f, kLiceModeCopy);
  LICE_Blit(&dest, &src, -2000000000, -2000000000, 2000000000, 2000000000, 2000000000, 2000000000,
            1.0f, kLiceModeCopy);
  EXPECT_EQ(CountNot(dest, 0), 0);
}

TEST(LiceShapeTest, LinesIncludeBothEndsAndAreClippedCheaply) {
  LICE_MemBitmap bitmap(8, 8);
  const LICE_pixel white = LICE_RGBA(255, 255, 255, 255);
  // Columns 1 to 4 with both ends drawn make 4 pixels; leaving out the end point would give 3.
  LICE_Line(&bitmap, 1, 1, 4, 4, white, 1.0f, kLiceModeCopy, false);
  EXPECT_EQ(CountNot(bitmap, 0), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(At(bitmap, i, i), white);

  Fill(bitmap, 0);
  // Ends two billion pixels away still walk only the bitmap's width.
  LICE_Line(&bitmap, -2000000000, 3, 2000000000, 3, white, 1.0f, kLiceModeCopy, true);
  EXPECT_EQ(CountNot(bitmap, 0), 8);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(At(bitmap, x, 3), white);

  // Antialiased, half-way between two rows: both get half the ink.
  Fill(bitmap, 0);
  // At x = 1 the line is at y = 0.5, so rows 0 and 1 each get half of 255, rounded to 128. The end
  // points fall exactly on a row and stay fully white.
  LICE_Line(&bitmap, 0, 0, 2, 1, white, 1.0f, kLiceModeCopy, true);
  EXPECT_EQ(At(bitmap, 0, 0), white);
  EXPECT_EQ(LICE_GETR(At(bitmap, 1, 0)), 128);
  EXPECT_EQ(LICE_GETR(At(bitmap, 1, 1)), 128);
  EXPECT_EQ(At(bitmap, 2, 1), white);
}

TEST(LiceShapeTest, RectanglesAndCirclesFillWhatTheyCover) {
  LICE_MemBitmap bitmap(10, 10);
  const LICE_pixel red = LICE_RGBA(255, 0, 0, 255);
  LICE_FillRect(&bitmap, -3, 8, 5, 10, red, 1.0f, kLiceModeCopy);
  EXPECT_EQ(CountNot(bitmap, 0), 4);  // x 0..1, y 8..9
  // A zero width and a negative height draw nothing. The bitmap is not cleared first, so the count
  // must still be the 4 from the clipped rectangle.
  LICE_FillRect(&bitmap, 2, 2, 0, 5, red, 1.0f, kLiceModeCopy);
  LICE_FillRect(&bitmap, 2, 2, 5, -1, red, 1.0f, kLiceModeCopy);
  EXPECT_EQ(CountNot(bitmap, 0), 4);

  Fill(bitmap, 0);
  // Radius 0 still marks the centre pixel.
  LICE_FillCircle(&bitmap, 5, 5, 0, red, 1.0f, kLiceModeCopy, false);
  EXPECT_EQ(CountNot(bitmap, 0), 1);
  EXPECT_EQ(At(bitmap, 5, 5), red);

  Fill(bitmap, 0);
  // A pixel is covered when dx*dx + dy*dy is at most 4. The rows then hold 1, 3, 5, 3 and 1
  // pixels, 13 in all; (7,6) is out because 4 + 1 = 5.
  LICE_FillCircle(&bitmap, 5, 5, 2, red, 1.0f, kLiceModeCopy, false);
  EXPECT_EQ(CountNot(bitmap, 0), 13);
  EXPECT_EQ(At(bitmap, 7, 5), red);
  EXPECT_EQ(At(bitmap, 7, 6), 0u);

  Fill(bitmap, 0);
  LICE_FillCircle(&bitmap, 5, 5, 2, red, 1.0f, kLiceModeCopy, true);
  EXPECT_EQ(At(bitmap, 5, 5), red);
  EXPECT_EQ(LICE_GETR(At(bitmap, 7, 5)), 128) << "the rim is half covered";
  EXPECT_EQ(At(bitmap, 8, 5), 0u);

  Fill(bitmap, 0);
  // The centre is far left of the bitmap, yet the rim reaches x = -1000 + 1003 = 3, so a circle
  // can't be skipped just because its centre is outside.
  LICE_FillCircle(&bitmap, -1000, 5, 1003, red, 1.0f, kLiceModeCopy, false);
  EXPECT_EQ(At(bitmap, 0, 5), red);
  EXPECT_EQ(At(bitmap, 3, 5), red);
  EXPECT_EQ(At(bitmap, 4, 5), 0u);
}

TEST(LiceCallLogTest, RecordsArgumentsOnlyWhileOn) {
  LICE_MemBitmap bitmap(2, 2);
  // This call comes before Start and the one after Stop comes too late, so only the two in between
  // may appear in the log.
  LICE_FillRect(&bitmap, 0, 0, 1, 1, 7, 1.0f, 0);
  LICE_CallLog::Start();
  LICE_FillRect(&bitmap, 1, 2, 3, 4, 5, 0.5f, kLiceModeAdd | kLiceUseAlpha);
  // Logging does not depend on drawing: the call is recorded although there is no bitmap to draw
  // on.
  LICE_FillCircle(nullptr, 1.5f, 2.5f, 3.0f, 9, 1.0f, 0, true);
  const auto calls = LICE_CallLog::Stop();
  LICE_FillRect(&bitmap, 0, 0, 1, 1, 7, 1.0f, 0);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, LICE_CallLog::kFillRect);
  EXPECT_EQ(calls[0].ints[3], 4);
  EXPECT_EQ(calls[0].mode, 0x10001);
  EXPECT_EQ(calls[0].opacity, 0.5f);
  EXPECT_EQ(calls[1].kind, LICE_CallLog::kFillCircle);
  EXPECT_EQ(calls[1].floats[2], 3.0f);
  EXPECT_TRUE(calls[1].antialias);
  // A second Stop without a new Start returns an empty list, so the calls are handed over just
  // once.
  EXPECT_TRUE(LICE_CallLog::Stop().empty());
}

}  // namespace
