#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "FakeHostPlug.h"
#include "FixturePlug.h"

namespace {

// Host buffers for one block: one float vector per channel.
struct HostBuffers {
  HostBuffers(int channels, int frames, float fill = 0.0f)
      : data(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames), fill)) {
    // The pointers are taken once and refer into data, so code that gives a channel new storage
    // must set its pointer again.
    for (auto& channel : data) pointers.push_back(channel.data());
  }
  float** get() { return pointers.data(); }
  std::vector<std::vector<float>> data;
  std::vector<float*> pointers;
};

std::vector<float> RunBlock(FakeHostPlug& plug, std::vector<float> input, bool bypassed) {
  // One buffer per input channel, in case all of them are connected; the signal goes to the first.
  HostBuffers in(plug.NInChannels(), static_cast<int>(input.size()));
  in.data[0] = input;
  in.pointers[0] = in.data[0].data();
  // The fill of -99 makes an output sample that the render leaves unwritten show up in the result.
  HostBuffers out(plug.NOutChannels(), static_cast<int>(input.size()), -99.0f);
  plug.RenderHostBlock(in.get(), out.get(), static_cast<int>(input.size()), bypassed);
  return out.data[0];
}

TEST(ChannelSetup, ChannelIOTextGivesPairsAndTheWidestChannelCounts) {
  // The two counts are maxima taken separately: 1-2 3-1 gives 3 inputs from its second pair and 2
  // outputs from its first. Text without numbers still adds a 0-0 pair, while null adds none.
  const struct {
    const char* text;
    std::vector<std::pair<int, int>> pairs;
    int inputs;
    int outputs;
  } cases[] = {
      {"2-1", {{2, 1}}, 2, 1},
      {"1-1 2-2", {{1, 1}, {2, 2}}, 2, 2},
      {"1-2 3-1", {{1, 2}, {3, 1}}, 3, 2},
      {"abc", {{0, 0}}, 0, 0},
      {nullptr, {}, 0, 0},
  };
  for (const auto& c : cases) {
    FakeHostPlug plug(1, c.text, 0);
    ASSERT_EQ(plug.mChannelIOSpecs.GetSize(), static_cast<int>(c.pairs.size()))
        << (c.text ? c.text : "null");
    for (size_t i = 0; i < c.pairs.size(); ++i) {
      EXPECT_EQ(plug.mChannelIOSpecs.Get(static_cast<int>(i))->mNumInputs, c.pairs[i].first);
      EXPECT_EQ(plug.mChannelIOSpecs.Get(static_cast<int>(i))->mNumOutputs, c.pairs[i].second);
    }
    EXPECT_EQ(plug.NInChannels(), c.inputs);
    EXPECT_EQ(plug.NOutChannels(), c.outputs);
    EXPECT_EQ(plug.mInputSamplePtrs.GetSize(), c.inputs);
    EXPECT_EQ(plug.mOutputSamplePtrs.GetSize(), c.outputs);
    EXPECT_FALSE(plug.IsInputConnected(0));
  }
}

TEST(ChannelBinding, HostBuffersGoToTheConnectedInputsInOrder) {
  FakeHostPlug plug(1, "2-1", 0);
  plug.SetUpLikeHostAdapter(8);
  HostBuffers in(1, 4, 0.5f);
  HostBuffers out(1, 4);

  // The host supplies one input: the side-chain input reads silence.
  plug.ConnectInputChannels(1, 1, false);
  EXPECT_TRUE(plug.IsInputConnected(0));
  EXPECT_FALSE(plug.IsInputConnected(1));
  EXPECT_FALSE(plug.IsInputConnected(2));
  // The range covers two channels but the host side holds one buffer. A disconnected input must
  // not use one up, or the bind would read past the pointer list.
  plug.BindFloatInputs(0, 2, in.get(), 4);
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(plug.mInputSamplePtrs.Get()[0][s], 0.5);
    EXPECT_EQ(plug.mInputSamplePtrs.Get()[1][s], 0.0);
  }

  // With input 0 disconnected the first host buffer belongs to input 1.
  plug.ConnectInputChannels(0, 2, true);
  plug.ConnectInputChannels(0, 1, false);
  in.data[0].assign(4, 0.25f);
  plug.BindFloatInputs(0, 2, in.get(), 4);
  EXPECT_EQ(plug.mInputSamplePtrs.Get()[1][0], 0.25);
  EXPECT_EQ(plug.mInputSamplePtrs.Get()[0][0],
            0.5);  // the stale block converted while it was connected

  plug.ClearScratchBuffers();
  EXPECT_EQ(plug.mInputSamplePtrs.Get()[0][0], 0.0);

  // Ranges are cut at the channel count.
  plug.ConnectOutputChannels(0, 100, false);
  EXPECT_FALSE(plug.IsOutputConnected(0));
  plug.ConnectOutputChannels(0, 100, true);
  // The plug has one output and the host side one pointer, so an uncut range of 100 would read
  // past the list.
  plug.BindFloatOutputs(0, 100, out.get());
  EXPECT_EQ(plug.mOutputs.Get(0)->mHostFloatData, out.data[0].data());
}

