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

  CEffectProcessRTAS();
  ~CEffectProcessRTAS() override;

  /** The largest block the host renders: 32 with fixed blocks, else the engine's maximum (or 32).
   */
  int GetMaxBlockSize() const;
  /** [any thread] Set while the host reports a side-chain source; its buffer then follows the
   * inputs. */
  bool IsSideChainConnected() const { return mSideChainConnected.load(std::memory_order_relaxed); }

  // --- callbacks ---
  /** [audio thread] Renders one block: inputs (plus the side chain while connected), outputs. */
  virtual void RenderBlock(float** inputs, float** outputs, int frames);
  virtual RtasStatus GetLatencySamples(int32_t* out);
  virtual void OnSideChainConnected() {}
  virtual void OnSideChainDisconnected() {}

  // --- host side ---
  /** [audio thread] The render callback. */
  void Render(float** inputs, float** outputs, int frames) { RenderBlock(inputs, outputs, frames); }
  /** Sets the flag, then tells the process; a repeated state is told again. */
  void SetSideChainConnected(bool connected);

 private:
  std::atomic<bool> mSideChainConnected{false};
};
