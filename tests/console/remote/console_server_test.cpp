/*
 * Exercises the remote console server end to end: a test client connects to it, and the tests
 * compare what the client receives with the state left in the process, such as preferences, the
 * logger and the log history. Most tests follow one path: prepare stored values and settings,
 * start the console, take a logged-in client, send a request, then pump frames until the answer
 * shows up or the wait gives up. The order matters, because stored preferences and settings have
 * to be in place before the start that uses them. Some tests skip the network and call the login
 * handler, the log service or the settings reader directly. The server, the preferences and the
 * log history are reached through static calls, so several tests put back what they changed.
 */
#include <nlohmann/json.hpp>

#include <algorithm>
#include <thread>

#include "RemoteFixture.h"
#include "support/LogCapture.h"
#include "support/SourceTree.h"
#include "console/remote/AppInfoService.h"
#include "console/remote/LogService.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "app/ResourceIOTool.h"
#include "netlib/AESUtils.h"
#include "netlib/Session.h"
#include "console/remote/SimplePlayerLoginHandler.h"
#include "console/remote/ConsoleModuleAdapter.h"

using consoleclient::ConsoleClient;
using RemoteConsole::ConsoleServerStarter;

namespace {

// Searches every switch answer received so far, not just the newest. A match means the state was
// reported at some time; it does not show that it is still the current one.
bool hasSwitch(const ConsoleClient& c, const std::string& name, bool on) {
    for (const auto& s : c.Switches())
        if (s.functionName == name && s.isOpen == on) return true;
    return false;
}

// The result points into the list passed in, so the caller must keep that vector alive while using
// it. That is why tests copy Methods() into a local first; the wait conditions that pass a
// temporary only test the pointer for null.
const consoleclient::MethodEntry* findMethod(const std::vector<consoleclient::MethodEntry>& list,
                                             const std::string& cls, const std::string& name) {
    for (const auto& m : list)
        if (m.classFullName == cls && m.methodName == name) return &m;
    return nullptr;
}

}  // namespace

TEST_F(RemoteConsoleTest, DiscoveryAnswersWithDeviceAndVersions) {
    ASSERT_TRUE(StartConsole());
    const auto answer = ConsoleClient::Discover(ConsoleServerStarter::DiscoveryPort());
    ASSERT_TRUE(answer.has_value());
    const auto j = nlohmann::json::parse(*answer);
    EXPECT_EQ(j.at("otherData"), (nlohmann::json{{"MinClientVersion", "0.2.0"}, {"ServerVersion", "0.3.0"}}));
    EXPECT_EQ(j.at("appName"), engine::Application::productName);
}

TEST_F(RemoteConsoleTest, LoginSendsSwitchesInfoMethodsThenHistory) {
    // Logged before the server exists, so its arrival at the client proves that history is
    // captured without a running server and sent at login.
    engine::Debug::Log("captured before the server");
    ASSERT_TRUE(StartConsole());
    auto c = LoggedInClient();
    ASSERT_EQ(c->LoginCodes(), std::vector<uint32_t>{0});
    // The history comes last in the login sequence, so once this line has arrived the switches,
    // entries and methods checked below are there too and need no waits of their own.
    ASSERT_TRUE(c->WaitUntil(
        [&] {
            for (const auto& l : c->Logs())
                if (l.condition == "captured before the server") return true;
            return false;
        },
        Pump));
    EXPECT_TRUE(hasSwitch(*c, "AppInfo", true));
    EXPECT_TRUE(hasSwitch(*c, "RemoteInvoking", true));
    // Two switches are checked by name; the count also catches an extra or a repeated one.
    EXPECT_EQ(c->Switches().size(), 3u);

    const auto infos = c->Infos();
    auto info = std::find_if(infos.begin(), infos.end(), [](const auto& e) {
        return e.typeName == "Engine Info" && e.label == "App" && e.key == "EngineRemoteConsole Version";
    });
    ASSERT_NE(info, infos.end());
    // Values travel as JSON text, so a string keeps its quotes: 0.3.0 arrives as seven characters,
    // not five.
    EXPECT_EQ(info->value, "\"0.3.0\"");
    EXPECT_EQ(info->valueType, "System.String");

    const auto methods = c->Methods();
    const auto* log = findMethod(methods, "RemoteConsole.RemoteInvoking_SystemFunction", "Log");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->methodType, "System");
    EXPECT_EQ(log->description, "Print a Log");
    ASSERT_EQ(log->params.size(), 2u);
    EXPECT_EQ(log->params[0].descriptionName, "Log content");
    // The same JSON form: an empty string default is the two quote characters, not an empty field.
    EXPECT_EQ(log->params[0].defaultValueStr, "\"\"");
    EXPECT_EQ(log->params[1].selectItemValues,
              (std::vector<std::string>{"Error", "Assert", "Warning", "Log", "Exception"}));

    // Every switch, entry and description comes before the first log entry.
    const auto order = c->Order();
    // The wait above guarantees a log entry, so the loop below cannot pass by running over
    // nothing. Information entries are allowed among the logs because they can also be published
    // after login.
    const auto firstLog = std::find(order.begin(), order.end(), "LogData2Client");
    for (auto it = firstLog; it != order.end(); ++it)
        EXPECT_TRUE(*it == "LogData2Client" || *it == "AppInfoData2Client") << *it;
    // History in capture order, numbers ascending.
    const auto logs = c->Logs();
    for (size_t i = 1; i < logs.size(); ++i) EXPECT_LT(logs[i - 1].index, logs[i].index);
}

