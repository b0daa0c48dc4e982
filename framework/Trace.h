#pragma once

#include <ctime>

/**
 * The framework's trace sink: every trace point names its function, its source line and a
 * printf-style message. It records nothing; the arguments are still evaluated at every call.
 */
void EmitTrace(const char* function, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

/** Size of a trace time stamp buffer, terminator included. */
constexpr int kTraceTimestampSize = 32;

/**
 * The current local time as "YYYYMMDD HH:MM +HHMM" (the offset from UTC). Returns one static
 * buffer that every call overwrites. [the constructing thread, under the plug-in factory's mutex]
 */
const char* FormatTraceTimestamp();

/**
 * The time stamp of calendar time t in the process's time zone, into out (kTraceTimestampSize
 * bytes).
 */
void FormatTraceTimestampAt(std::time_t t, char* out);

/**
 * Minutes local time is ahead of UTC, from the two broken-down times of one instant; the day of
 * the year tells across midnight and across the turn of a year which side is ahead.
 */
int UtcOffsetMinutes(const std::tm& local, const std::tm& utc);
