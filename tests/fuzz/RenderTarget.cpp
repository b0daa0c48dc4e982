// Bytes as a host's traffic at one of several rates: blocks of samples (any float, NaN and
// infinities included, on main and side), host control codes, side-chain and bypass toggles and
// restores of arbitrary records. A ridden block is always finite (with Sync on and the transport
// standing the input passes untouched), the published gain and
// levels stay finite and in range, and the latency is what the pre-delay asks for.
#include <cmath>
#include <cstring>
#include <vector>

#include "FuzzHost.h"

namespace {

/** Reads the input front to back; past its end every read gives zeros. */
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
  bool More() const { return mAt < mSize; }
  void Bytes(void* out, size_t count) {
    auto* bytes = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < count; ++i) bytes[i] = mAt < mSize ? mData[mAt++] : 0;
  }
  uint8_t Byte() {
    uint8_t b = 0;
    Bytes(&b, 1);
    return b;
  }

 private:
  const uint8_t* mData;
  size_t mSize;
  size_t mAt = 0;
};

constexpr int kRates[] = {8000, 44100, 96000, 384000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzInstance* instances[4] = {};
  Reader in(data, size);
  const int which = in.Byte() % 4;
  if (!instances[which]) instances[which] = new FuzzInstance(kRates[which]);
  FuzzInstance& instance = *instances[which];
  instance.Reset();
  Malvoren& plug = *instance.plug;
  IPlugProcessRTAS& process = *instance.process;

  std::vector<float> main(FuzzInstance::kMaxBlock), side(FuzzInstance::kMaxBlock),
      out(FuzzInstance::kMaxBlock);
  bool bypassed = false;
  for (int step = 0; step < 64 && in.More(); ++step) {
    switch (in.Byte() % 6) {
      case 0:
      case 1: {  // a block: its size, then its main samples; the side is the main reversed
        const int frames = 1 + (in.Byte() | (in.Byte() << 8)) % FuzzInstance::kMaxBlock;
        const size_t given = std::min<size_t>(static_cast<size_t>(frames), 64);
        in.Bytes(main.data(), given * sizeof(float));
        for (size_t i = given; i < static_cast<size_t>(frames); ++i) main[i] = main[i % given];
        for (int i = 0; i < frames; ++i)
          side[static_cast<size_t>(i)] = main[static_cast<size_t>(frames - 1 - i)];
        float* mains[1] = {main.data()};
        float* outs[1] = {out.data()};
        FUZZ_CHECK(process.Render(mains, side.data(), outs, frames) == kRtasNoErr, "render failed");
        if (!bypassed && plug.mTransportRunning) {
          for (int i = 0; i < frames; ++i)
            FUZZ_CHECK(std::isfinite(out[static_cast<size_t>(i)]), "sample %d is %g", i,
                       out[static_cast<size_t>(i)]);
        } else if (!bypassed) {
          // Sync on and the transport standing: the input passes as it came (a signalling NaN
          // may come out quiet).
          for (size_t i = 0; i < static_cast<size_t>(frames); ++i)
            FUZZ_CHECK(out[i] == main[i] || (std::isnan(out[i]) && std::isnan(main[i])),
                       "a standing transport changed sample %zu from %g to %g", i, main[i], out[i]);
        }
        const double gain = plug.mCurrentGain.load();
        FUZZ_CHECK(gain == -144.0 || (gain >= -24.0 - 1e-9 && gain <= 24.0 + 1e-9),
                   "gain %g (mode %d, hold %d, range %g .. %g, idle %g, automation %d)", gain,
                   plug.mMode, plug.mGainHold, plug.mRangeMin, plug.mRangeMax, plug.mIdleGain,
                   plug.mAutomation.load());
        FUZZ_CHECK(std::isfinite(plug.mOutputLevel) && plug.mOutputLevel >= -144.0 &&
                       std::isfinite(plug.mInputLevel) && plug.mInputLevel >= -144.0,
                   "levels %g %g", plug.mOutputLevel, plug.mInputLevel);
        if (bypassed) break;  // a bypassed block hands no latency over
        int32_t latency = -1;
        process.GetLatencySamples(&latency);
        FUZZ_CHECK(latency == LookAheadSamples(plug.GetParam(kPreDelay)->mCurrent,
                                               process.GetSampleRate()),
                   "latency %d", latency);
        break;
      }
      case 2: {  // a host control code
        const int index = 1 + in.Byte() % process.GetNumControls();
        int32_t code = 0;
        in.Bytes(&code, sizeof code);
        process.HostSetControl(index, code);
        bypassed = process.IsMasterBypassed();
        break;
      }
      case 3:
        process.SetSideChainConnected((in.Byte() & 1) != 0);
        break;
      case 4: {  // a record of the defaults with some of its values overwritten
        std::vector<uint8_t> record = instance.defaults;
        const size_t count = in.Byte() % 8;
        for (size_t n = 0; n < count; ++n) {
          const size_t param = in.Byte() % kNumParams;
          in.Bytes(record.data() + 56 + 8 * param, 8);
        }
        instance.Restore(record);
        CheckParametersInRangeAndPairsInOrder(plug);
        break;
      }
      default:
        process.Idle();
        break;
    }
  }
  return 0;
}
