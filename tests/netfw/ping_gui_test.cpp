/*
 * Drives the ping screen frame by frame on a virtual clock, with echoes that answer at once, and
 * checks its state and its drawn controls. The fixture sets the host list and the count before the
 * first frame, because the component pings the list when it starts. The tests then queue input (a
 * button press, typed text, a scroll), run frames so that the screen takes it, and read the result
 * from the component's fields or from the last drawn pass.
 */
#include <gtest/gtest.h>

#include "NetfwFixture.h"

#include <functional>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GUI.h"
#include "netfw/PingGUI.h"
#include "netfw/PingProbeManager.h"

namespace {
// Done at the first poll with 9 ms, so min, max and mean in a report are all 9 and only the number
// of requests can vary.
struct InstantEcho : IPingEcho {
    bool isDone() const override { return true; }
    int time() const override { return 9; }
};

class Screen : public nettest::NetfwFixture {
protected:
    PingGUI* gui = nullptr;
    void SetUp() override {
        NetfwFixture::SetUp();
        // A static flag outlives a test; left at true, it would make the next best-host search be
        // ignored.
        PingProbeManager::isRunPingGetOptimalItem = false;
        PingEcho::SetFactory([](const std::string&) { return std::make_unique<InstantEcho>(); });
        auto* go = engine::GameObject::Create("PingGUI");
        gui = go->AddComponent<PingGUI>();
        // Set before a frame runs, since the first frames already ping this list with this count.
        gui->hostLists = {"10.9.0.1", "10.9.0.2"};
        gui->pingTime = 2;
    }
    void TearDown() override {
        PingEcho::SetFactory(nullptr);
        NetfwFixture::TearDown();
    }
    static void Frames(int n) { engine::Engine::RunFrames(n, 0.05f); }
};
}  // namespace

TEST_F(Screen, PingsTheListOnStartAndDrawsTheControls) {
    // Ten frames are 0.5 s of virtual time, enough for two requests to each host to start and
    // finish.
    Frames(10);
    ASSERT_EQ(gui->resultString.size(), 2u);
    EXPECT_EQ(gui->resultString[0].rfind("Start Ping 10.9.0.1\n", 0), 0u);
    EXPECT_NE(engine::GUI::FindControl("Label", "URL："), nullptr);
    EXPECT_NE(engine::GUI::FindControl("Label", "Ping Times："), nullptr);
    for (const char* b : {"Ping", "Ping List All", "PingGetOptimalItem", "Clear"})
        EXPECT_NE(engine::GUI::FindControl("Button", b), nullptr) << b;
    EXPECT_NE(engine::GUI::FindControl("Box", gui->resultString[1]), nullptr);
}

TEST_F(Screen, ButtonsAndTheCountField) {
    Frames(10);
    engine::GUI::PressButton("Clear");
    Frames(1);
    EXPECT_TRUE(gui->resultString.empty());
    // An empty URL starts nothing.
    engine::GUI::PressButton("Ping");
    Frames(10);
    EXPECT_TRUE(gui->resultString.empty());
    engine::GUI::PressButton("PingGetOptimalItem");
    Frames(10);
    ASSERT_EQ(gui->resultString.size(), 1u);
    // Only the winner is reported. Both hosts pass 2 of 2 with a mean of 9, and on a tie the
    // earlier one stays, so it is 10.9.0.1.
    EXPECT_EQ(gui->resultString[0], "Ping:10.9.0.1\nPing Times:2 Pass Times:2\nMin Ping:9ms Max Ping:9ms AVG:9\n");
    // Typed text lands in the URL field (the first one drawn).
    engine::GUI::SetTextFieldInput("10.9.0.2");
    Frames(1);
    EXPECT_EQ(gui->customURL, "10.9.0.2");
    EXPECT_EQ(gui->pingTime, 2);
    engine::GUI::PressButton("Ping");
    Frames(10);
    ASSERT_EQ(gui->resultString.size(), 2u);
    // The single ping reports 4 requests although the count field holds 2; the list ping follows
    // the field.
    EXPECT_NE(gui->resultString[1].find("Ping Times:4 Pass Times:4"), std::string::npos);
}

