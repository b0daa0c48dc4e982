// Strings, character sets, fonts, colours, notifications and the text field.
#include <algorithm>
#include <climits>

#include "AppKitState.h"

namespace cocoa::detail {

namespace {

// Length of the UTF-8 sequence a lead byte starts, 0 for a byte that cannot lead one.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // The count of leading one bits gives the length: 0xC3 is 110 00011, so two bytes. A
  // continuation byte such as 0x80 matches none of these and yields 0.
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 0;
}

// The code point at text[at] with its byte length, or 0 bytes when the sequence is bad.
std::pair<char32_t, size_t> CodePointAt(const std::string& text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const size_t length = SequenceLength(lead);
  // Also refuses a sequence cut off by the end of the text, so the loop below never reads past it.
  if (length == 0 || at + length > text.size()) return {0, 0};
  if (length == 1) return {lead, 1};
  // Strips the length bits from the lead byte: the mask is 0x1F, 0x0F or 0x07 for two, three or
  // four bytes. For C3 A9 this leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
  char32_t point = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    // Each following byte must have the form 10xxxxxx.
    if ((next >> 6) != 2) return {0, 0};
    point = (point << 6) | (next & 0x3F);
  }
  return {point, length};
}

}  // namespace

// Appends to out without clearing it, so callers pass an empty string.
bool ToUtf16(const std::string& text, std::u16string* out) {
  bool valid = true;
  size_t at = 0;
  while (at < text.size()) {
    auto [point, length] = CodePointAt(text, at);
    if (length == 0) {
      valid = false;
      point = 0xFFFD;
      // Skips just the one bad byte, so decoding picks up again at the next good sequence.
      length = 1;
    }
    if (point >= 0x10000) {
      // Points above 0xFFFF need two units. 0x1F600 less 0x10000 is 0xF600; its upper bits 0x3D
      // give 0xD83D and its low ten bits 0x200 give 0xDE00.
      point -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(point));
    }
    at += length;
  }
  return valid;
}

std::vector<std::string> SplitCodePoints(const std::string& text) {
  std::vector<std::string> points;
  size_t at = 0;
  while (at < text.size()) {
    // A bad byte has length 0 and becomes a piece of its own. The loop thus always advances, and
    // the pieces joined together give back the original text.
    const size_t length = std::max<size_t>(CodePointAt(text, at).second, 1);
    points.push_back(text.substr(at, length));
    at += length;
  }
  return points;
}

}  // namespace cocoa::detail

using cocoa::detail::ToUtf16;

namespace {

NSString* Autoreleased(std::string text) {
  return static_cast<NSString*>((new NSString(std::move(text)))->autorelease());
}

// The byte offset of UTF-16 unit index in UTF-8 text; npos past the end.
size_t ByteOffsetOfUnit(const std::string& text, NSUInteger index) {
  NSUInteger units = 0;
  size_t at = 0;
  for (const std::string& point : cocoa::detail::SplitCodePoints(text)) {
    // An index between the two units of a pair is never equal to the count, so it ends as npos.
    // For "a" followed by U+1F600, indexes 0, 1 and 3 give bytes 0, 1 and 5, while 2 gives npos.
    if (units == index) return at;
    std::u16string encoded;
    ToUtf16(point, &encoded);
    units += encoded.size();
    at += point.size();
  }
  // The index just past the last unit is valid and lets insertString append.
  return units == index ? at : std::string::npos;
}

}  // namespace

// ---- Strings and arrays ----

NSString* NSString::stringWithString(NSString* text) {
  return text ? Autoreleased(text->mText) : nullptr;
}

NSUInteger NSString::length() const {
  // The text is stored as UTF-8 but measured in UTF-16 units, so it is converted on every call. A
  // character above 0xFFFF counts as two.
  std::u16string units;
  ToUtf16(mText, &units);
  return units.size();
}

unichar NSString::characterAtIndex(NSUInteger index) const {
  std::u16string units;
  ToUtf16(mText, &units);
  // An index past the end gives 0 rather than failing.
  return index < units.size() ? static_cast<unichar>(units[index]) : 0;
}

