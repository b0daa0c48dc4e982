// The plug-in's state read from a host chunk on a live instance: any bytes leave every value
// finite and in range with both pairs in order, and the state the plug-in then writes reads back
// and writes to the same bytes.
#include <cstring>

#include "FuzzHost.h"
#include "StateChunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzInstance instance(44100);
  instance.Reset();
  Malvoren& plug = *instance.plug;

  // The first byte picks the entry point and where the state starts; the rest is the chunk.
  const uint8_t mode = size > 0 ? data[0] : 0;
  StateChunk chunk;
  if (size > 1 && !chunk.Append(data + 1, static_cast<int>(size - 1))) return 0;
  const int start = (mode >> 2) % 16;
  int end = 0;
  switch (mode & 3) {
    case 0:
      end = plug.ReadState(&chunk, start);
      break;
    case 1:
      end = plug.ReadStateFlagged(&chunk, start, true);
      break;
    default:
      end = plug.UnserializeParams(&chunk, start, (mode & 1) != 0);
      break;
  }
  FUZZ_CHECK(end == -1 || (end >= start && end <= chunk.Size()), "read ended at %d of %d", end,
             chunk.Size());
  CheckParametersInRangeAndPairsInOrder(plug);

  StateChunk written;
  FUZZ_CHECK(plug.WriteState(&written), "no state written");
  const std::vector<double> values = ParameterValues(plug);
  FUZZ_CHECK(plug.ReadState(&written, 0) == written.Size(), "own state not read whole");
  StateChunk again;
  FUZZ_CHECK(plug.WriteState(&again), "no state written");
  FUZZ_CHECK(
      again.Size() == written.Size() &&
          std::memcmp(again.Data(), written.Data(), static_cast<size_t>(written.Size())) == 0,
      "own state does not write back to the same bytes");
  FUZZ_CHECK(ParameterValues(plug) == values, "own state does not read back to the same values");
  return 0;
}
