/*
 * Passes log text to one of three replaceable sinks. The public calls share two helpers, Call and
 * Set, which guard the sink slots with one mutex. UseEngineLog and UseDefaults swap the slots one
 * at a time, so another thread may log between two swaps.
 */
#include "netlib/NetDebug.h"

#include <cstdio>
#include <mutex>

#include "engine/Log.h"
#include "netlib/NetDataExtensions.h"

namespace SimpleNetCore {

namespace {
// Not recursive, so no sink may run while it is held.
std::mutex s_lock;

void ToStdout(const std::string& t) { std::fprintf(stdout, "%s\n", t.c_str()); }
void ToStderr(const std::string& t) { std::fprintf(stderr, "%s\n", t.c_str()); }

// The slot is built on first use, so logging from another file's static initializer already finds
// a working sink.
NetDebug::Sink& LogSink() {
    static NetDebug::Sink s = ToStdout;
    return s;
}
NetDebug::Sink& WarnSink() {
    static NetDebug::Sink s = ToStdout;
    return s;
}
NetDebug::Sink& ErrorSink() {
    static NetDebug::Sink s = ToStderr;
    return s;
}

// Copying the sink under the lock lets it log or replace sinks itself without deadlock. A replaced
// sink may still be finishing a call after Set returns, so what it captures must outlive that
// call. An empty sink drops the text.
void Call(NetDebug::Sink& slot, std::string_view text) {
    NetDebug::Sink sink;
    {
        std::lock_guard lock(s_lock);
        sink = slot;
    }
    if (sink) sink(std::string(text));
}
void Set(NetDebug::Sink& slot, NetDebug::Sink s) {
    std::lock_guard lock(s_lock);
    slot = std::move(s);
}
}  // namespace

void NetDebug::Log(std::string_view text) { Call(LogSink(), text); }
void NetDebug::LogWarning(std::string_view text) { Call(WarnSink(), text); }
void NetDebug::LogError(std::string_view text) { Call(ErrorSink(), text); }
void NetDebug::SetLog(Sink sink) { Set(LogSink(), std::move(sink)); }
void NetDebug::SetLogWarning(Sink sink) { Set(WarnSink(), std::move(sink)); }
void NetDebug::SetLogError(Sink sink) { Set(ErrorSink(), std::move(sink)); }

void NetDebug::UseEngineLog() {
    SetLog([](const std::string& t) { engine::Debug::Log(t); });
    SetLogWarning([](const std::string& t) { engine::Debug::LogWarning(t); });
    SetLogError([](const std::string& t) { engine::Debug::LogError(t); });
}

void NetDebug::UseDefaults() {
    SetLog(ToStdout);
    SetLogWarning(ToStdout);
    SetLogError(ToStderr);
}

// Goes straight to the engine's log, whatever sinks are set.
void LogPutValueNull() { engine::Debug::LogError("PutValue is null"); }

}  // namespace SimpleNetCore
