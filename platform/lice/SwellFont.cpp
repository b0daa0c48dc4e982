#include "SwellFont.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "SwellFontFace.h"

namespace {

// FreeType's library object is not thread-safe, so finding, opening and closing faces take this
// lock.
// The library is made on first use and kept for the life of the process: fonts held by
// process-wide caches are freed during exit, in no order relative to other statics.
struct FontLayer {
  std::mutex mutex;
  FT_Library library = nullptr;
  bool libraryFailed = false;
  std::vector<SwellFontStandIn::Request> requests;
  int failNext = 0;
  int lineHeightOverride = -1;
  int live = 0;
};

FontLayer& Layer() {
  static FontLayer* layer = new FontLayer;  // never deleted, see above
  return *layer;
}

// Finds the font file for a family, weight and slant; false when fontconfig finds none.
bool MatchFontFile(const char* family, int weight, bool italic, char* path, size_t pathSize,
                   int* index, bool* slanted) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(family && *family ? family : "sans-serif"));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  bool found = false;
  if (FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
      FcChar8* file = nullptr;
      int slant = FC_SLANT_ROMAN;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
          std::strlen(reinterpret_cast<const char*>(file)) < pathSize) {
        std::strcpy(path, reinterpret_cast<const char*>(file));
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
        if (FcPatternGetInteger(match, FC_SLANT, 0, &slant) != FcResultMatch)
          slant = FC_SLANT_ROMAN;
        *slanted = slant != FC_SLANT_ROMAN;
        found = true;
      }
      FcPatternDestroy(match);
    }
  }
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

#if defined(MALVOREN_ADDRESS_SANITIZER)
// fontconfig loses a few hundred bytes while parsing its configuration files, once per process;
// the leak checker is told so that it reports only our own leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, int italic,
                 int underline, int strikeout, int charset, int outputPrecision, int clipPrecision,
                 int quality, int pitchAndFamily, const char* face) {
  (void)underline, (void)strikeout, (void)charset, (void)outputPrecision, (void)clipPrecision,
      (void)pitchAndFamily;
  FontLayer& layer = Layer();
  {
    std::lock_guard<std::mutex> lock(layer.mutex);
    try {
      layer.requests.push_back(
          {height, width, escapement, orientation, weight, italic, quality, face ? face : ""});
    } catch (...) {
      // Only the record is lost.
    }
    if (layer.failNext > 0) {
      --layer.failNext;
      return nullptr;
    }
  }

  HFONT font = new (std::nothrow) HFONT__;
  if (!font) return nullptr;
  bool slanted = false;
  {
    // fontconfig sets itself up lazily on first use: its lookups are serialised here too, so
    // that the first fonts made on two threads at once do not race through that set-up.
    std::lock_guard<std::mutex> lock(layer.mutex);
    char path[4096];
    int index = 0;
    if (!MatchFontFile(face, weight, italic != 0, path, sizeof path, &index, &slanted)) {
      delete font;
      return nullptr;
    }
    if (!layer.library && !layer.libraryFailed && FT_Init_FreeType(&layer.library) != 0) {
      layer.library = nullptr;
      layer.libraryFailed = true;
    }
    if (!layer.library || FT_New_Face(layer.library, path, index, &font->face) != 0) {
      delete font;
      return nullptr;
    }
  }

  const int pixels = height == 0 ? 1 : std::abs(height);
  if (FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(pixels)) != 0) {
    DeleteObject(font);
    return nullptr;
  }
  if (italic && !slanted) {
    FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
    FT_Set_Transform(font->face, &shear, nullptr);
  }
  if (quality == 3) {
    font->loadFlags = FT_LOAD_TARGET_MONO;
    font->renderMode = FT_RENDER_MODE_MONO;
  }
  const FT_Size_Metrics& metrics = font->face->size->metrics;
  font->ascent = static_cast<int>((metrics.ascender + 63) >> 6);
  font->descent = static_cast<int>((-metrics.descender + 63) >> 6);
  std::lock_guard<std::mutex> lock(layer.mutex);
  if (layer.lineHeightOverride >= 0) {
    font->ascent = layer.lineHeightOverride;
    font->descent = 0;
  }
  font->counted = true;
  ++layer.live;
  return font;
}

void DeleteObject(HFONT font) {
  if (!font) return;
  FontLayer& layer = Layer();
  std::lock_guard<std::mutex> lock(layer.mutex);
  if (font->face) FT_Done_Face(font->face);
  if (font->counted) --layer.live;
  delete font;
}

namespace SwellFontStandIn {

std::vector<Request> Requests() {
  FontLayer& layer = Layer();
  std::lock_guard<std::mutex> lock(layer.mutex);
  return layer.requests;
}

void ClearRequests() {
  FontLayer& layer = Layer();
  std::lock_guard<std::mutex> lock(layer.mutex);
  layer.requests.clear();
}

void FailNextCreations(int count) {
  FontLayer& layer = Layer();
  std::lock_guard<std::mutex> lock(layer.mutex);
  layer.failNext = count;
}

void OverrideLineHeight(int pixels) {
  FontLayer& layer = Layer();
  std::lock_guard<std::mutex> lock(layer.mutex);
  layer.lineHeightOverride = pixels;
}

int LiveFonts() {
  FontLayer& layer = Layer();
  std::lock_guard<std::mutex> lock(layer.mutex);
  return layer.live;
}

}  // namespace SwellFontStandIn
