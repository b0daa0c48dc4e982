#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <memory>
#include <utility>

/**
 * The length in whole samples of a delay of ms milliseconds at rate Hz, truncated toward zero:
 * the look-ahead lines' length for a pre-delay, and so the latency that pre-delay brings. Always
 * ms / 1000 × rate: 0.001 × ms × rate lands on the next whole sample for many values (9 ms at
 * 48 kHz gives 432 instead of 431), and a latency one sample off the delay misaligns the track.
 */
inline int LookAheadSamples(double ms, double rate) { return static_cast<int>(ms / 1000 * rate); }

/**
 * A ring delay of whole samples that owns its buffer (move-only).
 *
 * A default line (no buffer, all counts 0) passes its input through. Only Allocate allocates;
 * SetLength, Fill and Process never do, so the audio thread may call them. Not thread-safe.
 * Invariants: 0 ≤ length ≤ capacity and, once a sample has been processed, position < capacity.
 * The next `length` reads take every place 0 .. length - 1 once, each before it is written;
 * after a shrink below the position, the place at the position is read once before them.
 */
struct DelayLine {
  /** A new zeroed buffer of n samples, with the delay set to n and position 0. May throw
   *  std::bad_alloc. [never on the audio thread] */
  void Allocate(int n);

  /**
   * Changes the delay to n samples, kept within 0 .. capacity. A shrink keeps the contents and
   * the position, so a position past the new length is read once and then wraps to 0. A grow
   * sets every place at or past the old length that the line reads before it writes it to fill:
   * nothing given to the line since it became that short reached them.
   */
  void SetLength(int n, double fill);

  /** Sets every place the line reads before it writes it to value, as if value had been pushed
   *  for a whole length; the position stays. */
  void Fill(double value) { FillReadsFrom(0, value); }

  int Capacity() const { return capacity; }
  int Length() const { return length; }
  int Position() const { return position; }
  /** The ring's storage, Capacity() samples (null before Allocate), to look at: whether it was
   *  kept or allocated again, and what it holds. */
  const double* Storage() const { return buffer.get(); }
  /** The same storage to set in place, which leaves length and position as they are. */
  double* Storage() { return buffer.get(); }

  /** Whether the next `count` calls of Process on this line and on other return the same
   *  samples, bit for bit, when both are given the same inputs: the same length and position,
   *  and the same bits at every place read before it is written again. */
  bool NextReadsEqual(const DelayLine& other, int count) const;

  /** Pushes x and returns the sample pushed `length` calls ago. */
  double Process(double x) {
    if (length == 0) {
      return x;
    }
    const double y = buffer[position];
    buffer[position] = x;
    // At or past, not only at: after a shrink the position can lie beyond the new length.
    position = position + 1 >= length ? 0 : position + 1;
    return y;
  }

  /** Process on in[0..n) in order, the results to out[0..n): the same reads and writes, a run of
   *  ring places at a time. out is in or lies apart from it; neither is the buffer. */
  void ProcessBlock(const double* in, double* out, int n) {
    if (length == 0) {
      if (out != in) std::copy_n(in, n, out);
      return;
    }
    int k = 0;
    while (k < n) {
      // A position past the length (after a shrink) is a run of one, which then wraps to 0.
      const int run = position >= length ? 1 : std::min(n - k, length - position);
      double* const ring = buffer.get() + position;
      if (out == in) {
        SwapRun(ring, out + k, run);
      } else {
        std::copy_n(ring, run, out + k);
        std::copy_n(in + k, run, ring);
      }
      k += run;
      position = position + run >= length ? 0 : position + run;
    }
  }

 private:
  // The places from index first on that the line reads before it writes them.
  void FillReadsFrom(int first, double value);

  std::unique_ptr<double[]> buffer;  // capacity samples
  int capacity = 0;
  int length = 0;    // current delay in samples; 0 passes through
  int position = 0;  // ring index of the next read and write

  // std::swap_ranges two samples at a time: the ring and the block never overlap.
  static void SwapRun(double* ring, double* io, int n) {
    int i = 0;
    for (; i + 2 <= n; i += 2) {
      const __m128d held = _mm_loadu_pd(ring + i);
      _mm_storeu_pd(ring + i, _mm_loadu_pd(io + i));
      _mm_storeu_pd(io + i, held);
    }
    if (i < n) std::swap(ring[i], io[i]);
  }
};
