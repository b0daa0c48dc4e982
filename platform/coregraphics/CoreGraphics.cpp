/*
 * Keeps graphics calls as records in memory instead of drawing anything. One process-wide State
 * holds the script that decides which calls fail, the pointer record and the object counts, which
 * the create and release functions keep in step. An image takes a reference on its data provider,
 * so the provider lasts until its creator and its images have let go. Drawing goes from image to
 * provider, copies the bytes and appends a record to the context. Nothing here locks, so calls
 * must not overlap between threads.
 */
#include "CoreGraphics.h"

#include <cstring>

struct CGColorSpaceObject {
  bool fromDisplayProfile = false;
};
struct CGDataProviderObject {
  void* info = nullptr;
  const void* data = nullptr;
  size_t size = 0;
  CGDataProviderReleaseDataCallback release = nullptr;
  int references = 1;
};
struct CGImageObject {
  size_t width, height, bitsPerComponent, bitsPerPixel, bytesPerRow;
  CGColorSpaceRef space;
  CGBitmapInfo bitmapInfo;
  CGDataProviderRef provider;
  bool hasDecode;
  bool interpolate;
  CGColorRenderingIntent intent;
};
struct CGContextObject {
  CGFloat deviceScale = 1.0f;
  std::vector<coregraphics::DrawnImage> images;
  std::vector<coregraphics::Transform> transforms;
};
struct CMProfileObject {};

namespace {

// colorSpaces, providers, images and profiles rise on creation and fall on release, so they count
// what is still live; colorSpacesCreated only rises until Reset.
struct State {
  coregraphics::Script script;
  coregraphics::Pointer pointer;
  int colorSpaces = 0;
  int colorSpacesCreated = 0;
  int providers = 0;
  int images = 0;
  int profiles = 0;
};

State& TheState() {
  static State state;
  return state;
}

// Gives up one reference. The last one runs the release callback with the original info, data and
// size while the provider still exists, and then frees it. A null provider is ignored.
void DropProvider(CGDataProviderRef provider) {
  if (!provider || --provider->references > 0) return;
  if (provider->release) provider->release(provider->info, provider->data, provider->size);
  --TheState().providers;
  delete provider;
}

}  // namespace

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() {
  ++TheState().colorSpaces;
  ++TheState().colorSpacesCreated;
  return new CGColorSpaceObject{};
}

// The profile is only tested for null and not kept, so the caller may close it straight
// afterwards.
CGColorSpaceRef CGColorSpaceCreateWithPlatformColorSpace(const void* profile) {
  if (!profile || TheState().script.platformColorSpaceFails) return nullptr;
  ++TheState().colorSpaces;
  ++TheState().colorSpacesCreated;
  return new CGColorSpaceObject{true};
}

void CGColorSpaceRelease(CGColorSpaceRef space) {
  if (!space) return;
  --TheState().colorSpaces;
  delete space;
}

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release) {
  ++TheState().providers;
  return new CGDataProviderObject{info, data, size, release, 1};
}

void CGDataProviderRelease(CGDataProviderRef provider) { DropProvider(provider); }

// Takes its provider reference only after the checks pass, so a null result leaves the caller's
// counts as they were. The space is held as a plain pointer without a count, and drawing reads
// through it.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                         CGColorRenderingIntent intent) {
  if (TheState().script.imageCreationFails || !provider || !space) return nullptr;
  // The rows must fit the provider: 400 bytes per row by 100 rows needs 40,000 bytes.
  // CGContextDrawImage copies this same product and relies on this test to stay within the data.
  if (bytesPerRow * height > provider->size) return nullptr;
  ++provider->references;
  ++TheState().images;
  return new CGImageObject{
      width,      height,   bitsPerComponent,  bitsPerPixel,      bytesPerRow, space,
      bitmapInfo, provider, decode != nullptr, shouldInterpolate, intent};
}

// When the creator has already released the provider and no other image holds it, this drop is the
// last one and runs the provider's release callback.
void CGImageRelease(CGImageRef image) {
  if (!image) return;
  DropProvider(image->provider);
  --TheState().images;
  delete image;
}