TEST_F(RemoteConsoleTest, WrongPasswordIsRefusedAndThirdRefusalCloses) {
    ASSERT_TRUE(StartConsole());
    ConsoleClient c;
    ASSERT_TRUE(c.Connect(ConsoleServerStarter::Port()));
    c.Login(c_key, "wrong");
    // The first refusal is awaited on its own, so its code is checked while the connection is
    // still open to further attempts.
    ASSERT_TRUE(c.WaitUntil([&] { return c.LoginCodes().size() == 1; }, Pump));
    EXPECT_EQ(c.LoginCodes(), std::vector<uint32_t>{102});
    // One more wrong password, then a wrong key with the right password. Both answer 102 like the
    // first attempt, so the code does not tell which half was wrong.
    c.Login(c_key, "MUSEUM-DEV");
    c.Login("135790", c_password);
    ASSERT_TRUE(c.WaitUntil([&] { return c.Closed(); }, Pump));
    // The third answer must still reach the client although that refusal also closes the
    // connection.
    EXPECT_EQ(c.LoginCodes(), (std::vector<uint32_t>{102, 102, 102}));
    EXPECT_TRUE(c.Infos().empty());
    EXPECT_TRUE(c.Logs().empty());
    EXPECT_TRUE(c.Methods().empty());
}

TEST_F(RemoteConsoleTest, UpperCaseDigestIsRefused) {
    // The stored digest is lower-case hex; the same digest in upper case is refused.
    std::string upper = netlibpeer::NetlibPeer::PasswordDigest(c_password);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // A digest made of digits alone would be unchanged by upper-casing, and the refusal below
    // would then test nothing.
    ASSERT_NE(upper, netlibpeer::NetlibPeer::PasswordDigest(c_password));
    SimpleNetManager::Login2Server msg;
    msg.key = c_key;
    msg.password = upper;
    WriteDefaultSettings();
    // Both callbacks are null here: the first gives a session's address and the second closes a
    // session. LoginLogic has to work without them.
    RemoteConsole::SimplePlayerLoginHandler handler(nullptr, nullptr);
    auto session = std::make_shared<SimpleNetCore::Session>(1);
    std::shared_ptr<SimpleNetManager::Player> player;
    EXPECT_EQ(handler.LoginLogic(msg, session, player), 102u);
    // A refused login leaves the caller's player pointer as it was, here still null.
    EXPECT_EQ(player, nullptr);
    msg.password = netlibpeer::NetlibPeer::PasswordDigest(c_password);
    EXPECT_EQ(handler.LoginLogic(msg, session, player), 0u);
    ASSERT_NE(player, nullptr);
    // The player ID has the usual UUID text shape: 32 hex digits and 4 dashes make 36 characters,
    // with the first dash after 8 digits.
    EXPECT_EQ(player->playerID.size(), 36u);
    EXPECT_EQ(player->playerID[8], '-');
}

TEST_F(RemoteConsoleTest, LoginsFromOneAddressAreRateLimited) {
    WriteDefaultSettings();
    // The resolver reports one address for every session, so all attempts below count against the
    // same budget.
    RemoteConsole::SimplePlayerLoginHandler handler([](const SimpleNetCore::Session&) { return "10.0.0.9"; }, nullptr);
    SimpleNetManager::Login2Server msg;
    msg.key = c_key;
    msg.password = netlibpeer::NetlibPeer::PasswordDigest(c_password);
    std::shared_ptr<SimpleNetManager::Player> player;
    // Each attempt uses a new session and succeeds, which shows that accepted logins use up the
    // budget as well as refused ones.
    for (int i = 0; i < RemoteConsole::SimplePlayerLoginHandler::c_maxAttemptsPerWindow; ++i) {
        auto s = std::make_shared<SimpleNetCore::Session>(i + 1);
        EXPECT_EQ(handler.LoginLogic(msg, s, player), 0u) << i;
    }
    // A fresh session with no refusals of its own and the right credentials: only the limit for
    // the address can explain the 102.
    auto s = std::make_shared<SimpleNetCore::Session>(99);
    EXPECT_EQ(handler.LoginLogic(msg, s, player), 102u);
}

