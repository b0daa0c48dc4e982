#pragma once

#include <cstdint>
#include <string>
#include <vector>

/*
 * The host's incoming MIDI queue as it lays it out for a direct client: a count of buffers and
 * pointers to them; each buffer a count of packets and a pointer to 16-byte packets.
 */
struct MidiPacket {
  int32_t mOffset;  // byte 0: sample offset of the event within the block
  uint8_t mReserved0[4];
  uint8_t mStatus;  // byte 8
  uint8_t mData1;   // byte 9
  uint8_t mData2;   // byte 10
  uint8_t mReserved1[5];
};
static_assert(sizeof(MidiPacket) == 16, "the host's packets are 16 bytes");

struct MidiPacketBuffer {
  uint32_t mCount;
  const MidiPacket* mPackets;
};

struct MidiQueue {
  static constexpr int kMaxBuffers = 8;
  uint32_t mCount;
  const MidiPacketBuffer* mBuffers[kMaxBuffers];
};

/**
 * A direct MIDI client the engine hands out: the host's transport as the client sees it, and its
 * incoming queue. Tests set the public transport fields and queue packets (host side, before the
 * block); the adapter reads them through the operations (any thread, no lock).
 */
class DirectMidiClient {
 public:
  /** Ticks per quarter note in `SamplePositionToTicks`. */
  static constexpr int64_t kTicksPerQuarterNote = 960000;

  explicit DirectMidiClient(int32_t kind) : mKind(kind) {}
  DirectMidiClient(const DirectMidiClient&) = delete;
  DirectMidiClient& operator=(const DirectMidiClient&) = delete;

  int32_t Kind() const { return mKind; }

  /** Names the client; the three numbers are the host's and are only recorded. */
  void SetName(int32_t first, const char* name, int32_t second, int32_t third);
  double GetTempo() const { return mTempo; }
  void GetMeter(int32_t* numerator, int32_t* denominator) const;
  /** Non-zero while the transport runs. */
  int32_t GetPlayState() const { return mPlayState; }
  int64_t GetCurrentSamplePosition() const { return mCurrentPosition; }
  /** Where the transport rests while stopped. */
  int64_t GetRestSamplePosition() const { return mRestPosition; }
  /** A sample position in ticks at the current tempo and sample rate. */
  int64_t SamplePositionToTicks(int64_t samplePosition) const;
  /** The queue for the coming block; counts the reads. */
  const MidiQueue* GetIncomingQueue();

  // --- host side ---
  /** Appends one buffer of packets to the queue (up to MidiQueue::kMaxBuffers). */
  void QueuePacketBuffer(const std::vector<MidiPacket>& packets);
  void ClearQueue();
  int QueueReads() const { return mQueueReads; }

  std::string mName;
  int32_t mNameArgs[3] = {0, 0, 0};
  int mNameCalls = 0;
  double mTempo = 120.0;
  int32_t mMeterNumerator = 4;
  int32_t mMeterDenominator = 4;
  int32_t mPlayState = 0;
  int64_t mCurrentPosition = 0;
  int64_t mRestPosition = 0;
  double mSampleRate = 44100.0;

 private:
  int32_t mKind;
  std::vector<std::vector<MidiPacket>> mPacketStore;
  std::vector<MidiPacketBuffer> mBufferStore;
  MidiQueue mQueue{};
  int mQueueReads = 0;
};
