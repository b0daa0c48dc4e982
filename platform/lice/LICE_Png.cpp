/*
 * Loads PNG files into bitmaps and writes bitmaps out as PNG through libpng. Loading checks the
 * signature and size, has libpng convert the samples to the in-memory pixel layout, and decodes
 * straight into the bitmap's rows. Writing repacks one row at a time into a buffer. In both
 * directions an error after setup jumps back to the setjmp block, which frees what was acquired
 * and reports failure.
 */
#include "LICE_Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// libpng reports errors by longjmp back into the function that called it. The functions below
// therefore keep only plain pointers and integers across setjmp (volatile where they change
// after it) and release everything by hand on both paths.

namespace {

void SilentWarning(png_structp, png_const_charp) {}

// libpng requires an error handler not to return; this one lands in the setjmp block of the
// running function.
void ErrorJump(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

LICE_IBitmap* LICE_LoadPNG(const char* filename, LICE_IBitmap* bitmap) {
  if (!filename) return nullptr;
  std::FILE* file = std::fopen(filename, "rb");
  if (!file) return nullptr;
  png_byte signature[8];
  if (std::fread(signature, 1, sizeof signature, file) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    std::fclose(file);
    return nullptr;
  }
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorJump, SilentWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::fclose(file);
    return nullptr;
  }

  // These three change after setjmp, and without volatile their values would be indeterminate once
  // an error jumps back.
  LICE_IBitmap* volatile target = bitmap;
  bool volatile ownTarget = false;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    std::free(rows);
    // Only a bitmap made here is deleted. The caller's bitmap remains theirs and is emptied, so no
    // half-decoded picture is left in it.
    if (ownTarget) {
      delete target;
    } else if (target) {
      target->resize(0, 0);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return nullptr;
  }

  png_init_io(png, file);
  // The signature was already read from the file, so libpng must be told to carry on after those 8
  // bytes.
  png_set_sig_bytes(png, sizeof signature);
  // Must precede png_read_info, which then raises an error for a header with a longer side.
  png_set_user_limits(png, kLicePngMaxSide, kLicePngMaxSide);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // Both sides can be within their limit while the product is too large; the cast keeps the
  // product from wrapping in 32 bits.
  if (static_cast<long long>(width) * height > LICE_MemBitmap::kMaxPixels)
    png_error(png, "image too large");

  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (transparency) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  // Rows arrive as R, G, B, A bytes; the pixel layout wants A, R, G, B.
  if ((colorType & PNG_COLOR_MASK_ALPHA) || transparency) {
    png_set_swap_alpha(png);
  } else {
    // Puts an opaque alpha byte in front of each RGB triple, giving four bytes per pixel here as
    // well.
    png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
  }
  // Lets png_read_image run all the passes of an interlaced file.
  png_set_interlace_handling(png);
  // Has to follow the conversions requested above, so that the row size checked next is that of
  // the converted rows.
  png_read_update_info(png, info);
  // A bitmap row has room for exactly four bytes per pixel, 400 for a width of 100; longer rows
  // would overrun it.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
    png_error(png, "unexpected row layout");

  if (!target) {
    target = new (std::nothrow) LICE_MemBitmap;
    ownTarget = true;
  }
  if (!target || !target->resize(static_cast<int>(width), static_cast<int>(height)))
    png_error(png, "out of memory");
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!rows) png_error(png, "out of memory");
  // Each entry points into the bitmap itself, stepping by its row span, which may differ from its
  // width.
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = reinterpret_cast<png_bytep>(target->getBits() +
                                          static_cast<long long>(y) * target->getRowSpan());
  png_read_image(png, rows);
  // Reads on to the end of the file's chunks, so a file damaged after its pixels fails as well.
  png_read_end(png, nullptr);

  std::free(rows);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return target;
}

bool LICE_WritePNG(const char* filename, LICE_IBitmap* bitmap, bool wantAlpha) {
  if (!filename || !bitmap || !bitmap->getBits() || bitmap->getWidth() <= 0 ||
      bitmap->getHeight() <= 0)
    return false;
  const int width = bitmap->getWidth(), height = bitmap->getHeight();
  // Sized for four bytes per pixel; RGB output uses only the first three quarters. Allocated
  // before setjmp and not changed after it, so it needs no volatile.
  png_bytep row = static_cast<png_bytep>(std::malloc(static_cast<size_t>(width) * 4));
  if (!row) return false;
  std::FILE* file = std::fopen(filename, "wb");
  png_structp png =
      file ? png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorJump, SilentWarning)
           : nullptr;
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    if (file) std::fclose(file);
    std::free(row);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    // Removes the partly written file after an error.
    std::remove(filename);
    std::free(row);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               wantAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const LICE_pixel* in = bitmap->getBits() + static_cast<long long>(y) * bitmap->getRowSpan();
    png_bytep out = row;
    for (int x = 0; x < width; ++x) {
      *out++ = static_cast<png_byte>(LICE_GETR(in[x]));
      *out++ = static_cast<png_byte>(LICE_GETG(in[x]));
      *out++ = static_cast<png_byte>(LICE_GETB(in[x]));
      if (wantAlpha) *out++ = static_cast<png_byte>(LICE_GETA(in[x]));
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a full disk may show up only here; the result therefore
  // decides between success and removing the file.
  const bool closed = std::fclose(file) == 0;
  std::free(row);
  if (!closed) std::remove(filename);
  return closed;
}
