#include "game/screens/Tool.h"

#include <cstdio>
#include <string>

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

std::string Tool::NumberToString(int64_t num) {
    if (num < 1000) return std::to_string(num);
    float value = static_cast<float>(num);
    const char* suffix = "t";
    if (num <= 999999) {
        value /= 1e3f, suffix = "k";
    } else if (num <= 999999999) {
        value /= 1e6f, suffix = "m";
    } else if (num <= 999999999999) {
        value /= 1e9f, suffix = "b";
    } else {
        value /= 1e12f;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
    std::string digits(buffer);
    const size_t point = digits.find('.');
    std::string grouped;
    for (size_t i = 0; i < point; ++i) {
        if (i > 0 && (point - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped + digits.substr(point) + suffix;
}