TEST_F(RemoteConsoleTest, NothingRunsBeforeLogin) {
    ASSERT_TRUE(StartConsole());
    ConsoleClient c;
    ASSERT_TRUE(c.Connect(ConsoleServerStarter::Port()));
    engine::PlayerPrefs::SetString("keep", "me");
    c.Call("RemoteConsole.RemoteInvoking_SystemFunction", "ClearPreferences", {});
    c.SwitchFunction("Log", false);
    // Requests before login get no reply, so there is nothing to wait for; a fixed number of
    // frames gives the server time to act on them if it were going to.
    for (int i = 0; i < 30; ++i) Pump();
    c.Login(c_key, c_password);
    // The login goes over the same connection after the two requests, so its answer also shows
    // that the session survived them.
    ASSERT_TRUE(c.WaitUntil([&] { return !c.LoginCodes().empty(); }, Pump));
    EXPECT_TRUE(c.Replies().empty());
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("keep"));
    EXPECT_TRUE(engine::Debug::LogEnabled());
}

TEST_F(RemoteConsoleTest, SwitchingLogOffStopsTheLoggerAndIsStored) {
    ASSERT_TRUE(StartConsole());
    auto c = LoggedInClient();
    c->SwitchFunction("Log", false);
    ASSERT_TRUE(c->WaitUntil([&] { return hasSwitch(*c, "Log", false); }, Pump));
    EXPECT_FALSE(engine::Debug::LogEnabled());
    // The state is stored under the switch's own name. The default of -1 keeps "never stored"
    // apart from "stored as off", which is 0.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Log", -1), 0);

    // Asking for the current state answers it unchanged.
    const size_t before = c->Switches().size();
    c->SwitchFunction("AppInfo", true);
    ASSERT_TRUE(c->WaitUntil([&] { return c->Switches().size() == before + 1; }, Pump));
    EXPECT_EQ(c->Switches().back().functionName, "AppInfo");
    EXPECT_TRUE(c->Switches().back().isOpen);

    // A restarted console starts with the stored state.
    ConsoleServerStarter::ResetForTests();
    // Turned on by hand so that the off state checked below can only come from the stored
    // preference, not from the earlier switching.
    engine::Debug::SetLogEnabled(true);
    ASSERT_TRUE(StartConsole());
    Pump();
    EXPECT_FALSE(engine::Debug::LogEnabled());
    // The logger's state is global, so it is turned back on for the tests that follow.
    engine::Debug::SetLogEnabled(true);
}

TEST_F(RemoteConsoleTest, RemoteLogCallReachesEveryClient) {
    ASSERT_TRUE(StartConsole());
    auto a = LoggedInClient();
    auto b = LoggedInClient();
    ASSERT_TRUE(a->WaitUntil(
        [&] { return findMethod(a->Methods(), "RemoteConsole.RemoteInvoking_SystemFunction", "Log") != nullptr; },
        Pump));
    // The pointer is used unchecked below because the wait has just shown that the method is in
    // the list.
    const auto methods = a->Methods();
    const auto* log = findMethod(methods, "RemoteConsole.RemoteInvoking_SystemFunction", "Log");
    // The described default is already JSON text, so it can be sent back unchanged as an argument.
    const std::string defaultType = log->params[1].defaultValueStr;
    a->Call("RemoteConsole.RemoteInvoking_SystemFunction", "Log", {{"content", "\"hello\""}, {"logType", defaultType}});
    // Returns a count rather than a bool: the wait uses it as "at least one", and the later checks
    // require exactly one.
    auto gotHello = [](const ConsoleClient& c) {
        int n = 0;
        for (const auto& l : c.Logs()) n += l.condition == "hello" && l.logType == 0;
        return n;
    };
    ASSERT_TRUE(a->WaitUntil([&] { return !a->Replies().empty() && gotHello(*a) && gotHello(*b); }, Pump));
    EXPECT_EQ(a->Replies().front().code, 0);
    EXPECT_EQ(a->Replies().front().error, "");
    // Runs further frames after the first arrival so that a second copy of the line, or a stray
    // reply to the other client, would have time to show up.
    for (int i = 0; i < 20; ++i) Pump();
    EXPECT_EQ(gotHello(*a), 1);
    EXPECT_EQ(gotHello(*b), 1);
    EXPECT_TRUE(b->Replies().empty());  // the reply goes to the caller only
}

