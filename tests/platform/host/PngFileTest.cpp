/*
 * Writes small RGB pictures into a scratch folder and reads them back with ReadPng, or offers
 * sizes, pixel counts and paths that must be refused with an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PngFile.h"
#include "PngReadBack.h"
#include "support/ScratchFolder.h"

namespace {

TEST(PngFileTest, WritesTheRowsTopFirst) {
  ScratchFolder folder("png_file_test");
  const std::string path = folder.Path("picture.png");
  const std::vector<uint8_t> pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255,  // top row
                                       1,   2, 3, 4, 5,   6, 7, 8, 9};   // bottom row
  std::string error;
  ASSERT_TRUE(PngFile::WriteRgb(path, 3, 2, pixels, &error)) << error;
  const Picture read = ReadPng(path);
  ASSERT_FALSE(read.rgb.empty());
  EXPECT_EQ(read.width, 3);
  EXPECT_EQ(read.height, 2);
  EXPECT_EQ(read.rgb, pixels);
}

TEST(PngFileTest, RefusesImagesThatDoNotAddUpAndPathsItCannotWrite) {
  ScratchFolder folder("png_file_test");
  std::string error;
  // Three by two pixels at three bytes each need 18 bytes, so 17 is one short.
  EXPECT_FALSE(PngFile::WriteRgb(folder.Path("short.png"), 3, 2, std::vector<uint8_t>(17), &error));
  EXPECT_NE(error.find("no image"), std::string::npos) << error;
  EXPECT_FALSE(PngFile::WriteRgb(folder.Path("empty.png"), 0, 0, {}, &error));
  // One pixel with its 3 bytes adds up, so only the path can fail here, and the error has to name
  // it.
  EXPECT_FALSE(
      PngFile::WriteRgb(folder.Path("no/such/folder.png"), 1, 1, std::vector<uint8_t>(3), &error));
  EXPECT_NE(error.find("no/such/folder.png"), std::string::npos) << error;
}

}  // namespace
