// RideSamples over a long programme with its side chain, at 48 kHz in 512-sample blocks, beside
// the plain per-sample reference (RideReference, the baseline), measured in the same run.
// Counters: items_per_second is samples per second per core; "realtime" is audio seconds per
// CPU second. After the runs a table gives each setup's ×realtime and its speed-up over the
// baseline, from the medians when the run has repetitions (--benchmark_repetitions=N), else from
// the single runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RideProcessor.h"
#include "RideReference.h"
#include "ride_bench_signals.h"

namespace {

using ride_bench::kBlock;
using ride_bench::kRate;

enum Setup { kDefaults, kBandFilter, kSideChain1, kSideChain2LookAhead, kNoiseDetection };

const char* const kSetupNames[] = {"defaults", "band_filter", "sidechain1",
                                   "sidechain2_predelay100ms", "noise_detection"};

void Configure(RideProcessor& ride, Setup setup) {
  switch (setup) {
    case kDefaults:
      break;
    case kBandFilter:
      ride.mFilterMode = 1;
      break;
    case kSideChain1:
      ride.mMode = kModeSideChain1;
      break;
    case kSideChain2LookAhead:
      ride.mMode = kModeSideChain2;
      ride.mPreDelay = 100.0;
      ride.SetDelayLengths();
      break;
    case kNoiseDetection:
      ride.mNoiseDetection = 1;
      break;
  }
}

template <Setup setup, bool baseline>
void BM_RideSamples(benchmark::State& state) {
  static const std::vector<double> main = ride_bench::Programme(30.0, 997.0, 1);
  static const std::vector<double> side = ride_bench::Programme(30.0, 440.0, 2);
  std::vector<double> mainIn = main, sideIn = side, out(main.size());

  RideProcessor ride(kRate);
  Configure(ride, setup);
  // Only the baseline runs take the copy (six delay lines' worth of it).
  std::optional<RideReference> reference;
  if (baseline) reference.emplace(ride);

  const int blocks = static_cast<int>(main.size()) / kBlock;
  int block = 0;
  for (auto _ : state) {
    const size_t offset = static_cast<size_t>(block) * kBlock;
    double* inputs[2] = {mainIn.data() + offset, sideIn.data() + offset};
    double* outputs[1] = {out.data() + offset};
    if (baseline) {
      reference->RideSamples(inputs, outputs, kBlock, 2, 1);
    } else {
      ride.RideSamples(inputs, outputs, kBlock, 2, 1);
    }
    benchmark::DoNotOptimize(out[offset]);
    block = block + 1 == blocks ? 0 : block + 1;
  }
  ride_bench::SetBlockCounters(state);
}

#define RIDE_SETUP(setup, name)                                                  \
  BENCHMARK(BM_RideSamples<setup, true>)->Name("RideSamples/" name "/baseline"); \
  BENCHMARK(BM_RideSamples<setup, false>)->Name("RideSamples/" name)

RIDE_SETUP(kDefaults, "defaults");
RIDE_SETUP(kBandFilter, "band_filter");
RIDE_SETUP(kSideChain1, "sidechain1");
RIDE_SETUP(kSideChain2LookAhead, "sidechain2_predelay100ms");
RIDE_SETUP(kNoiseDetection, "noise_detection");

/** The console output as usual, and the CPU time per iteration of each run kept for the table:
 *  the median aggregate where there is one, else the run itself. */
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) {
        Entry& entry = mTimes[run.run_name.function_name];
        if (median || !entry.median) entry = {run.GetAdjustedCPUTime(), median};
      }
    }
  }

  void PrintTable() const {
    std::printf("\n%-26s %14s %14s %9s\n", "RideSamples", "baseline xRT", "loop xRT", "speed-up");
    for (const char* name : kSetupNames) {
      const auto loop = mTimes.find("RideSamples/" + std::string(name));
      const auto base = mTimes.find("RideSamples/" + std::string(name) + "/baseline");
      if (loop == mTimes.end() || base == mTimes.end()) continue;
      // CPU time per block of kBlock samples, in the reporter's unit (ns by default).
      const double blockSeconds = kBlock / kRate;
      const double loopRealtime = blockSeconds / (loop->second.time * 1e-9);
      const double baseRealtime = blockSeconds / (base->second.time * 1e-9);
      std::printf("%-26s %14.1f %14.1f %8.2fx\n", name, baseRealtime, loopRealtime,
                  base->second.time / loop->second.time);
    }
    std::printf("core: %s\n", CoreName().c_str());
  }

 private:
  struct Entry {
    double time = 0.0;
    bool median = false;
  };

  static std::string CoreName() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
      if (line.rfind("model name", 0) == 0) {
        const size_t colon = line.find(':');
        return colon == std::string::npos ? line : line.substr(colon + 2);
      }
    }
    return "unknown";
  }

  std::map<std::string, Entry> mTimes;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}
