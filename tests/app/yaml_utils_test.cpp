// Objects and JSON to YAML and back.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "JsonMapTypes.h"
#include "app/YamlUtils.h"
#include "engine/Json.h"

// Fields left at zero are still written, while the untouched m_ptr gets no line. The text ends
// without a line break.
TEST(YamlUtils, ToYamlWritesRegisteredFieldsAsBlockMapping) {
    JmRecord r;
    r.m_flag = true;
    r.m_i32 = -7;
    r.m_f = 0.5f;
    r.m_text = "123";  // a text that looks like a number stays a text
    r.m_color = JmColor::Blue;
    // Characters outside ASCII are expected as they are, neither escaped nor quoted.
    r.m_item = {4, "中文"};
    r.m_list = {1, 2};
    r.m_map = {{"k", 3}};
    EXPECT_EQ(YamlUtils::ToYaml(r).value(),
              "m_flag: true\n"
              "m_i32: -7\n"
              "m_i64: 0\n"
              "m_u32: 0\n"
              "m_f: 0.5\n"
              "m_d: 0\n"
              "m_text: \"123\"\n"
              "m_color: Blue\n"
              "m_item:\n"
              "  m_id: 4\n"
              "  m_name: 中文\n"
              "m_list:\n"
              "  - 1\n"
              "  - 2\n"
              "m_map:\n"
              "  k: 3");
}

// ToYaml answers an optional, which is empty for a null pointer. In the other direction, both an
// empty text and a missing one give a default-made object, or a null pointer when the type asked
// for is a shared_ptr.
TEST(YamlUtils, AbsentObjectGivesAbsentAndEmptyTextGivesDefault) {
    EXPECT_FALSE(YamlUtils::ToYaml(std::shared_ptr<JmItem>()).has_value());
    EXPECT_EQ(YamlUtils::ToYaml(std::make_shared<JmItem>(JmItem{1, "a"})).value(), "m_id: 1\nm_name: a");

    JmAB fromEmpty = YamlUtils::FromYaml<JmAB>("");
    EXPECT_EQ(fromEmpty.a, 1);
    EXPECT_EQ(fromEmpty.b, "x");
    EXPECT_EQ(YamlUtils::FromYaml<JmAB>(std::nullopt).b, "x");
    EXPECT_EQ(YamlUtils::FromYaml<std::shared_ptr<JmItem>>(""), nullptr);
}

