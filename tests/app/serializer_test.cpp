/*
 * Pins the exact text that Serializer writes for plain values, containers and the sample types of
 * JsonMapTypes.h. Compact output is the default; the second argument adds type hints and the third
 * adds indentation. The output is not always strict JSON, since absent elements appear as
 * undefined, so changes here affect whatever reads this format.
 */
#include <gtest/gtest.h>

#include <limits>

#include "JsonMapTypes.h"
#include "app/Serializer.h"

namespace {

std::shared_ptr<JmCircle> Circle(const std::string& name, double r) {
    auto c = std::make_shared<JmCircle>();
    c->m_name = name;
    c->m_radius = r;
    return c;
}

}  // namespace

TEST(Serializer, CompactObjectHasNoWhitespace) {
    EXPECT_EQ(Serializer::Serialize(JmAB{}), R"({"a":1,"b":"x"})");
}

// The null m_main is left out altogether, but a null list element keeps its place so that later
// elements do not shift, and a null map entry keeps its key.
TEST(Serializer, AbsentFieldIsOmittedButAbsentElementsAndEntriesAreUndefined) {
    JmScene scene;
    scene.m_shapes = {nullptr, Circle("c", 1.5)};
    scene.m_frame.m_name = "f";
    EXPECT_EQ(Serializer::Serialize(scene),
              R"({"m_shapes":[undefined,{"m_name":"c","m_radius":1.5}],"m_frame":{"m_name":"f"}})");

    std::map<std::string, std::shared_ptr<JmItem>> entries{{"k", nullptr}};
    EXPECT_EQ(Serializer::Serialize(entries), R"({"k":undefined})");
    std::shared_ptr<JmItem> none;
    EXPECT_EQ(Serializer::Serialize(none), "undefined");
}

