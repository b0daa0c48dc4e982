#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "AudioEngine.h"
#include "CPluginControl.h"
#include "Cocoa.h"
#include "DirectMidiClient.h"
#include "IPlugProcessRTAS.h"
#include "Malvoren.h"

/**
 * One plug-in instance inside the host stand-in: the process the host library makes (which
 * builds the plug-in through the factory), the host's view of its controls, and blocks rendered
 * the way the render entry hands them over (channels connected from the host's counts, float
 * buffers through `IPlugRTAS::ProcessHostAudio`).
 */
class MalvorenHost {
 public:
  static constexpr uint32_t kChunkId = FourCC("QRM7");

  MalvorenHost() : process(std::make_unique<IPlugProcessRTAS>(kChunkId)) {
    plug = static_cast<Malvoren*>(process->FetchPlug());
  }

  /** The library's effect initialisation: mono in and out at rate Hz; registers the MIDI client. */
  void Initialize(int rate = 44100) {
    process->InitializeEffect(1, 1, rate);
    transport = rtaslib::LastMidiClient();
  }

  CPluginControl* ControlOf(int param) const { return process->ControlAtIndex(param + 2); }

  /** The control value the host control of param holds for a plain value. */
  int32_t ControlValueFor(int param, double value) const {
    CPluginControl* control = ControlOf(param);
    if (auto* continuous = dynamic_cast<CPluginControl_Continuous*>(control))
      return continuous->ToControlValue(value);
    return dynamic_cast<CPluginControl_Discrete*>(control)->ToControlValue(
        static_cast<int32_t>(value));
  }

  /** The plain value the host control of param shows. */
  double HostValueOf(int param) const {
    CPluginControl* control = ControlOf(param);
    if (auto* continuous = dynamic_cast<CPluginControl_Continuous*>(control))
      return continuous->CurrentContinuousValue();
    return dynamic_cast<CPluginControl_Discrete*>(control)->CurrentDiscreteValue();
  }

  /** The host (automation playback or an edit in the host) sets param to a plain value. */
  void HostSet(int param, double value) {
    process->HostSetControl(param + 2, ControlValueFor(param, value));
  }

  /**
   * Sets param to exactly value and runs the handler, as a state restore does. A host control
   * carries a value on its 32-bit grid (100 ms of PreDelay comes back as 99.9999997 ms, so 4409
   * samples); this is the way to the round values the plug-in's own arithmetic is checked with.
   */
  void SetExactly(int param, double value) {
    WDL_MutexLock lock(&plug->mPlugMutex);
    plug->GetParam(param)->mCurrent = value;
    plug->ApplyParamChange(param);
  }

  /** The host reports a side-chain source. */
  void ConnectSideChain() { plug->NoteSideChainState(true); }

  /** One host block of main (and, while the side chain is connected, side) into the returned
   * output; bypassed through the latency delay while the host's master bypass is on. */
  std::vector<float> RenderBlock(const float* main, const float* side, int frames) {
    std::vector<float> mainIn(main, main + frames);
    std::vector<float> sideIn =
        side ? std::vector<float>(side, side + frames) : std::vector<float>(frames, 0.0f);
    std::vector<float> out(static_cast<size_t>(frames), 0.0f);
    float* inputs[2] = {mainIn.data(), sideIn.data()};
    float* outputs[1] = {out.data()};
    plug->ConnectHostChannels(process->GetNumInputs(), process->GetNumOutputs());
    if (process->IsMasterBypassed()) {
      plug->BypassHostAudio(inputs, outputs, frames);
    } else {
      plug->ProcessHostAudio(inputs, outputs, frames);
    }
    return out;
  }

  /** A whole signal in blocks of block frames; the outputs joined. */
  std::vector<float> Render(const std::vector<float>& main, int block,
                            const std::vector<float>* side = nullptr) {
    std::vector<float> out;
    for (size_t start = 0; start < main.size(); start += static_cast<size_t>(block)) {
      const int frames =
          static_cast<int>(std::min(main.size() - start, static_cast<size_t>(block)));
      std::vector<float> part =
          RenderBlock(main.data() + start, side ? side->data() + start : nullptr, frames);
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  }

  /** The host's master bypass control on or off. */
  void SetBypass(bool on) {
    process->HostSetControl(
        IPlugRTAS::kMasterBypassControl,
        on ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min());
  }

  /** The host's transport: with a tempo the plug-in sees it; playing or stopped. */
  void SetTransport(bool playing) {
    transport->mTempo = 120.0;
    transport->mPlayState = playing ? 1 : 0;
  }

  std::unique_ptr<IPlugProcessRTAS> process;
  Malvoren* plug = nullptr;
  DirectMidiClient* transport = nullptr;  // the instance's MIDI client, once initialised
};

/**
 * A fresh host stand-in for every test; hosts render blocks of up to maxBlock frames. The
 * plug-in's bundle is known, so every instance builds its editor as it ships: with the bundle's
 * bitmaps (the checked-in ones), the level scope as wide as its plate. Nothing in these tests
 * writes beside the bundle; the editor tests give it a folder of their own.
 */
class MalvorenHostTest : public ::testing::Test {
 protected:
  static constexpr char kBundleId[] = "com.Quorvanics.rtas.Malvoren";

  void SetUp() override {
    RegisterBundleIn("/nonexistent/malvoren-host");
    ResetHost(512);
  }
  void TearDown() override {
    rtaslib::ResetHost();
    cocoa::UnregisterBundles();
  }

  /** The plug-in's bundle is Malvoren.dpm inside folder; takes effect for hosts made afterwards. */
  static void RegisterBundleIn(const std::string& folder) {
    cocoa::RegisterBundle(kBundleId, folder + "/Malvoren.dpm", folder + "/Malvoren.dpm/Malvoren",
                          MALVOREN_RESOURCE_DIR);
  }

  /** Takes effect for hosts made afterwards. */
  static void ResetHost(int maxBlock) {
    rtaslib::ResetHost();
    rtaslib::Engine().mVariableQuantum = 1;
    rtaslib::Engine().mMaximumQuantum = maxBlock;
  }
};

/** One instance, initialised mono at 44100 Hz, for tests that need no host of their own. */
class MalvorenInstanceTest : public MalvorenHostTest {
 protected:
  void SetUp() override {
    MalvorenHostTest::SetUp();
    host = std::make_unique<MalvorenHost>();
    host->Initialize(44100);
    plug = host->plug;
  }
  void TearDown() override {
    host.reset();
    MalvorenHostTest::TearDown();
  }

  std::unique_ptr<MalvorenHost> host;
  Malvoren* plug = nullptr;
};

/** A 997 Hz tone at peak amplitude (linear) for frames samples at rate Hz. */
inline std::vector<float> Tone(int frames, double amplitude, double rate = 44100.0) {
  std::vector<float> x(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    x[static_cast<size_t>(i)] =
        static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * 997.0 * i / rate));
  }
  return x;
}
