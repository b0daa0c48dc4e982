#include "RideProcessor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

#include "DbConversion.h"
#include "RideFormulas.h"

namespace {

// A sample that is NaN or infinite would poison the meters' integrators (and the band filters'
// states) for good; it enters the loop as silence instead.
inline double FiniteOrZero(double x) { return std::isfinite(x) ? x : 0.0; }

// ---- What a block may compute once for several owners ------------------------------------------
//
// Two sections, stages or meters with the same coefficients and the same state give the same
// outputs for the same inputs, bit for bit; so do two delay lines of the same length and position
// whose samples to be read are the same. Each shortcut below is taken for a block only when that
// holds at the block's start (and the inputs are the same by construction); the one computed then
// hands its state to the others at the block's end. Equality is of bit patterns, so a NaN or a
// -0.0 in a state never lets two differing states pass for equal.

inline bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Everything Biquad::Process reads and writes.
bool SameSection(const Biquad& a, const Biquad& b) {
  return a.type == b.type && SameBits(a.x1, b.x1) && SameBits(a.x2, b.x2) && SameBits(a.y1, b.y1) &&
         SameBits(a.y2, b.y2) && SameBits(a.b0n, b.b0n) && SameBits(a.b1n, b.b1n) &&
         SameBits(a.b2n, b.b2n) && SameBits(a.a1n, b.a1n) && SameBits(a.a2n, b.a2n);
}

void CopySectionState(const Biquad& from, Biquad& to) {
  to.x1 = from.x1;
  to.x2 = from.x2;
  to.y1 = from.y1;
  to.y2 = from.y2;
}

// Everything KWeightingStage::Process reads and writes.
bool SameStage(const KWeightingStage& a, const KWeightingStage& b) {
  const KWeightingState &s = a.state, &t = b.state;
  const KWeightingDesign &c = a.design, &d = b.design;
  return SameBits(s.x1, t.x1) && SameBits(s.x2, t.x2) && SameBits(s.y1, t.y1) &&
         SameBits(s.y2, t.y2) && SameBits(c.b0, d.b0) && SameBits(c.b1, d.b1) &&
         SameBits(c.b2, d.b2) && SameBits(c.a1, d.a1) && SameBits(c.a2, d.a2);
}

void CopyStageState(const KWeightingStage& from, KWeightingStage& to) { to.state = from.state; }

inline bool IsWeighted(int type) { return type >= kMeterMomentary && type <= kMeterWeightedMean; }
inline bool IsHalved(int type) { return type == kMeterMean || type == kMeterWeightedMean; }

// The meter's two channels compute the same numbers when fed the same samples.
bool ChannelsAlike(const LoudnessMeter& m) {
  return !IsWeighted(m.type) ||
         (SameStage(m.stages[0], m.stages[2]) && SameStage(m.stages[1], m.stages[3]));
}

// The two meters' powers are the same for the same inputs.
bool SameWeighting(const LoudnessMeter& a, const LoudnessMeter& b) {
  if (IsWeighted(a.type) != IsWeighted(b.type)) return false;
  if (!IsWeighted(a.type)) return true;
  for (int k = 0; k < 4; ++k) {
    if (!SameStage(a.stages[k], b.stages[k])) return false;
  }
  return true;
}

// The two meters' states and levels stay the same for the same inputs.
bool SameMeter(const LoudnessMeter& a, const LoudnessMeter& b) {
  return SameWeighting(a, b) && IsHalved(a.type) == IsHalved(b.type) && SameBits(a.ms, b.ms) &&
         SameBits(a.coef, b.coef) && SameBits(a.offset, b.offset);
}

// An unweighted meter never touches its stages, so they are left as they are.
void CopyMeterState(const LoudnessMeter& from, LoudnessMeter& to) {
  to.ms = from.ms;
  if (!IsWeighted(to.type)) return;
  for (int k = 0; k < 4; ++k) CopyStageState(from.stages[k], to.stages[k]);
}

// ---- The per-sample work -----------------------------------------------------------------------

// How one meter runs in a block.
struct MeterWork {
  bool weighted = false;
  bool halved = false;
  bool mono = false;  // both channels are fed and hold the same: the second is not computed
};

MeterWork WorkOf(const LoudnessMeter& m, bool inputsAlike) {
  return {IsWeighted(m.type), IsHalved(m.type), inputsAlike && ChannelsAlike(m)};
}

// A meter as the loop holds it for a block, apart from the processor. The arithmetic is
// LoudnessMeter::Process's, split in two so that another meter may take over a computed power.
struct LoopMeter {
  KWeightingStage l0, l1, r0, r1;
  double ms, coef, offset;
  MeterWork w;

  void Load(const LoudnessMeter& m, MeterWork work) {
    l0 = m.stages[0];
    l1 = m.stages[1];
    r0 = m.stages[2];
    r1 = m.stages[3];
    ms = m.ms;
    coef = m.coef;
    offset = m.offset;
    w = work;
  }

  // Back into m; a mono meter's second channel takes the first's state, which it would have had.
  void Store(LoudnessMeter& m) const {
    m.stages[0] = l0;
    m.stages[1] = l1;
    if (w.mono && w.weighted) {
      CopyStageState(l0, m.stages[2]);
      CopyStageState(l1, m.stages[3]);
    } else {
      m.stages[2] = r0;
      m.stages[3] = r1;
    }
    m.ms = ms;
  }

  // The weighted power r² + l², unhalved; with w.mono, r² is l².
  [[gnu::always_inline]] double Power(double l, double r) {
    if (w.weighted) {
      l = l1.Process(l0.Process(l));
      r = w.mono ? l : r1.Process(r0.Process(r));
    }
    return r * r + l * l;
  }

  [[gnu::always_inline]] void Integrate(double p) {
    if (w.halved) {
      p = p * 0.5;
    }
    IntegrateMeanSquare(ms, p, coef);
  }

