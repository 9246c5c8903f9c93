#pragma once
// The local date-time clock in 100-nanosecond ticks counted from 0001-01-01
// 00:00:00 (local time). Any thread.

#include <cstdint>
#include <string>

namespace SimpleNetCore {

class NetTime {
public:
    static constexpr int64_t TicksPerSecond = 10000000;
    static constexpr int64_t TicksPerMillisecond = 10000;
    // Local time now.
    static int64_t NowTicks();
    // "yyyy-MM-dd HH:mm:ss".
    static std::string Format(int64_t ticks);
    // Seconds (0-59) and milliseconds (0-999) parts of the local time now.
    static int NowSecond();
    static int NowMillisecond();
};

}  // namespace SimpleNetCore
