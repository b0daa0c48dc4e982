// Draws the editor's thirteen bitmaps and writes them as PNG files into a folder:
//
//   make_bitmaps <output folder>
//
// The pictures are plain vector shapes (circles, arcs, rounded boxes, lines) and FreeType text,
// antialiased through signed distances, composited in premultiplied RGBA floats and stored as
// 8-bit RGBA. The output is deterministic for a given font, so the checked-in PNGs are simply the
// output of this program; run it again after changing the artwork and commit the result.
//
// The editor's layout fixes where the bitmaps go; the sizes chosen here follow it:
// - the background covers the whole 1008 x 584 editor and carries every label, the light value
//   strips behind the knobs' black value text and the units under them;
// - knob frames fit the part of each knob's area above its 20-pixel value strip, and a frame is
//   as wide as that area, since the frame sits at the area's top-left corner while the value text
//   is centred across the whole area;
// - the on/off button is 28 pixels wide, so three of them fit the 96-pixel automation group with
//   gaps of 6 pixels;
// - the scope plane (756 x 336 at (142, 217)) gives a plot 716 pixels wide, that is 716 history
//   points of 100 ms; it is drawn over the curves, so it is transparent but for a hairline edge.
//   The back plate under it and the bezel over it are 800 x 370 at (120, 200); the bezel is
//   transparent over the whole scope plane, where the scope's labels go.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

// ---- Colours and the canvas ----

struct Color {
  float r, g, b, a;  // straight (not premultiplied), 0..1
};

constexpr Color Hex(unsigned rgb, float alpha = 1.0f) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
          static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
          alpha};
}

Color Mix(Color from, Color to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

Color WithAlpha(Color color, float alpha) { return {color.r, color.g, color.b, alpha}; }

/** Premultiplied RGBA floats, rows top first. */
class Canvas {
 public:
  Canvas(int width, int height)
      : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * height * 4, 0.0f) {}

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  /** Source-over of color at the given coverage (0..1). */
  void Blend(int x, int y, Color color, float coverage) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    const float alpha = color.a * std::clamp(coverage, 0.0f, 1.0f);
    if (alpha <= 0.0f) return;
    float* px = &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4];
    const float keep = 1.0f - alpha;
    px[0] = color.r * alpha + px[0] * keep;
    px[1] = color.g * alpha + px[1] * keep;
    px[2] = color.b * alpha + px[2] * keep;
    px[3] = alpha + px[3] * keep;
  }

  /** Writes an 8-bit RGBA PNG; false (with a message) when the file cannot be written. */
  bool WritePng(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
      std::fprintf(stderr, "make_bitmaps: cannot create %s\n", path.c_str());
      return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<size_t>(mWidth) * 4);
    if (!info || setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(file);
      std::fprintf(stderr, "make_bitmaps: cannot write %s\n", path.c_str());
      return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(mWidth), static_cast<png_uint_32>(mHeight), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < mHeight; ++y) {
      for (int x = 0; x < mWidth; ++x) {
        const float* px = &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4];
        const float alpha = px[3];
        for (int c = 0; c < 3; ++c) {
          const float straight = alpha > 0.0f ? px[c] / alpha : 0.0f;
          row[static_cast<size_t>(x) * 4 + c] = ToByte(straight);
        }
        row[static_cast<size_t>(x) * 4 + 3] = ToByte(alpha);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) {
      std::fprintf(stderr, "make_bitmaps: cannot write %s\n", path.c_str());
      return false;
    }
    return true;
  }

 private:
  static png_byte ToByte(float value) {
    return static_cast<png_byte>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
  }

  int mWidth;
  int mHeight;
  std::vector<float> mPixels;
};

// ---- Shapes as signed distances (negative inside, in pixels) ----

struct Vec {
  float x, y;
};

using Distance = std::function<float(float x, float y)>;
using Paint = std::function<Color(float x, float y)>;

Paint Solid(Color color) {
  return [color](float, float) { return color; };
}

