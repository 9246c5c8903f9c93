#pragma once
// One log message handed to the log file writer. Any thread.

#include <string>

#include "engine/Log.h"

struct LogInfo {
    std::string m_logContent;
    std::string m_logTrack;  // stack trace text
    engine::LogType m_logType = engine::LogType::Log;
};
