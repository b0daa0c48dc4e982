#pragma once

#include <functional>
#include <vector>

#include "IGraphics.h"

/**
 * An editor that records what the plug-in base asks of it; onDestroy runs in its destructor.
 * It has no owner, so its tick thread calls into no plug-in.
 */
class RecordingEditor : public IGraphics {
 public:
  RecordingEditor() : IGraphics(nullptr, 16, 16, 0) {}

  struct Push {
    int paramIdx;
    double value;
    bool isNormalized;
  };

  ~RecordingEditor() override {
    if (onDestroy) onDestroy();
  }

  void CreateDrawBitmaps() override {
    ++drawBitmapCalls;
    pushesBeforeBitmaps = static_cast<int>(pushes.size());
  }

  void UpdateParamControls(int paramIdx, double value, bool isNormalized) override {
    pushes.push_back({paramIdx, value, isNormalized});
  }

  int drawBitmapCalls = 0;
  int pushesBeforeBitmaps = -1;
  std::vector<Push> pushes;
  std::function<void()> onDestroy;
};
