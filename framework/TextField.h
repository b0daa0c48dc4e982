#pragma once

#include <cstddef>
#include <cstring>

/**
 * Copies text into a fixed text field (a name, label or title array), cut to the field's size
 * less the terminator; null copies the empty text. The field's size comes from its type, so no
 * caller can pass a size that does not match it.
 */
template <std::size_t N>
void CopyToField(char (&field)[N], const char* text) {
  static_assert(N > 0, "a text field holds at least its terminator");
  if (!text) text = "";
  const std::size_t length = strnlen(text, N - 1);
  std::memcpy(field, text, length);
  field[length] = '\0';
}
