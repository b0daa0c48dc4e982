#include "RideProcessor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include <immintrin.h>

#include "DbConversion.h"

namespace {

// A sample that is NaN or infinite would poison the meters' integrators (and the band filters'
// states) for good; it enters the loop as silence instead.
inline double FiniteOrZero(double x) { return std::isfinite(x) ? x : 0.0; }

// The gate compares the level rounded to 0.1 dB; the floor -144 dB stays -144 dB.
inline double GateRounded(double levelDb) { return std::floor(levelDb * 10 + 0.5) / 10; }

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
  return a.type == b.type && SameBits(a.x1, b.x1) && SameBits(a.x2, b.x2) &&
         SameBits(a.y1, b.y1) && SameBits(a.y2, b.y2) && SameBits(a.b0n, b.b0n) &&
         SameBits(a.b1n, b.b1n) && SameBits(a.b2n, b.b2n) && SameBits(a.a1n, b.a1n) &&
         SameBits(a.a2n, b.a2n);
}

void CopySectionState(const Biquad& from, Biquad& to) {
  to.x1 = from.x1;
  to.x2 = from.x2;
  to.y1 = from.y1;
  to.y2 = from.y2;
}

// Everything KWeightingStage::Process reads and writes.
bool SameStage(const KWeightingStage& a, const KWeightingStage& b) {
  return SameBits(a.x1, b.x1) && SameBits(a.x2, b.x2) && SameBits(a.y1, b.y1) &&
         SameBits(a.y2, b.y2) && SameBits(a.b0, b.b0) && SameBits(a.b1, b.b1) &&
         SameBits(a.b2, b.b2) && SameBits(a.a1, b.a1) && SameBits(a.a2, b.a2);
}

void CopyStageState(const KWeightingStage& from, KWeightingStage& to) {
  to.x1 = from.x1;
  to.x2 = from.x2;
  to.y1 = from.y1;
  to.y2 = from.y2;
}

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

// The two lines return the same samples for the next `frames` inputs when they are fed the same:
// the same length and position, and the same samples at every place read before it is rewritten.
bool SameReads(const DelayLine& a, const DelayLine& b, int frames) {
  if (a.length != b.length) return false;
  if (a.length == 0) return true;
  if (a.position != b.position) return false;
  int position = a.position;
  // A position past the length (after a shrink) is read once more before the ring wraps.
  int reads = std::min(frames, position < a.length ? a.length : a.length + 1);
  // Runs of ring places compared as bytes, which is comparing bit patterns.
  while (reads > 0) {
    const int run = position >= a.length ? 1 : std::min(reads, a.length - position);
    if (std::memcmp(a.buffer.get() + position, b.buffer.get() + position,
                    static_cast<size_t>(run) * sizeof(double)) != 0) {
      return false;
    }
    reads -= run;
    position = position + run >= a.length ? 0 : position + run;
  }
  return true;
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

// A meter's state as the loop holds it: plain members of a local that is never addressed, so the
// compiler keeps them in registers or plain stack slots instead of reloading them after every
// output store or library call. The arithmetic is LoudnessMeter::Process's, split in two so that
// another meter may take over a computed power.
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
    ms = (ms - p) * coef + p;
  }

  [[gnu::always_inline]] double LevelDb() const { return LinearToDb(std::sqrt(ms) * offset); }
};

// Two K-weighting stages of two meters side by side, one per lane of an SSE2 register. Lane by
// lane, _mm_mul_pd, _mm_add_pd and _mm_sub_pd are the IEEE operations of the scalar code, taken in
// the same order, so each lane's results are its stage's to the bit.
struct StageLanes {
  __m128d b0, b1, b2, a1, a2, x1, x2, y1, y2;
  __m128d offset = _mm_set1_pd(1e-25);

  // Two band sections instead (Biquad::Process of a high- or low-pass section, offset 1e-24).
  void Load(const Biquad& lo, const Biquad& hi) {
    b0 = _mm_set_pd(hi.b0n, lo.b0n);
    b1 = _mm_set_pd(hi.b1n, lo.b1n);
    b2 = _mm_set_pd(hi.b2n, lo.b2n);
    a1 = _mm_set_pd(hi.a1n, lo.a1n);
    a2 = _mm_set_pd(hi.a2n, lo.a2n);
    x1 = _mm_set_pd(hi.x1, lo.x1);
    x2 = _mm_set_pd(hi.x2, lo.x2);
    y1 = _mm_set_pd(hi.y1, lo.y1);
    y2 = _mm_set_pd(hi.y2, lo.y2);
    offset = _mm_set1_pd(1e-24);
  }

  void Store(Biquad& lo, Biquad& hi) const {
    _mm_storel_pd(&lo.x1, x1);
    _mm_storeh_pd(&hi.x1, x1);
    _mm_storel_pd(&lo.x2, x2);
    _mm_storeh_pd(&hi.x2, x2);
    _mm_storel_pd(&lo.y1, y1);
    _mm_storeh_pd(&hi.y1, y1);
    _mm_storel_pd(&lo.y2, y2);
    _mm_storeh_pd(&hi.y2, y2);
  }

  void Load(const KWeightingStage& lo, const KWeightingStage& hi) {
    b0 = _mm_set_pd(hi.b0, lo.b0);
    b1 = _mm_set_pd(hi.b1, lo.b1);
    b2 = _mm_set_pd(hi.b2, lo.b2);
    a1 = _mm_set_pd(hi.a1, lo.a1);
    a2 = _mm_set_pd(hi.a2, lo.a2);
    x1 = _mm_set_pd(hi.x1, lo.x1);
    x2 = _mm_set_pd(hi.x2, lo.x2);
    y1 = _mm_set_pd(hi.y1, lo.y1);
    y2 = _mm_set_pd(hi.y2, lo.y2);
  }

