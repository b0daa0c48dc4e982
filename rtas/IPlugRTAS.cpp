#include "IPlugRTAS.h"

#include <algorithm>
#include <cmath>

#include "IGraphics.h"
#include "IPlugProcessRTAS.h"
#include "Trace.h"
#include "TruncateToInt32.h"

namespace {

/** The host version before a process can be asked. */
constexpr int kUnattachedHostVersion = 10;

/**
 * A parameter's host control as the class its kind is read and written through: the bool, int
 * and enum kinds through a discrete control, the double kind through a continuous one. Both are
 * null for another kind, and for a control that is not of the kind's class.
 */
struct ControlOfKind {
  CPluginControl_Discrete* discrete = nullptr;
  CPluginControl_Continuous* continuous = nullptr;
};

ControlOfKind CastControlToKind(CPluginControl* control, int kind) {
  switch (kind) {
    case kParamKindBool:
    case kParamKindInt:
    case kParamKindEnum:
      return {dynamic_cast<CPluginControl_Discrete*>(control), nullptr};
    case kParamKindDouble:
      return {nullptr, dynamic_cast<CPluginControl_Continuous*>(control)};
    default:
      return {};
  }
}

}  // namespace

IPlugRTAS::IPlugRTAS(int hostParamCount, int nParams, const char* channelIOText, int nPresets,
                     const char* effectName, const char* productName, const char* makerName,
                     int32_t versionWord, int32_t pluginCode, int32_t makerCode, int latencySamples,
                     bool flag1, bool flag2, bool flag3, int sideChainInputs)
    : IPlugBase(nParams, channelIOText, nPresets, effectName, productName, makerName, versionWord,
                pluginCode, makerCode, latencySamples, flag1, flag2, flag3, kApiRTAS),
      mHostParamCount(hostParamCount),
      mHostTraffic(static_cast<size_t>(NParams())) {
  (void)sideChainInputs;
  EmitTrace("IPlugRTAS", 39, "%s", effectName ? effectName : "");
  if (NInChannels() >= 1)
    mLatencyDelay = new LatencyDelay(NInChannels(), NOutChannels(), latencySamples);
  ConnectInputChannels(0, NInChannels(), true);
  ConnectOutputChannels(0, NOutChannels(), true);
  SetMaxBlockSize(1024);
  mHostProcess = nullptr;
}

CPluginControl* IPlugRTAS::HostControlOfParam(int index) const {
  if (!mHostProcess || !GetParam(index)) return nullptr;
  return mHostProcess->ControlAtIndex(HostControlIndex(index));
}

void IPlugRTAS::BeginParamChange(int index) {
  if (HostControlOfParam(index)) mHostProcess->TouchHostControl(HostControlIndex(index));
}

void IPlugRTAS::EndParamChange(int index) {
  if (HostControlOfParam(index)) mHostProcess->ReleaseHostControl(HostControlIndex(index));
}

void IPlugRTAS::ReportParamChange(int index, double ignored) {
  (void)ignored;
  SendParamToHostControl(index);
}

bool IPlugRTAS::ControlValueOfParam(int index, int32_t* controlValue) const {
  CPluginControl* control = HostControlOfParam(index);
  if (!control) return false;
  const IParam* param = GetParam(index);
  // A value that is no number has no control value; the host keeps what it has.
  if (std::isnan(param->mCurrent)) return false;
  const ControlOfKind typed = CastControlToKind(control, param->mKind);
  if (typed.discrete)
    *controlValue = typed.discrete->ToControlValue(TruncateToInt32(param->mCurrent));
  else if (typed.continuous)
    *controlValue = typed.continuous->ToControlValue(param->mCurrent);
  else
    return false;
  return true;
}

void IPlugRTAS::SendParamToHostControl(int index) {
  int32_t controlValue = 0;
  if (ControlValueOfParam(index, &controlValue)) SendToHostControl(index, {controlValue});
}

void IPlugRTAS::SendRestoredParamToHostControl(int index) {
  int32_t controlValue = 0;
  if (!ControlValueOfParam(index, &controlValue)) return;
  // Discrete kinds come back as the whole number the control holds, as from any host write.
  const bool continuous =
      CastControlToKind(HostControlOfParam(index), GetParam(index)->mKind).continuous != nullptr;
  SendToHostControl(index, {controlValue, continuous, GetParam(index)->mCurrent});
}

