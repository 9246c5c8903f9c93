#pragma once
// The engine's log: information, warning, error and exception messages, a
// logger switch, and two kinds of listeners.
//
// Any thread may log. Threaded listeners run on the logging thread, inside
// the log call. Main-thread listeners run on the main thread: at once for a
// message logged there, at the next frame for a message logged elsewhere.
// While the logger is switched off, messages are dropped before any listener.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Delegate.h"

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

// The full text of an exception: its message and, on following lines, the full
// text of each nested cause.
std::string ExceptionFullText(const std::exception& e);
std::string ExceptionFullText(std::exception_ptr e);
// Only the outer message of an exception, without its causes; "unknown
// exception" for one that is not a std::exception.
std::string ExceptionMessage(std::exception_ptr e);

class Debug {
public:
    using LogCallback = Delegate<void(const std::string& condition, const std::string& stackTrace, LogType type)>;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(const std::exception& e);
    static void LogException(std::exception_ptr e);
    static void LogFormat(LogType type, std::string_view message);

    // The logger switch (on at start).
    static void SetLogEnabled(bool on);
    static bool LogEnabled();

    // Listeners. Add and remove are locked; any thread may call them.
    static void AddMainThreadListener(const LogCallback& cb);
    static void RemoveMainThreadListener(const LogCallback& cb);
    static void AddThreadedListener(const LogCallback& cb);
    static void RemoveThreadedListener(const LogCallback& cb);

    // Where messages are written besides the listeners (standard error by
    // default); an empty sink writes nothing. Any thread.
    using Sink = std::function<void(LogType, const std::string&)>;
    static void SetSink(Sink sink);

    // Marks the calling thread as the main thread.
    static void SetMainThread();
    static bool IsMainThread();
    // Delivers messages logged off the main thread to the main-thread
    // listeners; the frame loop calls it.
    static void DrainMainThreadQueue();
};

}  // namespace engine
