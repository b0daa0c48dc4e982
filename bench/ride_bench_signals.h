#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace ride_bench {

inline constexpr double kRate = 48000.0;
inline constexpr int kBlock = 512;

// A deterministic programme of `seconds` at 48 kHz: a tone plus noise whose level steps every
// 0.35 s through loud, quiet and near-silent passages, so the gate opens and closes.
inline std::vector<double> Programme(double seconds, double freq, uint32_t seed) {
  const double levelsDb[] = {-24.0, -12.0, -70.0, -30.0, -18.0, -55.0, -40.0};
  const int frames = static_cast<int>(seconds * kRate);
  const int passage = static_cast<int>(0.35 * kRate);
  std::vector<double> x(static_cast<size_t>(frames));
  uint32_t state = seed;
  for (int i = 0; i < frames; ++i) {
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    const double amplitude = std::pow(10.0, levelsDb[(i / passage) % 7] / 20);
    x[i] = amplitude * (0.7 * std::sin(2 * std::numbers::pi * freq * i / kRate) + 0.5 * noise);
  }
  return x;
}

// After a run of one kBlock-sample block per iteration: items_per_second is samples per second
// per core; "realtime" is audio seconds per CPU second.
inline void SetBlockCounters(benchmark::State& state) {
  const double samples = static_cast<double>(state.iterations()) * kBlock;
  state.SetItemsProcessed(static_cast<int64_t>(samples));
  state.counters["realtime"] = benchmark::Counter(samples / kRate, benchmark::Counter::kIsRate);
}

}  // namespace ride_bench
