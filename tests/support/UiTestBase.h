#pragma once
// The base of the UI and screen fixtures: a running game on a 1080×1920
// screen whose built-in resources come from one folder, the UI services and
// the resource layer clean, the assets' and the UI's services registered, and
// the resources loaded. SetUp runs, in this order: the screen and the playing
// flag, ResourcesFolder(), Clean(), Install(), LoadResources(); TearDown runs
// Clean() and puts the resource folder and the playing flag back. A fixture
// overrides the steps it extends (the order of registering providers matters)
// and calls the base's step where its own lines stood.

#include <gtest/gtest.h>

#include <string>

#include "assets/AssetsSetup.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "support/SourceTree.h"
#include "support/UiReset.h"
#include "ui/UiSetup.h"

namespace testsupport {

class UiTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::width = 1080;
        engine::Screen::height = 1920;
        m_playing = engine::Application::isPlaying;
        engine::Application::isPlaying = true;
        m_resources = engine::Application::builtinResourcesPath;
        engine::Application::builtinResourcesPath = ResourcesFolder();
        Clean();
        Install();
        LoadResources();
    }
    void TearDown() override {
        Clean();
        engine::Application::builtinResourcesPath = m_resources;
        engine::Application::isPlaying = m_playing;
    }

    // The built-in resources folder of the test (default: the shipped res/).
    virtual std::string ResourcesFolder() { return SourcePath("res"); }
    // Statics back to their start state, before and after each test.
    virtual void Clean() { ResetUiServices(); }
    virtual void Install() {
        AssetsSetup::Install();
        UiSetup::Install();
    }
    virtual void LoadResources() {
        ResourcesConfigManager::ClearConfig();
        ResourceManager::Initialize(AssetsLoadType::Resources, true);
    }

    // Runs frames of `dt` seconds.
    static void Frames(int n, float dt = 0.02f) { engine::Engine::RunFrames(n, dt); }
    // Taps the widget at that scene path below the UI root's canvas; null
    // when nothing took the tap.
    static engine::GameObject* Tap(const std::string& path) {
        return engine::EventSystem::ClickAt("UIManager/Canvas/" + path);
    }

private:
    std::string m_resources;
    bool m_playing = false;
};

}  // namespace testsupport
