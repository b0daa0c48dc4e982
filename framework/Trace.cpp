#include "Trace.h"

#include <cstdio>
#include <cstdlib>

void EmitTrace(const char*, int, const char*, ...) {}

int UtcOffsetMinutes(const std::tm& local, const std::tm& utc) {
  int offset = (local.tm_hour * 60 + local.tm_min) - (utc.tm_hour * 60 + utc.tm_min);
  const int dayDifference = local.tm_yday - utc.tm_yday;
  if (dayDifference == 1) {
    offset += 1440;
  } else if (dayDifference == -1) {
    offset -= 1440;
  } else if (dayDifference > 1) {
    // Local time still on 31 December while UTC is on 1 January: local is behind.
    offset -= 1440;
  } else if (dayDifference < -1) {
    offset += 1440;
  }
  return offset;
}

void FormatTraceTimestampAt(std::time_t t, char* out) {
  std::tm local{};
  std::tm utc{};
  localtime_r(&t, &local);
  gmtime_r(&t, &utc);
  size_t length = std::strftime(out, kTraceTimestampSize, "%Y%m%d %H:%M ", &local);
  if (length == 0) out[0] = '\0';
  const int offset = UtcOffsetMinutes(local, utc);
  const int magnitude = std::abs(offset);
  // Offsets from UTC stay within a day, so hours fit two digits.
  std::snprintf(out + length, kTraceTimestampSize - length, "%c%02d%02d", offset >= 0 ? '+' : '-',
                (magnitude / 60) % 100, magnitude % 60);
}

const char* FormatTraceTimestamp() {
  static char timestamp[kTraceTimestampSize];
  FormatTraceTimestampAt(std::time(nullptr), timestamp);
  return timestamp;
}
