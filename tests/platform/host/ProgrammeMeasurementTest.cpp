// The host's measurements: loudness against an independent meter, the applied gain, and the demo
// programme they are shown on.

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "AppliedGain.h"
#include "DemoProgramme.h"
#include "ProgrammeLoudness.h"
#include "TruePeak.h"

namespace {

// The sample count is seconds times rate, cut to a whole number. Each call starts at phase zero,
// so tones appended to each other may jump at the joint.
std::vector<float> Tone(double seconds, double frequency, double amplitude, int rate) {
  std::vector<float> out(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = float(amplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / rate));
  return out;
}

void Append(std::vector<float>* to, const std::vector<float>& part) {
  to->insert(to->end(), part.begin(), part.end());
}

struct Reference {
  double integrated;
  double range;
};

Reference Ebur128Of(const std::vector<float>& samples, int rate) {
  ebur128_state* state =
      ebur128_init(1, static_cast<unsigned long>(rate), EBUR128_MODE_I | EBUR128_MODE_LRA);
  ebur128_add_frames_float(state, samples.data(), samples.size());
  Reference reference{};
  ebur128_loudness_global(state, &reference.integrated);
  ebur128_loudness_range(state, &reference.range);
  ebur128_destroy(&state);
  return reference;
}

TEST(ProgrammeLoudnessTest, AgreesWithAnIndependentMeter) {
  for (int rate : {44100, 48000, 96000}) {
    SCOPED_TRACE(rate);
    // Steps of level with a pause, so both gates matter.
    std::vector<float> programme;
    // The amplitudes 0.1, 0.5, 0.02 and 0.005 are crests of about -20, -6, -34 and -46 dBFS. The
    // second of amplitude 0 is true silence, which the absolute gate must drop, while the faint 60
    // Hz end is there for the relative gates.
    Append(&programme, Tone(4.0, 997.0, 0.1, rate));
    Append(&programme, Tone(1.0, 997.0, 0.0, rate));
    Append(&programme, Tone(5.0, 300.0, 0.5, rate));
    Append(&programme, Tone(4.0, 5000.0, 0.02, rate));
    Append(&programme, Tone(3.0, 60.0, 0.005, rate));  // below the relative gates
    const Reference reference = Ebur128Of(programme, rate);
    EXPECT_NEAR(ProgrammeLoudness::Integrated(programme, rate), reference.integrated, 0.05);
    EXPECT_NEAR(ProgrammeLoudness::Range(programme, rate), reference.range, 0.3);
  }
  // Speech moves in level all the time, unlike the steady tones above, and is held to the same
  // tolerances.
  const std::vector<float> speech = DemoProgramme::Speech(48000, 12.0);
  const Reference speechReference = Ebur128Of(speech, 48000);
  EXPECT_NEAR(ProgrammeLoudness::Integrated(speech, 48000), speechReference.integrated, 0.05);
  EXPECT_NEAR(ProgrammeLoudness::Range(speech, 48000), speechReference.range, 0.3);
}

TEST(ProgrammeLoudnessTest, SilenceAndProgrammesShorterThanABlockMeasureNothing) {
  // A second of zeros is long enough to fill blocks, but none of them passes the gate.
  EXPECT_EQ(ProgrammeLoudness::Integrated(std::vector<float>(48000, 0.0f), 48000),
            ProgrammeLoudness::kSilent);
  // This tone is loud, yet 0.3 s is shorter than one 0.4 s gating block, so there is nothing to
  // average.
  EXPECT_EQ(ProgrammeLoudness::Integrated(Tone(0.3, 997.0, 0.5, 48000), 48000),
            ProgrammeLoudness::kSilent);
  // The range of silence is a plain 0, not kSilent: no spread rather than no level.
  EXPECT_EQ(ProgrammeLoudness::Range(std::vector<float>(48000, 0.0f), 48000), 0.0);
  EXPECT_EQ(ProgrammeLoudness::Integrated({}, 48000), ProgrammeLoudness::kSilent);
}

TEST(ProgrammeLoudnessTest, MeasuredInAnyPiecesGivesWhatTheWholeGives) {
  const std::vector<float> speech = DemoProgramme::Speech(8000, 8.0);
  // Pieces shorter than the high-pass's lag behind the shelf, about as long, ending inside a
  // 100 ms step, and far longer; halfway, the samples still waiting for the high-pass count.
  const size_t half = speech.size() / 2 + 7;
  // At 8000 Hz the 8 s are 64000 samples, so half is 32007: forty steps of 800 samples and 7 more.
  // The halfway reading therefore falls inside a step.
  const double halfWhole =
      ProgrammeLoudness::Integrated({speech.begin(), speech.begin() + long(half)}, 8000);
  for (size_t piece : {size_t{1}, size_t{5}, size_t{17}, size_t{3001}, size_t{40001}}) {
    SCOPED_TRACE(testing::Message() << "pieces of " << piece);
    // One meter is read halfway and then fed on, so reading it must leave its state as it was. A
    // reading that flushed the waiting samples for good would show in the final comparison.
    ProgrammeLoudness loudness(8000);
    for (size_t at = 0; at < half; at += piece)
      loudness.Add(speech.data() + at, std::min(piece, half - at));
    // The comparison is exact, without a tolerance: the sums have to be built in the same order
    // however the samples are cut. With pieces of 40001 this loop runs once, as min trims the
    // piece to the 32007 samples there are.
    EXPECT_EQ(loudness.Integrated(), halfWhole);
    for (size_t at = half; at < speech.size(); at += piece)
      loudness.Add(speech.data() + at, std::min(piece, speech.size() - at));
    EXPECT_EQ(loudness.Integrated(), ProgrammeLoudness::Integrated(speech, 8000));
    EXPECT_EQ(loudness.Range(), ProgrammeLoudness::Range(speech, 8000));
  }
}

// The last piece is trimmed to what is left. The piece length is a parameter so that a test can
// show that cutting a programme differently gives the same peak.
double TruePeakOf(const std::vector<float>& samples, size_t piece = 4096) {
  TruePeak peak;
  for (size_t at = 0; at < samples.size(); at += piece)
    peak.Add(samples.data() + at, std::min(piece, samples.size() - at));
  return peak.Dbtp();
}

// libebur128 gives the true peak of channel 0 as a linear amplitude, so it is turned into decibels
// here. The samples must not all be zero, as the logarithm would then be minus infinity.
double Ebur128TruePeakOf(const std::vector<float>& samples, int rate) {
  ebur128_state* state = ebur128_init(1, static_cast<unsigned long>(rate), EBUR128_MODE_TRUE_PEAK);
  ebur128_add_frames_float(state, samples.data(), samples.size());
  double peak = 0.0;
  ebur128_true_peak(state, 0, &peak);
  ebur128_destroy(&state);
  return 20 * std::log10(peak);
}

TEST(TruePeakTest, FindsThePeaksBetweenTheSamples) {
  const int rate = 48000;
  // A quarter of the sample rate at 45 degrees: every sample lands 3 dB below the crest.
  std::vector<float> quarter(rate);
  for (size_t i = 0; i < quarter.size(); ++i)
    quarter[i] = float(0.5 * std::sin(std::numbers::pi / 2 * double(i) + std::numbers::pi / 4));
  // The same with its crest (4e38) beyond a float's largest, after a quiet second.
  std::vector<float> beyond(2 * size_t(rate));
  for (size_t i = size_t(rate); i < beyond.size(); ++i)
    beyond[i] = float(4.0e38 * std::sin(std::numbers::pi / 2 * double(i) + std::numbers::pi / 4));
  std::vector<float> speech = DemoProgramme::Speech(rate, 6.0);
  struct Case {
    const char* what;
    std::vector<float> samples;
    double expectedDb;
    double tolerance;
  } cases[] = {
      {"fs/4 at 45 degrees", quarter, 20 * std::log10(0.5), 0.1},
      {"fs/4 at 45 degrees, its crest beyond a float", beyond, 20 * std::log10(4.0e38), 0.1},
      {"997 Hz", Tone(1.0, 997.0, 0.5, rate), 20 * std::log10(0.5), 0.01},
      {"speech", speech, Ebur128TruePeakOf(speech, rate), 0.2},
      {"one click",
       [] {
         std::vector<float> click(1000);
         click[500] = -0.25f;
         return click;
       }(),
       20 * std::log10(0.25), 0.001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(TruePeakOf(c.samples), c.expectedDb, c.tolerance);
    // The pieces it is given in change nothing.
    EXPECT_EQ(TruePeakOf(c.samples, 7), TruePeakOf(c.samples));
  }
  EXPECT_EQ(TruePeakOf(std::vector<float>(100, 0.0f)), TruePeak::kSilentDb);
}

TEST(AppliedGainTest, ReadsTheGainFromOutputAgainstInputAndSkipsQuietWindows) {
  const int rate = 48000;
  std::vector<float> input;
  Append(&input, Tone(1.0, 440.0, 0.2, rate));
  Append(&input, Tone(1.0, 440.0, 0.00001, rate));  // -100 dBFS: tells nothing
  Append(&input, Tone(1.0, 440.0, 0.05, rate));
  std::vector<float> output(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    // +6.02 dB over the first second, -12.04 dB over the last, anything in the quiet one.
    const double gain = i < size_t(rate) ? 2.0 : i < size_t(2 * rate) ? 100.0 : 0.25;
    output[i] = float(input[i] * gain);
  }
  // The middle second carries a gain of 100, or +40 dB. If its windows counted, the maximum would
  // read 40 instead of 6.02, so the result also proves that they are skipped.
  const GainRange range = AppliedGain::Measure(input, output, rate);
  ASSERT_TRUE(range.mValid);
  EXPECT_NEAR(range.mMinDb, 20 * std::log10(0.25), 0.01);
  EXPECT_NEAR(range.mMaxDb, 20 * std::log10(2.0), 0.01);

  // The output has signal here but the input has none, so no window can give a ratio and the range
  // is not valid.
  EXPECT_FALSE(AppliedGain::Measure(std::vector<float>(rate, 0.0f), output, rate).mValid);
}

TEST(AppliedGainTest, SummedInTheLoudnessPassGivesWhatItGivesAlone) {
  const int rate = 44100;
  const std::vector<float> input = DemoProgramme::Speech(rate, 6.0);
  std::vector<float> output(input.size());
  // The gain climbs from 0.5 to just under 2, about -6 to +6 dB over the programme. As it differs
  // from window to window, a window that began or ended on another sample would change the
  // extremes.
  for (size_t i = 0; i < input.size(); ++i)
    output[i] = float(input[i] * (0.5 + 1.5 * double(i) / double(input.size())));
  const GainRange alone = AppliedGain::Measure(input, output, rate);
  ASSERT_TRUE(alone.mValid);
  // Pieces as long as a 100 ms step and far shorter than the lag, and pieces after a lead, so
  // the gain's windows and the loudness's steps are out of step.
  struct Case {
    size_t piece;
    size_t lead;  // samples the output's loudness measured before
  } cases[] = {{3001, 0}, {512, 0}, {7, 0}, {3001, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pieces of " << c.piece << ", lead " << c.lead);
    ProgrammeLoudness loudness(rate), loudnessAlone(rate);
    const std::vector<float> lead(c.lead, 0.25f);
    // The lead goes to both loudness meters but not to the gain, which moves the loudness steps
    // 100 samples against the gain's windows while the two loudness results stay comparable.
    loudness.Add(lead.data(), lead.size());
    loudnessAlone.Add(lead.data(), lead.size());
    AppliedGain gain(rate);
    for (size_t at = 0; at < input.size(); at += c.piece) {
      size_t count = std::min(c.piece, input.size() - at);
      // A piece is cut again wherever the gain's window is full, so that no run crosses a window's
      // end. Room has to be above zero each time, or count would never fall and the loop would not
      // end.
      for (size_t from = at; count > 0;) {
        const size_t run = std::min(count, gain.Room());
        // The output is what the loudness measures; the input only adds to its own sum of squares.
        // Both sums belong to the gain's current window, so Advance has to come after this call,
        // with the same run.
        loudness.AddWithSquares(output.data() + from, input.data() + from, run, &gain.OutSum(),
                                &gain.InSum());
        gain.Advance(run);
        from += run;
        count -= run;
      }
    }
    loudnessAlone.Add(output.data(), output.size());
    const GainRange fused = gain.Range();
    EXPECT_TRUE(fused.mValid);
    // Equality is exact: sharing the pass may not change even the rounding of either measurement.
    EXPECT_EQ(fused.mMinDb, alone.mMinDb);
    EXPECT_EQ(fused.mMaxDb, alone.mMaxDb);
    EXPECT_EQ(loudness.Integrated(), loudnessAlone.Integrated());
    EXPECT_EQ(loudness.Range(), loudnessAlone.Range());
  }
}

TEST(DemoProgrammeTest, IsTheSameEveryTimeWithPhrasesAndPausesBelowFullScale) {
  const int rate = 48000;
  const std::vector<float> speech = DemoProgramme::Speech(rate, 20.0);
  EXPECT_EQ(speech, DemoProgramme::Speech(rate, 20.0));
  EXPECT_EQ(speech.size(), 20u * rate);
  EXPECT_EQ(DemoProgramme::SideChain(rate, 20.0).size(), 20u * rate);

  // 100 ms windows: some silent (pauses), the loud and the quiet phrases far apart.
  int silent = 0;
  // Each extreme starts at the far end of its scale so that the first window replaces it: quietest
  // at 0 dB, which no window reaches while the peak stays below full scale.
  double loudest = -300.0, quietest = 0.0;
  float peak = 0.0f;
  const size_t window = rate / 10;
  // At 48000 Hz a window is 4800 samples, so 20 s make 200 windows. A shorter rest at the end
  // would be left out.
  for (size_t start = 0; start + window <= speech.size(); start += window) {
    double sum = 0.0;
    for (size_t i = start; i < start + window; ++i) {
      sum += double(speech[i]) * speech[i];
      peak = std::max(peak, std::fabs(speech[i]));
    }
    // The pauses are exact zeros, so they are counted by comparing with 0. Going on with such a
    // window would take the logarithm of zero and give minus infinity.
    if (sum == 0.0) {
      ++silent;
      continue;
    }
    const double db = 10 * std::log10(sum / double(window));
    loudest = std::max(loudest, db);
    // Windows at or below -60 dB, such as one that catches only the faint edge of a phrase, do not
    // count as a quiet phrase. Without this limit such an edge alone could satisfy the 20 dB
    // spread below.
    if (db > -60.0) quietest = std::min(quietest, db);
  }
  // More than ten silent windows means over one second of pause in the 20 s.
  EXPECT_GT(silent, 10);
  EXPECT_GT(loudest - quietest, 20.0);
  EXPECT_LT(peak, 1.0f);
}

}  // namespace
