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

// The two filter pairs need more vector registers than the baseline instruction set has; where
// the processor has more (and three-operand forms), a copy built for it keeps the filters' state
// in registers. Every operation stays the same, so the results are the same to the bit.
// The copies are chosen by a resolver that runs while the program is loaded, before a
// sanitizer's runtime is ready for it, so sanitizer builds keep the one baseline copy.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define MALVOREN_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MALVOREN_SANITIZED 1
#endif
#if defined(__x86_64__) && defined(__has_attribute) && !defined(MALVOREN_SANITIZED)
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

void ProgrammeLoudness::Add(const float* samples, size_t count) {
  if (mStep == 0) return;
  Flush();
  // Copies in locals, so the compiler keeps the filter state in registers through the loop.
  KWeightingSection shelf = mShelf;
  KWeightingSection highPass = mHighPass;
  double sum = mSum;
  size_t inStep = mInStep;
  for (size_t i = 0; i < count; ++i) {
    const double weighted = highPass.Run(shelf.Run(samples[i]));
    sum += weighted * weighted;
    if (++inStep == mStep) {
      mSteps.push_back(sum / double(mStep));
      sum = 0.0;
      inStep = 0;
    }
  }
  mShelf = shelf;
  mHighPass = highPass;
  mSum = sum;
  mInStep = inStep;
}

MALVOREN_WIDER_REGISTERS
void ProgrammeLoudness::AddBoth(ProgrammeLoudness& first, const float* a, ProgrammeLoudness& second,
                                const float* b, size_t count, double* aSquares,
                                double* bSquares) {
  // Programmes in step fill and empty their rings of shelf outputs together, so the rings' first
  // places stay the same too; out of step, each goes alone.
  if (first.mStep == 0 || first.mStep != second.mStep || first.mInStep != second.mInStep ||
      first.mShelvedCount != second.mShelvedCount) {
    first.Add(a, count);
    second.Add(b, count);
    for (size_t i = 0; i < count && aSquares && bSquares; ++i) {
      *aSquares += double(a[i]) * a[i];
      *bSquares += double(b[i]) * b[i];
    }
    return;
  }
  const bool squaring = aSquares && bSquares;
  // Until the high-passes are kLag samples behind, the shelves run alone.
  size_t i = 0;
  for (; i < count && first.mShelvedCount < kLag; ++i) {
    const size_t at = (first.mShelvedFirst + first.mShelvedCount) % kLag;
    first.mShelved[at] = first.mShelf.Run(a[i]);
    second.mShelved[at] = second.mShelf.Run(b[i]);
    ++first.mShelvedCount;
    ++second.mShelvedCount;
    if (squaring) {
      *aSquares += double(a[i]) * a[i];
      *bSquares += double(b[i]) * b[i];
    }
  }
  if (i == count) return;

  // Then the two shelves in lanes 0 and 1 and the two high-passes in lanes 2 and 3 of one
  // vector, each high-pass taking the shelf output of kLag samples before: four recurrences
  // independent of each other within the step, each with KWeightingSection::Run's operations in
  // its order, so each programme is measured to the bit as Add measures it.
  using Double2 = double __attribute__((vector_size(16)));
  using Double4 = double __attribute__((vector_size(32)));
  struct Quad {
    Double4 b0, b1, b2, a1, a2, x1, x2, y1, y2;
  };
  const KWeightingSection& s0 = first.mShelf;
  const KWeightingSection& s1 = second.mShelf;
  const KWeightingSection& h0 = first.mHighPass;
  const KWeightingSection& h1 = second.mHighPass;
  Quad quad{{s0.b0, s1.b0, h0.b0, h1.b0}, {s0.b1, s1.b1, h0.b1, h1.b1},
            {s0.b2, s1.b2, h0.b2, h1.b2}, {s0.a1, s1.a1, h0.a1, h1.a1},
            {s0.a2, s1.a2, h0.a2, h1.a2}, {s0.x1, s1.x1, h0.x1, h1.x1},
            {s0.x2, s1.x2, h0.x2, h1.x2}, {s0.y1, s1.y1, h0.y1, h1.y1},
            {s0.y2, s1.y2, h0.y2, h1.y2}};
  // The shelf outputs waiting for the high-passes, the two programmes side by side.
  Double2 shelved[kLag];
  for (size_t k = 0; k < kLag; ++k) shelved[k] = Double2{first.mShelved[k], second.mShelved[k]};
  size_t oldest = first.mShelvedFirst;
  Double2 sum = {first.mSum, second.mSum};
  Double2 squares = squaring ? Double2{*aSquares, *bSquares} : Double2{0.0, 0.0};
  size_t inStep = first.mInStep;
  const size_t step = first.mStep;
  for (; i < count; ++i) {
    const Double2 input = {double(a[i]), double(b[i])};
    squares += input * input;
    const Double2 waiting = shelved[oldest];
    const Double4 x = {input[0], input[1], waiting[0], waiting[1]};
    // KWeightingSection::Run on the four lanes (written out: a function taking a vector this
    // wide would pass it differently with and without the wider registers).
    const Double4 y = (quad.b0 * x + quad.b1 * quad.x1 + quad.b2 * quad.x2 - quad.a2 * quad.y2) -
                      quad.a1 * quad.y1;
    quad.x2 = quad.x1;
    quad.x1 = x;
    quad.y2 = quad.y1;
    quad.y1 = y;
    shelved[oldest] = Double2{y[0], y[1]};
    oldest = (oldest + 1) % kLag;
    const Double2 weighted = {y[2], y[3]};
    sum += weighted * weighted;
    if (++inStep == step) {
      first.mSteps.push_back(sum[0] / double(step));
      second.mSteps.push_back(sum[1] / double(step));
      sum = Double2{0.0, 0.0};
      inStep = 0;
    }
  }
  const auto unpack = [&quad](int lane, KWeightingSection* section) {
    section->x1 = quad.x1[lane];
    section->x2 = quad.x2[lane];
    section->y1 = quad.y1[lane];
    section->y2 = quad.y2[lane];
  };
  unpack(0, &first.mShelf);
  unpack(1, &second.mShelf);
  unpack(2, &first.mHighPass);
  unpack(3, &second.mHighPass);
  for (size_t k = 0; k < kLag; ++k) {
    first.mShelved[k] = shelved[k][0];
    second.mShelved[k] = shelved[k][1];
  }
  first.mShelvedFirst = second.mShelvedFirst = oldest;
  first.mSum = sum[0];
  second.mSum = sum[1];
  first.mInStep = second.mInStep = inStep;
  if (squaring) {
    *aSquares = squares[0];
    *bSquares = squares[1];
  }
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
