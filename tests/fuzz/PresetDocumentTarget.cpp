// The preset document reader on any text: a refused text leaves the content as it was; an
// accepted one prints to a document that reads back with the same elements and prints the same
// again (texts that are not UTF-8 may be printed converted, once).
#include <cstring>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "PresetXmlDocument.h"

namespace {

constexpr char kVendor[] = "Quorvanics";
constexpr char kPlugin[] = "Malvoren";

/** The parts a printed document keeps whatever the encoding of its texts. */
bool SameShape(const PresetXmlContent& a, const PresetXmlContent& b) {
  return a.mHasData == b.mHasData && a.mParams.size() == b.mParams.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the text and its terminator on the heap: a read past it shows.
  std::unique_ptr<char[]> text(new char[size + 1]);
  if (size > 0) std::memcpy(text.get(), data, size);
  text[size] = '\0';

  PresetXmlContent content;
  content.mVendor = "untouched";
  content.mParams.push_back({"untouched", 1.5});
  if (!PresetXmlDocument::ReadText(text.get(), kVendor, kPlugin, &content)) {
    FUZZ_CHECK(content.mVendor == "untouched" && content.mParams.size() == 1 &&
                   content.mParams[0].mName == "untouched" && content.mParams[0].mValue == 1.5,
               "a refused text changed the content");
    return 0;
  }
  std::string printed;
  FUZZ_CHECK(PresetXmlDocument::Print(content, &printed), "accepted content does not print");
  PresetXmlContent reread;
  FUZZ_CHECK(PresetXmlDocument::ReadText(printed.c_str(), kVendor, kPlugin, &reread),
             "a printed document is refused:\n%s", printed.c_str());
  FUZZ_CHECK(SameShape(content, reread), "a printed document reads back differently:\n%s",
             printed.c_str());
  std::string again;
  FUZZ_CHECK(PresetXmlDocument::Print(reread, &again) && again == printed,
             "a document read back prints differently");
  return 0;
}
