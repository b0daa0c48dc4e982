// The XML state form on a live instance: any text either restores (values finite and in range,
// both pairs in order) or changes nothing; whatever the plug-in then writes, with the preset name
// it has (taken from the input too, in any encoding), reads back and writes to the same bytes.
#include <cstring>
#include <string>

#include "FuzzHost.h"
#include "PresetSlot.h"
#include "StateChunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzInstance instance = [] {
    FuzzInstance made(44100);
    made.plug->mXmlStateMode = true;
    return made;
  }();
  instance.Reset();
  Malvoren& plug = *instance.plug;
  PresetSlot* first = plug.mPresetSlots.Get(0);
  FUZZ_CHECK(first != nullptr, "no preset slot");

  // The first byte: bit 0 takes the input as a whole chunk (its own length field), else the
  // input is the text behind a fitting length; bit 1 names slot 0 after the next 12 bytes once the
  // text is read.
  const uint8_t mode = size > 0 ? data[0] : 0;
  const uint8_t* rest = size > 0 ? data + 1 : data;
  size_t restSize = size > 0 ? size - 1 : 0;
  std::string name;
  if (mode & 2) {
    const size_t nameSize = std::min<size_t>(restSize, 12);
    name.assign(reinterpret_cast<const char*>(rest), nameSize);
    rest += nameSize;
    restSize -= nameSize;
  }
  StateChunk chunk;
  if (!(mode & 1)) {
    const int32_t length = static_cast<int32_t>(restSize);
    chunk.Append(&length, sizeof length);
  }
  if (restSize > 0) chunk.Append(rest, static_cast<int>(restSize));

  const std::vector<double> before = ParameterValues(plug);
  const std::string nameBefore = first->mName;
  const int end = plug.ReadState(&chunk, 0);
  if (end == 0) {
    FUZZ_CHECK(ParameterValues(plug) == before, "a refused document changed a value");
    FUZZ_CHECK(nameBefore == first->mName, "a refused document changed the preset name");
  } else {
    FUZZ_CHECK(end > 0 && end <= chunk.Size(), "read ended at %d of %d", end, chunk.Size());
    CheckParametersInRangeAndPairsInOrder(plug);
  }

  // A name the user gave the preset, in whatever encoding, goes into the state written next.
  if (mode & 2) std::snprintf(first->mName, sizeof first->mName, "%s", name.c_str());
  StateChunk written;
  FUZZ_CHECK(plug.WriteState(&written), "no state written");
  const std::vector<double> values = ParameterValues(plug);
  FUZZ_CHECK(plug.ReadState(&written, 0) == written.Size(), "the plug-in's own state is refused");
  StateChunk again;
  FUZZ_CHECK(plug.WriteState(&again), "no state written");
  FUZZ_CHECK(
      again.Size() == written.Size() &&
          std::memcmp(again.Data(), written.Data(), static_cast<size_t>(written.Size())) == 0,
      "own state does not write back to the same bytes");
  (void)values;
  return 0;
}
