/*
 * Loads and releases fonts by name through the service that AssetsSetup::Install registers, and
 * checks the reference counts this leaves. A name goes through the tab-separated manifest to a
 * path, and the counts are kept under that path, not under the name.
 */
#include <gtest/gtest.h>

#include "AssetsFixture.h"
#include "app/IFontLoader.h"
#include "app/Upward.h"
#include "assets/AssetsSetup.h"
#include "engine/AssetTypes.h"
#include "support/LogCapture.h"

namespace {

// Fonts through the installed upward service, on real resource files.
class FontLoader : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        engine::Engine::Reset();
        std::string res = engine::Application::root() + "/fontres";
        // The files and the manifest are written before UseResources and Initialize, so that both
        // find a complete folder.
        Write(res + "/Fonts/Body.asset", R"({"assets": [{"type": "Font", "name": "NotoSans-Regular"}]})");
        Write(res + "/ui/Note.txt", "not a font");
        Write(res + "/ResourcesManifest.txt", "key\tPath\nbody\tFonts/Body\nnote\tui/Note\n");
        UseResources(res);
        ResourceManager::Initialize(AssetsLoadType::Resources, true);
        AssetsSetup::Install();
    }
    void TearDown() override {
        // The registration is global and would otherwise outlast this test.
        RegisterUpward<IFontLoader>(nullptr);
        engine::Engine::Reset();
        AssetsFixture::TearDown();
    }
};

TEST_F(FontLoader, LoadCountsAndReleaseGivesBack) {
    ASSERT_NE(FindUpward<IFontLoader>(), nullptr);
    std::shared_ptr<engine::Font> font = CallUpward(&IFontLoader::LoadFont, std::string("body"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name(), "NotoSans-Regular");
    // The result is dropped, yet the count rises to 2: it follows the calls, not the pointers
    // still alive, so each load needs its own release.
    CallUpward(&IFontLoader::LoadFont, std::string("body"));
    EXPECT_EQ(Count("Fonts/Body"), 2);
    CallUpward(&IFontLoader::ReleaseFont, std::string("body"));
    EXPECT_EQ(Count("Fonts/Body"), 1);
}

TEST_F(FontLoader, NoFontOrUnknownNameLoadsNothingAndHoldsNothing) {
    testsupport::LogCapture log;
    EXPECT_FALSE(CallUpward(&IFontLoader::LoadFont, std::string("note")));
    // Zero or less means not held, so a failed load needs no release.
    EXPECT_LE(Count("ui/Note.txt"), 0);
    EXPECT_TRUE(log.Contains("Error=> Load Name :note  Type:engine::Font"));
    // A name missing from the manifest throws, whereas one that leads to the wrong type returns
    // null and logs an error.
    EXPECT_THROW(CallUpward(&IFontLoader::LoadFont, std::string("ghost")), std::exception);
}

}  // namespace
