#include "DemoProgramme.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A small generator of its own, so the programme is the same with every standard library.
class Random {
 public:
  explicit Random(uint64_t seed) : mState(seed) {}
  /** Uniform in [0, 1). */
  double Next() {
    mState ^= mState << 13;
    mState ^= mState >> 7;
    mState ^= mState << 17;
    return double(mState >> 11) * (1.0 / 9007199254740992.0);
  }
  double Between(double low, double high) { return low + (high - low) * Next(); }

 private:
  uint64_t mState;
};

double DbToAmplitude(double db) { return std::pow(10.0, db / 20.0); }

// Phrase levels (RMS, dBFS) in the order they come round.
constexpr double kPhraseLevels[] = {-24.0, -34.0, -16.0, -28.0, -20.0, -38.0, -18.0, -30.0};

// The loudest peak the programme may reach: -1 dBFS.
constexpr double kPeakLimit = 0.891;

// Adds one syllable of samples at start to out, scaled to an RMS of amplitude under its envelope.
void AddSyllable(std::vector<float>* out, size_t start, size_t length, double rate,
                 double amplitude, bool voiced, Random* random) {
  std::vector<double> shape(length, 0.0);
  if (voiced) {
    const double f0Start = random->Between(100.0, 180.0);
    const double f0End = f0Start * random->Between(0.8, 1.2);
    const double formant1 = random->Between(300.0, 800.0);
    const double formant2 = random->Between(900.0, 2300.0);
    const int harmonics = std::max(1, static_cast<int>(4000.0 / std::max(f0Start, f0End)));
    // Harmonics at random phases: in phase they would add up to a pulse train with high peaks.
    std::vector<double> weights(static_cast<size_t>(harmonics));
    std::vector<double> offsets(static_cast<size_t>(harmonics));
    for (int k = 1; k <= harmonics; ++k) {
      const double f = k * f0Start;
      const double r1 = (f - formant1) / 120.0, r2 = (f - formant2) / 180.0;
      weights[static_cast<size_t>(k - 1)] = (1.0 / (1.0 + r1 * r1) + 0.6 / (1.0 + r2 * r2)) / k;
      offsets[static_cast<size_t>(k - 1)] = random->Between(0.0, kTwoPi);
    }
    double phase = 0.0;
    for (size_t i = 0; i < length; ++i) {
      const double f0 = f0Start + (f0End - f0Start) * double(i) / double(length);
      phase = std::fmod(phase + kTwoPi * f0 / rate, kTwoPi);
      double sum = 0.0;
      for (size_t k = 0; k < weights.size(); ++k)
        sum += weights[k] * std::sin(double(k + 1) * phase + offsets[k]);
      shape[i] = sum;
    }
  } else {
    // A fricative: white noise through a first difference, which tilts it toward the highs.
    double previous = 0.0;
    for (size_t i = 0; i < length; ++i) {
      const double white = random->Between(-1.0, 1.0);
      shape[i] = white - previous;
      previous = white;
    }
  }
  double sumSquares = 0.0;
  for (size_t i = 0; i < length; ++i) {
    const double window = std::sin(std::numbers::pi * double(i) / double(length));
    shape[i] *= window * window;
    sumSquares += shape[i] * shape[i];
  }
  if (sumSquares <= 0.0) return;
  const double scale = amplitude / std::sqrt(sumSquares / double(length));
  for (size_t i = 0; i < length && start + i < out->size(); ++i) {
    (*out)[start + i] += static_cast<float>(shape[i] * scale);
  }
}

}  // namespace

std::vector<float> DemoProgramme::Speech(int rate, double seconds) {
  const size_t total = static_cast<size_t>(std::max(0.0, seconds * rate));
  std::vector<float> out(total, 0.0f);
  Random random(0x4D616C766F72656EULL);
  double time = 0.3;
  size_t phrase = 0;
  while (time < seconds - 0.5) {
    const double phraseEnd = std::min(time + random.Between(1.2, 3.0), seconds - 0.2);
    const double level = kPhraseLevels[phrase++ % std::size(kPhraseLevels)];
    while (time < phraseEnd) {
      const double duration = random.Between(0.12, 0.28);
      const bool voiced = random.Next() < 0.75;
      // Syllables vary by a few dB around the phrase's level; fricatives sit lower.
      const double syllableDb = level + random.Between(-2.0, 2.0) - (voiced ? 0.0 : 8.0);
      AddSyllable(&out, static_cast<size_t>(time * rate), static_cast<size_t>(duration * rate),
                  rate, DbToAmplitude(syllableDb), voiced, &random);
      time += duration + random.Between(0.02, 0.08);
    }
    time += random.Between(0.25, 0.85);
  }
  // Syllables are scaled by their RMS; a rare peaky one would clip at full scale.
  float peak = 0.0f;
  for (float sample : out) peak = std::max(peak, std::fabs(sample));
  if (peak > kPeakLimit) {
    const float scale = static_cast<float>(kPeakLimit / peak);
    for (float& sample : out) sample *= scale;
  }
  return out;
}

std::vector<float> DemoProgramme::SideChain(int rate, double seconds) {
  const size_t total = static_cast<size_t>(std::max(0.0, seconds * rate));
  std::vector<float> out(total, 0.0f);
  Random random(0x5369646543686169ULL);
  // Three one-pole low-passes of white noise at spread corners approximate a pink bed.
  const double corners[3] = {80.0, 600.0, 4000.0};
  double poles[3], states[3] = {0.0, 0.0, 0.0};
  for (int j = 0; j < 3; ++j) poles[j] = std::exp(-kTwoPi * corners[j] / rate);
  const double chord[3] = {220.0, 277.18, 329.63};
  const double stepTime = seconds / 2.0;
  for (size_t i = 0; i < total; ++i) {
    const double t = double(i) / rate;
    const double white = random.Between(-1.0, 1.0);
    double noise = 0.0;
    for (int j = 0; j < 3; ++j) {
      states[j] = poles[j] * states[j] + (1.0 - poles[j]) * white;
      noise += states[j];
    }
    double tone = 0.0;
    for (double f : chord) tone += std::sin(kTwoPi * f * t);
    // -26 dBFS before the step, -16 dBFS after it, crossfaded over one second.
    const double blend = std::clamp((t - stepTime + 0.5) / 1.0, 0.0, 1.0);
    const double level = DbToAmplitude(-26.0 + 10.0 * blend);
    const double fade = std::min({1.0, t / 0.01, (seconds - t) / 0.01});
    out[i] = static_cast<float>(level * fade * (1.5 * noise + 0.25 * tone));
  }
  return out;
}