  [[gnu::always_inline]] double LevelDb() const { return LinearToDb(std::sqrt(ms) * offset); }
};

// ---- Meters in lanes ---------------------------------------------------------------------------
//
// The fast detector pass runs several mono meters side by side, one per lane of a vector of
// doubles. Lane by lane, +, - and * on these vectors are the IEEE operations of the scalar code,
// taken in the same order and never contracted (-ffp-contract=off), so each lane's results are
// its meter's to the bit. A function with the AVX target compiles Lanes4 to AVX registers, any
// other to pairs of SSE2 operations. Lane values are passed by reference only, so no calling
// convention depends on the target.
using Lanes2 = double __attribute__((vector_size(16)));
using Lanes4 = double __attribute__((vector_size(32)));

template <class V>
inline constexpr int kLaneCount = static_cast<int>(sizeof(V) / sizeof(double));

// The meter each lane of the detector pass runs: two lanes hold the main and output meters, four
// add the side and the delayed meter (lane 3).
constexpr int kMainLane = 0, kOutputLane = 1, kSideLane = 2;

// The lanes' values in lane order: main, output, side, delayed (the last two only with four).
template <class V>
[[gnu::always_inline]] inline void SetLanes(V& x, double main, double output, double side,
                                            double delayed) {
  if constexpr (kLaneCount<V> == 2) {
    x = V{main, output};
    (void)side, (void)delayed;
  } else {
    x = V{main, output, side, delayed};
  }
}

// A second-order section per lane: a band section (Biquad::Process of a high- or low-pass type)
// or a K-weighting stage, each with its own offset.
template <class V>
struct SectionLanes {
  V b0, b1, b2, a1, a2, x1, x2, y1, y2;

  void SetLane(int i, const Biquad& s) {
    SetCoefficients(i, s.b0n, s.b1n, s.b2n, s.a1n, s.a2n);
    SetState(i, s.x1, s.x2, s.y1, s.y2);
  }
  void SetLane(int i, const KWeightingStage& s) {
    SetCoefficients(i, s.design.b0, s.design.b1, s.design.b2, s.design.a1, s.design.a2);
    SetState(i, s.state.x1, s.state.x2, s.state.y1, s.state.y2);
  }
  void GetState(int i, Biquad& s) const { GetState(i, s.x1, s.x2, s.y1, s.y2); }
  void GetState(int i, KWeightingStage& s) const {
    GetState(i, s.state.x1, s.state.x2, s.state.y1, s.state.y2);
  }

  // The section's difference equation in every lane; x is replaced by the outputs.
  [[gnu::always_inline]] void Process(V& x, double offset) {
    const V in = x + offset;
    SecondOrderStep(b0, b1, b2, a1, a2, x1, x2, y1, y2, in, offset, x);
  }

 private:
  void SetCoefficients(int i, double c0, double c1, double c2, double d1, double d2) {
    b0[i] = c0;
    b1[i] = c1;
    b2[i] = c2;
    a1[i] = d1;
    a2[i] = d2;
  }
  void SetState(int i, double px1, double px2, double py1, double py2) {
    x1[i] = px1;
    x2[i] = px2;
    y1[i] = py1;
    y2[i] = py2;
  }
  void GetState(int i, double& px1, double& px2, double& py1, double& py2) const {
    px1 = x1[i];
    px2 = x2[i];
    py1 = y1[i];
    py2 = y2[i];
  }
};

// The meter bank: per lane a mono, K-weighted, unhalved meter (LoopMeter's first channel; the
// second takes its state when stored) and the band sections ahead of it.
template <class V>
struct MeterBank {
  SectionLanes<V> bandHigh, bandLow, shelf, highPass;
  V ms, coef;

  void Load(LoopMeter* const* meters, Biquad* const* high, Biquad* const* low, bool band) {
    for (int i = 0; i < kLaneCount<V>; ++i) {
      shelf.SetLane(i, meters[i]->l0);
      highPass.SetLane(i, meters[i]->l1);
      ms[i] = meters[i]->ms;
      coef[i] = meters[i]->coef;
      if (band) {
        bandHigh.SetLane(i, *high[i]);
        bandLow.SetLane(i, *low[i]);
      }
    }
  }

  void Store(LoopMeter* const* meters, Biquad* const* high, Biquad* const* low, bool band) const {
    for (int i = 0; i < kLaneCount<V>; ++i) {
      shelf.GetState(i, meters[i]->l0);
      highPass.GetState(i, meters[i]->l1);
      meters[i]->ms = ms[i];
      if (band) {
        bandHigh.GetState(i, *high[i]);
        bandLow.GetState(i, *low[i]);
      }
    }
  }

  // The K-weighted power r² + l² with r = l, then the integration; x is consumed.
  [[gnu::always_inline]] void Meter(V& x, V& power) {
    shelf.Process(x, kKWeightingOffset);
    highPass.Process(x, kKWeightingOffset);
    const V square = x * x;
    power = square + square;
    IntegrateMeanSquare(ms, power, coef);
  }
};

// A meter's level from its mean square. No memo: a mean square in steady silence lies below the
// gate, which the bounds tell without a level, and the memo's test costs more than it spares
// elsewhere.
struct LevelOf {
  double offset;
  [[gnu::always_inline]] double operator()(double meanSquare) const {
    return LinearToDb(std::sqrt(meanSquare) * offset);
  }
};

// A gain whose argument has the same bits as the one before is the same result, so the library
// call is skipped from one steady chunk to the next. The memo holds a true (argument, result) pair
// from the start.
struct LinearMemo {
  double db = 0.0, linear = DbToLinear(0.0);
  [[gnu::always_inline]] double operator()(double gainDb) {
    if (!SameBits(gainDb, db)) {
      db = gainDb;
      linear = DbToLinear(gainDb);
    }
    return linear;
  }
};

// GateOpens(RoundedGateLevelDb(level), threshold) without the division. It relies on the two
// formulas' shapes: the rounded level is floor(t) / 10 with t = level × 10 + 0.5, and the gate
// opens at or above the threshold. floor(t) / 10 rounds monotonically, so the integers q whose
// tenth opens the gate are those from the least one, q0, upward; and floor(t) >= q0 holds exactly
// when t >= q0, q0 being an integer. For a threshold that is not a modest finite number the test
// is taken as it stands.
struct GateTest {
  double threshold;
  bool exact;
  double q0 = 0.0;

  explicit GateTest(double noiseLevel)
      : threshold(noiseLevel), exact(std::isfinite(noiseLevel) && std::fabs(noiseLevel) < 1e9) {
    if (!exact) return;
    q0 = std::ceil(noiseLevel * 10);
    while (GateOpens((q0 - 1) / 10, noiseLevel)) q0 -= 1;
    while (!GateOpens(q0 / 10, noiseLevel)) q0 += 1;
  }

