// The settings chunk with arbitrary records: the host's 56-byte header and whatever follows it.
// Any record leaves every value finite and in range with both pairs in order, restores the same
// way twice, compares as matching once restored from the plug-in's own save, and a save restored
// saves to the same bytes.
#include <cstring>

#include "FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzInstance instance(48000);
  instance.Reset();
  Malvoren& plug = *instance.plug;
  constexpr size_t kHeader = 56;

  // The host's header (its size field says what the record holds), then the input.
  std::vector<uint8_t> record(instance.defaults.begin(), instance.defaults.begin() + kHeader);
  record.insert(record.end(), data, data + size);
  const int32_t recordSize = static_cast<int32_t>(record.size());
  std::memcpy(record.data(), &recordSize, sizeof recordSize);

  bool matches = false;
  instance.process->CompareStateChunk(reinterpret_cast<SFicPlugInChunk*>(record.data()), &matches);
  FUZZ_CHECK(instance.Restore(record) == kRtasNoErr, "restore refused");
  CheckParametersInRangeAndPairsInOrder(plug);
  const std::vector<double> once = ParameterValues(plug);
  instance.Restore(record);
  FUZZ_CHECK(ParameterValues(plug) == once, "a second restore of the record differs");

  const std::vector<uint8_t> saved = instance.Save();
  FUZZ_CHECK(!saved.empty(), "nothing saved");
  std::vector<uint8_t> copy = saved;
  instance.process->CompareStateChunk(reinterpret_cast<SFicPlugInChunk*>(copy.data()), &matches);
  FUZZ_CHECK(matches, "the plug-in's own save does not match its state");
  instance.Restore(saved);
  FUZZ_CHECK(instance.Save() == saved, "a save restored does not save to the same bytes");
  return 0;
}