  void Store(KWeightingStage& lo, KWeightingStage& hi) const {
    _mm_storel_pd(&lo.x1, x1);
    _mm_storeh_pd(&hi.x1, x1);
    _mm_storel_pd(&lo.x2, x2);
    _mm_storeh_pd(&hi.x2, x2);
    _mm_storel_pd(&lo.y1, y1);
    _mm_storeh_pd(&hi.y1, y1);
    _mm_storel_pd(&lo.y2, y2);
    _mm_storeh_pd(&hi.y2, y2);
  }

  // KWeightingStage::Process (or Biquad::Process) in each lane.
  [[gnu::always_inline]] __m128d Process(__m128d x) {
    const __m128d in = _mm_add_pd(x, offset);
    __m128d y = _mm_add_pd(_mm_mul_pd(b0, in), _mm_mul_pd(b1, x1));
    y = _mm_add_pd(y, _mm_mul_pd(b2, x2));
    y = _mm_sub_pd(y, _mm_mul_pd(a1, y1));
    y = _mm_sub_pd(y, _mm_mul_pd(a2, y2));
    y = _mm_add_pd(y, offset);
    x2 = x1;
    x1 = in;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Two mono, K-weighted, unhalved meters in the lanes of one register: their first channels' two
// stages and their integrators. The second channels are not computed (mono) and take the first's
// state when stored.
struct MeterLanes {
  StageLanes shelf, highPass;
  __m128d ms, coef;

  void Load(const LoopMeter& lo, const LoopMeter& hi) {
    shelf.Load(lo.l0, hi.l0);
    highPass.Load(lo.l1, hi.l1);
    ms = _mm_set_pd(hi.ms, lo.ms);
    coef = _mm_set_pd(hi.coef, lo.coef);
  }

  void Store(LoopMeter& lo, LoopMeter& hi) const {
    shelf.Store(lo.l0, hi.l0);
    highPass.Store(lo.l1, hi.l1);
    _mm_storel_pd(&lo.ms, ms);
    _mm_storeh_pd(&hi.ms, ms);
  }

  // r² + l² with r = l, per lane.
  [[gnu::always_inline]] __m128d MonoPower(__m128d x) {
    const __m128d l = highPass.Process(shelf.Process(x));
    const __m128d square = _mm_mul_pd(l, l);
    return _mm_add_pd(square, square);
  }

  [[gnu::always_inline]] void Integrate(__m128d p) {
    ms = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(ms, p), coef), p);
  }
};

// What the four-meter pass reads and writes, per chunk.
struct FourMeterChunk {
  const double* mainIn;
  const double* sideIn;   // the main input where the side chain is not connected
  const double* metered;  // the main look-ahead line's output, chunk before
  const double* gainVolume;
  const double* delayedIn;  // the detector line's output, chunk before
  double* eChunk;
  double* gateMs;
  double* mainMs;
  double* sideMs;
  double* detector;  // what both detector lines take
  int frames;
  int noiseSource;  // 1 the main meter's power, 2 the side meter's
  int gateSource;   // 0 main, 1 side, 2 noise
};

// One K-weighting stage of four meters, a lane each.
struct FourStages {
  __m256d b0, b1, b2, a1, a2, x1, x2, y1, y2;
};

#define MALVOREN_AVX [[gnu::target("avx"), gnu::always_inline]] inline

MALVOREN_AVX FourStages LoadFourStages(LoopMeter* const (&m)[4],
                                       KWeightingStage LoopMeter::*stage) {
  const KWeightingStage& s0 = m[0]->*stage;
  const KWeightingStage& s1 = m[1]->*stage;
  const KWeightingStage& s2 = m[2]->*stage;
  const KWeightingStage& s3 = m[3]->*stage;
  return {_mm256_set_pd(s3.b0, s2.b0, s1.b0, s0.b0), _mm256_set_pd(s3.b1, s2.b1, s1.b1, s0.b1),
          _mm256_set_pd(s3.b2, s2.b2, s1.b2, s0.b2), _mm256_set_pd(s3.a1, s2.a1, s1.a1, s0.a1),
          _mm256_set_pd(s3.a2, s2.a2, s1.a2, s0.a2), _mm256_set_pd(s3.x1, s2.x1, s1.x1, s0.x1),
          _mm256_set_pd(s3.x2, s2.x2, s1.x2, s0.x2), _mm256_set_pd(s3.y1, s2.y1, s1.y1, s0.y1),
          _mm256_set_pd(s3.y2, s2.y2, s1.y2, s0.y2)};
}

MALVOREN_AVX void StoreFourStages(const FourStages& st, LoopMeter* const (&m)[4],
                                  KWeightingStage LoopMeter::*stage) {
  alignas(32) double x1[4], x2[4], y1[4], y2[4];
  _mm256_store_pd(x1, st.x1);
  _mm256_store_pd(x2, st.x2);
  _mm256_store_pd(y1, st.y1);
  _mm256_store_pd(y2, st.y2);
  for (int i = 0; i < 4; ++i) {
    KWeightingStage& s = m[i]->*stage;
    s.x1 = x1[i];
    s.x2 = x2[i];
    s.y1 = y1[i];
    s.y2 = y2[i];
  }
}

// KWeightingStage::Process in each lane.
MALVOREN_AVX __m256d ProcessFourStages(FourStages& st, __m256d x, __m256d offset) {
  const __m256d in = _mm256_add_pd(x, offset);
  __m256d y = _mm256_add_pd(_mm256_mul_pd(st.b0, in), _mm256_mul_pd(st.b1, st.x1));
  y = _mm256_add_pd(y, _mm256_mul_pd(st.b2, st.x2));
  y = _mm256_sub_pd(y, _mm256_mul_pd(st.a1, st.y1));
  y = _mm256_sub_pd(y, _mm256_mul_pd(st.a2, st.y2));
  y = _mm256_add_pd(y, offset);
  st.x2 = st.x1;
  st.x1 = in;
  st.y2 = st.y1;
  st.y1 = y;
  return y;
}

