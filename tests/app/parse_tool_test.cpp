// The cell-value grammar.
#include <gtest/gtest.h>

#include "TextResources.h"
#include "app/ParseTool.h"
#include "support/LogCapture.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;

TEST(ParseTool, Numbers) {
    // Blanks around a number are accepted, but not inside it. The minimum is written as
    // -2147483647 - 1 because 2147483648 alone does not fit an int.
    const std::pair<const char*, int32_t> ints[] = {
        {"12", 12}, {"-5", -5}, {"+7", 7}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {" 3 ", 3}};
    for (auto [text, v] : ints) EXPECT_EQ(ParseTool::GetInt(text), v) << text;
    // Values one past either limit throw instead of wrapping around.
    for (const char* bad : {"abc", "", "null", "1.5", "2147483648", "-2147483649", "1 2", "--1", "0x10", "99999999999999999999"})
        EXPECT_THROW(ParseTool::GetInt(bad), std::invalid_argument) << bad;

    const std::pair<const char*, float> floats[] = {{"1.5", 1.5f}, {"-0.25", -0.25f}, {".5", 0.5f}, {"3", 3.0f},
                                                    {"1e3", 1000.0f}, {"+2.", 2.0f}};
    for (auto [text, v] : floats) EXPECT_FLOAT_EQ(ParseTool::GetFloat(text), v) << text;
    // The decimal sign is a point, so "1,5" fails; "1e99" is well formed but too large for a
    // float.
    for (const char* bad : {"abc", "", "1,5", "inf", "nan", "1.5x", "1e99"})
        EXPECT_THROW(ParseTool::GetFloat(bad), std::invalid_argument) << bad;
}

TEST(ParseTool, BooleansIgnoreLetterCase) {
    EXPECT_TRUE(ParseTool::GetBool("TRUE"));
    EXPECT_TRUE(ParseTool::GetBool("true"));
    EXPECT_FALSE(ParseTool::GetBool("False"));
    for (const char* bad : {"yes", "1", "", "truee"}) EXPECT_THROW(ParseTool::GetBool(bad), std::invalid_argument) << bad;
}

TEST(ParseTool, StringsAndNullWords) {
    // GetString takes "null" in any letter case as absent, but keeps "None" as ordinary text.
    EXPECT_EQ(ParseTool::GetString("NuLL"), std::nullopt);
    EXPECT_EQ(ParseTool::GetString(std::nullopt), std::nullopt);
    EXPECT_EQ(ParseTool::GetString("None"), "None");

    using V = std::vector<std::string>;
    // The array form matches exact spellings instead of ignoring case: these five give an empty
    // array, while "none" and "nULL" below become one-element arrays.
    for (const char* empty : {"", "null", "Null", "NULL", "None"}) EXPECT_EQ(ParseTool::String2StringArray(empty), V{});
    EXPECT_EQ(ParseTool::String2StringArray(std::nullopt), V{});
    EXPECT_EQ(ParseTool::String2StringArray("none"), V{"none"});
    EXPECT_EQ(ParseTool::String2StringArray("nULL"), V{"nULL"});
    // A closing bar adds an empty last element, so two bars give three elements.
    EXPECT_EQ(ParseTool::String2StringArray("a|b|"), (V{"a", "b", ""}));

    EXPECT_EQ(ParseTool::String2IntArray(""), std::vector<int32_t>{});
    EXPECT_EQ(ParseTool::String2IntArray("1|-2"), (std::vector<int32_t>{1, -2}));
    // The null words are not shared by all array parsers: the int form accepts "" but tries to
    // read "null" as a number and throws, while the float form takes "None" as empty.
    EXPECT_THROW(ParseTool::String2IntArray("null"), std::invalid_argument);
    EXPECT_THROW(ParseTool::String2IntArray("1|x"), std::invalid_argument);
    EXPECT_EQ(ParseTool::String2FloatArray("None"), std::vector<float>{});
    EXPECT_EQ(ParseTool::String2FloatArray("1.5|2"), (std::vector<float>{1.5f, 2.0f}));
    EXPECT_EQ(ParseTool::String2BoolArray("true|FALSE"), (std::vector<bool>{true, false}));
    EXPECT_EQ(ParseTool::String2Vector3Array("NULL"), std::vector<Vector3>{});
    EXPECT_EQ(ParseTool::String2Vector2Array("1,2|3,4"), (std::vector<Vector2>{{1, 2}, {3, 4}}));
}

