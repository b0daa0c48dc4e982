// RideSamples over a long programme with its side chain, at 48 kHz in 512-sample blocks.
// Counters: items_per_second is samples per second per core; "realtime" is audio seconds per
// CPU second.
#include <benchmark/benchmark.h>

#include <vector>

#include "RideProcessor.h"
#include "ride_bench_signals.h"

namespace {

using ride_bench::kBlock;
using ride_bench::kRate;

enum Setup { kDefaults, kBandFilter, kSideChain2LookAhead };

template <Setup setup>
void BM_RideSamples(benchmark::State& state) {
  static const std::vector<double> main = ride_bench::Programme(30.0, 997.0, 1);
  static const std::vector<double> side = ride_bench::Programme(30.0, 440.0, 2);
  std::vector<double> mainIn = main, sideIn = side, out(main.size());

  RideProcessor ride(kRate);
  switch (setup) {
    case kDefaults:
      break;
    case kBandFilter:
      ride.mFilterMode = 1;
      break;
    case kSideChain2LookAhead:
      ride.mMode = kModeSideChain2;
      ride.mPreDelay = 100.0;
      ride.SetDelayLengths();
      break;
  }

  const int blocks = static_cast<int>(main.size()) / kBlock;
  int block = 0;
  for (auto _ : state) {
    const size_t offset = static_cast<size_t>(block) * kBlock;
    double* inputs[2] = {mainIn.data() + offset, sideIn.data() + offset};
    double* outputs[1] = {out.data() + offset};
    ride.RideSamples(inputs, outputs, kBlock, 2, 1);
    benchmark::DoNotOptimize(out[offset]);
    block = block + 1 == blocks ? 0 : block + 1;
  }
  ride_bench::SetBlockCounters(state);
}

BENCHMARK(BM_RideSamples<kDefaults>)->Name("RideSamples/defaults");
BENCHMARK(BM_RideSamples<kBandFilter>)->Name("RideSamples/band_filter");
BENCHMARK(BM_RideSamples<kSideChain2LookAhead>)->Name("RideSamples/sidechain2_predelay100ms");

}  // namespace
