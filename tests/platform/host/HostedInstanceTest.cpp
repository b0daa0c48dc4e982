// The host's ride through an instance of the built bundle: a block that lies whole in the
// programme given is rendered from it in place, and straight into the sink's room when the whole
// block goes out, with the same output as through the host's own buffers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DemoProgramme.h"
#include "HostedInstance.h"
#include "PlugInBundle.h"

namespace {

constexpr int kRate = 48000;

struct Ridden {
  std::vector<float> mOutput;
  RideOutcome mOutcome;
  int mBlocksInRoom = 0;
};

class HostedInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(mBundle.Open(MALVOREN_BUNDLE_PATH, &error) && mBundle.Load(&error)) << error;
  }
  void TearDown() override {
    if (mBundle.Windows().mReset) mBundle.Windows().mReset();
  }

  // Rides main (and side, when given) in pieces of piece frames; with room, the sink offers
  // room for whole blocks, filled beforehand with a value no ride gives.
  Ridden Ride(int block, const std::vector<ParamSetting>& settings, const std::vector<float>& main,
              const std::vector<float>* side, size_t piece, bool room) {
    Ridden ridden;
    HostedInstance instance(mBundle);
    std::string error;
    std::vector<std::string> applied;
    EXPECT_TRUE(instance.Create(kRate, block, &error)) << error;
    EXPECT_TRUE(instance.Apply(settings, &applied, &error)) << error;
    std::vector<float> roomSamples;
    RideSink sink;
    sink.mTake = [&](const float* samples, size_t count) {
      ridden.mOutput.insert(ridden.mOutput.end(), samples, samples + count);
    };
    if (room) {
      sink.mRoom = [&](size_t count) {
        roomSamples.assign(count, 1234.5f);
        return roomSamples.data();
      };
      sink.mTook = [&](size_t count) {
        EXPECT_EQ(count, roomSamples.size());
        ridden.mOutput.insert(ridden.mOutput.end(), roomSamples.begin(),
                              roomSamples.begin() + long(count));
        ++ridden.mBlocksInRoom;
      };
    }
    instance.StartRide(side != nullptr);
    for (size_t at = 0; at < main.size(); at += piece) {
      const size_t count = std::min(piece, main.size() - at);
      instance.RideFrames(main.data() + at, side ? side->data() + at : nullptr, count, sink);
    }
    ridden.mOutcome = instance.FinishRide(sink);
    return ridden;
  }

  PlugInBundle mBundle;
};

TEST_F(HostedInstanceTest, BlocksRenderedInPlaceGiveWhatTheHostsOwnBuffersGive) {
  const std::vector<float> speech = DemoProgramme::Speech(kRate, 2.0);
  const std::vector<float> sideChain = DemoProgramme::SideChain(kRate, 2.0);
  const std::vector<ParamSetting> none;
  // A look-ahead shorter than a block and one of many blocks; a side chain that steers the ride.
  const std::vector<ParamSetting> shortLookAhead = {{"PreDelay", "3"}};
  const std::vector<ParamSetting> longLookAhead = {{"PreDelay", "100"}, {"Mode", "SideChain2"}};
  const struct Case {
    int block;
    const std::vector<ParamSetting>& settings;
    bool side;
  } cases[] = {{1, shortLookAhead, false},   {7, none, false},
               {7, longLookAhead, true},     {512, none, true},
               {512, shortLookAhead, false}, {997, longLookAhead, true},
               {997, shortLookAhead, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "block " << c.block << ", " << c.settings.size()
                                    << " settings, side chain " << c.side);
    const std::vector<float>* side = c.side ? &sideChain : nullptr;
    // Frame by frame, every block is gathered and rendered into the host's own buffer.
    const Ridden gathered = Ride(c.block, c.settings, speech, side, 1, false);
    const Ridden inPlace = Ride(c.block, c.settings, speech, side, speech.size(), true);
    ASSERT_EQ(gathered.mOutput.size(), speech.size());
    EXPECT_EQ(gathered.mOutcome.mLatencySamples > 0, !c.settings.empty());
    EXPECT_EQ(inPlace.mOutcome.mLatencySamples, gathered.mOutcome.mLatencySamples);
    // Every block after the first that has no latency to drop and is wholly owed goes to the room.
    EXPECT_GT(inPlace.mBlocksInRoom, 0);
    EXPECT_TRUE(inPlace.mOutput == gathered.mOutput);
  }
  // The ride only read the programme it was given in place.
  EXPECT_EQ(speech, DemoProgramme::Speech(kRate, 2.0));
  EXPECT_EQ(sideChain, DemoProgramme::SideChain(kRate, 2.0));
}

}  // namespace
