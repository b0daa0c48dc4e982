// The plug-in's whole audio block against its ride loop, at 48 kHz in 512-sample blocks, on the
// programme of the ride benchmark with its side chain. HostBlock goes the host's way in: float
// buffers through IPlugRTAS::ProcessHostAudio (mutex, binding, conversion, HandleAudioBlock and
// conversion back); RideLoop runs only RideSamples on double buffers. The difference between the
// two is the block's overhead outside the loop. HostBlock/sync_on_stopped measures that overhead
// directly: the whole block with the transport standing, so the loop is replaced by a copy.
// Counters: items_per_second is samples per second per core; "realtime" is audio seconds per
// CPU second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AudioEngine.h"
#include "DirectMidiClient.h"
#include "IPlugProcessRTAS.h"
#include "Malvoren.h"
#include "ride_bench_signals.h"

namespace {

using ride_bench::kBlock;
using ride_bench::kRate;

const std::vector<double>& MainSignal() {
  static const std::vector<double> main = ride_bench::Programme(30.0, 997.0, 1);
  return main;
}
const std::vector<double>& SideSignal() {
  static const std::vector<double> side = ride_bench::Programme(30.0, 440.0, 2);
  return side;
}

/** One instance in the host stand-in, initialised mono at 48 kHz with its side chain connected. */
struct BenchHost {
  enum Transport { kNoSync, kPlaying, kStopped };

  explicit BenchHost(Transport sync) {
    rtaslib::ResetHost();
    rtaslib::Engine().mVariableQuantum = 1;
    rtaslib::Engine().mMaximumQuantum = kBlock;
    process = std::make_unique<IPlugProcessRTAS>(FourCC("QRM7"));
    plug = static_cast<Malvoren*>(process->FetchPlug());
    process->InitializeEffect(1, 1, static_cast<int>(kRate));
    plug->NoteSideChainState(true);
    plug->ConnectHostChannels(1, 1);
    if (sync != kNoSync) {
      DirectMidiClient* transport = rtaslib::LastMidiClient();
      transport->mTempo = 120.0;
      transport->mPlayState = sync == kPlaying ? 1 : 0;
      plug->GetParam(kSync)->mCurrent = 1;
      plug->ApplyParamChange(kSync);
    }
  }
  ~BenchHost() {
    process.reset();
    rtaslib::ResetHost();
  }
  std::unique_ptr<IPlugProcessRTAS> process;
  Malvoren* plug = nullptr;
};

void BM_RideLoop(benchmark::State& state) {
  BenchHost host(BenchHost::kNoSync);
  std::vector<double> mainIn = MainSignal(), sideIn = SideSignal(), out(mainIn.size());
  const int blocks = static_cast<int>(mainIn.size()) / kBlock;
  int block = 0;
  for (auto _ : state) {
    const size_t offset = static_cast<size_t>(block) * kBlock;
    double* inputs[2] = {mainIn.data() + offset, sideIn.data() + offset};
    double* outputs[1] = {out.data() + offset};
    host.plug->RideSamples(inputs, outputs, kBlock, 2, 1);
    benchmark::DoNotOptimize(out[offset]);
    block = block + 1 == blocks ? 0 : block + 1;
  }
  ride_bench::SetBlockCounters(state);
}

template <BenchHost::Transport sync>
void BM_HostBlock(benchmark::State& state) {
  BenchHost host(sync);
  std::vector<float> mainIn(MainSignal().begin(), MainSignal().end());
  std::vector<float> sideIn(SideSignal().begin(), SideSignal().end());
  std::vector<float> out(mainIn.size());
  const int blocks = static_cast<int>(mainIn.size()) / kBlock;
  int block = 0;
  for (auto _ : state) {
    const size_t offset = static_cast<size_t>(block) * kBlock;
    float* inputs[2] = {mainIn.data() + offset, sideIn.data() + offset};
    float* outputs[1] = {out.data() + offset};
    host.plug->ProcessHostAudio(inputs, outputs, kBlock);
    benchmark::DoNotOptimize(out[offset]);
    block = block + 1 == blocks ? 0 : block + 1;
  }
  ride_bench::SetBlockCounters(state);
}

BENCHMARK(BM_RideLoop)->Name("Malvoren/RideLoop");
BENCHMARK(BM_HostBlock<BenchHost::kNoSync>)->Name("Malvoren/HostBlock/sync_off");
BENCHMARK(BM_HostBlock<BenchHost::kPlaying>)->Name("Malvoren/HostBlock/sync_on_playing");
BENCHMARK(BM_HostBlock<BenchHost::kStopped>)->Name("Malvoren/HostBlock/sync_on_stopped");

}  // namespace
