/*
 * Records the base's construction and destruction, and passes host configuration on to the derived
 * process.
 */
#include "CEffectProcess.h"

#include "AudioEngine.h"

CEffectProcess::CEffectProcess() { rtaslib::RecordLifecycle("CEffectProcess"); }

CEffectProcess::~CEffectProcess() { rtaslib::RecordLifecycle("~CEffectProcess"); }

RtasStatus CEffectProcess::RegisterDirectMidiClient(int32_t kind, DirectMidiClient** clientOut) {
  return FicRegisterDirectMIDIClient(kind, this, clientOut);
}

void CEffectProcess::InitializeEffect(int inputs, int outputs, int sampleRate) {
  mNumInputs = inputs;
  mNumOutputs = outputs;
  mSampleRate = sampleRate;
  // Called last, so the override can read the counts and sample rate just stored.
  RegisterHostControls();
}
