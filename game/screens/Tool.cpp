#include "game/screens/Tool.h"

#include <cstdio>

std::string Tool::GetCountDown(int32_t span) {
    if (span < 0) return std::string();
    const int32_t hours = span / 3600;
    const int32_t minutes = (span % 3600) / 60;
    const int32_t seconds = span % 60;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>(hours), static_cast<int>(minutes),
                  static_cast<int>(seconds));
    return buffer;
}
