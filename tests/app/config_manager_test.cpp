// Typed configuration values, their two-layer JSON form and the configuration cache.
#include <gtest/gtest.h>

#include "TextResources.h"
#include "app/ConfigManager.h"
#include "engine/TypeRegistry.h"
#include "support/LogCapture.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

// Neither enumerator is zero, so a default of Sun has to come from the registered entries and not
// from a zero value.
enum class Weather { Sun = 3, Rain = 5 };
// Ties the text "Weather" to these name and value pairs. Fields carry the enum type as text, so
// the enum tests below depend on this registration; "Climate" is left unregistered and serves as
// the unknown type.
MUSEUM_REGISTER_ENUM(Weather, {{"Sun", 3}, {"Rain", 5}});

// Hand-written configuration text: every member is a JSON string holding the
// field's own JSON object.
const char* kConfig =
    R"({"speed":"{\"m_type\":2,\"m_content\":\"5\",\"m_enumType\":\"\"}",)"
    R"("weather":"{\"m_type\":7,\"m_content\":\"Rain\",\"m_enumType\":\"Weather\"}",)"
    R"("open":"{\"m_type\":1,\"m_content\":\"TRUE\",\"m_enumType\":\"\"}"})";

}  // namespace

// A field keeps its value as text beside a type tag, so each constructor is judged by the exact
// text it writes. That text is also what goes into JSON, which makes a change of number format
// here a change of the stored format.
TEST(SingleField, ConstructorsGiveTypeAndText) {
    struct Case {
        SingleField field;
        FieldType type;
        const char* content;
        const char* enumType;
    };
    // Rows with std::nullopt ask for the default of the type: zeros for numbers and vectors, False
    // for Bool, 1,1,1,1 for Color, and for an enum the name Sun, found through the type name. Only
    // enum rows expect a type name; the others expect it empty.
    const Case cases[] = {
        {SingleField(), FieldType::String, "", ""},
        {SingleField("abc"), FieldType::String, "abc", ""},
        {SingleField(std::string("x y")), FieldType::String, "x y", ""},
        {SingleField(int32_t{-12}), FieldType::Int, "-12", ""},
        {SingleField(0.1f), FieldType::Float, "0.1", ""},
        {SingleField(true), FieldType::Bool, "True", ""},
        {SingleField(Vector2(1.5f, 2)), FieldType::Vector2, "1.5,2", ""},
        {SingleField(Vector3(1, 2, 3)), FieldType::Vector3, "1,2,3", ""},
        {SingleField(Color{1, 0, 0.5f, 1}), FieldType::Color, "1,0,0.5,1", ""},
        {SingleField(std::vector<std::string>{"a", "b"}), FieldType::StringArray, "a|b", ""},
        {SingleField(Weather::Rain), FieldType::Enum, "Rain", "Weather"},
        {SingleField(FieldType::Vector2, std::nullopt), FieldType::Vector2, "0,0", ""},
        {SingleField(FieldType::Vector3, std::nullopt), FieldType::Vector3, "0,0,0", ""},
        {SingleField(FieldType::Color, std::nullopt), FieldType::Color, "1,1,1,1", ""},
        {SingleField(FieldType::Bool, std::nullopt), FieldType::Bool, "False", ""},
        {SingleField(FieldType::Int, std::nullopt), FieldType::Int, "0", ""},
        {SingleField(FieldType::Enum, std::nullopt, "Weather"), FieldType::Enum, "Sun", "Weather"},
        {SingleField(FieldType::Float, "2.5"), FieldType::Float, "2.5", ""},
    };
    for (const Case& c : cases) {
        // Names the row in a failure report, since the assertions are shared by the whole table.
        SCOPED_TRACE(c.content);
        EXPECT_EQ(c.field.m_type, c.type);
        EXPECT_EQ(c.field.m_content, c.content);
        EXPECT_EQ(c.field.m_enumType, c.enumType);
    }
    // The getter parses the stored text "1,2,3" back, so this covers the writer and the reader
    // together.
    EXPECT_EQ(SingleField(Vector3(1, 2, 3)).GetVector3(), Vector3(1, 2, 3));
    // Without a type name there is no list of enumerators to take a default from, so construction
    // itself throws and not some later read.
    EXPECT_EQ(ErrorOf([] { SingleField(FieldType::Enum, std::nullopt); }), "EnumType is Null! ");
}