// The main and side meters of this chunk and the output and delayed meters of the one before, all
// mono, K-weighted and unhalved and none a copy of another, in the four lanes of one AVX register,
// and the noise meter's integrator on the main or side power. Lane by lane the operations and
// their order are StageLanes' and MeterLanes', so each lane's results are its meter's to the bit;
// only their encoding differs. Called only where the processor has AVX.
template <bool kSideHearsMain>
[[gnu::target("avx")]] void DetectFourMeters(const FourMeterChunk& c, LoopMeter& mainMeter,
                                             LoopMeter& outputMeter, LoopMeter& sideMeter,
                                             LoopMeter& delayedMeter, LoopMeter& noiseMeter) {
  LoopMeter* const meters[4] = {&mainMeter, &outputMeter, &sideMeter, &delayedMeter};
  FourStages shelf = LoadFourStages(meters, &LoopMeter::l0);
  FourStages highPass = LoadFourStages(meters, &LoopMeter::l1);
  __m256d ms = _mm256_set_pd(delayedMeter.ms, sideMeter.ms, outputMeter.ms, mainMeter.ms);
  const __m256d coef =
      _mm256_set_pd(delayedMeter.coef, sideMeter.coef, outputMeter.coef, mainMeter.coef);
  const __m256d offset = _mm256_set1_pd(1e-25);
  double noiseMs = noiseMeter.ms;
  const double noiseCoef = noiseMeter.coef;
  for (int k = 0; k < c.frames; ++k) {
    const double e = FiniteOrZero(c.mainIn[k]);
    const double f = c.sideIn == c.mainIn ? e : FiniteOrZero(c.sideIn[k]);
    c.eChunk[k] = e;
    const double sideInput = kSideHearsMain ? e : f;
    const double outputIn = c.metered[k] * c.gainVolume[k];
    const __m256d x = _mm256_set_pd(c.delayedIn[k], sideInput, outputIn, e);
    const __m256d l = ProcessFourStages(highPass, ProcessFourStages(shelf, x, offset), offset);
    const __m256d square = _mm256_mul_pd(l, l);
    const __m256d p = _mm256_add_pd(square, square);  // r² + l² with r = l
    ms = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(ms, p), coef), p);

    const __m128d lowP = _mm256_castpd256_pd128(p), highP = _mm256_extractf128_pd(p, 1);
    const __m128d lowMs = _mm256_castpd256_pd128(ms), highMs = _mm256_extractf128_pd(ms, 1);
    const double mainMsNow = _mm_cvtsd_f64(lowMs);
    const double sideMsNow = _mm_cvtsd_f64(highMs);
    const double noisePower = c.noiseSource == 1 ? _mm_cvtsd_f64(lowP) : _mm_cvtsd_f64(highP);
    noiseMs = (noiseMs - noisePower) * noiseCoef + noisePower;
    c.gateMs[k] = c.gateSource == 2 ? noiseMs : c.gateSource == 1 ? sideMsNow : mainMsNow;
    c.mainMs[k] = mainMsNow;
    c.sideMs[k] = sideMsNow;
    c.detector[k] = sideInput;
  }
  StoreFourStages(shelf, meters, &LoopMeter::l0);
  StoreFourStages(highPass, meters, &LoopMeter::l1);
  alignas(32) double msOut[4];
  _mm256_store_pd(msOut, ms);
  for (int i = 0; i < 4; ++i) meters[i]->ms = msOut[i];
  noiseMeter.ms = noiseMs;
}

const bool kProcessorHasAvx = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();
std::atomic<bool> gUseAvx{kProcessorHasAvx};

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

// GateRounded(level) >= threshold without the division. floor(t) / 10 rounds monotonically, so
// the integers q whose tenth reaches the threshold are those from the least one, q0, upward; and
// floor(t) >= q0 holds exactly when t >= q0, q0 being an integer. For a threshold that is not a
// modest finite number the test is taken as it stands.
struct GateTest {
  double threshold;
  bool exact;
  double q0 = 0.0;

  explicit GateTest(double noiseLevel)
      : threshold(noiseLevel), exact(std::isfinite(noiseLevel) && std::fabs(noiseLevel) < 1e9) {
    if (!exact) return;
    q0 = std::ceil(noiseLevel * 10);
    while ((q0 - 1) / 10 >= noiseLevel) q0 -= 1;
    while (q0 / 10 < noiseLevel) q0 += 1;
  }

