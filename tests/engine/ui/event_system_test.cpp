/*
 * Sends simulated pointer, wheel and text input through the static EventSystem and checks which
 * object takes it and what the widgets do with it. The pointer finds the topmost raycast target
 * under a point, and a click goes to a click handler there or to none. The scenes are centred at
 * (540, 960) with y up, so a node at y 400 is hit at y 1360. Scenes are built from templates and
 * objects are then found by name, so a name that a test looks up should be unique in its scene.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/RectTransform.h"
#include "support/LogCapture.h"

using namespace uitest;
using engine::EventSystem;
using engine::GameObject;
using engine::Vector2;

namespace {

engine::Button* ButtonOf(const char* name) { return GameObject::Find(name)->GetComponent<engine::Button>(); }

// Builds a 200 x 100 button, so at (0, 0) on a canvas it covers x 440 to 640 and y 910 to 1010.
// The label is no raycast target, so the button's own image takes the pointer. Components in extra
// are appended to the usual three.
json ButtonNode(const std::string& name, float x, float y, json extra = json::array()) {
    json comps = {Rt(x, y, 200, 100), C("Image", {{"m_sprite", "btn"}}), C("Button")};
    for (auto& e : extra) comps.push_back(e);
    return Node(name, comps, {Node("Label", {Stretch(), C("Text", {{"m_text", "OK"}, {"m_raycastTarget", false}})})});
}

class Clicks : public UiTest {
protected:
    int okClicks = 0;
    // Static because the arrange lambdas below capture nothing and could not reach an instance
    // member. SetUp points it at the new scene's object each time.
    static inline GameObject* cover = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        okClicks = 0;
        // A later sibling lies on top: Bg is under Ok, and Cover, once active, hides the whole
        // button.
        Build(CanvasNode("Canvas", {Node("Bg", {Stretch(), C("Image")}), ButtonNode("Ok", 0, 0),
                                    Node("Cover", {Rt(0, 0, 300, 300), C("Image")})}));
        // Looked up while the object is still active, so that the cases do not have to find an
        // inactive object by name.
        cover = GameObject::Find("Cover");
        cover->SetActive(false);
        ButtonOf("Ok")->onClick.AddListener([this] { ++okClicks; });
    }
};

TEST_F(Clicks, ClickAtThePathReachesTheButtonThroughItsLabel) {
    // The returned object is the one that handled the click, here the button and not the label
    // named in the path.
    EXPECT_EQ(EventSystem::ClickAt("Canvas/Ok/Label"), GameObject::Find("Ok"));
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(EventSystem::Click({540, 960}), GameObject::Find("Ok"));
    EXPECT_EQ(okClicks, 2);
    EXPECT_EQ(EventSystem::Click({100, 100}), nullptr);  // the background has no click handler
    EXPECT_EQ(okClicks, 2);
}

TEST_F(Clicks, WhatBlocksOrSwallowsAClick) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool clicks;
    };
    // Just the listener count is compared. A click that falls past the button lands on Bg, which
    // has no click handler, so it counts 0 like one that the button refuses.
    const std::vector<Case> cases = {
        {"a cover on top takes the pointer", [] { cover->SetActive(true); }, false},
        {"a cover that is no raycast target lets it through",
         [] {
             cover->SetActive(true);
             cover->GetComponent<engine::Image>()->SetRaycastTarget(false);
         },
         true},
        {"a button that is not interactable", [] { ButtonOf("Ok")->SetInteractable(false); }, false},
        {"a disabled button component", [] { ButtonOf("Ok")->SetEnabled(false); }, false},
        {"a group that is not interactable",
         [] { GameObject::Find("Ok")->AddComponent<engine::CanvasGroup>()->SetInteractable(false); }, false},
        {"a group that blocks no raycasts",
         [] { GameObject::Find("Ok")->AddComponent<engine::CanvasGroup>()->SetBlocksRaycasts(false); }, false},
        {"the event system switched off", [] { EventSystem::SetEnabled(false); }, false},
        {"no graphic raycaster on the canvas",
         [] { GameObject::Find("Canvas")->GetComponent<engine::GraphicRaycaster>()->SetEnabled(false); }, false},
        {"the button inactive", [] { GameObject::Find("Ok")->SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        // Gives the case a fresh scene and a zero count, because arrange changes objects and
        // components that the next case needs in their first state.
        SetUp();
        c.arrange();
        EventSystem::Click({540, 960});
        EXPECT_EQ(okClicks, c.clicks ? 1 : 0) << c.what;
        TearDown();
    }
}

// A click needs the release over the object that was pressed. The release at (100, 100) is over
// the background, yet it still ends the press on the button.
TEST_F(Clicks, ReleaseElsewhereIsNoClickAndPressStateShowsInTheTint) {
    auto* image = GameObject::Find("Ok")->GetComponent<engine::Image>();
    EventSystem::PointerDown({540, 960});
    EXPECT_LT(image->tint().r, 0.8f);  // pressed colour
    EventSystem::PointerUp({100, 100});
    EXPECT_EQ(okClicks, 0);
    EXPECT_FALSE(ButtonOf("Ok")->isPointerDown());
}

TEST_F(Clicks, AThrowingListenerIsLoggedAndTheNextStillRuns) {
    testsupport::LogCapture log;
    // SetUp's counter is removed and added again after the failing listener, so okClicks reaches 1
    // just when the calls go on past the exception.
    ButtonOf("Ok")->onClick.RemoveAllListeners();
    ButtonOf("Ok")->onClick.AddListener([] { throw std::runtime_error("listener broke"); });
    ButtonOf("Ok")->onClick.AddListener([this] { ++okClicks; });
    EventSystem::ClickAt("Canvas/Ok");
    EXPECT_EQ(okClicks, 1);
    EXPECT_TRUE(log.Contains("listener broke"));
}

TEST_F(UiTest, CanvasOrderThenSiblingOrderDecidesTheTopmost) {
    engine::SortingLayer::SetLayers({"Default", "Top"});
    Build(CanvasNode("High", {ButtonNode("A", 0, 0)}, 5));
    Build(CanvasNode("Low", {ButtonNode("B", 0, 0), ButtonNode("C", 0, 0)}, 1));
    EXPECT_EQ(EventSystem::Click({540, 960}), GameObject::Find("A"));
    // The layer is compared before the canvas order. Top stands after Default in the layer list,
    // so this canvas beats order 5 even with order -10.
    Build(CanvasNode("Layered", {ButtonNode("D", 0, 0)}, -10, "Top"));
    EXPECT_EQ(EventSystem::Click({540, 960}), GameObject::Find("D"));
    GameObject::Find("Layered")->SetActive(false);
    GameObject::Find("High")->SetActive(false);
    EXPECT_EQ(EventSystem::Click({540, 960}), GameObject::Find("C"));  // the later sibling
    GameObject::Find("C")->transform()->SetAsFirstSibling();
    EXPECT_EQ(EventSystem::Click({540, 960}), GameObject::Find("B"));
    // The layer list is static, so it is put back for the tests that follow.
    engine::SortingLayer::SetLayers({"Default"});
}

TEST_F(UiTest, MasksClipRaycastsToTheirRect) {
    // The buttons are 200 wide and the masks 100, so x 490 to 590 is open, and x 630 is on the
    // button but clipped. Mask and RectMask2D have to agree on this.
    Build(CanvasNode("Canvas", {Node("View", {Rt(0, 0, 100, 100), C("Image"), C("Mask", {{"m_showMaskGraphic", false}})},
                                     {ButtonNode("Inner", 0, 0)}),
                                Node("View2", {Rt(0, 400, 100, 100), C("RectMask2D")}, {ButtonNode("Inner2", 0, 0)})}));
    EXPECT_EQ(EventSystem::Click({540, 960}), GameObject::Find("Inner"));
    EXPECT_EQ(EventSystem::Click({630, 960}), nullptr);  // on the button, outside the mask
    EXPECT_EQ(EventSystem::RaycastTop({630, 960}), nullptr);
    EXPECT_EQ(EventSystem::Click({540, 1360}), GameObject::Find("Inner2"));
    EXPECT_EQ(EventSystem::Click({630, 1360}), nullptr);
}

// Turns the pointer away in the strip between x 500 and 580, at any height, so the raycast goes on
// to what lies below.
class Hole : public engine::UIBehaviour, public engine::ICanvasRaycastFilter {
public:
    bool IsRaycastLocationValid(Vector2 p) override { return !(p.x > 500 && p.x < 580); }
};

TEST_F(UiTest, ARaycastFilterLetsTheClickThroughAHole) {
    Build(CanvasNode("Canvas", {ButtonNode("Under", 0, 0), Node("Overlay", {Stretch(), C("Image")})}));
    // The filter sits beside the overlay's image. x 540 falls in the strip and reaches Under; x
    // 600 is still over the button, but there the overlay takes the pointer.
    GameObject::Find("Overlay")->AddComponent<Hole>();
    EXPECT_EQ(EventSystem::Click({540, 960}), GameObject::Find("Under"));
    EXPECT_EQ(EventSystem::RaycastTop({600, 960}), GameObject::Find("Overlay"));
}

TEST_F(UiTest, UnknownPathLogsAndClicksNothing) {
    testsupport::LogCapture log;
    EXPECT_EQ(EventSystem::ClickAt("Canvas/Nope"), nullptr);
    EXPECT_TRUE(log.Contains("no active widget at Canvas/Nope"));
}

TEST_F(UiTest, ToggleGroupKeepsOneOn) {
    // m_group and m_graphic are paths from the toggle itself: ".." is the group above it and
    // "Check" its child.
    Build(CanvasNode("Canvas", {Node("Group", {Rt(0, 0, 600, 200), C("ToggleGroup")},
                                     {Node("T1", {Rt(-200, 0, 100, 100), C("Image"),
                                                  C("Toggle", {{"m_isOn", true}, {"m_group", ".."}, {"m_graphic", "Check"}})},
                                           {Node("Check", {Stretch(), C("Image")})}),
                                      Node("T2", {Rt(200, 0, 100, 100), C("Image"),
                                                  C("Toggle", {{"m_isOn", false}, {"m_group", ".."}})})})}));
    auto* t1 = GameObject::Find("T1")->GetComponent<engine::Toggle>();
    auto* t2 = GameObject::Find("T2")->GetComponent<engine::Toggle>();
    std::vector<std::string> seen;
    t1->onValueChanged.AddListener([&](bool on) { seen.push_back(std::string("T1=") + (on ? "on" : "off")); });
    t2->onValueChanged.AddListener([&](bool on) { seen.push_back(std::string("T2=") + (on ? "on" : "off")); });
    EventSystem::ClickAt("Canvas/Group/T1");  // already on: stays on, reported as on
    EXPECT_TRUE(t1->isOn());
    EventSystem::ClickAt("Canvas/Group/T2");
    EXPECT_FALSE(t1->isOn());
    EXPECT_TRUE(t2->isOn());
    // The first entry is the click on T1, which the group keeps on but which is still reported. On
    // the second click the group turns T1 off before T2 reports on.
    EXPECT_EQ(seen, (std::vector<std::string>{"T1=on", "T1=off", "T2=on"}));
    t2->SetIsOn(true);  // no change: nothing reported
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(GameObject::Find("Check")->GetComponent<engine::Image>()->canvasRendererAlpha(), 0);
}

TEST_F(UiTest, SliderFollowsThePointer) {
    Build(CanvasNode("Canvas", {Node("S", {Rt(0, 0, 1000, 40), C("Image"),
                                           C("Slider", {{"m_minValue", 0}, {"m_maxValue", 10}, {"m_wholeNumbers", true},
                                                        {"m_fillRect", "Fill"}})},
                                     {Node("Fill", {Stretch(), C("Image")})})}));
    auto* s = GameObject::Find("S")->GetComponent<engine::Slider>();
    float last = -1;
    s->onValueChanged.AddListener([&](float v) { last = v; });
    // The slider spans x 40 to 1040, so 300 in is 0.3 of the range 0 to 10, which is 3.
    EventSystem::Click({40 + 300, 960});
    EXPECT_FLOAT_EQ(s->value(), 3);
    EXPECT_FLOAT_EQ(last, 3);
    // x 1500 is past the right end, so the value stops at the maximum and the fill anchor at 10 /
    // 10 = 1.
    EventSystem::Drag({340, 960}, {1500, 960});
    EXPECT_FLOAT_EQ(s->value(), 10);
    auto* fill = dynamic_cast<engine::RectTransform*>(GameObject::Find("Fill")->transform());
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 1);
}

TEST_F(UiTest, InputFieldTakesTypedTextByContentTypeAndLimit) {
    Build(CanvasNode("Canvas", {Node("F", {Rt(0, 0, 400, 80), C("Image"),
                                           C("InputField", {{"m_characterLimit", 4}, {"m_contentType", "IntegerNumber"},
                                                            {"m_textComponent", "Text"}, {"m_placeholder", "Hint"}})},
                                     {Node("Text", {Stretch(), C("Text")}), Node("Hint", {Stretch(), C("Text")})}),
                                Node("Elsewhere", {Rt(0, 400, 100, 100), C("Image"), C("Button")})}));
    auto* f = GameObject::Find("F")->GetComponent<engine::InputField>();
    std::vector<std::string> ended;
    f->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
    EventSystem::InjectText("12");  // not focused yet
    EXPECT_EQ(f->text(), "");
    EventSystem::ClickAt("Canvas/F");
    EXPECT_TRUE(f->isFocused());
    // The minus is taken as the first character, the letter is dropped, and after "-123" the limit
    // of 4 characters turns away the 4 and the 5.
    EventSystem::InjectText("-1a2345");
    EXPECT_EQ(f->text(), "-123");
    EXPECT_EQ(GameObject::Find("Text")->GetComponent<engine::Text>()->text(), "-123");
    EXPECT_FALSE(GameObject::Find("Hint")->GetComponent<engine::Text>()->enabled());
    EventSystem::InjectBackspace();
    EXPECT_EQ(f->text(), "-12");
    EventSystem::ClickAt("Canvas/Elsewhere");  // deselects: the edit ends
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"-12"}));
}

class Scroll : public UiTest {
protected:
    engine::ScrollRect* sr = nullptr;
    engine::RectTransform* content = nullptr;
    int clicks = 0;
    void Make(json scrollValues) {
        // The defaults come first, because update overwrites existing keys and so lets a test's
        // own values win.
        json values = {{"m_content", "Content"}, {"m_horizontal", false}};
        values.update(scrollValues);
        // The content is 1000 high in a 400 high list, so it can travel 600. It hangs from the top
        // edge: y 0 shows the top and y 600 the bottom.
        Build(CanvasNode("Canvas", {Node("List", {Rt(0, 0, 400, 400), C("Image"), C("RectMask2D"), C("ScrollRect", values)},
                                         {Node("Content", {C("RectTransform", {{"m_anchorMin", {0, 1}}, {"m_anchorMax", {1, 1}},
                                                                              {"m_pivot", {0.5, 1}}, {"m_sizeDelta", {0, 1000}}})},
                                               {ButtonNode("Row", 0, -100)})})}));
        sr = GameObject::Find("List")->GetComponent<engine::ScrollRect>();
        content = sr->content();
        ButtonOf("Row")->onClick.AddListener([this] { ++clicks; });
    }
};

TEST_F(Scroll, DragMovesTheContentAndSwallowsTheRowClick) {
    Make({{"m_movementType", "Clamped"}});
    // The pointer moves up by 200 and the content follows by the full distance, with no drag
    // threshold taken off.
    EventSystem::Drag({540, 960}, {540, 1160});
    EXPECT_EQ(content->anchoredPosition(), (Vector2{0, 200}));
    EXPECT_EQ(clicks, 0);
    // 200 + 1040 = 1240 would pass the end, so the content stops at 1000 - 400 = 600, where the
    // normalized position is 0.
    EventSystem::Drag({540, 960}, {540, 2000});  // clamped at the end
    EXPECT_EQ(content->anchoredPosition(), (Vector2{0, 600}));
    EXPECT_FLOAT_EQ(sr->verticalNormalizedPosition(), 0);
    EventSystem::Scroll({540, 960}, {0, 150});  // wheel down: content back up by 150
    EXPECT_EQ(content->anchoredPosition(), (Vector2{0, 450}));
}

TEST_F(Scroll, InertiaIsOffUnlessTheTemplateSetsIt) {
    Make({{"m_movementType", "Unrestricted"}});
    engine::Engine::RunFrame(1.0f / 60);
    EventSystem::Drag({540, 960}, {540, 1060});
    const Vector2 afterDrag = content->anchoredPosition();
    engine::Engine::RunFrames(10, 1.0f / 60);
    EXPECT_EQ(content->anchoredPosition(), afterDrag);
    // The second list uses the same names, so the first scene is dropped before Make looks them up
    // again.
    engine::Engine::Reset();
    SetUp();
    Make({{"m_movementType", "Unrestricted"}, {"m_inertia", true}});
    engine::Engine::RunFrame(1.0f / 60);
    EventSystem::Drag({540, 960}, {540, 1060});
    const Vector2 released = content->anchoredPosition();
    engine::Engine::RunFrames(10, 1.0f / 60);
    EXPECT_GT(content->anchoredPosition().y, released.y);
}

TEST_F(Scroll, ElasticSpringsBackAfterRelease) {
    Make({{"m_movementType", "Elastic"}});
    EventSystem::PointerDown({540, 960});
    EventSystem::PointerMove({540, 900});
    EventSystem::PointerMove({540, 800});
    EXPECT_LT(content->anchoredPosition().y, 0);
    // The pointer went down by 160 in all; past the top edge the content follows by less.
    EXPECT_GT(content->anchoredPosition().y, -160);  // resisted
    EventSystem::PointerUp({540, 800});
    // Half a second of frames brings the content back to 0, though this list has no inertia set.
    engine::Engine::RunFrames(30, 1.0f / 60);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.01);
}

TEST_F(UiTest, BadTemplateValuesAreRefusedWithTheirNames) {
    testsupport::LogCapture log;
    EXPECT_THROW(Build(Node("X", {C("Image", {{"m_colour", {1, 1, 1, 1}}})})), std::runtime_error);
    // If Build accepted the value, the handler would be skipped and X would exist, so the last
    // check would fail instead.
    try {
        Build(Node("X", {C("Button", {{"m_transition", "Wobble"}})}));
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("m_transition"), std::string::npos) << e.what();
    }
    EXPECT_EQ(engine::GameObject::Find("X"), nullptr);
}

}  // namespace

namespace {

// Shared by both Recorders, so that events of different objects land in one sequence. It outlives
// a test, so the test that uses it clears it first.
std::vector<std::string> g_seen;

class Recorder : public engine::UIBehaviour,
                 public engine::IPointerEnterHandler,
                 public engine::IPointerExitHandler,
                 public engine::IBeginDragHandler,
                 public engine::IDragHandler,
                 public engine::IEndDragHandler,
                 public engine::IDropHandler {
public:
    void OnPointerEnter(engine::PointerEventData&) override { g_seen.push_back(name() + ".enter"); }
    void OnPointerExit(engine::PointerEventData&) override { g_seen.push_back(name() + ".exit"); }
    void OnBeginDrag(engine::PointerEventData&) override { g_seen.push_back(name() + ".begin"); }
    void OnDrag(engine::PointerEventData&) override { g_seen.push_back(name() + ".drag"); }
    void OnEndDrag(engine::PointerEventData&) override { g_seen.push_back(name() + ".end"); }
    void OnDrop(engine::PointerEventData&) override { g_seen.push_back(name() + ".drop"); }
};

TEST_F(UiTest, DragEventsEnterExitAndDropInOrder) {
    g_seen.clear();
    Build(CanvasNode("Canvas", {Node("A", {Rt(-200, 0, 200, 200), C("Image")}), Node("B", {Rt(200, 0, 200, 200), C("Image")})}));
    GameObject::Find("A")->AddComponent<Recorder>();
    GameObject::Find("B")->AddComponent<Recorder>();
    // A spans x 240 to 440 and B 640 to 840. Two steps put the pointer at 540, over neither, and
    // then at 740. A keeps getting the drag events after the pointer has left it, and on release
    // B's drop comes before A's end.
    EventSystem::Drag({340, 960}, {740, 960}, 2);  // the first move lands between the two
    EXPECT_EQ(g_seen, (std::vector<std::string>{"A.enter", "A.exit", "A.begin", "A.drag", "B.enter", "A.drag",
                                                "B.drop", "A.end", "B.exit"}));
}

TEST_F(UiTest, NestedOverrideCanvasSortsOnItsOwn) {
    // Popup's own order 10 counts against Front's 5, although its parent is Back. It has no
    // raycaster of its own and its button is still hit; at order 1 it falls behind Front.
    Build(CanvasNode("Back", {Node("Popup", {Rt(0, 0, 300, 300), C("Canvas", {{"m_overrideSorting", true}, {"m_sortingOrder", 10}})},
                                   {ButtonNode("Deep", 0, 0)})}));
    Build(CanvasNode("Front", {ButtonNode("Flat", 0, 0)}, 5));
    EXPECT_EQ(EventSystem::Click({540, 960}), GameObject::Find("Deep"));
    GameObject::Find("Popup")->GetComponent<engine::Canvas>()->SetSortingOrder(1);
    EXPECT_EQ(EventSystem::Click({540, 960}), GameObject::Find("Flat"));
}

TEST_F(Scroll, NormalizedPositionMovesTheContent) {
    Make({{"m_movementType", "Clamped"}});
    std::vector<float> reported;
    sr->onValueChanged.AddListener([&](Vector2 p) { reported.push_back(p.y); });
    EXPECT_FLOAT_EQ(sr->verticalNormalizedPosition(), 1);  // at the top
    // Half of the travel of 600 is 300. Setting the position from code also reports to the
    // listeners, once.
    sr->SetVerticalNormalizedPosition(0.5f);
    EXPECT_EQ(content->anchoredPosition(), (Vector2{0, 300}));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_FLOAT_EQ(reported[0], 0.5f);
}

}  // namespace