  [[gnu::always_inline]] bool Open(double levelDb) const {
    return exact ? levelDb * 10 + 0.5 >= q0 : GateOpens(RoundedGateLevelDb(levelDb), threshold);
  }
};

// Mean squares far enough from a level boundary that the side they lie on is known without the
// logarithm. A level grows with its mean square, and the level as computed,
// kDbPerLn × log(√ms × offset), is within a few units in the last place of the exact value, far
// inside the margin of 1e-5 of the mean square (about 4e-5 dB) kept on each side here. Near a
// boundary, below the floor and for a mean square that is not a number, the level is computed.
struct LevelBounds {
  // Surely above / surely below the level. Never true where the bound is not finite or the level
  // is near the floor.
  double above = kInfinity, below = -kInfinity;

  static constexpr double kInfinity = __builtin_inf();

  LevelBounds() = default;
  LevelBounds(double levelDb, double offset) {
    if (!std::isfinite(levelDb) || levelDb < kLevelFloorDb + 4 || !(offset > 0.0) ||
        !std::isfinite(offset)) {
      return;
    }
    // √ms × offset = 10^(level / 20): ms = exp(2 × (level / kDbPerLn − ln offset)).
    const double ms = std::exp(2 * (levelDb / kDbPerLn - std::log(offset)));
    if (!std::isfinite(ms) || !(ms > 0.0)) return;
    above = ms * (1 + 1e-5);
    below = ms * (1 - 1e-5);
  }
};

// What the gate and the range limit tell from the mean squares alone. The range bounds rely on
// the shapes of TargetGainDb (target − level, falling as the level rises) and RangeLimitedDb
// (raised to RangeMin, then cut to RangeMax): below the level target − RangeMax the limited gain
// is RangeMax, above target − RangeMin it is min(RangeMin, RangeMax). SideChain2's gain, the
// difference of two levels, has no such bound.
struct SureRide {
  LevelBounds gate;        // the gate's threshold on the gate meter
  LevelBounds raiseToMax;  // target − RangeMax on the main meter: below it the gain is RangeMax
  LevelBounds cutToMin;    // target − RangeMin: above it the gain is RangeMin (or RangeMax first)
  double lowest;           // the range limit of a gain below RangeMin

  SureRide(const GateTest& gateTest, int mode, double targetLevel, double rangeMin, double rangeMax,
           double gateOffset, double mainOffset)
      : lowest(std::min(rangeMin, rangeMax)) {
    // Open where level × 10 + 0.5 reaches q0.
    if (gateTest.exact) gate = LevelBounds((gateTest.q0 - 0.5) / 10, gateOffset);
    if (mode != kModeSideChain2 && std::isfinite(rangeMin) && std::isfinite(rangeMax)) {
      raiseToMax = LevelBounds(targetLevel - rangeMax, mainOffset);
      cutToMin = LevelBounds(targetLevel - rangeMin, mainOffset);
    }
  }
};

// The loop's samples per chunk: its per-chunk arrays live on the stack.
constexpr int kChunk = 64;

// Silence for lanes that run only beside others; as long as a chunk.
alignas(16) constexpr double kSilence[kChunk] = {};

// Per-block decisions of the loop.
struct BlockPlan {
  bool mainMono;          // mL == mR
  bool sideMono;          // sL == sR
  bool sideSignalIsMain;  // (sL, sR) == (mL, mR)
  bool outSignalMono;     // the output meter's two inputs are equal
  bool sideMeterIsMain;   // the side meter is fed as the main meter and equals it
  int noiseSource;        // 0: its own weighting; 1: the main meter's power; 2: the side meter's
  int delayedCopyOf;      // 0: its own; 1: a copy of the main meter; 2: of the side meter
  MeterWork main, side, noise, output, delayed;
};

// The block's hoisted settings and the loop's state.
struct RideBlock {
  const double* mainIn;
  const double* sideIn;
  double* out;
  int frames;
  bool sideConnected;
  bool noiseGate;
  double noiseLevel, targetLevel, idleGain, rangeMin, rangeMax, smoothing;
  bool gainHold, ab, publishing, reading;
  double volume, readGain;
  BlockPlan plan;
  double smoothed, lastActive, publishedLinear;
  int rideActive;
};

// A section the detector's lanes can run: the two oversampling types step twice per sample.
bool IsPlainSection(const Biquad& s) {
  return s.type != kBiquadOversampleZero && s.type != kBiquadOversampleHold;
}

// The plans the detector's lanes take, those of the shipped meter types where every shortcut
// holds: all meters K-weighted and unhalved, every meter's channels alike (or the meter a copy of
// another), the noise meter on another's weighting.
bool IsSimple(const BlockPlan& plan, bool filtered) {
  const auto monoWeighted = [](const MeterWork& w) { return w.weighted && !w.halved && w.mono; };
  return monoWeighted(plan.main) && (plan.sideMeterIsMain || monoWeighted(plan.side)) &&
         plan.noiseSource != 0 && plan.noise.weighted && !plan.noise.halved &&
         monoWeighted(plan.output) && (plan.delayedCopyOf != 0 || monoWeighted(plan.delayed)) &&
         (!filtered ||
          (plan.mainMono && (plan.sideSignalIsMain || plan.sideMono) && plan.outSignalMono));
}

// Samples [from, to) of a chunk for the detector pass in lanes: the detector half (this chunk's
// main and side meters) and the metering half (the output and delayed meters of the chunk
// before), each running or not. A half that does not run takes silence into spare copies of its
// states, which are dropped; its per-sample results are written but never read.
struct LaneSpan {
  int from, to;
  bool detecting, metering;
};

template <class T>
T* LiveOrSpare(T& live, T& spare, bool running) {
  if (running) return &live;
  spare = live;
  return &spare;
}

// One block of the ride for one detector mode (kModeInternal..kModeSideChain2, or -1 for a mode
// without meters) and band-filter setting. Every operation and its order are those of the plain
// per-sample loop; only work the plan shows to be a copy is skipped.
//
// The block runs in chunks, each in passes: the detector (filters and meters, long chains of
// dependent operations), the gate (levels, gate and wanted gain: library calls that do not depend
// on each other across samples), then the ride (smoothing, gain, output and the published lines).
// The output and delayed meters of a chunk run in the next chunk's detector pass, beside its
// meters. Each state still sees its own operations in sample order, so the results are those of
// one pass per sample; split, each pass's chains overlap from sample to sample instead of waiting
// on each other. The states live in this object for the block and go back at its end.
template <int kMode, bool kFiltered>
class RideLoop {
 public:
  static constexpr bool kMetered = kMode >= kModeInternal && kMode <= kModeSideChain2;