void IPlugRTAS::SendToHostControl(int index, const SentValue& sent) {
  WDL_MutexLock lock(&mPlugMutex);
  HostTraffic& traffic = mHostTraffic[static_cast<size_t>(index)];
  // The echo of this write may itself push this parameter again (a bound pair): that inner write
  // has its own echo, and this one's is restored afterwards.
  const SentValue* outerWrite = traffic.inWrite;
  const bool outerLanded = traffic.landedInWrite;
  traffic.inWrite = &sent;
  traffic.landedInWrite = false;
  const RtasStatus status =
      mHostProcess->SetHostControlValue(HostControlIndex(index), sent.controlValue);
  const bool landed = traffic.landedInWrite;
  traffic.inWrite = outerWrite;
  traffic.landedInWrite = outerLanded;
  if (status != kRtasNoErr || landed) return;
  // A host that never passes writes back (or drops some) must not grow this without end.
  if (traffic.awaited.size() == kMostAwaited) {
    traffic.awaited.pop_front();
    if (traffic.staleCount > 0) --traffic.staleCount;
  }
  traffic.awaited.push_back(sent);
}

void IPlugRTAS::BeginHostRestore() {
  WDL_MutexLock lock(&mPlugMutex);
  for (HostTraffic& traffic : mHostTraffic) traffic.staleCount = traffic.awaited.size();
}

bool IPlugRTAS::TakeLandedValue(int index, int32_t controlValue, double* value) {
  HostTraffic& traffic = mHostTraffic[static_cast<size_t>(index)];
  if (traffic.inWrite) {
    traffic.landedInWrite = true;
    if (traffic.inWrite->restored && controlValue == traffic.inWrite->controlValue)
      *value = traffic.inWrite->value;
    return true;
  }
  // Not what any write still out sent: the host's own value. The writes before the one that came
  // back were dropped or merged by the host: their echoes will not come.
  const auto echo =
      std::find_if(traffic.awaited.begin(), traffic.awaited.end(),
                   [&](const SentValue& sent) { return sent.controlValue == controlValue; });
  if (echo == traffic.awaited.end()) return true;
  const size_t position = static_cast<size_t>(echo - traffic.awaited.begin());
  const SentValue landed = *echo;
  traffic.awaited.erase(traffic.awaited.begin(), echo + 1);
  if (position < traffic.staleCount) {
    traffic.staleCount -= position + 1;
    return false;
  }
  traffic.staleCount = 0;
  if (landed.restored) *value = landed.value;
  return true;
}

void IPlugRTAS::ReportAllParams() {
  for (int i = 0; i < mHostParamCount; ++i) {
    BeginParamChange(i);
    ReportParamChange(i, 0.0);
    EndParamChange(i);
  }
}

int IPlugRTAS::QuerySamplePosition() {
  return mHostProcess ? mHostProcess->GetSamplePosition() : 0;
}

double IPlugRTAS::QueryTempo() { return mHostProcess ? mHostProcess->QueryHostTempo() : 0.0; }

void IPlugRTAS::QueryTimeSignature(int* numerator, int* denominator) {
  if (mHostProcess) mHostProcess->GetTimeSignature(numerator, denominator);
}

void IPlugRTAS::QueryTransport(TransportInfo* info) {
  if (!mHostProcess || !info) return;
  // The process takes the sample position first, then the tempo: not the record's field order.
  mHostProcess->GetTransportInfo(&info->mSamplePosition, &info->mBeatsPerMinute,
                                 &info->mQuarterNotes, &info->mBarStart, &info->mMeterTop,
                                 &info->mMeterBottom, &info->mLoopStart, &info->mLoopEnd,
                                 &info->mIsPlaying, &info->mIsLooping);
}

int IPlugRTAS::GetHostId() {
  if (mHostId == kHostIdNotSet) {
    int version = mHostProcess ? mHostProcess->QueryHostVersion() : kUnattachedHostVersion;
    SetHost("ProTools", version);
  }
  return mHostId;
}

bool IPlugRTAS::RequestEditorResize(int width, int height, int flag) {
  if (mHostProcess) mHostProcess->RequestWindowResize(width, height, flag);
  return true;
}

