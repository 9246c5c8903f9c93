/*
 * Checks how files in a resources folder become assets, and how templates become trees of game
 * objects. The fixture writes a small folder under the application root and points the global
 * resources path at it; tests then load by path without extension, by type, or through requests
 * that the frame loop completes. Loaded assets are shared: repeated loads give the same object
 * until it is unloaded or destroyed, and a Ref shows whether its asset is still alive without
 * keeping it loaded. Failures fall into three groups: a missing file gives null silently, a
 * refused path or malformed file gives null with one error, and a template that cannot be built
 * throws from Instantiate.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/AssetTypes.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "support/LogCapture.h"

namespace {

// Component that records what template building did to it: the number passed in the JSON values
// and whether Awake ran.
class TemplateProbe : public engine::Behaviour {
public:
    int value = 0;
    bool awoken = false;
    // A values object without a "value" entry gives 0, the same as the field's initial value.
    void LoadEditorValues(const nlohmann::json& v) override { value = v.value("value", 0); }
    void Awake() override { awoken = true; }
};
// Registration lets the "type" string in a template's JSON find this class; a name without it
// fails in Instantiate, as the NoSuchComponent case shows.
MUSEUM_REGISTER_TYPE(TemplateProbe, engine::Behaviour);

// An empty behaviour, needed only because a routine has to be started on a component.
struct Host : engine::Behaviour {};

// The inner name differs from the file name LoginWindow, so tests can tell which one the asset and
// its clones take. The values 3 and 7 tell the root's probe from the child's.
const char* kWindowTemplate = R"({
  "name": "Whatever",
  "components": [{"type": "TemplateProbe", "values": {"value": 3}}],
  "children": [{"name": "Title", "position": [0, 5, 0],
                "components": [{"type": "TemplateProbe", "values": {"value": 7}}]}]
})";

// Two assets in one file. The first record is the main asset, given by an untyped load; the sprite
// is reached by asking for its type.
const char* kIconRecords = R"({"assets": [
  {"type": "Texture", "values": {"width": 64, "height": 32}},
  {"type": "Sprite", "values": {"rect": [0, 0, 64, 32], "pivot": [0, 1]}}
]})";

// Gives each test its own resources folder and puts the global path back afterwards, so tests that
// run later do not see it.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = engine::Application::builtinResourcesPath;
        m_res = engine::Application::root() + "/res";
        engine::Application::builtinResourcesPath = m_res;
        // The text starts with a UTF-8 byte order mark. The last hex escape ends before the h,
        // which is not a hex digit, so the string is three bytes followed by hello.
        Write("Data/Greeting.txt", "\xEF\xBB\xBFhello");
        Write("ui/LoginWindow.template", kWindowTemplate);
        Write("ui/icon.asset", kIconRecords);
        Write("audio/click.asset", R"({"assets": [{"type": "AudioClip", "values": {"length": 0.5}}]})");
        Write("fonts/main.asset", R"({"assets": [{"type": "Font"}, {"type": "Shader", "name": "Outline"}]})");
    }
    void TearDown() override { engine::Application::builtinResourcesPath = m_saved; }

    void Write(const std::string& rel, const std::string& content) {
        // No folder is created first, so WriteFileAtomic is relied on to make missing parents such
        // as res/ui.
        ASSERT_TRUE(engine::WriteFileAtomic(m_res + "/" + rel, content));
    }

    std::string m_saved, m_res;
};

TEST_F(ResourcesTest, EachFileKindLoadsByPathWithoutExtension) {
    struct Case {
        const char* path;
        const char* type;
        const char* name;
    } cases[] = {
        {"Data/Greeting", "TextAsset", "Greeting"},
        {"ui/LoginWindow", "Template", "LoginWindow"},
        {"ui/icon", "Texture", "icon"},
        {"audio/click", "AudioClip", "click"},
        {"fonts/main", "Font", "main"},
    };
    for (const auto& c : cases) {
        auto a = engine::Resources::Load(c.path);
        ASSERT_TRUE(a) << c.path;
        EXPECT_EQ(a->TypeName(), c.type) << c.path;
        EXPECT_EQ(a->name(), c.name) << c.path;
    }
    auto text = engine::Resources::Load<engine::TextAsset>("Data/Greeting");
    // bytes() keeps the byte order mark that text() strips.
    EXPECT_EQ(text->bytes(), "\xEF\xBB\xBFhello");
    EXPECT_EQ(text->text(), "hello");
    EXPECT_EQ(text->ToString(), "Greeting (TextAsset)");
    auto clip = engine::Resources::Load<engine::AudioClip>("audio/click");
    // The record gives a length of 0.5 and no rate, so 22050 samples means a default of 44100: 0.5
    // * 44100 = 22050.
    EXPECT_EQ(clip->samples(), 22050);
    // A name in the record wins over the file name; the Font in the same file has none and is
    // called main.
    EXPECT_EQ(engine::Resources::Load<engine::Shader>("fonts/main")->name(), "Outline");
}

TEST_F(ResourcesTest, MissingPathGivesNullAndLogsNothing) {
    testsupport::LogCapture log;
    // These paths are well formed but match no resource: a wrong name, a name with its extension,
    // a folder, the empty path and an unknown folder. They count as missing, so code may probe for
    // optional files without filling the log.
    for (const char* path : {"Data/Nothing", "Data/Greeting.txt", "Data", "", "nowhere/at/all"}) {
        EXPECT_FALSE(engine::Resources::Load(path)) << path;
        EXPECT_FALSE(engine::Resources::Load<engine::TextAsset>(path)) << path;
    }
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ResourcesTest, PathLeavingTheResourcesFolderIsRefused) {
    // The file really exists one level above the resources folder, so a null for ../secret cannot
    // be put down to a missing file.
    ASSERT_TRUE(engine::WriteFileAtomic(engine::Application::root() + "/secret.txt", "key"));
    // In the second path ui/.. leads back to the resources folder and the next .. leaves it. The
    // last two would stay inside but are refused for their form: an empty segment and a backslash.
    for (const char* path : {"../secret", "ui/../../secret", "/tmp/secret", "ui//icon", "ui\\icon"}) {
        // A new capture for each path keeps the count at one error per refusal.
        testsupport::LogCapture log;
        EXPECT_FALSE(engine::Resources::Load(path)) << path;
        ASSERT_EQ(log.Errors().size(), 1u) << path;
        EXPECT_NE(log.Errors()[0].find("refused the path"), std::string::npos);
    }
}

TEST_F(ResourcesTest, TypedLoadPicksTheAssetOfThatTypeAtOnePath) {
    auto main = engine::Resources::Load("ui/icon");
    auto texture = engine::Resources::Load<engine::Texture>("ui/icon");
    auto sprite = engine::Resources::Load<engine::Sprite>("ui/icon");
    ASSERT_TRUE(texture && sprite);
    // Compares object identity, not content: the untyped load and the typed one must share a
    // single texture. The cast gives both pointers the same type.
    EXPECT_EQ(main, std::static_pointer_cast<engine::Asset>(texture));
    EXPECT_EQ(engine::Resources::Load("ui/icon", engine::TypeRegistry::Of<engine::Sprite>()),
              std::static_pointer_cast<engine::Asset>(sprite));
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 64, 32}));
    EXPECT_EQ(sprite->pivot(), (engine::Vector2{0, 1}));
    EXPECT_EQ(texture->width(), 64);
    // Four bytes for each of the 64 * 32 pixels make 8192. It is a lower bound, so the asset may
    // count overhead on top.
    EXPECT_GE(texture->GetRuntimeMemorySize(), 64 * 32 * 4);
    // The path exists, but no record in it has this type, so the result is null.
    EXPECT_FALSE(engine::Resources::Load<engine::AudioClip>("ui/icon"));
    // The base class matches every asset: the main asset comes first.
    EXPECT_EQ(engine::Resources::Load("ui/icon", engine::TypeRegistry::Of<engine::Asset>()), main);
}

TEST_F(ResourcesTest, LoadGivesTheSameObjectUntilItIsUnloaded) {
    auto first = engine::Resources::Load("Data/Greeting");
    EXPECT_EQ(engine::Resources::Load("Data/Greeting"), first);
    // A Ref turns false once the asset is destroyed, even though the shared pointer first still
    // keeps the C++ object in memory.
    engine::Ref<engine::Asset> handle(first);
    // The id is taken before unloading, to show later that the second load built a new object.
    const int firstId = first->GetInstanceID();

    engine::Resources::UnloadAsset(first.get());
    // The object can still be asked because first owns it: unloading marks the asset destroyed and
    // releases its content, but does not end the C++ object while a pointer holds it.
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_FALSE(handle);
    EXPECT_EQ(first->GetRuntimeMemorySize(), 0);

    auto again = engine::Resources::Load<engine::TextAsset>("Data/Greeting");
    ASSERT_TRUE(again);
    EXPECT_NE(again->GetInstanceID(), firstId);
    EXPECT_EQ(again->text(), "hello");
}

TEST_F(ResourcesTest, UnloadingTheTextureKeepsTheSpriteOfTheSamePath) {
    auto sprite = engine::Resources::Load<engine::Sprite>("ui/icon");
    // The temporary pointer lives until the end of the full statement, so the raw pointer is valid
    // during the call. The untyped load gives the main asset, here the texture.
    engine::Resources::UnloadAsset(engine::Resources::Load("ui/icon").get());
    auto texture = engine::Resources::Load<engine::Texture>("ui/icon");
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->IsDestroyed());
    // Loading the path again must replace only the destroyed texture. The sprite is still alive
    // and has to stay the same object, or holders of it would keep a stale copy.
    EXPECT_EQ(engine::Resources::Load<engine::Sprite>("ui/icon"), sprite);
}

TEST_F(ResourcesTest, UnloadUnusedAssetsFreesOnlyWhatNoCodeHolds) {
    auto held = engine::Resources::Load("Data/Greeting");
    // Only a Ref remains once the temporary pointer is gone, and a Ref does not count as a holder,
    // so this clip is freed below while held survives.
    engine::Ref<engine::Asset> dropped(engine::Resources::Load("audio/click"));
    ASSERT_TRUE(dropped);

    auto op = engine::Resources::UnloadUnusedAssets();
    // The sweep has finished by the time the call returns, so no frame has to run before the
    // checks.
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(held->IsDestroyed());
    EXPECT_FALSE(dropped);
    ASSERT_EQ(engine::Resources::Internal_LoadedAssets().size(), 1u);
    EXPECT_EQ(engine::Resources::Internal_LoadedAssets()[0], held);
}

TEST_F(ResourcesTest, UnloadAssetRefusesTemplates) {
    auto tmpl = engine::Resources::Load("ui/LoginWindow");
    testsupport::LogCapture log;
    engine::Resources::UnloadAsset(tmpl.get());
    EXPECT_FALSE(tmpl->IsDestroyed());
    EXPECT_EQ(log.Errors().size(), 1u);

    // Without the second argument a loaded asset is left alone; passing true is the explicit
    // consent to destroy it.
    engine::Asset::DestroyImmediate(tmpl.get());
    EXPECT_FALSE(tmpl->IsDestroyed());
    engine::Asset::DestroyImmediate(tmpl.get(), true);
    EXPECT_TRUE(tmpl->IsDestroyed());
}

TEST_F(ResourcesTest, MalformedResourceFileIsLoggedAndGivesNull) {
    // Each row is a file, its content, the path to load and a piece of the error expected. The
    // rows go from broken JSON through a wrong outer shape to bad values in a record. The misspelt
    // key in the last row is deliberate: unknown values are rejected instead of being ignored.
    struct Case {
        const char* file;
        const char* content;
        const char* path;
        const char* says;
    } cases[] = {
        {"bad/broken.template", "{\"name\": ", "bad/broken", "not valid JSON"},
        {"bad/list.template", "[1, 2]", "bad/list", "must be a JSON object"},
        {"bad/records.asset", "{\"items\": []}", "bad/records", "\"assets\" array"},
        {"bad/kind.asset", R"({"assets": [{"type": "Spaceship"}]})", "bad/kind", "not an asset type"},
        {"bad/negative.asset", R"({"assets": [{"type": "Sprite", "values": {"rect": [0, 0, -1, 2]}}]})",
         "bad/negative", "negative size"},
        {"bad/wide.asset", R"({"assets": [{"type": "Sprite", "values": {"pivot": [0, 1e300]}}]})", "bad/wide",
         "\"pivot\" must be an array of 2 numbers"},
        {"bad/huge.asset", R"({"assets": [{"type": "Texture", "values": {"width": 99999}}]})", "bad/huge",
         "\"width\" must be from 0 to 16384"},
        {"bad/typo.asset", R"({"assets": [{"type": "AudioClip", "values": {"lenght": 1}}]})", "bad/typo",
         "unknown value \"lenght\""},
    };
    for (const auto& c : cases) {
        Write(c.file, c.content);
        testsupport::LogCapture log;
        EXPECT_FALSE(engine::Resources::Load(c.path)) << c.file;
        ASSERT_EQ(log.Errors().size(), 1u) << c.file;
        EXPECT_NE(log.Errors()[0].find(c.says), std::string::npos) << log.Errors()[0];
    }
    // A file that fails to load must leave nothing behind in the list of loaded assets.
    EXPECT_EQ(engine::Resources::Internal_LoadedAssets().size(), 0u);
}

// Records each stage with its frame number. The routine keeps only the pointer to steps, so the
// vector must live until the routine has ended.
engine::Routine LoadInRoutine(std::vector<std::string>* steps) {
    steps->push_back("start@" + std::to_string(engine::Time::frameCount));
    auto text = engine::Resources::LoadAsync("Data/Greeting");
    co_await text;
    // An untyped request yields a base asset pointer. The cast gives null for another type or a
    // failed load, which the next line writes as "null".
    auto asset = std::dynamic_pointer_cast<engine::TextAsset>(text->asset());
    steps->push_back((asset ? asset->text() : "null") + "@" + std::to_string(engine::Time::frameCount));
    auto sprite = engine::Resources::LoadAsync<engine::Sprite>("ui/icon");
    auto missing = engine::Resources::LoadAsync("Data/Nothing");
    co_await sprite;
    // A request for a missing path still completes, with a null asset; otherwise this wait would
    // never end.
    co_await missing;
    steps->push_back(sprite->asset()->TypeName() + (missing->asset() ? "+found" : "+null") + "@" +
                     std::to_string(engine::Time::frameCount));
}

TEST_F(ResourcesTest, AsyncLoadCompletesInALaterFrameThroughARoutine) {
    auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
    std::vector<std::string> steps;
    host->StartCoroutine(LoadInRoutine(&steps));
    // StartCoroutine runs the routine up to its first co_await, so the first entry is there before
    // a frame has run.
    EXPECT_EQ(steps, (std::vector<std::string>{"start@0"}));

    engine::Engine::RunFrame(0.1f);  // the load runs at the end of this frame
    EXPECT_EQ(steps.size(), 1u);
    engine::Engine::RunFrames(4, 0.1f);
    // The load asked for in frame 0 runs at the end of frame 1, so the routine goes on in frame 2.
    // There it makes the next two requests and is past both waits in frame 4.
    EXPECT_EQ(steps, (std::vector<std::string>{"start@0", "hello@2", "Sprite+null@4"}));
}

TEST_F(ResourcesTest, AsyncRequestIsNotDoneBeforeTheFrameLoopRunsIt) {
    auto request = engine::Resources::LoadAsync("Data/Greeting");
    EXPECT_FALSE(request->isDone());
    EXPECT_FALSE(request->asset());
    // A request needs no routine waiting on it; running a frame is enough to complete it.
    engine::Engine::RunFrame(0.1f);
    EXPECT_TRUE(request->isDone());
    // Synchronous and asynchronous loads share the same loaded object.
    EXPECT_EQ(request->asset(), engine::Resources::Load("Data/Greeting"));
}

TEST_F(ResourcesTest, InstantiateMakesATreeNamedAfterTheTemplateWithClone) {
    auto tmpl = engine::Resources::Load<engine::Template>("ui/LoginWindow");
    ASSERT_TRUE(tmpl);
    auto* parent = engine::GameObject::Create("Canvas");
    engine::GameObject* a = engine::Instantiate(tmpl.get());
    engine::GameObject* b = engine::Instantiate(tmpl.get(), parent->transform());

    EXPECT_EQ(a->name(), "LoginWindow(Clone)");
    EXPECT_EQ(b->name(), "LoginWindow(Clone)");
    EXPECT_NE(a, b);
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_EQ(b->transform()->parent(), parent->transform());
    engine::Transform* title = a->transform()->Find("Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->localPosition(), (engine::Vector3{0, 5, 0}));
    auto* probe = title->gameObject()->GetComponent<TemplateProbe>();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->value, 7);
    // Awake has already run when Instantiate returns, so a caller may use the new tree at once.
    EXPECT_TRUE(probe->awoken);
    EXPECT_EQ(a->GetComponent<TemplateProbe>()->value, 3);
    // The template itself stays a description, not a scene object.
    EXPECT_EQ(tmpl->description()["name"], "Whatever");
    // Canvas plus two clones of two objects each (root and Title): 1 + 2 * 2 = 5. The loaded
    // template adds none.
    EXPECT_EQ(engine::GameObject::All().size(), 5u);
}

TEST_F(ResourcesTest, InstantiateRefusesNullAndUnbuildableTemplates) {
    EXPECT_THROW(engine::Instantiate(nullptr), std::invalid_argument);
    Write("ui/Broken.template", R"({"children": [{"name": "x", "components": [{"type": "NoSuchComponent"}]}]})");
    auto broken = engine::Resources::Load<engine::Template>("ui/Broken");
    // Loading does not look up component types, so this file loads; the unknown name is only met
    // when the tree is built.
    ASSERT_TRUE(broken);
    try {
        engine::Instantiate(broken.get());
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The message starts with the asset's name, which tells a reader of the log which template
        // file to look at.
        EXPECT_NE(std::string(e.what()).find("Instantiate Broken: "), std::string::npos) << e.what();
    }
    // The failed build must take down the objects it had already made, such as x.
    EXPECT_TRUE(engine::GameObject::All().empty());
    engine::Resources::UnloadUnusedAssets();
    auto window = engine::Resources::Load<engine::Template>("ui/LoginWindow");
    // The shared pointer keeps the memory valid, yet a destroyed template is refused with the same
    // exception as null.
    engine::Asset::DestroyImmediate(window.get(), true);
    EXPECT_THROW(engine::Instantiate(window.get()), std::invalid_argument);
}

TEST_F(ResourcesTest, EngineResetUnloadsEverything) {
    engine::Ref<engine::Asset> text(engine::Resources::Load("Data/Greeting"));
    // Left unfinished on purpose: Reset must drop the queued load too, so the frame run afterwards
    // does not complete it.
    auto pending = engine::Resources::LoadAsync("ui/icon");
    engine::Engine::Reset();
    EXPECT_FALSE(text);
    EXPECT_TRUE(engine::Resources::Internal_LoadedAssets().empty());
    engine::Engine::RunFrame(0.1f);
    EXPECT_FALSE(pending->isDone());
}

}  // namespace