  RideLoop(RideBlock& block, RideProcessor& ride);

  void Run() {
    for (start = 0, chunk = 0;; start += kChunk, chunk = 1 - chunk) {
      n = std::max(0, std::min(kChunk, b.frames - start));
      DelayDetectorSignals();
      Detect();
      if (n == 0) break;
      if constexpr (kMetered) GateAndWantedGain();
      Ride();
      previous = n;
    }
    StoreBack();
  }

  // The detector pass in the lanes of V, for DetectInLanes below and its AVX build.
  template <class V>
  [[gnu::always_inline]] void DetectInLanesOf(const LaneSpan& span);

 private:
  struct Signals {
    double mL, mR, sL, sR;
  };

  // The chunk before through the detector lines, whose outputs replace their inputs: nothing else
  // reads those lines, so running them ahead of the meters keeps every line's order.
  void DelayDetectorSignals() {
    if constexpr (kMetered) {
      r.mDelays[2].ProcessBlock(detectorL[1 - chunk], detectorL[1 - chunk], previous);
      r.mDelays[3].ProcessBlock(detectorR[1 - chunk], detectorR[1 - chunk], previous);
    }
  }

  void Detect();
  void DetectInLanes(const LaneSpan& span);
  Signals SignalsAt(int k);
  void DetectPlain(int k);
  void MeterOutputPlain(int k);
  void GateAndWantedGain();
  void Ride();
  void StoreBack();

  RideBlock& b;
  RideProcessor& r;
  const BlockPlan plan;
  const int gateSource;  // which meter keys the gate: 0 main, 1 side, 2 noise
  const bool gateIsMain;
  bool inLanes = false, fourLanes = false;

  // The block's states; the sections and meters as copies the compiler can keep apart from the
  // processor and the buffers.
  std::array<Biquad, 12> f;
  LoopMeter mainMeter, sideMeter, noiseMeter, outputMeter, delayedMeter;
  LoopMeter spareMeters[4];
  Biquad spareHigh[4], spareLow[4];
  double smoothed, lastActive, publishedLinear;
  int rideActive;

  const LevelOf gateLevelOf, mainLevelOf, sideLevelOf;
  LinearMemo smoothedLinearOf;
  const GateTest gate;
  const SureRide sure;

