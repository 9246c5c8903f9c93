// End to end: the whole login against the local account server (key
// exchange, challenge, encrypted login) and the local game server (frames
// scrambled with the agreed secret from "_login" on), then play through the
// storages. The shipped tables serve the client and decide on the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "StorageFixture.h"
#include "game/GameSettings.h"
#include "game/PlayerAccountStorage.h"
#include "game/ProtocolRegister.h"
#include "support/SourceTree.h"
#include "support/peers/LocalServers.h"
#include "support/peers/GameServerRules.h"

using namespace storagetest;
using Strings = std::vector<std::string>;

namespace {

constexpr std::uint32_t kNow = 1'700'000'000;
constexpr std::int64_t kReturningRole = 20002;

std::string TablesFolder() { return testsupport::SourcePath("res/Tables"); }

std::optional<std::string> ReadTable(const std::string& name) {
    std::ifstream in(TablesFolder() + "/" + name + ".csv", std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether `events` holds `wanted` in this order (other events may come between).
bool InOrder(const Strings& events, const Strings& wanted) {
    auto it = events.begin();
    for (const auto& w : wanted) {
        it = std::find(it, events.end(), w);
        if (it == events.end()) return false;
        ++it;
    }
    return true;
}

class EndToEndTest : public StorageTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(ReadTable("constant")) << "shipped tables not found under " << TablesFolder();
        StorageTest::SetUp();
        // The client reads the shipped tables instead of the small ones.
        m_resources->LoadTextFn = [](const std::string& name) { return ReadTable(name); };
        engine::Engine::Reset();
        engine::GameObject* model = engine::GameObject::Create("GameModel");
        Network::Instance();
        model->AddComponent<ProtocolRegister>();
        model->AddComponent<ConfigHelper>();
        player = model->AddComponent<PlayerStorage>();
        relic = model->AddComponent<RelicStorage>();
        taskStorage = model->AddComponent<TaskStorage>();
        mail = model->AddComponent<MailStorage>();
        account = PlayerAccountStorage::Instance();
        engine::Engine::RunFrame(1.0f / 60);
    }

    // The game server with its players, and the account server that hands
    // out its address and tells it each login's secret.
    void StartServers(std::vector<peers::GamePlayer> players = {}, std::vector<peers::AccountSeed> seeds = {}) {
        peers::GameServerOptions options;
        options.clockStart = kNow;
        options.rules = peers::LoadGameRules(TablesFolder());
        options.players = std::move(players);
        peers::AccountServerOptions accountOptions;
        accountOptions.accounts = std::move(seeds);
        servers = std::make_unique<peers::LocalServers>(std::move(options), std::move(accountOptions));
        server = &servers->game;
        accounts = &servers->account;
        GameSettings::AccountServerURL = accounts->Url();
        GameSettings::GameServerAddress = "";  // the address the account server hands out
    }

    // The whole login, as the login window starts it: the first prelogin
    // request; then frames until the progress has reached 1.
    void LogIn(const std::string& user) {
        account->Account = user;
        account->Password = "";
        account->StartPrelogin();
        ASSERT_TRUE(PumpUntil([&] { return Has("login_progress 1"); })) << Joined();
        EXPECT_EQ(accounts->Stats().logins, 1) << Joined();
    }

    int64_t Role() const { return account->PlayerId; }

    bool Has(const std::string& event) const {
        return std::find(bus->events().begin(), bus->events().end(), event) != bus->events().end();
    }
    std::string Joined() const {
        std::string all;
        for (const auto& e : bus->events()) all += e + "; ";
        return all;
    }
    std::unique_ptr<peers::LocalServers> servers;
    peers::GameServer* server = nullptr;
    peers::AccountServer* accounts = nullptr;
    PlayerAccountStorage* account = nullptr;
    std::unique_ptr<EventLog> bus = std::make_unique<EventLog>();
};

}  // namespace

TEST_F(EndToEndTest, NewPlayerLogsInAndExcavatesOnceThenTenTimes) {
    StartServers();
    LogIn("newcomer");
    EXPECT_TRUE(InOrder(bus->events(), {"login_progress 0.3", "login_progress 0.45", "login_progress 0.6",
                                        "extend_response", "login_progress 1"}))
        << Joined();
    EXPECT_FALSE(Has("login_progress 0.9"));  // a new role skips it
    EXPECT_FALSE(account->NickName.empty());
    EXPECT_EQ(player->Name(), account->NickName);  // the nick the account server gave the new account
    const int64_t gold = server->Rules().initGold;
    EXPECT_EQ(player->Gold(), gold);
    EXPECT_EQ(player->ServerTimestamp(), kNow);

    const std::vector<int> one = server->PreviewExcavate(Role(), 1);
    relic->RequestExcavate(1);
    ASSERT_TRUE(PumpUntil([&] { return relic->LootQueueCount() == 1 && player->Gold() < gold; })) << Joined();
    EXPECT_EQ(relic->ExcavateLoot(), std::vector<int32_t>(one.begin(), one.end()));
    EXPECT_EQ(player->Gold(), gold - server->Rules().singleExcavateCost);
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "RelicLootStatus");

    bus->Clear();
    const std::vector<int> ten = server->PreviewExcavate(Role(), 10);
    relic->RequestExcavate(10);
    EXPECT_TRUE(relic->ExcavateLoot().empty());
    ASSERT_TRUE(PumpUntil([&] { return relic->ExcavateLoot().size() == 10; })) << Joined();
    EXPECT_EQ(relic->ExcavateLoot(), std::vector<int32_t>(ten.begin(), ten.end()));
    EXPECT_EQ(relic->ExcavateTimes(), 10);
    EXPECT_TRUE(InOrder(bus->events(), {"loading_finish", "reset_hall_items"})) << Joined();
    int32_t pieces = 0;
    for (const auto& [id, r] : relic->RelicMap()) pieces += r.amount;
    EXPECT_EQ(pieces, 11);
    // Every request reached the server under the right key.
    for (const auto& request : server->Requests()) EXPECT_TRUE(request.handled) << request.text << ": " << request.note;
}

