#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "AudioEngine.h"
#include "IPlugProcessRTAS.h"
#include "RtasTestPlug.h"

/** A fresh stand-in host and one process around the test plug-in, configured mono in and out at 48
 * kHz. */
class RtasProcessFixture : public ::testing::Test {
 protected:
  static constexpr uint32_t kChunkId = FourCC("QRM7");

  void SetUp() override {
    rtaslib::ResetHost();
    process = std::make_unique<IPlugProcessRTAS>(kChunkId);
    plug = static_cast<RtasTestPlug*>(process->FetchPlug());
  }
  void TearDown() override {
    process.reset();
    rtaslib::ResetHost();
  }
  void Initialize() { process->InitializeEffect(1, 1, 48000); }

  template <class Control>
  Control* ControlOf(int param) {
    return dynamic_cast<Control*>(process->ControlAtIndex(param + 2));
  }

  std::unique_ptr<IPlugProcessRTAS> process;
  RtasTestPlug* plug = nullptr;
};

/** The fixture, initialised, with one block of host buffers: main input 1 .. 8, side chain all 100.
 */
class RtasAudioFixture : public RtasProcessFixture {
 protected:
  static constexpr int kFrames = 8;

  void SetUp() override {
    RtasProcessFixture::SetUp();
    Initialize();
    for (int s = 0; s < kFrames; ++s) {
      main[s] = static_cast<float>(s + 1);
      side[s] = 100.0f;
    }
  }

  float main[kFrames];
  float side[kFrames];
  float out[kFrames];
};
