#include "PngFile.h"

#include <png.h>

#include <cstring>

#include "ReplacingFile.h"

namespace {

// The image encoded as a PNG file in memory (a picture is small); path is for messages.
bool Encode(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
            std::vector<uint8_t>* bytes, std::string* error) {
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
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), width * 3, nullptr)) {
    *error = "cannot write '" + path + "': " + image.message;
    png_image_free(&image);
    return false;
  }
  bytes->resize(size);
  if (!png_image_write_to_memory(&image, bytes->data(), &size, 0, rgb.data(), width * 3, nullptr)) {
    *error = "cannot write '" + path + "': " + image.message;
    png_image_free(&image);
    return false;
  }
  bytes->resize(size);
  return true;
}

}  // namespace

bool PngFile::WriteRgb(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgb, std::string* error) {
  // Encoded first, so the file is replaced only by a whole one.
  std::vector<uint8_t> bytes;
  return Encode(path, width, height, rgb, &bytes, error) &&
         ReplaceFileWith(path, bytes.data(), bytes.size(), error);
}

bool PngFile::WriteRgb(ReplacingFile& file, int width, int height, const std::vector<uint8_t>& rgb,
                       std::string* error) {
  std::vector<uint8_t> bytes;
  return Encode(file.Target(), width, height, rgb, &bytes, error) &&
         file.Write(bytes.data(), bytes.size(), error);
}
