/*
 * Exercises the UI tools through small in-memory resources: model previews, sprite assignment,
 * joysticks, press forwarding and position conversions. The main fixture adds one model and one
 * window holding the controls under test; tests open that window by name and drive it with
 * simulated pointer input at screen points looked up by hierarchy path. Results are read back from
 * the scene objects, from delegate reports or from the log. The last test has its own fixture,
 * because it needs a state in which no UI root exists yet.
 */
#include <cmath>

#include "UiFixture.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/PointerForwarders.h"
#include "ui/UIHelperTool.h"
#include "ui/UIJoyStick.h"
#include "ui/UILayerManager.h"
#include "ui/UIModelShowTool.h"

using namespace uifw;

namespace {

class Widgets : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The model has a child so that a test can check that settings reach below its top object.
        Add("Model", Node("Model", json::array(), {Node("Mesh", json::array())}));
        // The knobs turn raycastTarget off, so a press at the centre of a stick lands on the
        // stick's own image and not on the knob drawn over it.
        Add("Pad", Window("Pad", "UIWindowBase", "Normal",
                          {Node("Stick", {Rt(0, 0, 300, 300), C("Image"), C("UIJoyStick", {{"content", "Knob"}})},
                                {Node("Knob", {Rt(0, 0, 100, 100), C("Image", {{"m_raycastTarget", false}})})}),
                           Node("StickBase", {Rt(0, -500, 300, 300), C("Image"), C("UIJoyStickBase", {{"content", "Knob"}})},
                                {Node("Knob", {Rt(0, 0, 100, 100), C("Image", {{"m_raycastTarget", false}})})}),
                           Node("Touch", {Rt(0, 600, 200, 200), C("Image"), C("MouseDownUp")}),
                           Node("StickRo", {Rt(0, 400, 300, 300), C("Image"),
                                            C("UIJoyStick_Ro", {{"content", "Knob"}, {"rotate", "Arrow"}})},
                                {Node("Knob", {Rt(0, 0, 100, 100), C("Image", {{"m_raycastTarget", false}})}),
                                 Node("Arrow", {Rt(0, 0, 10, 10)})}),
                           Node("Preview", {Rt(-300, 600, 200, 200), C("RawImage")})},
                          {"Stick", "StickBase", "Touch", "StickRo", "Preview"}));
        // Reload follows both Add calls and comes before Init, so the manager starts with the
        // model and the window already in place.
        Reload();
        UIManager::Init();
        // The list is static, so entries left by an earlier test would shift the preview positions
        // and counts expected here.
        UIModelShowTool::modelShowList.clear();
    }
    void TearDown() override {
        UIModelShowTool::modelShowList.clear();
        UiFixture::TearDown();
    }
};

// Counts the presses and releases that arrive through the MouseDownUp handlers, which makes the
// forwarding visible to a test.
struct PressCounter : MouseDownUp {
    int downs = 0, ups = 0;
    void OnMouseDownEvent(InputUIOnMouseEvent&) override { ++downs; }
    void OnMouseUpEvent(InputUIOnMouseEvent&) override { ++ups; }
};

}  // namespace

TEST_F(Widgets, PreviewsStandTwentyUnitsApartAndCloseUpWhenOneGoes) {
    auto a = UIModelShowTool::CreateModelData("Model");
    auto b = UIModelShowTool::CreateModelData("Model");
    auto c = UIModelShowTool::CreateModelData("Model");
    // Slots start at y 5000 and grow by 20: a has 5000, b 5020, c 5040.
    EXPECT_EQ(b->top->transform()->position(), (engine::Vector3{5000, 5020, 5000}));
    EXPECT_EQ(c->top->transform()->position(), (engine::Vector3{5000, 5040, 5000}));
    EXPECT_TRUE(a->camera->m_orthographic);
    EXPECT_FLOAT_EQ(a->camera->m_orthographicSize, 0.72f);
    EXPECT_EQ(a->renderTexture->width(), 512);
    EXPECT_NEAR(a->root->transform()->rotation().eulerAngles().y, 180, 0.01);
    EXPECT_EQ(a->model->transform()->parent(), a->root->transform());
    // Looks at the child, so setting the layer on the model's top object alone would fail.
    EXPECT_EQ(a->model->transform()->GetChild(0)->gameObject()->layer(), UIModelShowTool::NameToLayer("UI"));
    UIModelShowTool::DisposeModelShow(a);
    // Without a, each later preview drops one slot: b from 5020 to 5000, c from 5040 to 5020.
    EXPECT_EQ(b->top->transform()->position(), (engine::Vector3{5000, 5000, 5000}));
    EXPECT_EQ(c->top->transform()->position(), (engine::Vector3{5000, 5020, 5000}));
    // The positions above must be right at once; the disposed object itself is expected to be gone
    // only after a frame.
    Frames(1);
    EXPECT_FALSE(a->top);

    UIModelShowOptions perspective;
    perspective.orthographic = false;
    // With a perspective camera the same option serves as the field of view, so 30 is read back as
    // m_fieldOfView.
    perspective.orthographicSize = 30;
    auto d = UIModelShowTool::CreateModelData("Model", std::nullopt, perspective);
    EXPECT_FALSE(d->camera->m_orthographic);
    EXPECT_FLOAT_EQ(d->camera->m_fieldOfView, 30);
}

