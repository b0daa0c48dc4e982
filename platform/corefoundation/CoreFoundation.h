#pragma once

#include <string>
#include <vector>

#include "MacTypes.h"

// Stand-in for the part of CoreFoundation the editor reaches: reference-counted objects, strings
// and the alert box. Objects are counted so tests can see that everything made is released.

/** Base of every counted object; CFRelease deletes it when the last reference goes. */
struct CFObjectBase {
  CFObjectBase();
  CFObjectBase(const CFObjectBase&) = delete;
  CFObjectBase& operator=(const CFObjectBase&) = delete;
  virtual ~CFObjectBase();
  int retainCount = 1;
};

using CFTypeRef = const CFObjectBase*;
using CFIndex = long;
using CFOptionFlags = unsigned long;
using CFTimeInterval = double;
using CFStringEncoding = UInt32;

struct CFAllocatorObject;
using CFAllocatorRef = const CFAllocatorObject*;
/** The default allocator (null, as the system's constant is). */
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
/** The allocator that frees nothing: a string made with it borrows its bytes. */
extern const CFAllocatorRef kCFAllocatorNull;

constexpr CFStringEncoding kCFStringEncodingMacRoman = 0;
constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;

/**
 * A string: its bytes as given (no conversion between encodings), copied, or borrowed from the
 * caller when made without copying.
 */
struct CFStringObject : CFObjectBase {
  std::string copied;
  const char* borrowed = nullptr;
  CFStringEncoding encoding = kCFStringEncodingUTF8;
  const char* Bytes() const { return borrowed ? borrowed : copied.c_str(); }
};
using CFStringRef = const CFStringObject*;

struct CFURLObject;
using CFURLRef = const CFURLObject*;

CFTypeRef CFRetain(CFTypeRef object);
/** Drops one reference; null is a fault in the system and is recorded here as one. */
void CFRelease(CFTypeRef object);

/** A copy of text; null for a null text. */
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text,
                                      CFStringEncoding encoding);
/** Borrows text, which must outlive the string. */
CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef allocator, const char* text,
                                            CFStringEncoding encoding, CFAllocatorRef deallocator);
/** Length in bytes of the stand-in's text. */
CFIndex CFStringGetLength(CFStringRef text);
/** Copies the text with its terminating NUL into buffer; false (buffer untouched) when it does not
 * fit. */
Boolean CFStringGetCString(CFStringRef text, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);

constexpr CFOptionFlags kCFUserNotificationNoteAlertLevel = 1;
constexpr CFOptionFlags kCFUserNotificationDefaultResponse = 0;
constexpr CFOptionFlags kCFUserNotificationAlternateResponse = 1;
constexpr CFOptionFlags kCFUserNotificationOtherResponse = 2;
constexpr CFOptionFlags kCFUserNotificationCancelResponse = 3;

/** Shows a modal alert; the stand-in records it and answers the scripted response. */
SInt32 CFUserNotificationDisplayAlert(CFTimeInterval timeout, CFOptionFlags flags, CFURLRef iconURL,
                                      CFURLRef soundURL, CFURLRef localizationURL,
                                      CFStringRef alertHeader, CFStringRef alertMessage,
                                      CFStringRef defaultButtonTitle,
                                      CFStringRef alternateButtonTitle,
                                      CFStringRef otherButtonTitle, CFOptionFlags* responseFlags);

namespace corefoundation {

/** One alert as it was shown; an absent button title reads as absent, not as empty. */
struct AlertRecord {
  CFTimeInterval timeout = 0;
  CFOptionFlags flags = 0;
  bool hasIconSoundOrLocalization = false;
  std::string header;
  std::string message;
  CFStringEncoding headerEncoding = 0;
  CFStringEncoding messageEncoding = 0;
  bool headerBorrowed = false;
  bool messageBorrowed = false;
  bool hasDefaultTitle = false;
  std::string defaultTitle;
  bool hasAlternateTitle = false;
  std::string alternateTitle;
  bool hasOtherTitle = false;
  std::string otherTitle;
};

/** What the next alerts answer: the button pressed (one of the response constants). */
void SetAlertResponse(CFOptionFlags response);
const std::vector<AlertRecord>& Alerts();

/** Counted objects (strings and every other kind built on CFObjectBase) not yet released. */
int LiveObjects();
/** CFRelease calls with null. */
int NullReleases();

/** Clears the records and the script. */
void Reset();

}  // namespace corefoundation
