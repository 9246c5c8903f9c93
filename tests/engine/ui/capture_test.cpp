/*
 * Draws small UI scenes into an image and checks its pixels, and also checks the inspector's JSON
 * dump and the text measuring rules. The fixtures set a 360 x 640 screen with an equal reference
 * resolution, so one canvas unit is one pixel. Template positions count from the parent's centre
 * with y up, while image rows count down from the top, so a node at y 60 is centred on row 320 -
 * 60 = 260. Glyph shapes are not compared; the tests count pixels in a brightness range instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "engine/FileIO.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenCapture.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UIInspector.h"

using namespace uitest;

namespace {

class Screen : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::Screen::width = 360;
        engine::Screen::height = 640;
        json scaler = C("CanvasScaler", {{"m_uiScaleMode", "ScaleWithScreenSize"}, {"m_referenceResolution", {360, 640}}});
        // Panel covers x 80 to 280 and rows 220 to 420 and masks its children. Wide would reach
        // from x 30 to 330, so it loses 50 at each end. Hidden would cover rows 45 to 95 but is
        // switched off after the build.
        Build(Node("Canvas", {C("RectTransform"), C("Canvas"), scaler, C("GraphicRaycaster")},
                   {Node("Panel", {Rt(0, 0, 200, 200), C("Image", {{"m_color", {1, 0, 0, 1}}, {"m_sprite", "panel"}}), C("Mask")},
                         {Node("Wide", {Rt(0, 0, 300, 40), C("Image", {{"m_color", {0, 0, 1, 1}}})}),
                          Node("Title", {Rt(0, 60, 200, 40),
                                         C("Text", {{"m_text", "你好 <b>museum</b>"}, {"m_fontSize", 20},
                                                    {"m_alignment", "MiddleCenter"}, {"m_color", {1, 1, 1, 1}}})}),
                          Node("Ok", {Rt(0, -60, 100, 40), C("Image"), C("Button", {{"m_interactable", false}})})}),
                    Node("Hidden", {Rt(0, 250, 50, 50), C("Image", {{"m_color", {0, 1, 0, 1}}})})}));
        engine::GameObject::Find("Hidden")->SetActive(false);
    }
};

TEST_F(Screen, CaptureDrawsInOrderAndMasksClip) {
    const engine::CapturedImage img = engine::ScreenCapture::Capture();
    ASSERT_EQ(img.width, 360);
    ASSERT_EQ(img.height, 640);
    EXPECT_EQ(img.Pixel(5, 5), 0x000000ffu);        // nothing drawn: black
    EXPECT_EQ(img.Pixel(100, 240), 0x8c1919ffu);    // the red panel: a sprite without pixels, a mid-tone of red
    EXPECT_EQ(img.Pixel(180, 325), 0x0000ffffu);    // the blue bar over it
    EXPECT_EQ(img.Pixel(60, 320), 0x000000ffu);     // the bar outside the mask
    EXPECT_EQ(img.Pixel(180, 70), 0x000000ffu);     // the inactive square draws nothing
    int light = 0;  // the title's glyphs
    // These rows lie inside the title's 240 to 280. The shift reads the blue byte, which is 0x19
    // on the red panel and high on white glyphs, so the panel itself is not counted.
    for (int x = 100; x < 260; ++x)
        for (int y = 250; y < 270; ++y)
            if ((img.Pixel(x, y) >> 8 & 0xff) > 0xc0) ++light;
    EXPECT_GT(light, 30);
}

TEST_F(Screen, ScreenshotIsAPngFile) {
    const std::string path = (std::filesystem::temp_directory_path() / "museum_capture_test.png").string();
    ASSERT_TRUE(engine::ScreenCapture::CaptureScreenshot(path));
    const auto bytes = engine::ReadWholeFile(path);
    ASSERT_TRUE(bytes);
    // A PNG file starts with the byte 0x89 followed by the letters PNG, so the check skips the
    // first byte.
    EXPECT_EQ(bytes->substr(1, 3), "PNG");
    std::filesystem::remove(path);
}

TEST_F(Screen, InspectorListsTheTreeWithRectsTextsSpritesAndState) {
    const json dump = engine::UIInspector::Dump();
    ASSERT_EQ(dump["canvases"].size(), 1u);
    const json& canvas = dump["canvases"][0];
    EXPECT_EQ(canvas["path"], "Canvas");
    const json& panel = canvas["children"][0];
    EXPECT_EQ(panel["path"], "Canvas/Panel");
    EXPECT_EQ(panel["sprite"], "panel");
    EXPECT_EQ(panel["rect"], json({80, 220, 200, 200}));
    EXPECT_EQ(panel["children"][1]["text"], "你好 <b>museum</b>");
    EXPECT_EQ(panel["children"][2]["interactable"], false);
    EXPECT_EQ(canvas["children"][1]["active"], false);
}

TEST(TextMetrics, FixedAdvancesLineBreaksAndTags) {
    using engine::TextMetrics;
    // A Latin letter advances half the font size and a Chinese character the full size: 4 * 10 and
    // 2 * 20 both give 40.
    EXPECT_FLOAT_EQ(TextMetrics::LineWidth("abcd", 20), 40);
    EXPECT_FLOAT_EQ(TextMetrics::LineWidth("你好", 20), 40);
    EXPECT_EQ(TextMetrics::StripTags("<color=#ff0000>红</color> <b>b</b> <x>"), "红 b <x>");
    // At size 10, "aa bb" is 5 * 5 = 25 wide: too wide for 22, while a limit of exactly 25 still
    // fits. The space at a break is dropped.
    EXPECT_EQ(TextMetrics::BreakLines("aa bb cc", 10, 22), (std::vector<std::string>{"aa", "bb", "cc"}));
    EXPECT_EQ(TextMetrics::BreakLines("aa bb cc", 10, 25), (std::vector<std::string>{"aa bb", "cc"}));
    // With a limit of -1 no width applies and just the newline breaks.
    EXPECT_EQ(TextMetrics::BreakLines("aa bb\ncc", 10, -1), (std::vector<std::string>{"aa bb", "cc"}));
    // A word wider than the limit is cut: 20 / 5 = 4 letters to a line. Chinese text breaks
    // between characters without spaces.
    EXPECT_EQ(TextMetrics::BreakLines("abcdefgh", 10, 20), (std::vector<std::string>{"abcd", "efgh"}));
    EXPECT_EQ(TextMetrics::BreakLines("你好世界", 10, 20), (std::vector<std::string>{"你好", "世界"}));
}

TEST_F(UiTest, TextPreferredSizeFollowsItsWidth) {
    Build(CanvasNode("Canvas", {Node("T", {Rt(0, 0, 100, 50), C("Text", {{"m_text", "hello world again"}, {"m_fontSize", 20}})})}));
    auto* t = engine::GameObject::Find("T")->GetComponent<engine::Text>();
    // 17 characters of 10 each, whatever the box width. The wrapped lines do use the box: "hello
    // world" would be 110 in 100, so each word gets its own line and the height is 3 * 20.
    EXPECT_FLOAT_EQ(t->preferredWidth(), 170);
    EXPECT_EQ(t->lines(), (std::vector<std::string>{"hello", "world", "again"}));
    EXPECT_FLOAT_EQ(t->preferredHeight(), 60);
    EXPECT_EQ(t->visibleLines().size(), 2u);  // 50 high holds two lines of 20
}

}  // namespace

namespace {

// A graphic that turns its parent mask inside out: it is painted outside the mask rect and left
// out inside it.
class Hole : public engine::Image {
public:
    bool DrawsOutsideParentMask() const override { return true; }
};

TEST_F(Screen, AHoleGraphicDrawsEverywhereButInsideItsMask) {
    // This canvas joins the scene from SetUp and, with order 50, is drawn over it. Cut spans x 130
    // to 230 and rows 270 to 370; its own graphic is hidden, so it serves just as the mask.
    Build(Node("Overlay", {C("RectTransform"), C("Canvas", {{"m_sortingOrder", 50}}), C("GraphicRaycaster")},
               {Node("Cut", {Rt(0, 0, 100, 100), C("Image"), C("Mask", {{"m_showMaskGraphic", false}})})}));
    engine::GameObject* dark = engine::GameObject::Create("Dark");
    dark->AddComponent<engine::RectTransform>();
    dark->transform()->SetParent(engine::GameObject::Find("Cut")->transform(), false);
    auto* rt = dynamic_cast<engine::RectTransform*>(dark->transform());
    rt->SetSizeDelta({2000, 2000});
    dark->AddComponent<Hole>()->SetColor({0, 1, 0, 1});
    const engine::CapturedImage img = engine::ScreenCapture::Capture();
    EXPECT_EQ(img.Pixel(5, 5), 0x00ff00ffu);      // the overlay outside the hole
    EXPECT_EQ(img.Pixel(180, 320), 0x0000ffffu);  // the blue bar below shows through the hole
}

}  // namespace

namespace {

using engine::Color;

// Red, green and blue are the top three bytes, with alpha lowest. The weights add up to 100, so
// white gives 255, and 0x8c1919ff gives (140 * 30 + 25 * 59 + 25 * 11) / 100 = 59.
int Lum(uint32_t p) { return int((p >> 24 & 0xff) * 30 + (p >> 16 & 0xff) * 59 + (p >> 8 & 0xff) * 11) / 100; }

// Pixels of the picture rectangle [x0, x1) × [y0, y1) whose luminance lies in [lo, hi].
int Count(const engine::CapturedImage& img, int x0, int y0, int x1, int y1, int lo, int hi) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Lum(img.Pixel(x, y)) >= lo && Lum(img.Pixel(x, y)) <= hi) ++n;
    return n;
}

json Label(const std::string& name, float y, Color c, const std::string& text = "Hall 展馆") {
    return Node(name, {Rt(0, y, 200, 40), C("Text", {{"m_text", text}, {"m_fontSize", 24}, {"m_alignment", "MiddleCenter"},
                                                      {"m_color", {c.r, c.g, c.b, c.a}}})});
}

class Picture : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::Screen::width = 360;
        engine::Screen::height = 640;
    }
    void Canvas(json children) {
        json scaler = C("CanvasScaler", {{"m_uiScaleMode", "ScaleWithScreenSize"}, {"m_referenceResolution", {360, 640}}});
        Build(Node("Canvas", {C("RectTransform"), C("Canvas"), scaler}, std::move(children)));
    }
};

// Moves every vertex of the text beside it 100 to the right.
class ShiftRight : public engine::BaseMeshEffect {
public:
    // Takes the built triangles out, shifts them and puts them back; Clear comes between so that
    // the unshifted vertices do not remain.
    void ModifyMesh(engine::VertexHelper& vh) override {
        std::vector<engine::UIVertex> v;
        vh.GetUIVertexStream(v);
        for (auto& p : v) p.position.x += 100;
        vh.Clear();
        vh.AddUIVertexTriangleStream(v);
    }
};

}  // namespace

TEST_F(Picture, ASpriteWithoutPixelsIsAMidToneBoxOnWhichLightAndDarkLabelsRead) {
    Canvas({Node("Tab", {Rt(0, 0, 200, 80), C("Image", {{"m_sprite", "tab"}})},
                 {Label("Light", 20, {1, 1, 1, 1}), Label("Dark", -20, {0, 0, 0, 1})})});
    const auto img = engine::ScreenCapture::Capture();
    // Right of both labels: at size 24 their text is 5 * 12 + 2 * 24 = 108 wide, about x 126 to
    // 234, so this pixel shows the plain fill.
    const uint32_t fill = img.Pixel(275, 320);
    EXPECT_EQ(fill >> 24, fill >> 16 & 0xff);
    EXPECT_GT(Lum(fill), 0x60);
    EXPECT_LT(Lum(fill), 0xa0);
    EXPECT_LT(Lum(img.Pixel(80, 320)), Lum(fill));  // the thin border
    // The box spans rows 280..360: the light label above the middle, the dark one below.
    EXPECT_GT(Count(img, 80, 282, 280, 320, 0xe0, 0xff), 40);
    EXPECT_GT(Count(img, 80, 320, 280, 358, 0, 0x30), 40);
}

TEST_F(Picture, AHalfTransparentOverlayDimsTheTextsBelowIt) {
    Canvas({Label("Title", 0, {1, 1, 1, 1}),
            Node("Dim", {Rt(0, 0, 360, 640), C("Image", {{"m_color", {0, 0, 0, 0.5}}})})});
    const auto img = engine::ScreenCapture::Capture();
    // Black at half alpha halves the white of the glyphs, from 255 to about 128 (0x80), below this
    // range and inside the next.
    EXPECT_EQ(Count(img, 80, 300, 280, 340, 0xa0, 0xff), 0);  // nothing at full white
    EXPECT_GT(Count(img, 80, 300, 280, 340, 0x70, 0x90), 30);  // the glyphs at half
}

TEST_F(Picture, ATextOnAFillOfItsOwnColourIsOutlined) {
    Canvas({Node("Panel", {Rt(0, 0, 200, 80), C("Image")}, {Label("Title", 0, {1, 1, 1, 1})}),
            Label("OnBlack", 200, {1, 1, 1, 1})});
    const auto img = engine::ScreenCapture::Capture();
    EXPECT_GT(Count(img, 80, 300, 280, 340, 0, 0x40), 40);   // the outline
    EXPECT_GT(Count(img, 80, 300, 280, 340, 0xf0, 0xff), 40);  // inside it, the white glyphs
    // The same white label over plain black: y 200 puts it on rows 100 to 140.
    EXPECT_GT(Count(img, 80, 100, 280, 140, 0xf0, 0xff), 40);
}

TEST_F(Picture, GlyphsAreDrawnWhereTheMeshPutsThem) {
    // The box spans x 20 to 180 and the text is 4 * 12 = 48 wide. The glyphs are looked for left
    // of x 100 and, after the shift, from 120 on, with nothing left behind.
    Canvas({Node("Title", {Rt(-80, 0, 160, 40), C("Text", {{"m_text", "MMMM"}, {"m_fontSize", 24},
                                                              {"m_color", {1, 1, 1, 1}}})})});
    const auto before = engine::ScreenCapture::Capture();
    EXPECT_GT(Count(before, 20, 300, 100, 340, 0xc0, 0xff), 30);
    engine::GameObject::Find("Title")->AddComponent<ShiftRight>();
    // The mesh was already built for the first capture, so the text is marked dirty to make it
    // pass through ModifyMesh.
    engine::GameObject::Find("Title")->GetComponent<engine::Text>()->SetAllDirty();
    const auto after = engine::ScreenCapture::Capture();
    EXPECT_EQ(Count(after, 0, 300, 100, 340, 0x20, 0xff), 0);
    EXPECT_GT(Count(after, 120, 300, 200, 340, 0xc0, 0xff), 30);
}
