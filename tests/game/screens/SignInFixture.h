#pragma once
// Sign-in tests: the screens on the shipped resources, the game model's
// objects as the first scene holds them, the local account and game servers,
// the login-platform stand-in initialised from the shipped settings, and the
// status machine in MainStatus with its LoginWindow.

#include <memory>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "app/ApplicationManager.h"
#include "engine/TapTapLogin.h"
#include "engine/ui/Slider.h"
#include "game/ConfigHelper.h"
#include "game/MailStorage.h"
#include "game/Network.h"
#include "game/PlayerAccountStorage.h"
#include "game/PlayerStorage.h"
#include "game/ProtocolRegister.h"
#include "game/RelicStorage.h"
#include "game/StorageHelper.h"
#include "game/TaskStorage.h"
#include "game/screens/LoginWindow.h"
#include "game/screens/TipsHelper.h"
#include "support/PumpFrames.h"
#include "support/peers/GameServerRules.h"
#include "support/peers/LocalServers.h"

namespace screenstest {

class SignInFixture : public ScreensFixture {
protected:
    static constexpr const char* c_button = "Normal/LoginWindow/Image_Window_TapTap/Button_Login_TapTap";

    void SetUp() override {
        ScreensFixture::SetUp();
        progress.clear();
        sliderSeen.clear();
        ASSERT_TRUE(GameSettings::Load(testsupport::SourcePath("res/GameSettings.json")));
        engine::GameObject* model = engine::GameObject::Create("GameModel");
        Network::Instance();
        model->AddComponent<ProtocolRegister>();
        model->AddComponent<ConfigHelper>();
        model->AddComponent<StorageHelper>();
        model->AddComponent<PlayerAccountStorage>();
        model->AddComponent<PlayerStorage>();
        model->AddComponent<RelicStorage>();
        model->AddComponent<TaskStorage>();
        model->AddComponent<MailStorage>();
        // The application object fans the frame out to the status machine and the guide.
        engine::GameObject::Create("app")->AddComponent<ApplicationManager>();
        Frames(1);
    }
    void TearDown() override {
        engine::Engine::Reset();  // closes the game connection before the servers go
        servers.reset();
        ScreensFixture::TearDown();
    }

    void StartServers(std::vector<peers::GamePlayer> players = {}, std::vector<peers::AccountSeed> seeds = {}) {
        peers::GameServerOptions options;
        options.rules = peers::LoadGameRules(testsupport::SourcePath("res/Tables"));
        options.players = std::move(players);
        peers::AccountServerOptions accountOptions;
        accountOptions.accounts = std::move(seeds);
        servers = std::make_unique<peers::LocalServers>(std::move(options), std::move(accountOptions));
        GameSettings::AccountServerURL = servers->account.Url();
        GameSettings::GameServerAddress = "";  // the address the account server hands out
    }
    void EnterMain() {
        ApplicationStatusManager::EnterStatus("MainStatus", false);
        ASSERT_NE(Login(), nullptr);
        // After the window's own listener, so the slider has moved.
        EventHelper::On(GameEvents::LoginProgress, Callback<float>::Bind(this, [this](float p) {
            progress.push_back(p);
            if (LoginWindow* w = Login()) sliderSeen.push_back(w->sliderProgress->value());
        }));
        Frames(2);
    }

    static LoginWindow* Login() { return UIManager::GetUI<LoginWindow>(); }
    // Taps the button and waits for the click (after its press animation).
    bool TapLogin() {
        if (!Tap(c_button)) return false;
        return Until([] { return !ButtonShown(); });
    }
    static bool ButtonShown() { return Login()->GetChildObject("Button_Login_TapTap")->activeSelf(); }
    static bool SliderShown() { return Login()->GetChildObject("Slider_Progress")->activeSelf(); }
    static bool InGame() { return ApplicationStatusManager::s_currentAppStatusName == std::string("GameStatus"); }
    static bool Noticed(const std::string& text) {
        for (const auto& n : TipsHelper::Instance()->Notices())
            if (n.content == text) return true;
        return false;
    }
    // Frames (with real socket I/O) until the condition holds.
    static bool Until(const std::function<bool()>& done) { return testsupport::PumpUntil(done); }

    std::unique_ptr<peers::LocalServers> servers;
    std::vector<float> progress;
    std::vector<float> sliderSeen;  // the slider's value as each progress arrived
};

}  // namespace screenstest
