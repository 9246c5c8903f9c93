/*
 * Feeds JSON text to Deserializer and checks the C++ objects that come out, or the message of the
 * exception when the text is refused. The target type comes from a template argument, a TypeInfo
 * or a class name, and a "$dotNetType" entry or a registered creator can put a derived class in
 * its place. The tests share no state: each builds its own Deserializer, and the creator test
 * registers its creator before the first call. Failing inputs mostly go through ErrorOf, so that
 * part of the message can be compared as well as the throw itself.
 */
#include <gtest/gtest.h>

#include <limits>

#include "JsonMapTypes.h"
#include "app/Deserializer.h"

namespace {

// Returns the text of a std::exception thrown by f. When nothing is thrown it returns "(no
// error)", which contains none of the fragments the tests search for, so a missing exception fails
// the check. Exceptions of other types pass through to gtest.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

// The backslashes inside the raw strings reach the parser as JSON escapes, not as C++ ones. The
// "unknown" entry has no matching member and has to be skipped together with its nested content.
TEST(Deserializer, FillsEveryFieldKindFromText) {
    Deserializer d;
    auto r = d.Deserialize<JmRecord>(
        R"({"m_flag":true,"m_i32":-5,"m_i64":9007199254740993,"m_u32":4000000000,"m_f":0.1,"m_d":1E+21,)"
        R"("m_text":"a\"b\\c\nd\/\u00e9\ud83d\ude00","m_color":"Blue","m_item":{"m_id":7,"m_name":"x"},)"
        R"("m_list":[1,2,3],"m_map":{"k":3,"j":4},"m_ptr":{"m_id":9},"unknown":{"deep":[1]}})");
    EXPECT_TRUE(r.m_flag);
    EXPECT_EQ(r.m_i32, -5);
    // This is 2^53 + 1, which a double cannot hold: a detour through double would give
    // 9007199254740992.
    EXPECT_EQ(r.m_i64, 9007199254740993);
    // Lies above the int32 maximum of 2147483647, so it fails if unsigned members are read as
    // signed.
    EXPECT_EQ(r.m_u32, 4000000000u);
    EXPECT_FLOAT_EQ(r.m_f, 0.1f);
    EXPECT_DOUBLE_EQ(r.m_d, 1e21);
    EXPECT_EQ(r.m_text, "a\"b\\c\nd/\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(r.m_color, JmColor::Blue);
    EXPECT_EQ(r.m_item.m_id, 7);
    EXPECT_EQ(r.m_item.m_name, "x");
    EXPECT_EQ(r.m_list, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(r.m_map, (std::map<std::string, int32_t>{{"k", 3}, {"j", 4}}));
    ASSERT_TRUE(r.m_ptr);
    EXPECT_EQ(r.m_ptr->m_id, 9);
}

// The hint may carry a suffix after a comma, as in "JmCircle, museum"; the class is still found by
// the part before it. An element without a hint gets the declared class.
TEST(Deserializer, TypeHintChoosesADerivedClass) {
    Deserializer d;
    auto scene = d.Deserialize<JmScene>(
        R"({"m_main":{"$dotNetType":"JmCircle, museum","m_name":"c","m_radius":2.5},)"
        R"("m_shapes":[{"$dotNetType":"JmBigCircle","m_rings":3,"m_radius":1},{"m_name":"plain"}]})");
    auto* circle = dynamic_cast<JmCircle*>(scene.m_main.get());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->m_name, "c");
    EXPECT_EQ(circle->m_radius, 2.5);
    ASSERT_EQ(scene.m_shapes.size(), 2u);
    auto* big = dynamic_cast<JmBigCircle*>(scene.m_shapes[0].get());
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->m_rings, 3);
    EXPECT_EQ(big->m_radius, 1);
    // typeid on a reference to a polymorphic object gives its dynamic class and compares exactly,
    // whereas a dynamic_cast to JmShape would accept a derived class too.
    const JmShape& second = *scene.m_shapes[1];
    EXPECT_EQ(typeid(second), typeid(JmShape));
}

