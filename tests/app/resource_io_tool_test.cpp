/*
 * Exercises loading from the resources folder, bundles, files and web addresses. The synchronous
 * calls return their result or fail at once. The asynchronous ones run as routines that advance
 * when the engine runs a frame, so the tests record what each callback receives, run frames, and
 * then judge the last step. Being done and having a result are separate facts: a failed asset or
 * bundle load still ends with a done state but hands over null. The tests redirect the static
 * resources path to a folder under the root and restore it afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FileUtils.h"
#include "app/LoadState.h"
#include "app/ResourceIOTool.h"
#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/AssetTypes.h"
#include "engine/BundleBuilder.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/TypeRegistry.h"
#include "engine/WWW.h"
#include "support/HttpTestPeer.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"
#include "support/PumpFrames.h"

namespace {

class ResourceIOToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = engine::Application::builtinResourcesPath;
        engine::Application::builtinResourcesPath = engine::Application::root() + "/res";
    }
    void TearDown() override { engine::Application::builtinResourcesPath = m_saved; }
    void PutResource(const std::string& rel, const std::string& text) {
        // ASSERT_TRUE returns from this helper alone; the calling test records the failure but
        // keeps running.
        ASSERT_TRUE(FileUtils::CreateTextFile(engine::Application::builtinResourcesPath + "/" + rel, text));
    }
    std::string m_saved;
};

TEST_F(ResourceIOToolTest, TextResourceIsFoundByPathWithoutExtension) {
    // The file starts with a UTF-8 byte order mark, which must not appear in the text that is
    // read.
    PutResource("Data/Items.txt", "\xEF\xBB\xBFid\tname");
    PutResource("ResourcesManifest.json", "{}");
    EXPECT_EQ(ResourceIOTool::ReadStringByResource("Data/Items.txt"), "id\tname");
    EXPECT_EQ(ResourceIOTool::ReadStringByResource("Data/Items"), "id\tname");
    // The extension in the request is ignored, so asking for .txt finds the .json file.
    EXPECT_EQ(ResourceIOTool::ReadStringByResource("ResourcesManifest.txt"), "{}");
    EXPECT_EQ(ResourceIOTool::ReadStringByResource("Data/Other.txt"), "");
    // The folder counts as well as the name: Items exists, but not under Missing. Nothing found
    // gives empty text, which looks the same as an empty file.
    EXPECT_EQ(ResourceIOTool::ReadStringByResource("Missing/Items.txt"), "");
}

TEST_F(ResourceIOToolTest, TextResourceOutsideTheResourcesFolderIsRefused) {
    // The file really exists, so the empty result and the logged error come from the refusal and
    // not from a missing file.
    ASSERT_TRUE(FileUtils::CreateTextFile(engine::Application::root() + "/secret.txt", "s"));
    testsupport::LogCapture log;
    EXPECT_EQ(ResourceIOTool::ReadStringByResource("../secret.txt"), "");
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ResourceIOToolTest, InstanceLivesOnOneKeptObject) {
    ResourceIOTool* first = ResourceIOTool::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ResourceIOTool::GetInstance(), first);
    engine::GameObject* go = first->gameObject();
    EXPECT_EQ(go->name(), "ResourceIO");
    EXPECT_TRUE(go->keptAcrossLoads());
    EXPECT_FALSE(first->m_loadState->isDone);
    // After this, first points to a destroyed component and must not be used. GetInstance has to
    // notice the loss and build a new object.
    engine::GameObject::DestroyImmediate(go);
    ResourceIOTool* second = ResourceIOTool::GetInstance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->gameObject()->name(), "ResourceIO");
}

TEST(LoadState, CompleteStateIsOneSharedDoneRecord) {
    const auto& a = LoadState::CompleteState();
    EXPECT_TRUE(a->isDone);
    EXPECT_FLOAT_EQ(a->progress, 1.0f);
    // Callers share a single record, so a change made through one pointer would be seen by all of
    // them.
    EXPECT_EQ(LoadState::CompleteState().get(), a.get());
}

TEST(LoadState, UpdateProgressCopiesTheRequest) {
    LoadState s;
    EXPECT_FALSE(s.isDone);
    EXPECT_FLOAT_EQ(s.progress, 0.0f);
    engine::ManualAsyncOperation op;
    op.SetProgress(0.4f);
    // The state takes the values at the moment of the call; it has to be called again to follow
    // the request.
    s.UpdateProgress(op);
    EXPECT_FALSE(s.isDone);
    EXPECT_FLOAT_EQ(s.progress, 0.4f);
    op.Complete();
    s.UpdateProgress(op);
    EXPECT_TRUE(s.isDone);
    // Completing the request raises the progress from 0.4 to 1 without a further SetProgress.
    EXPECT_FLOAT_EQ(s.progress, 1.0f);
}

}  // namespace

namespace {

// What each step of an asynchronous load handed its callback.
struct Step {
    bool done;
    float progress;
    bool result;
};

class AsyncLoads : public ResourceIOToolTest {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        // An override replaces the base method, so the base must be called by name or the
        // resources path would not be redirected. TearDown does the same to restore it.
        ResourceIOToolTest::SetUp();
    }
    void TearDown() override {
        engine::Engine::Reset();
        ResourceIOToolTest::TearDown();
    }
    // A bundle named "notes" holding the text file, built into the data folder.
    std::string BuildBundle(const std::string& text) {
        const std::string src = engine::Application::root() + "/bundlesrc";
        // ASSERT macros need a function that returns void, so this one uses EXPECT and carries on
        // after a failure.
        EXPECT_TRUE(FileUtils::CreateTextFile(src + "/notes/readme.txt", text));
        EXPECT_TRUE(FileUtils::CreateTextFile(src + "/bundles.json",
                                              R"({"bundles": [{"name": "notes", "files": ["notes/readme.txt"]}]})"));
        const std::string out = engine::Application::root() + "/bundleout";
        engine::BundleBuildResult r = engine::BundleBuilder::Build(src, out);
        EXPECT_TRUE(r.ok) << r.error;
        // The built file carries the bundle's name from bundles.json, without an extension.
        return out + "/notes";
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::RunFrame(0.02f);
    }
};

}  // namespace

TEST_F(AsyncLoads, ResourceLoadReportsEachStepThenTheAsset) {
    PutResource("Data/Items.txt", "id\tname");
    std::vector<Step> steps;
    std::shared_ptr<engine::Asset> got;
    // The variable's value is not used; its address identifies the owner of the callback.
    int token = 0;
    // The lambda refers to local variables, so the loads have to finish before the test returns.
    LoadCallBack cb = LoadCallBack::Bind(&token, [&](const std::shared_ptr<LoadState>& s, const std::shared_ptr<engine::Asset>& a) {
        steps.push_back({s->isDone, s->progress, a != nullptr});
        got = a;
    });
    ResourceIOTool::ResourceLoadAsync("Data/Items", nullptr, cb);
    ASSERT_EQ(steps.size(), 1u);  // the first step runs at once: not done yet
    EXPECT_FALSE(steps[0].done);
    EXPECT_FALSE(steps[0].result);
    Frames(3);
    ASSERT_GE(steps.size(), 2u);
    EXPECT_TRUE(steps.back().done);
    EXPECT_EQ(steps.back().progress, 1);
    // The result arrives as a plain Asset, so the cast is what shows that a text asset was
    // created.
    ASSERT_TRUE(std::dynamic_pointer_cast<engine::TextAsset>(got));
    EXPECT_EQ(std::dynamic_pointer_cast<engine::TextAsset>(got)->text(), "id\tname");
    EXPECT_TRUE(ResourceIOTool::GetInstance()->m_loadState->isDone);
    const size_t n = steps.size();
    Frames(2);
    EXPECT_EQ(steps.size(), n);  // the routine ended

    // A typed load that finds nothing of the type, and a missing path.
    for (const engine::TypeInfo* type : {engine::TypeRegistry::Of<engine::Sprite>(), static_cast<const engine::TypeInfo*>(nullptr)}) {
        steps.clear();
        testsupport::LogCapture log;
        ResourceIOTool::ResourceLoadAsync(type ? "Data/Items" : "Data/Missing", type, cb);
        Frames(3);
        ASSERT_FALSE(steps.empty());
        EXPECT_TRUE(steps.back().done);
        EXPECT_FALSE(steps.back().result);
        EXPECT_EQ(log.Errors().size(), 1u);
    }
}

TEST_F(AsyncLoads, BundleLoadNamesTheBundleAfterItsPath) {
    const std::string path = BuildBundle("hello bundle");
    std::vector<Step> steps;
    std::shared_ptr<engine::AssetBundle> got;
    int token = 0;
    auto cb = AssetBundleLoadCallBack::Bind(&token, [&](const std::shared_ptr<LoadState>& s, const std::shared_ptr<engine::AssetBundle>& b) {
        steps.push_back({s->isDone, s->progress, b != nullptr});
        got = b;
    });
    ResourceIOTool::AssetsBundleLoadAsync(path, cb);
    Frames(3);
    ASSERT_GE(steps.size(), 2u);
    EXPECT_FALSE(steps.front().done);
    EXPECT_TRUE(steps.back().done);
    ASSERT_TRUE(got);
    // name() is the path it was loaded from, while bundleName() is the name it was built under.
    EXPECT_EQ(got->name(), path);
    EXPECT_EQ(got->bundleName(), "notes");
    // The callback's receiver owns the open bundle and has to unload it.
    got->Unload(true);

    // Not a bundle: done without one.
    ASSERT_TRUE(FileUtils::CreateTextFile(engine::Application::root() + "/fake.bundle", "not a bundle"));
    steps.clear();
    // Without clearing the old pointer, the check for a null result could not tell a new bundle
    // from the first one.
    got.reset();
    testsupport::LogCapture log;
    ResourceIOTool::AssetsBundleLoadAsync(engine::Application::root() + "/fake.bundle", cb);
    Frames(3);
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(steps.back().done);
    EXPECT_FALSE(got);
    EXPECT_FALSE(log.Errors().empty());
}

TEST_F(AsyncLoads, BundleTextIsReadAndTheBundleClosed) {
    const std::string path = BuildBundle("bundle text");
    EXPECT_EQ(ResourceIOTool::ReadStringByBundle(path), "bundle text");
    // ReadStringByBundle has to unload the bundle itself, because its caller gets the text and no
    // handle to close.
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_EQ(ResourceIOTool::ReadStringByBundle(path), "bundle text");  // closed, so it opens again
    testsupport::LogCapture log;
    // A missing bundle throws, whereas a missing text resource gives empty text.
    EXPECT_THROW(ResourceIOTool::ReadStringByBundle(engine::Application::root() + "/none.bundle"), std::runtime_error);
}

TEST_F(AsyncLoads, WebLoadOfAFileAndOfAServer) {
    const std::string file = engine::Application::root() + "/web/page.txt";
    ASSERT_TRUE(FileUtils::CreateTextFile(file, "local page"));
    testsupport::HttpTestPeer peer;
    struct Case {
        std::string url;
        testsupport::HttpTestPeer::Reply reply;
        std::string text;
        bool error;
    };
    const std::vector<Case> cases = {
        {file, {}, "local page", false},
        {"file://" + file, {}, "local page", false},
        {engine::Application::root() + "/web/missing.txt", {}, "", true},
        {peer.url("/page"), {200, "served page", "text/plain"}, "served page", false},
        {peer.url("/gone"), {404, "no such page", "text/plain"}, "", true},
    };
    for (const Case& c : cases) {
        // The reply must be in place before the load starts. For the file rows it is a default
        // value that goes unused.
        peer.SetReply(c.reply);
        std::vector<Step> steps;
        std::shared_ptr<engine::WWW> last;
        int token = 0;
        auto cb = WWWLoadCallBack::Bind(&token, [&](const std::shared_ptr<LoadState>& s, const std::shared_ptr<engine::WWW>& w) {
            steps.push_back({s->isDone, s->progress, w != nullptr});
            last = w;
        });
        ResourceIOTool::WWWLoadAsync(c.url, cb);
        // A server answers after an unknown number of frames, so this pumps until the done step
        // instead of running a fixed count.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !steps.empty() && steps.back().done; })) << c.url;
        EXPECT_FALSE(steps.front().done) << c.url;  // never done inside the call
        // Unlike asset and bundle loads, which pass null until they are done, a web load hands
        // over its object from the first step, even when it fails.
        for (const Step& s : steps) EXPECT_TRUE(s.result) << c.url;  // the load in every step
        EXPECT_EQ(last->text(), c.text) << c.url;
        EXPECT_EQ(!last->error().empty(), c.error) << c.url;
        const size_t n = steps.size();
        engine::Engine::RunFrame(0.02f);
        EXPECT_EQ(steps.size(), n) << c.url;
    }
}

TEST_F(AsyncLoads, TextFileRoutineGivesTheTextOrNothing) {
    const std::string file = engine::Application::root() + "/web/notes.txt";
    ASSERT_TRUE(FileUtils::CreateTextFile(file, "notes"));
    ResourceIOTool* host = ResourceIOTool::GetInstance();
    std::vector<std::string> got;
    int token = 0;
    auto cb = CallBack<const std::string&>::Bind(&token, [&](const std::string& t) { got.push_back(t); });
    engine::Coroutine a = host->StartCoroutine(FileUtils::LoadTxtFileIEnumerator(file, cb));
    engine::Coroutine b = host->StartCoroutine(FileUtils::LoadTxtFileIEnumerator(file + ".missing", cb));
    // Starting the routines delivers nothing yet; the callback runs in a later frame.
    EXPECT_TRUE(got.empty());
    Frames(3);
    // A missing file still calls back, with empty text, so a caller waiting for the answer is not
    // left hanging.
    EXPECT_EQ(got, (std::vector<std::string>{"notes", ""}));
    EXPECT_TRUE(a.IsDone());
    EXPECT_TRUE(b.IsDone());
}

TEST_F(ResourceIOToolTest, TextureFilesReadIntoPixelsAndWriteBackAsPng) {
    // 2 x 2, top row red and green, bottom row blue and white.
    const std::vector<uint8_t> top = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const std::string path = engine::Application::root() + "/textures/in.png";
    const std::string png = testsupport::MakePng(2, 2, top);
    ASSERT_TRUE(ResourceIOTool::CreateFile(path, std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size())));

    auto texture = ResourceIOTool::ReadTextureByFile(path, 2, 2);
    ASSERT_EQ(texture->width(), 2);
    ASSERT_EQ(texture->height(), 2);
    // y counts from the bottom, so the image's first row is y = 1: (0, 1) is red and (0, 0) is
    // blue.
    EXPECT_EQ(texture->GetPixel(0, 1), (engine::Color{1, 0, 0, 1}));  // bottom row first
    EXPECT_EQ(texture->GetPixel(1, 1), (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(texture->GetPixel(0, 0), (engine::Color{0, 0, 1, 1}));

    // Turns the white pixel at the bottom right black, so the written file differs from the one
    // that was read.
    texture->SetPixel(1, 0, engine::Color{0, 0, 0, 1});
    // The test does not create these two folders; writing the file has to do it.
    const std::string out = engine::Application::root() + "/written/deeper/out.png";
    ASSERT_TRUE(ResourceIOTool::WriteTexture2DByFile(out, *texture));
    auto again = ResourceIOTool::ReadTextureByFile(out, 1, 1);  // the image's size wins
    ASSERT_EQ(again->width(), 2);
    // PNG is lossless, so the pixels must match exactly after writing and reading.
    EXPECT_EQ(again->GetPixels(), texture->GetPixels());
}

TEST_F(ResourceIOToolTest, TextureFileThatIsMissingOrNoImageThrows) {
    EXPECT_THROW(ResourceIOTool::ReadTextureByFile(engine::Application::root() + "/none.png", 2, 2), std::runtime_error);
    const std::string path = engine::Application::root() + "/bad.png";
    // The content starts with a valid PNG signature, so looking at the first bytes is not enough
    // to reject it; the decoding has to fail.
    ASSERT_TRUE(ResourceIOTool::WriteStringByFile(path, "\x89PNG\r\n\x1a\nnot really"));
    EXPECT_THROW(ResourceIOTool::ReadTextureByFile(path, 2, 2), std::runtime_error);
}