TEST(ChannelRender, BypassWithoutLatencyCopiesAndSilencesExtraOutputs) {
  FakeHostPlug plug(1, "1-2", 0);
  plug.SetUpLikeHostAdapter(8);
  HostBuffers in(1, 3, 0.0f);
  in.data[0] = {1.0f, -2.0f, 3.0f};
  in.pointers[0] = in.data[0].data();
  HostBuffers out(2, 3, 7.0f);
  // Input 0 has a matching output, while output 1 has no input and must be overwritten with zeros
  // instead of keeping its 7.0.
  plug.RenderHostBlock(in.get(), out.get(), 3, true);
  EXPECT_EQ(out.data[0], (std::vector<float>{1.0f, -2.0f, 3.0f}));
  EXPECT_EQ(out.data[1], (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

TEST(ChannelRender, BypassKeepsTheLatency) {
  FakeHostPlug plug(1, "1-1", 0, 3);
  plug.SetUpLikeHostAdapter(16);
  // After three zeros come 1 and 2; the samples 3, 4 and 5 are still in the delay when the block
  // ends.
  EXPECT_EQ(RunBlock(plug, {1, 2, 3, 4, 5}, true), (std::vector<float>{0, 0, 0, 1, 2}));

  // A processed block keeps the delay fed, so a following bypass continues seamlessly.
  plug.SetLatencySamples(3);
  EXPECT_EQ(RunBlock(plug, {1, 2, 3, 4, 5}, false), (std::vector<float>{1, 2, 3, 4, 5}));
  // The delay took in 1 to 5 while the block was processed, so it now gives the last three, 3, 4
  // and 5, and holds 6, 7 and 8.
  EXPECT_EQ(RunBlock(plug, {6, 7, 8}, true), (std::vector<float>{3, 4, 5}));

  // A block of 0 frames converts nothing and leaves the delay where it was.
  HostBuffers empty(1, 1, 9.0f);
  plug.RenderHostBlock(empty.get(), empty.get(), 0, true);
  plug.RenderHostBlock(empty.get(), empty.get(), 0, false);
  EXPECT_EQ(empty.data[0][0], 9.0f);
  EXPECT_EQ(RunBlock(plug, {9, 10, 11}, true), (std::vector<float>{6, 7, 8}));
}

TEST(ChannelRender, LatencyZeroOrNegativeBypassesStraight) {
  FakeHostPlug plug(1, "1-1", 0, 4);
  plug.SetUpLikeHostAdapter(16);
  plug.SetLatencySamples(0);
  EXPECT_EQ(RunBlock(plug, {1, 2, 3}, true), (std::vector<float>{1, 2, 3}));

  plug.SetLatencySamples(-5);
  EXPECT_EQ(plug.mLatencySamples, 0);
  EXPECT_EQ(plug.mLatencyDelay->mLength, 0);
  EXPECT_EQ(RunBlock(plug, {4, 5, 6}, true), (std::vector<float>{4, 5, 6}));

  // Resizing restarts the delay from silence.
  plug.SetLatencySamples(2);
  EXPECT_EQ(RunBlock(plug, {1, 2, 3}, true), (std::vector<float>{0, 0, 1}));
}

TEST(ChannelRender, MaxBlockSizeClearsOnlyWhenItChanges) {
  FakeHostPlug plug(1, "2-1", 0);
  plug.SetUpLikeHostAdapter(8);
  HostBuffers in(2, 8, 0.75f);
  plug.BindFloatInputs(0, 2, in.get(), 8);
  plug.ConnectInputChannels(1, 1, false);

  plug.SetMaxBlockSize(8);
  // Setting the same size leaves the buffers alone: the old 0.75 is still there although the input
  // has since been disconnected. The new size below resizes and clears them.
  EXPECT_EQ(plug.mInputSamplePtrs.Get()[1][7], 0.75);
  plug.SetMaxBlockSize(32);
  EXPECT_EQ(plug.mMaxBlockSize, 32);
  EXPECT_EQ(plug.mInputs.Get(1)->mScratch.GetSize(), 32);
  for (int s = 0; s < 32; ++s) EXPECT_EQ(plug.mInputSamplePtrs.Get()[1][s], 0.0);
}

TEST(ChannelRender, FloatSamplesSurviveTheRoundTrip) {
  FakeHostPlug plug(1, "1-1", 0);
  plug.SetUpLikeHostAdapter(16);
  const std::vector<float> samples = {0.0f,         -0.0f,         1.0f / 3.0f, FLT_MIN,
                                      FLT_TRUE_MIN, -FLT_TRUE_MIN, FLT_MAX,     -FLT_MAX,
                                      1e-40f,       INFINITY,      -123.456f};
  const std::vector<float> output = RunBlock(plug, samples, false);
  ASSERT_EQ(output.size(), samples.size());
  // Compares bits, because == would take -0.0 for 0.0. A double holds every float exactly, so the
  // way there and back must lose nothing, subnormals included.
  EXPECT_EQ(std::memcmp(output.data(), samples.data(), samples.size() * sizeof(float)), 0);
}

TEST(ChannelRender, OutputsBeyondTheFloatRangeAreLimitedAndNonFiniteOnesPass) {
  FixturePlug plug;
  plug.SetUpLikeHostAdapter(64);
  plug.mGainFactor = 4.0;
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  // Input, and the output at four times the input.
  const struct {
    float input;
    float output;
  } cases[] = {
      {FLT_MAX, FLT_MAX},
      {-FLT_MAX, -FLT_MAX},
      {FLT_MAX / 4.0f, FLT_MAX},
      {1e30f, 4e30f},
      {INFINITY, INFINITY},
      {-INFINITY, -INFINITY},
      {kNaN, kNaN},
      {-0.0f, -0.0f},
      {FLT_TRUE_MIN, 4 * FLT_TRUE_MIN},
      {1.0f / 3.0f, 4.0f / 3.0f},
      {-1e38f, -FLT_MAX},
  };
  // Every case at every place in a block, whole groups of four and the rest alike.
  std::vector<float> input(47);
  for (size_t s = 0; s < input.size(); ++s) input[s] = cases[s % std::size(cases)].input;
  const std::vector<float> output = RunBlock(plug, input, false);
  ASSERT_EQ(output.size(), input.size());
  for (size_t s = 0; s < input.size(); ++s) {
    const float expected = cases[s % std::size(cases)].output;
    EXPECT_EQ(std::memcmp(&output[s], &expected, sizeof expected), 0)
        << "sample " << s << ": " << input[s] << " gave " << output[s];
  }
}

TEST(ChannelRender, OversizedHostBlockIsRenderedInPartsWithinBounds) {
  FixturePlug plug;
  plug.SetUpLikeHostAdapter(16);
  plug.SetParamFromHost(FixturePlug::kGain, 20.0 * std::log10(2.0));
  std::vector<float> input(40);
  for (size_t s = 0; s < input.size(); ++s) input[s] = static_cast<float>(s + 1);

  const std::vector<float> output = RunBlock(plug, input, false);
  for (size_t s = 0; s < input.size(); ++s) EXPECT_FLOAT_EQ(output[s], 2.0f * input[s]) << s;
  ASSERT_EQ(plug.mBlockCount, 3);
  EXPECT_EQ(plug.mBlockFrames[0], 16);
  EXPECT_EQ(plug.mBlockFrames[1], 16);
  EXPECT_EQ(plug.mBlockFrames[2], 8);

  // The bypass with latency keeps every sample across the parts too.
  FakeHostPlug delayed(1, "1-1", 0, 3);
  delayed.SetUpLikeHostAdapter(16);
  // The delay has to carry over the part boundary: output 16, the first of the second part, is
  // input 13, the value 14.
  const std::vector<float> bypassed = RunBlock(delayed, input, true);
  for (size_t s = 0; s < input.size(); ++s)
    EXPECT_EQ(bypassed[s], s < 3 ? 0.0f : input[s - 3]) << s;
}

TEST(ChannelRender, NoScratchSpaceGivesSilence) {
  FixturePlug plug;
  plug.ConnectInputChannels(0, 1, true);
  plug.ConnectOutputChannels(0, 1, true);
  // The channels are connected but no block size was set, so there is no room to convert into; the
  // plug's own processing is not called and zeros replace the -99 fill.
  EXPECT_EQ(RunBlock(plug, {1, 2, 3, 4}, false), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(plug.mBlockCount, 0);
}

TEST(LatencyDelay, RunsInPlaceAndOnlyOnCoveredChannels) {
  LatencyDelay delay(2, 1, 2);
  double a[] = {1, 2, 3, 4};
  double b[] = {5, 6, 7, 8};
  double* channels[] = {a, b};
  // Input and output are the same arrays, so the delay must take a sample in before it overwrites
  // its place.
  delay.Run(channels, channels, 4);
  EXPECT_EQ(std::vector<double>(a, a + 4), (std::vector<double>{0, 0, 1, 2}));
  EXPECT_EQ(std::vector<double>(b, b + 4),
            (std::vector<double>{5, 6, 7, 8}));  // no output 1 to delay into
  EXPECT_EQ(delay.mBuffer.GetSize(), 4);
}

}  // namespace
