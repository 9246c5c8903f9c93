#pragma once
// The ruins and loot screens as the game runs them: the shipped resources
// (window templates, tables, sprites), the UI root, the game model and a
// player signed in at the local account and game servers. Taps go through the
// toolkit's event system at the widgets' scene paths; frames run on the
// virtual clock.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/ApplicationStatusManager.h"
#include "app/DataManager.h"
#include "app/LanguageManager.h"
#include "app/SceneObjectManager.h"
#include "app/StartupHooks.h"
#include "app/GlobalEvent.h"
#include "app/Timer.h"
#include "assets/CameraFade.h"
#include "assets/AssetsSetup.h"
#include "assets/MemoryReleaseHooks.h"
#include "assets/RecordManager.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "game/CommonDefinde.h"
#include "game/ConfigHelper.h"
#include "game/EventHelper.h"
#include "game/GameSettings.h"
#include "game/MailStorage.h"
#include "game/Network.h"
#include "game/NetworkHelper.h"
#include "game/PlayerAccountStorage.h"
#include "game/PlayerStorage.h"
#include "game/ProtocolRegister.h"
#include "game/RelicStorage.h"
#include "game/StorageHelper.h"
#include "game/TaskStorage.h"
#include "game/screens/GuideSyetem.h"
#include "game/screens/MessageTipsWindow.h"
#include "game/screens/ScreensSetup.h"
#include "game/screens/TipsHelper.h"
#include "support/LogCapture.h"
#include "support/PumpFrames.h"
#include "support/SourceTree.h"
#include "support/peers/GameServerRules.h"
#include "support/peers/LocalServers.h"
#include "ui/IInputProxyBase.h"
#include "ui/InputManager.h"
#include "ui/InputNetworkEventProxy.h"
#include "ui/InputOperationEventProxy.h"
#include "ui/UIManager.h"
#include "ui/UISystemEvent.h"
#include "ui/UIWindowBase.h"
#include "ui/UiSetup.h"
#include "support/UiTestBase.h"

namespace screenstest {

using testsupport::PumpUntil;

class ExcavationFixture : public testsupport::UiTestBase {
protected:
    static constexpr std::uint32_t c_now = 1'700'000'000;

    void SetUp() override {
        UiTestBase::SetUp();
        engine::GameObject* model = engine::GameObject::Create("GameModel");
        Network::Instance();
        model->AddComponent<ProtocolRegister>();
        model->AddComponent<ConfigHelper>();
        model->AddComponent<StorageHelper>();
        player = model->AddComponent<PlayerStorage>();
        relic = model->AddComponent<RelicStorage>();
        model->AddComponent<TaskStorage>();
        model->AddComponent<MailStorage>();
        account = PlayerAccountStorage::Instance();
        scene = engine::GameObject::CreateFromDescription(MainSceneObject("SceneHelper"));
        engine::Engine::RunFrame(1.0f / 60);
    }
    // The log records from after the first clean on.
    void Install() override {
        log = std::make_unique<testsupport::LogCapture>();
        UiTestBase::Install();
        ScreensSetup::Install();
    }

    void TearDown() override {
        servers.reset();
        log.reset();
        UiTestBase::TearDown();
    }

    // The description of one object of the shipped first scene.
    static nlohmann::json MainSceneObject(const std::string& name) {
        std::ifstream in(testsupport::SourcePath("res/Scenes/Main.json"));
        const nlohmann::json scene = nlohmann::json::parse(in);
        for (const auto& o : scene.at("objects"))
            if (o.value("name", "") == name) return o;
        ADD_FAILURE() << "the first scene has no object " << name;
        return nlohmann::json::object();
    }

    void Clean() override {
        engine::Engine::Reset();
        testsupport::ResetUiServices();
        ApplicationStatusManager::ResetForTests();
        GlobalEvent::ResetForTests();
        Timer::DestroyAllTimer();
        CameraFade::isFading = false;
        CameraFade::cacheData.clear();
        MessageTipsWindow::ResetForTests();
        EventHelper::m_EventMap.clear();
        NetworkHelper::SECRET = {};
        ProtocolRegister::s_Target = nullptr;
        GameSettings::Reset();
        GuideSyetem::SetInstance(nullptr);
    }

    // The local servers with these players; then the whole sign-in of `user`.
    void SignIn(const std::string& user = "digger", std::vector<peers::GamePlayer> players = {},
                std::vector<peers::AccountSeed> seeds = {}) {
        peers::GameServerOptions options;
        options.clockStart = c_now;
        options.rules = peers::LoadGameRules(testsupport::SourcePath("res/Tables"));
        options.players = std::move(players);
        peers::AccountServerOptions accountOptions;
        accountOptions.accounts = std::move(seeds);
        servers = std::make_unique<peers::LocalServers>(std::move(options), std::move(accountOptions));
        server = &servers->game;
        GameSettings::AccountServerURL = servers->account.Url();
        GameSettings::GameServerAddress = "";
        float progress = 0;
        const auto onProgress = Callback<float>::Bind(this, [&progress](float p) { progress = p; });
        EventHelper::On(GameEvents::LoginProgress, onProgress);
        account->Account = user;
        account->Password = "";
        account->StartPrelogin();
        ASSERT_TRUE(PumpUntil([&] { return progress >= 1; }));
        EventHelper::Off(GameEvents::LoginProgress, onProgress);
    }

    // A returning player with this much gold.
    void SignInWithGold(std::int64_t gold) {
        peers::GamePlayer p;
        p.roleId = 30003;
        p.role.Name = "Digger";
        p.role.Gold = gold;
        p.role.Level = 1;
        p.role.LastSettleTimestamp = c_now;
        SignIn("rich", {p}, {{"rich", "", "Digger", 30003}});
    }

    // Enters a status and runs frames until its fade has ended.
    void Enter(const std::string& status) {
        ApplicationStatusManager::EnterStatus(status, false);
        Frames(5);
    }
    static void Frames(int n, float dt = 0.05f) { engine::Engine::RunFrames(n, dt); }
    // Runs frames until the status is current and its fade is over.
    bool WaitStatus(const std::string& status) {
        const bool reached = PumpUntil([&] { return ApplicationStatusManager::s_currentAppStatusName == status; });
        Frames(30);
        return reached;
    }

    // Taps the widget at that path below the UI root's canvas, like a finger.
    static engine::GameObject* Tap(const std::string& path) {
        engine::GameObject* hit = engine::EventSystem::ClickAt("UIManager/Canvas/" + path);
        Frames(3);
        return hit;
    }
    static UIWindowBase* Open(const std::string& name) {
        UIWindowBase* w = UIManager::GetUI(name);
        return w && w->gameObject()->activeInHierarchy() ? w : nullptr;
    }
    static std::string TextOf(UIBase* ui, const std::string& child) { return ui->GetText(child)->text(); }

    // The game server's requests whose text starts with `prefix`, in order.
    std::vector<std::string> Received(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& t : server->RequestTexts())
            if (t.rfind(prefix, 0) == 0) out.push_back(t);
        return out;
    }
    // Runs frames until the server has `count` requests starting with `prefix`.
    bool WaitReceived(const std::string& prefix, size_t count) {
        return PumpUntil([&] { return Received(prefix).size() >= count; }, std::chrono::seconds(10));
    }

    std::unique_ptr<testsupport::LogCapture> log;
    std::unique_ptr<peers::LocalServers> servers;
    peers::GameServer* server = nullptr;
    PlayerAccountStorage* account = nullptr;
    PlayerStorage* player = nullptr;
    RelicStorage* relic = nullptr;
    engine::GameObject* scene = nullptr;
};

}  // namespace screenstest
