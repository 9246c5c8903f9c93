/*
 * Checks the mapping between registered C++ types and JSON text in both directions: what is
 * written, what is left out, what is tolerated on reading and what is refused. One filled-in
 * record and its hand-written JSON serve both directions, so writer and reader are each held to a
 * fixed text and not just to one another. Failing conversions are watched through a log capture,
 * because ToJson, FromJson and TryFromJson log the error and return an empty, default or false
 * result. JsonToList differs: it lets the parse error reach the caller.
 */
#include <gtest/gtest.h>

#include "JsonMapTypes.h"
#include "support/LogCapture.h"
#include "app/JsonUtils.h"
#include "app/ReflectionUtils.h"

namespace {

JmRecord SampleRecord() {
    JmRecord r;
    r.m_flag = true;
    r.m_i32 = -5;
    // This is 2^53 + 1, the first positive integer a double cannot hold. A detour through double
    // would turn it into 9007199254740992 and fail both directions.
    r.m_i64 = 9007199254740993;
    // Above INT32_MAX (2147483647), so handling it as a signed 32-bit number would turn it
    // negative.
    r.m_u32 = 4000000000u;
    // The expected text is 0.1. Widened to double first, this float would print as
    // 0.10000000149..., so the writer has to use float precision.
    r.m_f = 0.1f;
    r.m_d = 1e21;
    // Quote, backslash and newline need an escape in JSON, while the slash is expected to stay
    // bare.
    r.m_text = "a\"b\\c\nd/\xC3\xA9\x01";
    r.m_color = JmColor::Green;
    r.m_item = {7, "x"};
    r.m_list = {1, 2};
    r.m_map = {{"k", 3}};
    return r;
}

// Written by hand: fields in order, absent pointer left out, non-ASCII as is,
// the control character 0x01 escaped.
const char* kSampleJson =
    "{\"m_flag\":true,\"m_i32\":-5,\"m_i64\":9007199254740993,\"m_u32\":4000000000,\"m_f\":0.1,\"m_d\":1E+21,"
    "\"m_text\":\"a\\\"b\\\\c\\nd/\xC3\xA9\\u0001\",\"m_color\":\"Green\",\"m_item\":{\"m_id\":7,\"m_name\":\"x\"},"
    "\"m_list\":[1,2],\"m_map\":{\"k\":3}}";

}  // namespace

TEST(JsonUtils, WritesTheCompactForm) {
    EXPECT_EQ(JsonUtils::ToJson(SampleRecord()), kSampleJson);
}

TEST(JsonUtils, ReadsTheCompactForm) {
    JmRecord r = JsonUtils::FromJson<JmRecord>(kSampleJson);
    JmRecord want = SampleRecord();
    EXPECT_EQ(r.m_flag, want.m_flag);
    EXPECT_EQ(r.m_i32, want.m_i32);
    EXPECT_EQ(r.m_i64, want.m_i64);
    EXPECT_EQ(r.m_u32, want.m_u32);
    // Exact comparison is intended: the text 0.1 must parse to the very same float as the literal
    // 0.1f.
    EXPECT_EQ(r.m_f, want.m_f);
    EXPECT_EQ(r.m_d, want.m_d);
    EXPECT_EQ(r.m_text, want.m_text);
    EXPECT_EQ(r.m_color, want.m_color);
    EXPECT_EQ(r.m_item.m_id, 7);
    EXPECT_EQ(r.m_list, want.m_list);
    EXPECT_EQ(r.m_map, want.m_map);
    EXPECT_FALSE(r.m_ptr);
}

TEST(JsonUtils, AbsentValuesMapToNothing) {
    std::shared_ptr<JmItem> none;
    // A null pointer at the top level gives an empty text, not the JSON word null.
    EXPECT_EQ(JsonUtils::ToJson(none), "");
    EXPECT_EQ(JsonUtils::ToJson(JmHolder{}), "{}");
    // Null elements are skipped, so three entries become two and later ones move up. In a map, the
    // key of a null value disappears with it.
    std::vector<std::shared_ptr<JmItem>> list{std::make_shared<JmItem>(JmItem{1, "a"}), nullptr,
                                              std::make_shared<JmItem>(JmItem{2, "b"})};
    EXPECT_EQ(JsonUtils::ToJson(list), R"([{"m_id":1,"m_name":"a"},{"m_id":2,"m_name":"b"}])");
    // The item under "b" holds only defaults and is still written in full: a null pointer is what
    // causes omission, not a zero or an empty string.
    std::map<std::string, std::shared_ptr<JmItem>> map{{"a", nullptr}, {"b", std::make_shared<JmItem>()}};
    EXPECT_EQ(JsonUtils::ToJson(map), R"({"b":{"m_id":0,"m_name":""}})");
}

