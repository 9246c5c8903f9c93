/*
 * Checks type lookup by reflection, two JSON dialects built on the same registered fields, and the
 * conversion of text to UTF-16 bytes. The small types in refl are registered by macros at
 * namespace scope, so the registry knows them before a test runs. The tests then reach them by C++
 * type or by full name. Tests that expect an error line create a LogCapture before the failing
 * call.
 */
#include <gtest/gtest.h>

#include "app/JsonUtils.h"
#include "netlib/NetDebug.h"
#include "netlib/ReflectJsonUtils.h"
#include "netlib/ReflectionTool.h"
#include "netlib/StringBytesConverter.h"
#include "support/LogCapture.h"

using namespace SimpleNetCore;
using namespace SimpleNetManager;

namespace refl {
// The smallest value is deliberately not the first one declared: DefaultEnumValue must return 2,
// where taking the first would give 5.
enum class Odd { Five = 5, Two = 2, Nine = 9 };
struct Animal {
    virtual ~Animal() = default;
};
struct Dog : Animal {};
struct Puppy : Dog {};
struct Cat : Animal {};
struct Item {
    int32_t id = 0;
};
struct Record {
    std::string name;
    Odd kind = Odd::Two;
    float ratio = 0.1f;
    std::string secret;
    std::vector<std::shared_ptr<Item>> items;
};
}  // namespace refl

MUSEUM_REGISTER_ENUM(refl::Odd, {{"Five", 5}, {"Two", 2}, {"Nine", 9}});
MUSEUM_REGISTER_TYPE(refl::Animal, void);
MUSEUM_REGISTER_TYPE(refl::Dog, refl::Animal);
MUSEUM_REGISTER_TYPE(refl::Puppy, refl::Dog);
MUSEUM_REGISTER_TYPE(refl::Cat, refl::Animal);
MUSEUM_REGISTER_TYPE(refl::Item, void);
MUSEUM_REGISTER_FIELDS(refl::Item, id);
MUSEUM_REGISTER_TYPE(refl::Record, void);
MUSEUM_REGISTER_FIELDS(refl::Record, name, kind, ratio, secret, items);
// The mark works in one direction only: secret is left out when a Record is written, yet still
// filled in when the JSON contains it.
MUSEUM_MARK_FIELD(refl::Record, secret, NotJsonSerializedAttribute);

namespace {

std::vector<std::string> Names(const ReflectionTool::TypeList& list) {
    std::vector<std::string> out;
    for (auto* t : list) out.push_back(t->name);
    return out;
}

TEST(ReflectionTool, ChildSearchesAreDepthFirstAndCached) {
    const auto* animal = engine::TypeRegistry::Of<refl::Animal>();
    const auto& all = ReflectionTool::FastGetChildTypes(animal, true);
    // Comparing addresses shows the caching: the same type and flag return the same list object,
    // while the other flag has a list of its own.
    EXPECT_EQ(&all, &ReflectionTool::FastGetChildTypes(animal, true));
    EXPECT_NE(&all, &ReflectionTool::FastGetChildTypes(animal, false));
    // Puppy comes right after its parent Dog. A breadth-first search would give Dog, Cat, Puppy.
    EXPECT_EQ(Names(all), (std::vector<std::string>{"Dog", "Puppy", "Cat"}));
    EXPECT_EQ(Names(ReflectionTool::FastGetChildTypes(animal, false)), (std::vector<std::string>{"Dog", "Cat"}));
    EXPECT_EQ(Names(ReflectionTool::GetChildTypes(animal, true)), Names(all));
}

TEST(ReflectionTool, LookupsAndDefaults) {
    testsupport::LogCapture log;
    NetDebug::UseEngineLog();
    EXPECT_EQ(ReflectionTool::GetTypeByTypeFullName(""), nullptr);
    EXPECT_EQ(ReflectionTool::GetTypeByTypeFullName("refl::Dog"), engine::TypeRegistry::Of<refl::Dog>());
    EXPECT_EQ(ReflectionTool::GetTypeByTypeFullName("NoSuchType"), nullptr);
    // A null type gives an empty result and a log line instead of an exception.
    EXPECT_FALSE(ReflectionTool::CreateDefultInstance(nullptr));
    EXPECT_TRUE(ReflectionTool::CreateDefultInstance(engine::TypeRegistry::Of<refl::Puppy>()).As<refl::Dog>());
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("无法找到类型：NoSuchType"));
    EXPECT_TRUE(log.Contains("Type不可为：null"));
    EXPECT_EQ(ReflectionTool::DefaultEnumValue(*engine::TypeRegistry::FindEnum(std::type_index(typeid(refl::Odd)))), 2);
    NetDebug::UseDefaults();
}

