#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ReplacingFile;

/** Writing an 8-bit RGB image as a PNG file. [any thread] */
class PngFile {
 public:
  /**
   * Writes width x height pixels, rows top first, three bytes (red, green, blue) per pixel and no
   * padding, to path, replacing a file there only once the new one is complete. False with *error
   * (and the file at path as it was) when the image is empty or does not hold that many bytes, or
   * the file cannot be written.
   */
  static bool WriteRgb(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgb, std::string* error);
  /**
   * The same image into an opened file, which is left for its owner to put in place (or not):
   * false with *error when the image is empty or short or the file cannot be written.
   */
  static bool WriteRgb(ReplacingFile& file, int width, int height, const std::vector<uint8_t>& rgb,
                       std::string* error);
};
