#pragma once
// The log function ("Log"): every log message of the process, captured from
// program load, numbered and time-stamped; the history goes to each client
// after login, later entries as they come. The switch turns the engine
// logger on or off and is stored in the preference "Log".
//
// Capture (LogMessageReceived) runs on the thread that logged, under one
// lock; the history is a ring of at most c_maxHistory entries. Sending runs
// on the main thread (OnUpdate, login) with no lock held, and what is logged
// while sending is not captured, so the stream never feeds on itself.

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "console/remote/ConsoleMessages.h"
#include "console/remote/CustomServiceBase.h"
#include "engine/Delegate.h"
#include "engine/Log.h"

namespace RemoteConsole {

class LogService : public CustomServiceBase {
public:
    static constexpr size_t c_maxHistory = 20000;
    static constexpr const char* c_prefKey = "Log";

    // Called (on the capturing thread) with each new entry.
    static inline engine::Delegate<void(const LogData&)> OnLogEvent;

    std::string FunctionName() const override { return "Log"; }
    void OnStart() override;
    void OnStop() override;
    void OnUpdate(float deltaTime) override;
    void OnPlayerLoginAfter(const std::shared_ptr<SimpleNetManager::Player>& player) override;
    void OnFunctionOpen() override;
    void OnFunctionClose() override;
    void OnClearLogEvent(const SimpleNetCore::NetMessageData& data);

    // Hooks the capture on the engine's threaded log callback (done at program load).
    static void LogEventRegister();
    static void LogMessageReceived(const std::string& condition, const std::string& stackTrace, engine::LogType type);
    // A copy of the captured history. Any thread.
    static std::vector<LogData> GetLogDatas();
    static void ClearLogDatas();

    static bool GetSaveDebugState();
    static void SetSaveDebugState(bool on);
    static bool GetEngineDebugSwitch();
    static void SetEngineDebugSwitch(bool on);

    static void SendLog(const std::shared_ptr<SimpleNetManager::Player>& player, const LogData& data);
    static void SendAllPlayerLog(const LogData& data);

    // Local time now in 100 ns ticks since 0001-01-01.
    static int64_t NowTicks();

private:
    // Entries captured since the last send pass.
    static std::vector<LogData> TakePending();

    static inline std::mutex s_lock;
    static inline std::deque<LogData> logDatas;   // guarded by s_lock
    static inline std::vector<LogData> s_pending;  // guarded by s_lock
    static inline int32_t indexCounter = 0;        // guarded by s_lock
    static inline bool s_live = false;             // guarded by s_lock: a log service runs
};

}  // namespace RemoteConsole
