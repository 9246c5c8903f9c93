#pragma once
// Formatting helpers of the game screens. Stateless; any thread.

#include <cstdint>
#include <string>

class Tool {
public:
    // "hh:mm:ss" for a count of seconds, each part at least two digits; hours
    // are not capped (360000 gives "100:00:00"). A negative span gives "".
    static std::string GetCountDown(int32_t span);
    // Plain below 1000 (negatives too); else one decimal with group
    // separators and k, m, b or t (the division in single precision).
    static std::string NumberToString(int64_t num);
};
