#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/screens/Tool.h"

TEST(Tool, GetCountDownFormatsHoursMinutesSeconds) {
    struct Case {
        int32_t span;
        const char* text;
    };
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