// Getters parse the text at the time of the call. A field built from explicit text can therefore
// hold something its type cannot read, and that shows up when it is read, not when it is built.
TEST(SingleField, Getters) {
    // Letter case is ignored for booleans, but numeric spellings are not accepted: "1" throws.
    EXPECT_TRUE(SingleField(FieldType::Bool, "tRuE").GetBool());
    EXPECT_THROW(SingleField(FieldType::Bool, "1").GetBool(), std::invalid_argument);
    EXPECT_EQ(SingleField(FieldType::Int, "42").GetInt(), 42);
    EXPECT_FLOAT_EQ(SingleField(FieldType::Float, "0.5").GetFloat(), 0.5f);
    // Three components are enough for a colour; the missing alpha is taken as 1.
    EXPECT_EQ(SingleField(FieldType::Color, "1,0,0").GetColor(), (Color{1, 0, 0, 1}));
    // "None" is the written form of an empty array. It must not come back as one element holding
    // that word.
    EXPECT_EQ(SingleField(FieldType::StringArray, "None").GetStringArray(), std::vector<std::string>{});
    EXPECT_EQ(SingleField(Weather::Rain).GetEnum<Weather>(), Weather::Rain);

    // The shown text is the parsed value written out again, not the stored text: "007" becomes 7
    // and then "7", and "1.50" becomes "1.5". Strings pass through unchanged.
    EXPECT_EQ(SingleField(FieldType::Bool, "true").GetShowString(), "True");
    EXPECT_EQ(SingleField(FieldType::Int, "007").GetShowString(), "7");
    EXPECT_EQ(SingleField(FieldType::Float, "1.50").GetShowString(), "1.5");
    EXPECT_EQ(SingleField(FieldType::Vector2, "1,2").GetShowString(), Vector2(1, 2).ToString());
    EXPECT_EQ(SingleField(Weather::Sun).GetShowString(), "Sun");
    EXPECT_EQ(SingleField(FieldType::String, "as is").GetShowString(), "as is");
}

// Three separate failures with their own messages: no content, a type name that is not registered,
// and a name the type does not have.
TEST(SingleField, GetEnumFailures) {
    EXPECT_EQ(ErrorOf([] { SingleField(FieldType::Enum, "", "Weather").GetEnumValue(); }),
              "GetEnum Fail Content is null !");
    EXPECT_EQ(ErrorOf([] { SingleField(FieldType::Enum, "Sun", "Climate").GetEnumValue(); }),
              "GetEnum Fail GetEnumType() is null !\u3000->Climate<-");
    // Enum names are matched with letter case, unlike booleans, so "sun" is not Sun. The check
    // covers the message up to its first line break and leaves the detail after it open.
    std::string message = ErrorOf([] { SingleField(FieldType::Enum, "sun", "Weather").GetEnumValue(); });
    EXPECT_TRUE(StartsWith(message, "Enum Parse Fail! EnumType is ->Weather<-  GetEnumType() is ->Weather<- Content is "
                                    "->sun<-\n"))
        << message;
    // Asking for the type alone reports an unknown name by a null result, while asking for the
    // value throws.
    EXPECT_EQ(SingleField(FieldType::Enum, "Sun", "Climate").GetEnumType(), nullptr);
}

