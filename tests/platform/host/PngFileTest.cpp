#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "PngFile.h"
#include "ScratchFolder.h"

namespace {

// Reads a PNG back as 8-bit RGB through libpng's own reader.
bool ReadRgb(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  rgb->resize(PNG_IMAGE_SIZE(image));
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) != 0;
}

TEST(PngFileTest, WritesTheRowsTopFirst) {
  ScratchFolder folder("png_file_test");
  const std::string path = folder.Path("picture.png");
  const std::vector<uint8_t> pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255,  // top row
                                       1,   2, 3, 4, 5,   6, 7, 8, 9};   // bottom row
  std::string error;
  ASSERT_TRUE(PngFile::WriteRgb(path, 3, 2, pixels, &error)) << error;
  int width = 0, height = 0;
  std::vector<uint8_t> read;
  ASSERT_TRUE(ReadRgb(path, &width, &height, &read));
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(read, pixels);
}

TEST(PngFileTest, RefusesImagesThatDoNotAddUpAndPathsItCannotWrite) {
  ScratchFolder folder("png_file_test");
  std::string error;
  EXPECT_FALSE(PngFile::WriteRgb(folder.Path("short.png"), 3, 2, std::vector<uint8_t>(17), &error));
  EXPECT_NE(error.find("no image"), std::string::npos) << error;
  EXPECT_FALSE(PngFile::WriteRgb(folder.Path("empty.png"), 0, 0, {}, &error));
  EXPECT_FALSE(
      PngFile::WriteRgb(folder.Path("no/such/folder.png"), 1, 1, std::vector<uint8_t>(3), &error));
  EXPECT_NE(error.find("no/such/folder.png"), std::string::npos) << error;
}

}  // namespace
