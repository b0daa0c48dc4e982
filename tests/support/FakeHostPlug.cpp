#include "FakeHostPlug.h"

#include <cmath>

#include "IPlugEditor.h"

FakeHostPlug::FakeHostPlug(int nParams, const char* channelIOText, int nPresets,
                           const char* effectName, const char* productName, const char* makerName,
                           int32_t versionWord, int32_t pluginCode, int32_t makerCode,
                           int latencySamples, bool flag1, bool flag2, bool flag3, int apiIndex)
    : IPlugBase(nParams, channelIOText, nPresets, effectName, productName, makerName, versionWord,
                pluginCode, makerCode, latencySamples, flag1, flag2, flag3, apiIndex) {}

FakeHostPlug::FakeHostPlug(int nParams, const char* channelIOText, int nPresets, int latencySamples)
    : FakeHostPlug(nParams, channelIOText, nPresets, "Fixture", "", "Tests", 0x10000, 0x46697874,
                   0x54657374, latencySamples, true, false, false, kApiRTAS) {}

void FakeHostPlug::SetUpLikeHostAdapter(int maxBlockSize) {
  // The delay is created once and only when there are inputs. A second call keeps it, but connects
  // the channels and sets the block size again.
  if (NInChannels() > 0 && !mLatencyDelay)
    mLatencyDelay = new LatencyDelay(NInChannels(), NOutChannels(), mLatencySamples);
  ConnectInputChannels(0, NInChannels(), true);
  ConnectOutputChannels(0, NOutChannels(), true);
  SetMaxBlockSize(maxBlockSize);
}

void FakeHostPlug::RenderHostBlock(float** inputs, float** outputs, int frames, bool bypassed) {
  // Held across binding and rendering, so a host edit cannot fall between the two.
  WDL_MutexLock lock(&mPlugMutex);
  BindFloatInputs(0, NInChannels(), inputs, frames);
  BindFloatOutputs(0, NOutChannels(), outputs);
  if (bypassed) {
    RenderBypassedToFloat(frames);
  } else {
    RenderProcessedToFloat(frames);
  }
}

void FakeHostPlug::EnableEcho(double continuousStep) {
  mEchoEnabled = true;
  mEchoStep = continuousStep;
}

double FakeHostPlug::QuantizeLikeHost(int index, double value) const {
  const IParam* param = GetParam(index);
  if (!param) return value;
  if (param->mKind == kParamKindDouble) {
    if (mEchoStep <= 0.0) return value;
    // Rounds to the nearest grid point counted from mLowest. With a lowest value of -24 and a step
    // of 0.5, 6.3 gives floor(60.6 + 0.5) = 61 steps, which is 6.5. The result is not clamped
    // here; SetParamFromHost does that.
    return param->mLowest + mEchoStep * std::floor((value - param->mLowest) / mEchoStep + 0.5);
  }
  // Other kinds drop the fraction towards zero, so -1.7 becomes -1.
  return std::trunc(value);
}

void FakeHostPlug::SetParamFromHost(int index, double value) {
  IParam* param = GetParam(index);
  if (!param) return;
  WDL_MutexLock lock(&mPlugMutex);
  if (mAttachedEditor) mAttachedEditor->UpdateParamControls(index, value, false);
  param->mCurrent =
      value < param->mLowest ? param->mLowest : (value < param->mHighest ? value : param->mHighest);
  ApplyParamChange(index);
}

void FakeHostPlug::BeginParamChange(int index) {
  mHostEvents.push_back({HostEvent::kBegin, index, 0.0, std::this_thread::get_id()});
}

void FakeHostPlug::ReportParamChange(int index, double) {
  const IParam* param = GetParam(index);
  if (!param) return;
  // The host receives the stored value, never the argument.
  mHostEvents.push_back({HostEvent::kReport, index, param->mCurrent, std::this_thread::get_id()});
  // A parameter without a kind is logged but not echoed. Otherwise the event keeps the value from
  // before the echo, which may then move the parameter onto the host's grid.
  if (!mEchoEnabled || param->mKind == kParamKindNone) return;
  ++mEchoCount;
  ++mEchoDepth;
  SetParamFromHost(index, QuantizeLikeHost(index, param->mCurrent));
  --mEchoDepth;
}

void FakeHostPlug::EndParamChange(int index) {
  mHostEvents.push_back({HostEvent::kEnd, index, 0.0, std::this_thread::get_id()});
}

void FakeHostPlug::ReportAllParams() {
  // A negative mHostParamCount means every parameter is reported, while zero means none.
  const int count = mHostParamCount < 0 ? NParams() : mHostParamCount;
  for (int i = 0; i < count; ++i) {
    BeginParamChange(i);
    ReportParamChange(i, 0.0);
    EndParamChange(i);
  }
}

void FakeHostPlug::QueryTimeSignature(int* numerator, int* denominator) {
  if (numerator) *numerator = mMeterTop;
  if (denominator) *denominator = mMeterBottom;
}

void FakeHostPlug::QueryTransport(TransportInfo* info) {
  // Without a transport the caller's structure stays untouched, so its initial values remain.
  if (mHasTransport && info) *info = mTransport;
}

bool FakeHostPlug::RequestEditorResize(int, int, int) {
  ++mResizeRequests;
  return true;
}

bool FakeHostPlug::EmitMidiMessage(MidiShortMessage*) {
  // The message is only counted, and false tells the caller it was not sent.
  ++mEmittedMidi;
  return false;
}