TEST_F(RemoteConsoleTest, CallsAnswerTheirCodes) {
    ASSERT_TRUE(StartConsole());
    auto c = LoggedInClient();
    // Gives the mode a known value, so that a refused change can be seen to leave it alone.
    engine::PlayerPrefs::SetString("AppMode", "QA");
    struct Case {
        const char* cls;
        const char* method;
        std::vector<std::pair<std::string, std::string>> args;
        int code;
    };
    const std::string sys = "RemoteConsole.RemoteInvoking_SystemFunction";
    // The expected codes are -2 when the class or method is not found, -1 when the arguments are
    // missing, unreadable or not accepted, and 0 when the call ran. The leading space in "
    // Developing" belongs to the accepted value.
    const std::vector<Case> cases = {
        {"RemoteConsole.RemoteInvoking_SystemFunction", "Nope", {}, -2},
        {"NoSuchClass", "Log", {}, -2},
        {"RemoteConsole.RemoteInvoking_SystemFunction", "Log", {{"content", "\"x\""}}, -1},       // missing logType
        {"RemoteConsole.RemoteInvoking_SystemFunction", "Log", {{"content", "{bad"}, {"logType", "0"}}, -1},
        {"RemoteConsole.RemoteInvoking_SystemFunction", "Log", {{"content", "\"x\""}, {"logType", "9"}}, -1},
        {"ConsolePanelFunction_Interaction", "SetAppMode", {{"m_AppMode", "\"Nothing\""}}, -1},
        {"ConsolePanelFunction_Interaction", "SetAppMode", {{"m_AppMode", "\" Developing\""}}, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        c->Call(cases[i].cls, cases[i].method, cases[i].args);
        // One call is outstanding at a time, so reply i belongs to case i.
        ASSERT_TRUE(c->WaitUntil([&] { return c->Replies().size() == i + 1; }, Pump)) << i;
        EXPECT_EQ(c->Replies()[i].code, cases[i].code) << i;
        // Only -1 carries an error text; 0 and -2 come with an empty one.
        EXPECT_EQ(c->Replies()[i].error.empty(), cases[i].code != -1) << i;
        // Counting from 0, case 5 is the unknown mode. It has to be checked here, before case 6
        // overwrites the stored value.
        if (i == 5) {
            EXPECT_EQ(engine::PlayerPrefs::GetString("AppMode"), "QA");  // nothing stored for a bad mode
        }
    }
    EXPECT_EQ(engine::PlayerPrefs::GetString("AppMode"), " Developing");
}

TEST_F(RemoteConsoleTest, MalformedCallGetsAReply) {
    ASSERT_TRUE(StartConsole());
    auto c = LoggedInClient();
    // Names and values are separate lists on the wire, so a request can hold two names with one
    // value, or the same name twice. The cases build exactly these two.
    struct Case {
        std::vector<std::string> names, values;
    };
    const std::vector<Case> cases = {{{"content", "logType"}, {"\"x\""}}, {{"content", "content"}, {"\"x\"", "\"y\""}}};
    for (size_t i = 0; i < cases.size(); ++i) {
        // The fields go in the order the server reads them: class, method, names, values.
        std::vector<uint8_t> f;
        consoleclient::PutStr(f, "RemoteConsole.RemoteInvoking_SystemFunction");
        consoleclient::PutStr(f, "Log");
        consoleclient::PutStrList(f, cases[i].names);
        consoleclient::PutStrList(f, cases[i].values);
        c->SendRaw("UseMethod2Server", f);
        ASSERT_TRUE(c->WaitUntil([&] { return c->Replies().size() == i + 1; }, Pump)) << i;
        EXPECT_EQ(c->Replies()[i].code, -1);
        EXPECT_FALSE(c->Replies()[i].error.empty());
    }
    // A truncated request too.
    std::vector<uint8_t> f;
    // The body ends after the class name. The method and both lists are absent, yet the caller
    // still gets a -1 as its third reply, after the two from the loop.
    consoleclient::PutStr(f, "RemoteConsole.RemoteInvoking_SystemFunction");
    c->SendRaw("UseMethod2Server", f);
    ASSERT_TRUE(c->WaitUntil([&] { return c->Replies().size() == 3; }, Pump));
    EXPECT_EQ(c->Replies()[2].code, -1);
}

TEST_F(RemoteConsoleTest, InvocationSwitchedOffRunsNothing) {
    ASSERT_TRUE(StartConsole());
    auto c = LoggedInClient();
    engine::PlayerPrefs::SetString("keep", "me");
    c->SwitchFunction("RemoteInvoking", false);
    ASSERT_TRUE(c->WaitUntil([&] { return hasSwitch(*c, "RemoteInvoking", false); }, Pump));
    c->Call("RemoteConsole.RemoteInvoking_SystemFunction", "ClearPreferences", {});
    ASSERT_TRUE(c->WaitUntil([&] { return !c->Replies().empty(); }, Pump));
    // A switched-off console answers with the same code as an unknown method, and the kept
    // preference shows that the call did not run.
    EXPECT_EQ(c->Replies()[0].code, -2);
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("keep"));
    // No wait is needed between the two: they travel over one connection in order, and the reply
    // code 0 shows that the switch took effect before the call.
    c->SwitchFunction("RemoteInvoking", true);
    c->Call("RemoteConsole.RemoteInvoking_SystemFunction", "ClearPreferences", {});
    ASSERT_TRUE(c->WaitUntil([&] { return c->Replies().size() == 2; }, Pump));
    EXPECT_EQ(c->Replies()[1].code, 0);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("keep"));
}

