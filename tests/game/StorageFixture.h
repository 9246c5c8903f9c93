/*
 * Puts the player, relic, task and mail storages on hand-written tables and lets a test drive them
 * from both sides. StorageTest runs one frame to start them, and Push then feeds them server
 * messages without a socket. RequestPeer opens the game connection to a local socket and turns the
 * frames it receives back into text. EventLog listens on the event bus and keeps what it hears as
 * text. The frame key and the bus are shared by the whole process, so the fixture resets the key
 * around a test, and the two helpers take their own listeners off again.
 */
#pragma once
// Storages on small game tables, with the screens' hooks recorded and every
// event the storages raise written down in order. Requests are read at a real
// WebSocket peer on 127.0.0.1 (RequestPeer), unscrambled here without the
// client's codec.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/PumpFrames.h"
#include "app/ApplicationStatusManager.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "game/CommonDefinde.h"
#include "game/ConfigHelper.h"
#include "game/EventHelper.h"
#include "game/GameSettings.h"
#include "game/MailStorage.h"
#include "game/NetworkHelper.h"
#include "game/PlayerStorage.h"
#include "game/RelicStorage.h"
#include "game/TaskStorage.h"
#include "game/Network.h"
#include "game/Protocols.h"
#include "support/LogCapture.h"
#include "support/UpwardFakes.h"
#include "support/WsTestPeer.h"

namespace storagetest {

// Table texts: two ignored lines, the column names, then the rows.
inline std::map<std::string, std::string> GameTables() {
    // The tables refer to each other by id: the titles 401 and 402 in "level" and the texts 30001
    // and 40001 in "mail_info" are rows of "language". Adjacent literals join into one text, so a
    // row needs its own line end even where the source line breaks.
    return {
        {"constant",
         "常量\nfloat\nid,param\n2,500\n3,100\n4,900\n5,5\n6,0.15\n7,0.3\n9,2\n10,4\n11,8\n12,16\n13,1\n14,2\n15,3\n"
         "16,4\n"},
        {"gem_info",
         "文物\nint,string\nid,name,age,mask,size,belonging,source,des\n"
         "2101,青瓷碗,宋,m,小,馆藏,窑址,碗\n2102,白瓷瓶,唐,m,中,馆藏,窑址,瓶\n2301,铜镜,汉,m,小,馆藏,墓葬,镜\n"
         "3301,铜鼎,商,m,大,馆藏,遗址,鼎\n4201,玉璧,周,m,中,馆藏,墓葬,璧\n5301,金印,汉,m,小,馆藏,墓葬,印\n"},
        {"gem_quality",
         "品质\nint\nid,lv1,lv2,lv3,lv4,lv5\n2,10,20,30,40,50\n3,15,30,45,60,75\n4,20,40,60,80,100\n"
         "5,30,60,90,120,150\n"},
        {"hall_appearance",
         "外观\nint\nid,level_1,level_2,level_3,level_4,num\n1,1,2,0,1,3\n2,2,1,1,0,2\n"},
        {"language",
         "语言\nstring\nid,text\n401,见习馆长\n402,馆长\n901,金币不足\n906,声望不足\n907,扩建缩短 %s → %s\n"
         "30001,感谢信\n40001,感谢您的支持\n"},
        {"level",
         "等级\nint\nid,need_repu,need_sec,idle_reward,up_reward,title,appearance\n1,100,60,100,300,401,1\n"
         "2,1000,600,100000,5000,402,2\n"},
        {"mail_info", "邮件\nint\nid,mail_type,mail_title,mail_content\n1,1,30001,40001\n"},
        {"task",
         "任务\nint\nid,des,type,progress,button_des,gold,minuscd\n1,1,1,1,11,100,0\n2,6,4,3,12,200,0\n"
         "3,7,4,1,12,0,60\n101,3,3,10,11,500,0\n102,16,5,2,11,0,120\n"},
    };
}

using testsupport::PumpUntil;

// A real game-server socket on 127.0.0.1 that records the requests the
// client sends; the game connection is opened to it.
class RequestPeer {
public:
    // Returns once the connection has raised "conneted".
    RequestPeer() {
        m_peer.SetEcho(false);
        // Registered before Connect so that the event cannot be missed, and removed with the same
        // callback object, because the lambda points into this peer. What PumpUntil returns is not
        // looked at here; a test asks connected().
        const auto opened = Callback<>::Bind(this, [this] { m_connected = true; });
        EventHelper::On(GameEvents::Connected, opened);
        Network::Instance()->Connect(m_peer.url());
        PumpUntil([this] { return m_connected; });
        EventHelper::Off(GameEvents::Connected, opened);
    }
    bool connected() const { return m_connected; }
    testsupport::WsTestPeer& peer() { return m_peer; }

