#include "PngFile.h"

#include <png.h>

#include <cstring>

bool PngFile::WriteRgb(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgb, std::string* error) {
  if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) {
    *error = "cannot write '" + path + "': no image to write";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr)) {
    *error = "cannot write '" + path + "': " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}
