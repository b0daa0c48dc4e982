#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "Biquad.h"
#include "DbConversion.h"
#include "DelayLine.h"
#include "LoudnessMeter.h"

namespace {

constexpr double kPi = std::numbers::pi;

// RMS gain in dB of a section at freq Hz, measured on a steady sine after the transient.
double SineGainDb(Biquad section, double freq, double sampleRate) {
  const int settle = static_cast<int>(sampleRate);
  const int measure = static_cast<int>(sampleRate);
  double in2 = 0.0, out2 = 0.0;
  for (int n = 0; n < settle + measure; ++n) {
    const double x = std::sin(2 * kPi * freq * n / sampleRate);
    const double y = section.Process(x);
    if (n >= settle) {
      in2 += x * x;
      out2 += y * y;
    }
  }
  return 10 * std::log10(out2 / in2);
}

// Mean of the level of a meter fed a full-scale sine on channel 1 (silence on channel 2), over
// one second after `settle` seconds.
double MeanSineLevel(LoudnessMeter& meter, double freq, double sampleRate, double settle) {
  const int start = static_cast<int>(settle * sampleRate);
  const int end = start + static_cast<int>(sampleRate);
  double sum = 0.0;
  for (int n = 0; n < end; ++n) {
    meter.Process(std::sin(2 * kPi * freq * n / sampleRate), 0.0);
    if (n >= start) {
      sum += meter.LevelDb();
    }
  }
  return sum / (end - start);
}

TEST(DbConversion, FloorAndRoundTrip) {
  struct Case {
    double linear, db;
  };
  const Case cases[] = {
      {0.0, -144.0}, {1.0, 0.0}, {-1.0, 0.0}, {6.309e-8, -144.0}, {10.0, 20.0}, {0.5, -6.0206},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(LinearToDb(c.linear), c.db, 1e-4) << c.linear;
  }
  EXPECT_EQ(LinearToDb(0.0), -144.0);
  EXPECT_EQ(LinearToDb(6.309e-8), -144.0);  // strict test: the floor itself is silence
  EXPECT_GT(LinearToDb(6.31e-8), -144.0);
  EXPECT_EQ(DbToLinear(-144.0), 0.0);
  EXPECT_GT(DbToLinear(-143.9), 0.0);
  EXPECT_EQ(DbToLinear(-200.0), 0.0);
  EXPECT_NEAR(DbToLinear(-6.0206), 0.5, 1e-5);
  for (double db : {-90.0, -18.0, 0.0, 9.0, 24.0}) {
    EXPECT_NEAR(LinearToDb(DbToLinear(db)), db, 1e-12);
  }
}

TEST(Biquad, DesignsTheButterworthSections) {
  Biquad hp{}, lp{};
  hp.SetHighPass(300.0, 44100.0);
  lp.SetLowPass(3400.0, 44100.0);
  EXPECT_EQ(hp.type, kBiquadHighPass);
  EXPECT_EQ(lp.type, kBiquadLowPass);
  EXPECT_EQ(hp.a0n, 1.0);
  EXPECT_EQ(lp.a0n, 1.0);

  const double hpExpected[] = {0.9702283766983296, -1.9404567533966592, 0.9702283766983296,
                               -1.9395702073516703, 0.9413432994416484};
  const double lpExpected[] = {0.043276261405959436, 0.08655252281191887, 0.043276261405959436,
                               -1.3314519857600395, 0.5045570313838773};
  const double hpGot[] = {hp.b0n, hp.b1n, hp.b2n, hp.a1n, hp.a2n};
  const double lpGot[] = {lp.b0n, lp.b1n, lp.b2n, lp.a1n, lp.a2n};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(hpGot[i], hpExpected[i], 1e-12) << i;
    EXPECT_NEAR(lpGot[i], lpExpected[i], 1e-12) << i;
  }

  // Butterworth: -3.01 dB at the corner; the high-pass passes the top, the low-pass the bottom.
  EXPECT_NEAR(SineGainDb(hp, 300.0, 44100.0), -3.0103, 0.01);
  EXPECT_NEAR(SineGainDb(lp, 3400.0, 44100.0), -3.0103, 0.01);
  EXPECT_NEAR(SineGainDb(hp, 5000.0, 44100.0), 0.0, 0.01);
  EXPECT_NEAR(SineGainDb(lp, 100.0, 44100.0), 0.0, 0.01);
  EXPECT_LT(SineGainDb(hp, 30.0, 44100.0), -39.0);  // 12 dB per octave, over 3.3 octaves
}

