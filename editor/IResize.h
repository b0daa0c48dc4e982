#pragma once

/**
 * Resize data every control carries. No editor operation reads it; it only keeps
 * `SetResizeFactors` first in every control's virtual table.
 */
class IResize {
 public:
  struct IRECTResize {
    int IRECTp[4][2] = {};
    int IRECTp1[4][2] = {};
    int mode = 0;
  };

  virtual void SetResizeFactors(double factorX, double factorY) {
    mResizeFactorX = factorX;
    mResizeFactorY = factorY;
  }

 protected:
  IResize() = default;
  ~IResize() = default;

  int mResizeBaseX = 100;
  int mResizeBaseY = 100;
  double mResizeFactorX = 1.0;
  double mResizeFactorY = 1.0;
  IRECTResize mResizeRect;
  bool mResizeEnabled = false;
};