// A hint may only name the declared class or one derived from it. Being registered is not enough,
// and an unknown name, a wrong class and a hint that is not text each have their own message.
TEST(Deserializer, TypeHintOutsideTheDeclaredClassIsRefused) {
    Deserializer d;
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        // registered but not derived from the declared class
        {R"({"m_main":{"$dotNetType":"JmUnrelated","m_side":1}})", "refused"},
        // a base of the declared class
        {R"({"m_shapes":[{"$dotNetType":"JmItem"}]})", "refused"},
        // unknown name
        {R"({"m_main":{"$dotNetType":"System.Diagnostics.Process"}})", "no registered class"},
        // a value held by value keeps its class
        {R"({"m_frame":{"$dotNetType":"JmCircle","m_radius":1}})", "refused"},
        {R"({"m_main":{"$dotNetType":5}})", "must be a text"},
    };
    for (const auto& c : cases) EXPECT_NE(ErrorOf([&] { d.Deserialize<JmScene>(c.json); }).find(c.error), std::string::npos) << c.json;
    // The type-erased form checks the same way.
    EXPECT_THROW(d.Deserialize(engine::TypeRegistry::Of<JmShape>(), R"({"$dotNetType":"JmUnrelated"})"),
                 std::runtime_error);
    // The returned pointer carries the hinted class JmSquare as its type, not the JmShape that was
    // asked for.
    auto ok = d.Deserialize(engine::TypeRegistry::Of<JmShape>(), R"({"$dotNetType":"JmSquare","m_side":4})");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok.type, engine::TypeRegistry::Of<JmSquare>());
    EXPECT_EQ(ok.As<JmSquare>()->m_side, 4);
}

// undefined is not standard JSON, but the parser takes it and treats it like null. Numbers become
// 0, texts empty, flags false and pointers null.
TEST(Deserializer, UndefinedReadsAsAbsent) {
    Deserializer d;
    JmRecord r = d.Deserialize<JmRecord>(
        R"({"m_i32":undefined,"m_text":undefined,"m_flag":null,"m_ptr":undefined,"m_d":undefined})");
    EXPECT_EQ(r.m_i32, 0);
    EXPECT_EQ(r.m_text, "");
    EXPECT_FALSE(r.m_flag);
    EXPECT_FALSE(r.m_ptr);
    // Values that were set before are reset, as the member names them.
    JmAB ab = d.Deserialize<JmAB>(R"({"a":undefined,"b":undefined})");
    EXPECT_EQ(ab.a, 0);
    EXPECT_EQ(ab.b, "");
    // Absent where a list, an enumeration or a class with fields belongs is an error.
    EXPECT_THROW(d.Deserialize<JmRecord>(R"({"m_list":undefined})"), std::runtime_error);
    EXPECT_THROW(d.Deserialize<JmRecord>(R"({"m_color":null})"), std::runtime_error);
    EXPECT_THROW(d.Deserialize<JmRecord>(R"({"m_item":undefined})"), std::runtime_error);
    // Absent list elements of pointers stay as null entries.
    auto scene = d.Deserialize<JmScene>(R"({"m_shapes":[undefined,{"m_name":"x"}]})");
    // The absent element still counts, so positions in the list match those in the text.
    ASSERT_EQ(scene.m_shapes.size(), 2u);
    EXPECT_FALSE(scene.m_shapes[0]);
}