TEST_F(RemoteConsoleTest, DefaultValueFollowsTheStoredCountryCode) {
    // Stored before the start, as the described default is taken from this preference and should
    // come back as "TW" in JSON quotes.
    engine::PlayerPrefs::SetString("country_Code", "TW");
    ASSERT_TRUE(StartConsole());
    auto c = LoggedInClient();
    ASSERT_TRUE(c->WaitUntil(
        [&] { return findMethod(c->Methods(), "ConsolePanelFunction_Interaction", "SetDeviceLoginCountryCode"); },
        Pump));
    const auto methods = c->Methods();
    const auto* m = findMethod(methods, "ConsolePanelFunction_Interaction", "SetDeviceLoginCountryCode");
    EXPECT_EQ(m->methodType, "Frame");
    EXPECT_EQ(m->showName, "设置登录地区Country Code(IOS-3166)");
    ASSERT_EQ(m->params.size(), 1u);
    EXPECT_EQ(m->params[0].defaultValueStr, "\"TW\"");
    EXPECT_EQ(m->params[0].descriptionName, "国家码");
    EXPECT_EQ(m->params[0].selectItemValues, (std::vector<std::string>{"CN", "TW", "US", "DE"}));
}

TEST_F(RemoteConsoleTest, LiveLogOfOtherThreadsArrivesOnceEach) {
    ASSERT_TRUE(StartConsole());
    auto c = LoggedInClient();
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) engine::Debug::LogWarning("live " + std::to_string(t));
        });
    for (auto& t : threads) t.join();
    // rfind with position 0 can match only at the very start, so this is a prefix test: "live 2"
    // counts, "is live 2" does not. Three threads of 50 lines make the expected 150.
    auto live = [&] {
        int n = 0;
        for (const auto& l : c->Logs()) n += l.condition.rfind("live ", 0) == 0;
        return n;
    };
    ASSERT_TRUE(c->WaitUntil([&] { return live() == 150; }, Pump));
    // More frames after the full count, so that lines sent twice would push it past 150.
    for (int i = 0; i < 20; ++i) Pump();
    EXPECT_EQ(live(), 150);
    const auto logs = c->Logs();
    // Numbers must rise strictly even though three threads logged at once, so no two entries share
    // a number.
    for (size_t i = 1; i < logs.size(); ++i) ASSERT_LT(logs[i - 1].index, logs[i].index);
}

TEST_F(RemoteConsoleTest, ClearKeepsNumbering) {
    ASSERT_TRUE(StartConsole());
    engine::Debug::Log("old");
    // The line just logged guarantees that the history is not empty, which back() requires. Its
    // number is the mark that later ones must exceed.
    const int32_t last = RemoteConsole::LogService::GetLogDatas().back().index;
    auto c = LoggedInClient();
    c->ClearLog();
    // Clearing is awaited by its effect on the history. The limit is 3 rather than 0 because lines
    // may be logged while frames are pumped.
    ASSERT_TRUE(c->WaitUntil([] { return RemoteConsole::LogService::GetLogDatas().size() < 3; }, Pump));
    engine::Debug::Log("new");
    const auto after = RemoteConsole::LogService::GetLogDatas();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back().condition, "new");
    // Numbering goes on after a clear, so a client that orders entries by number never sees a new
    // one sort below an old one.
    EXPECT_GT(after.back().index, last);
    for (const auto& d : after) EXPECT_NE(d.condition, "old");
}

TEST(LogServiceHistory, FullHistoryDropsTheOldestAndKeepsTheNewest) {
    using RemoteConsole::LogService;
    // The history is shared by the whole process, so lines left by earlier tests would shift every
    // position checked below.
    LogService::ClearLogDatas();
    // Feeds the capture entry point directly, so the test needs neither a server nor the engine's
    // logger.
    auto capture = [](int i) { LogService::LogMessageReceived("cap " + std::to_string(i), "", engine::LogType::Log); };
    for (int i = 0; i < int(LogService::c_maxHistory); ++i) capture(i);
    auto history = LogService::GetLogDatas();
    ASSERT_EQ(history.size(), LogService::c_maxHistory);  // filled to the cap, nothing lost
    EXPECT_EQ(history.front().condition, "cap 0");
    EXPECT_EQ(history.back().condition, "cap 19999");
    // Two lines beyond the cap of 20000 push out "cap 0" and "cap 1". What remains runs from "cap
    // 2" to "cap 20001", again 20000 entries.
    capture(20000);
    capture(20001);
    history = LogService::GetLogDatas();
    // history is a copy, so the service can be emptied before the checks; a failing assertion then
    // leaves no full history behind for later tests.
    LogService::ClearLogDatas();
    ASSERT_EQ(history.size(), LogService::c_maxHistory);
    EXPECT_EQ(history.front().condition, "cap 2");
    EXPECT_EQ(history[history.size() - 2].condition, "cap 20000");
    EXPECT_EQ(history.back().condition, "cap 20001");
    // With 20000 entries the last number is 19999 above the first, so dropping old entries leaves
    // no gap in the numbering.
    EXPECT_EQ(history.back().index - history.front().index, int32_t(LogService::c_maxHistory) - 1);
}

