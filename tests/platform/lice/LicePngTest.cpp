#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>

#include "LICE_Png.h"
#include "PngFixtures.h"
#include "support/ScratchFolder.h"

namespace {

class LicePngTest : public ::testing::Test {
 protected:
  // The scratch folder has to be declared before the path string, which is initialised from it.
  ScratchFolder scratch{"lice_png"};
  std::string folder = scratch.Path() + "/";

  static LICE_pixel At(LICE_IBitmap* bitmap, int x, int y) {
    return bitmap->getBits()[y * bitmap->getRowSpan() + x];
  }

  // The signature and a header chunk (with its checksum) claiming the given size, then the given
  // tail: enough for a reader to learn the size before it finds the data missing.
  std::string HeaderOnly(const char* name, unsigned width, unsigned height) {
    auto be32 = [](std::string& out, unsigned v) {
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
    };
    std::string chunk = "IHDR";
    be32(chunk, width);
    be32(chunk, height);
    chunk += std::string("\x08\x06\x00\x00\x00", 5);
    std::string file = "\x89PNG\r\n\x1a\n";
    be32(file, 13);
    file += chunk;
    be32(file, static_cast<unsigned>(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()),
                                           static_cast<uInt>(chunk.size()))));
    const std::string path = folder + name;
    std::ofstream(path, std::ios::binary) << file;
    return path;
  }
};

TEST_F(LicePngTest, EveryColourTypeArrivesAsAlphaRedGreenBlue) {
  struct Case {
    const char* name;
    PngFixture png;
    LICE_pixel first;
    LICE_pixel second;
  };
  PngFixture rgba;
  rgba.width = 2;
  rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  rgba.rows = {{10, 20, 30, 40, 50, 60, 70, 255}};

  PngFixture rgb16;
  rgb16.width = 2;
  rgb16.bitDepth = 16;
  // Each 16-bit sample is two bytes, high byte first, and loading keeps the high one: 0x12 0x34
  // becomes 0x12, and 0x80 0x01 becomes 0x80.
  rgb16.rows = {{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xff, 0xff, 0, 0, 0x80, 0x01}};

  PngFixture palette;
  palette.width = 2;
  palette.colorType = PNG_COLOR_TYPE_PALETTE;
  palette.bitDepth = 4;
  palette.palette = {{1, 2, 3}, {200, 100, 50}};
  // Only entry 0 gets an alpha value; palette entries beyond the end of this list count as opaque.
  palette.paletteAlpha = {0};
  palette.rows = {{0x01}};  // pixel 0 is entry 0 (transparent), pixel 1 entry 1

  PngFixture grey1;
  grey1.width = 2;
  grey1.colorType = PNG_COLOR_TYPE_GRAY;
  grey1.bitDepth = 1;
  // The top two bits of 0x80 are 1 and 0, so the one-bit samples must be stretched to 255 and 0.
  grey1.rows = {{0x80}};

  PngFixture greyKey;
  greyKey.width = 2;
  greyKey.colorType = PNG_COLOR_TYPE_GRAY;
  greyKey.hasTransparentColor = true;
  // Grey 7 is the transparent key. Its pixel keeps the colour and gets alpha 0, while the
  // neighbouring grey 8 stays opaque, so the match has to be exact.
  greyKey.transparentColor.gray = 7;
  greyKey.rows = {{7, 8}};

  PngFixture greyAlpha16;
  greyAlpha16.width = 2;
  greyAlpha16.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
  greyAlpha16.bitDepth = 16;
  // Pixel 0 is grey 0x4011 with alpha 0x8022, which loads as 0x40 and 0x80.
  greyAlpha16.rows = {{0x40, 0x11, 0x80, 0x22, 0xff, 0, 0xff, 0}};

  PngFixture interlaced;
  interlaced.width = 2;
  interlaced.interlaced = true;
  interlaced.rows = {{1, 2, 3, 4, 5, 6}};

  const Case cases[] = {
      {"rgba.png", rgba, LICE_RGBA(10, 20, 30, 40), LICE_RGBA(50, 60, 70, 255)},
      {"rgb16.png", rgb16, LICE_RGBA(0x12, 0x56, 0x9a, 255), LICE_RGBA(0xff, 0, 0x80, 255)},
      {"palette.png", palette, LICE_RGBA(1, 2, 3, 0), LICE_RGBA(200, 100, 50, 255)},
      {"grey1.png", grey1, LICE_RGBA(255, 255, 255, 255), LICE_RGBA(0, 0, 0, 255)},
      {"greykey.png", greyKey, LICE_RGBA(7, 7, 7, 0), LICE_RGBA(8, 8, 8, 255)},
      {"greyalpha16.png", greyAlpha16, LICE_RGBA(0x40, 0x40, 0x40, 0x80),
       LICE_RGBA(0xff, 0xff, 0xff, 0xff)},
      {"interlaced.png", interlaced, LICE_RGBA(1, 2, 3, 255), LICE_RGBA(4, 5, 6, 255)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.png.Write(folder + c.name)) << c.name;
    LICE_IBitmap* bitmap = LICE_LoadPNG((folder + c.name).c_str());
    ASSERT_NE(bitmap, nullptr) << c.name;
    EXPECT_EQ(bitmap->getWidth(), 2) << c.name;
    EXPECT_EQ(bitmap->getHeight(), 1) << c.name;
    EXPECT_EQ(At(bitmap, 0, 0), c.first) << c.name;
    EXPECT_EQ(At(bitmap, 1, 0), c.second) << c.name;
    delete bitmap;
  }
}