TEST_F(Widgets, SpriteHelperRefusesMissingNamesAndImages) {
    auto* img = engine::GameObject::Create("I")->AddComponent<engine::Image>();
    // Each call breaks one precondition only (empty name, null image, unknown sprite), so each
    // message is tied to its own cause.
    UIHelperTool::SetImageSprite(img, "", false);
    EXPECT_TRUE(m_log.Contains("set_icon Image name 不能为 null !"));
    UIHelperTool::SetImageSprite(nullptr, "icon", false);
    EXPECT_TRUE(m_log.Contains("set_icon Image 不能为 null !"));
    UIHelperTool::SetImageSprite(img, "NoSuchSprite", false);
    EXPECT_TRUE(m_log.Contains("SetImageSprite 加载失败，查看资源是否存在，图片格式是否正确:NoSuchSprite"));
    EXPECT_EQ(img->sprite(), "");
}

TEST_F(Widgets, JoysticksKeepTheKnobOnTheRimAndDifferAtTheEnd) {
    UIWindowBase* pad = UIManager::OpenUIWindow("Pad");
    Frames(1);
    // The two kinds of stick come from different getters; the rotating stick is also fetched with
    // GetJoyStick_ro.
    auto* stick = pad->GetJoyStick("Stick");
    auto* base = pad->GetJoyStick_ro("StickBase");
    std::vector<engine::Vector3> reports, baseReports;
    stick->onJoyStick.Add(&reports, [&](engine::Vector3 d) { reports.push_back(d); });
    base->onJoyStick.Add(&baseReports, [&](engine::Vector3 d) { baseReports.push_back(d); });
    EXPECT_FLOAT_EQ(stick->mRadius, 100);
    // Press, drag far to the right, hold for a frame, release.
    auto from = *engine::EventSystem::ScreenPointOf("UIManager/Canvas/Normal/Pad/Stick");
    engine::EventSystem::PointerDown(from);
    // Ends 500 to the right, well past the radius of 100, so the knob must stop at distance 100
    // and the reported x must be about 1.
    for (int i = 1; i <= 5; ++i) engine::EventSystem::PointerMove({from.x + 100.0f * i, from.y});
    Frames(1);
    engine::Vector2 p = stick->content->anchoredPosition();
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 100, 0.01);
    ASSERT_FALSE(reports.empty());
    EXPECT_NEAR(reports.back().x, 1, 0.01);
    engine::EventSystem::PointerUp({from.x + 500, from.y});
    // Taken after the release, so the comparison below covers reports made in the following frame.
    const size_t count = reports.size();
    Frames(1);
    EXPECT_EQ(stick->content->anchoredPosition(), (engine::Vector2{0, 0}));
    EXPECT_EQ(reports.size(), count);  // no zero report

    auto from2 = *engine::EventSystem::ScreenPointOf("UIManager/Canvas/Normal/Pad/StickBase");
    engine::EventSystem::Drag(from2, {from2.x, from2.y + 400}, 5);
    ASSERT_FALSE(baseReports.empty());
    EXPECT_EQ(baseReports.back(), (engine::Vector3{0, 0, 0}));  // one zero report at the end
}