// Reads leading blanks, one optional sign and then digits up to the first other character: "
// -12ab" gives -12, and text without digits gives 0. Values out of range are clamped to the limits
// of int.
int NSString::intValue() const {
  size_t at = 0;
  while (at < mText.size() && (mText[at] == ' ' || mText[at] == '\t' || mText[at] == '\n')) ++at;
  bool negative = false;
  if (at < mText.size() && (mText[at] == '+' || mText[at] == '-')) negative = mText[at++] == '-';
  long long value = 0;
  for (; at < mText.size() && mText[at] >= '0' && mText[at] <= '9'; ++at) {
    value = value * 10 + (mText[at] - '0');
    // Stops before a long run of digits can overflow the wider type. One above INT_MAX is still
    // let through, because its negative is exactly INT_MIN.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

BOOL NSString::isEqualToString(NSString* other) const { return other && other->mText == mText; }

NSObject* NSArray::firstObject() const { return mObjects.empty() ? nullptr : mObjects.front(); }

// Strings match by their text, so a different object with equal text is found; other objects match
// by identity only.
BOOL NSArray::containsObject(NSObject* object) const {
  NSString* text = dynamic_cast<NSString*>(object);
  for (NSObject* member : mObjects) {
    if (member == object) return YES;
    NSString* memberText = dynamic_cast<NSString*>(member);
    if (text && memberText && text->isEqualToString(memberText)) return YES;
  }
  return NO;
}

NSMutableString* NSMutableString::stringWithUTF8String(const char* text) {
  if (!text) return nullptr;
  std::u16string units;
  // Decoded only as a check: text that is not valid UTF-8 gives null instead of a string with
  // replacement characters.
  if (!ToUtf16(text, &units)) return nullptr;
  return static_cast<NSMutableString*>((new NSMutableString(text))->autorelease());
}

void NSMutableString::insertString(NSString* text, NSUInteger index) {
  if (!text) return;
  const size_t at = ByteOffsetOfUnit(mText, index);
  // An index past the end or inside a surrogate pair leaves the string unchanged.
  if (at == std::string::npos) return;
  mText.insert(at, text->UTF8String());
}

void NSMutableCharacterSet::addCharactersInString(NSString* characters) {
  if (!characters) return;
  for (NSUInteger i = 0; i < characters->length(); ++i)
    mMembers.insert(characters->characterAtIndex(i));
}

// ---- Fonts, colours, notifications ----

NSFont* NSFont::fontWithName(NSString* name, CGFloat size) {
  if (!name || !*name->UTF8String()) return nullptr;
  // The script can name fonts that are to count as not installed, which sends the caller down its
  // fallback path.
  for (const std::string& missing : cocoa::TheAppKitScript().missingFonts)
    if (missing == name->UTF8String()) return nullptr;
  return static_cast<NSFont*>((new NSFont(name->UTF8String(), size))->autorelease());
}

NSColor* NSColor::colorWithCalibratedRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  return static_cast<NSColor*>((new NSColor(red, green, blue, alpha))->autorelease());
}

NSNotification::NSNotification(NSObject* object) : mObject(object) {
  if (mObject) mObject->retain();
}

NSNotification::~NSNotification() {
  if (mObject) mObject->release();
}

// ---- The text field ----

namespace {

template <typename T>
void Keep(T*& slot, T* value) {
  // The new value is retained first: when it is the one already in the slot, releasing first could
  // destroy it.
  if (value) value->retain();
  if (slot) slot->release();
  slot = value;
}

}  // namespace

NSTextField::NSTextField(NSRect frame) : NSView(frame), mCell(new NSCell) {}

NSTextField::~NSTextField() {
  // The type is spelled out because it cannot be deduced from nullptr.
  Keep<NSFont>(mFont, nullptr);
  Keep<NSFormatter>(mFormatter, nullptr);
  Keep<NSColor>(mTextColor, nullptr);
  Keep<NSColor>(mBackgroundColor, nullptr);
  Keep<NSObject>(mObjectValue, nullptr);
  mCell->release();
}

void NSTextField::setFont(NSFont* font) {
  // A null font is ignored and the old one kept, unlike the setters below, where null clears the
  // slot.
  if (font) Keep(mFont, font);
}

void NSTextField::setFormatter(NSFormatter* formatter) { Keep(mFormatter, formatter); }
void NSTextField::setTextColor(NSColor* color) { Keep(mTextColor, color); }
void NSTextField::setBackgroundColor(NSColor* color) { Keep(mBackgroundColor, color); }

void NSTextField::setStringValue(NSString* text) {
  mText = text ? text->UTF8String() : "";
  if (!mFormatter) return;
  NSString* copy = new NSString(mText);
  NSObject* value = nullptr;
  // The formatter's result is borrowed, so Keep takes a reference to it. If the text does not
  // convert, the previous object value stays.
  if (mFormatter->getObjectValue(&value, copy, nullptr)) Keep(mObjectValue, value);
  copy->release();
}

NSString* NSTextField::stringValue() const {
  // During an edit the raw typed text is returned. Otherwise, with a formatter and a value, the
  // value is formatted afresh, so the result may differ from what was typed.
  if (!mEditing && mFormatter && mObjectValue) {
    NSString* shown = mFormatter->stringForObjectValue(mObjectValue);
    return Autoreleased(shown ? shown->UTF8String() : "");
  }
  return Autoreleased(mText);
}

BOOL NSTextField::becomeFirstResponder() {
  mEditing = true;
  // With everything selected, the first character typed replaces the old text and the first delete
  // empties it.
  mAllSelected = true;
  return YES;
}

BOOL NSTextField::resignFirstResponder() {
  EndEditing();
  return YES;
}

// Every typed or deleted character passes through here as the whole text it would produce. A
// refusal leaves both text and selection as they were and is counted in mRefusedEdits.
bool NSTextField::ProposeEdit(const std::string& text) {
  if (mFormatter) {
    NSString* partial = new NSString(text);
    NSString* replacement = nullptr;
    NSString* error = nullptr;
    const BOOL valid = mFormatter->isPartialStringValid(partial, &replacement, &error);
    partial->release();
    if (!valid) {
      ++mRefusedEdits;
      return false;
    }
    // A formatter may accept the edit but supply its own text, which then wins over the proposed
    // one.
    if (replacement) {
      mText = replacement->UTF8String();
      mAllSelected = false;
      return true;
    }
  }
  mText = text;
  mAllSelected = false;
  return true;
}

void NSTextField::keyDown(NSEvent* event) {
  if (!event) return;
  if (!mEditing) {
    // Typing after Return starts a new edit of the text, selected as Cocoa leaves it.
    mEditing = true;
    mAllSelected = true;
  }
  NSAutoreleasePool pool;
  NSString* characters = event->characters();
  for (const std::string& point :
       cocoa::detail::SplitCodePoints(characters ? characters->UTF8String() : "")) {
    const unsigned char first = static_cast<unsigned char>(point[0]);
    // Return, newline, enter and tab end the edit, and characters after them in the same event are
    // dropped.
    if (first == '\r' || first == '\n' || first == 0x03 || first == '\t') {
      EndEditing();
      return;
    }
    if (first == 0x7F || first == 0x08) {
      std::string shorter;
      if (!mAllSelected && !mText.empty()) {
        const std::vector<std::string> points = cocoa::detail::SplitCodePoints(mText);
        // Drops the last code point rather than the last byte, so deleting from "né" leaves "n"
        // and not half a character.
        for (size_t i = 0; i + 1 < points.size(); ++i) shorter += points[i];
      }
      ProposeEdit(shorter);
      continue;
    }
    // Other control characters are not inserted.
    if (first < 0x20) continue;
    ProposeEdit((mAllSelected ? std::string() : mText) + point);
  }
}

void NSTextField::EndEditing() {
  if (!mEditing) return;
  // Cleared before the callbacks, so a delegate that moves the focus and gets back here returns at
  // once and is not notified twice. It also makes stringValue give the formatted value.
  mEditing = false;
  // The delegate may let go of the field.
  retain();
  // The value is updated before the delegate runs, because the delegate is likely to read
  // stringValue, which is made from it.
  if (mFormatter) {
    NSString* text = new NSString(mText);
    NSObject* value = nullptr;
    if (mFormatter->getObjectValue(&value, text, nullptr)) Keep(mObjectValue, value);
    text->release();
  }
  if (mDelegate) {
    NSNotification* notification = new NSNotification(this);
    mDelegate->controlTextDidEndEditing(notification);
    notification->release();
  }
  release();
}
