/*
 * Checks how an aspect-ratio fitter sizes a 300 x 120 child inside a 400 x 200 panel. The fixture
 * builds that scene from a template and keeps pointers to both transforms; the tests then change
 * the mode, the ratio, the panel or the enabled flag and read the child's rect back. A panel
 * resize and a re-enable are read after one frame, while setter calls on an enabled fitter are
 * read straight away.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiFixture.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/RectTransform.h"

using namespace uitest;
using engine::AspectMode;
using engine::GameObject;

namespace {

class Fitter : public UiTest {
protected:
    // A 400 x 200 panel holding a 300 x 120 child with a fitter.
    engine::AspectRatioFitter* Make(AspectMode mode, float ratio) {
        // Build has to run before the lookups, since the transforms are found by object name.
        Build(CanvasNode("Canvas", {Node("Panel", {Rt(0, 0, 400, 200)},
                                         {Node("Child", {Rt(10, 20, 300, 120),
                                                         C("AspectRatioFitter", {{"m_aspectMode", int(mode)},
                                                                                 {"m_aspectRatio", ratio}})})})}));
        child = dynamic_cast<engine::RectTransform*>(GameObject::Find("Child")->transform());
        panel = dynamic_cast<engine::RectTransform*>(GameObject::Find("Panel")->transform());
        return GameObject::Find("Child")->GetComponent<engine::AspectRatioFitter>();
    }
    engine::RectTransform* child = nullptr;
    engine::RectTransform* panel = nullptr;
};

}  // namespace

// FitInParent takes the largest size of the ratio that stays inside the panel: at ratio 4 the
// height 200 would need width 800, so width 400 gives height 100. EnvelopeParent takes the
// smallest size that covers the panel: there height 200 gives width 800.
TEST_F(Fitter, EachModeSizesTheRectFromItselfOrItsParent) {
    struct Case {
        AspectMode mode;
        float ratio;
        float width, height;
        bool centred;  // anchors 0..1 and anchored position 0
    } cases[] = {
        {AspectMode::None, 2, 300, 120, false},
        {AspectMode::WidthControlsHeight, 2, 300, 150, false},
        {AspectMode::HeightControlsWidth, 0.5f, 60, 120, false},
        {AspectMode::FitInParent, 1, 200, 200, true},    // the parent is wider: its height rules
        {AspectMode::FitInParent, 4, 400, 100, true},    // the parent is taller for this ratio
        {AspectMode::EnvelopeParent, 1, 400, 400, true},
        {AspectMode::EnvelopeParent, 4, 800, 200, true},
    };
    for (const auto& c : cases) {
        // The cases build objects with the same names, so the scene is reset first; otherwise
        // Find("Child") could return the child of an earlier case.
        engine::Engine::Reset();
        Make(c.mode, c.ratio);
        const engine::Rect r = child->rect();
        EXPECT_FLOAT_EQ(r.width, c.width) << int(c.mode) << " " << c.ratio;
        EXPECT_FLOAT_EQ(r.height, c.height) << int(c.mode) << " " << c.ratio;
        if (c.centred) {
            EXPECT_EQ(child->anchorMin(), (engine::Vector2{0, 0}));
            EXPECT_EQ(child->anchorMax(), (engine::Vector2{1, 1}));
            EXPECT_EQ(child->anchoredPosition(), (engine::Vector2{0, 0}));
        } else {
            EXPECT_EQ(child->anchoredPosition(), (engine::Vector2{10, 20}));
        }
    }
}

TEST_F(Fitter, TheRectFollowsTheParentAndTheSettersAtOnce) {
    auto* fitter = Make(AspectMode::FitInParent, 1);
    panel->SetSizeDelta({600, 900});
    engine::Engine::RunFrames(1, 0.02f);
    EXPECT_FLOAT_EQ(child->rect().width, 600);
    EXPECT_FLOAT_EQ(child->rect().height, 600);

    // No frame runs between here and the reads: 600 / 2 = 300, and covering 600 x 900 at ratio 2
    // takes the height, 900 * 2 = 1800.
    fitter->SetAspectRatio(2);
    EXPECT_FLOAT_EQ(child->rect().height, 300);
    fitter->SetAspectMode(AspectMode::EnvelopeParent);
    EXPECT_FLOAT_EQ(child->rect().width, 1800);
    EXPECT_FLOAT_EQ(child->rect().height, 900);
}

TEST_F(Fitter, TheRatioIsClampedAndNaNIgnored) {
    auto* fitter = Make(AspectMode::WidthControlsHeight, 2);
    struct Case {
        float in, kept;
    } cases[] = {{0, 0.001f}, {-3, 0.001f}, {5000, 1000}, {0.001f, 0.001f}, {1000, 1000}, {0.5f, 0.5f}};
    for (const auto& c : cases) {
        fitter->SetAspectRatio(c.in);
        EXPECT_FLOAT_EQ(fitter->aspectRatio(), c.kept) << c.in;
        EXPECT_TRUE(std::isfinite(child->rect().height)) << c.in;
    }
    // NaN must leave the last kept ratio, 0.5 from the final case of the table, so the order of
    // that table matters here.
    fitter->SetAspectRatio(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(fitter->aspectRatio(), 0.5f);
    EXPECT_FLOAT_EQ(child->rect().height, 600);  // 300 / 0.5
}

TEST_F(Fitter, ADisabledFitterLeavesTheRectAlone) {
    auto* fitter = Make(AspectMode::None, 1);
    fitter->SetEnabled(false);
    // The mode is stored while the fitter is disabled and takes effect once it is enabled: the
    // panel height 200 at ratio 1 gives width 200.
    fitter->SetAspectMode(AspectMode::FitInParent);
    engine::Engine::RunFrames(1, 0.02f);
    EXPECT_FLOAT_EQ(child->rect().width, 300);
    fitter->SetEnabled(true);
    engine::Engine::RunFrames(1, 0.02f);
    EXPECT_FLOAT_EQ(child->rect().width, 200);
}
