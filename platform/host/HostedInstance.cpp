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

void HostedInstance::StartRide(bool sideChain) {
  if (sideChain) mProcess->SetSideChainConnected(true);
  if (mTransport) {
    mTransport->mTempo = kTransportTempo;
    mTransport->mSampleRate = mSampleRate;
    mTransport->mRestPosition = 0;
    mTransport->mPlayState = 1;
  }
  const auto block = static_cast<size_t>(mBlockSize);
  mMainBlock.assign(block, 0.0f);
  mSideBlock.assign(block, 0.0f);
  mOutBlock.assign(block, 0.0f);
  mSilence.assign(block, 0.0f);
  mGathered = 0;
  mTaken = mRendered = mEmitted = mLatency = 0;
  mIdleFrames = static_cast<size_t>(std::max(1.0, kIdleSeconds * mSampleRate));
  mSinceIdle = 0;
  mOutcome = RideOutcome();
}

void HostedInstance::RenderBlock(const float* main, const float* side, size_t frames,
                                 const RideSink& sink) {
  // Of this block, the samples from rendered position mLatency on are output; the latency is
  // known once the first block has run.
  const auto outputFrom = [this](size_t count) {
    return mRendered >= mLatency ? 0 : std::min<uint64_t>(count, mLatency - mRendered);
  };
  const uint64_t wanted = std::max<uint64_t>(mTaken, mEmitted) - mEmitted;
  float* room = nullptr;
  if (mOutcome.mBlocks > 0 && outputFrom(frames) == 0 && wanted >= frames && sink.mRoom)
    room = sink.mRoom(frames);
  float* out = room ? room : mOutBlock.data();
  // The library's render callback takes writable buffers; the plug-in only reads its inputs.
  float* mainInputs[1] = {const_cast<float*>(main)};
  float* outputs[1] = {out};
  if (mTransport) mTransport->mCurrentPosition = static_cast<int64_t>(mRendered);
  if (mProcess->Render(mainInputs, const_cast<float*>(side), outputs, static_cast<int>(frames)) !=
      kRtasNoErr) {
    // The host plays its substitute buffer, silence, for a block the library could not render.
    std::fill_n(out, frames, 0.0f);
    ++mOutcome.mFailedBlocks;
  }
  // The ride goes on as far past the end as the latency, so every input sample comes out.
  if (mOutcome.mBlocks++ == 0) {
    int32_t reported = 0;
    if (mProcess->GetLatencySamples(&reported) == kRtasNoErr && reported > 0)
      mLatency = static_cast<uint64_t>(reported);
    mOutcome.mLatencySamples = static_cast<int>(mLatency);
  }
  const uint64_t skip = outputFrom(frames);
  mRendered += frames;
  const auto count = static_cast<size_t>(std::min<uint64_t>(frames - skip, wanted));
  if (room) {
    sink.mTook(frames);
    mEmitted += frames;
  } else if (count > 0) {
    sink.mTake(mOutBlock.data() + skip, count);
    mEmitted += count;
  }
  mSinceIdle += frames;
  if (mSinceIdle >= mIdleFrames) {
    mProcess->Idle();
    mSinceIdle = 0;
  }
}

void HostedInstance::RideFrames(const float* main, const float* side, size_t frames,
                                const RideSink& sink) {
  const auto block = static_cast<size_t>(mBlockSize);
  while (frames > 0) {
    if (mGathered == 0 && frames >= block) {
      mTaken += block;
      RenderBlock(main, side ? side : mSilence.data(), block, sink);
      main += block;
      if (side) side += block;
      frames -= block;
      continue;
    }
    const size_t take = std::min(frames, block - mGathered);
    std::copy(main, main + take, mMainBlock.begin() + long(mGathered));
    if (side)
      std::copy(side, side + take, mSideBlock.begin() + long(mGathered));
    else
      std::fill_n(mSideBlock.begin() + long(mGathered), take, 0.0f);
    main += take;
    if (side) side += take;
    frames -= take;
    mGathered += take;
    mTaken += take;
    if (mGathered == block) {
      RenderBlock(mMainBlock.data(), mSideBlock.data(), block, sink);
      mGathered = 0;
    }
  }
}

RideOutcome HostedInstance::FinishRide(const RideSink& sink) {
  const auto block = static_cast<size_t>(mBlockSize);
  // The gathered rest, then silence: the first block is always whole, later ones no longer than
  // what is still owed.
  while (mOutcome.mBlocks == 0 || mEmitted < mTaken) {
    size_t frames = block;
    if (mOutcome.mBlocks > 0) {
      const uint64_t owed = mTaken + mLatency - mRendered;
      frames = static_cast<size_t>(std::min<uint64_t>(block, owed));
    }
    std::fill(mMainBlock.begin() + long(mGathered), mMainBlock.end(), 0.0f);
    std::fill(mSideBlock.begin() + long(mGathered), mSideBlock.end(), 0.0f);
    mGathered = 0;
    RenderBlock(mMainBlock.data(), mSideBlock.data(), frames, sink);
  }
  if (mTransport) {
    mTransport->mPlayState = 0;
    mTransport->mRestPosition = static_cast<int64_t>(mRendered);
  }
  return mOutcome;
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
