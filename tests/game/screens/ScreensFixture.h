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
#include "support/UiTestBase.h"

namespace screenstest {

class ScreensFixture : public testsupport::UiTestBase {
protected:
    void Install() override {
        UiTestBase::Install();
        ScreensSetup::Install();
    }
    void LoadResources() override {
        UiTestBase::LoadResources();
        UIManager::Init();
    }
    void Clean() override {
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

    template <class T>
    static T* Open() {
        return UIManager::GetUI<T>();
    }

    testsupport::LogCapture m_log;
};

}  // namespace screenstest
