#pragma once
// Formatting helpers of the game screens. Stateless; any thread.

#include <cstdint>
#include <string>

class Tool {
public:
    // "hh:mm:ss" for a count of seconds, each part at least two digits; hours
    // are not capped (360000 gives "100:00:00"). A negative span gives "".
    static std::string GetCountDown(int32_t span);

    // Plain decimal below 1000 (negatives included); else the number in
    // thousands, millions, billions or trillions with one decimal, group
    // separators and a "k", "m", "b" or "t" suffix: 999999 gives "1,000.0k",
    // 2500000 gives "2.5m". The division is in single precision; a tie
    // rounds away from zero.
    static std::string NumberToString(int64_t num);
};
