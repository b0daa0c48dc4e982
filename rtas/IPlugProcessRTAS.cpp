#include "IPlugProcessRTAS.h"

#include "DirectMidiClient.h"
#include "IPlugRTAS.h"
#include "MidiShortMessage.h"

IPlugProcessRTAS::IPlugProcessRTAS(uint32_t chunkId)
    : CEffectProcess(), IPlugProcess(chunkId), CEffectProcessRTAS() {
  if (mPlugInstance) mPlugInstance->AttachProcess(this);
}

double IPlugProcessRTAS::QueryHostTempo() { return mMidiClient ? mMidiClient->GetTempo() : 0.0; }

void IPlugProcessRTAS::GetTimeSignature(int* numerator, int* denominator) {
  if (!mMidiClient) return;
  int32_t top = 0;
  int32_t bottom = 0;
  mMidiClient->GetMeter(&top, &bottom);
  if (numerator) *numerator = top;
  if (denominator) *denominator = bottom;
}

int IPlugProcessRTAS::GetSamplePosition() {
  if (!mMidiClient) return 0;
  return static_cast<int>(static_cast<uint32_t>(mMidiClient->GetCurrentSamplePosition()));
}

void IPlugProcessRTAS::GetTransportInfo(double* samplePosition, double* tempo, double* quarterNotes,
                                        double* barStart, int* numerator, int* denominator,
                                        double* loopStart, double* loopEnd, bool* playing,
                                        bool* looping) {
  // Without a client nothing is written: the caller's presets (a tempo of -1) must survive.
  if (!mMidiClient) return;
  const int64_t current = mMidiClient->GetCurrentSamplePosition();
  *samplePosition = static_cast<double>(current);
  *tempo = mMidiClient->GetTempo();
  GetTimeSignature(numerator, denominator);
  *playing = mMidiClient->GetPlayState() != 0;
  // Stopped, the musical position is where the transport rests, not where playback last was.
  const int64_t position = *playing ? current : mMidiClient->GetRestSamplePosition();
  *quarterNotes = static_cast<double>(mMidiClient->SamplePositionToTicks(position)) /
                  static_cast<double>(DirectMidiClient::kTicksPerQuarterNote);
  *barStart = 0.0;
  *loopStart = 0.0;
  *loopEnd = 0.0;
  *looping = false;
}

RtasStatus IPlugProcessRTAS::ReportControlAutomatable(int index, short* out) {
  if (!out) return kRtasNoErr;
  // The index comes from the host: outside the registered controls there is no flag to read.
  if (!ControlIndexInRange(index)) {
    *out = 0;
  } else if (index == IPlugRTAS::kMasterBypassControl) {
    *out = 1;
  } else {
    const IParam* param =
        mPlugInstance ? mPlugInstance->GetParam(IPlugRTAS::ParamIndexOfControl(index)) : nullptr;
    *out = param && param->mAutomatable ? 1 : 0;
  }
  return kRtasNoErr;
}

RtasStatus IPlugProcessRTAS::GetLatencySamples(int32_t* out) {
  if (!out) return kRtasErrBadArgument;
  if (!mPlugInstance) {
    *out = 0;
    return kRtasNoErr;
  }
  // The audio thread sets the latency inside a block, under the plug-in mutex.
  WDL_MutexLock lock(&mPlugInstance->mPlugMutex);
  *out = mPlugInstance->mLatencySamples;
  return kRtasNoErr;
}

void IPlugProcessRTAS::RenderBlock(float** inputs, float** outputs, int frames) {
  if (!mPlugInstance) return;
  // The side-chain flag can change between the library building this block's input array and
  // the plug-in's note arriving: connect what the array holds, not what the plug-in was told.
  const bool sideChainPassed = RenderInputCount() > GetNumInputs();
  mPlugInstance->ConnectHostChannels(GetNumInputs(), GetNumOutputs(), sideChainPassed);
  if (IsMasterBypassed()) {
    mPlugInstance->BypassHostAudio(inputs, outputs, frames);
    return;
  }
  DeliverIncomingMidi();
  mPlugInstance->ProcessHostAudio(inputs, outputs, frames);
}

void IPlugProcessRTAS::DeliverIncomingMidi() {
  if (!mMidiClient) return;
  const MidiQueue* queue = mMidiClient->GetIncomingQueue();
  if (!queue) return;
  for (uint32_t b = 0; b < queue->mCount; ++b) {
    const MidiPacketBuffer* buffer = queue->mBuffers[b];
    if (!buffer || !buffer->mPackets) continue;
    for (uint32_t p = 0; p < buffer->mCount; ++p) {
      const MidiPacket& packet = buffer->mPackets[p];
      MidiShortMessage message;
      message.mOffset = packet.mOffset;
      message.mStatus = packet.mStatus;
      message.mData1 = packet.mData1;
      message.mData2 = packet.mData2;
      mPlugInstance->HandleMidiMessage(&message);
    }
  }
}

void IPlugProcessRTAS::OnSideChainConnected() {
  CEffectProcessRTAS::OnSideChainConnected();
  if (mPlugInstance) mPlugInstance->NoteSideChainState(true);
}

void IPlugProcessRTAS::OnSideChainDisconnected() {
  CEffectProcessRTAS::OnSideChainDisconnected();
  if (mPlugInstance) mPlugInstance->NoteSideChainState(false);
}