TEST(Serializer, TextEscapesPerUtf16Unit) {
    struct Case {
        std::string text;
        std::string json;
    };
    // Characters outside printable ASCII become four-digit escapes per UTF-16 unit, unless they
    // have a short form such as \n. U+1F600 shows the split: less 0x10000 it is 0xF600, whose
    // upper ten bits give d83d and lower ten de00. A byte that is not valid UTF-8 becomes U+FFFD.
    const Case cases[] = {
        {"plain ~ text", R"("plain ~ text")"},
        {"\xC3\xA9", R"("\u00e9")"},                  // e acute
        {"\x7F", R"("\u007f")"},
        {"\v", R"("\u000b")"},
        {"\x01", R"("\u0001")"},
        {"a/b", R"("a/b")"},
        {"\"\\\b\t\n\f\r", R"("\"\\\b\t\n\f\r")"},
        {"\xE4\xB8\xAD", R"("\u4e2d")"},              // a Chinese character
        {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},    // outside the basic plane: two units
        {"a\xFFz", R"("a\ufffdz")"},                  // broken UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(Serializer::Serialize(c.text), c.json) << c.json;
}

TEST(Serializer, NumbersInDecimalAndRoundTripForm) {
    EXPECT_EQ(Serializer::Serialize(std::numeric_limits<int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(Serializer::Serialize(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(Serializer::Serialize(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
    struct Case {
        double value;
        const char* text;
    };
    // Marks where the notation switches: 1e14 is still written out but 1e15 is not, and 0.0001 is
    // but 0.00001 is not. Exponents have a sign and at least two digits, and 0.1 + 0.2 keeps the
    // digits needed to read back the same double.
    const Case doubles[] = {
        {0.1, "0.1"},       {-0.5, "-0.5"},     {0.0, "0"},          {100.0, "100"},
        {1e21, "1E+21"},    {1e15, "1E+15"},    {1e14, "100000000000000"},
        {0.0001, "0.0001"}, {0.00001, "1E-05"}, {0.1 + 0.2, "0.30000000000000004"},
        {1.5e-300, "1.5E-300"}, {123456789012345678.0, "1.2345678901234568E+17"},
    };
    for (const auto& c : doubles) EXPECT_EQ(Serializer::Serialize(c.value), c.text) << c.text;
    // Floats are shortened at their own precision: widened to double first, 0.1f would show as
    // 0.10000000149011612.
    const std::pair<float, const char*> floats[] = {
        {0.1f, "0.1"}, {1.0f / 3.0f, "0.33333334"}, {16777216.0f, "16777216"}, {1e10f, "1E+10"}, {-2.5f, "-2.5"},
    };
    for (const auto& [v, text] : floats) EXPECT_EQ(Serializer::Serialize(v), text) << text;
}

TEST(Serializer, EnumerationsAsQuotedNamesAndMapsAsObjects) {
    JmKinds k;
    k.m_flags = JmFlags::B;
    // Blue is listed first but Red is written first, so the output follows the map's order. Empty
    // lists and maps are still written, while the unset m_any does not appear.
    k.m_byColor = {{JmColor::Blue, 2}, {JmColor::Red, 1}};
    k.m_bools = {true, false};
    k.m_grid = {{1, 2}, {}};
    EXPECT_EQ(Serializer::Serialize(k),
              R"({"m_bools":[true,false],"m_texts":[],"m_grid":[[1,2],[]],"m_byColor":{"Red":1,"Blue":2},)"
              R"("m_groups":{},"m_flags":"B","m_u64":0,"m_i8":0,"m_empty":{}})");
}

TEST(Serializer, StringMapKeepsInsertionOrder) {
    nlohmann::ordered_map<std::string, std::string> m;
    // Sorting would put FunctionName first, so this order shows that insertion order survives. The
    // empty Tag is written too.
    m["ModuleName"] = "Login";
    m["FunctionName"] = "Init";
    m["Tag"] = "";
    EXPECT_EQ(Serializer::Serialize(m), R"({"ModuleName":"Login","FunctionName":"Init","Tag":""})");
}

TEST(Serializer, TypeHintOnlyForClassesWithARegisteredBase) {
    JmScene scene;
    scene.m_main = Circle("c", 2);
    // Even with the flag on, the scene and its frame get no hint; only the circle does, ahead of
    // its fields.
    EXPECT_EQ(Serializer::Serialize(scene, true),
              R"({"m_shapes":[],"m_main":{"$dotNetType":"JmCircle, museum","m_name":"c","m_radius":2},)"
              R"("m_frame":{"m_name":""}})");
    // The object's own class counts, not the declared one.
    std::shared_ptr<JmShape> shape = Circle("d", 1);
    EXPECT_EQ(Serializer::Serialize(shape, true), R"({"$dotNetType":"JmCircle, museum","m_name":"d","m_radius":1})");
    // Without the flag, no hint.
    EXPECT_EQ(Serializer::Serialize(shape), R"({"m_name":"d","m_radius":1})");
}

TEST(Serializer, PrettyPrintIndentsTwoSpacesPerLevel) {
    JmScene scene;
    scene.m_shapes = {Circle("c", 1)};
    scene.m_frame.m_name = "f";
    EXPECT_EQ(Serializer::Serialize(scene, true, true),
              "{\n"
              "  \"m_shapes\": [\n"
              "    {\n"
              "      \"$dotNetType\": \"JmCircle, museum\",\n"
              "      \"m_name\": \"c\",\n"
              "      \"m_radius\": 1\n"
              "    }\n"
              "  ],\n"
              "  \"m_frame\": {\n"
              "    \"m_name\": \"f\"\n"
              "  }\n"
              "}");
    // With no fields, the line breaks after the opening and before the closing brace both remain,
    // which leaves a blank line.
    EXPECT_EQ(Serializer::Serialize(JmEmpty{}, false, true), "{\n\n}");
}

TEST(Serializer, AnyValuesWriteAsTheirKind) {
    JmKinds k;
    k.m_any = engine::JsonValue(engine::JsonObject{
        {"n", engine::JsonValue()},
        {"l", engine::JsonValue(engine::JsonArray{engine::JsonValue(1), engine::JsonValue(2.5), engine::JsonValue("s")})}});
    std::string text = Serializer::Serialize(k);
    // Searches for a fragment because the other JmKinds fields are written as well. A null inside
    // an any value keeps its key, unlike an absent field.
    EXPECT_NE(text.find(R"("m_any":{"n":undefined,"l":[1,2.5,"s"]})"), std::string::npos) << text;
}

TEST(Serializer, CycleIsAnErrorNotACrash) {
    auto a = std::make_shared<JmNode>();
    // The node owns itself, so a serializer that simply followed the pointer would recurse until
    // the stack ran out.
    a->m_next = a;
    EXPECT_THROW(Serializer::Serialize(a), std::runtime_error);
    // Breaks the ownership loop; otherwise the reference count would never reach zero and the node
    // would leak.
    a->m_next.reset();
}
