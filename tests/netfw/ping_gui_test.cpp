#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GUI.h"
#include "netfw/PingGUI.h"
#include "netfw/PingProbeManager.h"

namespace {
struct InstantEcho : IPingEcho {
    bool isDone() const override { return true; }
    int time() const override { return 9; }
};

struct Screen : ::testing::Test {
    PingGUI* gui = nullptr;
    void SetUp() override {
        PingProbeManager::isRunPingGetOptimalItem = false;
        PingEcho::SetFactory([](const std::string&) { return std::make_unique<InstantEcho>(); });
        auto* go = engine::GameObject::Create("PingGUI");
        gui = go->AddComponent<PingGUI>();
        gui->hostLists = {"10.9.0.1", "10.9.0.2"};
        gui->pingTime = 2;
    }
    void TearDown() override { PingEcho::SetFactory(nullptr); }
    static void Frames(int n) { engine::Engine::RunFrames(n, 0.05f); }
};
}  // namespace

TEST_F(Screen, PingsTheListOnStartAndDrawsTheControls) {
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
    EXPECT_EQ(gui->resultString[0], "Ping:10.9.0.1\nPing Times:2 Pass Times:2\nMin Ping:9ms Max Ping:9ms AVG:9\n");
    // Typed text lands in the URL field (the first one drawn).
    engine::GUI::SetTextFieldInput("10.9.0.2");
    Frames(1);
    EXPECT_EQ(gui->customURL, "10.9.0.2");
    EXPECT_EQ(gui->pingTime, 2);
    engine::GUI::PressButton("Ping");
    Frames(10);
    ASSERT_EQ(gui->resultString.size(), 2u);
    EXPECT_NE(gui->resultString[1].find("Ping Times:4 Pass Times:4"), std::string::npos);
}