bool IPlugRTAS::EmitMidiMessage(MidiShortMessage* msg) {
  (void)msg;
  return false;
}

void IPlugRTAS::MarkHostStateDirty() {
  if (mHostProcess) mHostProcess->MarkHostStateDirty();
}

void IPlugRTAS::AttachProcess(IPlugProcessRTAS* process) {
  mHostProcess = process;
  DropEmptyPresets();
  SetMaxBlockSize(process->GetMaxBlockSize());
  OnHostProcessAttached(process);
}

void IPlugRTAS::ConnectHostChannels(int hostInputs, int hostOutputs) {
  ConnectHostChannels(hostInputs, hostOutputs, mSideChainConnected.load(std::memory_order_relaxed));
}

void IPlugRTAS::ConnectHostChannels(int hostInputs, int hostOutputs, bool withSideChain) {
  int inputs = withSideChain ? hostInputs + 1 : hostInputs;
  if (inputs < 0) inputs = 0;
  if (hostOutputs < 0) hostOutputs = 0;
  ConnectInputChannels(0, inputs, true);
  ConnectInputChannels(inputs, NInChannels() - inputs, false);
  ConnectOutputChannels(0, hostOutputs, true);
  ConnectOutputChannels(hostOutputs, NOutChannels() - hostOutputs, false);
}

void IPlugRTAS::ProcessHostAudio(float** inputs, float** outputs, int frames) {
  RenderHostBlock(inputs, outputs, frames, true);
}

void IPlugRTAS::BypassHostAudio(float** inputs, float** outputs, int frames) {
  RenderHostBlock(inputs, outputs, frames, false);
}

void IPlugRTAS::RenderHostBlock(float** inputs, float** outputs, int frames, bool processed) {
  WDL_MutexLock lock(&mPlugMutex);
  SilenceInputsDisconnectedSinceLastBlock();
  BindFloatInputs(0, NInChannels(), inputs, frames);
  BindFloatOutputs(0, NOutChannels(), outputs);
  if (processed)
    RenderProcessedToFloat(frames);
  else
    RenderBypassedToFloat(frames);
}

void IPlugRTAS::SilenceInputsDisconnectedSinceLastBlock() {
  // The host's notice that clears the buffers can come a block after the library stopped passing
  // the side chain; until it does, the side input's scratch still holds the last block it heard.
  int connected = 0;
  while (connected < NInChannels() && IsInputConnected(connected)) ++connected;
  for (int i = connected; i < mInputsHeardLastBlock; ++i) mInputs.Get(i)->mScratch.Zero();
  mInputsHeardLastBlock = connected;
}

void IPlugRTAS::SetParamFromHost(int index) {
  const int paramIndex = ParamIndexOfControl(index);
  CPluginControl* control = HostControlOfParam(paramIndex);
  if (!control) return;
  IParam* param = GetParam(paramIndex);
  const ControlOfKind typed = CastControlToKind(control, param->mKind);
  double value = 0.0;
  if (typed.discrete)
    value = typed.discrete->CurrentDiscreteValue();
  else if (typed.continuous)
    value = typed.continuous->CurrentContinuousValue();
  else
    return;
  // A host value that is no number leaves the parameter as it is.
  if (std::isnan(value)) return;

  WDL_MutexLock lock(&mPlugMutex);
  // The echo of a restore's push keeps the restored value, which the control stands for to within
  // its step; an echo of a value sent before the last restore changes nothing the restore set.
  if (!TakeLandedValue(paramIndex, control->GetValue(), &value)) return;
  if (mAttachedGraphics) mAttachedGraphics->UpdateParamControls(paramIndex, value, false);
  param->mCurrent = value < param->mLowest ? param->mLowest : std::min(value, param->mHighest);
  ApplyParamChange(paramIndex);
}

void IPlugRTAS::NoteSideChainState(bool connected) {
  // The scratch buffers are in use while a block runs: clear them between blocks.
  WDL_MutexLock lock(&mPlugMutex);
  if (connected == mSideChainConnected.load(std::memory_order_relaxed)) return;
  ClearScratchBuffers();
  mSideChainConnected.store(connected, std::memory_order_relaxed);
}
