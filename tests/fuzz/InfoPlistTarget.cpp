// The bundle's Info.plist as the host reads it: an accepted text names an identifier and an
// executable inside Contents/MacOS; a refused one says why.
#include <string>

#include "BundleInfo.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  BundleInfo info;
  std::string error;
  if (!BundleInfo::Parse(text, &info, &error)) {
    FUZZ_CHECK(!error.empty(), "refused without a reason");
    return 0;
  }
  FUZZ_CHECK(!info.mIdentifier.empty(), "no identifier");
  FUZZ_CHECK(!info.mExecutable.empty() && info.mExecutable.find('/') == std::string::npos &&
                 info.mExecutable != "." && info.mExecutable != "..",
             "the executable '%s' leads out of the bundle", info.mExecutable.c_str());
  FUZZ_CHECK(text.find(info.mIdentifier) != std::string::npos &&
                 text.find(info.mExecutable) != std::string::npos,
             "a name that is not in the text");
  return 0;
}