// Applies deviceScale alone; recorded translations and scales do not alter the result. At scale 2,
// 10 x 20 becomes 20 x 40.
CGSize CGContextConvertSizeToDeviceSpace(CGContextRef context, CGSize size) {
  if (!context) return size;
  return CGSize{size.width * context->deviceScale, size.height * context->deviceScale};
}

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty) {
  if (context) context->transforms.push_back({coregraphics::Transform::kTranslate, tx, ty});
}

void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy) {
  if (context) context->transforms.push_back({coregraphics::Transform::kScale, sx, sy});
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image) {
  if (!context || !image) return;
  coregraphics::DrawnImage drawn;
  drawn.rect = rect;
  drawn.width = image->width;
  drawn.height = image->height;
  drawn.bitsPerComponent = image->bitsPerComponent;
  drawn.bitsPerPixel = image->bitsPerPixel;
  drawn.bytesPerRow = image->bytesPerRow;
  drawn.bitmapInfo = image->bitmapInfo;
  drawn.space = image->space;
  drawn.fromDisplayProfile = image->space->fromDisplayProfile;
  drawn.interpolate = image->interpolate;
  drawn.hasDecode = image->hasDecode;
  drawn.intent = image->intent;
  drawn.data = image->provider->data;
  const size_t bytes = image->bytesPerRow * image->height;
  drawn.pixels.resize(bytes);
  if (bytes) std::memcpy(drawn.pixels.data(), image->provider->data, bytes);
  context->images.push_back(std::move(drawn));
}

CGDirectDisplayID CGMainDisplayID() { return 1; }

CGError CGDisplayHideCursor(CGDirectDisplayID) {
  if (TheState().script.hideCursorFails) return kCGErrorFailure;
  ++TheState().pointer.hideLevel;
  return kCGErrorSuccess;
}

CGError CGDisplayShowCursor(CGDirectDisplayID) {
  if (TheState().script.showCursorFails) return kCGErrorFailure;
  // Stops at zero, so an extra show cannot cancel a later hide; two hides need two shows.
  if (TheState().pointer.hideLevel > 0) --TheState().pointer.hideLevel;
  return kCGErrorSuccess;
}

CGError CGDisplayMoveCursorToPoint(CGDirectDisplayID, CGPoint point) {
  TheState().pointer.position = point;
  ++TheState().pointer.moves;
  return kCGErrorSuccess;
}

size_t CGDisplayPixelsHigh(CGDirectDisplayID) { return TheState().script.mainDisplayHeight; }

CMError CMGetSystemProfile(CMProfileRef* profile) {
  // On failure *profile is left unwritten, so the caller must check the result before using it.
  if (!profile || !TheState().script.displayProfileAvailable) return -1;
  ++TheState().profiles;
  *profile = new CMProfileObject;
  return noErr;
}

CMError CMCloseProfile(CMProfileRef profile) {
  if (!profile) return paramErr;
  --TheState().profiles;
  delete profile;
  return noErr;
}

namespace coregraphics {

CGContextRef NewContext(CGFloat deviceScale) {
  CGContextRef context = new CGContextObject;
  context->deviceScale = deviceScale;
  return context;
}

void DeleteContext(CGContextRef context) { delete context; }

// The reference points into the context, so it ends with DeleteContext; context must not be null.
const std::vector<DrawnImage>& DrawnImages(CGContextRef context) { return context->images; }
const std::vector<Transform>& Transforms(CGContextRef context) { return context->transforms; }

Script& TheScript() { return TheState().script; }
const Pointer& ThePointer() { return TheState().pointer; }
int LiveColorSpaces() { return TheState().colorSpaces; }
int LiveDataProviders() { return TheState().providers; }
int LiveImages() { return TheState().images; }
int OpenProfiles() { return TheState().profiles; }
int ColorSpacesCreated() { return TheState().colorSpacesCreated; }

void Reset() {
  State& state = TheState();
  // Live counts describe objects still held elsewhere; only the script and the record restart.
  state.script = Script();
  state.pointer = Pointer();
  state.colorSpacesCreated = 0;
}

}  // namespace coregraphics