TEST_F(Widgets, MouseDownUpForwardsPressesThroughTheBus) {
    UIWindowBase* pad = UIManager::OpenUIWindow("Pad");
    engine::GameObject* touch = pad->GetChildObject("Touch");
    // The forwarder from the window's resource goes first and at once, leaving the counter as the
    // only one on the object.
    engine::GameObject::DestroyImmediate(touch->GetComponent<MouseDownUp>());
    auto* counter = touch->AddComponent<PressCounter>();
    // Uses the window's own event key, so the counter's events are tied to this window.
    counter->InitEvent(pad->UIEventKey());
    engine::EventSystem::ClickAt("UIManager/Canvas/Normal/Pad/Touch");
    EXPECT_EQ(counter->downs, 1);
    EXPECT_EQ(counter->ups, 1);
    counter->DisposeEvent();
    engine::EventSystem::ClickAt("UIManager/Canvas/Normal/Pad/Touch");
    // Still 1 from the first click: after DisposeEvent the second click must no longer reach the
    // counter.
    EXPECT_EQ(counter->downs, 1);
}

TEST_F(Widgets, TheIndicatorOfTheRotatingStickPointsAtMinusFortyForARightPush) {
    UIWindowBase* pad = UIManager::OpenUIWindow("Pad");
    Frames(1);
    auto* ro = dynamic_cast<UIJoyStick_Ro*>(pad->GetJoyStick_ro("StickRo"));
    ASSERT_NE(ro, nullptr);
    auto from = *engine::EventSystem::ScreenPointOf("UIManager/Canvas/Normal/Pad/StickRo");
    engine::EventSystem::PointerDown(from);
    for (int i = 1; i <= 4; ++i) engine::EventSystem::PointerMove({from.x + 50.0f * i, from.y});
    float z = ro->rotate->localRotation().eulerAngles().z;
    // Euler angles read back in the range 0 to 360, so -40 appears as 320.
    EXPECT_NEAR(z, 320, 0.01);  // -40 degrees
    engine::EventSystem::PointerUp({from.x + 200, from.y});
    // No frame runs in between, so the knob must be back at the centre as soon as the pointer is
    // released.
    EXPECT_EQ(ro->content->anchoredPosition(), (engine::Vector2{0, 0}));
}

TEST_F(Widgets, AWindowsPreviewShowsInItsRawImageAndGoesWithTheWindow) {
    UIWindowBase* pad = UIManager::OpenUIWindow("Pad");
    auto data = pad->SetRawImageByModelShowCamera("Preview", "Model");
    EXPECT_EQ(pad->GetRawImage("Preview")->textureAsset(), data->renderTexture);
    EXPECT_EQ(UIModelShowTool::modelShowList.size(), 1u);
    UIManager::DestroyUI(pad);
    EXPECT_TRUE(UIModelShowTool::modelShowList.empty());
    // Going from world to UI and back must give the same point whatever the root's scale is, so no
    // fixed numbers are needed.
    EXPECT_EQ(UIBase::UIPosToWorldPos({2, 4, 0}), UIBase::UIPosToWorldPos(UIBase::WorldPosToUIPos(UIBase::UIPosToWorldPos({2, 4, 0}))));
}

namespace {
// No window opened and no UIManager::Init: the conversions build the UI root.
class UiRootScale : public UiFixture {};
}  // namespace

TEST_F(UiRootScale, ConversionsBuildTheUiRootAndUseItsScale) {
    // Without this check the test could pass on a root left over from elsewhere.
    ASSERT_FALSE(UIManager::s_UIManagerGo);
    EXPECT_EQ(UIBase::UIPosToWorldPos({2, 4, 6}), (engine::Vector3{2, 4, 6}));
    ASSERT_TRUE(UIManager::s_UIManagerGo);
    engine::GameObject* canvas = UIManager::LayerManager()->GetUICameraDataByKey("UICamera").m_root.get();
    ASSERT_NE(canvas, nullptr);
    // A different factor on each axis exposes mixed-up axes: 2*2=4, 4*4=16, 6*0.5=3, and dividing
    // by the same factors leads back to 2, 4, 6.
    canvas->transform()->SetLocalScale({2, 4, 0.5f});
    EXPECT_EQ(UIBase::UIPosToWorldPos({2, 4, 6}), (engine::Vector3{4, 16, 3}));
    EXPECT_EQ(UIBase::WorldPosToUIPos({4, 16, 3}, "UICamera"), (engine::Vector3{2, 4, 6}));
    EXPECT_EQ(ErrorOf([] { UIBase::WorldPosToUIPos({1, 1, 1}, "Nope"); }), "Dont Find UILayerData by Nope");
}
