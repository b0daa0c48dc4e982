/*
 * Draws a single status line with a carriage return and the escape that clears to the line's end.
 * The constructor decides once whether to show it, Update redraws it at limited intervals, and
 * Finish clears it only if something was drawn.
 */
#include "RideProgress.h"

RideProgress::RideProgress(std::FILE* terminal, bool enabled, int64_t totalFrames, int rate)
    : mTerminal(terminal),
      mShown(enabled && rate > 0 && (totalFrames < 0 || double(totalFrames) / rate > kMinSeconds)),
      mTotal(totalFrames),
      mRate(rate),
      mStart(Clock::now()),
      mLast(mStart) {}

void RideProgress::Update(int64_t framesDone) {
  if (!mShown) return;
  const Clock::time_point now = Clock::now();
  // The first call draws at once, since nothing is drawn yet; later calls inside the interval
  // return without touching the terminal.
  if (mDrawn && std::chrono::duration<double>(now - mLast).count() < kInterval) return;
  mLast = now;
  mDrawn = true;
  const double elapsed = std::chrono::duration<double>(now - mStart).count();
  const double audio = double(framesDone) / mRate;
  // 75.3 seconds split into 1 and 15.3, printed as "1:15.3".
  const auto minutes = static_cast<int>(elapsed / 60.0);
  const double seconds = elapsed - 60.0 * minutes;
  char speed[32] = "";
  if (elapsed > 0.0) std::snprintf(speed, sizeof speed, "  %.0fx realtime", audio / elapsed);
  if (mTotal > 0) {
    std::fprintf(mTerminal, "\r  %3d %%  %d:%04.1f elapsed%s\033[K",
                 static_cast<int>(100.0 * double(framesDone) / double(mTotal)), minutes, seconds,
                 speed);
  } else {
    std::fprintf(mTerminal, "\r  %.0f s of audio  %d:%04.1f elapsed%s\033[K", audio, minutes,
                 seconds, speed);
  }
  std::fflush(mTerminal);
}

void RideProgress::Finish() {
  if (!mDrawn) return;
  std::fputs("\r\033[K", mTerminal);
  std::fflush(mTerminal);
  mDrawn = false;
}
