/*
 * Turns every log call into one message and hands it to the sink, then to the threaded listeners,
 * then to the main-thread listeners. A message from another thread is queued for the last group
 * instead, and waits there until DrainMainThreadQueue runs. All of this shares one state object
 * whose mutex is held only to copy or change it, not while a sink or listener runs. Exceptions are
 * first flattened to text, nested causes included.
 */
#include "engine/Log.h"

#include <atomic>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

#include "engine/GuardedCall.h"

namespace engine {
namespace {

struct Pending {
    std::string condition;
    LogType type;
};

struct LogState {
    std::atomic<bool> enabled{true};
    std::mutex mutex;  // guards everything below
    Debug::LogCallback mainListeners;
    Debug::LogCallback threadedListeners;
    Debug::Sink sink = [](LogType t, const std::string& m) {
        std::cerr << "[" << LogTypeName(t) << "] " << m << '\n';
    };
    std::deque<Pending> offMain;
    // Starts as whichever thread first touches the log, because state() builds this object on
    // first use. SetMainThread should therefore run early on the real main thread.
    std::thread::id mainThread = std::this_thread::get_id();
};

// A function-local static is built on first use and its construction is thread-safe, so logging
// also works from static initialisers in other source files.
LogState& state() {
    static LogState s;
    return s;
}

void emit(LogType type, std::string message) {
    LogState& s = state();
    // Tested before taking the lock, so a switched-off log costs one atomic load.
    if (!s.enabled.load()) return;
    Debug::LogCallback threaded, mainCb;
    Debug::Sink sink;
    bool onMain;
    {
        // Copies are taken under the lock and called after it is released. The mutex is not
        // recursive, so a listener that logs or adds a listener would deadlock if it were still
        // held. A message is queued only if a main-thread listener exists at this moment;
        // otherwise it is not kept for later ones.
        std::lock_guard<std::mutex> lock(s.mutex);
        threaded = s.threadedListeners;
        sink = s.sink;
        onMain = std::this_thread::get_id() == s.mainThread;
        if (onMain)
            mainCb = s.mainListeners;
        else if (!s.mainListeners.IsEmpty())
            s.offMain.push_back(Pending{message, type});
    }
    if (sink) sink(type, message);
    // A throwing listener must not break the caller's log line.
    for (const auto& d : threaded.GetInvocationList()) {
        CaughtBy([&] { d.Invoke(message, std::string(), type); });
    }
    if (onMain) {
        for (const auto& d : mainCb.GetInvocationList()) {
            CaughtBy([&] { d.Invoke(message, std::string(), type); });
        }
    }
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

std::string ExceptionFullText(const std::exception& e) {
    std::string text = e.what();
    // An exception thrown with std::throw_with_nested also derives from std::nested_exception,
    // which this cast detects. The recursion adds one line per cause: "load failed" caused by "no
    // file" gives "load failed\nno file".
    if (const auto* nested = dynamic_cast<const std::nested_exception*>(&e); nested && nested->nested_ptr())
        text += "\n" + ExceptionFullText(nested->nested_ptr());
    return text;
}

namespace {

// The text `of` gives a std::exception; "unknown exception" for anything else.
template <class Of>
std::string TextOf(std::exception_ptr e, Of of) {
    if (!e) return std::string();
    std::string text = "unknown exception";
    // What is not a std::exception passes the typed catch and stops here.
    CaughtBy([&] {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            text = of(ex);
        }
    });
    return text;
}

}  // namespace

std::string ExceptionFullText(std::exception_ptr e) {
    return TextOf(e, [](const std::exception& ex) { return ExceptionFullText(ex); });
}

std::string ExceptionMessage(std::exception_ptr e) {
    return TextOf(e, [](const std::exception& ex) { return std::string(ex.what()); });
}

void Debug::Log(std::string_view m) { emit(LogType::Log, std::string(m)); }
void Debug::LogWarning(std::string_view m) { emit(LogType::Warning, std::string(m)); }
void Debug::LogError(std::string_view m) { emit(LogType::Error, std::string(m)); }
void Debug::LogException(const std::exception& e) { emit(LogType::Exception, ExceptionFullText(e)); }
void Debug::LogException(std::exception_ptr e) { emit(LogType::Exception, ExceptionFullText(e)); }
void Debug::LogFormat(LogType type, std::string_view m) { emit(type, std::string(m)); }

void Debug::SetLogEnabled(bool on) { state().enabled.store(on); }
bool Debug::LogEnabled() { return state().enabled.load(); }

void Debug::AddMainThreadListener(const LogCallback& cb) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().mainListeners.Add(cb);
}
void Debug::RemoveMainThreadListener(const LogCallback& cb) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().mainListeners.Remove(cb);
}
void Debug::AddThreadedListener(const LogCallback& cb) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().threadedListeners.Add(cb);
}
void Debug::RemoveThreadedListener(const LogCallback& cb) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().threadedListeners.Remove(cb);
}

void Debug::SetSink(Sink sink) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sink = std::move(sink);
}

void Debug::SetMainThread() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().mainThread = std::this_thread::get_id();
}

bool Debug::IsMainThread() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return std::this_thread::get_id() == state().mainThread;
}

// Swapping the queue out keeps the lock short and bounds the work: messages queued by other
// threads during delivery wait for the next call. Listeners are those registered now, not when the
// message was logged. The logger switch is not consulted, so messages queued before it went off
// still arrive.
void Debug::DrainMainThreadQueue() {
    std::deque<Pending> pending;
    LogCallback cb;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        pending.swap(state().offMain);
        cb = state().mainListeners;
    }
    for (const auto& p : pending)
        for (const auto& d : cb.GetInvocationList()) {
            CaughtBy([&] { d.Invoke(p.condition, std::string(), p.type); });
        }
}

}  // namespace engine
