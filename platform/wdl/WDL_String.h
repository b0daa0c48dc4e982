#pragma once

#include <string>

/** A growable, NUL-terminated text. Operations that cannot grow it leave it as it was. */
class WDL_String {
 public:
  WDL_String() = default;
  explicit WDL_String(const char* text) { Set(text); }

  const char* Get() const { return mText.c_str(); }
  int GetLength() const { return static_cast<int>(mText.size()); }

  /** Replaces the text; maxLength > 0 takes at most that many characters. Null sets it empty. */
  void Set(const char* text, int maxLength = 0);
  /** Appends text; maxLength > 0 takes at most that many characters. */
  void Append(const char* text, int maxLength = 0);
  /** Replaces the text with printf-style output cut to maxLength characters. */
  void SetFormatted(int maxLength, const char* format, ...) __attribute__((format(printf, 3, 4)));

 private:
  std::string mText;
};
