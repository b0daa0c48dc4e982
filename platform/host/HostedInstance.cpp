#include "HostedInstance.h"

#include <algorithm>

#include "AudioEngine.h"
#include "CEffectGroup.h"
#include "CEffectProcessRTAS.h"
#include "CPlugInView.h"
#include "DirectMidiClient.h"
#include "PlugInBundle.h"

namespace {

// The host's channel-format code of one channel.
constexpr int32_t kMonoStemFormat = 0;

constexpr double kTransportTempo = 120.0;

}  // namespace

HostedInstance::~HostedInstance() {
  // The host's view tree goes before the process that made it.
  if (mProcess) mProcess->HostDeleteView();
  delete mOwned;
}

bool HostedInstance::Create(int sampleRate, int blockSize, std::string* error) {
  CEffectGroup* group = mBundle.Group();
  if (!group) {
    *error = "the bundle is not loaded";
    return false;
  }
  const CEffectType* type = nullptr;
  for (int i = 0; i < group->EffectTypeCount() && !type; ++i) {
    const CEffectType* candidate = group->EffectTypeAt(i);
    if (candidate->InputStemFormat() == kMonoStemFormat &&
        candidate->OutputStemFormat() == kMonoStemFormat && candidate->Creator())
      type = candidate;
  }
  if (!type) {
    *error = "the bundle offers no mono effect type";
    return false;
  }

  // The host renders blocks of varying length, none longer than blockSize; the library asks the
  // engine for that when the process attaches its plug-in.
  rtaslib::EngineScript& engine = mBundle.Engine();
  engine.mVariableQuantum = 1;
  engine.mMaximumQuantum = blockSize;

  // A process that fails to build passes its failure on to the library's caller, the host.
  try {
    mOwned = type->CreateProcess();
  } catch (...) {
    *error = "the effect type could not make a process";
    return false;
  }
  mProcess = dynamic_cast<CEffectProcessRTAS*>(mOwned);
  if (!mProcess) {
    delete mOwned;
    mOwned = nullptr;
    *error = "the effect type made no real-time process";
    return false;
  }
  mSampleRate = sampleRate;
  mBlockSize = blockSize;
  mProcess->InitializeEffect(1, 1, sampleRate);
  mTransport = mBundle.LastMidiClient();
  return true;
}

bool HostedInstance::Apply(const std::vector<ParamSetting>& settings,
                           std::vector<std::string>* applied, std::string* error) {
  for (const ParamSetting& setting : settings) {
    ResolvedSetting resolved;
    if (!HostControlSettings::Resolve(*mProcess, setting, &resolved, error)) return false;
    mProcess->HostSetControl(resolved.mControlIndex, resolved.mControlValue);
    applied->push_back(resolved.mText);
  }
  return true;
}

RideOutcome HostedInstance::Ride(const std::vector<float>& main, const std::vector<float>* side) {
  RideOutcome outcome;
  if (side) mProcess->SetSideChainConnected(true);
  if (mTransport) {
    mTransport->mTempo = kTransportTempo;
    mTransport->mSampleRate = mSampleRate;
    mTransport->mRestPosition = 0;
    mTransport->mPlayState = 1;
  }

  std::vector<float> mainBlock(static_cast<size_t>(mBlockSize));
  std::vector<float> sideBlock(static_cast<size_t>(mBlockSize));
  std::vector<float> outBlock(static_cast<size_t>(mBlockSize));
  float* mainInputs[1] = {mainBlock.data()};
  float* outputs[1] = {outBlock.data()};
  const auto idleFrames = static_cast<size_t>(std::max(1.0, kIdleSeconds * mSampleRate));

  const size_t length = main.size();
  outcome.mOutput.reserve(length);
  size_t latency = 0;
  size_t rendered = 0;
  size_t sinceIdle = 0;
  // The latency is known once the first block has run; the ride then goes on that far past the
  // end, so every input sample comes out.
  while (rendered == 0 || rendered < length + latency) {
    const size_t frames =
        std::min(static_cast<size_t>(mBlockSize),
                 rendered == 0 ? static_cast<size_t>(mBlockSize) : length + latency - rendered);
    for (size_t i = 0; i < frames; ++i) {
      const size_t at = rendered + i;
      mainBlock[i] = at < length ? main[at] : 0.0f;
      sideBlock[i] = side && at < length && at < side->size() ? (*side)[at] : 0.0f;
    }
    if (mTransport) mTransport->mCurrentPosition = static_cast<int64_t>(rendered);
    if (mProcess->Render(mainInputs, sideBlock.data(), outputs, static_cast<int>(frames)) !=
        kRtasNoErr) {
      // The host plays its substitute buffer, silence, for a block the library could not render.
      std::fill(outBlock.begin(), outBlock.end(), 0.0f);
      ++outcome.mFailedBlocks;
    }
    ++outcome.mBlocks;
    if (rendered == 0) {
      int32_t reported = 0;
      if (mProcess->GetLatencySamples(&reported) == kRtasNoErr && reported > 0)
        latency = static_cast<size_t>(reported);
      outcome.mLatencySamples = static_cast<int>(latency);
    }
    for (size_t i = 0; i < frames; ++i) {
      const size_t at = rendered + i;
      if (at >= latency && outcome.mOutput.size() < length) outcome.mOutput.push_back(outBlock[i]);
    }
    rendered += frames;
    sinceIdle += frames;
    if (sinceIdle >= idleFrames) {
      mProcess->Idle();
      sinceIdle = 0;
    }
  }

  if (mTransport) {
    mTransport->mPlayState = 0;
    mTransport->mRestPosition = static_cast<int64_t>(rendered);
  }
  return outcome;
}

bool HostedInstance::EditorSize(int* width, int* height, std::string* error) {
  HostRect rect;
  mProcess->GetEditorRect(&rect);
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    *error = "the plug-in has no editor to show";
    return false;
  }
  *width = rect.right - rect.left;
  *height = rect.bottom - rect.top;
  return true;
}

bool HostedInstance::OpenEditor(void* windowPort, std::string* error) {
  if (!mProcess->HostCreateView()) {
    *error = "the plug-in gives no view for its editor";
    return false;
  }
  mProcess->AttachWindowPort(windowPort);
  return true;
}

void HostedInstance::CloseEditor() {
  // The port goes back before the view tree: until then the editor may still reach into it.
  mProcess->AttachWindowPort(nullptr);
  mProcess->HostDeleteView();
}
