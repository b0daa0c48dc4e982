/*
 * Presents transport fields and a packet queue to a client. Queued packets are copied into owned
 * stores and the queue handed out only points into them, so queueing more or clearing can leave
 * earlier buffer pointers stale. Nothing here locks, so such changes must not overlap a read.
 */
#include "DirectMidiClient.h"

#include <cmath>

void DirectMidiClient::SetName(int32_t first, const char* name, int32_t second, int32_t third) {
  mName = name ? name : "";
  mNameArgs[0] = first;
  mNameArgs[1] = second;
  mNameArgs[2] = third;
  ++mNameCalls;
}

void DirectMidiClient::GetMeter(int32_t* numerator, int32_t* denominator) const {
  if (numerator) *numerator = mMeterNumerator;
  if (denominator) *denominator = mMeterDenominator;
}

// At a sample rate of 44100 and tempo 120, 44100 samples are 2 quarter notes, or 1920000 ticks.
int64_t DirectMidiClient::SamplePositionToTicks(int64_t samplePosition) const {
  if (!(mSampleRate > 0.0)) return 0;
  double quarterNotes = static_cast<double>(samplePosition) / mSampleRate * mTempo / 60.0;
  return std::llround(quarterNotes * static_cast<double>(kTicksPerQuarterNote));
}

const MidiQueue* DirectMidiClient::GetIncomingQueue() {
  ++mQueueReads;
  return &mQueue;
}

void DirectMidiClient::QueuePacketBuffer(const std::vector<MidiPacket>& packets) {
  // A ninth buffer is dropped without notice.
  if (mPacketStore.size() >= MidiQueue::kMaxBuffers) return;
  mPacketStore.push_back(packets);
  // The queue points into the stores, so rebuild every pointer after the stores moved.
  mBufferStore.clear();
  for (const std::vector<MidiPacket>& store : mPacketStore)
    mBufferStore.push_back({static_cast<uint32_t>(store.size()), store.data()});
  mQueue.mCount = static_cast<uint32_t>(mBufferStore.size());
  // Addresses are taken only once mBufferStore has stopped growing, since push_back may move its
  // elements.
  for (size_t i = 0; i < mBufferStore.size(); ++i) mQueue.mBuffers[i] = &mBufferStore[i];
}

void DirectMidiClient::ClearQueue() {
  mPacketStore.clear();
  mBufferStore.clear();
  mQueue = MidiQueue{};
}