TEST(JsonTool, DictionaryIsWrittenInTwoLayers) {
    JsonDictionary<SingleField> map;
    map["speed"] = SingleField(int32_t{5});
    // Shows the double escaping. The quote in the value becomes \" in the inner JSON, and the
    // outer string then escapes both of those characters, giving \\\" in the result. The Chinese
    // character is written as it is at both levels.
    map["a"] = SingleField(std::string("q\"b\\c\n\t中"));
    // The map was filled with "speed" first and "a" second, and the text keeps that order, so
    // members are not sorted.
    EXPECT_EQ(JsonTool::Dictionary2Json(map),
              R"({"speed":"{\"m_type\":2,\"m_content\":\"5\",\"m_enumType\":\"\"}",)"
              R"("a":"{\"m_type\":0,\"m_content\":\"q\\\"b\\\\c\\n\\t中\",\"m_enumType\":\"\"}"})");
    // The general writer must give the same two layers for a map, while a single field on its own
    // is written as a plain object with one layer.
    EXPECT_EQ(JsonTool::Object2Json(map), JsonTool::Dictionary2Json(map));
    EXPECT_EQ(JsonTool::Object2Json(SingleField(Weather::Sun)), R"({"m_type":7,"m_content":"Sun","m_enumType":"Weather"})");
}

// The keys z, a, m are in neither rising nor falling order, so a sorting container would fail
// here. The members also differ in form: "z" is complete, "a" leaves out two fields, and "m" is a
// direct object and not a string.
TEST(JsonTool, DictionaryIsReadInFileOrder) {
    auto map = JsonTool::Json2Dictionary<SingleField>(
        R"({"z":"{\"m_type\":2,\"m_content\":\"1\",\"m_enumType\":\"\"}",)"
        R"( "a" : "{\"m_content\":\"q\\\"b\\u00e9\"}",)"
        R"("m":{"m_type":3,"m_content":"0.5","m_enumType":null}})");
    ASSERT_EQ(map.size(), 3u);
    auto it = map.begin();
    EXPECT_EQ((it++)->first, "z");
    EXPECT_EQ((it++)->first, "a");
    EXPECT_EQ((it++)->first, "m");
    EXPECT_EQ(map.at("z").m_type, FieldType::Int);
    // The member has no m_type, so the type of a default-built field, String, remains.
    EXPECT_EQ(map.at("a").m_type, FieldType::String);
    EXPECT_EQ(map.at("a").m_content, "q\"b\xC3\xA9");
    EXPECT_EQ(map.at("m").GetFloat(), 0.5f);
    // A JSON null for a text field is read as empty text.
    EXPECT_EQ(map.at("m").m_enumType, "");
}