/** Vertical gradient from top (at y0) to bottom (at y1). */
Paint Vertical(Color top, Color bottom, float y0, float y1) {
  return [=](float, float y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}

struct Box {
  float left, top, right, bottom;
};

Distance CircleAt(Vec centre, float radius) {
  return [=](float x, float y) { return std::hypot(x - centre.x, y - centre.y) - radius; };
}

Distance RoundedBox(Box box, float radius) {
  return [=](float x, float y) {
    const float cx = (box.left + box.right) * 0.5f, cy = (box.top + box.bottom) * 0.5f;
    const float hx = (box.right - box.left) * 0.5f - radius;
    const float hy = (box.bottom - box.top) * 0.5f - radius;
    const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
           radius;
  };
}

/** A line from a to b with round ends, halfWidth either side. */
Distance Capsule(Vec a, Vec b, float halfWidth) {
  return [=](float x, float y) {
    const float px = x - a.x, py = y - a.y, bx = b.x - a.x, by = b.y - a.y;
    const float length2 = bx * bx + by * by;
    const float t = length2 > 0.0f ? std::clamp((px * bx + py * by) / length2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - bx * t, py - by * t) - halfWidth;
  };
}

/** Angles in degrees, 0 pointing up and growing clockwise (the way a knob turns). */
Vec OnCircle(Vec centre, float radius, float degrees) {
  const float rad = degrees * std::numbers::pi_v<float> / 180.0f;
  return {centre.x + radius * std::sin(rad), centre.y - radius * std::cos(rad)};
}

/** An arc of the given radius from angle a0 to a1 (a0 <= a1), with round ends. */
Distance Arc(Vec centre, float radius, float a0, float a1, float halfWidth) {
  const Vec end0 = OnCircle(centre, radius, a0), end1 = OnCircle(centre, radius, a1);
  return [=](float x, float y) {
    float angle = std::atan2(x - centre.x, -(y - centre.y)) * 180.0f / std::numbers::pi_v<float>;
    // Bring the angle into [a0, a0 + 360) to test whether it lies on the arc.
    while (angle < a0) angle += 360.0f;
    while (angle >= a0 + 360.0f) angle -= 360.0f;
    if (angle <= a1) return std::fabs(std::hypot(x - centre.x, y - centre.y) - radius) - halfWidth;
    return std::min(std::hypot(x - end0.x, y - end0.y), std::hypot(x - end1.x, y - end1.y)) -
           halfWidth;
  };
}

/** A convex polygon given clockwise (on screen); good enough near the edges for antialiasing. */
Distance Convex(std::vector<Vec> points) {
  return [points](float x, float y) {
    float distance = -1e9f;
    for (size_t i = 0; i < points.size(); ++i) {
      const Vec a = points[i], b = points[(i + 1) % points.size()];
      const float ex = b.x - a.x, ey = b.y - a.y, length = std::hypot(ex, ey);
      // Outward normal of an edge of a polygon that runs clockwise on a y-down screen.
      const float nx = ey / length, ny = -ex / length;
      distance = std::max(distance, (x - a.x) * nx + (y - a.y) * ny);
    }
    return distance;
  };
}

Distance Subtract(Distance shape, Distance hole) {
  return [=](float x, float y) { return std::max(shape(x, y), -hole(x, y)); };
}

/**
 * Fills a shape whose distance is computed at pixel centres, offset by (ox, oy) (where a frame of
 * a strip starts) and limited to the given clip box in canvas pixels. feather widens the edge:
 * 1 is a crisp antialiased edge, more gives soft shadows and glows.
 */
void Fill(Canvas& canvas, const Distance& shape, const Paint& paint, Box clip, float ox = 0.0f,
          float oy = 0.0f, float feather = 1.0f) {
  const int x0 = std::max(0, static_cast<int>(std::floor(clip.left)));
  const int y0 = std::max(0, static_cast<int>(std::floor(clip.top)));
  const int x1 = std::min(canvas.Width(), static_cast<int>(std::ceil(clip.right)));
  const int y1 = std::min(canvas.Height(), static_cast<int>(std::ceil(clip.bottom)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float lx = static_cast<float>(x) + 0.5f - ox, ly = static_cast<float>(y) + 0.5f - oy;
      const float coverage = std::clamp(0.5f - shape(lx, ly) / feather, 0.0f, 1.0f);
      if (coverage > 0.0f) canvas.Blend(x, y, paint(lx, ly), coverage);
    }
  }
}

// ---- Text ----

enum class Align { kLeft, kCenter };

/** One FreeType face, found through fontconfig by family and style. */
class Font {
 public:
  Font(FT_Library library, const char* pattern) {
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!wanted) return;
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      if (FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &mFace) != 0)
        mFace = nullptr;
      else
        mFile = reinterpret_cast<const char*>(file);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(wanted);
  }
  ~Font() {
    if (mFace) FT_Done_Face(mFace);
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool Ok() const { return mFace != nullptr; }
  const std::string& File() const { return mFile; }

  /** Width in pixels of text at size px with tracking px between letters. */
  float Measure(const std::string& text, float size, float tracking) {
    float width = 0.0f;
    FT_Set_Char_Size(mFace, 0, static_cast<FT_F26Dot6>(size * 64.0f), 72, 72);
    for (size_t i = 0; i < text.size(); ++i) {
      if (FT_Load_Char(mFace, static_cast<unsigned char>(text[i]), FT_LOAD_DEFAULT) != 0) continue;
      width += static_cast<float>(mFace->glyph->advance.x) / 64.0f;
      if (i + 1 < text.size()) width += tracking;
    }
    return width;
  }

  /** Draws text with its baseline at y, starting at x or centred on x. */
  void Draw(Canvas& canvas, const std::string& text, float x, float y, float size, Color color,
            Align align = Align::kCenter, float tracking = 0.0f) {
    float pen = align == Align::kCenter ? x - Measure(text, size, tracking) * 0.5f : x;
    FT_Set_Char_Size(mFace, 0, static_cast<FT_F26Dot6>(size * 64.0f), 72, 72);
    for (unsigned char ch : text) {
      // Whole-pixel pen positions keep the small capitals crisp.
      FT_Vector offset{static_cast<FT_Pos>((pen - std::floor(pen)) * 64.0f), 0};
      FT_Set_Transform(mFace, nullptr, &offset);
      if (FT_Load_Char(mFace, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
      const FT_GlyphSlot glyph = mFace->glyph;
      const int left = static_cast<int>(std::floor(pen)) + glyph->bitmap_left;
      const int top = static_cast<int>(std::lround(y)) - glyph->bitmap_top;
      for (unsigned row = 0; row < glyph->bitmap.rows; ++row) {
        for (unsigned col = 0; col < glyph->bitmap.width; ++col) {
          const unsigned char value = glyph->bitmap.buffer[row * glyph->bitmap.pitch + col];
          if (value)
            canvas.Blend(left + static_cast<int>(col), top + static_cast<int>(row), color,
                         static_cast<float>(value) / 255.0f);
        }
      }
      pen += static_cast<float>(glyph->advance.x) / 64.0f + tracking;
    }
    FT_Set_Transform(mFace, nullptr, nullptr);
  }

  /** The largest size up to size at which text fits width. */
  float FitSize(const std::string& text, float size, float width, float tracking) {
    while (size > 5.0f && Measure(text, size, tracking) > width) size -= 0.25f;
    return size;
  }

 private:
  FT_Face mFace = nullptr;
  std::string mFile;
};

struct Fonts {
  Font* bold;
  Font* condensed;
};

// ---- Palette ----

const Color kPanelTop = Hex(0x2c3037);
const Color kPanelBottom = Hex(0x1b1d22);
const Color kHeaderTop = Hex(0x24272d);
const Color kHeaderBottom = Hex(0x1f2227);
const Color kGroove = Hex(0x121417);
const Color kLabel = Hex(0xc9ced6);
const Color kDimLabel = Hex(0x7f8893);
const Color kTitle = Hex(0xece6da);
const Color kAmber = Hex(0xf0a53a);
const Color kCyan = Hex(0x4cc3e6);
const Color kGreen = Hex(0x7ed491);
const Color kSteel = Hex(0x9dbbdb);
// The scope's curve colours, for the swatches beside their switches.
const Color kCurveRed = Hex(0xff7f7f);
const Color kCurveBlue = Hex(0x7f7fff);
const Color kCurveGreen = Hex(0x7fff7f);
const Color kCurveYellow = Hex(0xffff7f);

// ---- Knobs ----

struct KnobStyle {
  int width, height;  // one frame
  Vec centre;
  float bodyRadius;
  float arcRadius;
  float arcHalfWidth;
  Color accent;
  bool bipolar;  // the lit arc starts at the top (the range's middle) instead of its start
};

constexpr float kKnobSweepStart = -135.0f;
constexpr float kKnobSweepEnd = 135.0f;

void DrawKnobFrame(Canvas& canvas, const KnobStyle& style, float oy, float t) {
  const Box clip{0.0f, oy, static_cast<float>(style.width), oy + static_cast<float>(style.height)};
  const Vec c = style.centre;
  const float angle = kKnobSweepStart + (kKnobSweepEnd - kKnobSweepStart) * t;

  // Scale: a dark groove over the whole sweep, lit from the start (or the middle) to the value.
  Fill(canvas, Arc(c, style.arcRadius, kKnobSweepStart, kKnobSweepEnd, style.arcHalfWidth + 0.6f),
       Solid(kGroove), clip, 0.0f, oy);
  const float litFrom = style.bipolar ? 0.0f : kKnobSweepStart;
  const float a0 = std::min(litFrom, angle), a1 = std::max(litFrom, angle);
  if (a1 - a0 > 0.5f) {
    Fill(canvas, Arc(c, style.arcRadius, a0, a1, style.arcHalfWidth + 1.5f),
         Solid(WithAlpha(style.accent, 0.18f)), clip, 0.0f, oy, 2.0f);
    Fill(canvas, Arc(c, style.arcRadius, a0, a1, style.arcHalfWidth), Solid(style.accent), clip,
         0.0f, oy);
  } else {
    Fill(canvas, CircleAt(OnCircle(c, style.arcRadius, angle), style.arcHalfWidth),
         Solid(style.accent), clip, 0.0f, oy);
  }

  // Body: a soft shadow, a dark rim and a brushed face lit from above.
  const float r = style.bodyRadius;
  Fill(canvas, CircleAt({c.x, c.y + 1.5f}, r + 0.5f), Solid(Hex(0x000000, 0.65f)), clip, 0.0f, oy,
       3.0f);
  Fill(canvas, CircleAt(c, r), Vertical(Hex(0x6a717b), Hex(0x1f2227), c.y - r, c.y + r), clip, 0.0f,
       oy);
  Fill(canvas, CircleAt(c, r - 2.0f),
       Vertical(Hex(0x4b515a), Hex(0x32363d), c.y - r + 2.0f, c.y + r - 2.0f), clip, 0.0f, oy);

  // Pointer from near the centre to near the rim.
  const Vec inner = OnCircle(c, r * 0.30f, angle), outer = OnCircle(c, r * 0.86f, angle);
  Fill(canvas, Capsule(inner, outer, 1.35f), Solid(Hex(0xf4f4f2)), clip, 0.0f, oy);
}

bool WriteKnobStrip(const std::string& path, const KnobStyle& style, int frames) {
  Canvas canvas(style.width, style.height * frames);
  for (int frame = 0; frame < frames; ++frame) {
    const float t = static_cast<float>(frame) / static_cast<float>(frames - 1);
    DrawKnobFrame(canvas, style, static_cast<float>(frame * style.height), t);
  }
  return canvas.WritePng(path);
}

// ---- Buttons ----

constexpr int kButtonWidth = 28;
constexpr int kButtonHeight = 20;

/** The raised body shared by the on/off button and the clear button. */
void DrawButtonBody(Canvas& canvas, float oy) {
  const Box clip{0.0f, oy, static_cast<float>(kButtonWidth), oy + kButtonHeight};
  const Box body{1.0f, 1.0f, kButtonWidth - 1.0f, kButtonHeight - 1.5f};
  Fill(canvas, RoundedBox({body.left, body.top + 1.0f, body.right, body.bottom + 1.0f}, 4.0f),
       Solid(Hex(0x000000, 0.6f)), clip, 0.0f, oy, 2.0f);
  Fill(canvas, RoundedBox(body, 4.0f), Solid(Hex(0x101215)), clip, 0.0f, oy);
  Fill(canvas,
       RoundedBox({body.left + 1.0f, body.top + 1.0f, body.right - 1.0f, body.bottom - 1.0f}, 3.0f),
       Vertical(Hex(0x5a6069), Hex(0x30343a), body.top, body.bottom), clip, 0.0f, oy);
}

bool WriteOnOffButton(const std::string& path) {
  Canvas canvas(kButtonWidth, kButtonHeight * 2);
  const Box led{8.0f, 8.0f, 20.0f, 11.5f};
  for (int frame = 0; frame < 2; ++frame) {
    const float oy = static_cast<float>(frame * kButtonHeight);
    const Box clip{0.0f, oy, static_cast<float>(kButtonWidth), oy + kButtonHeight};
    DrawButtonBody(canvas, oy);
    if (frame == 0) {  // off
      Fill(canvas, RoundedBox(led, 1.75f), Solid(Hex(0x24211c)), clip, 0.0f, oy);
    } else {  // on
      Fill(canvas,
           RoundedBox({led.left - 1.5f, led.top - 1.5f, led.right + 1.5f, led.bottom + 1.5f}, 3.0f),
           Solid(WithAlpha(kAmber, 0.45f)), clip, 0.0f, oy, 3.0f);
      Fill(canvas, RoundedBox(led, 1.75f),
           Vertical(Hex(0xffe6a8), Hex(0xffa630), led.top, led.bottom), clip, 0.0f, oy);
    }
  }
  return canvas.WritePng(path);
}

/** One frame: the clear button, a circular arrow on the raised body. */
bool WriteClearButton(const std::string& path) {
  Canvas canvas(kButtonWidth, kButtonHeight);
  const Box clip{0.0f, 0.0f, static_cast<float>(kButtonWidth), kButtonHeight};
  DrawButtonBody(canvas, 0.0f);
  const Vec c{kButtonWidth * 0.5f, 9.5f};
  const Color icon = Hex(0xdfe3e8);
  Fill(canvas, Arc(c, 4.5f, 60.0f, 330.0f, 0.9f), Solid(icon), clip);
  // Arrowhead at the arc's start, pointing along the turn (clockwise).
  const Vec tip = OnCircle(c, 4.5f, 60.0f);
  Fill(canvas,
       Convex({{tip.x - 2.6f, tip.y - 2.4f},
               {tip.x + 2.2f, tip.y + 0.6f},
               {tip.x - 1.6f, tip.y + 2.6f}}),
       Solid(icon), clip);
  return canvas.WritePng(path);
}

// ---- The mode display: one frame per detector mode ----

constexpr int kModeWidth = 66;
constexpr int kModeHeight = 26;

bool WriteModeDisplay(const std::string& path, Fonts fonts) {
  const char* names[3] = {"INTERNAL", "SIDECHAIN 1", "SIDECHAIN 2"};
  Canvas canvas(kModeWidth, kModeHeight * 3);
  for (int frame = 0; frame < 3; ++frame) {
    const float oy = static_cast<float>(frame * kModeHeight);
    const Box clip{0.0f, oy, static_cast<float>(kModeWidth), oy + kModeHeight};
    Fill(canvas, RoundedBox({0.5f, 0.5f, kModeWidth - 0.5f, kModeHeight - 0.5f}, 4.0f),
         Solid(Hex(0x0c0d0f)), clip, 0.0f, oy);
    Fill(canvas, RoundedBox({1.5f, 1.5f, kModeWidth - 1.5f, kModeHeight - 1.5f}, 3.0f),
         Vertical(Hex(0x1d2024), Hex(0x15171a), 1.5f, kModeHeight - 1.5f), clip, 0.0f, oy);
    // The menu's arrow.
    const float ax = kModeWidth - 9.0f, ay = oy + kModeHeight * 0.5f;
    Fill(canvas, Convex({{ax - 3.5f, ay - 2.0f}, {ax + 3.5f, ay - 2.0f}, {ax, ay + 2.5f}}),
         Solid(Hex(0x8a929c)), clip);
    const float size = fonts.condensed->FitSize(names[frame], 9.0f, kModeWidth - 20.0f, 0.3f);
    fonts.condensed->Draw(canvas, names[frame], (kModeWidth - 14.0f) * 0.5f + 2.0f,
                          oy + kModeHeight * 0.5f + size * 0.36f, size, kAmber, Align::kCenter,
                          0.3f);
  }
  return canvas.WritePng(path);
}

// ---- The scope's three plates ----

constexpr int kPlateWidth = 800;
constexpr int kPlateHeight = 370;
// The scope plane inside the plate, relative to the plate's corner.
constexpr Box kPlaneInPlate{22.0f, 17.0f, 22.0f + 756.0f, 17.0f + 336.0f};
constexpr Box kBezelOpening{16.0f, 11.0f, kPlateWidth - 16.0f, kPlateHeight - 11.0f};

bool WriteScopeBack(const std::string& path) {
  Canvas canvas(kPlateWidth, kPlateHeight);
  const Box all{0.0f, 0.0f, kPlateWidth, kPlateHeight};
  Fill(canvas, RoundedBox(all, 10.0f), Vertical(Hex(0x12161b), Hex(0x0a0c0f), 0.0f, kPlateHeight),
       all);
  return canvas.WritePng(path);
}

bool WriteScopePlane(const std::string& path) {
  const int width = static_cast<int>(kPlaneInPlate.right - kPlaneInPlate.left);
  const int height = static_cast<int>(kPlaneInPlate.bottom - kPlaneInPlate.top);
  Canvas canvas(width, height);
  const Box all{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
  // A faint sheen at the top and a hairline edge; everything else stays clear for the curves.
  Fill(
      canvas, RoundedBox(all, 4.0f),
      [sheen = static_cast<float>(height) * 0.35f](float, float y) {
        return Hex(0xffffff, 0.045f * std::clamp(1.0f - y / sheen, 0.0f, 1.0f));
      },
      all);
  Fill(canvas,
       Subtract(RoundedBox(all, 4.0f), RoundedBox({1.0f, 1.0f, width - 1.0f, height - 1.0f}, 3.0f)),
       Solid(Hex(0x38404a, 0.9f)), all);
  return canvas.WritePng(path);
}

bool WriteScopeFront(const std::string& path) {
  Canvas canvas(kPlateWidth, kPlateHeight);
  const Box all{0.0f, 0.0f, kPlateWidth, kPlateHeight};
  const Distance outer = RoundedBox(all, 10.0f);
  const Distance opening = RoundedBox(kBezelOpening, 6.0f);
  Fill(canvas, Subtract(outer, opening), Vertical(Hex(0x434952), Hex(0x22262b), 0.0f, kPlateHeight),
       all);
  // A highlight on the outer edge and a dark lip at the opening.
  Fill(canvas,
       Subtract(outer, RoundedBox({1.0f, 1.0f, kPlateWidth - 1.0f, kPlateHeight - 1.0f}, 9.0f)),
       Solid(Hex(0x5d646e, 0.8f)), all);
  Fill(canvas,
       Subtract(RoundedBox({kBezelOpening.left - 1.5f, kBezelOpening.top - 1.5f,
                            kBezelOpening.right + 1.5f, kBezelOpening.bottom + 1.5f},
                           7.5f),
                opening),
       Solid(Hex(0x0b0d10)), all);
  // An inner shadow that fades out before the scope plane begins.
  Fill(canvas, opening,
       [opening](float x, float y) {
         const float depth = -opening(x, y);  // distance inside the opening
         return Hex(0x000000, 0.55f * std::clamp(1.0f - depth / 4.5f, 0.0f, 1.0f));
       },
       {kBezelOpening.left, kBezelOpening.top, kBezelOpening.right, kBezelOpening.bottom});
  return canvas.WritePng(path);
}

// ---- The background ----

constexpr int kEditorWidth = 1008;
constexpr int kEditorHeight = 584;

struct KnobLabel {
  Box area;  // the knob control's area in the editor
  const char* name;
  const char* unit;
};

// The knobs with a value strip, as the layout places them.
const KnobLabel kValueKnobs[] = {
    {{80, 106, 136, 183}, "LOW CUT", "Hz"},    {{160, 106, 216, 183}, "HIGH CUT", "Hz"},
    {{316, 106, 380, 181}, "TARGET", "dB"},    {{404, 106, 468, 181}, "SENSITIVITY", "ms"},
    {{484, 106, 548, 181}, "PRE-DELAY", "ms"}, {{564, 106, 628, 181}, "NOISE LEVEL", "dB"},
    {{644, 106, 708, 181}, "RANGE MIN", "dB"}, {{724, 106, 788, 181}, "RANGE MAX", "dB"},
    {{804, 106, 868, 181}, "IDLE GAIN", "dB"}, {{900, 106, 964, 181}, "VOLUME", "dB"},
};
const Box kTimingKnob{552, 20, 604, 85};

constexpr float kRowLabelBaseline = 101.0f;
constexpr float kTopLabelBaseline = 17.0f;
constexpr float kLabelSize = 8.5f;
constexpr float kLabelTracking = 0.6f;

void DrawValueStrip(Canvas& canvas, Box area) {
  const Box strip{area.left + 3.0f, area.bottom - 21.0f, area.right - 3.0f, area.bottom - 1.0f};
  const Box clip{strip.left - 2, strip.top - 2, strip.right + 2, strip.bottom + 3};
  Fill(canvas, RoundedBox({strip.left, strip.top, strip.right, strip.bottom + 1.0f}, 3.5f),
       Solid(Hex(0x4a505a, 0.7f)), clip);
  Fill(canvas, RoundedBox(strip, 3.0f), Solid(Hex(0x0d0f12)), clip);
  const Box face{strip.left + 1.0f, strip.top + 1.0f, strip.right - 1.0f, strip.bottom - 1.0f};
  Fill(canvas, RoundedBox(face, 2.5f),
       Vertical(Hex(0xb4bac1), Hex(0xd3d8dd), face.top, face.bottom), clip);
}

void DrawSeparator(Canvas& canvas, float y) {
  const Box clip{0, y - 1, kEditorWidth, y + 2};
  Fill(canvas, Capsule({12.0f, y}, {kEditorWidth - 12.0f, y}, 0.5f), Solid(Hex(0x0e1013)), clip);
  Fill(canvas, Capsule({12.0f, y + 1.0f}, {kEditorWidth - 12.0f, y + 1.0f}, 0.5f),
       Solid(Hex(0x3b4048, 0.8f)), clip);
}

void Label(Canvas& canvas, Fonts fonts, const char* text, float x, float baseline,
           Color color = kLabel, Align align = Align::kCenter) {
  fonts.bold->Draw(canvas, text, x, baseline, kLabelSize, color, align, kLabelTracking);
}

bool WriteBackground(const std::string& path, Fonts fonts) {
  Canvas canvas(kEditorWidth, kEditorHeight);
  const Box all{0, 0, kEditorWidth, kEditorHeight};
  Fill(canvas, RoundedBox({-20, -20, kEditorWidth + 20, kEditorHeight + 20}, 0.0f),
       Vertical(kPanelTop, kPanelBottom, 0.0f, kEditorHeight), all);
  // The header band with the name; the help menu opens over it.
  Fill(canvas, RoundedBox({-20, -20, kEditorWidth + 20, 88}, 0.0f),
       Vertical(kHeaderTop, kHeaderBottom, 0.0f, 88.0f), {0, 0, kEditorWidth, 88});
  DrawSeparator(canvas, 88.0f);
  DrawSeparator(canvas, 197.0f);

  fonts.bold->Draw(canvas, "MALVOREN", 42.0f, 46.0f, 28.0f, kTitle, Align::kLeft, 3.5f);
  fonts.bold->Draw(canvas, "AUTOMATIC GAIN RIDER", 44.0f, 64.0f, 8.5f, kDimLabel, Align::kLeft,
                   2.2f);
  fonts.bold->Draw(canvas, "QUORVANICS", 236.0f, 64.0f, 8.5f, Hex(0x5f6772), Align::kLeft, 2.2f);

  // Top row: the gate and ride switches and the automation group.
  Label(canvas, fonts, "NOISE DET", 506.0f, kTopLabelBaseline);
  Label(canvas, fonts, "TIMING", 578.0f, kTopLabelBaseline);
  Label(canvas, fonts, "HOLD", 650.0f, kTopLabelBaseline);
  Label(canvas, fonts, "A / B", 706.0f, kTopLabelBaseline);
  Label(canvas, fonts, "SYNC", 786.0f, kTopLabelBaseline);
  Label(canvas, fonts, "AUTOMATION", 901.0f, kTopLabelBaseline);
  // The automation buttons: 28 wide at 853, 887 and 921.
  Label(canvas, fonts, "OFF", 867.0f, 67.0f, kDimLabel);
  Label(canvas, fonts, "WRITE", 901.0f, 67.0f, kDimLabel);
  Label(canvas, fonts, "READ", 935.0f, 67.0f, kDimLabel);
  DrawValueStrip(canvas, kTimingKnob);

  // Second row: the filter switch, the mode menu and the ten processing knobs.
  Label(canvas, fonts, "BAND", 58.0f, kRowLabelBaseline);
  Label(canvas, fonts, "MODE", 278.0f, kRowLabelBaseline);
  for (const KnobLabel& knob : kValueKnobs) {
    const float centre = (knob.area.left + knob.area.right) * 0.5f;
    Label(canvas, fonts, knob.name, centre, kRowLabelBaseline);
    DrawValueStrip(canvas, knob.area);
    fonts.bold->Draw(canvas, knob.unit, centre, knob.area.bottom + 10.0f, 7.5f, kDimLabel,
                     Align::kCenter, 0.4f);
  }
  // The timing knob's strip ends just above the header's edge: its unit goes beside the strip.
  fonts.bold->Draw(canvas, "ms", kTimingKnob.right + 3.0f, kTimingKnob.bottom - 6.0f, 7.5f,
                   kDimLabel, Align::kLeft, 0.4f);

  // Scope section: the view knobs on the left, the curve and display switches on the right.
  const char* viewKnobs[4] = {"TIME ZOOM", "TIME POS", "LEVEL ZOOM", "LEVEL POS"};
  for (int i = 0; i < 4; ++i)
    Label(canvas, fonts, viewKnobs[i], 70.0f, 216.0f + 88.0f * static_cast<float>(i) + 67.0f);

  struct SwitchLabel {
    float y;
    const char* name;
    const Color* swatch;
  };
  const SwitchLabel switches[] = {
      {216, "OUTPUT", &kCurveRed},  {264, "DETECTOR", &kCurveBlue}, {312, "GAIN", &kCurveGreen},
      {360, "RIDE", &kCurveYellow}, {432, "SCREEN", nullptr},       {480, "CLEAR", nullptr},
      {528, "PAUSE", nullptr},
  };
  for (const SwitchLabel& s : switches) {
    Label(canvas, fonts, s.name, 927.0f, s.y - 4.0f, kLabel, Align::kLeft);
    if (s.swatch) {
      const float y = s.y + kButtonHeight * 0.5f - 0.5f;
      Fill(canvas, Capsule({966.0f, y}, {984.0f, y}, 1.5f), Solid(*s.swatch),
           {960, y - 4, 990, y + 4});
    }
  }
  return canvas.WritePng(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_bitmaps <output folder>\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0 || !FcInit()) {
    std::fprintf(stderr, "make_bitmaps: cannot start FreeType or fontconfig\n");
    return 1;
  }
  bool ok = true;
  {
    Font bold(library, "DejaVu Sans:bold");
    Font condensed(library, "DejaVu Sans Condensed:bold");
    if (!bold.Ok() || !condensed.Ok()) {
      std::fprintf(stderr, "make_bitmaps: the DejaVu Sans fonts are missing\n");
      FT_Done_FreeType(library);
      return 1;
    }
    const Fonts fonts{&bold, &condensed};

    const KnobStyle level{64, 54, {32.0f, 27.0f}, 17.5f, 24.0f, 1.5f, kAmber, true};
    const KnobStyle target{64, 54, {32.0f, 27.0f}, 17.5f, 24.0f, 1.5f, kAmber, false};
    const KnobStyle frequency{56, 56, {28.0f, 28.0f}, 16.0f, 23.0f, 1.5f, kCyan, false};
    const KnobStyle timing{64, 54, {32.0f, 27.0f}, 17.5f, 24.0f, 1.5f, kGreen, false};
    const KnobStyle view{56, 56, {28.0f, 27.0f}, 15.0f, 22.0f, 1.5f, kSteel, false};
    const KnobStyle small{52, 44, {26.0f, 23.0f}, 12.5f, 18.0f, 1.25f, kGreen, false};

    ok &= WriteBackground(folder + "backplane.png", fonts);
    ok &= WriteKnobStrip(folder + "knoblevel49.png", level, 49);
    ok &= WriteKnobStrip(folder + "knoblevel91.png", target, 91);
    ok &= WriteKnobStrip(folder + "knobfreq101.png", frequency, 101);
    ok &= WriteKnobStrip(folder + "knobsensitivity.png", timing, 31);
    ok &= WriteScopeBack(folder + "ScopeBack.png");
    ok &= WriteScopePlane(folder + "ScopePlane.png");
    ok &= WriteScopeFront(folder + "ScopeFront.png");
    ok &= WriteOnOffButton(folder + "ob_button.png");
    ok &= WriteKnobStrip(folder + "KnobScopeCntrl101.png", view, 101);
    ok &= WriteClearButton(folder + "ob_button1.png");
    ok &= WriteModeDisplay(folder + "inputmode.png", fonts);
    ok &= WriteKnobStrip(folder + "knob1.png", small, 31);
  }
  FT_Done_FreeType(library);
  return ok ? 0 : 1;
}
