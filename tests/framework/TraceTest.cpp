#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Trace.h"

namespace {

std::tm At(int yday, int hour, int minute) {
  std::tm t{};
  t.tm_yday = yday;
  t.tm_hour = hour;
  t.tm_min = minute;
  return t;
}

TEST(TraceTimestamp, OffsetAcrossDaysAndYears) {
  const struct {
    std::tm local;
    std::tm utc;
    int offset;
  } cases[] = {
      {At(18, 14, 5), At(18, 13, 5), 60},
      {At(19, 0, 30), At(18, 23, 30), 60},   // local already on the next day
      {At(18, 23, 30), At(19, 2, 0), -150},  // local still on the previous day
      {At(364, 23, 0), At(0, 2, 0), -180},   // 31 December locally, 1 January in UTC
      {At(0, 1, 0), At(364, 22, 0), 180},    // 1 January locally, 31 December in UTC
      {At(365, 22, 0), At(0, 1, 30), -210},  // the same in a leap year
  };
  for (const auto& c : cases) EXPECT_EQ(UtcOffsetMinutes(c.local, c.utc), c.offset);
}

// Runs a body with the process's time zone set, restoring it afterwards.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    mHadOld = old != nullptr;
    if (old) mOld = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (mHadOld) {
      setenv("TZ", mOld.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool mHadOld = false;
  std::string mOld;
};

// 19 January 2021, 13:05 UTC.
constexpr std::time_t kInstant = 1611061500;

TEST(TraceTimestamp, FormatsLocalTimeAndOffset) {
  const struct {
    const char* zone;
    std::time_t t;
    const char* text;
  } cases[] = {
      {"CET-1", kInstant, "20210119 14:05 +0100"},
      {"NST3:30", kInstant, "20210119 09:35 -0330"},
      {"UTC0", kInstant, "20210119 13:05 +0000"},
      // 1 January 2021, 02:00 UTC is still 31 December three hours west.
      {"BRT3", 1609466400, "20201231 23:00 -0300"},
  };
  for (const auto& c : cases) {
    TimeZone zone(c.zone);
    char text[kTraceTimestampSize];
    FormatTraceTimestampAt(c.t, text);
    EXPECT_STREQ(text, c.text) << c.zone;
  }
  const char* first = FormatTraceTimestamp();
  EXPECT_EQ(std::string(first).size(), 20u);
  EXPECT_EQ(FormatTraceTimestamp(), first);  // one buffer, overwritten by every call
}

}  // namespace