TEST(JsonUtils, EnumerationKeysAndValuesUseNames) {
    JmKinds k;
    k.m_byColor = {{JmColor::Red, 1}, {JmColor::Blue, 2}};
    k.m_flags = JmFlags::C;
    // The null in the middle is dropped from free-form values as well: [1, null, "z"] is written
    // as [1,"z"].
    k.m_any = engine::JsonValue(engine::JsonArray{engine::JsonValue(1), engine::JsonValue(), engine::JsonValue("z")});
    EXPECT_EQ(JsonUtils::ToJson(k),
              R"({"m_bools":[],"m_texts":[],"m_grid":[],"m_byColor":{"Red":1,"Blue":2},"m_groups":{},)"
              R"("m_flags":"C","m_u64":0,"m_i8":0,"m_any":[1,"z"],"m_empty":{}})");
    // An enumeration key may be a name or a number in text form: "0" is the value of Red, so 6
    // lands under Red.
    JmKinds back = JsonUtils::FromJson<JmKinds>(R"({"m_byColor":{"Blue":5,"0":6},"m_flags":"B"})");
    EXPECT_EQ(back.m_byColor, (std::map<JmColor, int32_t>{{JmColor::Red, 6}, {JmColor::Blue, 5}}));
    EXPECT_EQ(back.m_flags, JmFlags::B);
}

TEST(JsonUtils, InsertionOrderedMapKeepsItsOrder) {
    JmOrdered o;
    // "z" goes in before "a", so a container that sorts its keys would fail here.
    o.m_values["z"] = "1";
    o.m_values["a"] = "2";
    EXPECT_EQ(JsonUtils::ToJson(o), R"({"m_values":{"z":"1","a":"2"}})");
    JmOrdered back = JsonUtils::FromJson<JmOrdered>(R"({"m_values":{"y":"3","b":"4"}})");
    ASSERT_EQ(back.m_values.size(), 2u);
    EXPECT_EQ(back.m_values.begin()->first, "y");
}

TEST(JsonUtils, MarkedFieldIsNotWrittenButIsRead) {
    JmSecret s{"v", "h"};
    EXPECT_EQ(JsonUtils::ToJson(s), R"({"m_visible":"v"})");
    // m_other matches no field of the class and is skipped without failing the read.
    JmSecret back = JsonUtils::FromJson<JmSecret>(R"({"m_visible":"a","m_hidden":"b","m_other":1})");
    EXPECT_EQ(back.m_visible, "a");
    EXPECT_EQ(back.m_hidden, "b");
}

TEST(JsonUtils, PointerFieldsWriteTheirOwnClassAndReadTheDeclaredOne) {
    JmScene scene;
    auto c = std::make_shared<JmCircle>();
    c->m_name = "c";
    c->m_radius = 0.5;
    scene.m_main = c;
    EXPECT_EQ(JsonUtils::ToJson(scene), R"({"m_shapes":[],"m_main":{"m_name":"c","m_radius":0.5},"m_frame":{"m_name":""}})");
    // The type member names JmCircle, yet the object built is the declared JmShape: input text
    // does not choose the class.
    JmScene back = JsonUtils::FromJson<JmScene>(R"({"m_main":{"$dotNetType":"JmCircle","m_name":"c"}})");
    ASSERT_TRUE(back.m_main);
    // typeid reports the run-time class only for an expression naming the object itself, hence the
    // reference.
    const JmShape& main = *back.m_main;
    EXPECT_EQ(typeid(main), typeid(JmShape));
    EXPECT_EQ(back.m_main->m_name, "c");
}

TEST(JsonUtils, LenientShapesOfTheMapping) {
    // A member that is not an array gives an empty list, not an object an empty map;
    // null resets the field; absent list elements are dropped.
    JmRecord r = JsonUtils::FromJson<JmRecord>(R"({"m_list":5,"m_map":[1],"m_text":null,"m_i32":null})");
    EXPECT_TRUE(r.m_list.empty());
    EXPECT_TRUE(r.m_map.empty());
    auto items = JsonUtils::FromJson<std::vector<std::shared_ptr<JmItem>>>(R"([{"m_id":1},null,{"m_id":2}])");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->m_id, 2);
    // A null number is dropped too, not read as 0.
    EXPECT_EQ(JsonUtils::FromJson<std::vector<int32_t>>("[1,null,3]"), (std::vector<int32_t>{1, 3}));
}