TEST_F(LicePngTest, LoadsIntoAGivenBitmap) {
  PngFixture png;
  png.width = 3;
  png.height = 2;
  png.rows = {{1, 1, 1, 2, 2, 2, 3, 3, 3}, {4, 4, 4, 5, 5, 5, 6, 6, 6}};
  ASSERT_TRUE(png.Write(folder + "given.png"));
  // The bitmap starts at the wrong size on purpose: loading has to resize it to 3 by 2 and return
  // the same pointer instead of a new bitmap.
  LICE_SysBitmap bitmap(1, 1);
  EXPECT_EQ(LICE_LoadPNG((folder + "given.png").c_str(), &bitmap), &bitmap);
  EXPECT_EQ(bitmap.getWidth(), 3);
  EXPECT_EQ(bitmap.getRowSpan(), 8);
  EXPECT_EQ(At(&bitmap, 2, 1), LICE_RGBA(6, 6, 6, 255));

  // The earlier picture must survive this failure, since the file is never opened.
  EXPECT_EQ(LICE_LoadPNG((folder + "missing.png").c_str(), &bitmap), nullptr);
  EXPECT_EQ(bitmap.getWidth(), 3) << "a file that cannot be opened leaves the bitmap";
}

TEST_F(LicePngTest, BadFilesGiveNullNeverACrash) {
  PngFixture png;
  png.width = 64;
  png.height = 64;
  png.rows.assign(64, std::vector<png_byte>(64 * 3));
  // The pattern varies along both rows and columns; the cast keeps the low 8 bits of larger sums.
  for (int y = 0; y < 64; ++y)
    for (int i = 0; i < 64 * 3; ++i) png.rows[y][i] = static_cast<png_byte>(y * 31 + i * 7);
  ASSERT_TRUE(png.Write(folder + "whole.png"));
  std::ifstream in(folder + "whole.png", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(folder + "truncated.png", std::ios::binary) << whole.substr(0, whole.size() / 2);
  std::string damaged = whole;
  // One changed byte leaves the length intact, so the damage can be noticed only while decoding or
  // checking the checksums.
  damaged[damaged.size() / 2] ^= 0x55;
  std::ofstream(folder + "damaged.png", std::ios::binary) << damaged;
  std::ofstream(folder + "text.png") << "not a picture at all";
  std::ofstream(folder + "empty.png");

  // The list covers damaged contents, paths that are no readable file, and headers alone. 16000 by
  // 16000 is 256,000,000 pixels, about a gigabyte at 4 bytes each. The 4 by 4 header is ordinary,
  // so that file fails purely because its picture data is absent.
  const std::string bad[] = {
      folder + "truncated.png",
      folder + "damaged.png",
      folder + "text.png",
      folder + "empty.png",
      folder + "absent.png",
      folder,
      HeaderOnly("wide.png", 20000, 1),
      HeaderOnly("huge.png", 16000, 16000),
      HeaderOnly("zero.png", 0, 10),
      HeaderOnly("nodata.png", 4, 4),
  };
  for (const std::string& path : bad) {
    EXPECT_EQ(LICE_LoadPNG(path.c_str()), nullptr) << path;
    // A new bitmap for every path, because the tests promise nothing about its contents after a
    // failed load.
    LICE_MemBitmap given(2, 2);
    EXPECT_EQ(LICE_LoadPNG(path.c_str(), &given), nullptr) << path;
  }
  EXPECT_EQ(LICE_LoadPNG(nullptr), nullptr);
  LICE_IBitmap* good = LICE_LoadPNG((folder + "whole.png").c_str());
  ASSERT_NE(good, nullptr);
  // Pixel (1,2) uses bytes 3, 4 and 5 of row 2, and 3 * 7, 4 * 7 and 5 * 7 give 21, 28 and 35. The
  // sums stay below 256, so nothing wraps.
  EXPECT_EQ(At(good, 1, 2), LICE_RGBA(2 * 31 + 21, 2 * 31 + 28, 2 * 31 + 35, 255));
  delete good;
}

TEST_F(LicePngTest, WrittenBitmapsReadBackTheSame) {
  LICE_SysBitmap bitmap(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      bitmap.getBits()[y * bitmap.getRowSpan() + x] = LICE_RGBA(x * 50, y * 100, 7, 30 + x);
  ASSERT_TRUE(LICE_WritePNG((folder + "alpha.png").c_str(), &bitmap, true));
  ASSERT_TRUE(LICE_WritePNG((folder + "opaque.png").c_str(), &bitmap, false));
  LICE_IBitmap* alpha = LICE_LoadPNG((folder + "alpha.png").c_str());
  LICE_IBitmap* opaque = LICE_LoadPNG((folder + "opaque.png").c_str());
  ASSERT_NE(alpha, nullptr);
  ASSERT_NE(opaque, nullptr);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const LICE_pixel p = At(&bitmap, x, y);
      EXPECT_EQ(At(alpha, x, y), p);
      // Alpha is the low byte of the pixel value, so this expects the colour unchanged and alpha
      // forced to 255.
      EXPECT_EQ(At(opaque, x, y), (p & ~0xffu) | 0xffu);
    }
  }
  delete alpha;
  delete opaque;

  // A bitmap with no size can't be written, and the writer does not create folders that are absent
  // from the path.
  LICE_MemBitmap empty;
  EXPECT_FALSE(LICE_WritePNG((folder + "empty.png").c_str(), &empty, true));
  EXPECT_FALSE(LICE_WritePNG((folder + "no/such/folder.png").c_str(), &bitmap, true));
}

}  // namespace