// A corner at or above 0.49 × the rate is designed there: the section is the one designed at that
// limit, bit for bit, and that one's -3.01 dB point is the limit itself. A corner just below is
// designed as asked.
TEST(Biquad, CornersAtOrAboveTheLimitAreDesignedAtIt) {
  for (const double rate : {8000.0, 22050.0, 44100.0, 96000.0}) {
    const double limit = 0.49 * rate;
    for (const bool highPass : {false, true}) {
      const auto design = [&](double corner) {
        Biquad s{};
        highPass ? s.SetHighPass(corner, rate) : s.SetLowPass(corner, rate);
        return s;
      };
      const auto coefficients = [](const Biquad& s) {
        return std::vector<double>{s.b0n, s.b1n, s.b2n, s.a1n, s.a2n};
      };
      const Biquad atLimit = design(limit);
      const std::string label = std::to_string(rate) + (highPass ? " high-pass" : " low-pass");
      for (const double corner :
           {std::nextafter(limit, rate), 0.495 * rate, 0.5 * rate, 0.75 * rate, 10 * rate}) {
        EXPECT_EQ(coefficients(design(corner)), coefficients(atLimit)) << label << " " << corner;
      }
      EXPECT_NE(coefficients(design(0.485 * rate)), coefficients(atLimit)) << label;
      EXPECT_NEAR(SineGainDb(atLimit, limit, rate), -3.0103, 0.01) << label;
    }
  }
}

TEST(Biquad, ConstantInputSettles) {
  Biquad hp{}, lp{};
  hp.SetHighPass(300.0, 44100.0);
  lp.SetLowPass(300.0, 44100.0);
  double h = 0.0, l = 0.0;
  for (int n = 0; n < 44100; ++n) {
    h = hp.Process(0.7);
    l = lp.Process(0.7);
  }
  EXPECT_NEAR(h, 0.0, 1e-9);
  EXPECT_NEAR(l, 0.7, 1e-9);

  // A zero-filled section outputs only its offset.
  Biquad zero{};
  EXPECT_EQ(zero.Process(1.0), 1e-24);
}

TEST(Biquad, RedesignWhileRunningKeepsTheState) {
  Biquad lp{};
  lp.SetLowPass(1000.0, 48000.0);
  double last = 0.0;
  for (int n = 0; n < 4800; ++n) {
    last = lp.Process(1.0);
  }
  const double x1 = lp.x1, y1 = lp.y1;
  lp.SetLowPass(1100.0, 48000.0);
  EXPECT_EQ(lp.x1, x1);
  EXPECT_EQ(lp.y1, y1);
  // A steady DC input keeps the output at DC: no jump back toward zero.
  EXPECT_NEAR(lp.Process(1.0), last, 1e-6);
}

TEST(Biquad, OversamplingTypesRunTwoStepsPerCall) {
  // Designed for twice the rate, both types pass DC through a low-pass: holding repeats the
  // sample, zero stuffing halves the average and the factor 2 restores it.
  for (int type : {kBiquadOversampleHold, kBiquadOversampleZero}) {
    Biquad lp{};
    lp.SetLowPass(1000.0, 96000.0);
    lp.type = type;
    double y = 0.0;
    for (int n = 0; n < 48000; ++n) {
      y = lp.Process(0.5);
    }
    EXPECT_NEAR(y, 0.5, 1e-3) << type;
  }
  // Hold is a normal section fed each sample twice; zero stuffing one fed the sample, then 0.
  Biquad hold{}, zero{}, plain{};
  for (Biquad* s : {&hold, &zero, &plain}) {
    s->SetLowPass(1000.0, 96000.0);
  }
  hold.type = kBiquadOversampleHold;
  zero.type = kBiquadOversampleZero;
  Biquad plain2 = plain;
  for (double x : {0.3, -0.2, 0.9}) {
    plain.Process(x);
    EXPECT_EQ(hold.Process(x), plain.Process(x)) << x;
    const double first = plain2.Process(x);
    plain2.Process(0.0);
    EXPECT_EQ(zero.Process(x), 2.0 * first) << x;
  }
}

