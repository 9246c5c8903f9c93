/*
 * Pins down how JSON text becomes a tree of JsonValue and how a tree is written back. Accepted
 * input goes through Json::Parse and the tree is inspected; refused input goes through ErrorOf,
 * which turns the exception into a text to search. The writing tests compare exact strings, so a
 * change in number form or escaping shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Json.h"

using engine::Json;
using engine::JsonParseError;
using engine::JsonValue;

namespace {

std::string ErrorOf(std::string_view text, bool lenient = false) {
    try {
        Json::Parse(text, lenient);
    } catch (const JsonParseError& e) {
        return e.what();
    }
    // No expected error contains this text, so input that wrongly parses fails the search and the
    // message shows why.
    return "(parsed)";
}

}  // namespace

TEST(Json, ReadsNumbersAsIntegersOrDoubles) {
    EXPECT_EQ(Json::Parse("12").kind(), JsonValue::Kind::Int);
    EXPECT_EQ(Json::Parse("-9223372036854775808").AsInt(), INT64_MIN);
    // This is the largest unsigned 64-bit value and still an integer; the next one up becomes a
    // Double rather than an error.
    EXPECT_EQ(Json::Parse("18446744073709551615").AsUInt(), UINT64_MAX);
    EXPECT_EQ(Json::Parse("18446744073709551616").kind(), JsonValue::Kind::Double);
    EXPECT_EQ(Json::Parse("1.0").kind(), JsonValue::Kind::Double);
    EXPECT_EQ(Json::Parse("1e2").AsDouble(), 100.0);
    EXPECT_EQ(Json::Parse("1E-2").AsDouble(), 0.01);
}

TEST(Json, ObjectsKeepDocumentOrderAndTheLastOfARepeatedKey) {
    JsonValue v = Json::Parse(R"( {"b":1, "a":[true,false,null], "b":2} )");
    ASSERT_EQ(v.AsObject().size(), 2u);
    EXPECT_EQ(v.AsObject()[0].key, "b");
    // The repeated b keeps its first place but takes the last value.
    EXPECT_EQ(v.AsObject()[0].value.AsInt(), 2);
    EXPECT_TRUE(v.Find("a")->AsArray()[2].IsNull());
}

TEST(Json, LargeObjectsKeepTheLastOfARepeatedKey) {
    std::string text = "{";
    for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // The repeats also use up the comma the loop leaves at the end. They change values in place,
    // so 103 members give 100 entries and k99 stays last.
    text += "\"k5\":-5,\"k70\":-70,\"k0\":0}";
    JsonValue v = Json::Parse(text);
    ASSERT_EQ(v.AsObject().size(), 100u);
    EXPECT_EQ(v.AsObject()[5].value.AsInt(), -5);
    EXPECT_EQ(v.Find("k70")->AsInt(), -70);
    EXPECT_EQ(v.AsObject()[99].key, "k99");
}

TEST(Json, UnescapesTexts) {
    EXPECT_EQ(Json::Parse(R"("a\"\\\/\b\f\n\r\t\u00e9\u4e2d\ud83d\ude00")").AsString(),
              "a\"\\/\b\f\n\r\t\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(Json::Parse(R"("\ud83dx")").AsString(), "\xEF\xBF\xBDx");  // lone surrogate
    EXPECT_EQ(Json::Parse("\xEF\xBB\xBF[]").AsArray().size(), 0u);      // byte order mark
}

TEST(Json, MalformedTextNamesThePlace) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each expected text is only a part of the message. Columns count from 1: in the tru case two
    // blanks, the quoted a, the colon and a blank take columns 1 to 7, so the word starts at 8.
    const Case cases[] = {
        {"", "empty JSON text"},
        {"{", "line 1 column 2: unterminated object"},
        {"[1,]", "unexpected character ']'"},
        {"[1 2]", "',' or ']' was expected"},
        {"{\"a\" 1}", "':' was expected"},
        {"{\n  \"a\": tru\n}", "line 2 column 8: unexpected word 'tru'"},
        {"undefined", "unexpected word 'undefined'"},
        {"01", "unexpected text after the JSON value"},
        {"-", "a digit was expected"},
        {"1.", "a digit was expected after '.'"},
        {"\"abc", "unterminated text"},
        {"\"a\x01\"", "control character in text"},
        {R"("\q")", "bad escape"},
        {R"("\u12G4")", "bad hexadecimal digit"},
        {"1e400", "number out of range"},
        {"{} {}", "unexpected text after the JSON value"},
    };
    for (const auto& c : cases) EXPECT_NE(ErrorOf(c.text).find(c.error), std::string::npos) << c.text << " -> " << ErrorOf(c.text);
}

TEST(Json, LenientFormReadsBareWordsAsAbsent) {
    JsonValue v = Json::Parse(R"({"a":undefined,"b":[undefined,1],"c":NaN})", true);
    EXPECT_TRUE(v.Find("a")->IsNull());
    EXPECT_TRUE(v.Find("b")->AsArray()[0].IsNull());
    EXPECT_TRUE(v.Find("c")->IsNull());
    // Leniency covers bare words; a left-out element is still an error.
    EXPECT_NE(ErrorOf("[1,,2]", true).find("unexpected character ','"), std::string::npos);
}

TEST(Json, NestingIsBounded) {
    // One level past the limit must fail, and the text below, one level short of it, must pass.
    std::string deep(Json::kMaxDepth + 1, '[');
    deep += std::string(Json::kMaxDepth + 1, ']');
    EXPECT_NE(ErrorOf(deep).find("nesting deeper than"), std::string::npos);
    std::string ok(Json::kMaxDepth - 1, '[');
    ok += std::string(Json::kMaxDepth - 1, ']');
    EXPECT_NO_THROW(Json::Parse(ok));
}

TEST(Json, WritesCompactText) {
    JsonValue v(engine::JsonObject{
        {"t", JsonValue("q\"\\/\b\f\n\r\t\x01\x1f\x7f\xC3\xA9")},
        {"n", JsonValue(engine::JsonArray{JsonValue(-3), JsonValue(uint64_t(18446744073709551615u)), JsonValue(0.1),
                                          JsonValue(0.1f), JsonValue(1e21), JsonValue(true), JsonValue()})},
        {"o", JsonValue(engine::JsonObject{})}});
    EXPECT_EQ(Json::Write(v),
              "{\"t\":\"q\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\xC3\xA9\","
              "\"n\":[-3,18446744073709551615,0.1,0.1,1E+21,true,null],\"o\":{}}");
}

TEST(Json, RoundTripNumberTexts) {
    struct Case {
        double value;
        const char* text;
    };
    // Finite values use the fewest significant digits that read back the same. Size alone does not
    // choose the exponent form: 1e15 gives 1E+15, while the larger 9007199254740992 needs sixteen
    // digits and stays plain. Exponents have at least two digits, as in 1E-05.
    const Case cases[] = {
        {0.0, "0"},          {-0.0, "-0"},          {1.0, "1"},         {-60.0, "-60"},
        {0.1, "0.1"},        {1.0 / 3.0, "0.3333333333333333"},          {1e21, "1E+21"},
        {1e15, "1E+15"},     {123456789012345.0, "123456789012345"},     {9007199254740992.0, "9007199254740992"},
        {0.001, "0.001"},    {0.0001, "0.0001"},    {0.00001, "1E-05"}, {2.5e-7, "2.5E-07"},
        {1.7976931348623157e308, "1.7976931348623157E+308"},             {5e-324, "5E-324"},
        {NAN, "NaN"},        {INFINITY, "Infinity"}, {-INFINITY, "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(Json::DoubleText(c.value), c.text) << c.text;
    EXPECT_EQ(Json::FloatText(3.4028235e38f), "3.4028235E+38");
    EXPECT_EQ(Json::FloatText(1234567.0f), "1234567");
    EXPECT_EQ(Json::FloatText(0.3f), "0.3");
    EXPECT_EQ(Json::FloatText(1e-5f), "1E-05");
}

TEST(Json, NegativeZeroReadsBackAsANegativeDouble) {
    for (const JsonValue& zero : {JsonValue(-0.0), JsonValue(-0.0f)}) {
        const std::string text = Json::Write(JsonValue(engine::JsonArray{zero}));
        // The fraction is needed: -0 would read back as an integer, which has no negative zero.
        EXPECT_EQ(text, "[-0.0]");
        const JsonValue back = Json::Parse(text).AsArray().at(0);
        ASSERT_EQ(back.kind(), JsonValue::Kind::Double) << text;
        // -0.0 equals 0.0 in a comparison, so the sign bit has to be checked.
        EXPECT_TRUE(std::signbit(back.AsDouble())) << text;
    }
    EXPECT_EQ(Json::Write(JsonValue(0.0)), "0");
}
