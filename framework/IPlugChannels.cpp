// Channels, buffer binding, rendering and the latency delay of IPlugBase.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "IPlugBase.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The host's floats as the plug-in's doubles (every float is a double exactly), four at a time
// where the processor can.
void WidenSamples(const float* source, double* target, int frames) {
  int s = 0;
#if defined(__SSE2__)
  for (; s + 4 <= frames; s += 4) {
    const __m128 four = _mm_loadu_ps(source + s);
    _mm_storeu_pd(target + s, _mm_cvtps_pd(four));
    _mm_storeu_pd(target + s + 2, _mm_cvtps_pd(_mm_movehl_ps(four, four)));
  }
#endif
  for (; s < frames; ++s) target[s] = source[s];
}

// A finite double beyond the float range has no float value (the conversion is undefined, and in
// practice infinite): a loud input ridden up would reach the host as infinity, so it is limited to
// the largest float of its sign. An infinity or a NaN the plug-in wrote passes as it is.
float NarrowSample(double x) {
  if (std::isfinite(x))
    x = std::clamp(x, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX));
  return static_cast<float>(x);
}

#if defined(__SSE2__)
// NarrowSample's limit on two doubles without a branch, chosen by masks; no comparison holds for
// a NaN, so a NaN passes as an infinity does.
__m128d LimitToFloatRange(__m128d x) {
  const __m128d sign = _mm_set1_pd(-0.0);
  const __m128d largest = _mm_set1_pd(static_cast<double>(FLT_MAX));
  const __m128d infinity = _mm_set1_pd(std::numeric_limits<double>::infinity());
  const __m128d magnitude = _mm_andnot_pd(sign, x);
  const __m128d tooLarge =
      _mm_and_pd(_mm_cmpgt_pd(magnitude, largest), _mm_cmplt_pd(magnitude, infinity));
  const __m128d limit = _mm_or_pd(_mm_and_pd(x, sign), largest);
  return _mm_or_pd(_mm_andnot_pd(tooLarge, x), _mm_and_pd(tooLarge, limit));
}
#endif

// NarrowSample over a block, four at a time where the processor can: the same limit and the
// same rounding (the conversion rounds as a single one does), so the same bits.
void NarrowSamples(const double* source, float* target, int frames) {
  int s = 0;
#if defined(__SSE2__)
  for (; s + 4 <= frames; s += 4) {
    const __m128 low = _mm_cvtpd_ps(LimitToFloatRange(_mm_loadu_pd(source + s)));
    const __m128 high = _mm_cvtpd_ps(LimitToFloatRange(_mm_loadu_pd(source + s + 2)));
    _mm_storeu_ps(target + s, _mm_movelh_ps(low, high));
  }
#endif
  for (; s < frames; ++s) target[s] = NarrowSample(source[s]);
}

// Copies input j to output j where there is one, zeroes the outputs beyond the inputs.
void CopyThrough(double** inputs, int numInputs, double** outputs, int numOutputs, int frames) {
  if (frames <= 0) return;
  for (int j = 0; j < numOutputs; ++j) {
    if (j < numInputs) {
      if (outputs[j] != inputs[j])
        std::memmove(outputs[j], inputs[j], static_cast<size_t>(frames) * sizeof(double));
    } else {
      std::memset(outputs[j], 0, static_cast<size_t>(frames) * sizeof(double));
    }
  }
}

// The channels from first up to, not including, min(first + count, total), computed without
// overflow.
int RangeEnd(int first, int count, int total) {
  const long long end = static_cast<long long>(first) + count;
  return static_cast<int>(std::min<long long>(end, total));
}

// Inputs and outputs connect and keep their scratch buffers alike; these serve both lists.

template <class Channel>
void ConnectRange(const WDL_PtrList<Channel>& channels, int first, int count, bool connected) {
  if (first < 0) return;
  for (int i = first, end = RangeEnd(first, count, channels.GetSize()); i < end; ++i) {
    Channel* channel = channels.Get(i);
    channel->mConnected = connected;
    if (!connected) *channel->mDataSlot = channel->mScratch.Get();
  }
}

// False at the first scratch buffer that cannot grow; the later ones keep their size.
template <class Channel>
bool ResizeScratch(const WDL_PtrList<Channel>& channels, int frames) {
  for (int i = 0; i < channels.GetSize(); ++i) {
    if (!channels.Get(i)->mScratch.Resize(frames)) return false;
  }
  return true;
}

