#include "IPlugProcess.h"

#include <cstring>
#include <string>
#include <vector>

#include "AudioEngine.h"
#include "CProcessGroupInterface.h"
#include "DirectMidiClient.h"
#include "EditorInterface.h"
#include "IGraphics.h"
#include "IPlugDigiView.h"
#include "IPlugRTAS.h"
#include "PlugInstanceFactory.h"
#include "Trace.h"
#include "TruncateToInt32.h"

namespace {

constexpr const char* kMasterBypassNames = "Master Bypass\nMastrByp\nMByp\nByp";
/** Direct MIDI client kinds, tried from the highest down until the host grants one. */
constexpr int32_t kHighestMidiClientKind = 7;
/** Process kind that gets no MIDI client. */
constexpr int kProcessKindWithoutMidi = 1;

}  // namespace

IPlugProcess::IPlugProcess(uint32_t chunkId) : mChunkId(chunkId) {
  mPlugInstance = MakePlugInstance();
}

IPlugProcess::~IPlugProcess() {
  // The real-time base is gone by now: nothing below may call into it.
  // The host's trees may outlive the process: their views must neither call back into it nor
  // draw through the bridge deleted here.
  for (IPlugDigiView* view : mHandedOutViews) {
    view->SetOwnerProcess(nullptr);
    view->SetEditor(nullptr);
  }
  mHandedOutViews.clear();
  delete mEditor;
  mEditor = nullptr;
  mHostView = nullptr;
  FicUnRegisterDirectMIDIClient(mMidiClient);
  mMidiClient = nullptr;
  delete mPlugInstance;  // its editor closes any open pane
  mPlugInstance = nullptr;
}

RtasStatus IPlugProcess::SetHostControlValue(int index, int32_t value) {
  // Cached first, so that the echo inside the write already reads the new value.
  if (CPluginControl* control = ControlAtIndex(index)) control->SetCachedValue(value);
  return WriteControlValue(index, value);
}

RtasStatus IPlugProcess::GetHostControlValue(int index, int32_t* out) {
  return ReadControlValue(index, out);
}

RtasStatus IPlugProcess::GetHostControlDefault(int index, int32_t* out) {
  return ReadControlDefault(index, out);
}

void IPlugProcess::SetEditor(EditorInterface* editor) { mEditor = editor; }

RtasStatus IPlugProcess::TouchHostControl(int index) { return BeginControlGesture(index); }

RtasStatus IPlugProcess::ReleaseHostControl(int index) { return EndControlGesture(index); }

void IPlugProcess::IdleAndYield() {
  Idle();
  if (CProcessGroupInterface* group = GetBundleProcessGroup()) group->YieldCriticalSection();
}

void* IPlugProcess::GetStoredHandle() { return nullptr; }

short IPlugProcess::UseBundleResources() { return CProcessGroupUseResourceFile(); }

void IPlugProcess::RestoreResources(short previous) { CProcessGroupRestoreResourceFile(previous); }

void IPlugProcess::HostIdle() {
  BaseIdle();
  if (mPlugInstance) mPlugInstance->OnHostIdle();
}

RtasStatus IPlugProcess::GetControlUnderMouse(HostPoint point, int* out) {
  (void)point;
  IGraphics* graphics = FetchGraphics();
  int param = graphics ? graphics->TakeAutomationParam() : -1;
  if (out) *out = param >= 0 ? IPlugRTAS::HostControlIndex(param) : 0;
  return kRtasNoErr;
}

void IPlugProcess::ApplyHostValue(int index) {
  if (!ControlIndexInRange(index) || index == GetMasterBypassIndex()) return;
  if (mPlugInstance) mPlugInstance->SetParamFromHost(index);
}

IGraphics* IPlugProcess::FetchGraphics() {
  return mPlugInstance ? mPlugInstance->mAttachedGraphics : nullptr;
}

void IPlugProcess::MarkHostStateDirty() { IncrementChangeCounter(); }

RtasStatus IPlugProcess::SetControlHighlight(int index, bool on, short color) {
  (void)index;
  (void)on;
  (void)color;
  return kRtasNoErr;
}

int IPlugProcess::QueryHostVersion() {
  // Bits 8-15 of the word become the major version (byte 2), bits 0-7 the minor and patch
  // nibbles (byte 1, byte 0 high nibble); the two terms never share a bit.
  const int word = static_cast<int16_t>(FicGetVersion());
  return (((word * 16) & 0xFF000) * 10) | ((word * 16) & 0xFF0);
}