// Tries each integer type at its limits and one step beyond. Quoted numbers are accepted under the
// same rules, so "12" passes and "12x" does not.
TEST(Deserializer, IntegersAreRangeChecked) {
    Deserializer d;
    struct Case {
        const char* json;
        const char* error;  // null: accepted
    };
    const char* range = "out of the range";
    const Case cases[] = {
        {R"({"m_i32":2147483647})", nullptr},
        {R"({"m_i32":-2147483648})", nullptr},
        {R"({"m_i32":2147483648})", range},
        {R"({"m_i32":-2147483649})", range},
        {R"({"m_i32":1e10})", range},
        {R"({"m_i32":"12"})", nullptr},
        {R"({"m_i32":"12x"})", "not a whole number"},
        {R"({"m_u32":4294967295})", nullptr},
        {R"({"m_u32":4294967296})", range},
        {R"({"m_u32":-1})", range},
        {R"({"m_i64":9223372036854775807})", nullptr},
        {R"({"m_i64":9223372036854775808})", range},
        {R"({"m_i64":-9223372036854775808})", nullptr},
    };
    for (const auto& c : cases) {
        // The gtest macros guard against a dangling else, so the else below belongs to the test of
        // c.error even without braces.
        if (!c.error) EXPECT_NO_THROW(d.Deserialize<JmRecord>(c.json)) << c.json;
        else EXPECT_NE(ErrorOf([&] { d.Deserialize<JmRecord>(c.json); }).find(c.error), std::string::npos) << c.json;
    }
    // 2.5 gives 2 where rounding half up would give 3, and the next check gives 4 where cutting
    // off the fraction would give 3.
    EXPECT_EQ(d.Deserialize<JmRecord>(R"({"m_i32":2.5})").m_i32, 2);  // half to even
    EXPECT_EQ(d.Deserialize<JmRecord>(R"({"m_i32":3.5})").m_i32, 4);
    EXPECT_EQ(d.Deserialize<JmRecord>(R"({"m_i32":true})").m_i32, 1);
    // Unlike integers, a float that is too large is no error: 1e300 exceeds the float maximum of
    // about 3.4e38 and turns into infinity.
    EXPECT_EQ(d.Deserialize<JmRecord>(R"({"m_f":1e300})").m_f, std::numeric_limits<float>::infinity());
}

TEST(Deserializer, ShapeMismatchAndBadJsonAreErrors) {
    Deserializer d;
    // These three give a list where a class belongs, an object where a list belongs, and a list
    // for a nested class.
    EXPECT_NE(ErrorOf([&] { d.Deserialize<JmRecord>(R"([1,2])"); }).find("invalid cast"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { d.Deserialize<JmRecord>(R"({"m_list":{"a":1}})"); }).find("invalid cast"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { d.Deserialize<JmRecord>(R"({"m_item":[1]})"); }).find("invalid cast"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { d.Deserialize<JmRecord>(R"({"m_color":"Purple"})"); }).find("Purple"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { d.Deserialize<JmRecord>("{\"m_i32\":1,\n\"m_text\":}"); }).find("line 2"),
              std::string::npos);
    // Empty text is a parse error and does not give a default object.
    EXPECT_THROW(d.Deserialize<JmRecord>(""), engine::JsonParseError);
    EXPECT_THROW(d.Deserialize<JmAbstractHolder>(R"({"m_p":{"m_x":1}})"), std::runtime_error);
}

TEST(Deserializer, EnumerationsByNameNumberOrCombination) {
    Deserializer d;
    // Names separated by a comma are combined: C is 4, as the quoted number below shows, and
    // together with A the value is 5.
    EXPECT_EQ(d.Deserialize<JmKinds>(R"({"m_flags":"A, C"})").m_flags, JmFlags(5));
    EXPECT_EQ(d.Deserialize<JmKinds>(R"({"m_flags":2})").m_flags, JmFlags::B);
    EXPECT_EQ(d.Deserialize<JmKinds>(R"({"m_flags":"4"})").m_flags, JmFlags::C);
    EXPECT_THROW(d.Deserialize<JmKinds>(R"({"m_flags":300})"), std::runtime_error);  // beyond uint8
    // Map keys are read as enumeration names, and std::map sorts them, so their order in the text
    // does not matter. std::vector<bool> packs its elements into bits, so there is no bool to
    // point at, and it needs filling in its own way.
    auto k = d.Deserialize<JmKinds>(R"({"m_byColor":{"Blue":2,"Red":1},"m_bools":[true,false,true]})");
    EXPECT_EQ(k.m_byColor, (std::map<JmColor, int32_t>{{JmColor::Red, 1}, {JmColor::Blue, 2}}));
    EXPECT_EQ(k.m_bools, (std::vector<bool>{true, false, true}));
}

