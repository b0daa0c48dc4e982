#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

/**
 * The progress of a ride on a terminal: one line, rewritten in place, with the share done, the
 * time taken and the speed against real time; erased when the ride ends. Shown only when enabled
 * (standard error is a terminal and the user did not ask for quiet) and the programme is longer
 * than kMinSeconds or of unknown length. [main thread]
 */
class RideProgress {
 public:
  static constexpr double kMinSeconds = 5.0;
  /** Seconds between two rewrites of the line. */
  static constexpr double kInterval = 0.1;

  /** totalFrames < 0: the length is not known. */
  RideProgress(std::FILE* terminal, bool enabled, int64_t totalFrames, int rate);
  /** framesDone: the programme's frames ridden so far. */
  void Update(int64_t framesDone);
  /** Erases the line. */
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;

  std::FILE* mTerminal;
  bool mShown;
  int64_t mTotal;
  int mRate;
  Clock::time_point mStart;
  Clock::time_point mLast;
  bool mDrawn = false;
};
