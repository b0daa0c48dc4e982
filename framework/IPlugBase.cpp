#include "IPlugBase.h"

#include <cstdio>

#include "IPlugEditor.h"
#include "TextField.h"
#include "Trace.h"

IPlugBase::IPlugBase(int nParams, const char* channelIOText, int nPresets, const char* effectName,
                     const char* productName, const char* makerName, int32_t versionWord,
                     int32_t pluginCode, int32_t makerCode, int latencySamples, bool flag1,
                     bool flag2, bool flag3, int apiIndex)
    : mPluginCode(pluginCode),
      mMakerCode(makerCode),
      mVersionWord(versionWord),
      mApiIndex(apiIndex),
      mFlags{flag1, flag2, flag3},
      mLatencySamples(latencySamples) {
  EmitTrace("IPlugBase", __LINE__, "%s:%s", effectName ? effectName : "", FormatTraceTimestamp());

  // The parameters start unconfigured, with kind kParamKindNone, and exist from here on so that a
  // derived constructor can configure them by index.
  for (int i = 0; i < nParams; ++i) mParamList.Add(new IParam);
  for (int i = 0; i < nPresets; ++i) {
    auto* slot = new PresetSlot;
    // Slots are named "empty 0", "empty 1" and so on.
    std::snprintf(slot->mName, sizeof slot->mName, "%s %d", "empty", i);
    mPresetSlots.Add(slot);
  }

  CopyToField(mEffectTitle, effectName);
  CopyToField(mProductTitle, productName);
  CopyToField(mMakerTitle, makerName);

  CreateChannels(channelIOText);
}

IPlugBase::~IPlugBase() {
  // The editor goes first: its teardown may still read the parameters.
  delete mAttachedEditor;
  mAttachedEditor = nullptr;
  mAttachedGraphics = nullptr;
  mParamList.Empty(true);
  mPresetSlots.Empty(true);  // last to first
  mInputs.Empty(true);
  mOutputs.Empty(true);
  mChannelIOSpecs.Empty(true);  // last to first
  delete mLatencyDelay;
  mLatencyDelay = nullptr;
}

void IPlugBase::PrepareForAudio() { WDL_MutexLock lock(&mPlugMutex); }

void IPlugBase::ApplyParamChange(int) { WDL_MutexLock lock(&mPlugMutex); }

void IPlugBase::OnActivationChange(bool) { WDL_MutexLock lock(&mPlugMutex); }

bool IPlugBase::HandleMidiMessage(MidiShortMessage* msg) { return EmitMidiMessage(msg); }

void IPlugBase::SetParameterFromGUI(int index, double normalized) {
  EmitTrace("SetParameterFromGUI", __LINE__, "%d:%f", index, normalized);
  IParam* param = GetParam(index);
  if (!param) return;
  // Held through the report and the hook, so the lock must be recursive: an echoing host re-enters
  // and takes it again on this thread.
  WDL_MutexLock lock(&mPlugMutex);
  param->SetFromNormalized(normalized);
  // The host may echo inside the report and store its own quantised value: nothing read before
  // the report is trusted after it.
  ReportParamChange(index, normalized);
  ApplyParamChange(index);
}

void IPlugBase::SetParameterFromGUI1(int index, double value, bool isNormalized) {
  IParam* param = GetParam(index);
  if (!param) return;
  // SetFromNormalized takes only normalized input, so a plain value is converted first, which also
  // clamps it into the range.
  const double normalized = isNormalized ? value : param->ValueToNormalized(value);
  EmitTrace("SetParameterFromGUI1", __LINE__, "%d:%f", index, normalized);
  WDL_MutexLock lock(&mPlugMutex);
  param->SetFromNormalized(normalized);
  ReportParamChange(index, normalized);
}

void IPlugBase::AdoptGraphics(IPlugEditor* editor) {
  if (!editor || mAttachedEditor) return;
  WDL_MutexLock lock(&mPlugMutex);
  editor->CreateDrawBitmaps();
  for (int i = 0; i < NParams(); ++i)
    editor->UpdateParamControls(i, GetParam(i)->CurrentNormalized(), true);
  mAttachedEditor = editor;
  mAttachedGraphics = editor->Graphics();
}

void IPlugBase::RefreshAllParamControls() {
  if (!mAttachedEditor) return;
  for (int i = 0; i < NParams(); ++i)
    mAttachedEditor->UpdateParamControls(i, GetParam(i)->mCurrent, false);
}
