#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "AudioEngine.h"
#include "Cocoa.h"
#include "FuzzCheck.h"
#include "IParam.h"
#include "IPlugProcessRTAS.h"
#include "Malvoren.h"

/**
 * One live plug-in instance in the host stand-in for the targets that feed it: made once per
 * process and rate, initialised mono with a side chain, its editor built from the checked-in
 * bitmaps. Each input starts from the defaults again.
 */
class FuzzInstance {
 public:
  static constexpr uint32_t kChunkId = FourCC("QRM7");
  static constexpr int kMaxBlock = 1024;

  explicit FuzzInstance(int rate) {
    static const bool prepared = [] {
      rtaslib::ResetHost();
      rtaslib::Engine().mVariableQuantum = 1;
      rtaslib::Engine().mMaximumQuantum = kMaxBlock;
      cocoa::RegisterBundle("com.Quorvanics.rtas.Malvoren", "/nonexistent/Malvoren.dpm",
                            "/nonexistent/Malvoren.dpm/Malvoren", MALVOREN_RESOURCE_DIR);
      return true;
    }();
    (void)prepared;
    process = std::make_unique<IPlugProcessRTAS>(kChunkId);
    plug = static_cast<Malvoren*>(process->FetchPlug());
    process->InitializeEffect(1, 1, rate);
    defaults = Save();
  }

  std::vector<uint8_t> Save() { return process->HostSaveChunk(kChunkId); }
  RtasStatus Restore(std::vector<uint8_t> record) {
    return process->SetStateChunk(kChunkId, reinterpret_cast<SFicPlugInChunk*>(record.data()));
  }
  void Reset() {
    process->SetSideChainConnected(false);
    process->HostSetControl(1, 0);  // bypass off
    Restore(defaults);
  }

  std::unique_ptr<IPlugProcessRTAS> process;
  Malvoren* plug = nullptr;
  std::vector<uint8_t> defaults;
};

/** Every configured parameter finite and inside its range; both bound pairs in order. */
inline void CheckParametersInRangeAndPairsInOrder(Malvoren& plug) {
  for (int i = 0; i < kNumConfiguredParams; ++i) {
    const IParam* p = plug.GetParam(i);
    const double v = p->mCurrent;
    FUZZ_CHECK(std::isfinite(v) && v >= p->mLowest && v <= p->mHighest, "parameter %d = %.17g", i,
               v);
  }
  // One step of a host control's grid counts as in order.
  const double lowCut = plug.GetParam(kLowCut)->mCurrent;
  const double highCut = plug.GetParam(kHighCut)->mCurrent;
  FUZZ_CHECK(lowCut <= highCut + 22000.0 / 1e9, "LowCut %.17g above HighCut %.17g", lowCut,
             highCut);
  const double rangeMin = plug.GetParam(kRangeMin)->mCurrent;
  const double rangeMax = plug.GetParam(kRangeMax)->mCurrent;
  FUZZ_CHECK(rangeMin <= rangeMax + 48.0 / 1e9, "RangeMin %.17g above RangeMax %.17g", rangeMin,
             rangeMax);
}

inline std::vector<double> ParameterValues(Malvoren& plug) {
  std::vector<double> values;
  for (int i = 0; i < plug.NParams(); ++i) values.push_back(plug.GetParam(i)->mCurrent);
  return values;
}
