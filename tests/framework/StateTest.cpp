/*
 * Checks how parameter values travel between a plug and a state chunk: writing, reading back,
 * clamping and comparing. In the plain layout the values are bare 8-byte doubles in index order,
 * so only its position ties a value to a parameter, and a reader must consume the bytes even of a
 * value it does not use. Most expected chunks are built by hand, independently of the writer. The
 * read tests look at the returned position, the resulting values and the recorded change calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "StatePlug.h"

namespace {

// The bytes a little-endian machine stores for value, built from its bit pattern by hand.
std::vector<unsigned char> LittleEndianBytes(double value) {
  // Shifting takes the lowest byte first whatever the machine's own order. For 1.0, whose bits are
  // 0x3FF0000000000000, the result is six zero bytes, then F0, then 3F.
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
  return bytes;
}

// The range must lie inside the chunk, which is why callers assert the chunk's size first.
std::vector<unsigned char> Bytes(const StateChunk& chunk, int from, int count) {
  return std::vector<unsigned char>(chunk.Data() + from, chunk.Data() + from + count);
}

// A chunk holding values in the plain layout.
struct ChunkOf : StateChunk {
  // Values go in unclamped and without a plug, so a test can store infinities, NaN or out-of-range
  // numbers.
  explicit ChunkOf(const std::vector<double>& values) {
    for (double value : values) AppendDouble(value);
  }
};

// Distinct in-range values for the 30 configured parameters, 0.0 for the others.
std::vector<double> SampleValues() {
  std::vector<double> values(StatePlug::kNumParams, 0.0);
  values[StatePlug::kGain] = -3.7;
  values[StatePlug::kSwitch] = 1.0;
  values[StatePlug::kCut] = 5507.5;
  values[StatePlug::kMode] = 2.0;
  values[StatePlug::kNegative] = -12.25;
  // These run from -2.5 for parameter 5 to -14.5 for parameter 29. None equals its default, which
  // is the index itself, so a parameter left unrestored shows up.
  for (int i = StatePlug::kNegative + 1; i < StatePlug::kNumConfigured; ++i)
    values[static_cast<size_t>(i)] = -0.5 * i;
  return values;
}

TEST(StateChunk, WritesEveryValueAsLittleEndianDoubleInIndexOrder) {
  StatePlug plug;
  plug.SetValues(SampleValues());
  StateChunk chunk;
  ASSERT_TRUE(plug.WriteState(&chunk));
  // 38 parameters at 8 bytes each, with no header or count.
  ASSERT_EQ(chunk.Size(), 304);
  for (int i = 0; i < StatePlug::kNumParams; ++i) {
    EXPECT_EQ(Bytes(chunk, 8 * i, 8), LittleEndianBytes(SampleValues()[static_cast<size_t>(i)]))
        << "parameter " << i;
  }

  // The writer appends behind what the chunk holds.
  StateChunk prefixed;
  // Nine digits and the terminating zero make 10 bytes, so the first double starts at byte 10 and
  // the total is 10 + 304 = 314.
  const char prefix[10] = "012345678";
  prefixed.Append(prefix, 10);
  ASSERT_TRUE(plug.SerializeParams(&prefixed));
  ASSERT_EQ(prefixed.Size(), 314);
  EXPECT_EQ(Bytes(prefixed, 0, 10), std::vector<unsigned char>(prefix, prefix + 10));
  EXPECT_EQ(Bytes(prefixed, 10, 8), LittleEndianBytes(-3.7));
}

TEST(StateChunk, RestoresIntoAFreshPlugAndAppliesEveryParameterAfterAllAreSet) {
  StatePlug source;
  source.SetValues(SampleValues());
  StateChunk chunk;
  ASSERT_TRUE(source.WriteState(&chunk));

  StatePlug restored;
  // The result is the position just past the last byte read, where a further read could go on.
  EXPECT_EQ(restored.ReadState(&chunk, 0), 304);
  EXPECT_EQ(restored.Values(), SampleValues());
  ASSERT_EQ(restored.ChangeIndices(), AllIndices(38));
  // The handler of the first parameter already sees every restored value.
  EXPECT_EQ(restored.mChangeCalls.front().values, SampleValues());
  EXPECT_TRUE(restored.StateMatches(reinterpret_cast<const double*>(chunk.Data()), 0));
}

// One read of a cut or shifted chunk. With 20 bytes from position 0, parameters 0 and 1 use 16,
// the remaining 4 are too few for parameter 2, and the read returns -1.
struct ShortReadCase {
  const char* what;
  int chunkBytes;  // of the 304-byte state of SampleValues
  int startPos;
  int expectedPos;
  int valuesRead;  // parameters taken from the chunk; the next one (if any) is set from 0.0
};

// GoogleTest finds this by argument-dependent lookup and prints the description in its messages in
// place of raw bytes.
void PrintTo(const ShortReadCase& c, std::ostream* os) { *os << c.what; }

class StateChunkRead : public testing::TestWithParam<ShortReadCase> {};

TEST_P(StateChunkRead, ReturnsThePositionSetsWhatWasThereAndAlwaysAppliesAll) {
  // This unqualified GetParam is GoogleTest's and returns the case; plug.GetParam below returns a
  // parameter.
  const ShortReadCase& c = GetParam();
  ChunkOf full(SampleValues());
  // The 99.0 values differ from every sample, so trailing bytes read by mistake would be noticed.
  for (int i = 0; i < 12; ++i) full.AppendDouble(99.0);  // 400 bytes
  StateChunk chunk;
  chunk.Append(full.Data(), c.chunkBytes);

  StatePlug plug;
  const std::vector<double> before = plug.Values();
  EXPECT_EQ(plug.ReadState(&chunk, c.startPos), c.expectedPos);
  std::vector<double> expected = before;
  for (int i = 0; i < c.valuesRead && i < 38; ++i)
    expected[static_cast<size_t>(i)] = SampleValues()[static_cast<size_t>(i)];
  // A negative start changes no value at all, while a start past the end still sets parameter 0
  // from 0.0. Parameters after the lacking one keep their earlier values.
  if (c.startPos >= 0 && c.valuesRead < 38) {
    // The first parameter that lacks 8 bytes becomes 0.0 clamped into its range.
    const IParam* lacking = plug.GetParam(c.valuesRead);
    // For 10..22000 the lower bound lifts 0.0 to 10; for -30..-5 the upper bound lowers it to -5.
    expected[static_cast<size_t>(c.valuesRead)] =
        std::min(std::max(0.0, lacking->mLowest), lacking->mHighest);
  }
  EXPECT_EQ(plug.Values(), expected);
  // Even a read that returns -1 makes all 38 change calls.
  EXPECT_EQ(plug.ChangeIndices(), AllIndices(38));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateChunkRead,
    testing::Values(ShortReadCase{"exact", 304, 0, 304, 38},
                    ShortReadCase{"longer chunk: trailing bytes ignored", 400, 0, 304, 38},
                    ShortReadCase{"20 bytes: parameter 2 (10..22000) becomes 10", 20, 0, -1, 2},
                    ShortReadCase{"36 bytes: parameter 4 (-30..-5) becomes -5", 36, 0, -1, 4},
                    ShortReadCase{"empty chunk: parameter 0 becomes 0", 0, 0, -1, 0},
                    ShortReadCase{"start past the end", 304, 400, -1, 0},
                    ShortReadCase{"negative start reads nothing", 304, -1, -1, 0}),
    [](const testing::TestParamInfo<ShortReadCase>& param) {
      // GoogleTest allows only letters, digits and underscores in these names, so the index is
      // used instead of the description.
      return "case" + std::to_string(param.index);
    });

TEST(StateChunk, ReadsFromAStartPositionInsideTheChunk) {
  StateChunk chunk;
  chunk.Append("abc", 3);
  ChunkOf state(SampleValues());
  chunk.Append(state.Data(), state.Size());
  StatePlug plug;
  // The returned position counts from the start of the chunk, not from the start position: 3 + 304
  // = 307.
  EXPECT_EQ(plug.ReadState(&chunk, 3), 307);
  EXPECT_EQ(plug.Values(), SampleValues());
}

TEST(StateChunk, ClampsStoredValuesAndKeepsANaNOut) {
  std::vector<double> stored = SampleValues();
  stored[StatePlug::kGain] = 1e9;
  stored[StatePlug::kSwitch] = -1e9;
  stored[StatePlug::kCut] = std::numeric_limits<double>::infinity();
  stored[StatePlug::kMode] = -std::numeric_limits<double>::infinity();
  // A NaN compares false with both bounds, so comparing against the range cannot bring it inside.
  stored[StatePlug::kNegative] = std::numeric_limits<double>::quiet_NaN();
  stored[5] = 1.3;  // not rounded to the 0.5 step
  ChunkOf chunk(stored);

  StatePlug plug;
  EXPECT_EQ(plug.ReadState(&chunk, 0), 304);
  EXPECT_EQ(plug.GetParam(StatePlug::kGain)->mCurrent, 24.0);
  EXPECT_EQ(plug.GetParam(StatePlug::kSwitch)->mCurrent, 0.0);
  EXPECT_EQ(plug.GetParam(StatePlug::kCut)->mCurrent, 22000.0);
  EXPECT_EQ(plug.GetParam(StatePlug::kMode)->mCurrent, 0.0);
  // The NaN leaves its parameter as it was and still takes its 8 bytes.
  EXPECT_EQ(plug.GetParam(StatePlug::kNegative)->mCurrent, -10.0);
  EXPECT_EQ(plug.GetParam(5)->mCurrent, 1.3);
  // Parameter 6 receives its own -3.0, which shows that the NaN before it did not shift the later
  // reads.
  EXPECT_EQ(plug.GetParam(6)->mCurrent, stored[6]);
  EXPECT_EQ(plug.ChangeIndices(), AllIndices(38));
}

TEST(StateChunk, FlaggedOnlySkipsUnflaggedParametersButConsumesTheirBytes) {
  ChunkOf chunk(SampleValues());
  StatePlug plug;
  // The cut value sits at bytes 16 to 23. They are passed over, so the mode after it still gets
  // 2.0, and the cut parameter keeps its default but is applied like the rest.
  plug.GetParam(StatePlug::kCut)->mRestoreFlag = false;

  EXPECT_EQ(plug.ReadStateFlagged(&chunk, 0, true), 304);
  std::vector<double> expected = SampleValues();
  expected[StatePlug::kCut] = 300.0;
  EXPECT_EQ(plug.Values(), expected);
  EXPECT_EQ(plug.ChangeIndices(), AllIndices(38));

  plug.mChangeCalls.clear();
  // With false the flag is ignored: the cut parameter becomes 5507.5 although its flag is still
  // off.
  EXPECT_EQ(plug.ReadStateFlagged(&chunk, 0, false), 304);
  EXPECT_EQ(plug.Values(), SampleValues());
}

TEST(StateChunk, MatchesInSinglePrecision) {
  struct Case {
    double current;
    double stored;
    bool equal;
  };
  // The first two differ by 1e-6 and 2e-5, on either side of the 1e-5 tolerance. Floats near 1000
  // are about 6e-5 apart, so 1000.00002 rounds to 1000.
  const Case cases[] = {
      {0.5, 0.500001, true},
      {0.5, 0.50002, false},
      // The same float, although further apart than 1e-5.
      {1000.0, 1000.00002, true},
      {1000.0, 1000.1, false},
      {0.5, std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const Case& c : cases) {
    StatePlug plug;
    // With a start index of 1, parameter i is compared with element i + 1. Ignoring the index
    // would compare the gain with -77.0.
    std::vector<double> stored(1, -77.0);  // one value in front: startIndex 1
    for (double value : plug.Values()) stored.push_back(value);
    stored.push_back(0.0);
    // Writing mCurrent directly bypasses the 10..22000 range, so 0.5 can be compared here.
    plug.GetParam(StatePlug::kCut)->mCurrent = c.current;
    stored[1 + StatePlug::kCut] = c.stored;
    EXPECT_EQ(plug.StateMatches(stored.data(), 1), c.equal) << c.current << " against " << c.stored;
  }
}

TEST(StateChunk, NeverMatchesInXmlStateMode) {
  StatePlug plug;
  const std::vector<double> same = plug.Values();
  // The same values match first, so the later mismatch can come only from the mode.
  EXPECT_TRUE(plug.StateMatches(same.data(), 0));
  plug.mXmlStateMode = true;
  EXPECT_FALSE(plug.StateMatches(same.data(), 0));
}

TEST(StateChunk, BoundsEveryRead) {
  ChunkOf chunk(std::vector<double>{1.0, 2.0});
  double value = 7.0;
  EXPECT_TRUE(chunk.Read(8, &value, 8));
  EXPECT_EQ(value, 2.0);
  // The chunk has 16 bytes, and 8 bytes from position 9 would end at 17.
  EXPECT_FALSE(chunk.Read(9, &value, 8));
  EXPECT_FALSE(chunk.Read(-1, &value, 8));
  // Here, and in the next call, position plus size exceeds the range of int, so a plain sum of the
  // two would overflow.
  EXPECT_FALSE(chunk.Read(std::numeric_limits<int>::max(), &value, 8));
  EXPECT_FALSE(chunk.Read(8, &value, std::numeric_limits<int>::max()));
  // A refused read leaves its destination untouched, so the 2.0 from the successful read remains.
  EXPECT_EQ(value, 2.0);
  chunk.Clear();
  EXPECT_EQ(chunk.Size(), 0);
  EXPECT_FALSE(chunk.Read(0, &value, 8));
}

}  // namespace
