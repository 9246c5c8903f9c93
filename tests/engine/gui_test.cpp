/*
 * Drives immediate-mode GUI code through engine frames and checks the record of the pass it drew.
 * A test stores its drawing code in screen->draw, queues typing or scrolling, runs Frame, then
 * looks controls up in the last pass. Queued input takes effect while the next pass draws. Field
 * texts and scroll positions live in the test's own locals, which draw hands in and overwrites
 * with the returned values, so they carry from one Frame to the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GUI.h"
#include "engine/Object.h"

using engine::GUI;
using engine::Rect;
using engine::Vector2;

namespace {

// A screen whose GUI pass is the test's function.
struct Screen : engine::Behaviour {
    std::function<void()> draw;
    void OnGUI() override {
        // SetUp adds the screen before a test has set draw, and calling an empty std::function
        // would throw.
        if (draw) draw();
    }
};

class Gui : public ::testing::Test {
protected:
    // Belongs to the engine's object and is never deleted by the fixture. Do not use it after an
    // Engine::Reset.
    Screen* screen = nullptr;
    void SetUp() override {
        engine::Engine::Reset();
        screen = engine::GameObject::Create("screen")->AddComponent<Screen>();
    }
    // A draw function may hold references to the test body's locals, which are gone by now, so no
    // frame may run between the end of the body and this reset.
    void TearDown() override { engine::Engine::Reset(); }
    static void Frame() { engine::Engine::RunFrame(0.016f); }
    // The pointers aim into the recorded pass and copy nothing, so fetch them again after each
    // Frame.
    static std::vector<const engine::GUIControl*> Of(const std::string& kind) {
        std::vector<const engine::GUIControl*> out;
        for (const auto& c : GUI::LastPass())
            if (c.kind == kind) out.push_back(&c);
        return out;
    }
};

TEST_F(Gui, ControlsRecordTheStyleTheyDrewWith) {
    screen->draw = [] {
        GUI::skin.box.fontSize = 35;
        GUI::skin.button.fontSize = 30;
        GUI::Box(Rect{0, 0, 10, 10}, "a");
        GUI::Button(Rect{0, 0, 10, 10}, "b");
        // This style ends when draw returns, yet its values are checked after the frame, so the
        // record has to keep a copy of it.
        engine::GUIStyle own{"own", 20, engine::TextAnchor::LowerRight, true};
        GUI::Label(Rect{0, 0, 10, 10}, "c", own);
        GUI::TextField(Rect{0, 0, 10, 10}, "d");
    };
    Frame();
    EXPECT_EQ(GUI::FindControl("Box", "a")->style.fontSize, 35);
    EXPECT_EQ(GUI::FindControl("Box", "a")->style.name, "box");
    EXPECT_EQ(GUI::FindControl("Button", "b")->style.fontSize, 30);
    const auto* c = GUI::FindControl("Label", "c");
    EXPECT_EQ(c->style.name, "own");
    EXPECT_EQ(c->style.alignment, engine::TextAnchor::LowerRight);
    EXPECT_TRUE(c->style.wordWrap);
    EXPECT_EQ(GUI::FindControl("TextField", "d")->style.fontSize, 0);
    engine::Engine::Reset();
    EXPECT_EQ(GUI::skin.box.fontSize, 0);  // the skin goes back with the engine
}

TEST_F(Gui, HeightOfAStyledTextCountsItsLines) {
    // The last value, 3, is the padding on each side: one line is 20 + 2 * 3 = 26 high, three
    // lines are 3 * 20 + 6 = 66. Empty text still counts as one line.
    engine::GUIStyle s{"s", 20, engine::TextAnchor::UpperLeft, false, 3};
    EXPECT_FLOAT_EQ(s.CalcHeight("", 100), 26);
    EXPECT_FLOAT_EQ(s.CalcHeight("one\ntwo\nthree", 100), 66);
    // 20 narrow characters are 200 wide: one line unwrapped, two wrapped in 106 (100 inside).
    const std::string wide(20, 'x');
    EXPECT_FLOAT_EQ(s.CalcHeight(wide, 106), 26);
    s.wordWrap = true;
    EXPECT_FLOAT_EQ(s.CalcHeight(wide, 106), 46);
    s.fontSize = 0;  // the font's own size
    // 19 less the padding of 6 leaves 13 for a line at the font's own size.
    EXPECT_FLOAT_EQ(s.CalcHeight("x", 100), 19);
}

TEST_F(Gui, TypingReachesTheNamedFieldOnly) {
    std::string first = "url", count = "2";
    screen->draw = [&] {
        GUI::SetNextControlName("first");
        first = GUI::TextField(Rect{0, 0, 10, 10}, first);
        GUI::SetNextControlName("count");
        count = GUI::TextField(Rect{0, 10, 10, 10}, count);
    };
    Frame();
    EXPECT_EQ(GUI::FindNamed("count")->text, "2");
    struct Case {
        std::function<void()> input;
        std::string first, count;
    };
    // The cases run in order and build on each other: count goes from 2 to 25, then 7, then empty,
    // 12 and 99. In the case that types into first, a backspace removes a whole character, not one
    // byte of its UTF-8 form.
    const std::vector<Case> cases = {
        {[] { GUI::TypeText("count", "5"); }, "url", "25"},
        {[] { GUI::TypeText("count", "\b\b7"); }, "url", "7"},
        {[] { GUI::TypeText("count", "\b\b\b"); }, "url", ""},  // more backspaces than text
        {[] { GUI::SetTextFieldInput("count", "12"); }, "url", "12"},
        {[] {
             // The set text replaces the 12 and the typed text is added after it, giving 99.
             GUI::SetTextFieldInput("count", "9");
             GUI::TypeText("count", "9");
         }, "url", "99"},
        {[] { GUI::TypeText("first", "\b\b\b中文\b文"); }, "中文", "99"},
        {[] { GUI::TypeText("nobody", "x"); }, "中文", "99"},  // no such field: dropped
    };
    for (const Case& c : cases) {
        c.input();
        Frame();
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(count, c.count);
    }
    Frame();  // typing lasts one pass
    EXPECT_EQ(count, "99");
    GUI::SetTextFieldInput(std::string("unnamed first"));  // the older form: the next field drawn
    Frame();
    EXPECT_EQ(first, "unnamed first");
    EXPECT_EQ(count, "99");
}

TEST_F(Gui, ScrollViewMovesItsContentAndKeepsWithinIt) {
    Vector2 pos;
    screen->draw = [&] {
        GUI::Label(Rect{0, 0, 100, 50}, "above");
        pos = GUI::BeginScrollView(Rect{0, 100, 100, 200}, pos, Rect{0, 0, 100, 500});
        for (int i = 0; i < 5; ++i) GUI::Box(Rect{0, float(i) * 100, 100, 100}, "item" + std::to_string(i));
        GUI::EndScrollView();
        GUI::Label(Rect{0, 300, 100, 50}, "below");
    };
    Frame();
    const auto views = Of("ScrollView");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->viewRect.height, 500);
    // Records hold the place on the screen, not the rect passed in: 100 for the view plus 100
    // within it, less a scroll of 0.
    EXPECT_EQ(GUI::FindControl("Box", "item1")->rect.y, 200);
    EXPECT_EQ(GUI::FindControl("Box", "item1")->scrollView, views[0]->id);
    EXPECT_TRUE(GUI::FindControl("Box", "item1")->visible);
    EXPECT_FALSE(GUI::FindControl("Box", "item2")->visible);  // starts where the view ends
    EXPECT_EQ(GUI::FindControl("Label", "below")->scrollView, -1);
    EXPECT_EQ(GUI::FindControl("Label", "below")->rect.y, 300);
    struct Case {
        float delta, pos;
    };
    // The largest position is 500 - 200 = 300, and the steps add up within 0 to 300: 150, then
    // 1150 becomes 300, then 250, then -750 becomes 0.
    for (const Case& c : {Case{150, 150}, Case{1000, 300}, Case{-50, 250}, Case{-1000, 0}}) {
        GUI::ScrollBy(Vector2{0, c.delta});
        Frame();
        EXPECT_EQ(pos.y, c.pos) << c.delta;
        EXPECT_EQ(GUI::FindControl("Box", "item0")->rect.y, 100 - c.pos) << c.delta;
        EXPECT_EQ(Of("ScrollView")[0]->scrollPosition.y, c.pos) << c.delta;
    }
    pos = Vector2{0, 250};
    Frame();
    EXPECT_FALSE(GUI::FindControl("Box", "item0")->visible);
    // item4 runs from 100 + 400 - 250 = 250 to 350 while the view ends at 300, so lying partly
    // inside is enough to be visible.
    EXPECT_TRUE(GUI::FindControl("Box", "item4")->visible);
}

TEST_F(Gui, NestedAndNamedScrollViews) {
    Vector2 outer, inner;
    screen->draw = [&] {
        GUI::SetNextControlName("outer");
        outer = GUI::BeginScrollView(Rect{10, 10, 100, 100}, outer, Rect{0, 0, 100, 400});
        GUI::SetNextControlName("inner");
        inner = GUI::BeginScrollView(Rect{0, 50, 100, 100}, inner, Rect{0, 0, 100, 300});
        GUI::Box(Rect{0, 20, 10, 10}, "deep");
        GUI::EndScrollView();
        GUI::Box(Rect{0, 0, 10, 10}, "shallow");
        GUI::EndScrollView();
        GUI::BeginScrollView(Rect{0, 500, 10, 10}, Vector2{}, Rect{0, 0, 10, 10});  // never closed
        GUI::Box(Rect{0, 0, 10, 10}, "left open");
    };
    Frame();
    EXPECT_EQ(GUI::FindControl("Box", "deep")->rect.y, 80);  // 10 + 50 + 20
    EXPECT_EQ(GUI::FindControl("Box", "deep")->scrollView, GUI::FindNamed("inner")->id);
    EXPECT_EQ(GUI::FindControl("Box", "shallow")->scrollView, GUI::FindNamed("outer")->id);
    GUI::ScrollBy(Vector2{0, 10}, "inner");
    Frame();
    EXPECT_EQ(inner.y, 10);
    EXPECT_EQ(outer.y, 0);
    EXPECT_EQ(GUI::FindControl("Box", "deep")->rect.y, 70);
    EXPECT_TRUE(GUI::FindControl("Box", "deep")->visible);
    GUI::ScrollBy(Vector2{0, 30}, "inner");  // above the inner view's top
    Frame();
    EXPECT_EQ(GUI::FindControl("Box", "deep")->rect.y, 40);
    // The inner view starts at 10 + 50 = 60, and the box now covers only 40 to 50.
    EXPECT_FALSE(GUI::FindControl("Box", "deep")->visible);
    GUI::ScrollBy(Vector2{0, -40}, "inner");
    GUI::ScrollBy(Vector2{0, 50}, "outer");
    Frame();
    EXPECT_EQ(outer.y, 50);
    // The outer scroll carries the inner view with it.
    EXPECT_EQ(GUI::FindControl("Box", "deep")->rect.y, 30);
    EXPECT_TRUE(GUI::FindControl("Box", "deep")->visible);
    GUI::ScrollBy(Vector2{0, 40}, "outer");
    Frame();
    EXPECT_EQ(GUI::FindControl("Box", "deep")->rect.y, -10);
    // The box at -10 to 0 still lies within the inner view, now at -30 to 70, but above the outer
    // view's top of 10. A control must show through both views to be visible.
    EXPECT_FALSE(GUI::FindControl("Box", "deep")->visible);
    // A view left open ends with the pass: the next pass starts outside it.
    Frame();
    EXPECT_EQ(GUI::FindControl("Box", "left open")->rect.y, 500);
    // The first record is the outer view itself; it would carry another view's id if the one left
    // open had leaked into this pass.
    EXPECT_EQ(GUI::LastPass().front().scrollView, -1);
}

}  // namespace

namespace {

TEST_F(Gui, TextAreaTakesTypingLikeAField) {
    std::string notes = "line one";
    screen->draw = [&] {
        GUI::SetNextControlName("notes");
        notes = GUI::TextArea(Rect{0, 0, 100, 100}, notes);
    };
    Frame();
    EXPECT_EQ(GUI::FindNamed("notes")->kind, "TextArea");
    EXPECT_EQ(GUI::FindNamed("notes")->style.name, "textarea");
    EXPECT_TRUE(GUI::FindNamed("notes")->style.wordWrap);
    GUI::TypeText("notes", "\nline two");
    Frame();
    EXPECT_EQ(notes, "line one\nline two");
}

}  // namespace
