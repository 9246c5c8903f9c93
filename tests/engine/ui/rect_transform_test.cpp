/*
 * Builds small canvases through the UiTest fixture and compares the screen rectangles
 * RectTransform works out with values computed by hand. A table covers anchors, pivot, size and
 * offset on one canvas size; single tests then cover canvas scaling, a parent that changes size,
 * and a plain transform replaced by a RectTransform. Rectangles are x, y, width, height with y
 * growing upward from the bottom-left corner.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace uitest;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;

namespace {

struct RectCase {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
    Rect expected;  // screen rect inside a 1080×1920 canvas
};

class RectCases : public UiTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectCases, WorldRectFollowsAnchorsPivotAndSize) {
    const RectCase& c = GetParam();
    Build(CanvasNode("Canvas", {Node("Box", {C("RectTransform", {{"m_anchorMin", {c.anchorMin.x, c.anchorMin.y}},
                                                                  {"m_anchorMax", {c.anchorMax.x, c.anchorMax.y}},
                                                                  {"m_pivot", {c.pivot.x, c.pivot.y}},
                                                                  {"m_sizeDelta", {c.sizeDelta.x, c.sizeDelta.y}},
                                                                  {"m_anchoredPosition", {c.anchored.x, c.anchored.y}}})})}));
    // transform() yields the base type, so the cast is null if the node was built with a plain
    // Transform; the assertion stops before it is used.
    auto* box = dynamic_cast<RectTransform*>(engine::GameObject::Find("Box")->transform());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->worldRect(), c.expected) << c.what << ": " << box->worldRect().ToString();
}

// Trace for "stretched with margins": the anchors span 1080×1920, sizeDelta adds -20 and -40 to
// give 1060×1880, and the centred pivot at (540, 960) puts the lower-left corner at (540-530,
// 960-940) = (10, 20).
INSTANTIATE_TEST_SUITE_P(
    Table, RectCases,
    ::testing::Values(
        RectCase{"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {0, 0}, {440, 910, 200, 100}},
        RectCase{"centred, moved", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {10, -20}, {450, 890, 200, 100}},
        RectCase{"stretched", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
        RectCase{"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {-20, -40}, {0, 0}, {10, 20, 1060, 1880}},
        RectCase{"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {100, 50}, {5, -5}, {5, 1865, 100, 50}},
        RectCase{"bottom bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 120}, {0, 0}, {0, 0, 1080, 120}}),
    [](const ::testing::TestParamInfo<RectCase>& info) { return "case" + std::to_string(info.index); });

// Half of 1080×1920 gives a scale of 0.5, so the 200×100 box becomes 100×50 around the screen
// centre (270, 480), with its corner at (220, 455).
TEST_F(UiTest, ScalerFitsTheReferenceResolutionToTheScreen) {
    engine::Screen::width = 540;
    engine::Screen::height = 960;
    Build(CanvasNode("Canvas", {Node("Box", {Rt(0, 0, 200, 100)})}));
    auto* box = dynamic_cast<RectTransform*>(engine::GameObject::Find("Box")->transform());
    EXPECT_EQ(box->worldRect(), (Rect{220, 455, 100, 50}));
    auto* canvas = engine::GameObject::Find("Canvas")->GetComponent<engine::Canvas>();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
}

TEST_F(UiTest, ParentResizeKeepsAnchoredPositionAndLocalWritesAreTakenOver) {
    Build(CanvasNode("Canvas", {Node("Panel", {Rt(0, 0, 400, 400)},
                                     {Node("Corner", {C("RectTransform", {{"m_anchorMin", {1, 1}},
                                                                          {"m_anchorMax", {1, 1}},
                                                                          {"m_sizeDelta", {20, 20}}})})})}));
    auto* panel = dynamic_cast<RectTransform*>(engine::GameObject::Find("Panel")->transform());
    auto* corner = dynamic_cast<RectTransform*>(engine::GameObject::Find("Corner")->transform());
    // The panel spans 340..740 by 760..1160, so the anchor is (740, 1160); half of the 20×20 size
    // comes off for the pivot.
    EXPECT_EQ(corner->worldRect(), (Rect{730, 1150, 20, 20}));
    panel->SetSizeDelta({600, 600});
    EXPECT_EQ(corner->worldRect(), (Rect{830, 1250, 20, 20}));  // still at the corner
    corner->SetLocalPosition({0, 0, 0});                          // a move tween's write
    // Local zero puts the corner's pivot on the panel's, at (540, 960). The anchor is now at (840,
    // 1260), so the anchored position is derived backwards as 540-840 and 960-1260.
    EXPECT_EQ(corner->anchoredPosition(), (Vector2{-300, -300}));
    EXPECT_EQ(corner->worldRect(), (Rect{530, 950, 20, 20}));
}

// The child is attached before the swap, so the new component has to take over existing children
// as well as the transform slot, and the old Transform must leave the component list.
TEST_F(UiTest, RectTransformTakesThePlaceOfThePlainTransform) {
    engine::GameObject* parent = engine::GameObject::Create("P");
    engine::GameObject* child = engine::GameObject::Create("C");
    child->transform()->SetParent(parent->transform());
    auto* rt = parent->AddComponent<RectTransform>();
    EXPECT_EQ(parent->transform(), rt);
    EXPECT_EQ(child->transform()->parent(), rt);
    EXPECT_EQ(rt->childCount(), 1);
    EXPECT_EQ(parent->GetComponents<engine::Transform>().size(), 1u);
}

}  // namespace
