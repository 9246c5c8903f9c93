#pragma once
// Screen tests: a running game on a 1080×1920 screen with the shipped
// resources (the UI root, the window templates, the tables), clean UI and
// game-bus statics, the screens' services registered, and pointer input
// injected through the toolkit's event system (taps at scene paths).

#include <gtest/gtest.h>

#include <string>

#include "app/ApplicationStatusManager.h"
#include "app/DataManager.h"
#include "app/GlobalEvent.h"
#include "app/LanguageManager.h"
#include "app/SceneObjectManager.h"
#include "app/StartupHooks.h"
#include "app/Timer.h"
#include "assets/AnimSystem.h"
#include "assets/AssetsSetup.h"
#include "assets/CameraFade.h"
#include "assets/MemoryReleaseHooks.h"
#include "assets/RecordManager.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "game/EventHelper.h"
#include "game/GameSettings.h"
#include "game/screens/GuideSyetem.h"
#include "game/screens/MessageTipsWindow.h"
#include "game/screens/ScreensSetup.h"
#include "support/LogCapture.h"
#include "support/SourceTree.h"
#include "ui/IInputProxyBase.h"
#include "ui/InputManager.h"
#include "ui/InputNetworkEventProxy.h"
#include "ui/InputOperationEventProxy.h"
#include "ui/UIManager.h"
#include "ui/UISystemEvent.h"
#include "ui/UiSetup.h"
#include "support/UiReset.h"

namespace screenstest {

class ScreensFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::width = 1080;
        engine::Screen::height = 1920;
        m_playing = engine::Application::isPlaying;
        engine::Application::isPlaying = true;
        m_resources = engine::Application::builtinResourcesPath;
        engine::Application::builtinResourcesPath = testsupport::SourcePath("res");
        Clean();
        AssetsSetup::Install();
        UiSetup::Install();
        ScreensSetup::Install();
        ResourcesConfigManager::ClearConfig();
        ResourceManager::Initialize(AssetsLoadType::Resources, true);
        UIManager::Init();
    }
    void TearDown() override {
        Clean();
        engine::Application::builtinResourcesPath = m_resources;
        engine::Application::isPlaying = m_playing;
    }
    static void Clean() {
        GuideSyetem::SetInstance(nullptr);
        testsupport::ResetUiServices();
        ApplicationStatusManager::ResetForTests();
        GlobalEvent::ResetForTests();
        Timer::DestroyAllTimer();
        CameraFade::isFading = false;
        CameraFade::cacheData.clear();
        EventHelper::m_EventMap.clear();
        GameSettings::Reset();
        MessageTipsWindow::ResetForTests();
    }

    // Runs frames of `dt` seconds.
    static void Frames(int n, float dt = 0.02f) { engine::Engine::RunFrames(n, dt); }
    // Taps the widget at that scene path below the UI root's canvas; null
    // when nothing took the tap.
    static engine::GameObject* Tap(const std::string& path) {
        return engine::EventSystem::ClickAt("UIManager/Canvas/" + path);
    }
    template <class T>
    static T* Open() {
        return UIManager::GetUI<T>();
    }

    testsupport::LogCapture m_log;

private:
    std::string m_resources;
    bool m_playing = false;
};

}  // namespace screenstest