TEST(ParseTool, VectorsAndColours) {
    // Surplus components are ignored: the 3 here, and the 9 in the second colour. A colour of
    // three components gets alpha 1.
    EXPECT_EQ(ParseTool::String2Vector2("1,2,3"), Vector2(1, 2));
    EXPECT_EQ(ParseTool::String2Vector3("1,2.5,-3"), Vector3(1, 2.5f, -3));
    EXPECT_EQ(ParseTool::String2Color("1,0,0"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(ParseTool::String2Color("1,0,0,0.5,9"), (Color{1, 0, 0, 0.5f}));

    struct Case {
        std::function<void()> parse;
        const char* head;
    };
    const Case cases[] = {
        {[] { ParseTool::String2Vector2("1"); }, "ParseVector2: Don't convert value to Vector2 value:1\n"},
        {[] { ParseTool::String2Vector3("1,x,3"); }, "ParseVector3: Don't convert value to Vector3 value:1,x,3\n"},
        {[] { ParseTool::String2Color("1,2"); }, "ParseColor: Don't convert value to Color value:1,2\n"},
        {[] { ParseTool::String2Vector2Array("1,2|3"); }, "ParseVector2: Don't convert value to Vector2 value:3\n"},
    };
    for (const Case& c : cases) {
        // The parsers put a fixed first line before the underlying cause. The head is compared in
        // full and the cause only by the extra length, so the cause may change its wording.
        std::string message = ErrorOf(c.parse);
        EXPECT_TRUE(StartsWith(message, c.head)) << message;
        EXPECT_GT(message.size(), std::string(c.head).size()) << "the cause follows";
    }
}

TEST(ParseTool, NestedArraysUseBarThenColumnSeparators) {
    testsupport::LogCapture log;
    auto a = ParseTool::String2Array(FieldType::IntArray, "1,2|3", {','});
    // Two levels: the bar always splits the outermost one, and the single separator passed in
    // splits the next.
    EXPECT_EQ(a.type, (ArrayType{ArrayElementType::Int, 2}));
    EXPECT_EQ(a.As<std::vector<int32_t>>(), (std::vector<std::vector<int32_t>>{{1, 2}, {3}}));

    // Unlike String2IntArray, which throws on a bad element, this parser logs it and stores 0, so
    // the array keeps its shape and its other values.
    auto bad = ParseTool::String2Array(FieldType::IntArray, "1,x|3", {','});
    EXPECT_EQ(bad.As<std::vector<int32_t>>(), (std::vector<std::vector<int32_t>>{{1, 0}, {3}}));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(StartsWith(log.Errors()[0], "int[] instance.Length:2 childValue.GetType():int\n")) << log.Errors()[0];

    for (const char* empty : {"", "NULL", "null"})
        EXPECT_EQ(ParseTool::String2Array(FieldType::IntArray, empty, {','}).size(), 0u) << empty;
    EXPECT_EQ(ParseTool::String2Array(FieldType::IntArray, std::nullopt, {}).size(), 0u);

    // A "null" element is stored as no value, while the empty text after the last bar is stored as
    // an empty string.
    auto strings = ParseTool::String2Array(FieldType::StringArray, "a|null|", {});
    ASSERT_EQ(strings.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(strings.items[1].value));
    EXPECT_EQ(std::get<std::string>(strings.items[2].value), "");

    auto vectors = ParseTool::String2Array(FieldType::Vector3Array, "1,2,3;4,5,6|7,8,9", {';'});
    EXPECT_EQ(vectors.As<std::vector<Vector3>>(), (std::vector<std::vector<Vector3>>{{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}}}));

    log.Clear();
    // FieldType::Int is not an array type. The bars are still split, so the size is 2, but both
    // elements stay without a value and log one error apiece.
    auto unsupported = ParseTool::String2Array(FieldType::Int, "1|2", {});
    EXPECT_EQ(unsupported.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(unsupported.items[0].value));
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(StartsWith(log.Errors()[0], "不支持的数据类型：")) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find(" value:1"), std::string::npos);

    // The array has two levels, so asking for plain ints throws instead of flattening it.
    EXPECT_THROW(a.As<int32_t>(), std::runtime_error);
}