TEST_F(Screen, StylesAndReportsInAScrollView) {
    Frames(10);
    using engine::GUI;
    EXPECT_EQ(GUI::FindControl("Label", "URL：")->style.fontSize, 35);
    EXPECT_EQ(GUI::FindControl("Button", "Ping")->style.fontSize, 30);
    EXPECT_EQ(GUI::FindNamed("customURL")->style.fontSize, 32);
    EXPECT_EQ(GUI::FindNamed("pingTime")->rect.width, float(engine::Screen::width));
    EXPECT_EQ(GUI::FindNamed("pingTime")->rect.height, 60);
    const engine::GUIControl* view = nullptr;
    for (const auto& c : GUI::LastPass())
        if (c.kind == "ScrollView") view = &c;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->rect.y, 300);
    const auto* first = GUI::FindControl("Box", gui->resultString[0]);
    const auto* second = GUI::FindControl("Box", gui->resultString[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->style.fontSize, 35);
    // The box must belong to this view, or scrolling would not move it.
    EXPECT_EQ(first->scrollView, view->id);
    EXPECT_EQ(first->rect.y, 300);
    // Reports are stacked without a gap: the second begins where the first one's computed height
    // ends.
    EXPECT_FLOAT_EQ(second->rect.y, 300 + first->rect.height);
    EXPECT_FLOAT_EQ(first->rect.height, GUI::skin.box.CalcHeight(gui->resultString[0], first->rect.width));
    EXPECT_GT(first->rect.height, 35 * 3);  // a report has several lines

    // Enough reports to pass the screen's bottom, then scroll to the end and back.
    for (int i = 0; i < 30; ++i) gui->ResultCallBack("line " + std::to_string(i) + "\nsecond\nthird");
    Frames(1);
    // Far more than the content's height, so the position has to be clamped to the end.
    GUI::ScrollBy(engine::Vector2{0, 1e6f});
    Frames(1);
    float contentH = 0;
    for (const auto& c : GUI::LastPass())
        if (c.kind == "ScrollView") contentH = c.viewRect.height;
    // The view reaches from y 300 to the screen's bottom, so the furthest position is the content
    // height less that visible part.
    EXPECT_FLOAT_EQ(gui->pos.y, contentH - (float(engine::Screen::height) - 300));
    const auto* last = GUI::FindControl("Box", "line 29\nsecond\nthird");
    EXPECT_TRUE(last->visible);
    EXPECT_FALSE(GUI::FindControl("Box", gui->resultString[0])->visible);
    GUI::ScrollBy(engine::Vector2{0, -1e6f});
    Frames(1);
    EXPECT_EQ(gui->pos.y, 0);
}

TEST_F(Screen, CountFieldTakesTypedWholeNumbersOnly) {
    Frames(1);
    using engine::GUI;
    struct Case {
        std::function<void()> type;
        int count;
    };
    // The cases build on each other, so their order matters: the field starts at 2, typing 5 makes
    // 25, and two backspaces leave 2 and then an empty text. Input that is no whole number, or too
    // large for an int, keeps the last good count.
    const std::vector<Case> cases = {
        {[] { GUI::TypeText("pingTime", "5"); }, 25},
        {[] { GUI::TypeText("pingTime", "a"); }, 25},  // letters: the field keeps the number
        {[] { GUI::TypeText("pingTime", "\b"); }, 2},
        {[] { GUI::TypeText("pingTime", "\b"); }, 2},  // empty: not a number
        {[] { GUI::SetTextFieldInput("pingTime", " 7 "); }, 7},
        {[] { GUI::SetTextFieldInput("pingTime", "7.5"); }, 7},
        {[] { GUI::SetTextFieldInput("pingTime", "99999999999"); }, 7},
        {[] { GUI::SetTextFieldInput("pingTime", "+3"); }, 3},
    };
    for (const Case& c : cases) {
        c.type();
        Frames(1);
        EXPECT_EQ(gui->pingTime, c.count);
        // The second frame redraws the field from the count, which replaces a refused text such as
        // "7.5" with "7".
        Frames(1);
        EXPECT_EQ(GUI::FindNamed("pingTime")->text, std::to_string(c.count));
    }
    EXPECT_EQ(gui->customURL, "");  // typing went to the count field only
    GUI::PressButton("Ping List All");
    // Drops the reports of the list pinged at the start, so the two counted below come from this
    // press with a count of 3.
    gui->resultString.clear();
    Frames(10);
    ASSERT_EQ(gui->resultString.size(), 2u);
    EXPECT_NE(gui->resultString[0].find("Ping Times:3 Pass Times:3"), std::string::npos);
}