template <class Channel>
void ZeroScratch(const WDL_PtrList<Channel>& channels) {
  for (int i = 0; i < channels.GetSize(); ++i) channels.Get(i)->mScratch.Zero();
}

template <class Channel>
void PointAtScratch(const WDL_PtrList<Channel>& channels) {
  for (int i = 0; i < channels.GetSize(); ++i) {
    Channel* channel = channels.Get(i);
    *channel->mDataSlot = channel->mScratch.Get();
  }
}

}  // namespace

void IPlugBase::CreateChannels(const char* channelIOText) {
  int maxInputs = 0;
  int maxOutputs = 0;
  for (const char* item = channelIOText; item;) {
    auto* spec = new ChannelIOSpec;
    // An integer that cannot be read counts as 0.
    std::sscanf(item, "%d-%d", &spec->mNumInputs, &spec->mNumOutputs);
    mChannelIOSpecs.Add(spec);
    maxInputs = std::max(maxInputs, spec->mNumInputs);
    maxOutputs = std::max(maxOutputs, spec->mNumOutputs);
    item = std::strchr(item, ' ');
    if (item) ++item;
  }

  // Sized once here and never again: the channels keep pointers into these tables.
  mInputSamplePtrs.Resize(maxInputs);
  mInputSamplePtrs.Zero();
  mOutputSamplePtrs.Resize(maxOutputs);
  mOutputSamplePtrs.Zero();
  for (int i = 0; i < mInputSamplePtrs.GetSize(); ++i) {
    auto* input = new InputChannel;
    input->mDataSlot = mInputSamplePtrs.Get() + i;
    mInputs.Add(input);
  }
  for (int i = 0; i < mOutputSamplePtrs.GetSize(); ++i) {
    auto* output = new OutputChannel;
    output->mDataSlot = mOutputSamplePtrs.Get() + i;
    mOutputs.Add(output);
  }
}

void IPlugBase::ConnectInputChannels(int first, int count, bool connected) {
  ConnectRange(mInputs, first, count, connected);
}

void IPlugBase::ConnectOutputChannels(int first, int count, bool connected) {
  ConnectRange(mOutputs, first, count, connected);
}

bool IPlugBase::IsInputConnected(int i) const {
  const InputChannel* input = mInputs.Get(i);
  return input && input->mConnected;
}

bool IPlugBase::IsOutputConnected(int i) const {
  const OutputChannel* output = mOutputs.Get(i);
  return output && output->mConnected;
}

void IPlugBase::BindFloatInputs(int first, int count, float** hostInputs, int frames) {
  if (first < 0) return;
  // The scratch holds mMaxBlockSize frames; the rest of a longer block is converted as it is
  // rendered.
  const int converted = std::clamp(frames, 0, mMaxBlockSize);
  float** cursor = hostInputs;
  for (int i = first, end = RangeEnd(first, count, NInChannels()); i < end; ++i) {
    InputChannel* input = mInputs.Get(i);
    double* scratch = input->mScratch.Get();
    *input->mDataSlot = scratch;
    if (!input->mConnected) {
      input->mHostFloatData = nullptr;
      continue;
    }
    const float* source = *cursor++;
    input->mHostFloatData = source;
    WidenSamples(source, scratch, converted);
  }
}

void IPlugBase::BindFloatOutputs(int first, int count, float** hostOutputs) {
  if (first < 0) return;
  float** cursor = hostOutputs;
  for (int i = first, end = RangeEnd(first, count, NOutChannels()); i < end; ++i) {
    OutputChannel* output = mOutputs.Get(i);
    *output->mDataSlot = output->mScratch.Get();
    if (output->mConnected) output->mHostFloatData = *cursor++;
  }
}

void IPlugBase::RenderProcessed(int frames) {
  // The sample pointers lead to scratch buffers of mMaxBlockSize frames.
  frames = std::clamp(frames, 0, mMaxBlockSize);
  if (mLatencySamples != 0 && mLatencyDelay && mLatencyDelay->mBuffer.GetSize() > 0 && frames > 0) {
    // Keep the delay holding the most recent input, ready for a bypass.
    mLatencyDelay->Run(mInputSamplePtrs.Get(), nullptr, frames);
  }
  HandleAudioBlock(mInputSamplePtrs.Get(), mOutputSamplePtrs.Get(), frames);
  mBypassedSinceLastBlock = false;
}