TEST_F(EndToEndTest, ReturningPlayerPromotesExtendsSettlesAndCollects) {
    peers::GamePlayer p;
    p.roleId = kReturningRole;
    p.role.Name = "Bo";
    p.role.Gold = 50'000;
    p.role.Exp = 40;
    p.role.Level = 1;
    p.role.LastSettleTimestamp = kNow - 3600;
    p.role.LastLevelGold = 120;
    p.relics = {{2101, 5, 1}};
    p.dailyTasks = {{1, 0, 0}};  // the login task, finished by the login
    p.mails = {{7, 0, 1, {{1, 300}, {2101, 2}}, kNow + 1000}};
    p.nextMailId = 8;
    StartServers({p}, {{"bo", "", "Bo", kReturningRole}});
    LogIn("bo");
    EXPECT_EQ(Role(), kReturningRole);
    EXPECT_TRUE(InOrder(bus->events(), {"login_progress 0.6", "login_progress 0.9", "login_progress 1"}));
    ASSERT_NE(relic->GetRelicById(2101), nullptr);
    ASSERT_NE(taskStorage->GetTaskById(1), nullptr);
    EXPECT_EQ(taskStorage->GetTaskById(1)->state, 1);
    ASSERT_EQ(mail->m_MailDataMap.size(), 1u);
    // Idle gold so far, as the hall previews it: 120 + 2400 a day for an hour.
    EXPECT_EQ(player->AfkLootTotal(), 120 + 2400 * 3600 / 86400);

    // Promotion: star 1 to 2 for two pieces.
    bus->Clear();
    relic->RequestPromote(2101);
    ASSERT_TRUE(PumpUntil([&] { return Has("update_exp"); })) << Joined();
    EXPECT_EQ(relic->GetRelicById(2101)->star, 2);
    EXPECT_EQ(relic->GetRelicById(2101)->amount, 3);
    EXPECT_TRUE(InOrder(bus->events(), {"promote_response 2101/5/1 2101/3/2", "relic_promoted 2101", "reset_relics",
                                        "reset_hall_items", "update_exp"}))
        << Joined();

    // Hall extension: started, finished by the clock, looted.
    bus->Clear();
    player->RequestExtend();
    ASSERT_TRUE(PumpUntil([&] { return player->Level() == 2; })) << Joined();
    EXPECT_TRUE(InOrder(bus->events(), {"loading_finish", "extended_response 1 2", "extend_response"})) << Joined();
    const uint32_t finish = player->ExtendFinishTimestamp();
    EXPECT_GT(finish, kNow);
    server->AdvanceClock(finish - kNow);
    ASSERT_TRUE(PumpUntil([&] { return player->ExtendLootStatus() == 1 && player->ServerTimestamp() == finish; }));
    const int64_t goldBeforeLoot = player->Gold();
    player->RequestExtendLoot();
    ASSERT_TRUE(PumpUntil([&] { return player->ExtendLootStatus() == 3; })) << Joined();
    ASSERT_TRUE(PumpUntil([&] { return player->Gold() == goldBeforeLoot + player->ExtendLoot(); }));

    // Idle-income settlement.
    player->RequestSettleAfk();
    ASSERT_TRUE(PumpUntil([&] { return player->LastSettleTimestamp() == finish; })) << Joined();

    // Task reward.
    bus->Clear();
    taskStorage->RequestTaskLoot(1);
    ASSERT_TRUE(PumpUntil([&] { return taskStorage->GetTaskById(1)->state == 2; })) << Joined();
    EXPECT_TRUE(InOrder(bus->events(), {"loading_finish", "toggle_tap_notice 3 false", "task_refresh"})) << Joined();

    // Mail attachments: the relic pieces are added, the gold arrives as a push.
    bus->Clear();
    const int64_t goldBeforeMail = player->Gold();
    mail->RequestLoot(MailStorage::c_AllMails);
    ASSERT_TRUE(PumpUntil([&] { return Has("loading_finish") && mail->m_MailDataMap.Find(7)->mail_state == 2; }))
        << Joined();
    EXPECT_EQ(relic->GetRelicById(2101)->amount, 5);
    EXPECT_EQ(player->Gold(), goldBeforeMail + 300);
    EXPECT_TRUE(InOrder(bus->events(), {"update_gold 300", "mail_refresh", "update_exp", "loading_finish"}))
        << Joined();
    for (const auto& request : server->Requests()) EXPECT_TRUE(request.handled) << request.text << ": " << request.note;
}