TEST(ParseTool, NestedArraysAreWrittenWithTheSameSeparators) {
    testsupport::LogCapture log;
    auto a = ParseTool::String2Array(FieldType::IntArray, "1,2|3", {','});
    EXPECT_EQ(ParseTool::ArrayObject2String(&a, {','}), "1,2|3");
    EXPECT_EQ(ParseTool::ArrayObject2String(nullptr, {','}), "null");

    auto s = ParseTool::String2Array(FieldType::StringArray, "a|null|b", {});
    // An element without a value is left out together with its separator, so three elements are
    // written as two and the text does not read back to the same array.
    EXPECT_EQ(ParseTool::ArrayObject2String(&s, {}), "a|b");

    // "true" is no float and was stored as 0; "2.50" loses its closing zero because the number is
    // written, not the original text.
    auto f = ParseTool::String2Array(FieldType::FloatArray, "0.1|2.50|true", {});
    EXPECT_EQ(ParseTool::ArrayObject2String(&f, {}), "0.1|2.5|0");
    auto b = ParseTool::String2Array(FieldType::BoolArray, "true|FALSE", {});
    EXPECT_EQ(ParseTool::ArrayObject2String(&b, {}), "True|False");
    auto v = ParseTool::String2Array(FieldType::Vector2Array, "1,2;3,4", {';'});
    EXPECT_EQ(ParseTool::ArrayObject2String(&v, {';'}), "1,2;3,4");

    // More levels than separators: logged, and the text so far is kept.
    log.Clear();
    // The two inner arrays have no separator for their level and add nothing, which leaves just
    // the bar between them.
    EXPECT_EQ(ParseTool::ArrayObject2String(&a, {}), "|");
    ASSERT_FALSE(log.Errors().empty());
    // The count of 1 is the built-in bar, since the list passed in was empty; index 1 lies just
    // past it.
    EXPECT_TRUE(StartsWith(log.Errors()[0], "charTagIndex:1 arraySplitFormat:1 value:int[]\n")) << log.Errors()[0];
}

TEST(ParseTool, FloatTextHasSevenSignificantDigits) {
    // 12345678 has eight digits, so it is rounded to 1.234568 and takes an exponent, while 1234567
    // fits and stays plain. Exponents carry a sign and at least two digits.
    const std::pair<float, const char*> cases[] = {
        {0.1f, "0.1"}, {1.5f, "1.5"}, {3.0f, "3"}, {-2.25f, "-2.25"}, {1e-5f, "1E-05"},
        {12345678.0f, "1.234568E+07"}, {1234567.0f, "1234567"}, {0.0f, "0"}};
    for (auto [v, text] : cases) EXPECT_EQ(ParseTool::FloatToString(v), text);
    EXPECT_EQ(ParseTool::SingleData2String(Color{1, 0.5f, 0, 1}), "1,0.5,0,1");
    EXPECT_EQ(ParseTool::SingleData2String(Vector3(1, 2, 3)), "1,2,3");
    EXPECT_EQ(ParseTool::SingleData2String(true), "True");
}
