#pragma once
// The switch of the engine's logger and, when switched on, the log file of
// the run (LogOutPutThread). Init, SetEngineDebugSwitch and OnApplicationQuit
// run on the main thread; EngineLogCallBackThread on the thread that logged.

#include "console/LogOutPutThread.h"

class Log {
public:
    // Enables or disables the engine's logger. When enabled also opens the
    // run's log file, closes it at application quit and copies every later
    // log message into it.
    static void Init(bool isOpenLog);
    static void SetEngineDebugSwitch(bool on);

    static void EngineLogCallBackThread(const std::string& condition, const std::string& stackTrace,
                                        engine::LogType type);
    static void EngineLogCallBack(const std::string& condition, const std::string& stackTrace,
                                  engine::LogType type);
    // Takes both log subscriptions back and closes the file.
    static void OnApplicationQuit();

    static LogOutPutThread& Writer();
};
