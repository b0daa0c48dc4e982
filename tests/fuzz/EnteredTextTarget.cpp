// The number a user types into a value field: the leading decimal number, read as strtod reads
// it in the C locale, times 1000 when a 'k' (or else a 'K') stands for the point; 0 for text
// that starts with no decimal number and for any result that is not finite.
#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "IGraphics.h"

namespace {

double Reference(std::string text) {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  double scale = 1.0;
  size_t kilo = text.find('k');
  if (kilo == std::string::npos) kilo = text.find('K');
  if (kilo != std::string::npos) {
    text[kilo] = '.';
    scale = 1000.0;
  }
  // Only the decimal forms: strtod would also read hexadecimal, which a user's "0x10" is not.
  size_t at = text.find_first_not_of(" \t\n\v\f\r");
  if (at == std::string::npos) return 0.0;
  if (text[at] == '+' || text[at] == '-') ++at;
  if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X'))
    text.resize(at + 1);
  char* end = nullptr;
  const double value = strtod_l(text.c_str(), &end, c) * scale;
  return std::isfinite(value) ? value : 0.0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  const double parsed = IGraphics::ParseEnteredNumber(text.c_str());
  const double expected = Reference(text);
  FUZZ_CHECK(std::isfinite(parsed), "'%s' gives %g", text.c_str(), parsed);
  FUZZ_CHECK(parsed == expected || (parsed == 0.0 && expected == 0.0),
             "'%s' gives %.17g, strtod %.17g", text.c_str(), parsed, expected);
  return 0;
}
