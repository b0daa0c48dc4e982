#pragma once

#include "LICE_Pixel.h"

/**
 * A bitmap of 32-bit pixels: rows top first, each `getRowSpan` pixels apart (the span may exceed
 * the width). Deleted through its virtual destructor.
 */
class LICE_IBitmap {
 public:
  virtual ~LICE_IBitmap() = default;
  /** The first pixel of the top row; null for a bitmap of no pixels. */
  virtual LICE_pixel* getBits() = 0;
  virtual int getWidth() = 0;
  virtual int getHeight() = 0;
  /** Pixels from the start of one row to the start of the next. */
  virtual int getRowSpan() = 0;
  /**
   * New size, the pixels cleared to 0 (transparent black). False, leaving a bitmap of 0 by 0,
   * when the size is negative or the memory cannot be had.
   */
  virtual bool resize(int width, int height) = 0;
};

/** A bitmap in plain memory, rows exactly as wide as the bitmap; what the PNG loader fills. */
class LICE_MemBitmap : public LICE_IBitmap {
 public:
  /** A bitmap that could not get its memory is 0 by 0. */
  explicit LICE_MemBitmap(int width = 0, int height = 0);
  ~LICE_MemBitmap() override;
  LICE_MemBitmap(const LICE_MemBitmap&) = delete;
  LICE_MemBitmap& operator=(const LICE_MemBitmap&) = delete;

  LICE_pixel* getBits() override { return mBits; }
  int getWidth() override { return mWidth; }
  int getHeight() override { return mHeight; }
  int getRowSpan() override { return mRowSpan; }
  bool resize(int width, int height) override;

  /** Bitmaps larger than this in pixels are refused, so a bad size cannot exhaust memory. */
  static constexpr long long kMaxPixels = 64LL * 1024 * 1024;

 protected:
  /** spanAlign: the row span is the width rounded up to a multiple of it (pixels, at least 1). */
  LICE_MemBitmap(int width, int height, int spanAlign);

 private:
  LICE_pixel* mBits = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  int mRowSpan = 0;
  int mSpanAlign = 1;
};

/**
 * The editor's drawing bitmap, the one the system presents. Its rows are padded to a multiple of
 * `kSpanAlign` pixels, as a system bitmap's rows are, so code that copies it must honour the span.
 */
class LICE_SysBitmap : public LICE_MemBitmap {
 public:
  static constexpr int kSpanAlign = 8;
  explicit LICE_SysBitmap(int width = 0, int height = 0)
      : LICE_MemBitmap(width, height, kSpanAlign) {}
};