TEST(JsonUtils, BadJsonIsLoggedAndGivesTheDefault) {
    testsupport::LogCapture log;
    JmItem item = JsonUtils::FromJson<JmItem>("{not json");
    EXPECT_EQ(item.m_id, 0);
    ASSERT_EQ(log.Errors().size(), 1u);
    // rfind with position 0 equals 0 only when the message starts with this text, so the rest of
    // the message is left open. Column 2 is the "n" after the brace.
    EXPECT_EQ(log.Errors()[0].rfind("json:{not json\nJSON parse error at line 1 column 2", 0), 0u) << log.Errors()[0];

    log.Clear();
    JmItem keep{5, "keep"};
    // A failed read leaves the target as it was, so m_id is still 5 afterwards.
    EXPECT_FALSE(JsonUtils::TryFromJson(keep, R"({"m_id":"five"})"));
    EXPECT_EQ(keep.m_id, 5);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("无法转换类型， type：int32  valueType: string\n "), std::string::npos)
        << log.Errors()[0];

    // A root of the wrong kind and extra text after a complete value both count as failure.
    EXPECT_FALSE(JsonUtils::FromJson(engine::TypeRegistry::Of<JmItem>(), "[1]"));
    EXPECT_FALSE(JsonUtils::FromJson(engine::TypeRegistry::Of<JmItem>(), "{} trailing"));
}

TEST(JsonUtils, ThirtyTwoBitFieldsRefuseOutOfRangeNumbers) {
    testsupport::LogCapture log;
    JmRecord r;
    // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits; -1 would wrap to 4294967295.
    // Both must be refused, while the exact limits below are accepted.
    EXPECT_FALSE(JsonUtils::TryFromJson(r, R"({"m_i32":4294967297})"));
    EXPECT_FALSE(JsonUtils::TryFromJson(r, R"({"m_u32":-1})"));
    EXPECT_TRUE(JsonUtils::TryFromJson(r, R"({"m_i32":-2147483648,"m_u32":4294967295})"));
    EXPECT_EQ(r.m_i32, INT32_MIN);
    EXPECT_EQ(r.m_u32, UINT32_MAX);
    EXPECT_NE(log.Errors()[0].find("out of the range of int32"), std::string::npos);
}

TEST(JsonUtils, WriteFailureIsLoggedAndGivesTheEmptyText) {
    testsupport::LogCapture log;
    auto a = std::make_shared<JmNode>();
    // The node points to itself, so writing it never reaches an end and has to be stopped by the
    // nesting limit.
    a->m_next = a;
    EXPECT_EQ(JsonUtils::ToJson(a), "");
    // Breaks the cycle; otherwise the node would keep itself alive and never be freed.
    a->m_next.reset();
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("nesting deeper"), std::string::npos);
}

TEST(JsonUtils, AbstractPointerTargetLogsAndStaysNull) {
    testsupport::LogCapture log;
    // The pointer's class cannot be instantiated. Only that field stays null; the holder itself is
    // still returned.
    auto h = JsonUtils::FromJson<JmAbstractHolder>(R"({"m_p":{"m_x":1}})");
    EXPECT_FALSE(h.m_p);
    EXPECT_TRUE(log.Contains("创建默认实例失败！Type:JmAbstract"));
}

TEST(JsonUtils, EmptyTextGivesAbsentListOrObject) {
    EXPECT_TRUE(JsonUtils::JsonToList<JmItem>("").empty());
    EXPECT_FALSE(JsonUtils::JsonToClassOrStruct<JmItem>("  "));
    auto list = JsonUtils::JsonToList<JmItem>(R"([{"m_id":1},{"m_id":2}])");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].m_id, 2);
    EXPECT_EQ(JsonUtils::JsonToClassOrStruct<JmItem>(R"({"m_name":"q"})")->m_name, "q");
    // Empty text is accepted above, but unfinished text throws here instead of being logged.
    EXPECT_THROW(JsonUtils::JsonToList<JmItem>("[1"), engine::JsonParseError);
}

TEST(JsonUtils, ListOfRecordsRoundTrips) {
    std::vector<JmRecord> list(3, SampleRecord());
    list[1].m_ptr = std::make_shared<JmItem>(JmItem{4, "p"});
    list[2].m_text = "\xE4\xB8\xAD\t";
    auto back = JsonUtils::FromJson<std::vector<JmRecord>>(JsonUtils::ToJson(list));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].m_ptr->m_name, "p");
    EXPECT_EQ(back[2].m_text, list[2].m_text);
    // Comparing the texts covers the written fields that have no check of their own above.
    EXPECT_EQ(JsonUtils::ToJson(back), JsonUtils::ToJson(list));
}