void IPlugBase::RenderBypassed(int frames) {
  frames = std::clamp(frames, 0, mMaxBlockSize);
  if (frames > 0) mBypassedSinceLastBlock = true;
  // A delay that could not be sized is empty: the bypass then copies straight through.
  if (mLatencySamples != 0 && mLatencyDelay && mLatencyDelay->mBuffer.GetSize() > 0) {
    mLatencyDelay->Run(mInputSamplePtrs.Get(), mOutputSamplePtrs.Get(), frames);
  } else {
    CopyThrough(mInputSamplePtrs.Get(), NInChannels(), mOutputSamplePtrs.Get(), NOutChannels(),
                frames);
  }
}

void IPlugBase::HandleAudioBlock(double** inputs, double** outputs, int frames) {
  CopyThrough(inputs, NInChannels(), outputs, NOutChannels(), frames);
}

void IPlugBase::ConvertInputs(int offset, int frames) {
  for (int i = 0; i < NInChannels(); ++i) {
    InputChannel* input = mInputs.Get(i);
    if (!input->mConnected || !input->mHostFloatData) continue;
    double* scratch = input->mScratch.Get();
    WidenSamples(input->mHostFloatData + offset, scratch, frames);
  }
}

void IPlugBase::ConvertOutputs(int offset, int frames) {
  for (int j = 0; j < NOutChannels(); ++j) {
    OutputChannel* output = mOutputs.Get(j);
    if (!output->mConnected || !output->mHostFloatData) continue;
    NarrowSamples(*output->mDataSlot, output->mHostFloatData + offset, frames);
  }
}

void IPlugBase::ZeroHostOutputs(int frames) {
  for (int j = 0; j < NOutChannels(); ++j) {
    OutputChannel* output = mOutputs.Get(j);
    if (output->mConnected && output->mHostFloatData) {
      std::memset(output->mHostFloatData, 0, static_cast<size_t>(frames) * sizeof(float));
    }
  }
}

void IPlugBase::RenderBoundToFloat(int frames, bool processed) {
  if (frames > 0 && mMaxBlockSize <= 0) {
    // No scratch space to render into: the host hears silence rather than stale samples.
    ZeroHostOutputs(frames);
  } else if (frames <= 0) {
    processed ? RenderProcessed(0) : RenderBypassed(0);
  } else {
    // A host block longer than the scratch buffers is rendered in parts; the first part's
    // inputs were converted by BindFloatInputs.
    for (int offset = 0; offset < frames;) {
      const int part = std::min(frames - offset, mMaxBlockSize);
      if (offset > 0) ConvertInputs(offset, part);
      processed ? RenderProcessed(part) : RenderBypassed(part);
      ConvertOutputs(offset, part);
      offset += part;
    }
  }
  // The host's input buffers are valid for this block only.
  for (int i = 0; i < NInChannels(); ++i) mInputs.Get(i)->mHostFloatData = nullptr;
}

void IPlugBase::RenderProcessedToFloat(int frames) { RenderBoundToFloat(frames, true); }

void IPlugBase::RenderBypassedToFloat(int frames) { RenderBoundToFloat(frames, false); }

void IPlugBase::SetMaxBlockSize(int frames) {
  if (frames < 0) frames = 0;
  if (frames == mMaxBlockSize) return;
  if (!ResizeScratch(mInputs, frames) || !ResizeScratch(mOutputs, frames)) {
    // Back to the old size, which the storage still holds.
    frames = mMaxBlockSize;
    ResizeScratch(mInputs, frames);
    ResizeScratch(mOutputs, frames);
  }
  mMaxBlockSize = frames;
  ClearScratchBuffers();
  // Growing may have moved the buffers: point every channel at its own again, connected or not.
  PointAtScratch(mInputs);
  PointAtScratch(mOutputs);
}

void IPlugBase::ClearScratchBuffers() {
  ZeroScratch(mInputs);
  ZeroScratch(mOutputs);
}

void IPlugBase::SetLatencySamples(int samples) {
  if (samples < 0) samples = 0;
  mLatencySamples = samples;
  if (mLatencyDelay) mLatencyDelay->Reset(samples);
}
