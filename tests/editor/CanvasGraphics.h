#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "IGraphics.h"
#include "lice.h"

/**
 * An editor without a plug-in that draws for real into its drawing bitmap; its bitmap loading is
 * scripted per id (a maker that returns a new bitmap or null) and every load is recorded.
 */
class CanvasGraphics : public IGraphics {
 public:
  explicit CanvasGraphics(int width = 200, int height = 100) : IGraphics(nullptr, width, height) {
    StopTickThread();
    CreateDrawBitmaps();
    mDrawArea = IRECT(0, 0, width, height);
  }

  LICE_IBitmap* LoadBitmapFile(int id, const char* name) override {
    loads.push_back({id, name ? name : ""});
    const auto maker = makers.find(id);
    return maker == makers.end() ? nullptr : maker->second();
  }

  LICE_pixel At(int x, int y) const { return mCanvas->getBits()[y * mCanvas->getRowSpan() + x]; }
  void Clear(LICE_pixel value) {
    for (int y = 0; y < mCanvas->getHeight(); ++y)
      for (int x = 0; x < mCanvas->getWidth(); ++x)
        mCanvas->getBits()[y * mCanvas->getRowSpan() + x] = value;
  }

  struct Load {
    int id;
    std::string name;
  };
  std::map<int, std::function<LICE_IBitmap*()>> makers;
  std::vector<Load> loads;
};
