#pragma once

#include <cstdint>

#include "CProcess.h"

class DirectMidiClient;

/**
 * The library's effect process: the master-bypass control, the input and output counts and the
 * sample rate the host configured, the process kind, and the direct MIDI client registration.
 * A process class derives from it virtually, so one effect process sits under all its bases.
 */
class CEffectProcess : public CProcess {
 public:
  CEffectProcess();
  ~CEffectProcess() override;

  /** The control at index is the master bypass from now on. */
  void SetMasterBypassIndex(int index) { mMasterBypassIndex = index; }
  int GetMasterBypassIndex() const { return mMasterBypassIndex; }
  /** [any thread] */
  bool IsMasterBypassed() const { return mMasterBypassed.load(std::memory_order_relaxed); }

  int GetNumInputs() const { return mNumInputs; }
  int GetNumOutputs() const { return mNumOutputs; }
  /** The host's sample rate in Hz, a whole number. */
  int GetSampleRate() const { return mSampleRate; }
  /** The kind of process the effect type made; kind 1 registers no MIDI client. */
  int GetProcessKind() const { return mProcessKind; }

  /** FicRegisterDirectMIDIClient with this instance's description. */
  RtasStatus RegisterDirectMidiClient(int32_t kind, DirectMidiClient** clientOut);

  // --- callbacks ---
  /** The host configured the effect: register controls and get ready for audio. */
  virtual void RegisterHostControls() {}

  // --- host side ---
  /** Configures the effect and runs its initialisation (`RegisterHostControls`), once. */
  void InitializeEffect(int inputs, int outputs, int sampleRate);
  void SetProcessKind(int kind) { mProcessKind = kind; }

 private:
  int mNumInputs = 1;
  int mNumOutputs = 1;
  int mSampleRate = 44100;
  int mProcessKind = 0;
};
