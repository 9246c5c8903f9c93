/*
 * Checks two text formatters of Tool against tables: a span of seconds as a clock text, and a
 * number shortened with a unit letter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/screens/Tool.h"

TEST(Tool, GetCountDownFormatsHoursMinutesSeconds) {
    struct Case {
        int32_t span;
        const char* text;
    };
    // A negative span gives an empty text. Hours are not folded into days and may pass two digits:
    // 360000 / 3600 = 100.
    const Case cases[] = {
        {-1, ""},
        {std::numeric_limits<int32_t>::min(), ""},
        {0, "00:00:00"},
        {59, "00:00:59"},
        {60, "00:01:00"},
        {3599, "00:59:59"},
        {3600, "01:00:00"},
        {3661, "01:01:01"},
        {86399, "23:59:59"},
        {360000, "100:00:00"},
        {360000 + 3599, "100:59:59"},
        {std::numeric_limits<int32_t>::max(), "596523:14:07"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tool::GetCountDown(c.span), c.text) << "span " << c.span;
}

TEST(Tool, NumberToStringShortensLargeNumbers) {
    struct Case {
        int64_t num;
        const char* text;
    };
    // The unit is chosen before rounding, so 999999 stays in thousands and 999.999 becomes
    // 1,000.0k, not 1.0m. Negative numbers keep all their digits.
    const Case cases[] = {
        {-5000, "-5000"},
        {-1, "-1"},
        {0, "0"},
        {999, "999"},
        {1000, "1.0k"},
        {1250, "1.3k"},  // an exact tie rounds away from zero
        {1249, "1.2k"},
        {15500, "15.5k"},
        {999999, "1,000.0k"},
        {1000000, "1.0m"},
        {2500000, "2.5m"},
        {999999999, "1,000.0m"},
        {1000000000, "1.0b"},
        {123456789012, "123.5b"},
        {1000000000000, "1.0t"},
        {1234567000000000, "1,234.6t"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tool::NumberToString(c.num), c.text) << "num " << c.num;
}