  [[gnu::always_inline]] bool Open(double levelDb) const {
    return exact ? levelDb * 10 + 0.5 >= q0 : GateRounded(levelDb) >= threshold;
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

// What the gate and the range limit tell from the mean squares alone.
struct SureRide {
  LevelBounds gate;        // the gate's threshold on the gate meter
  LevelBounds raiseToMax;  // target − RangeMax on the main meter: below it the gain is RangeMax
  LevelBounds cutToMin;    // target − RangeMin: above it the gain is RangeMin (or RangeMax first)
  double lowest;           // the range limit of a gain below RangeMin

  SureRide(const GateTest& gateTest, int mode, double targetLevel, double rangeMin,
           double rangeMax, double gateOffset, double mainOffset)
      : lowest(std::min(rangeMin, rangeMax)) {
    // Open where level × 10 + 0.5 reaches q0.
    if (gateTest.exact) gate = LevelBounds((gateTest.q0 - 0.5) / 10, gateOffset);
    // SideChain2 wants the difference of two levels, which no single bound tells.
    if (mode != kModeSideChain2 && std::isfinite(rangeMin) && std::isfinite(rangeMax)) {
      raiseToMax = LevelBounds(targetLevel - rangeMax, mainOffset);
      cutToMin = LevelBounds(targetLevel - rangeMin, mainOffset);
    }
  }
};

// Silence for lanes that run only beside others; as long as a chunk.
alignas(16) constexpr double kSilence[64] = {};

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

// The plan of the shipped meter types in a block where every shortcut holds: all meters
// K-weighted and unhalved, every meter's channels alike (or the meter a copy of another), the
// noise meter on another's weighting. The loop for it knows that at compile time.
bool IsPlainSection(const Biquad& s) {
  return s.type != kBiquadOversampleZero && s.type != kBiquadOversampleHold;
}

bool IsSimple(const BlockPlan& plan, bool filtered) {
  const auto monoWeighted = [](const MeterWork& w) { return w.weighted && !w.halved && w.mono; };
  return monoWeighted(plan.main) && (plan.sideMeterIsMain || monoWeighted(plan.side)) &&
         plan.noiseSource != 0 && plan.noise.weighted && !plan.noise.halved &&
         monoWeighted(plan.output) && (plan.delayedCopyOf != 0 || monoWeighted(plan.delayed)) &&
         (!filtered || (plan.mainMono && (plan.sideSignalIsMain || plan.sideMono) &&
                        plan.outSignalMono));
}

// One block of the ride for one detector mode (kModeInternal..kModeSideChain2, or -1 for a mode
// without meters) and band-filter setting, kSimple when IsSimple holds. Every operation and its
// order are those of the plain per-sample loop; only work the plan shows to be a copy is skipped.
template <int kMode, bool kFiltered, bool kSimple>
void RideKernel(RideBlock& b, RideProcessor& r) {
  constexpr bool kMetered = kMode >= kModeInternal && kMode <= kModeSideChain2;
  BlockPlan plan = b.plan;
  if constexpr (kSimple) {
    constexpr MeterWork kMonoWeighted{true, false, true};
    plan.main = plan.side = plan.noise = plan.output = plan.delayed = kMonoWeighted;
    plan.mainMono = plan.sideMono = plan.outSignalMono = true;
  }
  const double* const mainIn = b.mainIn;
  const double* const sideIn = b.sideIn;
  double* const out = b.out;
  const int frames = b.frames;
  const bool sideConnected = b.sideConnected;
  const bool publishing = b.publishing;
  const bool reading = b.reading;
  const bool ab = b.ab;
  const bool gainHold = b.gainHold;
  const double noiseLevel = b.noiseLevel;
  const double targetLevel = b.targetLevel;
  const double idleGain = b.idleGain;
  const double rangeMin = b.rangeMin;
  const double rangeMax = b.rangeMax;
  const double readGain = b.readGain;
  const double smoothing = b.smoothing;
  const double volume = b.volume;

  // The band sections as separate locals, for the same reason as the meters.
  Biquad f0 = r.mFilters[0], f1 = r.mFilters[1], f2 = r.mFilters[2], f3 = r.mFilters[3];
  Biquad f4 = r.mFilters[4], f5 = r.mFilters[5], f6 = r.mFilters[6], f7 = r.mFilters[7];
  Biquad f8 = r.mFilters[8], f9 = r.mFilters[9], f10 = r.mFilters[10], f11 = r.mFilters[11];
  LoopMeter mainMeter, sideMeter, noiseMeter, outputMeter, delayedMeter;
  mainMeter.Load(r.mMainMeter, plan.main);
  sideMeter.Load(r.mSideMeter, plan.side);
  noiseMeter.Load(r.mNoiseMeter, plan.noise);
  outputMeter.Load(r.mOutputMeter, plan.output);
  delayedMeter.Load(r.mDelayedMeter, plan.delayed);

  DelayLine& mainDelay = r.mDelays[0];
  DelayLine& outputDelay = r.mDelays[1];
  DelayLine& detectorDelayL = r.mDelays[2];
  DelayLine& detectorDelayR = r.mDelays[3];
  DelayLine& gainDelay = r.mDelays[4];
  DelayLine& stateDelay = r.mDelays[5];

  // Which meter keys the gate: 0 main, 1 side, 2 noise.
  const int gateSource = b.noiseGate ? 2 : kMode == kModeSideChain1 ? 1 : 0;

  double smoothed = b.smoothed;
  double lastActive = b.lastActive;
  double publishedLinear = b.publishedLinear;
  int rideActive = b.rideActive;

  // The block runs in chunks, each in passes: the detector (filters and meters, long chains of
  // dependent operations), the ride (levels, gate, smoothing and gain: library calls that do not
  // depend on each other across samples), then the output and delayed meters. Each state still
  // sees its own operations in sample order, so the results are those of one pass per sample;
  // split, each pass's chains overlap from sample to sample instead of waiting on each other.
  constexpr int kChunk = 64;
  static_assert(std::size(kSilence) >= kChunk);
  double eChunk[kChunk];     // the main input, non-finite samples as 0.0
  double gateMs[kChunk];     // the gate meter's mean square after each sample
  double mainMs[kChunk];     // the main meter's, where the gate meter is another
  double sideMs[kChunk];     // the side meter's (SideChain2)
  double detectorL[2][kChunk];  // what the detector lines take, main or side signal, per chunk
  double detectorR[2][kChunk];
  double metered[2][kChunk];  // the look-ahead lines' outputs, for the output meter
  double gainVolume[kChunk];
  double wantedGain[kChunk];
  int gateOpen[kChunk];
  double gainLine[kChunk];   // what the gain and gate-state lines take, then give
  double stateLine[kChunk];

  const bool useAvx = gUseAvx.load(std::memory_order_relaxed);
  // The shipped meter settings: the side and delayed meters copies of the main one, the noise
  // meter on its power.
  const bool shippedMeters =
      plan.sideMeterIsMain && plan.noiseSource == 1 && plan.delayedCopyOf != 0;
  const bool gateIsMain = gateSource == 0 || (gateSource == 1 && plan.sideMeterIsMain);
  const bool plainBand = IsPlainSection(f0) && IsPlainSection(f2) && IsPlainSection(f8) &&
                         IsPlainSection(f10);
  const double gateOffset = gateSource == 2 ? noiseMeter.offset
                            : gateSource == 1 && !plan.sideMeterIsMain ? sideMeter.offset
                                                                       : mainMeter.offset;
  const double mainOffset = mainMeter.offset;
  const double sideOffset = plan.sideMeterIsMain ? mainMeter.offset : sideMeter.offset;
  const LevelOf gateLevelOf{gateOffset}, mainLevelOf{mainOffset}, sideLevelOf{sideOffset};
  LinearMemo smoothedLinearOf;
  const GateTest gate(noiseLevel);
  const SureRide sure(gate, kMode, targetLevel, rangeMin, rangeMax, gateOffset, mainOffset);

  // Detector signals for sample `at` (chunk index k): the band-filtered main and side signals.
  struct Signals {
    double mL, mR, sL, sR;
  };
  const auto signalsAt = [&](int k, int at) __attribute__((always_inline)) {
    const double e = FiniteOrZero(mainIn[at]);
    const double f = sideConnected ? FiniteOrZero(sideIn[at]) : e;
    eChunk[k] = e;
    Signals g{e, e, f, f};
    if constexpr (kFiltered) {
      g.mL = f2.Process(f0.Process(e));
      g.mR = plan.mainMono ? g.mL : f3.Process(f1.Process(e));
      if (plan.sideSignalIsMain) {
        g.sL = g.mL;
        g.sR = g.mR;
      } else {
        g.sL = f6.Process(f4.Process(f));
        g.sR = plan.sideMono ? g.sL : f7.Process(f5.Process(f));
      }
    }
    return g;
  };

  // The side and noise meters after the main one has taken mainPower, and what the gate and the
  // detector lines take from the sample.
  const auto detectRest = [&](int k, const Signals& g, double mainPower, double mainMsNow,
                              double* dl, double* dr) __attribute__((always_inline)) {
    if constexpr (kMetered) {
      double sidePower = mainPower;
      if (!plan.sideMeterIsMain) {
        sidePower = kMode == kModeInternal ? sideMeter.Power(g.mL, g.mR)
                                           : sideMeter.Power(g.sL, g.sR);
        sideMeter.Integrate(sidePower);
      }
      double noisePower;
      if (plan.noiseSource == 1) {
        noisePower = mainPower;
      } else if (plan.noiseSource == 2) {
        noisePower = sidePower;
      } else {
        noisePower = kMode == kModeSideChain1 ? noiseMeter.Power(g.sL, g.sR)
                                              : noiseMeter.Power(g.mL, g.mR);
      }
      noiseMeter.Integrate(noisePower);

      const double sideLiveMs = plan.sideMeterIsMain ? mainMsNow : sideMeter.ms;
      gateMs[k] = gateSource == 2 ? noiseMeter.ms : gateSource == 1 ? sideLiveMs : mainMsNow;
      mainMs[k] = mainMsNow;
      sideMs[k] = sideLiveMs;
      dl[k] = kMode == kModeInternal ? g.mL : g.sL;
      dr[k] = kMode == kModeInternal ? g.mR : g.sR;
    } else {
      (void)k, (void)g, (void)mainPower, (void)mainMsNow, (void)dl, (void)dr;
    }
  };

  const auto detect = [&](int k, int at, double* dl, double* dr) __attribute__((always_inline)) {
    const Signals g = signalsAt(k, at);
    double mainPower = 0.0;
    if constexpr (kMetered) {
      mainPower = mainMeter.Power(g.mL, g.mR);
      mainMeter.Integrate(mainPower);
    }
    detectRest(k, g, mainPower, mainMeter.ms, dl, dr);
  };

  // The output meter's two inputs for chunk index k, band-filtered when the detector is.
  const auto outputSignals = [&](int k) __attribute__((always_inline)) {
    double meteredMain = metered[0][k];
    double meteredOut = metered[1][k];
    if constexpr (kFiltered) {
      meteredMain = f10.Process(f8.Process(meteredMain));
      meteredOut = plan.outSignalMono ? meteredMain : f11.Process(f9.Process(meteredOut));
    }
    const double gv = gainVolume[k];
    return std::pair<double, double>(meteredMain * gv, gv * meteredOut);
  };

  // The delayed meter on the detector lines' outputs.
  const auto meterDelayed = [&](int k, const double* dl, const double* dr)
                                __attribute__((always_inline)) {
    if constexpr (kMetered) {
      if (plan.delayedCopyOf == 0) {
        delayedMeter.Integrate(delayedMeter.Power(dl[k], dr[k]));
      }
    } else {
      (void)k, (void)dl, (void)dr;
    }
  };

  const auto meterOutput = [&](int k, const double* dl, const double* dr)
                               __attribute__((always_inline)) {
    const auto [l, rr] = outputSignals(k);
    outputMeter.Integrate(outputMeter.Power(l, rr));
    meterDelayed(k, dl, dr);
  };

  int previous = 0;  // samples of the chunk before, whose output meters are still to run
  LoopMeter spare[3]{};  // states for lanes that run only beside others
  for (int start = 0, chunk = 0;; start += kChunk, chunk = 1 - chunk) {
    const int n = std::max(0, std::min(kChunk, frames - start));
    double* const dl = detectorL[chunk];
    double* const dr = detectorR[chunk];
    double* const previousL = detectorL[1 - chunk];
    double* const previousR = detectorR[1 - chunk];
    // The chunk before through the detector lines, whose outputs replace their inputs: nothing
    // else reads those lines, so running them ahead of the meters keeps every line's order.
    if constexpr (kMetered) {
      detectorDelayL.ProcessBlock(previousL, previousL, previous);
      detectorDelayR.ProcessBlock(previousR, previousR, previous);
    }
    const int both = std::min(n, previous);
    int detectTail = both, outputTail = both;  // where the unpaired passes below start
    if constexpr (kSimple && kMetered) {
      // The main meter of this chunk and the output meter of the one before in the two lanes of
      // one register: both mono, K-weighted and unhalved, each lane its own meter's arithmetic.
      MeterLanes lanes;
      lanes.Load(mainMeter, outputMeter);
      // The shipped meter settings once the main signal is known: the main meter beside the
      // output meter, the noise meter on the main power (the side and delayed meters are copies).
      const auto meterShipped = [&](int k, double mainSignal, double outputIn)
                                    __attribute__((always_inline)) {
        const __m128d power = lanes.MonoPower(_mm_set_pd(outputIn, mainSignal));
        lanes.Integrate(power);
        noiseMeter.Integrate(_mm_cvtsd_f64(power));
        const double mainMsNow = _mm_cvtsd_f64(lanes.ms);
        gateMs[k] = gateSource == 2 ? noiseMeter.ms : mainMsNow;
        mainMs[k] = mainMsNow;
      };
      if (kFiltered && plainBand) {
        // And the main detector's sections of this chunk beside the output meter's sections of
        // the one before.
        StageLanes highPass, lowPass;
        highPass.Load(f0, f8);
        lowPass.Load(f2, f10);
        if (kMode == kModeInternal && plan.sideSignalIsMain && shippedMeters) {
          // As the shipped settings' pass below, after the band.
          for (int k = 0; k < both; ++k) {
            const double e = FiniteOrZero(mainIn[start + k]);
            eChunk[k] = e;
            const __m128d band =
                lowPass.Process(highPass.Process(_mm_set_pd(metered[0][k], e)));
            const double outputIn = _mm_cvtsd_f64(_mm_unpackhi_pd(band, band)) * gainVolume[k];
            meterShipped(k, _mm_cvtsd_f64(band), outputIn);
          }
        } else {
          for (int k = 0; k < both; ++k) {
            const double e = FiniteOrZero(mainIn[start + k]);
            const double f = sideConnected ? FiniteOrZero(sideIn[start + k]) : e;
            eChunk[k] = e;
            const __m128d band = lowPass.Process(highPass.Process(_mm_set_pd(metered[0][k], e)));
            Signals g{_mm_cvtsd_f64(band), _mm_cvtsd_f64(band), f, f};
            if (plan.sideSignalIsMain) {
              g.sL = g.sR = g.mL;
            } else {
              g.sL = g.sR = f6.Process(f4.Process(f));
            }
            const double outputIn = _mm_cvtsd_f64(_mm_unpackhi_pd(band, band)) * gainVolume[k];
            const __m128d power = lanes.MonoPower(_mm_set_pd(outputIn, g.mL));
            lanes.Integrate(power);
            detectRest(k, g, _mm_cvtsd_f64(power), _mm_cvtsd_f64(lanes.ms), dl, dr);
            meterDelayed(k, previousL, previousR);
          }
        }
        highPass.Store(f0, f8);
        lowPass.Store(f2, f10);
      } else if (!plan.sideMeterIsMain && plan.delayedCopyOf != 0) {
        // The side meter is the one left without a partner: it runs in a pass of its own, its
        // shelf on one sample beside its high-pass on the sample before, which are independent.
        double noisePower[kChunk];
        double sideInput[kChunk];
        for (int k = 0; k < both; ++k) {
          const Signals g = signalsAt(k, start + k);
          const double outputIn = outputSignals(k).first;
          const __m128d power = lanes.MonoPower(_mm_set_pd(outputIn, g.mL));
          lanes.Integrate(power);
          noisePower[k] = _mm_cvtsd_f64(power);  // the main power, or the side one below
          mainMs[k] = _mm_cvtsd_f64(lanes.ms);
          sideInput[k] = kMode == kModeInternal ? g.mL : g.sL;
          dl[k] = sideInput[k];
          dr[k] = kMode == kModeInternal ? g.mR : g.sR;
        }
        if (both > 0) {
          double shelfOut = sideMeter.l0.Process(sideInput[0]);
          StageLanes pipe;
          pipe.Load(sideMeter.l0, sideMeter.l1);
          const auto integrateSide = [&](int k, double l) __attribute__((always_inline)) {
            const double square = l * l;
            const double p = square + square;  // r² + l² with r = l
            sideMeter.Integrate(p);
            sideMs[k] = sideMeter.ms;
            if (plan.noiseSource == 2) noisePower[k] = p;
          };
          for (int k = 1; k < both; ++k) {
            const __m128d y = pipe.Process(_mm_set_pd(shelfOut, sideInput[k]));
            shelfOut = _mm_cvtsd_f64(y);
            integrateSide(k - 1, _mm_cvtsd_f64(_mm_unpackhi_pd(y, y)));
          }
          pipe.Store(sideMeter.l0, sideMeter.l1);
          integrateSide(both - 1, sideMeter.l1.Process(shelfOut));
        }
        for (int k = 0; k < both; ++k) {
          noiseMeter.Integrate(noisePower[k]);
          gateMs[k] = gateSource == 2 ? noiseMeter.ms : gateSource == 1 ? sideMs[k] : mainMs[k];
        }
      } else if (kMode == kModeInternal && !kFiltered && shippedMeters) {
        // The shipped settings: the side and delayed meters are copies of the main one, the noise
        // meter integrates its power, and the detector lines pass through, so nothing reads what
        // they or the side meter would take.
        for (int k = 0; k < both; ++k) {
          const double e = FiniteOrZero(mainIn[start + k]);
          eChunk[k] = e;
          meterShipped(k, e, metered[0][k] * gainVolume[k]);
        }
      } else if (plan.sideMeterIsMain || plan.delayedCopyOf != 0) {
        for (int k = 0; k < both; ++k) {
          const Signals g = signalsAt(k, start + k);
          const double outputIn = outputSignals(k).first;
          const __m128d power = lanes.MonoPower(_mm_set_pd(outputIn, g.mL));
          lanes.Integrate(power);
          detectRest(k, g, _mm_cvtsd_f64(power), _mm_cvtsd_f64(lanes.ms), dl, dr);
          meterDelayed(k, previousL, previousR);
        }
      } else {
        // Likewise the side meter of this chunk and the delayed meter of the one before; all
        // four in one register where the processor has AVX.
        if (!kFiltered && useAvx) {
          lanes.Store(mainMeter, outputMeter);
          // The first chunk has no output and delayed meters of a chunk before to pair with, nor
          // the last chunk's output meter a detector after it: the missing lanes take silence
          // into spare copies of their meters' states, which are dropped, and nothing reads their
          // per-sample results.
          const bool leadIn = both == 0 && n > 0;
          const bool leadOut = n == 0 && previous > 0;
          if (leadIn) {
            spare[0] = outputMeter;
            spare[1] = delayedMeter;
          } else if (leadOut) {
            spare[0] = mainMeter;
            spare[1] = sideMeter;
            spare[2] = noiseMeter;
          }
          const int count = leadIn ? n : leadOut ? previous : both;
          const FourMeterChunk c{leadOut ? kSilence : mainIn + start,
                                 leadOut ? kSilence : sideIn + start,
                                 leadIn ? kSilence : metered[0],
                                 leadIn ? kSilence : gainVolume,
                                 leadIn ? kSilence : previousL,
                                 eChunk, gateMs, mainMs, sideMs, dl, count, plan.noiseSource,
                                 gateSource};
          DetectFourMeters<kMode == kModeInternal>(
              c, leadOut ? spare[0] : mainMeter, leadIn ? spare[0] : outputMeter,
              leadOut ? spare[1] : sideMeter, leadIn ? spare[1] : delayedMeter,
              leadOut ? spare[2] : noiseMeter);
          std::copy_n(dl, count, dr);
          if (leadIn) detectTail = n;
          if (leadOut) outputTail = previous;
          lanes.Load(mainMeter, outputMeter);
        } else {
          MeterLanes sideLanes;
          sideLanes.Load(sideMeter, delayedMeter);
          for (int k = 0; k < both; ++k) {
            const Signals g = signalsAt(k, start + k);
            const double outputIn = outputSignals(k).first;
            const __m128d power = lanes.MonoPower(_mm_set_pd(outputIn, g.mL));
            lanes.Integrate(power);
            const double delayedIn = previousL[k];  // previousR[k] is the same: mono
            const double sideInput = kMode == kModeInternal ? g.mL : g.sL;
            const __m128d sidePower = sideLanes.MonoPower(_mm_set_pd(delayedIn, sideInput));
            sideLanes.Integrate(sidePower);

            const double mainMsNow = _mm_cvtsd_f64(lanes.ms);
            const double sideMsNow = _mm_cvtsd_f64(sideLanes.ms);
            noiseMeter.Integrate(plan.noiseSource == 1 ? _mm_cvtsd_f64(power)
                                                       : _mm_cvtsd_f64(sidePower));
            gateMs[k] = gateSource == 2 ? noiseMeter.ms : gateSource == 1 ? sideMsNow : mainMsNow;
            mainMs[k] = mainMsNow;
            sideMs[k] = sideMsNow;
            dl[k] = kMode == kModeInternal ? g.mL : g.sL;
            dr[k] = kMode == kModeInternal ? g.mR : g.sR;
          }
          sideLanes.Store(sideMeter, delayedMeter);
        }
      }
      lanes.Store(mainMeter, outputMeter);
    } else {
      for (int k = 0; k < both; ++k) {
        detect(k, start + k, dl, dr);
        meterOutput(k, previousL, previousR);
      }
    }
    for (int k = detectTail; k < n; ++k) detect(k, start + k, dl, dr);
    for (int k = outputTail; k < previous; ++k) meterOutput(k, previousL, previousR);
    if (n == 0) break;

    // Gate and wanted gain: the levels' logarithms, independent from sample to sample.
    if constexpr (kMetered) {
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
          wantedGain[k] = gainHold ? lastActive : idleGain;
          continue;
        }
        const double mainMsNow = gateIsMain ? ms : mainMs[k];
        double wanted;
        if (mainMsNow < sure.raiseToMax.below) {
          wanted = rangeMax;
        } else if (mainMsNow > sure.cutToMin.above) {
          wanted = sure.lowest;
        } else {
          const double mainLevel =
              gateIsMain && leveled ? gateLevel : mainLevelOf(mainMsNow);
          wanted = kMode == kModeSideChain2 ? sideLevelOf(sideMs[k]) - mainLevel
                                            : targetLevel - mainLevel;
          wanted = std::min(std::max(wanted, rangeMin), rangeMax);
        }
        gateOpen[k] = 1;
        lastActive = wanted;
        wantedGain[k] = wanted;
      }
    }

    // Ride: smoothing, gain, output and the published lines. Each line is run over the chunk on
    // its own, in the order of its samples; no line reads another's output.
    mainDelay.ProcessBlock(eChunk, metered[0], n);
    outputDelay.ProcessBlock(eChunk, metered[1], n);
    const auto ride = [&](int k, double smoothedLinear) __attribute__((always_inline)) {
      double gain = 1.0;
      if (!ab) {
        if (publishing) {
          gain = smoothedLinear;
        } else if (reading) {
          gain = readGain;
        }
      }
      out[start + k] = (metered[1][k] * gain) * volume;
      gainVolume[k] = gain * volume;
      gainLine[k] = smoothedLinear;
      if constexpr (kMetered) {
        stateLine[k] = gateOpen[k] == 1 ? 1.0 : 0.0;
      } else {
        stateLine[k] = 0.0;
      }
    };
    // A chunk that wants one gain throughout, which the smoothing already holds (one step maps
    // the smoothed gain to itself), holds it for every sample: one gain for the chunk. Otherwise
    // the smoothed gain changes from sample to sample and each takes its exponential.
    const double firstWanted = kMetered ? wantedGain[0] : 0.0;
    bool steady =
        publishing && SameBits((smoothed - firstWanted) * smoothing + firstWanted, smoothed);
    if constexpr (kMetered) {
      for (int k = 1; steady && k < n; ++k) steady = SameBits(wantedGain[k], firstWanted);
    }
    if (steady) {
      const double smoothedLinear = smoothedLinearOf(smoothed);
      for (int k = 0; k < n; ++k) ride(k, smoothedLinear);
    } else {
      for (int k = 0; k < n; ++k) {
        double wanted = 0.0;
        if constexpr (kMetered) {
          wanted = wantedGain[k];
        }
        smoothed = (smoothed - wanted) * smoothing + wanted;
        ride(k, publishing ? DbToLinear(smoothed) : 0.0);
      }
    }
    // Only the lines' last outputs are published; their states take every sample.
    if (publishing) {
      gainDelay.ProcessBlock(gainLine, gainLine, n);
      stateDelay.ProcessBlock(stateLine, stateLine, n);
      publishedLinear = gainLine[n - 1];
      rideActive = static_cast<int>(stateLine[n - 1]);
    } else if (reading) {
      rideActive = 0;
    } else if constexpr (kMetered) {
      rideActive = gateOpen[n - 1];
    } else {
      rideActive = 0;
    }
    previous = n;
  }

