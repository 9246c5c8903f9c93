/*
 * Captures the log messages of the process in a bounded history and streams them to the console
 * clients. The log callback appends each entry to the history and, while the service runs, to a
 * pending list that OnUpdate takes and sends. A client that has logged in gets the history first;
 * both routes meet in SendLog, whose cursor for each player drops repeats. One mutex guards the
 * lists, the counter and the live flag, and it is released before listeners or clients are called.
 */
#include "console/remote/LogService.h"

#include <chrono>
#include <ctime>

#include "engine/PlayerPrefs.h"
#include "engine/TypeRegistry.h"
#include "netlib/MessageDispatcher.h"
#include "netlib/NetFacades.h"

MUSEUM_REGISTER_TYPE(RemoteConsole::LogService, RemoteConsole::CustomServiceBase);

namespace RemoteConsole {

using SimpleNetManager::MessageHandlerDelegate;
using SimpleNetManager::Player;

namespace {

// Set while this thread sends log entries: what it logs then is not captured.
thread_local bool t_sending = false;

// Scopes nest: OnUpdate opens one and SendLog another inside it. Restoring the previous value, not
// false, keeps capture off until the outermost scope ends.
struct SendingScope {
    bool previous = t_sending;
    SendingScope() { t_sending = true; }
    ~SendingScope() { t_sending = previous; }
};

// The last entry index each client has received.
struct LogCursor {
    // Numbering starts at 0, so -1 lets the very first entry through.
    int32_t lastIndex = -1;
};

// The initializer runs the hook as a side effect when the program loads; the comma expression
// merely gives the constant its value.
const bool s_registered = (LogService::LogEventRegister(), true);

}  // namespace

int64_t LogService::NowTicks() {
    // Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
    constexpr int64_t epochTicks = 719162LL * 86400 * 10'000'000;
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The part below one second in 100 ns units: 250 ms are 250,000,000 ns, so 2,500,000 ticks.
    // The line below adds the zone offset to the whole seconds, 3600 of them for UTC+1.
    const int64_t sub = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() % 1'000'000'000 / 100;
    return epochTicks + (static_cast<int64_t>(t) + local.tm_gmtoff) * 10'000'000 + sub;
}

void LogService::LogEventRegister() {
    const auto cb = engine::Debug::LogCallback(&LogService::LogMessageReceived);
    // Removing first keeps a repeated call from leaving the listener hooked twice.
    engine::Debug::RemoveThreadedListener(cb);
    engine::Debug::AddThreadedListener(cb);
}

void LogService::LogMessageReceived(const std::string& condition, const std::string& stackTrace,
                                    engine::LogType type) {
    if (t_sending) return;
    LogData d;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        // Numbering and appending share one lock, so both lists stay in index order even when
        // several threads log at once. SendLog relies on that order.
        d = LogData{indexCounter, NowTicks(), condition, stackTrace, static_cast<int32_t>(type)};
        ++indexCounter;
        if (logDatas.size() >= c_maxHistory) logDatas.pop_front();
        logDatas.push_back(d);
        if (s_live) {
            // Bounds the list when the main thread sends nothing for long: at 20000 waiting
            // entries the oldest is dropped.
            if (s_pending.size() >= c_maxHistory) s_pending.erase(s_pending.begin());
            s_pending.push_back(d);
        }
    }
    // Called after the lock is released, so a listener may call GetLogDatas without blocking on
    // the mutex.
    OnLogEvent.Invoke(d);
}

std::vector<LogData> LogService::GetLogDatas() {
    std::lock_guard<std::mutex> lock(s_lock);
    return {logDatas.begin(), logDatas.end()};
}

// The counter keeps running. If it went back to 0, new entries would fall below the clients'
// cursors and SendLog would drop them.
void LogService::ClearLogDatas() {
    std::lock_guard<std::mutex> lock(s_lock);
    logDatas.clear();
    s_pending.clear();
}

std::vector<LogData> LogService::TakePending() {
    std::lock_guard<std::mutex> lock(s_lock);
    std::vector<LogData> out;
    // The swap holds the lock only briefly; what other threads log during the sending waits for
    // the next pass.
    out.swap(s_pending);
    return out;
}