TEST(KWeighting, MatchesTheStandardAt48kHz) {
  LoudnessMeter meter{};
  meter.Init(0.4, 48000.0, kMeterMomentary);
  for (int ch = 0; ch < 2; ++ch) {
    const KWeightingDesign& shelf = meter.stages[2 * ch].design;
    const KWeightingDesign& rlb = meter.stages[2 * ch + 1].design;
    EXPECT_NEAR(shelf.b0, 1.53512485958697, 1e-12);
    EXPECT_NEAR(shelf.b1, -2.69169618940638, 1e-12);
    EXPECT_NEAR(shelf.b2, 1.19839281085285, 1e-12);
    EXPECT_NEAR(shelf.a1, -1.69065929318241, 1e-12);
    EXPECT_NEAR(shelf.a2, 0.73248077421585, 1e-12);
    EXPECT_NEAR(rlb.b0, 1.0, 1e-12);
    EXPECT_NEAR(rlb.b1, -2.0, 1e-12);
    EXPECT_NEAR(rlb.b2, 1.0, 1e-12);
    EXPECT_NEAR(rlb.a1, -1.99004745483398, 1e-12);
    EXPECT_NEAR(rlb.a2, 0.99007225036621, 1e-12);
    EXPECT_EQ(shelf.a0n, 1.0);
    EXPECT_EQ(rlb.fs, 48000.0);
  }

  // Designed again for 44.1 kHz, not copied.
  LoudnessMeter other{};
  other.Init(0.4, 44100.0, kMeterMomentary);
  EXPECT_GT(std::fabs(other.stages[0].design.b0 - meter.stages[0].design.b0), 1e-3);
  EXPECT_GT(std::fabs(other.stages[0].design.a1 - meter.stages[0].design.a1), 1e-3);
  EXPECT_GT(std::fabs(other.stages[1].design.a1 - meter.stages[1].design.a1), 1e-4);
  EXPECT_EQ(other.stages[3].design.fs, 44100.0);
}

TEST(LoudnessMeter, SteadyLevels) {
  struct Case {
    int type;
    double left, right;  // DC on each channel, unless sine
    bool sine;           // full-scale 997 Hz on channel 1 instead
    double levelDb;
  };
  const Case cases[] = {
      {kMeterSum, 1.0, 1.0, false, 3.0103},  {kMeterMean, 1.0, 1.0, false, 0.0},
      {kMeterSum, 0.5, 0.0, false, -6.0206}, {42, 1.0, 1.0, false, 3.0103},  // like sum
      {kMeterMomentary, 0, 0, true, -3.01},  {kMeterShortTerm, 0, 0, true, -3.01},
      {kMeterWeighted, 0, 0, true, -3.01},   {kMeterWeightedMean, 0, 0, true, -6.02},
  };
  const double fs = 48000.0;
  for (const Case& c : cases) {
    LoudnessMeter meter{};
    meter.Init(0.1, fs, c.type);
    if (c.sine) {
      EXPECT_NEAR(MeanSineLevel(meter, 997.0, fs, 20.0), c.levelDb, 0.01) << c.type;
    } else {
      for (int n = 0; n < 48000; ++n) {
        meter.Process(c.left, c.right);
      }
      EXPECT_NEAR(meter.LevelDb(), c.levelDb, 1e-4) << c.type;
    }
  }
}

// The calibration of the loudness standard: a full-scale 997 Hz sine on one channel reads -3.01.
TEST(LoudnessMeter, FullScaleSineReadsMinus3Db) {
  for (double fs : {48000.0, 44100.0}) {
    LoudnessMeter meter{};
    meter.Init(0.4, fs, kMeterMomentary);
    EXPECT_NEAR(MeanSineLevel(meter, 997.0, fs, 3.0), -3.01, 0.01) << fs;
  }
}

TEST(LoudnessMeter, SilenceStaysAtTheFloor) {
  for (int type = kMeterSum; type <= kMeterWeightedMean; ++type) {
    LoudnessMeter meter{};
    meter.Init(0.4, 44100.0, type);
    EXPECT_EQ(meter.LevelDb(), -144.0);
    for (int n = 0; n < 44100; ++n) {
      meter.Process(0.0, 0.0);
    }
    EXPECT_EQ(meter.LevelDb(), -144.0) << type;
  }
}

// The mean square covers 90 % of its way in T seconds (a power of ten, not of e); the momentary
// and short-term types fix T whatever time they are given.
TEST(LoudnessMeter, IntegrationTime) {
  struct Case {
    int type;
    double seconds, expectedT;
  };
  const Case cases[] = {
      {kMeterSum, 0.2, 0.2},       {kMeterMean, 0.3, 0.3},     {kMeterMomentary, 5.0, 0.4},
      {kMeterShortTerm, 5.0, 3.0}, {kMeterWeighted, 5.0, 5.0}, {kMeterWeightedMean, 1.0, 1.0},
  };
  const double fs = 8000.0;
  for (const Case& c : cases) {
    LoudnessMeter meter{};
    meter.Init(c.seconds, fs, c.type);
    const bool weighted = c.type >= kMeterMomentary;
    // A sine for the weighted types (DC is blocked); 1 kHz at 8 kHz makes p exactly periodic.
    auto input = [&](int n) { return weighted ? std::sin(2 * kPi * 1000.0 * n / fs) : 1.0; };
    const int atT = static_cast<int>(c.expectedT * fs);
    double msAtT = 0.0;
    for (int n = 0; n < 12 * atT; ++n) {
      meter.Process(input(n), input(n));
      if (n == atT - 1) {
        msAtT = meter.ms;
      }
    }
    EXPECT_NEAR(msAtT / meter.ms, 0.9, 0.01) << c.type;
    meter.ClearState();
    EXPECT_EQ(meter.ms, 0.0);
    EXPECT_EQ(meter.stages[1].state.y1, 0.0);
    EXPECT_EQ(meter.type, c.type);
  }
}