    // The request texts received so far, in order: each frame's 16-bit
    // little-endian length checked, its payload unscrambled with the frame key.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& frame : m_peer.Received()) {
            // A 5-byte payload arrives as 05 00 and five bytes, 7 in all, and 5 == 7 - 2. For 300
            // bytes the prefix is 2C 01: 44 | 1 << 8 = 300. A frame that fails keeps its place in
            // the list as a marker text, so positions still match Received().
            if (frame.size() < 2 || size_t(frame[0] | frame[1] << 8) != frame.size() - 2) {
                texts.push_back("<bad frame>");
                continue;
            }
            std::string text;
            // The key position restarts with each frame and counts from the first payload byte,
            // hence i - 2. The key is read at the time of this call, so frames sent under an
            // earlier key no longer come out as text.
            for (size_t i = 2; i < frame.size(); ++i)
                text += char(frame[i] ^ NetworkHelper::SECRET[(i - 2) % NetworkHelper::KeyLength]);
            texts.push_back(text);
        }
        return texts;
    }
    // Runs frames until `count` requests have arrived.
    bool WaitFor(size_t count) {
        // Counts all frames since the connection opened, the markers of Flush included, not just
        // those since the last wait.
        return PumpUntil([&] { return m_peer.Received().size() >= count; });
    }
    // Every request sent before this call: a marker request is sent after
    // them and awaited (the socket keeps the order); the texts before it.
    std::vector<std::string> Flush() {
        GMCommandProtocol marker;
        // The running number makes each marker unique, so a second Flush cannot take the first
        // one's marker for its own.
        marker.command = "flush " + std::to_string(++m_flushes);
        Network::Instance()->Send(marker);
        const std::string expected = "cGMCommand " + marker.command;
        PumpUntil([&] {
            auto texts = Texts();
            return !texts.empty() && texts.back() == expected;
        });
        std::vector<std::string> before;
        // The result starts at the connection, not at the previous Flush: after A, Flush, B, Flush
        // the texts are A, flush 1, B, flush 2, and the second call returns A and B. Older markers
        // are skipped by the prefix test.
        for (const auto& t : Texts()) {
            if (t == expected) break;
            if (t.rfind("cGMCommand flush ", 0) == 0) continue;
            before.push_back(t);
        }
        return before;
    }

private:
    testsupport::WsTestPeer m_peer;
    bool m_connected = false;
    int m_flushes = 0;
};

// One event as text: its name and its arguments.
class EventLog {
public:
    // An event that is not added here leaves no trace in the log. The log follows the order in
    // which events are raised, not the order of this list.
    EventLog() {
        Add(GameEvents::LoginProgress);
        Add(GameEvents::LoadingFinish);
        Add(GameEvents::ExtendState);
        Add(GameEvents::ExtendResponse);
        Add(GameEvents::ExtendedResponse);
        Add(GameEvents::UpdateGold);
        Add(GameEvents::UpdateExp);
        Add(GameEvents::ResetHallItems);
        Add(GameEvents::ResetRelics);
        Add(GameEvents::PromoteResponse);
        Add(GameEvents::RelicPromoted);
        Add(GameEvents::MailRefresh);
        Add(GameEvents::GetNewMails);
        Add(GameEvents::TaskRefresh);
        Add(GameEvents::TaskUpdate);
        Add(GameEvents::ToggleTapNotice);
    }
    // The listeners hold a pointer to this log, so they have to leave the bus before it is
    // destroyed.
    ~EventLog() {
        for (auto& off : m_offs) off();
    }
    // A copy would carry removers for listeners that still write to the original.
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    const std::vector<std::string>& events() const { return m_events; }
    void Clear() { m_events.clear(); }

private:
    static std::string Text(float v) {
        char b[32];
        // %g keeps six significant digits and drops trailing zeros: 0.50 becomes "0.5" and 1234567
        // becomes "1.23457e+06".
        std::snprintf(b, sizeof b, "%g", v);
        return b;
    }
    static std::string Text(int v) { return std::to_string(v); }
    static std::string Text(int64_t v) { return std::to_string(v); }
    static std::string Text(bool v) { return v ? "true" : "false"; }
    // Relic 2101 with amount 3 and star 1 reads "2101/3/1".
    static std::string Text(const RelicData& r) {
        return std::to_string(r.cfgId) + "/" + std::to_string(r.amount) + "/" + std::to_string(r.star);
    }
    static std::string Text(const TaskData& t) {
        return "p" + std::to_string(t.progress) + "/s" + std::to_string(t.state);
    }

