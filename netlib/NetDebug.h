#pragma once
// The library's three replaceable log sinks. By default Log and LogWarning
// write a line to standard output and LogError one to standard error; the
// endpoint facades point them at the engine's log. Any thread: the sinks are
// swapped under a lock and called outside it.

#include <functional>
#include <string>
#include <string_view>

namespace SimpleNetCore {

class NetDebug {
public:
    using Sink = std::function<void(const std::string&)>;

    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);

    static void SetLog(Sink sink);
    static void SetLogWarning(Sink sink);
    static void SetLogError(Sink sink);
    // Points the three sinks at the engine's log (information, warning, error).
    static void UseEngineLog();
    // Back to standard output and standard error.
    static void UseDefaults();
};

}  // namespace SimpleNetCore