  // The chunk: its start in the block, its length, the length of the one before and which of the
  // double-buffered detector signals are this chunk's.
  int start = 0, n = 0, previous = 0, chunk = 0;
  double eChunk[kChunk];        // the main input, non-finite samples as 0.0
  double gateMs[kChunk];        // the gate meter's mean square after each sample
  double mainMs[kChunk];        // the main meter's, where the gate meter is another
  double sideMs[kChunk];        // the side meter's (SideChain2)
  double detectorL[2][kChunk];  // what the detector lines take, main or side signal, per chunk
  double detectorR[2][kChunk];
  double metered[2][kChunk];  // the look-ahead lines' outputs, for the output meter
  double gainVolume[kChunk];
  double wantedGain[kChunk];
  int gateOpen[kChunk];
  double gainLine[kChunk];  // what the gain and gate-state lines take, then give
  double stateLine[kChunk];
};

// The level offset of the meter that keys the gate (gateSource as in RideLoop).
double GateOffset(const RideProcessor& r, const BlockPlan& plan, int gateSource) {
  if (gateSource == 2) return r.mNoiseMeter.offset;
  if (gateSource == 1 && !plan.sideMeterIsMain) return r.mSideMeter.offset;
  return r.mMainMeter.offset;
}

template <int kMode, bool kFiltered>
RideLoop<kMode, kFiltered>::RideLoop(RideBlock& block, RideProcessor& ride)
    : b(block),
      r(ride),
      plan(block.plan),
      gateSource(block.noiseGate            ? 2
                 : kMode == kModeSideChain1 ? 1
                                            : 0),
      gateIsMain(gateSource == 0 || (gateSource == 1 && plan.sideMeterIsMain)),
      smoothed(block.smoothed),
      lastActive(block.lastActive),
      publishedLinear(block.publishedLinear),
      rideActive(block.rideActive),
      gateLevelOf{GateOffset(ride, plan, gateSource)},
      mainLevelOf{ride.mMainMeter.offset},
      sideLevelOf{plan.sideMeterIsMain ? ride.mMainMeter.offset : ride.mSideMeter.offset},
      gate(block.noiseLevel),
      sure(gate, kMode, block.targetLevel, block.rangeMin, block.rangeMax, gateLevelOf.offset,
           mainLevelOf.offset) {
  mainMeter.Load(r.mMainMeter, plan.main);
  sideMeter.Load(r.mSideMeter, plan.side);
  noiseMeter.Load(r.mNoiseMeter, plan.noise);
  outputMeter.Load(r.mOutputMeter, plan.output);
  delayedMeter.Load(r.mDelayedMeter, plan.delayed);

  // The lanes take every mono, K-weighted meter of a plain band; two lanes where the side and
  // delayed meters are copies of the main one and the side signal is the main one.
  bool plainBand = true;
  if constexpr (kFiltered) {
    f = ride.mFilters;  // the band runs only where the detector is filtered
    plainBand = IsPlainSection(f[0]) && IsPlainSection(f[2]) && IsPlainSection(f[4]) &&
                IsPlainSection(f[6]) && IsPlainSection(f[8]) && IsPlainSection(f[10]);
  }
  inLanes = kMetered && IsSimple(plan, kFiltered) && plainBand;
  fourLanes =
      !plan.sideMeterIsMain || plan.delayedCopyOf == 0 || (kFiltered && !plan.sideSignalIsMain);
}

// The detector pass of the chunk: this chunk's main, side and noise meters, and the output and
// delayed meters of the chunk before.
template <int kMode, bool kFiltered>
void RideLoop<kMode, kFiltered>::Detect() {
  const int both = std::min(n, previous);
  if (inLanes) {
    if (both > 0) DetectInLanes({0, both, true, true});
    if (n > both) DetectInLanes({both, n, true, false});                // the first chunk
    if (previous > both) DetectInLanes({both, previous, false, true});  // after the last
    return;
  }
  for (int k = 0; k < both; ++k) {
    DetectPlain(k);
    MeterOutputPlain(k);
  }
  for (int k = both; k < n; ++k) DetectPlain(k);
  for (int k = both; k < previous; ++k) MeterOutputPlain(k);
}

template <class V, class Loop>
[[gnu::target("avx")]] void DetectInAvxLanes(Loop& loop, const LaneSpan& span) {
  loop.template DetectInLanesOf<V>(span);
}

const bool kProcessorHasAvx = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();
std::atomic<bool> gUseAvx{kProcessorHasAvx};

template <int kMode, bool kFiltered>
void RideLoop<kMode, kFiltered>::DetectInLanes(const LaneSpan& span) {
  // Built for AVX where the processor has it, two lanes too: its three-operand instructions
  // spare the register copies that the sections' many live values otherwise take.
  const bool avx = gUseAvx.load(std::memory_order_relaxed);
  if (!fourLanes) {
    avx ? DetectInAvxLanes<Lanes2>(*this, span) : DetectInLanesOf<Lanes2>(span);
  } else {
    avx ? DetectInAvxLanes<Lanes4>(*this, span) : DetectInLanesOf<Lanes4>(span);
  }
}

template <int kMode, bool kFiltered>
template <class V>
inline void RideLoop<kMode, kFiltered>::DetectInLanesOf(const LaneSpan& span) {
  constexpr int kLanes = kLaneCount<V>;
  const double* const mainIn = span.detecting ? b.mainIn + start : kSilence;
  const double* const sideIn = span.detecting ? b.sideIn + start : kSilence;
  const double* const meteredIn = span.metering ? metered[0] : kSilence;
  const double* const gainVolumeIn = span.metering ? gainVolume : kSilence;
  const double* const delayedIn = span.metering ? detectorL[1 - chunk] : kSilence;
  double* const dl = detectorL[chunk];
  double* const dr = detectorR[chunk];
  const bool detecting = span.detecting, metering = span.metering;
  LoopMeter* meters[4] = {LiveOrSpare(mainMeter, spareMeters[0], detecting),
                          LiveOrSpare(outputMeter, spareMeters[1], metering)};
  Biquad* high[4] = {};
  Biquad* low[4] = {};
  if constexpr (kFiltered) {
    high[kMainLane] = LiveOrSpare(f[0], spareHigh[0], detecting);
    high[kOutputLane] = LiveOrSpare(f[8], spareHigh[1], metering);
    low[kMainLane] = LiveOrSpare(f[2], spareLow[0], detecting);
    low[kOutputLane] = LiveOrSpare(f[10], spareLow[1], metering);
  }
  if constexpr (kLanes == 4) {
    meters[kSideLane] = LiveOrSpare(sideMeter, spareMeters[2], detecting);
    meters[3] = LiveOrSpare(delayedMeter, spareMeters[3], metering);
    if constexpr (kFiltered) {
      high[kSideLane] = LiveOrSpare(f[4], spareHigh[2], detecting);
      low[kSideLane] = LiveOrSpare(f[6], spareLow[2], detecting);
      // The delayed lane has no band: its sections are spares whose output is not used.
      spareHigh[3] = f[0];
      spareLow[3] = f[2];
      high[3] = &spareHigh[3];
      low[3] = &spareLow[3];
    }
  }
  MeterBank<V> bank;
  bank.Load(meters, high, low, kFiltered);
  double noiseMs = noiseMeter.ms;
  const double noiseCoef = noiseMeter.coef;
  const bool sideConnected = b.sideConnected;
  // Without a side lane the side meter is a copy of the main one, and so are its power and state.
  constexpr int kSide = kLanes == 4 ? kSideLane : kMainLane;
  const bool noiseOnSide = plan.noiseSource == 2;
  // The unfiltered signals of chunk index k in the lanes.
  const auto input = [&](int k, V& x) __attribute__((always_inline)) {
    const double e = FiniteOrZero(mainIn[k]);
    const double sideSample = sideConnected ? FiniteOrZero(sideIn[k]) : e;
    eChunk[k] = e;
    SetLanes(x, e, meteredIn[k], sideSample, 0.0);
  };
  // The band runs over the span ahead of the meters. Together, the band's and the meters' states
  // outnumber the sixteen vector registers and go through the stack from sample to sample, onto
  // the sections' own chains; apart, each loop keeps its states in registers. Each section still
  // takes its samples in order, so the results are those of the single loop.
  V banded[kFiltered ? kChunk : 1];
  if constexpr (kFiltered) {
    for (int k = span.from; k < span.to; ++k) {
      input(k, banded[k]);
      bank.bandHigh.Process(banded[k], kBiquadOffset);
      bank.bandLow.Process(banded[k], kBiquadOffset);
    }
  }
  for (int k = span.from; k < span.to; ++k) {
    V x;
    if constexpr (kFiltered) {
      x = banded[k];
    } else {
      input(k, x);
    }
    const double mainSignal = x[kMainLane];
    const double detectorSignal = kMode == kModeInternal ? mainSignal : x[kSide];
    SetLanes(x, mainSignal, x[kOutputLane] * gainVolumeIn[k], detectorSignal, delayedIn[k]);
    V power;
    bank.Meter(x, power);
    const double mainMsNow = bank.ms[kMainLane];
    const double sideMsNow = bank.ms[kSide];
    const double noisePower = noiseOnSide ? power[kSide] : power[kMainLane];
    IntegrateMeanSquare(noiseMs, noisePower, noiseCoef);
    gateMs[k] = gateSource == 2 ? noiseMs : gateSource == 1 ? sideMsNow : mainMsNow;
    mainMs[k] = mainMsNow;
    if constexpr (kMode == kModeSideChain2) sideMs[k] = sideMsNow;
    // With two lanes the delayed meter is a copy and the detector lines pass through: nothing
    // reads what they would take.
    if constexpr (kLanes == 4) {
      dl[k] = detectorSignal;
      dr[k] = detectorSignal;
    }
  }
  bank.Store(meters, high, low, kFiltered);
  if (detecting) noiseMeter.ms = noiseMs;
}

// The detector signals of chunk index k: the main and side samples, band-filtered when the
// detector is.
template <int kMode, bool kFiltered>
typename RideLoop<kMode, kFiltered>::Signals RideLoop<kMode, kFiltered>::SignalsAt(int k) {
  const double e = FiniteOrZero(b.mainIn[start + k]);
  const double sideSample = b.sideConnected ? FiniteOrZero(b.sideIn[start + k]) : e;
  eChunk[k] = e;
  Signals g{e, e, sideSample, sideSample};
  if constexpr (kFiltered) {
    g.mL = f[2].Process(f[0].Process(e));
    g.mR = plan.mainMono ? g.mL : f[3].Process(f[1].Process(e));
    if (plan.sideSignalIsMain) {
      g.sL = g.mL;
      g.sR = g.mR;
    } else {
      g.sL = f[6].Process(f[4].Process(sideSample));
      g.sR = plan.sideMono ? g.sL : f[7].Process(f[5].Process(sideSample));
    }
  }
  return g;
}

// Any plan, one sample at a time: the main, side and noise meters on chunk index k, and what the
// gate and the detector lines take from it.
template <int kMode, bool kFiltered>
void RideLoop<kMode, kFiltered>::DetectPlain(int k) {
  const Signals g = SignalsAt(k);
  if constexpr (kMetered) {
    const double mainPower = mainMeter.Power(g.mL, g.mR);
    mainMeter.Integrate(mainPower);
    double sidePower = mainPower;
    if (!plan.sideMeterIsMain) {
      sidePower =
          kMode == kModeInternal ? sideMeter.Power(g.mL, g.mR) : sideMeter.Power(g.sL, g.sR);
      sideMeter.Integrate(sidePower);
    }
    double noisePower;
    if (plan.noiseSource == 1) {
      noisePower = mainPower;
    } else if (plan.noiseSource == 2) {
      noisePower = sidePower;
    } else {
      noisePower =
          kMode == kModeSideChain1 ? noiseMeter.Power(g.sL, g.sR) : noiseMeter.Power(g.mL, g.mR);
    }
    noiseMeter.Integrate(noisePower);

    const double sideLiveMs = plan.sideMeterIsMain ? mainMeter.ms : sideMeter.ms;
    gateMs[k] = gateSource == 2 ? noiseMeter.ms : gateSource == 1 ? sideLiveMs : mainMeter.ms;
    mainMs[k] = mainMeter.ms;
    sideMs[k] = sideLiveMs;
    detectorL[chunk][k] = kMode == kModeInternal ? g.mL : g.sL;
    detectorR[chunk][k] = kMode == kModeInternal ? g.mR : g.sR;
  }
}

// Any plan, one sample at a time: the output meter on the look-ahead lines' outputs of the chunk
// before, band-filtered when the detector is, and the delayed meter on the detector lines'.
template <int kMode, bool kFiltered>
void RideLoop<kMode, kFiltered>::MeterOutputPlain(int k) {
  double meteredMain = metered[0][k];
  double meteredOut = metered[1][k];
  if constexpr (kFiltered) {
    meteredMain = f[10].Process(f[8].Process(meteredMain));
    meteredOut = plan.outSignalMono ? meteredMain : f[11].Process(f[9].Process(meteredOut));
  }
  const double gv = gainVolume[k];
  outputMeter.Integrate(outputMeter.Power(meteredMain * gv, gv * meteredOut));
  if constexpr (kMetered) {
    if (plan.delayedCopyOf == 0) {
      delayedMeter.Integrate(delayedMeter.Power(detectorL[1 - chunk][k], detectorR[1 - chunk][k]));
    }
  }
}

// Gate and wanted gain of the chunk: the levels' logarithms, independent from sample to sample.
template <int kMode, bool kFiltered>
void RideLoop<kMode, kFiltered>::GateAndWantedGain() {
  const bool gainHold = b.gainHold;
  const double idleGain = b.idleGain, targetLevel = b.targetLevel;
  const double rangeMin = b.rangeMin, rangeMax = b.rangeMax;
  for (int k = 0; k < n; ++k) {
    // The gate, then the range limit, each from the mean square where it lies clear of the
    // boundary; a level is taken only where one is needed, and the gate's serves as the main
    // meter's where that is the gate meter.
    const double ms = gateMs[k];
    bool open;
    bool leveled = false;
    double gateLevel = 0.0;
    if (ms > sure.gate.above) {
      open = true;
    } else if (ms < sure.gate.below) {
      open = false;
    } else {
      gateLevel = gateLevelOf(ms);
      leveled = true;
      open = gate.Open(gateLevel);
    }
    if (!open) {
      gateOpen[k] = 0;
      wantedGain[k] = ClosedGateGainDb(gainHold, lastActive, idleGain);
      continue;
    }
    const double mainMsNow = gateIsMain ? ms : mainMs[k];
    double wanted;
    if (mainMsNow < sure.raiseToMax.below) {
      wanted = rangeMax;  // the limit of any gain above RangeMax (see SureRide)
    } else if (mainMsNow > sure.cutToMin.above) {
      wanted = sure.lowest;  // the limit of any gain below RangeMin
    } else {
      const double mainLevel = gateIsMain && leveled ? gateLevel : mainLevelOf(mainMsNow);
      wanted = kMode == kModeSideChain2 ? SideChainGainDb(sideLevelOf(sideMs[k]), mainLevel)
                                        : TargetGainDb(targetLevel, mainLevel);
      wanted = RangeLimitedDb(wanted, rangeMin, rangeMax);
    }
    gateOpen[k] = 1;
    lastActive = wanted;
    wantedGain[k] = wanted;
  }
}

// Ride of the chunk: smoothing, gain, output and the published lines. Each line is run over the
// chunk on its own, in the order of its samples; no line reads another's output.
template <int kMode, bool kFiltered>
void RideLoop<kMode, kFiltered>::Ride() {
  r.mDelays[0].ProcessBlock(eChunk, metered[0], n);
  r.mDelays[1].ProcessBlock(eChunk, metered[1], n);
  double* const out = b.out + start;
  const bool ab = b.ab, publishing = b.publishing, reading = b.reading;
  const double readGain = b.readGain, volume = b.volume, smoothing = b.smoothing;
  const auto ride = [&](int k, double smoothedLinear) __attribute__((always_inline)) {
    double gain = 1.0;
    if (!ab) {
      if (publishing) {
        gain = smoothedLinear;
      } else if (reading) {
        gain = readGain;
      }
    }
    out[k] = (metered[1][k] * gain) * volume;
    gainVolume[k] = gain * volume;
    gainLine[k] = smoothedLinear;
    if constexpr (kMetered) {
      stateLine[k] = gateOpen[k] == 1 ? 1.0 : 0.0;
    } else {
      stateLine[k] = 0.0;
    }
  };
  // A chunk that wants one gain throughout, which the smoothing already holds (one step maps the
  // smoothed gain to itself), holds it for every sample: one gain for the chunk. Otherwise the
  // smoothed gain changes from sample to sample and each takes its exponential.
  const double firstWanted = kMetered ? wantedGain[0] : 0.0;
  bool steady = publishing && SameBits(SmoothedGainDb(smoothed, firstWanted, smoothing), smoothed);
  if constexpr (kMetered) {
    for (int k = 1; steady && k < n; ++k) steady = SameBits(wantedGain[k], firstWanted);
  }
  double smoothedNow = smoothed;
  if (steady) {
    const double smoothedLinear = smoothedLinearOf(smoothedNow);
    for (int k = 0; k < n; ++k) ride(k, smoothedLinear);
  } else {
    for (int k = 0; k < n; ++k) {
      const double wanted = kMetered ? wantedGain[k] : 0.0;
      smoothedNow = SmoothedGainDb(smoothedNow, wanted, smoothing);
      ride(k, publishing ? DbToLinear(smoothedNow) : 0.0);
    }
  }
  smoothed = smoothedNow;
  // Only the lines' last outputs are published; their states take every sample.
  if (publishing) {
    r.mDelays[4].ProcessBlock(gainLine, gainLine, n);
    r.mDelays[5].ProcessBlock(stateLine, stateLine, n);
    publishedLinear = gainLine[n - 1];
    rideActive = static_cast<int>(stateLine[n - 1]);
  } else if (reading) {
    rideActive = 0;
  } else if constexpr (kMetered) {
    rideActive = gateOpen[n - 1];
  } else {
    rideActive = 0;
  }
}

// Back into the processor; each skipped owner takes the state of the one computed for it.
template <int kMode, bool kFiltered>
void RideLoop<kMode, kFiltered>::StoreBack() {
  if constexpr (kFiltered) {
    if (plan.mainMono) {
      CopySectionState(f[0], f[1]);
      CopySectionState(f[2], f[3]);
    }
    if (plan.sideSignalIsMain) {
      for (int i = 0; i < 4; ++i) CopySectionState(f[i], f[i + 4]);
    } else if (plan.sideMono) {
      CopySectionState(f[4], f[5]);
      CopySectionState(f[6], f[7]);
    }
    if (plan.outSignalMono) {
      CopySectionState(f[8], f[9]);
      CopySectionState(f[10], f[11]);
    }
    r.mFilters = f;
  }
  outputMeter.Store(r.mOutputMeter);
  if constexpr (kMetered) {
    mainMeter.Store(r.mMainMeter);
    if (plan.sideMeterIsMain) {
      CopyMeterState(r.mMainMeter, r.mSideMeter);
    } else {
      sideMeter.Store(r.mSideMeter);
    }
    if (plan.noiseSource != 0) {
      CopyMeterState(plan.noiseSource == 1 ? r.mMainMeter : r.mSideMeter, r.mNoiseMeter);
    } else {
      noiseMeter.Store(r.mNoiseMeter);
    }
    r.mNoiseMeter.ms = noiseMeter.ms;
    if (plan.delayedCopyOf != 0) {
      CopyMeterState(plan.delayedCopyOf == 1 ? r.mMainMeter : r.mSideMeter, r.mDelayedMeter);
    } else {
      delayedMeter.Store(r.mDelayedMeter);
    }
  }
  b.smoothed = smoothed;
  b.lastActive = lastActive;
  b.publishedLinear = publishedLinear;
  b.rideActive = rideActive;
}

template <bool kFiltered>
void RunRideLoop(int mode, RideBlock& b, RideProcessor& r) {
  switch (mode) {
    case kModeInternal:
      RideLoop<kModeInternal, kFiltered>(b, r).Run();
      break;
    case kModeSideChain1:
      RideLoop<kModeSideChain1, kFiltered>(b, r).Run();
      break;
    case kModeSideChain2:
      RideLoop<kModeSideChain2, kFiltered>(b, r).Run();
      break;
    default:
      RideLoop<-1, kFiltered>(b, r).Run();
      break;
  }
}

// Which work is the same as other work for the block: sections, meters and lines whose state,
// coefficients and inputs are equal at the block's start compute the same through it.
BlockPlan PlanBlock(const RideProcessor& r, int mode, bool filtered, bool sideConnected,
                    int frames) {
  BlockPlan plan;
  const bool metered = mode >= kModeInternal && mode <= kModeSideChain2;
  const std::array<Biquad, 12>& s = r.mFilters;
  if (filtered) {
    plan.mainMono = SameSection(s[0], s[1]) && SameSection(s[2], s[3]);
    plan.sideSignalIsMain = !sideConnected && SameSection(s[4], s[0]) && SameSection(s[5], s[1]) &&
                            SameSection(s[6], s[2]) && SameSection(s[7], s[3]);
    plan.sideMono =
        plan.sideSignalIsMain ? plan.mainMono : SameSection(s[4], s[5]) && SameSection(s[6], s[7]);
  } else {
    plan.mainMono = true;
    plan.sideMono = true;
    plan.sideSignalIsMain = !sideConnected;
  }
  plan.outSignalMono = r.mDelays[0].NextReadsEqual(r.mDelays[1], frames) &&
                       (!filtered || (SameSection(s[8], s[9]) && SameSection(s[10], s[11])));

  // The side meter hears the main signal in Internal mode, and in the side-chain modes when the
  // side signal is the main one.
  const bool sideHearsMain = mode == kModeInternal || plan.sideSignalIsMain;
  plan.sideMeterIsMain = metered && sideHearsMain && SameMeter(r.mSideMeter, r.mMainMeter);
  plan.main = WorkOf(r.mMainMeter, plan.mainMono);
  plan.side = WorkOf(r.mSideMeter, sideHearsMain ? plan.mainMono : plan.sideMono);

  // The noise meter hears the main signal but in SideChain1, where it hears the side signal.
  const bool noiseHearsMain = mode != kModeSideChain1 || plan.sideSignalIsMain;
  plan.noiseSource = 0;
  if (noiseHearsMain && SameWeighting(r.mNoiseMeter, r.mMainMeter)) {
    plan.noiseSource = 1;
  } else if (mode == kModeSideChain1 && SameWeighting(r.mNoiseMeter, r.mSideMeter)) {
    plan.noiseSource = 2;
  }
  plan.noise = WorkOf(r.mNoiseMeter, noiseHearsMain ? plan.mainMono : plan.sideMono);

  plan.output = WorkOf(r.mOutputMeter, plan.outSignalMono);

  // The delayed meter hears the detector lines: the main signal in Internal mode, the side signal
  // otherwise. Through lines of length 0 that is what the main or the side meter hears.
  const bool delayedHearsMain = mode == kModeInternal || plan.sideSignalIsMain;
  const bool passThrough = r.mDelays[2].Length() == 0 && r.mDelays[3].Length() == 0;
  plan.delayedCopyOf = 0;
  if (passThrough && delayedHearsMain && SameMeter(r.mDelayedMeter, r.mMainMeter)) {
    plan.delayedCopyOf = 1;
  } else if (passThrough && mode != kModeInternal && SameMeter(r.mDelayedMeter, r.mSideMeter)) {
    plan.delayedCopyOf = 2;
  }
  const bool detectorMono = delayedHearsMain ? plan.mainMono : plan.sideMono;
  plan.delayed =
      WorkOf(r.mDelayedMeter, detectorMono && r.mDelays[2].NextReadsEqual(r.mDelays[3], frames));
  return plan;
}

}  // namespace

