// The PNG loader on any file: a loaded image has a size within the limits, and written back
// out and loaded again it gives the same pixels.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "LICE_Bitmap.h"
#include "LICE_Png.h"

namespace {

// The process id in the name keeps fuzzing processes running side by side from overwriting each
// other's files.
std::string ScratchPath(const char* name) {
  return "/tmp/malvoren-fuzz-png-" + std::to_string(getpid()) + "-" + name;
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  // An empty input skips fwrite, since its data pointer may be null, and still leaves an empty
  // file.
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  // The close comes first so that it also happens after a short write; its result counts because
  // buffered bytes may fail only when flushed.
  return std::fclose(file) == 0 && written;
}

bool SamePixels(LICE_IBitmap& a, LICE_IBitmap& b) {
  if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return false;
  for (int y = 0; y < a.getHeight(); ++y) {
    // Rows are compared one at a time over the width alone, as the row span may be wider and the
    // padding may differ.
    if (std::memcmp(a.getBits() + y * a.getRowSpan(), b.getBits() + y * b.getRowSpan(),
                    sizeof(LICE_pixel) * static_cast<size_t>(a.getWidth())) != 0)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string input = ScratchPath("in.png");
  static const std::string output = ScratchPath("out.png");
  FUZZ_CHECK(WriteFile(input, data, size), "cannot write %s", input.c_str());
  std::unique_ptr<LICE_IBitmap> loaded(LICE_LoadPNG(input.c_str()));
  // Removed before the checks below, because a failed one aborts and would leave the file behind.
  std::remove(input.c_str());
  if (!loaded) return 0;
  const int width = loaded->getWidth(), height = loaded->getHeight();
  FUZZ_CHECK(width > 0 && height > 0 && width <= kLicePngMaxSide && height <= kLicePngMaxSide &&
                 static_cast<long long>(width) * height <= LICE_MemBitmap::kMaxPixels,
             "loaded %d by %d", width, height);
  // Alpha is written too, since SamePixels compares whole pixels.
  FUZZ_CHECK(LICE_WritePNG(output.c_str(), loaded.get(), true), "cannot write it back");
  std::unique_ptr<LICE_IBitmap> reloaded(LICE_LoadPNG(output.c_str()));
  std::remove(output.c_str());
  FUZZ_CHECK(reloaded && SamePixels(*loaded, *reloaded), "written back it loads differently");
  return 0;
}