    template <class... T>
    void Add(const GameEvent<T...>& key) {
        const std::string name = key.text;
        // All listeners are bound to the same object; the number of entries so far gives each a
        // tag of its own, from 0 up.
        const long tag = static_cast<long>(m_offs.size());
        auto listener = Callback<T...>::Bind(
            this,
            [this, name](T... args) {
                // The fold appends a space and the text of each argument in order, so arguments 5
                // and true give the name followed by " 5 true". An event without arguments logs
                // its bare name.
                std::string line = name;
                ((line += " " + Text(args)), ...);
                m_events.push_back(line);
            },
            tag);
        EventHelper::On(key, listener);
        // Key and listener are captured by value, because Off needs the very listener that On was
        // given and both outlive this call only as copies.
        m_offs.push_back([key, listener] { EventHelper::Off(key, listener); });
    }

    std::vector<std::string> m_events;
    std::vector<std::function<void()>> m_offs;
};

struct NoticeLine {
    std::string content;
    std::string icon;
    float time;
};

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto tables = GameTables();
        m_resources.emplace();
        // The lambda owns a copy of the tables, since the provider is used after SetUp has
        // returned. A name outside GameTables yields nullopt.
        m_resources->LoadTextFn = [tables](const std::string& name) -> std::optional<std::string> {
            auto it = tables.find(name);
            if (it == tables.end()) return std::nullopt;
            return it->second;
        };
        m_screens.NoticeFn = [this](const std::string& c, const std::string& i, float t) {
            notices.push_back({c, i, t});
        };
        m_screens.GuideCurrentKeyFn = [this] { return guideKey; };
        // Records the key being left, then moves on. With guideKey "a" and nextGuideKey "b", the
        // first call records "a" and the second records "b" and stays there, unless the test sets
        // a new nextGuideKey.
        m_screens.GuideNextFn = [this] {
            guideNexts.push_back(guideKey);
            guideKey = nextGuideKey;
        };
        NetworkHelper::SECRET = {};
        ApplicationStatusManager::ResetForTests();

        engine::GameObject* tables_ = engine::GameObject::Create("Tables");
        tables_->AddComponent<ConfigHelper>();
        engine::GameObject* storages = engine::GameObject::Create("Storages");
        player = storages->AddComponent<PlayerStorage>();
        relic = storages->AddComponent<RelicStorage>();
        taskStorage = storages->AddComponent<TaskStorage>();
        mail = storages->AddComponent<MailStorage>();
        engine::Engine::RunFrame(1.0f / 60);  // starts: tables load, storages subscribe
        // Proves that the frame above has loaded the tables. A fatal failure in SetUp keeps the
        // test body from running on storages without data.
        ASSERT_NE(ConfigHelper::Get<level>(1), nullptr);
    }

    void TearDown() override {
        // The engine goes first, while the resource provider and the screen hooks its objects may
        // use still exist. The storage pointers must not be used after this.
        engine::Engine::Reset();
        m_resources.reset();
        ApplicationStatusManager::ResetForTests();
        NetworkHelper::SECRET = {};
        GameSettings::Reset();  // servers named by a test
    }

    // Decodes a message from hand-written JSON parameters and raises it as the
    // connection does.
    template <class T>
    void Push(const std::string& msgId, const nlohmann::json& params) {
        // Takes the parameters already parsed, so framing and scrambling play no part and no
        // RequestPeer is needed.
        T msg;
        msg.ReadFields(params);
        msg.Process(msgId);
    }

    // A role record as "sRoleData" carries it.
    void PushRole(const nlohmann::json& role) { Push<RoleDataProtocol>("sRoleData", {{"roleData", role}}); }

    // The table "level" has rows for 1 and 2, so a role with another level has no row there.
    static nlohmann::json Role(int level = 1) {
        return {{"Name", "馆长甲"}, {"Gold", 1000},          {"Exp", 50},
                {"Level", level},    {"Guide", 0},            {"LastSettleTimestamp", 0},
                {"ExtendFinishTimestamp", 0}, {"ExtendLootStatus", 0}, {"LastLevelGold", 0},
                {"DailyAdVideoPlayedTimes", 0}};
    }

    PlayerStorage* player = nullptr;
    RelicStorage* relic = nullptr;
    TaskStorage* taskStorage = nullptr;
    MailStorage* mail = nullptr;

    testsupport::FakeScreenServices m_screens;
    std::optional<testsupport::FakeResourceProvider> m_resources;
    std::vector<NoticeLine> notices;
    std::string guideKey;
    std::string nextGuideKey;
    std::vector<std::string> guideNexts;
};

}  // namespace storagetest
