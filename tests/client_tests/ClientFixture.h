/*
 * Gives client tests a clean start and two ways to play: a listener that taps the login button
 * while a client runs, and a fixture that keeps a started client under a play session. The base
 * fixture resets the static state before and after each test. The local play fixture then starts
 * servers, client and session in that order, since each needs the one before it, and takes them
 * down in reverse.
 */
#pragma once
// Puts every framework static back between client tests.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "app/ApplicationManager.h"
#include "app/ApplicationStatusManager.h"
#include "app/BehaviourManager.h"
#include "app/GlobalEvent.h"
#include "app/GlobalLogicManager.h"
#include "app/StartupHooks.h"
#include "app/Timer.h"
#include "assets/AudioPlayManager.h"
#include "assets/CameraFade.h"
#include "assets/HotUpdateManager.h"
#include "assets/MemoryManager.h"
#include "assets/ResourceManager.h"
#include "console/DevelopReplayManager.h"
#include "console/GUIConsole.h"
#include "engine/Log.h"
#include "engine/ui/EventSystem.h"
#include "game/EventHelper.h"
#include "game/screens/GuideSyetem.h"
#include "game/screens/MessageTipsWindow.h"
#include "ui/InputManager.h"
#include "ui/UIManager.h"
#include "ui/UISystemEvent.h"
#include "sdk/SDKManager.h"
#include "client/Client.h"
#include "client/PlaySession.h"
#include "engine/Application.h"
#include "support/SourceTree.h"
#include "support/peers/GameServerRules.h"
#include "support/peers/LocalServers.h"

// While the client runs: taps "Button_Login_TapTap" once the login window
// shows it, and records the login progress and errors of the game model.
class LoginTapper {
public:
    static constexpr const char* c_button = "UIManager/Canvas/Normal/LoginWindow/Image_Window_TapTap/Button_Login_TapTap";

    // Registers this object with the update event and both login events, so it has to exist before
    // the client runs. A later ResetAll clears the event map and with it the two login listeners.
    LoginTapper() {
        ApplicationManager::s_OnApplicationUpdate.Add(this, &LoginTapper::Update);
        EventHelper::On(GameEvents::LoginProgress, Callback<float>::Bind(this, [this](float p) { progress.push_back(p); }));
        EventHelper::On(GameEvents::LoginError, Callback<std::string>::Bind(this, [this](std::string e) { errors.push_back(e); }));
    }
    // The lambdas given to Off are empty and differ from the registered ones; the owner pointer is
    // what identifies the listener to drop.
    ~LoginTapper() {
        ApplicationManager::s_OnApplicationUpdate.Remove(this, &LoginTapper::Update);
        EventHelper::Off(GameEvents::LoginProgress, Callback<float>::Bind(this, [](float) {}));
        EventHelper::Off(GameEvents::LoginError, Callback<std::string>::Bind(this, [](std::string) {}));
    }
    // The registrations hold this address, so a copy would not be registered, yet its destructor
    // would still try to unregister.
    LoginTapper(const LoginTapper&) = delete;
    LoginTapper& operator=(const LoginTapper&) = delete;

    std::vector<float> progress;
    std::vector<std::string> errors;
    int taps = 0;
    bool sawLoginWindow = false;

private:
    // Runs on every application update. A click that does not land leaves taps at 0, so the next
    // update tries again; after one success no further tap is made.
    void Update() {
        UIWindowBase* login = UIManager::GetUI("LoginWindow");
        if (!login) return;
        sawLoginWindow = true;
        if (taps == 0 && engine::EventSystem::ClickAt(c_button)) ++taps;
    }
};

class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    // Tests that run the client several times also call this between runs, because SetUp covers
    // only the first.
    static void ResetAll() {
        ApplicationManager::ResetForTests();
        AudioPlayManager::ResetForTests();
        HotUpdateManager::ResetForTests();
        MemoryManager::ResetForTests();
        ApplicationStatusManager::ResetForTests();
        GlobalLogicManager::ResetForTests();
        BehaviourManager::ResetForTests();
        GlobalEvent::ResetForTests();
        Timer::DestroyAllTimer();
        DevelopReplayManager::ResetForTests();
        GUIConsole::ResetForTests();
        SDKManager::ResetForTests();
        StartupHooks::Clear();
        ResourceManager::ResetForTests();
        CameraFade::isFading = false;
        CameraFade::cacheData.clear();
        // Drops listeners that a test left behind, for example after a fatal assertion skipped its
        // Off calls.
        EventHelper::m_EventMap.clear();
        // A run leaves the window tables naming the objects its reset destroyed.
        UIManager::ResetForTests();
        UISystemEvent::ResetForTests();
        InputManager::ResetForTests();
        GuideSyetem::SetInstance(nullptr);
        MessageTipsWindow::ResetForTests();
        // Logging may have been switched off during a run, and tests that capture log output need
        // it on.
        engine::Debug::SetLogEnabled(true);
    }
};

// The client started on the virtual clock against fresh local servers, with a
// play session driving it as a finger would.
class LocalPlayFixture : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        peers::GameServerOptions game;
        // The server reads its rules from the same res folder that the client is given below, so
        // both sides work from the same tables.
        game.rules = peers::LoadGameRules(testsupport::SourcePath("res/Tables"));
        // The servers must exist before the options are parsed, because their addresses go into
        // the arguments.
        m_servers = std::make_unique<peers::LocalServers>(game);
        std::string error;
        auto o = ParseClientOptions({"--res", testsupport::SourcePath("res"), "--data", engine::Application::root(),
                                     "--virtual-clock", "--account-server", m_servers->account.Url(), "--game-server",
                                     m_servers->game.Address()},
                                    error);
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(o) << error;
        m_options = *o;
        ASSERT_EQ(StartClient(m_options), 0);
        m_session = std::make_unique<PlaySession>(m_out, m_err);
        m_session->Settle();
    }
    void TearDown() override {
        // The session goes first because it drives the running client, and the client stops before
        // the servers it talks to. The statics are reset last.
        m_session.reset();
        StopClient(m_options);
        m_servers.reset();
        ClientFixture::TearDown();
    }

    std::unique_ptr<peers::LocalServers> m_servers;
    ClientOptions m_options;
    // Declared before the session that writes to them, so they are destroyed after it. Tests read
    // m_err to look for faults.
    std::ostringstream m_out, m_err;
    std::unique_ptr<PlaySession> m_session;
};
