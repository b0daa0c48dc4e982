#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EditorSnapshot.h"
#include "HostControlSettings.h"

class CEffectProcess;
class CEffectProcessRTAS;
class DirectMidiClient;
class PlugInBundle;

/** What a ride gave back besides the ridden programme. */
struct RideOutcome {
  /** The latency the plug-in reported, in samples. */
  int mLatencySamples = 0;
  int64_t mBlocks = 0;
  /** Blocks the library could not render; the host played silence in their place. */
  int64_t mFailedBlocks = 0;
};

/**
 * Where a ride puts its output, in order, as it comes. [the thread that rides]
 */
struct RideSink {
  /** The next count samples, from the host's own buffer. */
  std::function<void(const float* samples, size_t count)> mTake;
  /**
   * Optional: room for the next count samples in one piece, or null. The host then renders a
   * block straight into it, when the whole block goes out, and says so with mTook.
   */
  std::function<float*(size_t count)> mRoom;
  /** The count samples now in the room mRoom gave. */
  std::function<void(size_t count)> mTook;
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
   * Starts a ride from the start of the programme with the transport playing; sideChain connects
   * the side-chain input. Then RideFrames takes the programme in pieces of any length and Finish
   * ends the ride. The host renders blocks of exactly the block size whatever the pieces, and the
   * output is delayed back by the latency the plug-in reports: the first latency samples rendered
   * are dropped and as many samples of silence are rendered past the end, so the sink receives
   * exactly as many samples as the ride was given, aligned with them. A block that lies whole in
   * a piece is rendered from the piece itself (the plug-in only reads its inputs), and straight
   * into the sink's room when it offers some; the output is the same to the bit either way.
   */
  void StartRide(bool sideChain);
  /** side may be null (silence). [after StartRide] */
  void RideFrames(const float* main, const float* side, size_t frames, const RideSink& sink);
  /** Renders what is left and ends the ride. */
  RideOutcome FinishRide(const RideSink& sink);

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

  void RenderBlock(const float* main, const float* side, size_t frames, const RideSink& sink);

  // The ride in progress: one block gathered at a time, unless a piece holds a whole block.
  std::vector<float> mMainBlock;
  std::vector<float> mSideBlock;
  std::vector<float> mOutBlock;
  std::vector<float> mSilence;  // the side chain of a block rendered in place without one
  size_t mGathered = 0;
  uint64_t mTaken = 0;     // samples the ride was given
  uint64_t mRendered = 0;  // samples rendered, latency included
  uint64_t mEmitted = 0;   // samples handed to the sink
  uint64_t mLatency = 0;
  size_t mIdleFrames = 1;
  size_t mSinceIdle = 0;
  RideOutcome mOutcome;
};