TEST_F(RemoteConsoleTest, SecondStartStartsNothing) {
    ASSERT_TRUE(StartConsole());
    EXPECT_FALSE(ConsoleServerStarter::ConsoleStart());
    // A second starter object destroys itself.
    auto* other = engine::GameObject::Create("other")->AddComponent<ConsoleServerStarter>();
    // The extra starter is gone only after a frame has run, so one is run before looking for its
    // object.
    engine::Engine::RunFrame(1.0f / 60);
    EXPECT_NE(ConsoleServerStarter::Instance.get(), other);
    EXPECT_EQ(engine::GameObject::Find("other"), nullptr);
}

TEST_F(RemoteConsoleTest, SettingsThatCannotBeUsedKeepTheConsoleDown) {
    // key tells whether the key resource is written beside the settings; text is stored as the
    // settings resource exactly as given.
    struct Case {
        const char* name;
        bool key;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"plain json", true, R"({"netPort":0,"loginKey":"1","loginPassword":"2"})"},
        {"garbage", true, "not settings at all"},
        {"no key", false, Settings("1", "2")},
    };
    for (const auto& c : cases) {
        ConsoleServerStarter::ResetForTests();
        // Emptied for each case: the key written for the first two would otherwise still be there
        // in the case that needs it absent.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        if (c.key) WriteKey();
        WriteResource(RemoteConsole::ConsoleSettingData::FileName, c.text);
        // Created inside the loop and before the start, so the message found must come from this
        // case.
        testsupport::LogCapture log;
        EXPECT_FALSE(ConsoleServerStarter::ConsoleStart()) << c.name;
        // A false result alone does not prove that the console stayed down, because the call that
        // creates the starter returns false even when it succeeds. The flag and the log line
        // settle it.
        EXPECT_FALSE(ConsoleServerStarter::isStart) << c.name;
        EXPECT_TRUE(log.Contains("Console not started: ")) << c.name;
    }
}

TEST_F(RemoteConsoleTest, OlderSettingsReadWithDefaults) {
    WriteKey();
    // Settings written before the bind address existed.
    WriteResource(RemoteConsole::ConsoleSettingData::FileName,
                  SimpleNetManager::AESUtils::AESEncrypt(R"({"netPort":0,"loginKey":"k","loginPassword":"p"})",
                                                         c_keyText));
    // The decrypted JSON has no bind address; the missing field takes its default while the fields
    // that are present keep their values.
    const auto s = RemoteConsole::ConsoleSettingData::GetCofig();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->bindAddress, "127.0.0.1");
    EXPECT_EQ(s->loginKey, "k");
    EXPECT_EQ(s->netPort, 0);
}

TEST_F(RemoteConsoleTest, NoSettingsListensOnDefaultsButAcceptsNobody) {
    // This test writes no settings. Absent settings give an object filled with defaults, unlike
    // settings that are present but unusable, which keep the console from starting.
    const auto s = RemoteConsole::ConsoleSettingData::GetCofig();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->netPort, 9123);
    EXPECT_EQ(s->bindAddress, "127.0.0.1");
    EXPECT_TRUE(s->loginKey.empty());
}

TEST_F(RemoteConsoleTest, ReleaseModeNeverStarts) {
    engine::GameObject* go = engine::GameObject::Create("Application");
    go->SetActive(false);  // no start-up
    auto* app = go->AddComponent<ApplicationManager>();
    app->m_AppMode = AppMode::Release;
    // Registered by hand, since the inactive object does not go through start-up.
    ApplicationManager::SetInstance(app);
    // Usable settings are written on purpose, so the release mode is the only reason left for not
    // starting.
    WriteDefaultSettings();
    EXPECT_FALSE(ConsoleServerStarter::ConsoleStart());
    EXPECT_FALSE(ConsoleServerStarter::isStart);
    // The instance is global; left in place, its release mode would keep later tests from starting
    // the console.
    ApplicationManager::SetInstance(nullptr);
}

TEST_F(RemoteConsoleTest, ShippedSettingsHoldTheDefaults) {
    engine::Application::builtinResourcesPath = testsupport::SourcePath("res");
    const auto s = RemoteConsole::ConsoleSettingData::GetCofig();
    ASSERT_NE(s, nullptr) << RemoteConsole::ConsoleSettingData::LoadError();
    EXPECT_EQ(s->netPort, 9123);
    EXPECT_EQ(s->bindAddress, "127.0.0.1");
    EXPECT_EQ(s->loginKey, "100001");
    EXPECT_EQ(s->loginPassword, netlibpeer::NetlibPeer::PasswordDigest("museum-console"));
    EXPECT_EQ(ResourceIOTool::ReadStringByResource("EngineRemoteConsoleSettingKey").size(), 172u);
}

