/*
 * Set and SetFormatted build the new text aside and swap it in, and std::string's append changes
 * nothing when it throws, so a std::bad_alloc caught here leaves the old text whole.
 */
#include "WDL_String.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// For "abcdef", a limit of 4 gives 4; 0 or less gives all 6.
size_t CutLength(const char* text, int maxLength) {
  const size_t length = std::strlen(text);
  return maxLength > 0 && static_cast<size_t>(maxLength) < length ? static_cast<size_t>(maxLength)
                                                                  : length;
}

}  // namespace

void WDL_String::Set(const char* text, int maxLength) {
  if (!text) text = "";
  try {
    // Copying first lets text point into this string's own buffer.
    std::string replaced(text, CutLength(text, maxLength));
    mText.swap(replaced);
  } catch (const std::bad_alloc&) {
  }
}

void WDL_String::Append(const char* text, int maxLength) {
  if (!text) return;
  try {
    mText.append(text, CutLength(text, maxLength));
  } catch (const std::bad_alloc&) {
  }
}

void WDL_String::SetFormatted(int maxLength, const char* format, ...) {
  if (maxLength <= 0 || !format) return;
  try {
    // One extra byte for the NUL, which vsnprintf counts in the size.
    std::vector<char> buffer(static_cast<size_t>(maxLength) + 1);
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    std::string formatted(buffer.data());
    mText.swap(formatted);
  } catch (const std::bad_alloc&) {
  }
}
