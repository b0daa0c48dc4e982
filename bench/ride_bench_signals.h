#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "RideTestSignals.h"

namespace ride_bench {

inline constexpr double kRate = 48000.0;
inline constexpr int kBlock = 512;

// A deterministic programme of `seconds` at 48 kHz: a tone plus noise whose level steps every
// 0.35 s through loud, quiet and near-silent passages, so the gate opens and closes.
inline std::vector<double> Programme(double seconds, double freq, uint32_t seed) {
  const std::vector<ride_test::Passage> passages = {
      {0.35, -24.0}, {0.35, -12.0}, {0.35, -70.0}, {0.35, -30.0},
      {0.35, -18.0}, {0.35, -55.0}, {0.35, -40.0},
  };
  return ride_test::Programme(passages, freq, kRate, static_cast<int>(seconds * kRate), seed);
}

// After a run of one kBlock-sample block per iteration: items_per_second is samples per second
// per core; "realtime" is audio seconds per CPU second.
inline void SetBlockCounters(benchmark::State& state) {
  const double samples = static_cast<double>(state.iterations()) * kBlock;
  state.SetItemsProcessed(static_cast<int64_t>(samples));
  state.counters["realtime"] = benchmark::Counter(samples / kRate, benchmark::Counter::kIsRate);
}

}  // namespace ride_bench
