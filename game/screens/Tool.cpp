/*
 * Turns numbers into short display text: NumberToString picks the unit by size and FormatN1 writes
 * one decimal with digit groups.
 */
#include "game/screens/Tool.h"

#include <cstdio>

#include "game/StorageText.h"

namespace {

// `value` (not negative) with one decimal, rounded half away from zero on its
// exact digits, and "," between groups of three integer digits.
std::string FormatN1(double value) {
    char buffer[512];
    // A float of 1 or more has at most 23 binary places, so 40 decimals print it exactly and the
    // second decimal alone decides the rounding: 1.25 becomes 1.3.
    std::snprintf(buffer, sizeof buffer, "%.40f", value);
    std::string exact = buffer;
    const size_t dot = exact.find('.');
    std::string integer = exact.substr(0, dot);
    int tenths = exact[dot + 1] - '0';
    if (exact[dot + 2] >= '5') {
        if (++tenths == 10) {
            tenths = 0;
            int i = static_cast<int>(integer.size()) - 1;
            while (i >= 0 && integer[size_t(i)] == '9') integer[size_t(i--)] = '0';
            if (i < 0)
                integer.insert(integer.begin(), '1');
            else
                ++integer[size_t(i)];
        }
    }
    std::string grouped;
    for (size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0) grouped += ',';
        grouped += integer[i];
    }
    return grouped + "." + char('0' + tenths);
}

}  // namespace

std::string Tool::GetCountDown(int32_t span) { return storagetext::CountDown(span); }

std::string Tool::NumberToString(int64_t num) {
    // Negative numbers leave here unformatted, so FormatN1 gets none.
    if (num < 1000) return std::to_string(num);
    const float value = static_cast<float>(num);
    // The unit is chosen before rounding: 999999 is 999.999, the carry turns 999 into 1000, and
    // the result is 1,000.0k.
    if (num <= 999999) return FormatN1(value / 1e3f) + "k";
    if (num <= 999999999) return FormatN1(value / 1e6f) + "m";
    if (num <= 999999999999) return FormatN1(value / 1e9f) + "b";
    return FormatN1(value / 1e12f) + "t";
}