TEST_F(RemoteConsoleTest, WrittenResourcesStoreTheLoginDigest) {
    RemoteConsole::ConsoleSettingData d;
    // Port 0 asks the system for any free port, so the client has to ask Port() for the real one.
    d.netPort = 0;
    d.loginKey = "555555";
    const std::string key = RemoteConsole::ConsoleSettingData::NewKeyText();
    ASSERT_EQ(key.size(), 128u);
    // The password is passed in clear beside the settings object. The login with the same clear
    // password below succeeds only if its digest was what got stored.
    ASSERT_TRUE(RemoteConsole::ConsoleSettingData::WriteResources(m_folder, d, "pw", key));
    // No temporary file may remain in the folder once the write has succeeded.
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/EngineRemoteConsoleSettingData.txt.tmp"));
    // The call that creates the starter returns false; the starter's creation started it.
    EXPECT_FALSE(ConsoleServerStarter::ConsoleStart());
    ASSERT_TRUE(ConsoleServerStarter::isStart);
    ConsoleClient c;
    ASSERT_TRUE(c.Connect(ConsoleServerStarter::Port()));
    c.Login("555555", "pw");
    ASSERT_TRUE(c.WaitUntil([&] { return !c.LoginCodes().empty(); }, Pump));
    EXPECT_EQ(c.LoginCodes(), std::vector<uint32_t>{0});
}

TEST_F(RemoteConsoleTest, LiveStreamNeverFeedsOnItself) {
    ASSERT_TRUE(StartConsole());
    auto c = LoggedInClient();
    // Lets the traffic of the login finish, so it does not disturb the count taken below.
    for (int i = 0; i < 10; ++i) Pump();
    // A line too long for one packet: its send is refused and logged by the
    // message library; that log line must not start a loop of sends.
    engine::Debug::Log(std::string(20000, 'x'));
    for (int i = 0; i < 10; ++i) Pump();
    // Taken after the long line and any line about its refusal are in the history. A loop of sends
    // and log lines would make this number grow during the next 60 frames.
    const size_t settled = RemoteConsole::LogService::GetLogDatas().size();
    for (int i = 0; i < 60; ++i) Pump();
    EXPECT_EQ(RemoteConsole::LogService::GetLogDatas().size(), settled);
    engine::Debug::Log("after the long line");
    // The refused line must not block the stream: a later, short line still reaches the client.
    ASSERT_TRUE(c->WaitUntil(
        [&] {
            for (const auto& l : c->Logs())
                if (l.condition == "after the long line") return true;
            return false;
        },
        Pump));
}

TEST_F(RemoteConsoleTest, ModuleCreationStartsTheConsole) {
    WriteDefaultSettings();
    RemoteConsole::ConsoleModuleAdapter module;
    // The settings have to be written before this call, as creating the module starts the server
    // at once.
    module.OnCreate();
    EXPECT_TRUE(ConsoleServerStarter::isStart);
    ASSERT_NE(ConsoleServerStarter::Instance.get(), nullptr);
    EXPECT_EQ(ConsoleServerStarter::Instance->gameObject()->name(), "[ConsoleServer]");
    auto c = LoggedInClient();
    EXPECT_EQ(c->LoginCodes(), std::vector<uint32_t>{0});
}