TEST(DelayLine, DelaysByItsLength) {
  DelayLine line;
  line.Allocate(3);
  EXPECT_EQ(line.Capacity(), 3);
  EXPECT_EQ(line.Length(), 3);
  std::vector<double> got;
  for (double x : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0}) {
    got.push_back(line.Process(x));
  }
  EXPECT_EQ(got, (std::vector<double>{0, 0, 0, 1, 2, 3, 4}));

  line.SetLength(0, 0.0);
  EXPECT_EQ(line.Process(8.0), 8.0);
  line.SetLength(10, 0.0);
  EXPECT_EQ(line.Length(), 3);  // the capacity

  DelayLine empty;  // zero-filled: passes through
  EXPECT_EQ(empty.Process(0.25), 0.25);
  empty.SetLength(5, 0.0);
  EXPECT_EQ(empty.Process(0.5), 0.5);
}

TEST(DelayLine, ShrinkingBelowThePositionWrapsInsideTheBuffer) {
  DelayLine line;
  line.Allocate(8);
  for (int n = 0; n < 6; ++n) {
    line.Process(n + 1.0);  // position 6
  }
  line.SetLength(2, -1.0);  // a shrink fills nothing
  // The old position is read once, then the ring restarts at 0 with the new length.
  EXPECT_EQ(line.Process(10.0), 0.0);  // buffer[6], never written
  EXPECT_EQ(line.Position(), 0);
  EXPECT_EQ(line.Process(11.0), 1.0);  // buffer[0], from before the shrink
  EXPECT_EQ(line.Process(12.0), 2.0);
  EXPECT_EQ(line.Process(13.0), 11.0);
  EXPECT_EQ(line.Process(14.0), 12.0);

  line.SetLength(-5, 0.0);
  EXPECT_EQ(line.Length(), 0);
  line.Allocate(4);  // again: zeroed, position 0
  EXPECT_EQ(line.Position(), 0);
  EXPECT_EQ(line.Process(1.0), 0.0);
}

// A line of capacity 8 first fed 1 .. 14 at its full length (position 6, places 0 .. 7 holding
// 9 .. 14, 7, 8), then changed; what it gives for the inputs 21, 22, ... after. A grow gives the
// fill (-1) wherever it would read a place it was not fed since it was last that short, and a
// fill wherever it reads before it writes.
TEST(DelayLine, GrowAndFillSetWhatIsReadBeforeItIsWritten) {
  const struct {
    const char* name;
    void (*change)(DelayLine&);
    std::vector<double> expected;
  } cases[] = {
      {"shrink to 3, feed five, grow to 6",
       [](DelayLine& l) {
         l.SetLength(3, -1.0);  // position 6 past the length: read once, then 0 .. 2
         for (double x : {15.0, 16.0, 17.0, 18.0, 19.0}) l.Process(x);  // reads 7, 9, 10, 11, 16
         l.SetLength(6, -1.0);  // position 1; places 3 .. 5 still held 12, 13, 14
       },
       {17, 18, -1, -1, -1, 19, 21}},
      {"pass through, then grow to 4",
       [](DelayLine& l) {
         l.SetLength(0, -1.0);
         EXPECT_EQ(l.Process(15.0), 15.0);
         l.SetLength(4, -1.0);  // position 6 past the length: read once, then 0 .. 3
       },
       {-1, -1, -1, -1, -1, 22}},
      {"shrink below the position, grow still below it",
       [](DelayLine& l) {
         l.SetLength(2, -1.0);
         l.SetLength(4, -1.0);  // reads 6, then 0 .. 3; 0 and 1 keep what the shrink left
       },
       {-1, 9, 10, -1, -1, 22}},
      {"the length it has",
       [](DelayLine& l) { l.SetLength(8, -1.0); },
       {7, 8, 9, 10, 11, 12, 13, 14, 21}},
      {"fill after a shrink below the position",
       [](DelayLine& l) {
         l.SetLength(2, 0.0);
         l.Fill(-1.0);
       },
       {-1, -1, -1, 22, 23}},
      {"fill at the full length",
       [](DelayLine& l) { l.Fill(-1.0); },
       {-1, -1, -1, -1, -1, -1, -1, -1, 21}},
  };
  for (const auto& c : cases) {
    DelayLine line;
    line.Allocate(8);
    for (int x = 1; x <= 14; ++x) line.Process(x);
    c.change(line);
    std::vector<double> got;
    double x = 21.0;
    for (size_t i = 0; i < c.expected.size(); ++i) got.push_back(line.Process(x++));
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

}  // namespace
