#pragma once

#include "CEffectProcessRTAS.h"
#include "IPlugProcess.h"

/**
 * The process object the library holds for every inserted instance: `IPlugProcess` on the
 * library's real-time effect process. Construction runs the library bases, makes the plug-in,
 * then attaches the plug-in to this process (which asks the real-time base for the block size,
 * so it happens here and not in `IPlugProcess`).
 */
class IPlugProcessRTAS : public IPlugProcess, public CEffectProcessRTAS {
 public:
  explicit IPlugProcessRTAS(uint32_t chunkId);

  int GetMaxBlockSize() override { return CEffectProcessRTAS::GetMaxBlockSize(); }
  double QueryHostTempo() override;
  void GetTimeSignature(int* numerator, int* denominator) override;
  int GetSamplePosition() override;
  void GetTransportInfo(double* samplePosition, double* tempo, double* quarterNotes,
                        double* barStart, int* numerator, int* denominator, double* loopStart,
                        double* loopEnd, bool* playing, bool* looping) override;
  /** 1 for the master bypass, the parameter's flag for its control, 0 for any other index. */
  RtasStatus ReportControlAutomatable(int index, short* out) override;
  /** The latency the plug-in's last block applied, in samples. [main thread] */
  RtasStatus GetLatencySamples(int32_t* out) override;
  /**
   * The render callback: connects the main input (and the side-chain input when the library
   * passed its buffer for this block) and the output; then, bypassed, runs the block through the
   * latency delay, else hands the queued MIDI to the plug-in and runs the processed block. Takes no
   * lock itself and allocates nothing. [audio thread]
   */
  void RenderBlock(float** inputs, float** outputs, int frames) override;
  /** The library's handler (the side-chain flag), then the plug-in's note. [main thread] */
  void OnSideChainConnected() override;
  void OnSideChainDisconnected() override;

 private:
  void DeliverIncomingMidi();
};
