#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CoreFoundation.h"

// Stand-in for the CoreGraphics and ColorSync calls of the Mac editor: graphics contexts that
// record the images drawn into them (with a copy of their pixel bytes), colour spaces, data
// providers and images, and the display's mouse pointer. Tests script the answers and read back
// what was drawn.

using CGFloat = float;  // a 32-bit process

struct CGPoint {
  CGFloat x = 0;
  CGFloat y = 0;
};
struct CGSize {
  CGFloat width = 0;
  CGFloat height = 0;
};
struct CGRect {
  CGPoint origin;
  CGSize size;
};
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
  return CGRect{{x, y}, {width, height}};
}
inline CGSize CGSizeMake(CGFloat width, CGFloat height) { return CGSize{width, height}; }
inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return CGPoint{x, y}; }

using CGBitmapInfo = UInt32;
constexpr CGBitmapInfo kCGImageAlphaNoneSkipFirst = 6;
using CGColorRenderingIntent = int;
constexpr CGColorRenderingIntent kCGRenderingIntentDefault = 0;
using CGError = SInt32;
constexpr CGError kCGErrorSuccess = 0;
constexpr CGError kCGErrorFailure = 1000;
using CGDirectDisplayID = UInt32;

struct CGColorSpaceObject;
using CGColorSpaceRef = CGColorSpaceObject*;
struct CGDataProviderObject;
using CGDataProviderRef = CGDataProviderObject*;
struct CGImageObject;
using CGImageRef = CGImageObject*;
struct CGContextObject;
using CGContextRef = CGContextObject*;
using CGDataProviderReleaseDataCallback = void (*)(void* info, const void* data, size_t size);

CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
/** A colour space from a display profile (CMProfileRef); null when the script says it fails. */
CGColorSpaceRef CGColorSpaceCreateWithPlatformColorSpace(const void* profile);
void CGColorSpaceRelease(CGColorSpaceRef space);

/** Borrows data (size bytes); release, when given, is called once the provider goes. */
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release);
void CGDataProviderRelease(CGDataProviderRef provider);

/** The image keeps the provider for as long as it lives; null when the script says it fails. */
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                         CGColorRenderingIntent intent);
void CGImageRelease(CGImageRef image);

CGSize CGContextConvertSizeToDeviceSpace(CGContextRef context, CGSize size);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
/** Records the image with a copy of its pixel bytes as they are at the call. */
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);

CGDirectDisplayID CGMainDisplayID();
/** Hides the pointer (hides nest); fails when the script says so. */
CGError CGDisplayHideCursor(CGDirectDisplayID display);
CGError CGDisplayShowCursor(CGDirectDisplayID display);
/** Global coordinates, origin at the top left of the main display. */
CGError CGDisplayMoveCursorToPoint(CGDirectDisplayID display, CGPoint point);
size_t CGDisplayPixelsHigh(CGDirectDisplayID display);

// ColorSync: the display's profile.
struct CMProfileObject;
using CMProfileRef = CMProfileObject*;
using CMError = OSStatus;
CMError CMGetSystemProfile(CMProfileRef* profile);
CMError CMCloseProfile(CMProfileRef profile);

namespace coregraphics {

/** One CGContextDrawImage call. */
struct DrawnImage {
  CGRect rect;
  size_t width = 0;
  size_t height = 0;
  size_t bitsPerComponent = 0;
  size_t bitsPerPixel = 0;
  size_t bytesPerRow = 0;
  CGBitmapInfo bitmapInfo = 0;
  CGColorSpaceRef space = nullptr;
  bool fromDisplayProfile = false;
  bool interpolate = false;
  bool hasDecode = false;
  CGColorRenderingIntent intent = 0;
  /** Address of the first pixel, as the provider was given it. */
  const void* data = nullptr;
  /** bytesPerRow x height bytes. */
  std::vector<uint8_t> pixels;
};

/** One transformation of a context, in call order. */
struct Transform {
  enum Kind { kTranslate, kScale };
  Kind kind;
  CGFloat a;
  CGFloat b;
};

/** A context whose device space is deviceScale times user space; the test owns it. */
CGContextRef NewContext(CGFloat deviceScale = 1.0f);
void DeleteContext(CGContextRef context);
const std::vector<DrawnImage>& DrawnImages(CGContextRef context);
const std::vector<Transform>& Transforms(CGContextRef context);

/** What the system answers; change it in place. */
struct Script {
  bool displayProfileAvailable = true;
  bool platformColorSpaceFails = false;
  bool imageCreationFails = false;
  bool hideCursorFails = false;
  bool showCursorFails = false;
  size_t mainDisplayHeight = 900;
};
Script& TheScript();

/** The pointer as the stand-in display keeps it. */
struct Pointer {
  CGPoint position;
  int hideLevel = 0;
  int moves = 0;
};
const Pointer& ThePointer();

int LiveColorSpaces();
int LiveDataProviders();
int LiveImages();
int OpenProfiles();
int ColorSpacesCreated();

/** Back to the default script and an empty record; contexts stay the tests' own. */
void Reset();

}  // namespace coregraphics
