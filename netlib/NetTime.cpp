/*
 * Converts the system clock to local ticks and ticks to text. NowTicks adds the epoch offset and
 * the time zone; Format goes back through a day count and CivilFromDays.
 */
#include "netlib/NetTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace SimpleNetCore {

namespace {
// Ticks from 0001-01-01 to 1970-01-01: 719162 days of 864,000,000,000 ticks.
constexpr int64_t kUnixEpochTicks = 621355968000000000LL;

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    // Moves day 0 to 0000-03-01, so years start in March and the leap day falls last.
    z += 719468;
    // 400 years have 146097 days; the adjustment makes division round down for negative days.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month 0 is March. Day 0 of 1970 gives year 1969, doy 306 and mp 10, which the last two lines
    // turn into January 1970.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}
}  // namespace

int64_t NetTime::NowTicks() {
    auto now = std::chrono::system_clock::now();
    int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is in seconds east of UTC, so the result jumps when daylight saving changes.
    return kUnixEpochTicks + ns / 100 + int64_t(local.tm_gmtoff) * TicksPerSecond;
}

std::string NetTime::Format(int64_t ticks) {
    // Expects non-negative ticks, as / and % round toward zero; fractions of a second are dropped.
    int64_t secs = ticks / TicksPerSecond;
    int64_t days = secs / 86400 - 719162;  // days from 1970-01-01
    int64_t rem = secs % 86400;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                  static_cast<long long>(rem / 3600), static_cast<long long>(rem / 60 % 60),
                  static_cast<long long>(rem % 60));
    return buf;
}

int NetTime::NowSecond() { return int(NowTicks() / TicksPerSecond % 60); }
// 12,345,678 ticks are 1234 ms, giving 234.
int NetTime::NowMillisecond() { return int(NowTicks() / TicksPerMillisecond % 1000); }

}  // namespace SimpleNetCore
