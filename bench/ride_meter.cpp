// One K-weighted momentary meter, per sample pair and with its level read once per block.
#include <benchmark/benchmark.h>

#include <vector>

#include "LoudnessMeter.h"
#include "ride_bench_signals.h"

namespace {

using ride_bench::kBlock;
using ride_bench::kRate;

// Drives a single meter over a looping programme; its state carries on across blocks and across
// the wrap.
void BM_LoudnessMeter(benchmark::State& state) {
  static const std::vector<double> main = ride_bench::Programme(10.0, 997.0, 1);
  LoudnessMeter meter{};
  meter.Init(0.4, kRate, static_cast<int>(state.range(0)));
  // Whole blocks only: 480000 samples give 937 blocks of 512, and the last 256 samples are never
  // metered.
  const int blocks = static_cast<int>(main.size()) / kBlock;
  int block = 0;
  for (auto _ : state) {
    const double* x = main.data() + static_cast<size_t>(block) * kBlock;
    for (int i = 0; i < kBlock; ++i) {
      meter.Process(x[i], x[i]);
    }
    // Keeps the level used, so the compiler cannot drop the metering as dead work.
    benchmark::DoNotOptimize(meter.LevelDb());
    block = block + 1 == blocks ? 0 : block + 1;
  }
  ride_bench::SetBlockCounters(state);
}

BENCHMARK(BM_LoudnessMeter)->Name("LoudnessMeter/momentary")->Arg(kMeterMomentary);
BENCHMARK(BM_LoudnessMeter)->Name("LoudnessMeter/sum")->Arg(kMeterSum);

}  // namespace
