#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "Carbon.h"
#include "MalvorenHost.h"

/**
 * The plug-in driven only as a host drives it: blocks through the library's render callback
 * (main input, the side chain while the host reports a source), parameters through host
 * controls, state through the settings chunk.
 */
class HostDriver {
 public:
  explicit HostDriver(int rate) { host.Initialize(rate); }

  IPlugProcessRTAS& Process() { return *host.process; }
  Malvoren& Plug() { return *host.plug; }

  /** One block; out receives frames samples. False when the library reports a failed render. */
  bool Render(const float* main, const float* side, float* out, int frames) {
    mMain.assign(main, main + frames);
    mSide.assign(side, side + frames);
    float* mains[1] = {mMain.data()};
    float* outs[1] = {out};
    return host.process->Render(mains, mSide.data(), outs, frames) == kRtasNoErr;
  }

  void ConnectSideChain(bool connected) { host.process->SetSideChainConnected(connected); }
  void HostSet(int param, double value) { host.HostSet(param, value); }

  int32_t Latency() {
    int32_t latency = -1;
    host.process->GetLatencySamples(&latency);
    return latency;
  }

  std::vector<uint8_t> Save() { return host.process->HostSaveChunk(MalvorenHost::kChunkId); }
  RtasStatus Restore(std::vector<uint8_t> record) {
    return host.process->SetStateChunk(MalvorenHost::kChunkId,
                                       reinterpret_cast<SFicPlugInChunk*>(record.data()));
  }

  MalvorenHost host;

 private:
  std::vector<float> mMain;
  std::vector<float> mSide;
};

/** A host window and the editor in it, opened and closed through the view calls a host makes. */
class HostWindow {
 public:
  explicit HostWindow(IPlugProcessRTAS& process) : mProcess(process) {
    HostRect rect;
    process.GetEditorRect(&rect);
    carbon::WindowSpec spec;
    spec.composited = true;
    mWindow = carbon::NewWindow(spec);
  }
  ~HostWindow() {
    Close();
    DisposeWindow(mWindow);
  }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  /** True once the editor is in the window (at once when it already was). */
  bool Open() {
    if (mOpen) return true;
    if (!mProcess.HostCreateView()) return false;
    mProcess.AttachWindowPort(GetWindowPort(mWindow));
    mOpen = true;
    return true;
  }
  void Close() {
    if (!mOpen) return;
    mProcess.AttachWindowPort(nullptr);
    mProcess.HostDeleteView();
    mOpen = false;
  }
  bool IsOpen() const { return mOpen; }
  /** Views the editor has left in the window. */
  size_t Panes() const { return mWindow->root ? mWindow->root->subviews.size() : 0; }

 private:
  IPlugProcessRTAS& mProcess;
  WindowRef mWindow = nullptr;
  bool mOpen = false;
};

/** The signals the grid rides, on main and side alike. */
enum class GridSignal { kNoise, kSilence, kQuietNoise };

/** frames samples of signal: white noise at 0.5 peak, silence, or noise at 1/1000 of that. */
inline std::vector<float> MakeSignal(GridSignal signal, size_t frames, std::mt19937& random) {
  std::vector<float> x(frames, 0.0f);
  if (signal == GridSignal::kSilence) return x;
  const float peak = signal == GridSignal::kNoise ? 0.5f : 0.0005f;
  std::uniform_real_distribution<float> noise(-peak, peak);
  for (float& sample : x) sample = noise(random);
  return x;
}
