/*
 * Checks that a helper component copies the proportions of an image's sprite to the aspect ratio
 * fitter on the same object. SetUp builds one window with a complete node and four nodes that each
 * lack one thing the helper needs. Opening the window and running one frame is enough for the
 * helper to act; the tests then read the ratio, the resulting size and the log.
 */
#include "UiFixture.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "support/PngFile.h"
#include "ui/UIHelperComponents.h"
#include "ui/UIWindowBase.h"

using namespace uifw;

namespace {

class FitterHelper : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // "wide" is a 4 x 1 picture file, "flat" a record sprite of no height.
        std::vector<uint8_t> pixels(16, 255);
        // The 16 bytes are 4 × 1 pixels of four bytes each.
        Write("UI/wide.png", testsupport::MakePng(4, 1, pixels));
        Write("UI/flat.asset", R"({"assets": [{"type": "Sprite", "values": {"rect": [0, 0, 50, 0]}}]})");
        // The ratio starts at 1, which differs from the 4 of "wide", so a test can tell a changed
        // ratio from a kept one.
        const json fitter = C("AspectRatioFitter", {{"m_aspectMode", "WidthControlsHeight"}, {"m_aspectRatio", 1}});
        Add("Gallery",
            Window("Gallery", "UIWindowBase", "Normal",
                   {Node("Banner", {Rt(0, 0, 400, 400), C("Image"), C("ImageLoadComponent", {{"iconName", "wide"}}),
                                    fitter, C("AspectRatioFitterHelper")}),
                    Node("NoFitter", {Rt(0, 0, 100, 100), C("Image"), C("ImageLoadComponent", {{"iconName", "wide"}}),
                                      C("AspectRatioFitterHelper")}),
                    Node("NoImage", {Rt(0, 0, 100, 100), fitter, C("AspectRatioFitterHelper")}),
                    Node("NoSprite", {Rt(0, 0, 100, 100), C("Image"), fitter, C("AspectRatioFitterHelper")}),
                    Node("Flat", {Rt(0, 0, 100, 100), C("Image"), C("ImageLoadComponent", {{"iconName", "flat"}}),
                                  fitter, C("AspectRatioFitterHelper")})},
                   {"Banner", "NoFitter", "NoImage", "NoSprite", "Flat"}));
        Reload();
        UIManager::Init();
    }
    engine::AspectRatioFitter* FitterOf(UIWindowBase* w, const char* name) {
        // Gives null for a node without a fitter, such as NoFitter.
        return w->GetChildObject(name)->GetComponent<engine::AspectRatioFitter>();
    }
};

}  // namespace

TEST_F(FitterHelper, TheFitterTakesTheRatioOfTheImagesSprite) {
    UIWindowBase* w = UIManager::OpenUIWindow("Gallery");
    Frames(1);
    auto* banner = FitterOf(w, "Banner");
    // The sprite is 4 wide and 1 high, so the ratio is 4. Width controls height, so the width
    // stays 400 and the height drops from 400 to 400 / 4 = 100.
    EXPECT_FLOAT_EQ(banner->aspectRatio(), 4);
    auto* rt = dynamic_cast<engine::RectTransform*>(w->GetChildObject("Banner")->transform());
    EXPECT_FLOAT_EQ(rt->rect().width, 400);
    EXPECT_FLOAT_EQ(rt->rect().height, 100);
}

TEST_F(FitterHelper, MissingPiecesAreLoggedAndTheRatioKept) {
    UIWindowBase* w = UIManager::OpenUIWindow("Gallery");
    Frames(1);
    EXPECT_TRUE(m_log.Contains("AspectRatioFitterHelper on NoFitter: no AspectRatioFitter"));
    EXPECT_TRUE(m_log.Contains("AspectRatioFitterHelper on NoImage: no Image"));
    EXPECT_TRUE(m_log.Contains("AspectRatioFitterHelper on NoSprite: the Image has no sprite of known size"));
    EXPECT_TRUE(m_log.Contains("AspectRatioFitterHelper on Flat: the sprite flat has no height"));
    // NoFitter is left out because it has no ratio to read. Flat would need 50 / 0, so its ratio
    // must stay at 1.
    for (const char* name : {"NoImage", "NoSprite", "Flat"}) EXPECT_FLOAT_EQ(FitterOf(w, name)->aspectRatio(), 1) << name;
}
