/*
 * Adds a listener to the engine's log on construction and removes it on destruction, keeping type
 * and text of each message in order of arrival. Create it just before the step to be watched.
 */
#pragma once
// Records the engine's main-thread log messages while it lives.

#include <string>
#include <vector>

#include "engine/Log.h"

namespace testsupport {

struct LogLine {
    engine::LogType type;
    std::string text;
};

class LogCapture {
public:
    LogCapture() { engine::Debug::AddMainThreadListener(callback()); }
    ~LogCapture() { engine::Debug::RemoveMainThreadListener(callback()); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A live reference: later messages and Clear change what it shows, while Of and Errors return
    // copies.
    const std::vector<LogLine>& lines() const { return m_lines; }
    // Texts of lines of one type.
    std::vector<std::string> Of(engine::LogType type) const {
        std::vector<std::string> out;
        for (const auto& l : m_lines)
            if (l.type == type) out.push_back(l.text);
        return out;
    }
    std::vector<std::string> Errors() const { return Of(engine::LogType::Error); }
    // True when some line of any type contains `part`.
    bool Contains(const std::string& part) const {
        for (const auto& l : m_lines)
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
    void Clear() { m_lines.clear(); }

private:
    // The listener refers to this object, so it must not outlive it, and copying is deleted. The
    // second string passed by the engine is dropped.
    engine::Debug::LogCallback callback() {
        return engine::Debug::LogCallback::Bind(this, [this](const std::string& c, const std::string&, engine::LogType t) {
            m_lines.push_back({t, c});
        });
    }
    std::vector<LogLine> m_lines;
};

}  // namespace testsupport
