/*
 * Keeps reference-counted strings and a log of alerts in memory, so tests can check what a caller
 * asked for and whether it released its objects. CFRetain and CFRelease move an object's count,
 * while the base class's constructor and destructor track how many objects exist.
 * CFUserNotificationDisplayAlert shows nothing: it records its arguments and answers at once with
 * the response set beforehand. Nothing is locked.
 */
#include "CoreFoundation.h"

#include <cstring>

namespace {

struct State {
  std::vector<corefoundation::AlertRecord> alerts;
  CFOptionFlags response = kCFUserNotificationDefaultResponse;
  int nullReleases = 0;
};

State& TheState() {
  static State state;
  return state;
}

// Every counted object goes through here, whichever stand-in made it.
int& LiveCount() {
  // Kept outside State so that Reset() leaves it alone; zeroing it while objects still exist would
  // send it negative when they are destroyed.
  static int live = 0;
  return live;
}

}  // namespace

CFObjectBase::CFObjectBase() { ++LiveCount(); }
CFObjectBase::~CFObjectBase() { --LiveCount(); }

struct CFAllocatorObject {};
static const CFAllocatorObject nullAllocator{};
const CFAllocatorRef kCFAllocatorNull = &nullAllocator;

CFTypeRef CFRetain(CFTypeRef object) {
  if (object) ++const_cast<CFObjectBase*>(object)->retainCount;
  return object;
}

void CFRelease(CFTypeRef object) {
  if (!object) {
    // A null release is tallied instead of followed, and NullReleases() reports the tally.
    ++TheState().nullReleases;
    return;
  }
  CFObjectBase* counted = const_cast<CFObjectBase*>(object);
  // A count of 2 drops to 1 and the object stays; the next release reaches 0 and deletes it.
  if (--counted->retainCount == 0) delete counted;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
  if (!text) return nullptr;
  CFStringObject* string = new CFStringObject;
  string->copied = text;
  string->encoding = encoding;
  return string;
}

CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef, const char* text,
                                            CFStringEncoding encoding, CFAllocatorRef) {
  if (!text) return nullptr;
  CFStringObject* string = new CFStringObject;
  // Only the pointer is stored, so the caller's bytes must outlive the string.
  string->borrowed = text;
  string->encoding = encoding;
  return string;
}

CFIndex CFStringGetLength(CFStringRef text) {
  return text ? static_cast<CFIndex>(std::strlen(text->Bytes())) : 0;
}

Boolean CFStringGetCString(CFStringRef text, char* buffer, CFIndex bufferSize, CFStringEncoding) {
  if (!text || !buffer) return false;
  const size_t length = std::strlen(text->Bytes());
  // The sign is tested first because the cast would turn a negative size into a huge one. A 5-byte
  // text needs a bufferSize of at least 6; on failure the buffer is untouched.
  if (bufferSize <= 0 || length + 1 > static_cast<size_t>(bufferSize)) return false;
  std::memcpy(buffer, text->Bytes(), length + 1);
  return true;
}

SInt32 CFUserNotificationDisplayAlert(CFTimeInterval timeout, CFOptionFlags flags, CFURLRef iconURL,
                                      CFURLRef soundURL, CFURLRef localizationURL,
                                      CFStringRef alertHeader, CFStringRef alertMessage,
                                      CFStringRef defaultButtonTitle,
                                      CFStringRef alternateButtonTitle,
                                      CFStringRef otherButtonTitle, CFOptionFlags* responseFlags) {
  corefoundation::AlertRecord alert;
  alert.timeout = timeout;
  alert.flags = flags;
  alert.hasIconSoundOrLocalization = iconURL || soundURL || localizationURL;
  if (alertHeader) {
    alert.header = alertHeader->Bytes();
    alert.headerEncoding = alertHeader->encoding;
    alert.headerBorrowed = alertHeader->borrowed != nullptr;
  }
  if (alertMessage) {
    alert.message = alertMessage->Bytes();
    alert.messageEncoding = alertMessage->encoding;
    alert.messageBorrowed = alertMessage->borrowed != nullptr;
  }
  // The flag tells a missing title from an empty one.
  alert.hasDefaultTitle = defaultButtonTitle != nullptr;
  if (defaultButtonTitle) alert.defaultTitle = defaultButtonTitle->Bytes();
  alert.hasAlternateTitle = alternateButtonTitle != nullptr;
  if (alternateButtonTitle) alert.alternateTitle = alternateButtonTitle->Bytes();
  alert.hasOtherTitle = otherButtonTitle != nullptr;
  if (otherButtonTitle) alert.otherTitle = otherButtonTitle->Bytes();
  TheState().alerts.push_back(alert);
  if (responseFlags) *responseFlags = TheState().response;
  return 0;
}

namespace corefoundation {

void SetAlertResponse(CFOptionFlags response) { TheState().response = response; }
// The reference is to the live list, so later alerts and Reset() change what it shows.
const std::vector<AlertRecord>& Alerts() { return TheState().alerts; }
int LiveObjects() { return LiveCount(); }
int NullReleases() { return TheState().nullReleases; }

// Also puts the scripted response back to the default button.
void Reset() { TheState() = State(); }

}  // namespace corefoundation