// A stored preference wins; without one the engine logger's present state is taken.
bool LogService::GetSaveDebugState() {
    if (engine::PlayerPrefs::HasKey(c_prefKey)) return engine::PlayerPrefs::GetInt(c_prefKey) != 0;
    return GetEngineDebugSwitch();
}

void LogService::SetSaveDebugState(bool on) {
    engine::PlayerPrefs::SetInt(c_prefKey, on ? 1 : 0);
    engine::PlayerPrefs::Save();
}

bool LogService::GetEngineDebugSwitch() { return engine::Debug::LogEnabled(); }
void LogService::SetEngineDebugSwitch(bool on) { engine::Debug::SetLogEnabled(on); }

void LogService::OnStart() {
    {
        std::lock_guard<std::mutex> lock(s_lock);
        s_live = true;
        // Earlier entries need no pending copy, as clients receive them from the history after
        // login.
        s_pending.clear();
    }
    // Assigned directly, not through IsOpenFunction(bool), so that taking over the stored state
    // does not write the preference again.
    isOpenFunction = GetSaveDebugState();
    if (GetEngineDebugSwitch() != isOpenFunction) SetEngineDebugSwitch(isOpenFunction);
    if (auto* d = Dispatcher())
        d->RegisterMsgEvent<ClearLog2Server>(MessageHandlerDelegate::Bind(this, &LogService::OnClearLogEvent));
}

void LogService::OnStop() {
    // The base call takes off the login and switch hooks, which this override would otherwise
    // leave in place.
    CustomServiceBase::OnStop();
    {
        std::lock_guard<std::mutex> lock(s_lock);
        s_live = false;
        s_pending.clear();
    }
    if (auto* d = Dispatcher())
        d->UnregisterMsgEvent<ClearLog2Server>(MessageHandlerDelegate::Bind(this, &LogService::OnClearLogEvent));
}

void LogService::OnUpdate(float) {
    // Other code may have turned the engine logger on or off. The service adopts that state and
    // tells the clients, but does not store it as the preference.
    if (GetEngineDebugSwitch() != isOpenFunction) {
        isOpenFunction = GetEngineDebugSwitch();
        for (const auto& p : ConsolePlayers()) SendSwitchState2Client(p->session());
    }
    const std::vector<LogData> pending = TakePending();
    if (pending.empty()) return;
    SendingScope sending;
    for (const auto& d : pending) SendAllPlayerLog(d);
}

void LogService::OnPlayerLoginAfter(const std::shared_ptr<Player>& player) {
    // Some of these entries may still be pending. If the history ends at index 41, the cursor
    // stands at 41, so the next OnUpdate skips a pending 41 for this client and sends 42.
    const std::vector<LogData> history = GetLogDatas();
    SendingScope sending;
    for (const auto& d : history) SendLog(player, d);
}

void LogService::OnFunctionOpen() {
    SetEngineDebugSwitch(true);
    SetSaveDebugState(true);
}

void LogService::OnFunctionClose() {
    SetEngineDebugSwitch(false);
    SetSaveDebugState(false);
}

void LogService::OnClearLogEvent(const SimpleNetCore::NetMessageData&) { ClearLogDatas(); }

void LogService::SendLog(const std::shared_ptr<Player>& player, const LogData& data) {
    if (!player || !SimpleNetManager::NetServer::NetManager()) return;
    // Each entry reaches a client once, in capture order, whether from the
    // history or the live stream.
    auto cursor = player->GetData<LogCursor>();
    if (!cursor) {
        cursor = std::make_shared<LogCursor>();
        player->AddData(cursor);
    }
    if (data.index <= cursor->lastIndex) return;
    cursor->lastIndex = data.index;
    LogData2Client msg;
    msg.data = data;
    SendingScope sending;
    SendToSession(player->session(), msg);
}

void LogService::SendAllPlayerLog(const LogData& data) {
    for (const auto& p : ConsolePlayers()) SendLog(p, data);
}

}  // namespace RemoteConsole
