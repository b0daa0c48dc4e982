#pragma once

#include <string>
#include <vector>

#include "EditorSnapshot.h"
#include "HostControlSettings.h"

class CEffectProcess;
class CEffectProcessRTAS;
class DirectMidiClient;
class PlugInBundle;

/** What a ride gave back. */
struct RideOutcome {
  /** The ridden programme, as long as the input and aligned with it (latency compensated). */
  std::vector<float> mOutput;
  /** The latency the plug-in reported, in samples. */
  int mLatencySamples = 0;
  int mBlocks = 0;
  /** Blocks the library could not render; the host played silence in their place. */
  int mFailedBlocks = 0;
};

/**
 * One inserted instance of a loaded bundle's mono effect type, driven as a host drives it: the
 * process made by the type's creator and initialised by the library for the host's sample rate,
 * host controls set by name, and blocks rendered through the library's render callback with the
 * transport playing. [main thread; the host renders on it too]
 */
class HostedInstance : public EditorWindowClient {
 public:
  /** Seconds of audio between two idle calls of the library. */
  static constexpr double kIdleSeconds = 0.05;

  explicit HostedInstance(PlugInBundle& bundle) : mBundle(bundle) {}
  /** Deletes the process (and with it the plug-in). */
  ~HostedInstance() override;
  HostedInstance(const HostedInstance&) = delete;
  HostedInstance& operator=(const HostedInstance&) = delete;

  /**
   * Inserts the instance: the host renders blocks of up to blockSize frames at sampleRate Hz.
   * False with *error when the bundle offers no mono effect type or the process cannot be made.
   */
  bool Create(int sampleRate, int blockSize, std::string* error);

  /**
   * Sets the host controls named by settings, in order, as edits in the host. Stops at the first
   * one that does not resolve (false with *error). applied receives each setting as taken.
   */
  bool Apply(const std::vector<ParamSetting>& settings, std::vector<std::string>* applied,
             std::string* error);

  /**
   * Rides main (and side as the side chain, when given; it is cut or padded with silence to the
   * length of main) from the start with the transport playing. The output is delayed back by the
   * latency the plug-in reports: the host renders latency samples of silence past the end and
   * drops as many from the start.
   */
  RideOutcome Ride(const std::vector<float>& main, const std::vector<float>* side);

  // ---- EditorWindowClient: the editor through the library's view calls ----
  bool EditorSize(int* width, int* height, std::string* error) override;
  bool OpenEditor(void* windowPort, std::string* error) override;
  void CloseEditor() override;

  /** The process, or null before Create. */
  CEffectProcessRTAS* Process() const { return mProcess; }
  int SampleRate() const { return mSampleRate; }

 private:
  PlugInBundle& mBundle;
  CEffectProcess* mOwned = nullptr;  // as the creator returned it; deleted through it
  CEffectProcessRTAS* mProcess = nullptr;
  DirectMidiClient* mTransport = nullptr;
  int mSampleRate = 0;
  int mBlockSize = 0;
};