TEST(Deserializer, ReadsTextIntoValueAndStringMaps) {
    Deserializer d;
    auto any = d.Deserialize<engine::JsonValue>(R"({"a":"x","b":1,"c":[true,undefined]})");
    ASSERT_TRUE(any.IsObject());
    EXPECT_EQ(any.Find("b")->AsInt(), 1);
    EXPECT_TRUE(any.Find("c")->AsArray()[1].IsNull());

    // Every value becomes text: true turns into "True" with a capital, undefined into an empty
    // string, and a nested object is written back as compact JSON.
    auto strings = d.Deserialize<std::map<std::string, std::string>>(
        R"({"a":"x","b":1,"c":true,"d":2.5,"e":undefined,"f":{"g":[1]}})");
    EXPECT_EQ(strings, (std::map<std::string, std::string>{
                           {"a", "x"}, {"b", "1"}, {"c", "True"}, {"d", "2.5"}, {"e", ""}, {"f", R"({"g":[1]})"}}));

    // ordered_map keeps insertion order, so "z" stays first; a std::map would begin with "a".
    auto ordered = d.Deserialize<nlohmann::ordered_map<std::string, std::string>>(R"({"z":"1","a":"2"})");
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_EQ(ordered.begin()->first, "z");
}

TEST(Deserializer, RegisteredCreatorMakesTheObject) {
    struct SquareMaker : Deserializer::CustomCreator {
        // Receives the JSON node to be built and the node around it. Returning an empty ObjectPtr
        // declines, and the Deserializer then makes the object itself. seenParent is overwritten
        // on each call, so it reflects the last one.
        engine::ObjectPtr Create(const engine::JsonValue& src, const engine::JsonValue* parent) override {
            seenParent = parent != nullptr;
            if (src.Find("skip")) return {};
            auto sq = std::make_shared<JmSquare>();
            sq->m_side = 99;
            return {sq, engine::TypeRegistry::Of<JmSquare>()};
        }
        // Names the declared class the creator answers for, which may be a base of the class it
        // makes.
        const engine::TypeInfo* TypeToCreate() override { return engine::TypeRegistry::Of<JmShape>(); }
        bool seenParent = false;
    };
    // Held by shared_ptr so that the test can still read seenParent after handing the creator
    // over.
    auto maker = std::make_shared<SquareMaker>();
    Deserializer d;
    d.RegisterCreator(maker);
    auto scene = d.Deserialize<JmScene>(R"({"m_main":{"m_name":"s"},"m_shapes":[{"skip":1,"m_name":"t"}]})");
    auto* sq = dynamic_cast<JmSquare*>(scene.m_main.get());
    ASSERT_NE(sq, nullptr);
    EXPECT_EQ(sq->m_side, 99);       // kept from the creator
    EXPECT_EQ(sq->m_name, "s");      // filled from the text
    EXPECT_TRUE(maker->seenParent);
    ASSERT_EQ(scene.m_shapes.size(), 1u);
    const JmShape& only = *scene.m_shapes[0];
    EXPECT_EQ(typeid(only), typeid(JmShape));  // the creator declined
}

TEST(Deserializer, DeserializeByTypeName) {
    Deserializer d;
    auto obj = d.Deserialize("JmItem", R"({"m_id":3,"m_name":"n"})");
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj.As<JmItem>()->m_id, 3);
    // The comma suffix is dropped here just as in a type hint.
    EXPECT_EQ(Deserializer::GetTypeByString("JmItem, museum"), engine::TypeRegistry::Of<JmItem>());
    EXPECT_THROW(d.Deserialize("NoSuchClass", "{}"), std::runtime_error);
}
