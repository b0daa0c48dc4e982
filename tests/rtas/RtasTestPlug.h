#pragma once

#include <thread>
#include <vector>

#include "IControl.h"
#include "IPlugRTAS.h"
#include "MidiShortMessage.h"

/** An editor control that draws nothing: enough to be bound, moved and hit. */
class BoundTestControl : public IControl {
 public:
  using IControl::IControl;
  bool Paint(IGraphics*) override { return true; }
};

/**
 * A small plug-in on the RTAS base, shaped like the real one: 38 declared parameters of which
 * 0 to 29 are configured (doubles, integers, enumerations and one boolean), 32 host-visible,
 * channels "2-1", two preset slots of which one is filled, and an editor with a control bound to
 * kGain and one to kAutomated. It records its hooks and the MIDI it receives; its block writes
 * in0 + 0.5 x in1 to out0.
 */
class RtasTestPlug : public IPlugRTAS {
 public:
  enum Params {
    kGain = 0,       // double -24 .. 24 dB, step 0.5, default 0
    kSteps = 1,      // integer -5 .. 5, default 2
    kMode = 2,       // enumeration "Internal", "SideChain1", "SideChain2", default 2
    kSwitch = 3,     // boolean "off", "on", default 0
    kLocked = 5,     // a double that is not automatable
    kAutomated = 7,  // an integer with an editor control at (20, 10)
    kNumConfigured = 30,
    kNumParams = 38,
  };
  static constexpr int kHostParams = 32;
  static constexpr const char* kName = "Malvoren";

  struct ChangeCall {
    int index;
    double value;     // the parameter's value when the handler ran
    int reportDepth;  // > 0: inside ReportParamChange, i.e. in the host's echo
    std::thread::id thread;
  };

  RtasTestPlug();
  ~RtasTestPlug() override;

  void ApplyParamChange(int index) override;
  void ReportParamChange(int index, double ignored) override;
  void PrepareForAudio() override;
  void OnHostIdle() override {
    ++mIdleCalls;
    mChangeCountsAtIdle.push_back(mChangeCalls.size());
  }
  void OnHostProcessAttached(void* process) override;
  /** Throws while mThrowInBlock is set, as a failing block would. */
  void HandleAudioBlock(double** inputs, double** outputs, int frames) override;
  /** Records the message, then the base's handling (which emits nothing). */
  bool HandleMidiMessage(MidiShortMessage* msg) override;

  std::vector<ChangeCall> mChangeCalls;
  int mReportDepth = 0;
  std::vector<double> mPreparedAtRate;
  int mIdleCalls = 0;
  /** How many change calls had run at each idle hook. */
  std::vector<size_t> mChangeCountsAtIdle;
  void* mAttachedProcess = nullptr;
  int mBlocks = 0;
  bool mThrowInBlock = false;
  std::vector<MidiShortMessage> mMidiReceived;
  IControl* mGainControl = nullptr;
  IControl* mAutomatedControl = nullptr;
};
