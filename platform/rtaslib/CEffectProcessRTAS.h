#pragma once

#include <atomic>

#include "CEffectProcess.h"

/**
 * The library's real-time effect process: the render callback, the host's largest block and the
 * side-chain flag. Derives virtually from `CEffectProcess`, which the most-derived process class
 * constructs first.
 */
class CEffectProcessRTAS : public virtual CEffectProcess {
 public:
  /** Frames per block when the host renders fixed blocks, and the fallback without a maximum. */
  static constexpr int kFixedBlockFrames = 32;
  /** The most main inputs the render callback passes on. */
  static constexpr int kMaxRenderInputs = 8;

  CEffectProcessRTAS();
  ~CEffectProcessRTAS() override;

  /** The largest block the host renders: 32 with fixed blocks, else the engine's maximum (or 32).
   */
  int GetMaxBlockSize() const;
  /** [any thread] Set while the host reports a side-chain source; its buffer then follows the
   * inputs. */
  bool IsSideChainConnected() const { return mSideChainConnected.load(std::memory_order_relaxed); }
  /**
   * [audio thread, inside `RenderBlock`] How many input buffers the library passed for the block
   * being rendered: the host's input count, plus one when the side-chain flag was set as the block
   * began. The flag may change while the block runs; this does not.
   */
  int RenderInputCount() const { return mRenderInputCount; }

  // --- callbacks ---
  /** [audio thread] Renders one block: `RenderInputCount` inputs, outputs, frames. */
  virtual void RenderBlock(float** inputs, float** outputs, int frames);
  virtual RtasStatus GetLatencySamples(int32_t* out);
  /** The library's own handlers set or clear the side-chain flag. */
  virtual void OnSideChainConnected() { StoreSideChainFlag(true); }
  virtual void OnSideChainDisconnected() { StoreSideChainFlag(false); }

  // --- host side ---
  /**
   * [audio thread] The render callback. Reads the side-chain flag once, then passes the host's
   * mainInputs (as many as its input count) followed, while the flag is set, by sideChain; entries
   * past that count are null. A failure thrown from the block is caught here: the result is then
   * kRtasErrRenderFailed and the host plays its substitute buffer in place of every output.
   */
  RtasStatus Render(float* const* mainInputs, float* sideChain, float** outputs, int frames);
  /** The host connected or removed its side-chain source: runs the matching notification. */
  void SetSideChainConnected(bool connected);
  /** [audio thread] Blocks whose render failed. */
  int RenderFailures() const { return mRenderFailures; }

 protected:
  void StoreSideChainFlag(bool connected) {
    mSideChainConnected.store(connected, std::memory_order_relaxed);
  }

 private:
  std::atomic<bool> mSideChainConnected{false};
  int mRenderInputCount = 0;  // audio thread only
  int mRenderFailures = 0;    // audio thread only
};
