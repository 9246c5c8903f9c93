/*
 * Checks that a material takes its shader name and colours from JSON and throws on other input,
 * and that ParseHtmlColor turns hex texts into colours.
 */
#include <gtest/gtest.h>

#include "engine/Material.h"
#include "support/ErrorOf.h"

TEST(Material, ReadsShaderAndColoursAndRefusesOtherValues) {
    engine::Material m;
    m.Internal_Read(R"({"shader": "Custom/Outline", "colors": {"_OutlineColor": [1, 0.5, 0, 1]}})");
    EXPECT_EQ(m.shaderName(), "Custom/Outline");
    EXPECT_TRUE(m.HasProperty("_OutlineColor"));
    EXPECT_EQ(m.GetColor("_OutlineColor"), (engine::Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(m.GetColor("_Color"), engine::Color::clear());

    // Refused are an unknown key, a colour that is not four numbers, wrong types, and values past
    // the float range of about 3.4e38, such as -3.5e38.
    for (const char* bad : {R"({"shade": "x"})", R"({"colors": {"_C": [1, 1, 1]}})", R"({"colors": {"_C": "red"}})",
                            R"({"shader": 3})", "[1]", "not json",
                            R"({"colors": {"_C": [1e300, 1, 1, 1]}})", R"({"colors": {"_C": [0, 0, -3.5e38, 1]}})"}) {
        engine::Material other;
        EXPECT_THROW(other.Internal_Read(bad), std::runtime_error) << bad;
    }
}

TEST(Material, ParsesHtmlColoursInHexOnly) {
    const struct {
        const char* text;
        bool ok;
        engine::Color color;
    } cases[] = {{"#FF0000", true, {1, 0, 0, 1}},        {"#00ff0080", true, {0, 1, 0, 128 / 255.f}},
                 {"#000000", true, {0, 0, 0, 1}},        {"FF0000", false, {}},
                 {"#FF00", false, {}},                   {"#GG0000", false, {}},
                 {"red", false, {}},                     {"", false, {}}};
    for (const auto& c : cases) {
        // The 9s show that a refused text leaves out as it was. An accepted text without alpha
        // gets 1, and a hex alpha of 80 gives 128 / 255.
        engine::Color out{9, 9, 9, 9};
        EXPECT_EQ(engine::ParseHtmlColor(c.text, out), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(out, c.color) << c.text;
        else EXPECT_EQ(out, (engine::Color{9, 9, 9, 9})) << c.text;
    }
}