// Separates three outcomes: no object at all gives an empty map silently, broken outer text gives
// an empty map and one logged error, and a bad member throws.
TEST(JsonTool, WhatIsNotAnObjectGivesAnEmptyMap) {
    testsupport::LogCapture log;
    for (const char* text : {"", "[]", "\"x\"", "42", "null"})
        EXPECT_TRUE(JsonTool::Json2Dictionary<SingleField>(text).empty()) << text;
    EXPECT_TRUE(JsonTool::Json2Dictionary<SingleField>(std::nullopt).empty());
    // Has to come before the malformed text below, because the capture keeps collecting and the
    // later count of one relies on a clean start.
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(JsonTool::Json2Dictionary<SingleField>("{not json").empty());
    EXPECT_EQ(log.Errors().size(), 1u);

    // The error carries the key of the failing member, so a bad entry can be found in a long
    // configuration.
    std::string message = ErrorOf([] { JsonTool::Json2Dictionary<SingleField>(R"({"k":"{\"m_type\":\"x\"}"})"); });
    EXPECT_TRUE(StartsWith(message, "JsonTool Json2Dictionary member ->k<- :\n")) << message;
    // Text that is not JSON throws when it sits inside a member, although the same kind of text at
    // the outer level is merely logged.
    EXPECT_THROW(JsonTool::Json2Dictionary<SingleField>(R"({"k":"not json"})"), std::runtime_error);
}

TEST(JsonTool, ListsUseTheSameTwoLayers) {
    std::vector<SingleField> list{SingleField(true), SingleField("x")};
    std::string text = JsonTool::List2Json(list);
    EXPECT_EQ(text, R"(["{\"m_type\":1,\"m_content\":\"True\",\"m_enumType\":\"\"}",)"
                    R"("{\"m_type\":0,\"m_content\":\"x\",\"m_enumType\":\"\"}"])");
    // A vector given to the general writer must take the list form, so both entry points produce
    // identical text.
    EXPECT_EQ(JsonTool::Object2Json(list), text);
    EXPECT_EQ(JsonTool::Json2List<SingleField>(text), list);
    // An object where an array is expected gives an empty list, just as an array gives an empty
    // map on the dictionary side.
    EXPECT_TRUE(JsonTool::Json2List<SingleField>("{}").empty());
    EXPECT_TRUE(JsonTool::Json2List<SingleField>("").empty());
}

// The resource double counts loads and releases by name, which is how caching is observed from
// outside.
TEST(ConfigManager, ConfigurationsAreLoadedOnceByName) {
    TextResources res;
    res.texts["SDKConfig_Android"] = kConfig;
    auto config = ConfigManager::GetData("SDKConfig_Android");
    EXPECT_EQ(config->size(), 3u);
    EXPECT_EQ(ConfigManager::GetData("SDKConfig_Android", "speed").GetInt(), 5);
    EXPECT_TRUE(ConfigManager::GetData("SDKConfig_Android", "open").GetBool());
    EXPECT_EQ(ConfigManager::GetData("SDKConfig_Android", "weather").GetEnum<Weather>(), Weather::Rain);
    // Same pointer as the first call, and together with the load count of 1 this shows that the
    // single-field reads above used the cached map too.
    EXPECT_EQ(ConfigManager::GetData("SDKConfig_Android"), config);
    EXPECT_EQ(res.loads["SDKConfig_Android"], 1);
    // An unknown field in a known configuration is out_of_range, a different error from an unknown
    // configuration.
    EXPECT_THROW(ConfigManager::GetData("SDKConfig_Android", "nope"), std::out_of_range);
    EXPECT_TRUE(ConfigManager::GetIsExistConfig("SDKConfig_Android"));
    EXPECT_FALSE(ConfigManager::GetIsExistConfig("URLConfig"));

    // Cleaning gives the one text reference back. The next request then loads again and builds a
    // new map, hence the different pointer and the second load.
    ConfigManager::CleanCache();
    EXPECT_EQ(res.releases["SDKConfig_Android"], 1);
    EXPECT_NE(ConfigManager::GetData("SDKConfig_Android"), config);
    EXPECT_EQ(res.loads["SDKConfig_Android"], 2);
}

TEST(ConfigManager, MissingAndMalformedConfigurations) {
    TextResources res;
    EXPECT_EQ(ErrorOf([] { ConfigManager::GetData("URLConfig"); }), "ConfigManager GetData not find URLConfig");
    // Empty text is treated like a missing configuration, with the same message, whereas "[]"
    // below is accepted as an empty one.
    res.texts["URLConfig"] = "";
    EXPECT_EQ(ErrorOf([] { ConfigManager::GetData("URLConfig"); }), "ConfigManager GetData not find URLConfig");

    // Not a JSON object: an empty map, cached like any other.
    res.texts["EncryptionConfig"] = "[]";
    EXPECT_TRUE(ConfigManager::GetData("EncryptionConfig")->empty());
    EXPECT_TRUE(ConfigManager::GetData("EncryptionConfig")->empty());
    EXPECT_EQ(res.loads["EncryptionConfig"], 1);

    // A member that does not map: an error, nothing cached, the reference given back.
    res.texts["Broken"] = R"({"k":"{\"m_type\":[1]}"})";
    EXPECT_THROW(ConfigManager::GetData("Broken"), std::runtime_error);
    EXPECT_EQ(res.releases["Broken"], 1);
    // The corrected text is picked up without cleaning the cache, which proves that the failed
    // attempt left no entry behind.
    res.texts["Broken"] = kConfig;
    EXPECT_EQ(ConfigManager::GetData("Broken", "speed").GetInt(), 5);
    // The failure of one configuration must not drop another from the cache, so the load count
    // here is still 1.
    EXPECT_TRUE(ConfigManager::GetData("EncryptionConfig")->empty());
    EXPECT_EQ(res.loads["EncryptionConfig"], 1);
}
