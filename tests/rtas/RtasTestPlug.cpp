/*
 * Builds the plug-in that a process under test receives from CreatePlugInstance and turns the
 * calls made on it into records. Construction runs in a fixed order: parameters are configured,
 * editor controls are bound to them, then the defaults become a preset and the controls are
 * refreshed. Afterwards the hooks append to vectors and counters that the tests read directly. The
 * parameter and prepare hooks take mPlugMutex themselves, while the audio and MIDI hooks take no
 * lock of their own.
 */
#include "RtasTestPlug.h"

#include <stdexcept>

#include "AudioEngine.h"
#include "IGraphics.h"
#include "PlugInstanceFactory.h"

// The factory the processes of these tests call: the test plug-in takes the real plug-in's place.
IPlugRTAS* CreatePlugInstance() { return new RtasTestPlug(); }

RtasTestPlug::RtasTestPlug()
    : IPlugRTAS(kHostParams, kNumParams, "2-1", 2, kName, "", "Quorvanics", 0x10012, 0x51524D37,
                0x5152564E, 0, true, false, false, 1) {
  rtaslib::RecordLifecycle("RtasTestPlug");
  GetParam(kGain)->ConfigureDouble("Gain", 0.0, -24.0, 24.0, 0.5, "dB");
  GetParam(kSteps)->ConfigureInt("Steps", 2, -5, 5);
  IParam* mode = GetParam(kMode);
  mode->ConfigureEnum("Mode", 2, 3);
  mode->AddDisplayText(0, "Internal");
  mode->AddDisplayText(1, "SideChain1");
  mode->AddDisplayText(2, "SideChain2");
  IParam* toggle = GetParam(kSwitch);
  toggle->mKind = kParamKindBool;  // configuring keeps a kind once set
  toggle->ConfigureEnum("Switch", 0, 2);
  toggle->AddDisplayText(0, "off");
  toggle->AddDisplayText(1, "on");
  // The remainder picks the kind: P4 is an integer, P5 an enumeration, P6 a double that defaults
  // to 6. Indices 30 to 37 are left unconfigured.
  for (int i = 4; i < kNumConfigured; ++i) {
    char name[16];
    snprintf(name, sizeof(name), "P%d", i);
    if (i % 3 == 0) {
      GetParam(i)->ConfigureDouble(name, i, 0.0, 100.0, 1.0);
    } else if (i % 3 == 1) {
      GetParam(i)->ConfigureInt(name, 1, 0, 10);
    } else {
      GetParam(i)->ConfigureEnum(name, 1, 2);
      GetParam(i)->AddDisplayText(0, "a");
      GetParam(i)->AddDisplayText(1, "b");
    }
  }
  GetParam(kLocked)->mKind = kParamKindDouble;  // the loop made it an enumeration
  GetParam(kLocked)->ConfigureDouble("Locked", 1.0, 0.0, 10.0, 0.1);
  GetParam(kLocked)->mAutomatable = false;

  auto* graphics = new IGraphics(this, 200, 100, 0);
  AdoptGraphics(graphics);
  graphics->AddControl(new BoundTestControl(this, IRECT(0, 0, 200, 100)));
  mGainControl = graphics->mControlList.Get(
      graphics->AddControl(new BoundTestControl(this, IRECT(0, 50, 20, 60), kGain)));
  mAutomatedControl = graphics->mControlList.Get(
      graphics->AddControl(new BoundTestControl(this, IRECT(20, 10, 40, 30), kAutomated)));
  MakePresetFromDefaults("Default");
  RefreshAllParamControls();
}

RtasTestPlug::~RtasTestPlug() {
  // Stopped in the destructor body, while the members of this class still exist, so no tick can
  // meet a partly destroyed plug-in.
  if (mAttachedGraphics) mAttachedGraphics->StopTickThread();
  rtaslib::RecordLifecycle("~RtasTestPlug");
}

void RtasTestPlug::ApplyParamChange(int index) {
  WDL_MutexLock lock(&mPlugMutex);
  const IParam* param = GetParam(index);
  mChangeCalls.push_back(
      {index, param ? param->mCurrent : 0.0, mReportDepth, std::this_thread::get_id()});
}

// An echo that arrives before the base call returns is recorded by ApplyParamChange with a depth
// above zero.
void RtasTestPlug::ReportParamChange(int index, double ignored) {
  ++mReportDepth;
  IPlugRTAS::ReportParamChange(index, ignored);
  --mReportDepth;
}

void RtasTestPlug::PrepareForAudio() {
  WDL_MutexLock lock(&mPlugMutex);
  mPreparedAtRate.push_back(mRateHz);
}

void RtasTestPlug::OnHostProcessAttached(void* process) {
  mAttachedProcess = process;
  rtaslib::RecordLifecycle("AttachProcess");
}

void RtasTestPlug::HandleAudioBlock(double** inputs, double** outputs, int frames) {
  // Thrown before the count, so a failed block leaves mBlocks unchanged.
  if (mThrowInBlock) throw std::runtime_error("the block failed");
  ++mBlocks;
  // Both inputs are read without a check, so inputs[1] must be valid even with no side chain. With
  // 4 and 100 the output is 54.
  for (int s = 0; s < frames; ++s) outputs[0][s] = inputs[0][s] + 0.5 * inputs[1][s];
}

bool RtasTestPlug::HandleMidiMessage(MidiShortMessage* msg) {
  // Copied before the base sees the message, so the record holds it as it arrived.
  mMidiReceived.push_back(*msg);
  return IPlugRTAS::HandleMidiMessage(msg);
}