TEST(ReflectJsonUtils, LibraryDialectLeavesTheFrameworkTextAsItWas) {
    refl::Record r;
    r.name = "n";
    r.kind = refl::Odd::Nine;
    r.secret = "s";
    // The null in the middle is dropped on writing, so three entries become two in both texts.
    r.items = {std::make_shared<refl::Item>(), nullptr, std::make_shared<refl::Item>()};
    r.items[2]->id = 3;
    // This dialect writes enums as numbers and widens the float to double, which exposes the
    // digits 0.10000000149011612. JsonUtils writes the enum's name and the short 0.1 for the same
    // record.
    EXPECT_EQ(ReflectJsonUtils::ToJson(r),
              R"({"name":"n","kind":9,"ratio":0.10000000149011612,"items":[{"id":0},{"id":3}]})");
    EXPECT_EQ(JsonUtils::ToJson(r), R"({"name":"n","kind":"Nine","ratio":0.1,"items":[{"id":0},{"id":3}]})");
    // An unknown key is skipped, and fields absent from the text keep the defaults of Record.
    auto back = ReflectJsonUtils::FromJson<refl::Record>(R"({"kind":9,"secret":"kept","extra":1})");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->kind, refl::Odd::Nine);
    EXPECT_EQ(back->secret, "kept");
    EXPECT_EQ(back->name, "");
    EXPECT_FLOAT_EQ(back->ratio, 0.1f);
}

TEST(ReflectJsonUtils, FinerEntryPoints) {
    // The null element is skipped, so id 2 moves up to index 1.
    auto items = ReflectJsonUtils::JsonToList<refl::Item>(R"([{"id":1},null,{"id":2}])");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].id, 2);
    // Empty text gives an empty list, while blank text for a single object gives null.
    EXPECT_TRUE(ReflectJsonUtils::JsonToList<refl::Item>("").empty());
    EXPECT_EQ(ReflectJsonUtils::JsonToClassOrStruct<refl::Item>(" "), nullptr);
    auto map = ReflectJsonUtils::JsonToDictionary<std::string, int32_t>(R"({"a":1,"b":2})");
    EXPECT_EQ(map.at("b"), 2);
    EXPECT_EQ(ReflectJsonUtils::DictionaryToJson(map), R"({"a":1,"b":2})");
    EXPECT_EQ(ReflectJsonUtils::ListToJson(std::vector<refl::Odd>{refl::Odd::Five}), "[5]");
}

TEST(ReflectJsonUtils, ReadFailuresAreLoggedWithTheText) {
    testsupport::LogCapture log;
    // Broken JSON returns null rather than throwing, and the log line carries the offending text.
    // The second search differs only in the case of its first letter.
    EXPECT_EQ(ReflectJsonUtils::FromJson<refl::Record>("{oops"), nullptr);
    EXPECT_TRUE(log.Contains("Json:{oops\n"));
    EXPECT_FALSE(log.Contains("json:{oops"));
}

TEST(StringBytesConverter, Utf16LittleEndianPairs) {
    auto b = Utils::StringBytesConverter::ConvertToBytes("A中");
    // Low byte first: A is U+0041 and becomes 41 00, 中 is U+4E2D and becomes 2D 4E.
    EXPECT_EQ(b, (std::vector<uint8_t>{0x41, 0x00, 0x2D, 0x4E}));
    EXPECT_EQ(Utils::StringBytesConverter::ConvertToString(b), "A中");
    // An odd number of bytes cannot be split into pairs.
    EXPECT_THROW(Utils::StringBytesConverter::ConvertToString(std::vector<uint8_t>{1}), std::invalid_argument);
}

}  // namespace
