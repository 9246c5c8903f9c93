/*
 * Checks helpers around the script layer: values kept as a type name plus JSON text, the choice
 * between built-in and stored boot configuration, JSON maps and message sending, type lookup for
 * the editor, and layer and screen placement. SvSample and SvKind are registered so that the value
 * and editor tests have known types to find. Application paths, screen size, layer names and the
 * network sender are process-wide, so tests that change them put them back at the end.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/EditorTool.h"
#include "app/GameBootConfig.h"
#include "app/INetworkMessageSender.h"
#include "app/ScriptHelpers.h"
#include "app/ScriptValues.h"
#include "app/Upward.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/LayerMask.h"
#include "engine/Resources.h"
#include "support/LogCapture.h"
#include "engine/ui/Camera.h"

#include <nlohmann/json.hpp>

namespace {

using testsupport::LogCapture;

struct SvSample {
    int32_t level = 0;
    std::string title;
    std::map<std::string, int32_t> scores;
};
enum class SvKind { One = 0, Two = 1 };

}  // namespace

// Registration stands at global scope, between two halves of the anonymous namespace, whose names
// are still visible here. The field list decides what a ClassValue snapshot holds: three fields,
// three values.
MUSEUM_REGISTER_TYPE(SvSample, void);
MUSEUM_REGISTER_FIELDS(SvSample, level, title, scores);
MUSEUM_REGISTER_ENUM(SvKind, {{"One", 0}, {"Two", 1}});

namespace {

TEST(BaseValue, MapRecordsItsGenericTypeAndRebuildsFromJson) {
    std::map<std::string, int32_t> map = {{"a", 1}, {"b", 2}};
    BaseValue v("scores", map);
    EXPECT_TRUE(v.isGeneric);
    // The container comes first, then its key and value types, separated by bars.
    EXPECT_EQ(v.typeName, "Dictionary|String|Int32");
    // Only the three stored texts are copied over, so the map has to be rebuilt from them and not
    // from anything v may still hold.
    BaseValue fresh;
    fresh.name = v.name;
    fresh.typeName = v.typeName;
    fresh.value = v.value;
    using Map = std::map<std::string, int32_t>;
    EXPECT_EQ(fresh.GetValue<Map>(), map);
    EXPECT_TRUE(fresh.EqualTo(&v));
    EXPECT_FALSE(fresh.EqualTo(nullptr));
}

TEST(BaseValue, EmptyOrUnreadableValuesGiveNone) {
    BaseValue none;
    EXPECT_EQ(none.GetValue<int32_t>(), std::nullopt);
    BaseValue bad;
    bad.name = "n";
    bad.typeName = "Int32";
    // Valid JSON, but a string where Int32 is asked for: the read must end in a log entry and an
    // empty result, not in an exception.
    bad.value = "\"text\"";
    // Capture starts after the empty value was read, so the test leaves open whether that case
    // logs anything.
    LogCapture log;
    EXPECT_EQ(bad.GetValue<int32_t>(), std::nullopt);
    ASSERT_FALSE(log.Errors().empty());
    // rfind with position 0 is a starts-with test. What follows the line break in the message is
    // left unchecked.
    EXPECT_EQ(log.Errors().back().rfind("Error name:n value : \"text\"  typeName:Int32\n", 0), 0u);
}

TEST(ClassValue, SnapshotWritesBackIntoANewOrGivenObject) {
    SvSample sample{7, "hall", {{"x", 3}}};
    ClassValue snapshot(sample);
    EXPECT_EQ(snapshot.ScriptName, "SvSample");
    ASSERT_EQ(snapshot.fieldValues.size(), 3u);
    // The snapshot alone is enough here: ScriptName selects the class to create, and the field
    // values are then written into the new object.
    auto made = snapshot.GetValue().As<SvSample>();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->level, 7);
    EXPECT_EQ(made->title, "hall");
    EXPECT_EQ(made->scores, sample.scores);
    EXPECT_FALSE(ClassValue().GetValue());
}

// Follows one stored copy through three loads. Build time 5 is first written to storage with
// false; a built-in text with true but still 5 loses to that copy; build time 6 differs, so the
// copy is overwritten and true comes through.
TEST(GameBootConfig, PersistentCopyWithTheSameBuildTimeWins) {
    const std::string res = engine::Application::root() + "/res";
    const std::string saved = engine::Application::builtinResourcesPath;
    engine::Application::builtinResourcesPath = res;
    const auto savedPlatform = engine::Application::platform;
    engine::Application::platform = engine::RuntimePlatform::Android;
    ASSERT_TRUE(engine::WriteFileAtomic(res + "/GameBootConfig.txt", R"({"runInBackground": false, "allAppModuleSetting": {}, "buildTime": 5})"));
    LogCapture log;
    auto first = GameBootConfig::LoadConfig();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->runInBackground);
    EXPECT_TRUE(log.Contains("GameBootConfig写入沙盒"));
    // The built-in text changes but keeps its build time: the stored copy stays.
    ASSERT_TRUE(engine::WriteFileAtomic(res + "/GameBootConfig.txt", R"({"runInBackground": true, "allAppModuleSetting": {}, "buildTime": 5})"));
    // Drops the loaded text so that the next load sees the rewritten file. Otherwise the check
    // below could pass merely because the old text was still in memory.
    engine::Resources::UnloadUnusedAssets();
    EXPECT_FALSE(GameBootConfig::LoadConfig()->runInBackground);
    ASSERT_TRUE(engine::WriteFileAtomic(res + "/GameBootConfig.txt", R"({"runInBackground": true, "allAppModuleSetting": {}, "buildTime": 6})"));
    engine::Resources::UnloadUnusedAssets();
    EXPECT_TRUE(GameBootConfig::LoadConfig()->runInBackground);
    EXPECT_TRUE(log.Contains("GameBootConfig覆盖写入：6"));
    engine::Application::builtinResourcesPath = saved;
    engine::Application::platform = savedPlatform;
}

TEST(ScriptHelpers, ChildrenGoAndJsonMapsRoundTrip) {
    auto* parent = engine::GameObject::Create("parent");
    auto* child = engine::GameObject::Create("child");
    child->transform()->SetParent(parent->transform());
    EXPECT_EQ(SceneObjectLuaHelper::Find("child"), child);
    SceneObjectLuaHelper::DeleteAllChild(parent);
    // The child is looked up only after a frame, so deletion that waits for the frame has been
    // carried out.
    engine::Engine::RunFrame(0.1f);
    EXPECT_FALSE(engine::GameObject::Find("child"));
    // A null parent must be accepted quietly.
    SceneObjectLuaHelper::DeleteAllChild(nullptr);

    std::map<std::string, std::string> m = {{"MT", "login"}, {"name", "中文"}};
    EXPECT_EQ(JsonLuaHelper::Json2Dict(JsonLuaHelper::Dict2Json(m)), m);
    EXPECT_EQ(JsonLuaHelper::Json2Dict(std::nullopt), std::nullopt);
    LogCapture log;
    // Well-formed JSON, but an array cannot become a map, so it counts as an error and is logged
    // once.
    EXPECT_EQ(JsonLuaHelper::Json2Dict("[1]"), std::nullopt);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(EditorTool, EnumerationsByNameAndIndex) {
    const auto names = EditorTool::GetAllEnumType();
    const int index = EditorTool::GetAllEnumTypeIndex("SvKind");
    // Checked before the cast below: -1 as size_t would index far outside the list.
    ASSERT_GE(index, 0);
    EXPECT_EQ(names[static_cast<size_t>(index)], "SvKind");
    EXPECT_EQ(EditorTool::GetAllEnumTypeIndex("NoSuchEnum"), -1);
    EXPECT_TRUE(EditorTool::GetType("SvSample"));
    EXPECT_FALSE(EditorTool::GetType("NoSuchType"));
}

TEST(EditorTool, TypesAreTheGameCodesClassesWithoutTheEngines) {
    std::set<std::string> names;
    // Full names keep the namespace, as in "engine::Text", while SvSample is listed bare although
    // it sits in an anonymous namespace.
    for (const engine::TypeInfo* t : EditorTool::GetTypes()) names.insert(t->fullName);
    for (const char* game : {"SvSample", "ClipboardTest", "LayerLuaHelper", "LanguageFontComponent"})
        EXPECT_EQ(names.count(game), 1u) << game;
    for (const char* own : {"engine::Text", "engine::Camera", "engine::Font"}) EXPECT_EQ(names.count(own), 0u) << own;
    ASSERT_TRUE(EditorTool::GetType("engine::Text"));  // still found by name
}

// What the framework network was handed, member order kept.
struct SentTexts : INetworkMessageSender {
    std::vector<std::string> sent;
    void SendMessage(const nlohmann::ordered_json& data) override { sent.push_back(data.dump()); }
};

TEST(ScriptHelpers, SendMessageHandsTheParsedObjectToTheNetwork) {
    SentTexts net;
    // The registry is given the address of a local, so it must be cleared before net goes out of
    // scope; the null registration below does that and also sets up the case without a network.
    RegisterUpward<INetworkMessageSender>(&net);
    JsonLuaHelper::SendMessage(R"({"MT":"Login2Server","uid":7,"name":"中文"})");
    JsonLuaHelper::SendMessage(R"({"x":1})");  // the network refuses it, not the helper
    LogCapture log;
    JsonLuaHelper::SendMessage("{not json");
    // Empty text is not valid JSON either, hence the second of the two errors.
    JsonLuaHelper::SendMessage("");
    EXPECT_EQ(net.sent, (std::vector<std::string>{R"({"MT":"Login2Server","uid":7,"name":"中文"})", R"({"x":1})"}));
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(log.Errors()[0].rfind("JsonLuaHelper SendMessage: ", 0), 0u);
    RegisterUpward<INetworkMessageSender>(nullptr);
    JsonLuaHelper::SendMessage(R"({"MT":"A"})");  // no network: logged, nothing sent
    EXPECT_TRUE(log.Contains("INetworkMessageSender is not registered"));
    EXPECT_EQ(net.sent.size(), 2u);
}

class Layers : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops layer names added by another test, so "Ground" is unknown again at the start.
        engine::LayerMask::ResetForTests();
        m_w = engine::Screen::width;
        m_h = engine::Screen::height;
    }
    void TearDown() override {
        engine::LayerMask::ResetForTests();
        engine::Screen::width = m_w;
        engine::Screen::height = m_h;
        engine::Engine::Reset();
    }
    int m_w = 0, m_h = 0;
};

TEST_F(Layers, NamesMapToLayersAndMasks) {
    EXPECT_EQ(engine::LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(engine::LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(engine::LayerMask::NameToLayer("Ground"), -1);
    EXPECT_EQ(engine::LayerMask::NameToLayer(""), -1);
    // Layers run from 0 to 31, so 32 and -1 are refused, as is 5, which already belongs to "UI".
    EXPECT_TRUE(engine::LayerMask::SetLayerName(31, "Ground"));
    EXPECT_FALSE(engine::LayerMask::SetLayerName(32, "Far"));
    EXPECT_FALSE(engine::LayerMask::SetLayerName(5, "NotUI"));
    EXPECT_FALSE(engine::LayerMask::SetLayerName(-1, "Neg"));
    EXPECT_EQ(engine::LayerMask::NameToLayer("Ground"), 31);
    EXPECT_EQ(engine::LayerMask::LayerToName(31), "Ground");
    EXPECT_EQ(engine::LayerMask::LayerToName(32), "");
    // The unknown "Nope" adds no bit. Shifting an unsigned 1 matters for layer 31, whose bit is
    // the sign bit of int, so the resulting mask is negative.
    EXPECT_EQ(engine::LayerMask::GetMask({"UI", "Ground", "Nope"}), int((1u << 5) | (1u << 31)));
}

TEST_F(Layers, SetLayerMovesTheObjectAndItsDirectChildrenOnly) {
    engine::LayerMask::SetLayerName(8, "Model");
    auto* root = engine::GameObject::Create("root");
    auto* child = engine::GameObject::Create("child");
    auto* grandchild = engine::GameObject::Create("grandchild");
    child->transform()->SetParent(root->transform());
    grandchild->transform()->SetParent(child->transform());
    // The first name that exists wins: "Nope" is skipped and "Model" gives 8, so "UI" is never
    // used.
    LayerLuaHelper::SetLayer(root->transform(), {"Nope", "Model", "UI"});
    EXPECT_EQ(root->layer(), 8);
    EXPECT_EQ(child->layer(), 8);
    EXPECT_EQ(grandchild->layer(), 0);

    LogCapture log;
    // With no usable name the layers stay as they are and one error lists all the names tried. An
    // empty list gives the same message with nothing after it, and a null transform logs no error.
    LayerLuaHelper::SetLayer(root->transform(), {"Nope", "Gone"});
    LayerLuaHelper::SetLayer(root->transform(), {});
    LayerLuaHelper::SetLayer(nullptr, {"UI"});
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"LayerLuaHelper SetLayer: no layer named Nope, Gone",
                                                      "LayerLuaHelper SetLayer: no layer named "}));
    EXPECT_EQ(root->layer(), 8);
}

TEST_F(Layers, ScreenPosPutsTheScreenCentreAtTheOrigin) {
    engine::Screen::width = 1081;  // odd: the half is taken in whole pixels
    engine::Screen::height = 1920;
    auto* camObj = engine::GameObject::Create("Main Camera");
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->m_orthographic = true;
    // Half the visible height in world units, so 20 units fill 1920 pixels: 96 pixels per unit.
    cam->m_orthographicSize = 10;
    camObj->transform()->SetPosition({0, 0, -10});
    auto* target = engine::GameObject::Create("target");
    auto* self = engine::GameObject::Create("self");
    struct Case {
        engine::Vector3 world;
        float offX, offY;
        engine::Vector3 local;
    };
    // Half the visible width in world units, about 5.63, so -halfW lies exactly on the left edge.
    const float halfW = 10.0f * 1081 / 1920;
    // Expected values are screen pixels minus half the screen (540, 960), plus the offsets, with
    // the distance from the camera as z. For the second case y is 1920 - 960 - 4 = 956, x is 540.5
    // - 540 + 3 = 3.5, and z is 5 - (-10) = 15.
    const std::vector<Case> cases = {
        {{0, 0, 0}, 0, 0, {0.5f, 0, 10}},          // centre (x 540.5 less 540)
        {{0, 10, 5}, 3, -4, {3.5f, 956, 15}},       // top edge, offsets added
        {{-halfW, -10, 0}, 0, 0, {-540, -960, 10}}, // bottom left corner
    };
    for (const Case& c : cases) {
        target->transform()->SetPosition(c.world);
        LayerLuaHelper::SetScreenPos(self, target, c.offX, c.offY);
        engine::Vector3 p = self->transform()->localPosition();
        EXPECT_NEAR(p.x, c.local.x, 0.01f) << c.world.ToString();
        EXPECT_NEAR(p.y, c.local.y, 0.01f) << c.world.ToString();
        EXPECT_NEAR(p.z, c.local.z, 0.01f) << c.world.ToString();
    }
    // No enabled main camera, or a point behind a perspective camera: left where it is.
    self->transform()->SetLocalPosition({7, 7, 7});
    cam->m_orthographic = false;
    // The camera stands at z = -10, so a target at -20 is behind it.
    target->transform()->SetPosition({0, 0, -20});
    LayerLuaHelper::SetScreenPos(self, target);
    // The target then returns to a visible spot, so the disabled camera is the only reason left
    // for doing nothing.
    cam->SetEnabled(false);
    target->transform()->SetPosition({0, 0, 0});
    LayerLuaHelper::SetScreenPos(self, target);
    LayerLuaHelper::SetScreenPos(nullptr, target);
    EXPECT_EQ(self->transform()->localPosition(), (engine::Vector3{7, 7, 7}));
    cam->SetEnabled(true);
    LayerLuaHelper::SetScreenPos(self, target);  // perspective, straight ahead: the centre
    EXPECT_NEAR(self->transform()->localPosition().x, 0.5f, 0.01f);
    EXPECT_NEAR(self->transform()->localPosition().y, 0, 0.01f);
}

}  // namespace