void IPlugProcess::RegisterHostControls() {
  // Initialised once: a second round would append a second set of controls behind the first and
  // register a second MIDI client over the first.
  if (!mPlugInstance || GetNumControls() > 0) return;
  AppendControl(new CPluginControl_OnOff(FourCC("bypa"), kMasterBypassNames, false, true, nullptr));
  SetMasterBypassIndex(IPlugRTAS::kMasterBypassControl);
  RegisterParamControls();
  RegisterMidiClient();
  mPlugInstance->ConnectHostChannels(GetNumInputs(), GetNumOutputs());
  mPlugInstance->StoreSampleRate(static_cast<double>(GetSampleRate()));
  mPlugInstance->PrepareForAudio();
}

void IPlugProcess::RegisterParamControls() {
  for (int i = 0; i < mPlugInstance->NParams(); ++i) {
    const IParam* param = mPlugInstance->GetParam(i);
    const uint32_t id = kParamControlIdBase + static_cast<uint32_t>(i);
    CPluginControl* control = nullptr;
    switch (param->mKind) {
      case kParamKindInt:
        control =
            new CPluginControl_Discrete(id, param->NameString(), TruncateToInt32(param->mLowest),
                                        TruncateToInt32(param->mHighest),
                                        TruncateToInt32(param->mCurrent), param->mAutomatable);
        break;
      case kParamKindDouble:
        control = new CPluginControl_Linear(id, param->NameString(), param->mLowest,
                                            param->mHighest, param->mStepSize, param->mCurrent,
                                            param->mAutomatable, kPrefixNone, kPrefixExa);
        break;
      case kParamKindBool:
      case kParamKindEnum: {
        std::vector<std::string> texts;
        for (int j = 0; j < param->DisplayTextCount(); ++j)
          texts.emplace_back(param->DisplayTextAt(j, nullptr));
        // A list control's default is the parameter's initial value, not its current one.
        control =
            new CPluginControl_List(id, param->NameString(), texts,
                                    TruncateToInt32(param->mInitialValue), param->mAutomatable);
        break;
      }
      default:
        continue;
    }
    // Parameter i is control i + 2 only while no unconfigured parameter precedes a configured
    // one; past such a gap every control would reach the wrong parameter, so none is made.
    if (GetNumControls() + 1 != IPlugRTAS::HostControlIndex(i)) {
      EmitTrace("RegisterParamControls", __LINE__,
                "parameter %d follows an unconfigured one: no host controls from here on", i);
      delete control;
      return;
    }
    AppendControl(control);
  }
}

void IPlugProcess::RegisterMidiClient() {
  if (GetProcessKind() == kProcessKindWithoutMidi) return;
  const std::string name = std::string(mPlugInstance->mEffectTitle) + kMidiClientSuffix;
  for (int32_t kind = kHighestMidiClientKind; kind >= 1; --kind) {
    DirectMidiClient* client = nullptr;
    if (RegisterDirectMidiClient(kind, &client) == kRtasNoErr && client) {
      mMidiClient = client;
      mMidiClient->SetName(0, name.c_str(), 1, 0);
      return;
    }
  }
}

void IPlugProcess::RequestWindowResize(int width, int height, int flag) {
  (void)width;
  (void)height;
  if (mEditor) mEditor->CloseEditorWindow();
  if (mPlugInstance) mPlugInstance->OnEditorResizeRequested(flag);

  // The token names the instance and carries no size: the host asks for the editor rectangle
  // again. Unassigned bytes go out as zeros.
  const int32_t nameReference = GetNameReference();
  const uint32_t words[] = {static_cast<uint32_t>(nameReference),
                            FourCC("SETV"),
                            FourCC("WNRS"),
                            FourCC("DGDN"),
                            FourCC("Proc"),
                            static_cast<uint32_t>(nameReference),
                            0,
                            0,
                            0};
  const int16_t tokenValue = 38;
  uint8_t token[sizeof(words) + sizeof(tokenValue)] = {};
  std::memcpy(token, words, sizeof(words));
  std::memcpy(token + sizeof(words), &tokenValue, sizeof(tokenValue));
  FicSDSDispatchToken(token, static_cast<int32_t>(sizeof(token)));
}