TEST(YamlUtils, FromYamlReadsHandWrittenText) {
    // Scalars are read as texts and converted by the field type, so a text
    // field keeps "true" and "007" exactly; "~" is absent.
    const char* yaml =
        "m_flag: True\n"
        "m_i32: 42\n"
        "m_f: 2.25\n"
        "m_text: 007\n"
        "m_color: Green\n"
        "m_item: {m_id: 9, m_name: true}\n"
        "m_list: [3, 4, 5]\n"
        "m_map:\n"
        "  a: 1\n"
        "  'b c': 2\n"
        "m_ptr: ~\n"
        "unknown: ignored\n";
    auto r = YamlUtils::FromYaml<JmRecord>(yaml);
    // The capitalised True counts as true for a bool field.
    EXPECT_TRUE(r.m_flag);
    EXPECT_EQ(r.m_i32, 42);
    EXPECT_FLOAT_EQ(r.m_f, 2.25f);
    EXPECT_EQ(r.m_text, "007");
    EXPECT_EQ(r.m_color, JmColor::Green);
    EXPECT_EQ(r.m_item.m_id, 9);
    EXPECT_EQ(r.m_item.m_name, "true");
    EXPECT_EQ(r.m_list, (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(r.m_map, (std::map<std::string, int32_t>{{"a", 1}, {"b c", 2}}));
    // The text has one more key after m_ptr that the type lacks; it is skipped without an error,
    // and fields the text does not name raise none either.
    EXPECT_EQ(r.m_ptr, nullptr);
}

// Each text would change its meaning or lose characters if written plainly: read as null, a bool
// or a number, trimmed at its ends, or taken for YAML syntax. The carriage returns matter because
// YAML treats them as line breaks.
TEST(YamlUtils, TextsThatLookLikeOtherValuesRoundTrip) {
    const std::string texts[] = {"", "null", "~", "true", "False", "yes", "off", "12", "-3.5", "1e5", ".inf",
                                 "0x1F", " lead", "trail ", "a: b", "#x", "- x", "multi\nline", "tab\there",
                                 "quote\"s", "中文", "[1]", "{a}", "&anchor", "*alias", "!tag", "%x", "@x",
                                 "cr\r", "trail\r\r\r", "\r\nlead", "mid\rdle"};
    for (const std::string& t : texts) {
        SCOPED_TRACE("text ->" + t + "<-");
        // First the text stands alone as the whole document.
        std::string yaml = YamlUtils::ToYaml(t).value();
        EXPECT_EQ(YamlUtils::FromYaml<std::string>(yaml), t);
        // As data too: the text stays a text, and as a key.
        engine::JsonValue expected(engine::JsonObject{{t, engine::JsonValue(t)}});
        // Comparing JSON texts also checks the type: were "12" written without quotes, it would
        // come back as the number 12 and the two texts would differ.
        std::string asJson = engine::Json::Write(expected);
        EXPECT_EQ(YamlUtils::Yaml2Json(YamlUtils::Json2Yaml(asJson)), asJson);
    }
}

// Unlike FromYaml, there is no field type to guide the conversion here, so the form of each scalar
// decides. Plain 0x10 becomes 16 and a key without a value becomes null, while quotes or the !!str
// tag keep 1 and 5 as texts.
TEST(YamlUtils, Yaml2JsonResolvesPlainScalarsAndKeepsQuotedOnesAsTexts) {
    const char* yaml =
        "a: 1\n"
        "b: '1'\n"
        "c: 2.5\n"
        "d: true\n"
        "e: ~\n"
        "f: null\n"
        "g:\n"
        "h: text\n"
        "i: [x, \"y\", -4]\n"
        "j: {k: v}\n"
        "l: 0x10\n"
        "m: !!str 5\n";
    EXPECT_EQ(YamlUtils::Yaml2Json(yaml),
              R"({"a":1,"b":"1","c":2.5,"d":true,"e":null,"f":null,"g":null,"h":"text",)"
              R"("i":["x","y",-4],"j":{"k":"v"},"l":16,"m":"5"})");
}

TEST(YamlUtils, Json2YamlKeepsTheSameData) {
    // The numbers named big and neg are 2^64-1 and -2^63, the ends of the unsigned and signed
    // 64-bit ranges; passing them through a double would round the first. The empty list and the
    // empty object must stay distinct from null.
    const std::string json =
        R"({"name":"museum","level":3,"ratio":0.25,"open":false,"none":null,"tags":["a","b"],)"
        R"("nested":{"deep":[{"x":1},[]],"empty":{}},"big":18446744073709551615,"neg":-9223372036854775808})";
    std::string yaml = YamlUtils::Json2Yaml(json);
    // The texts are compared whole, so the order of the keys must survive as well.
    EXPECT_EQ(YamlUtils::Yaml2Json(yaml), json);
    EXPECT_EQ(YamlUtils::Json2Yaml(R"({"a":1,"b":[true,"x"]})"), "a: 1\nb:\n  - true\n  - x");
}

TEST(YamlUtils, BadInputThrows) {
    const char* bad[] = {
        "a: [1, 2",       // unclosed flow sequence
        "a: b\n c: d: e",  // mapping values not allowed here
        "{[1]: x}",        // key that is not a scalar
        "a: *nowhere",     // unknown alias
    };
    // Both ways of reading must report the problem as std::runtime_error, whether the syntax is
    // broken or, as with the list used as a key, JSON has no form for it.
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(YamlUtils::Yaml2Json(text), std::runtime_error);
        EXPECT_THROW(YamlUtils::FromYaml<JmItem>(text), std::runtime_error);
    }
    EXPECT_THROW(YamlUtils::Json2Yaml("{not json"), std::runtime_error);
    // A value of the wrong shape for the type.
    EXPECT_THROW(YamlUtils::FromYaml<JmItem>("m_id: many"), std::runtime_error);
}

TEST(YamlUtils, AliasesAreCopiedButAnExpansionBombIsRefused) {
    EXPECT_EQ(YamlUtils::Yaml2Json("a: &x {k: 1}\nb: *x\n"), R"({"a":{"k":1},"b":{"k":1}})");

    // Each level doubles the values the last alias stands for: 2^30 in all.
    std::string bomb = "l0: &a0 [x, x]\n";
    // l1 names l0 twice and so stands for 4 values, l2 for 8, and so on. The text grows by one
    // short line per level while the expanded data doubles.
    for (int i = 1; i <= 30; ++i)
        bomb += "l" + std::to_string(i) + ": &a" + std::to_string(i) + " [*a" + std::to_string(i - 1) + ", *a" +
                std::to_string(i - 1) + "]\n";
    EXPECT_THROW(YamlUtils::Yaml2Json(bomb), std::runtime_error);
}

TEST(YamlUtils, OnlyTheFirstDocumentIsRead) {
    // The text after the --- line is dropped without an error.
    EXPECT_EQ(YamlUtils::Yaml2Json("a: 1\n---\nb: 2\n"), R"({"a":1})");
    // A stream that holds only a comment has no document at all and reads as null.
    EXPECT_EQ(YamlUtils::Yaml2Json("# only a comment\n"), "null");
}
