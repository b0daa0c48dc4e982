// The preset document reader on any text: a refused text leaves the content as it was; an
// accepted one prints to a document that reads back with the same elements, and printing and
// reading settle after one round.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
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

/**
 * The text and its terminator ending exactly where an unreadable page begins: a parser that steps
 * past the terminator faults at once, in every build and without a sanitizer.
 */
class GuardedText {
 public:
  GuardedText(const uint8_t* data, size_t size) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t pages = (size + 1 + page - 1) / page;
    mLength = (pages + 1) * page;
    void* mapped =
        mmap(nullptr, mLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    FUZZ_CHECK(mapped != MAP_FAILED, "no memory for the text");
    mBase = static_cast<char*>(mapped);
    FUZZ_CHECK(mprotect(mBase + pages * page, page, PROT_NONE) == 0, "no guard page");
    mText = mBase + pages * page - (size + 1);
    if (size > 0) std::memcpy(mText, data, size);
    mText[size] = '\0';
  }
  ~GuardedText() { munmap(mBase, mLength); }
  GuardedText(const GuardedText&) = delete;
  GuardedText& operator=(const GuardedText&) = delete;
  const char* Text() const { return mText; }

 private:
  char* mBase = nullptr;
  size_t mLength = 0;
  char* mText = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const GuardedText text(data, size);

  PresetXmlContent content;
  content.mVendor = "untouched";
  content.mParams.push_back({"untouched", 1.5});
  if (!PresetXmlDocument::ReadText(text.Text(), kVendor, kPlugin, &content)) {
    FUZZ_CHECK(content.mVendor == "untouched" && content.mParams.size() == 1 &&
                   content.mParams[0].mName == "untouched" && content.mParams[0].mValue == 1.5,
               "a refused text changed the content");
    return 0;
  }
  std::string printed;
  FUZZ_CHECK(PresetXmlDocument::Print(content, &printed), "accepted content does not print");
  // Param elements without a name are dropped when read; with none left the printed Parameter
  // is empty, which a reader refuses as it refuses any Parameter that does not start with one.
  if (content.mParams.empty()) return 0;
  PresetXmlContent reread;
  FUZZ_CHECK(PresetXmlDocument::ReadText(printed.c_str(), kVendor, kPlugin, &reread),
             "a printed document is refused:\n%s", printed.c_str());
  FUZZ_CHECK(SameShape(content, reread), "a printed document reads back differently:\n%s",
             printed.c_str());
  // Printing and reading settle after one round: the reader may condense blanks at the ends of
  // a text once (and texts that are not UTF-8 are printed converted once).
  std::string again;
  FUZZ_CHECK(PresetXmlDocument::Print(reread, &again), "a document read back does not print");
  PresetXmlContent third;
  std::string settled;
  FUZZ_CHECK(PresetXmlDocument::ReadText(again.c_str(), kVendor, kPlugin, &third) &&
                 PresetXmlDocument::Print(third, &settled) && settled == again,
             "printing and reading do not settle:\n%s", again.c_str());
  return 0;
}
