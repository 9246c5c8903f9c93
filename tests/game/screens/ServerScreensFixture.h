/*
 * Drives the real client screens against local servers, so a test can tap a widget and then check
 * what the game server was sent. SetUp puts the shipped tables in front of the asset loader and
 * builds the game model. SignIn then creates the servers and runs the whole login. Server,
 * Requests and WaitForRequest read those servers, so they need SignIn first. The static helpers
 * look up objects and windows in the live scene and need no server.
 */
#pragma once
// Screen tests against the local account and game servers: the shipped
// tables and templates, the game model's storages signed in as one scripted
// player, taps through the toolkit's raycast.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "support/UpwardFakes.h"
#include "engine/AdvertNetwork.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/AdvertisementHelper.h"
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
#include "game/TaskStorage.h"
#include "support/PumpFrames.h"
#include "support/SourceTree.h"
#include "support/peers/GameServerRules.h"
#include "support/peers/LocalServers.h"
#include "ui/UIManager.h"
#include "ui/UIWindowBase.h"

namespace screenstest {

constexpr std::uint32_t kNow = 1'700'000'000;
constexpr std::int64_t kRole = 30003;

// Gives no value when the file can't be opened, which lets the caller fall back to another source.
// Binary mode hands the bytes over unchanged, line endings included.
inline std::optional<std::string> ShippedTable(const std::string& name) {
    std::ifstream in(testsupport::SourcePath("res/Tables") + "/" + name + ".csv", std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Listeners of a game event with that listener type.
template <class... T>
size_t Listeners(const std::string& name) {
    auto it = EventHelper::m_EventMap.find(name);
    if (it == EventHelper::m_EventMap.end() || !it->second) return 0;
    // A list held under this name for other argument types fails the cast and counts as 0, so a
    // zero means no listeners of exactly these types.
    auto* typed = dynamic_cast<const EventHelper::TypedListenerList<T...>*>(it->second.get());
    return typed ? typed->m_List.Count() : 0;
}

class ServerScreens : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        // The game tables from res/Tables; every other text as the assets load it.
        m_tables.emplace();
        // The previous provider is captured once, when the lambda is made, so m_tables must
        // already be emplaced here. Each name is tried as a CSV table first, and one without such
        // a file goes on to the assets.
        m_tables->LoadTextFn = [assets = m_tables->Previous()](const std::string& name) -> std::optional<std::string> {
            if (auto table = ShippedTable(name)) return table;
            return assets ? assets->LoadText(name) : std::nullopt;
        };
        // The secret is static and the base fixture's Clean leaves it alone, so it is cleared here
        // and again in TearDown to keep one test's login out of the next.
        NetworkHelper::SECRET = {};
        engine::GameObject* model = engine::GameObject::Create("GameModel");
        Network::Instance();
        model->AddComponent<ProtocolRegister>();
        model->AddComponent<ConfigHelper>();
        model->AddComponent<PlayerStorage>();
        model->AddComponent<RelicStorage>();
        model->AddComponent<TaskStorage>();
        model->AddComponent<MailStorage>();
        model->AddComponent<AdvertisementHelper>();
        engine::Engine::RunFrame(1.0f / 60);
        // A fatal failure in SetUp skips the test body, so missing tables show up here and not as
        // odd screen behaviour later.
        ASSERT_NE(ConfigHelper::Get<gem_info>(2101), nullptr);
    }
    void TearDown() override {
        // The engine goes first, while the servers and the table provider its objects may still
        // use exist. The base class cleans up last.
        engine::Engine::Reset();
        m_servers.reset();
        m_tables.reset();
        NetworkHelper::SECRET = {};
        ScreensFixture::TearDown();
    }

    // A returning player "bo" with the given state, signed in.
    void SignIn(peers::GamePlayer p, std::vector<peers::GameScript> scripts = {}) {
        // The role id and settle time are overwritten whatever the caller passed, while name and
        // level are filled in only when unset: Level 0 becomes 1, Level 7 stays 7. The settle time
        // equals the server's start clock, so no time lies between them.
        p.roleId = kRole;
        if (p.role.Name.empty()) p.role.Name = "Bo";
        if (p.role.Level == 0) p.role.Level = 1;
        p.role.LastSettleTimestamp = kNow;
        peers::GameServerOptions options;
        options.clockStart = kNow;
        options.rules = peers::LoadGameRules(testsupport::SourcePath("res/Tables"));
        options.players = {p};
        peers::AccountServerOptions accounts;
        // The account carries the same role id as the player above, which ties the login to that
        // player's state.
        accounts.accounts = {{"bo", "", "Bo", kRole}};
        m_servers = std::make_unique<peers::LocalServers>(std::move(options), std::move(accounts));
        // Scripts are handed over before the login starts, so they are already in place for its
        // requests.
        for (auto& s : scripts) m_servers->game.Script(s);
        GameSettings::AccountServerURL = m_servers->account.Url();
        GameSettings::GameServerAddress = "";
        bool done = false;
        // Once true, the flag stays true: progress of 0.4, 1 and then 0 still ends the wait. The
        // listener is added before StartPrelogin so that no early progress is missed.
        const auto progress = Callback<float>::Bind(this, [&done](float v) { done = done || v >= 1; });
        EventHelper::On(GameEvents::LoginProgress, progress);
        PlayerAccountStorage* account = PlayerAccountStorage::Instance();
        account->Account = "bo";
        account->Password = "";
        account->StartPrelogin();
        ASSERT_TRUE(testsupport::PumpUntil([&] { return done; }));
        EventHelper::Off(GameEvents::LoginProgress, progress);
        Frames(2);
    }
    peers::GameServer& Server() { return m_servers->game; }
    // The request texts after the sign-in ("cLoadFinish" and before left out).
    std::vector<std::string> Requests() const {
        std::vector<std::string> out;
        bool after = false;
        for (const auto& t : m_servers->game.RequestTexts()) {
            // The flag is tested before the line below sets it, so the first "cLoadFinish" is
            // itself left out. Developer commands and clock requests are dropped too:
            // "cLoadFinish", "cServerTimestamp", "cFoo 1" gives only "cFoo 1".
            if (after && t.rfind("cGMCommand", 0) != 0 && t.rfind("cServerTimestamp", 0) != 0) out.push_back(t);
            if (t.rfind("cLoadFinish", 0) == 0) after = true;
        }
        return out;
    }
    bool WaitForRequest(const std::string& text) {
        // Compares the whole text, not a prefix, and reads the list afresh on each check. A
        // request that came in earlier also counts, so this can't wait for a second identical one.
        return testsupport::PumpUntil([&] {
            for (const auto& t : Requests())
                if (t == text) return true;
            return false;
        });
    }

    // Taps the centre of a live object through the raycast; the object whose
    // click handler ran, or null.
    static engine::GameObject* TapObject(engine::GameObject* go) {
        auto* rt = go ? dynamic_cast<engine::RectTransform*>(go->transform()) : nullptr;
        if (!rt) return nullptr;
        // A rect at x 100 with width 40 is hit at x 120. Another object lying over that point can
        // take the click, so compare the result with the expected object.
        const engine::Rect r = rt->worldRect();
        return engine::EventSystem::Click({r.x + r.width / 2, r.y + r.height / 2});
    }
    static engine::GameObject* Child(engine::GameObject* root, const std::string& path) {
        // A null root or an unknown path gives null, which TextOf and Shown rely on to handle
        // missing objects without a crash.
        engine::Transform* t = root ? root->transform()->Find(path) : nullptr;
        return t ? t->gameObject() : nullptr;
    }
    static std::string TextOf(engine::GameObject* root, const std::string& path) {
        engine::GameObject* go = Child(root, path);
        auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
        // The placeholder names the path, so a failed comparison tells a missing text from an
        // empty one.
        return text ? text->m_text : "<no text " + path + ">";
    }
    static bool Shown(engine::GameObject* root, const std::string& path) {
        engine::GameObject* go = Child(root, path);
        return go && go->activeInHierarchy();
    }
    static bool IsOpen(const std::string& window) {
        UIWindowBase* w = UIManager::GetUI(window);
        // A window can still be found and active while its status is already Close; that counts as
        // not open.
        return w && w->gameObject()->activeInHierarchy() && w->windowStatus != UIWindowBase::WindowStatus::Close;
    }

private:
    // Null until SignIn, which also replaces any earlier servers.
    std::unique_ptr<peers::LocalServers> m_servers;
    // Optional so that SetUp and TearDown decide exactly when the table override begins and ends.
    std::optional<testsupport::FakeResourceProvider> m_tables;
};

}  // namespace screenstest