  // Back into the processor; each skipped owner takes the state of the one computed for it.
  if constexpr (kFiltered) {
    if (plan.mainMono) {
      CopySectionState(f0, f1);
      CopySectionState(f2, f3);
    }
    if (plan.sideSignalIsMain) {
      CopySectionState(f0, f4);
      CopySectionState(f1, f5);
      CopySectionState(f2, f6);
      CopySectionState(f3, f7);
    } else if (plan.sideMono) {
      CopySectionState(f4, f5);
      CopySectionState(f6, f7);
    }
    if (plan.outSignalMono) {
      CopySectionState(f8, f9);
      CopySectionState(f10, f11);
    }
    std::array<Biquad, 12>& s = r.mFilters;
    s[0] = f0, s[1] = f1, s[2] = f2, s[3] = f3, s[4] = f4, s[5] = f5;
    s[6] = f6, s[7] = f7, s[8] = f8, s[9] = f9, s[10] = f10, s[11] = f11;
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

template <bool kFiltered, bool kSimple>
void RideKernelFor(int mode, RideBlock& b, RideProcessor& r) {
  switch (mode) {
    case kModeInternal:
      RideKernel<kModeInternal, kFiltered, kSimple>(b, r);
      break;
    case kModeSideChain1:
      RideKernel<kModeSideChain1, kFiltered, kSimple>(b, r);
      break;
    case kModeSideChain2:
      RideKernel<kModeSideChain2, kFiltered, kSimple>(b, r);
      break;
    default:
      RideKernel<-1, kFiltered, kSimple>(b, r);
      break;
  }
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
  // The loop works on local copies of the floating-point state: the compiler then knows that
  // neither the output stores nor the maths library calls touch it.
  RideBlock b;
  const int mode = mMode;
  const bool metered = mode >= kModeInternal && mode <= kModeSideChain2;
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

  // The plan: which work is the same as other work for this block.
  BlockPlan& plan = b.plan;
  const std::array<Biquad, 12>& s = mFilters;
  if (filtered) {
    plan.mainMono = SameSection(s[0], s[1]) && SameSection(s[2], s[3]);
    plan.sideSignalIsMain = !b.sideConnected && SameSection(s[4], s[0]) &&
                            SameSection(s[5], s[1]) && SameSection(s[6], s[2]) &&
                            SameSection(s[7], s[3]);
    plan.sideMono = plan.sideSignalIsMain
                        ? plan.mainMono
                        : SameSection(s[4], s[5]) && SameSection(s[6], s[7]);
  } else {
    plan.mainMono = true;
    plan.sideMono = true;
    plan.sideSignalIsMain = !b.sideConnected;
  }
  plan.outSignalMono = SameReads(mDelays[0], mDelays[1], frames) &&
                       (!filtered || (SameSection(s[8], s[9]) && SameSection(s[10], s[11])));

  // The side meter hears the main signal in Internal mode, and in the side-chain modes when the
  // side signal is the main one.
  const bool sideHearsMain = mode == kModeInternal || plan.sideSignalIsMain;
  plan.sideMeterIsMain = metered && sideHearsMain && SameMeter(mSideMeter, mMainMeter);
  plan.main = WorkOf(mMainMeter, plan.mainMono);
  plan.side = WorkOf(mSideMeter, sideHearsMain ? plan.mainMono : plan.sideMono);

  // The noise meter hears the main signal but in SideChain1, where it hears the side signal.
  const bool noiseHearsMain = mode != kModeSideChain1 || plan.sideSignalIsMain;
  plan.noiseSource = 0;
  if (noiseHearsMain && SameWeighting(mNoiseMeter, mMainMeter)) {
    plan.noiseSource = 1;
  } else if (mode == kModeSideChain1 && SameWeighting(mNoiseMeter, mSideMeter)) {
    plan.noiseSource = 2;
  }
  plan.noise = WorkOf(mNoiseMeter, noiseHearsMain ? plan.mainMono : plan.sideMono);

  plan.output = WorkOf(mOutputMeter, plan.outSignalMono);

  // The delayed meter hears the detector lines: the main signal in Internal mode, the side signal
  // otherwise. Through lines of length 0 that is what the main or the side meter hears.
  const bool delayedHearsMain = mode == kModeInternal || plan.sideSignalIsMain;
  const bool passThrough = mDelays[2].length == 0 && mDelays[3].length == 0;
  plan.delayedCopyOf = 0;
  if (passThrough && delayedHearsMain && SameMeter(mDelayedMeter, mMainMeter)) {
    plan.delayedCopyOf = 1;
  } else if (passThrough && mode != kModeInternal && SameMeter(mDelayedMeter, mSideMeter)) {
    plan.delayedCopyOf = 2;
  }
  const bool detectorMono = delayedHearsMain ? plan.mainMono : plan.sideMono;
  plan.delayed = WorkOf(mDelayedMeter, detectorMono && SameReads(mDelays[2], mDelays[3], frames));

  const bool simple = IsSimple(plan, filtered);
  if (filtered) {
    simple ? RideKernelFor<true, true>(mode, b, *this) : RideKernelFor<true, false>(mode, b, *this);
  } else {
    simple ? RideKernelFor<false, true>(mode, b, *this)
           : RideKernelFor<false, false>(mode, b, *this);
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