bool RideProcessor::UseAvxLanes(bool allowed) {
  gUseAvx.store(allowed && kProcessorHasAvx, std::memory_order_relaxed);
  return allowed && kProcessorHasAvx;
}

RideProcessor::RideProcessor(double sampleRate) : mDspSampleRate(sampleRate) {
  SizeDelayLines();
  InitMetersAndSmoothing(mDspSampleRate);
  DesignHighPassSections();
  DesignLowPassSections();
}

void RideProcessor::InitMetersAndSmoothing(double fs) {
  mMainMeter.Init(mMeterTime / 1000, fs, mDetectorMeterType);
  mSideMeter.Init(mMeterTime / 1000, fs, mDetectorMeterType);
  mOutputMeter.Init(mMeterTime / 1000, fs, mOutputMeterType);
  mDelayedMeter.Init(mMeterTime / 1000, fs, mOutputMeterType);
  mSmoothing = std::pow(10.0, -1 / (mSensitivity / 1000 * fs));
  mSmoothedGain = 0.0;
  mNoiseMeter.Init(mNoiseDetectionTiming / 1000, fs, mNoiseMeterType);
}

void RideProcessor::DesignHighPassSections() {
  for (int i : {0, 1, 4, 5, 8, 9}) mFilters[i].SetHighPass(mLowCut, mDspSampleRate);
}

