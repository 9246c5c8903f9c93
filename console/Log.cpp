/*
 * Connects the engine's logger to the log file writer: Init opens the file before it adds the
 * listeners, and each message then goes through EngineLogCallBackThread to the writer on the
 * thread that logged it. OnApplicationQuit undoes this in reverse, listeners first and file last.
 */
#include "console/Log.h"

#include "app/ApplicationManager.h"
#include "engine/Log.h"

namespace {

engine::Debug::LogCallback threadedListener() {
    return engine::Debug::LogCallback(&Log::EngineLogCallBackThread);
}
engine::Debug::LogCallback mainListener() { return engine::Debug::LogCallback(&Log::EngineLogCallBack); }

}  // namespace

LogOutPutThread& Log::Writer() {
    // Created at the first call; the language makes that initialization happen once even when
    // several threads arrive together.
    static LogOutPutThread s_LogOutPutThread;
    return s_LogOutPutThread;
}

void Log::Init(bool isOpenLog) {
    engine::Debug::SetLogEnabled(isOpenLog);
    if (!isOpenLog) return;
    Writer().Init();
    // A second Init keeps one subscription of each.
    ApplicationManager::s_OnApplicationQuit.Remove(&Log::OnApplicationQuit);
    ApplicationManager::s_OnApplicationQuit.Add(&Log::OnApplicationQuit);
    engine::Debug::RemoveThreadedListener(threadedListener());
    engine::Debug::AddThreadedListener(threadedListener());
    engine::Debug::RemoveMainThreadListener(mainListener());
    engine::Debug::AddMainThreadListener(mainListener());
}

void Log::SetEngineDebugSwitch(bool on) { engine::Debug::SetLogEnabled(on); }

void Log::EngineLogCallBackThread(const std::string& condition, const std::string& stackTrace,
                                  engine::LogType type) {
    // Lives only for this call, which is enough because the writer finishes the entry before it
    // returns.
    const LogInfo info{condition, stackTrace, type};
    Writer().Log(&info);
}

void Log::EngineLogCallBack(const std::string&, const std::string&, engine::LogType) {}

void Log::OnApplicationQuit() {
    engine::Debug::RemoveThreadedListener(threadedListener());
    engine::Debug::RemoveMainThreadListener(mainListener());
    ApplicationManager::s_OnApplicationQuit.Remove(&Log::OnApplicationQuit);
    Writer().Close();
}