TEST_F(RemoteConsoleTest, FlowRedirectsTakeHttpAddressesOnlyAndAreLogged) {
    // Stored before the start so that it shows up as the described default of the path parameter
    // below.
    engine::PlayerPrefs::SetString("SelectHotUpdateTestPath", "https://cdn.test/now/");
    ASSERT_TRUE(StartConsole());
    auto c = LoggedInClient();
    const std::string panel = "ConsolePanelFunction_Interaction";
    // The country code is the last operation described.
    ASSERT_TRUE(c->WaitUntil([&] { return findMethod(c->Methods(), panel, "SetDeviceLoginCountryCode"); }, Pump));
    const auto methods = c->Methods();
    const auto* mode = findMethod(methods, panel, "SetServerTestMode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->showName, "大区测试模式开关");
    EXPECT_EQ(mode->methodType, "Frame");
    ASSERT_EQ(mode->params.size(), 2u);
    EXPECT_EQ(mode->params[0].paraTypeFullName, "System.Boolean");
    EXPECT_EQ(mode->params[0].selectItemValues, (std::vector<std::string>{"true", "false"}));
    EXPECT_EQ(mode->params[0].defaultValueStr, "false");
    EXPECT_EQ(mode->params[1].descriptionName, "测试大区地址");
    const auto* path = findMethod(methods, panel, "SetHotUpdateTestPath");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->showName, "设置热更新测试地址");
    ASSERT_EQ(path->params.size(), 1u);
    EXPECT_EQ(path->params[0].descriptionName, "热更新地址");
    EXPECT_EQ(path->params[0].defaultValueStr, "\"https://cdn.test/now/\"");
    // The panel's operations in their order.
    std::vector<std::string> order;
    // Filters the panel's methods in the order received, which makes this a check of the sequence
    // and also of there being no others.
    for (const auto& m : methods)
        if (m.classFullName == panel) order.push_back(m.methodName);
    EXPECT_EQ(order, (std::vector<std::string>{"SetAppMode", "SetServerTestMode", "SetHotUpdateTestPath",
                                               "SetDeviceLoginCountryCode"}));

    struct Case {
        const char* method;
        std::vector<std::pair<std::string, std::string>> args;
        int code;
    };
    const std::vector<Case> cases = {
        {"SetServerTestMode", {{"isTestMode", "true"}, {"testNetAreaURL", "\"http://127.0.0.1:9/regions\""}}, 0},
        {"SetServerTestMode", {{"isTestMode", "true"}, {"testNetAreaURL", "\"ftp://127.0.0.1/regions\""}}, -1},
        {"SetServerTestMode", {{"isTestMode", "true"}, {"testNetAreaURL", "\"file:///etc/passwd\""}}, -1},
        {"SetServerTestMode", {{"isTestMode", "true"}, {"testNetAreaURL", "\"http://a b\""}}, -1},
        {"SetHotUpdateTestPath", {{"testPath", "\"javascript:alert(1)\""}}, -1},
        {"SetHotUpdateTestPath", {{"testPath", "\"HTTPS://cdn.test/hot/\""}}, 0},
        {"SetDeviceLoginCountryCode", {{"countryCode", "\"US\""}}, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        c->Call(panel, cases[i].method, cases[i].args);
        ASSERT_TRUE(c->WaitUntil([&] { return c->Replies().size() == i + 1; }, Pump)) << i;
        EXPECT_EQ(c->Replies()[i].code, cases[i].code) << i;
        if (cases[i].code == -1) {
            EXPECT_EQ(c->Replies()[i].error, "only http(s) addresses are accepted") << i;
        }
    }
    // These values come from the accepted calls alone. The region address is still the one from
    // the first case, so the three refused calls after it stored nothing.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GamePrepareFlow_UseTestMode", 0), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetString("GamePrepareFlow_TestDownloadRegionURL"), "http://127.0.0.1:9/regions");
    EXPECT_EQ(engine::PlayerPrefs::GetString("SelectHotUpdateTestPath"), "HTTPS://cdn.test/hot/");
    EXPECT_EQ(engine::PlayerPrefs::GetString("country_Code"), "US");
    // Each change is in the log the client receives.
    auto logged = [&](const std::string& text) {
        for (const auto& l : c->Logs())
            if (l.condition == text) return true;
        return false;
    };
    // The log lines arrive apart from the replies, so having all replies does not mean that these
    // are in yet.
    ASSERT_TRUE(c->WaitUntil(
        [&] {
            return logged("Console SetServerTestMode: test mode on, region list address http://127.0.0.1:9/regions") &&
                   logged("Console SetHotUpdateTestPath: HTTPS://cdn.test/hot/");
        },
        Pump));

    // Switched off with no address: the stored address stays; an empty path takes the test path back.
    c->Call(panel, "SetServerTestMode", {{"isTestMode", "false"}, {"testNetAreaURL", "\"\""}});
    c->Call(panel, "SetHotUpdateTestPath", {{"testPath", "\"\""}});
    // Both calls were sent without a wait between them. With the seven cases before them that
    // makes nine replies, and these two are at positions 7 and 8.
    ASSERT_TRUE(c->WaitUntil([&] { return c->Replies().size() == cases.size() + 2; }, Pump));
    EXPECT_EQ(c->Replies()[cases.size()].code, 0);
    EXPECT_EQ(c->Replies()[cases.size() + 1].code, 0);
    // The default is the opposite of the expected value, so a missing entry would fail the check.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GamePrepareFlow_UseTestMode", 1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetString("GamePrepareFlow_TestDownloadRegionURL"), "http://127.0.0.1:9/regions");
    // The default "x" tells a stored empty string from an entry that does not exist.
    EXPECT_EQ(engine::PlayerPrefs::GetString("SelectHotUpdateTestPath", "x"), "");
}

TEST_F(RemoteConsoleTest, InformationPublishedAfterLoginReachesTheClient) {
    ASSERT_TRUE(StartConsole());
    auto c = LoggedInClient();
    // Lets the login's own entries arrive first, so the value added next has to travel as a live
    // update.
    for (int i = 0; i < 10; ++i) Pump();
    RemoteConsole::AppInfoService::AddInfoValue("Custom Info", "Game", "gold", int32_t(42));
    auto value = [&]() -> std::string {
        for (const auto& e : c->Infos())
            if (e.typeName == "Custom Info" && e.label == "Game" && e.key == "gold") return e.value;
        return {};
    };
    ASSERT_TRUE(c->WaitUntil([&] { return value() == "42"; }, Pump));
    RemoteConsole::AppInfoService::AddInfoValue("Custom Info", "Game", "gold", int32_t(43));
    // Looks at the last entry received instead of using value(), which stops at the first match
    // and could still find the older 42. The local copy keeps the emptiness test and back() on the
    // same list.
    ASSERT_TRUE(c->WaitUntil(
        [&] {
            const auto infos = c->Infos();
            return !infos.empty() && infos.back().key == "gold" && infos.back().value == "43";
        },
        Pump));
}
