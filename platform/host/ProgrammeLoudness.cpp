#include "ProgrammeLoudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

KWeightingSection SectionOf(double b0, double b1, double b2, double a1, double a2) {
  KWeightingSection section;
  section.b0 = b0;
  section.b1 = b1;
  section.b2 = b2;
  section.a1 = a1;
  section.a2 = a2;
  return section;
}

// The K-weighting pre-filter (a high shelf of about +4 dB above 1.5 kHz) designed for rate.
KWeightingSection ShelfFor(double rate) {
  const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
  const double k = std::tan(std::numbers::pi * f0 / rate);
  const double vh = std::pow(10.0, gainDb / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1.0 + k / q + k * k;
  return SectionOf((vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                   (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                   (1.0 - k / q + k * k) / a0);
}

// The K-weighting high-pass (the revised low-frequency B-curve) designed for rate.
KWeightingSection HighPassFor(double rate) {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  const double k = std::tan(std::numbers::pi * f0 / rate);
  const double a0 = 1.0 + k / q + k * k;
  return SectionOf(1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0);
}

}  // namespace

// Where the processor has three-operand vector forms (and more registers), a copy of the filter
// pass built for it keeps the filters' state in registers with fewer moves. Every operation stays
// the same, so the results are the same to the bit.
// The copies are chosen by a resolver that runs while the program is loaded, before a
// sanitizer's runtime is ready for it, so sanitizer builds keep the one baseline copy.
// Only calls from this file reach the copies: clang 14 gives a cloned function no symbol under
// its own name, so Add and AddWithSquares are plain functions that call them here.
#if defined(__x86_64__) && defined(__has_attribute) && !defined(MALVOREN_ADDRESS_SANITIZER) && \
    !defined(MALVOREN_THREAD_SANITIZER)
#if __has_attribute(target_clones)
#define MALVOREN_WIDER_REGISTERS \
  __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif
#endif
#if !defined(MALVOREN_WIDER_REGISTERS)
#define MALVOREN_WIDER_REGISTERS
#endif

namespace {

double LoudnessOf(double meanSquare) { return -0.691 + 10.0 * std::log10(meanSquare); }

// The mean square of a loudness in LUFS.
double MeanSquareOf(double lufs) { return std::pow(10.0, (lufs + 0.691) / 10.0); }

// Mean squares of windows of count steps, one window per step.
std::vector<double> Windows(const std::vector<double>& steps, size_t count) {
  std::vector<double> windows;
  double sum = 0.0;
  for (size_t i = 0; i < steps.size(); ++i) {
    sum += steps[i];
    if (i >= count) sum -= steps[i - count];
    if (i + 1 >= count) windows.push_back(std::max(sum, 0.0) / double(count));
  }
  return windows;
}

// The mean of the values above gate; 0 when none is (the gates are above 0, so no passing mean is).
double MeanAbove(const std::vector<double>& values, double gate) {
  double sum = 0.0;
  int count = 0;
  for (double value : values) {
    if (value > gate) {
      sum += value;
      ++count;
    }
  }
  return count ? sum / count : 0.0;
}

}  // namespace

ProgrammeLoudness::ProgrammeLoudness(int rate)
    : mShelf(ShelfFor(rate > 0 ? rate : 1)),
      mHighPass(HighPassFor(rate > 0 ? rate : 1)),
      mStep(rate > 0 ? static_cast<size_t>(rate) / 10 : 0) {}

void ProgrammeLoudness::AddShelved(double shelved) {
  const double weighted = mHighPass.Run(shelved);
  mSum += weighted * weighted;
  if (++mInStep == mStep) {
    mSteps.push_back(mSum / double(mStep));
    mSum = 0.0;
    mInStep = 0;
  }
}

void ProgrammeLoudness::Flush() {
  for (; mShelvedCount > 0; --mShelvedCount) {
    AddShelved(mShelved[mShelvedFirst]);
    mShelvedFirst = (mShelvedFirst + 1) % kLag;
  }
}

std::vector<double> ProgrammeLoudness::AllSteps() const {
  if (mShelvedCount == 0) return mSteps;
  ProgrammeLoudness flushed = *this;
  flushed.Flush();
  return flushed.mSteps;
}

template <bool kSquaring>
__attribute__((always_inline)) inline void ProgrammeLoudness::Pass(const float* samples,
                                                                   const float* beside,
                                                                   size_t count, double* squares,
                                                                   double* besideSquares) {
  if (mStep == 0) return;
  double own = kSquaring ? *squares : 0.0;
  double other = kSquaring ? *besideSquares : 0.0;
  // Until the high-pass is kLag samples behind, the shelf runs alone.
  size_t i = 0;
  for (; i < count && mShelvedCount < kLag; ++i) {
    mShelved[(mShelvedFirst + mShelvedCount) % kLag] = mShelf.Run(samples[i]);
    ++mShelvedCount;
    if constexpr (kSquaring) {
      own += double(samples[i]) * samples[i];
      other += double(beside[i]) * beside[i];
    }
  }
  if (i < count) {
    // Then the shelf in lane 0 and the high-pass in lane 1 of one vector, the high-pass taking
    // the shelf output of kLag samples before: two recurrences independent of each other, each
    // with KWeightingSection::Run's operations in its order. Copies in locals, so the compiler
    // keeps the state in registers through the loop.
    using Double2 = double __attribute__((vector_size(16)));
    const KWeightingSection& s = mShelf;
    const KWeightingSection& h = mHighPass;
    const Double2 b0 = {s.b0, h.b0}, b1 = {s.b1, h.b1}, b2 = {s.b2, h.b2}, a1 = {s.a1, h.a1},
                  a2 = {s.a2, h.a2};
    Double2 x1 = {s.x1, h.x1}, x2 = {s.x2, h.x2}, y1 = {s.y1, h.y1}, y2 = {s.y2, h.y2};
    double shelved[kLag];
    std::copy(mShelved, mShelved + kLag, shelved);
    size_t oldest = mShelvedFirst;
    double sum = mSum;
    size_t inStep = mInStep;
    const size_t step = mStep;
    for (; i < count; ++i) {
      const double input = samples[i];
      if constexpr (kSquaring) {
        own += input * input;
        const double partner = beside[i];
        other += partner * partner;
      }
      const Double2 x = {input, shelved[oldest]};
      const Double2 y = (b0 * x + b1 * x1 + b2 * x2 - a2 * y2) - a1 * y1;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      shelved[oldest] = y[0];
      oldest = (oldest + 1) % kLag;
      sum += y[1] * y[1];
      if (++inStep == step) {
        mSteps.push_back(sum / double(step));
        sum = 0.0;
        inStep = 0;
      }
    }
    const auto unpack = [&](int lane, KWeightingSection* section) {
      section->x1 = x1[lane];
      section->x2 = x2[lane];
      section->y1 = y1[lane];
      section->y2 = y2[lane];
    };
    unpack(0, &mShelf);
    unpack(1, &mHighPass);
    std::copy(shelved, shelved + kLag, mShelved);
    mShelvedFirst = oldest;
    mSum = sum;
    mInStep = inStep;
  }
  if constexpr (kSquaring) {
    *squares = own;
    *besideSquares = other;
  }
}

MALVOREN_WIDER_REGISTERS
void ProgrammeLoudness::AddCloned(const float* samples, size_t count) {
  Pass<false>(samples, nullptr, count, nullptr, nullptr);
}

MALVOREN_WIDER_REGISTERS
void ProgrammeLoudness::AddWithSquaresCloned(const float* samples, const float* beside,
                                             size_t count, double* squares, double* besideSquares) {
  Pass<true>(samples, beside, count, squares, besideSquares);
}

void ProgrammeLoudness::Add(const float* samples, size_t count) { AddCloned(samples, count); }

void ProgrammeLoudness::AddWithSquares(const float* samples, const float* beside, size_t count,
                                       double* squares, double* besideSquares) {
  AddWithSquaresCloned(samples, beside, count, squares, besideSquares);
}

double ProgrammeLoudness::Integrated() const {
  const std::vector<double> blocks = Windows(AllSteps(), 4);
  const double absoluteGate = MeanSquareOf(-70.0);
  const double gatedMean = MeanAbove(blocks, absoluteGate);
  if (gatedMean == 0.0) return kSilent;
  const double relativeGate = gatedMean * std::pow(10.0, -10.0 / 10.0);
  const double meanAbove = MeanAbove(blocks, std::max(absoluteGate, relativeGate));
  return meanAbove > 0.0 ? LoudnessOf(meanAbove) : kSilent;
}

double ProgrammeLoudness::Range() const {
  // Short-term windows every ten steps, so consecutive ones overlap by two thirds.
  std::vector<double> windows;
  const std::vector<double> all = Windows(AllSteps(), 30);
  for (size_t i = 0; i < all.size(); i += 10) windows.push_back(all[i]);
  const double absoluteGate = MeanSquareOf(-70.0);
  const double gatedMean = MeanAbove(windows, absoluteGate);
  if (gatedMean == 0.0) return 0.0;
  const double relativeGate = gatedMean * std::pow(10.0, -20.0 / 10.0);
  std::vector<double> loudness;
  for (double window : windows) {
    if (window > absoluteGate && window > relativeGate) loudness.push_back(LoudnessOf(window));
  }
  if (loudness.empty()) return 0.0;
  std::sort(loudness.begin(), loudness.end());
  const auto percentile = [&](double fraction) {
    return loudness[static_cast<size_t>(double(loudness.size() - 1) * fraction + 0.5)];
  };
  return percentile(0.95) - percentile(0.10);
}

double ProgrammeLoudness::Integrated(const std::vector<float>& samples, int rate) {
  ProgrammeLoudness loudness(rate);
  loudness.Add(samples.data(), samples.size());
  return loudness.Integrated();
}

double ProgrammeLoudness::Range(const std::vector<float>& samples, int rate) {
  ProgrammeLoudness loudness(rate);
  loudness.Add(samples.data(), samples.size());
  return loudness.Range();
}