void RideProcessor::DesignLowPassSections() {
  for (int i : {2, 3, 6, 7, 10, 11}) mFilters[i].SetLowPass(mHighCut, mDspSampleRate);
}

namespace {

// What each of the six lines holds when it has heard nothing: silence on lines 0 to 3, unity
// (linear) gain on the gain line, the closed gate on the gate line.
constexpr std::array<double, 6> kRestingDelayValues{0.0, 0.0, 0.0, 0.0, 1.0, 0.0};

}  // namespace

void RideProcessor::SizeDelayLines() {
  const int capacity = LookAheadSamples(mMaxPreDelay, mDspSampleRate);
  for (DelayLine& line : mDelays) {
    if (line.Capacity() != capacity) line.Allocate(capacity);
  }
  SetDelayLengths();
}

void RideProcessor::SetDelayLengths() {
  const int length = LookAheadSamples(mPreDelay, mDspSampleRate);
  for (size_t i = 0; i < mDelays.size(); ++i) mDelays[i].SetLength(length, kRestingDelayValues[i]);
}

void RideProcessor::ClearDelayLines() {
  for (size_t i = 0; i < mDelays.size(); ++i) mDelays[i].Fill(kRestingDelayValues[i]);
}

void RideProcessor::RideSamples(double** inputs, double** outputs, int frames, int connectedInputs,
                                int connectedOutputs) {
  if (frames < 1) {
    return;
  }
  // A state that went NaN or infinite (a finite input near the largest double overflows a
  // square or a sum) never recovers by itself: it starts again from silence.
  for (Biquad& section : mFilters) {
    if (!section.StateIsFinite()) section.ClearState();
  }
  for (LoudnessMeter* meter :
       {&mMainMeter, &mSideMeter, &mNoiseMeter, &mOutputMeter, &mDelayedMeter}) {
    if (!meter->StateIsFinite()) meter->ClearState();
  }

  // The mirrors change only between blocks (under the plug-in mutex), so they are read once.
  RideBlock b;
  const int mode = mMode;
  const bool filtered = mFilterMode == 1;
  b.sideConnected = mode > 0 && connectedInputs == 2 && connectedOutputs == 1;
  b.mainIn = inputs[0];
  b.sideIn = b.sideConnected ? inputs[1] : inputs[0];
  b.out = outputs[0];
  b.frames = frames;
  b.noiseGate = mNoiseDetection != 0;
  b.noiseLevel = mNoiseLevel;
  b.targetLevel = mTargetLevel;
  b.gainHold = mGainHold == 1;
  b.idleGain = mIdleGain;
  b.rangeMin = mRangeMin;
  b.rangeMax = mRangeMax;
  b.smoothing = mSmoothing;
  b.ab = mAB != 0;
  const int automation = mAutomation.load(std::memory_order_relaxed);
  b.publishing = automation == kAutomationOff || automation == kAutomationWrite;
  b.reading = automation == kAutomationRead;
  b.volume = DbToLinear(mVolume);
  // In read mode the host's gain is applied as it stands, and the loop does not change it.
  b.readGain = b.reading ? DbToLinear(mCurrentGain.load(std::memory_order_relaxed)) : 1.0;
  b.smoothed = mSmoothedGain;
  b.lastActive = mLastActiveGain;
  b.publishedLinear = 0.0;  // the gain line's last output; its dB value is published once
  b.rideActive = mRideActive;
  b.plan = PlanBlock(*this, mode, filtered, b.sideConnected, frames);

  if (filtered) {
    RunRideLoop<true>(mode, b, *this);
  } else {
    RunRideLoop<false>(mode, b, *this);
  }

  // Values read only after the block are computed from its last sample.
  mOutputLevel = mOutputMeter.LevelDb();
  mInputLevel = mDelayedMeter.LevelDb();
  if (b.publishing) {
    mCurrentGain.store(LinearToDb(b.publishedLinear), std::memory_order_relaxed);
  }

  mSmoothedGain = b.smoothed;
  mLastActiveGain = b.lastActive;
  mRideActive = b.rideActive;
}
