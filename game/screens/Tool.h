#pragma once
// Formatting helpers of the game screens. Stateless; any thread.

#include <cstdint>
#include <string>

class Tool {
public:
    // "hh:mm:ss" for a count of seconds, each part at least two digits; hours
    // are not capped (360000 gives "100:00:00"). A negative span gives "".
    static std::string GetCountDown(int32_t span);
};
