#pragma once
// Resumable per-frame routines (C++20 coroutines) hosted on a behaviour.
//
//   engine::Routine Blink(Light* l) {
//       for (;;) { l->Toggle(); co_await engine::WaitForSeconds{0.5f}; }
//   }
//   behaviour->StartCoroutine(Blink(light));
//
// The first step runs inside StartCoroutine. A routine waits for the next
// frame, the end of the frame, seconds of scaled or real time, a condition, an
// asynchronous operation or another routine. It can be stopped, dies with its
// host, and an uncaught exception is logged. Main thread only.

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

namespace engine {

class Behaviour;
struct RoutineState;

struct NextFrame {};
struct EndOfFrame {};
struct WaitForSeconds { float seconds; };
struct WaitForSecondsRealtime { float seconds; };
struct WaitUntil { std::function<bool()> condition; };

// Something that completes later (a web request, a resource load). Polled by
// the frame loop on the main thread.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

// An operation that the owner completes by hand.
class ManualAsyncOperation : public AsyncOperation {
public:
    bool isDone() const override { return m_done; }
    float progress() const override { return m_done ? 1.0f : m_progress; }
    void SetProgress(float p) { m_progress = p; }
    void Complete() { m_done = true; }

private:
    bool m_done = false;
    float m_progress = 0;
};

// Handle of a started routine; holds its state (a count of its own, main
// thread only).
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(RoutineState* s);
    Coroutine(const Coroutine& o) : Coroutine(o.m_state) {}
    Coroutine(Coroutine&& o) noexcept : m_state(std::exchange(o.m_state, nullptr)) {}
    Coroutine& operator=(const Coroutine& o) {
        Coroutine keep(o);
        std::swap(m_state, keep.m_state);
        return *this;
    }
    Coroutine& operator=(Coroutine&& o) noexcept {
        Coroutine keep(std::move(o));
        std::swap(m_state, keep.m_state);
        return *this;
    }
    ~Coroutine();
    bool IsDone() const;
    bool IsValid() const { return m_state != nullptr; }
    RoutineState* state() const { return m_state; }

private:
    RoutineState* m_state = nullptr;
};

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Until, Async, Routine };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    int frame = 0;      // frame in which the wait began
    float until = 0;    // for seconds waits
    // What an Until, Async or Routine wait waits on; one at a time, and the
    // condition boxed, so the frame stays small.
    std::variant<std::monostate, std::unique_ptr<std::function<bool()>>, std::shared_ptr<AsyncOperation>, Coroutine>
        target;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        RoutineState* state = nullptr;

        // Frames come from free lists kept by size: starting a routine
        // costs no call to the general allocator once the lists are warm.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Awaiter {
            bool ready = false;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(EndOfFrame);
        Awaiter await_transform(WaitForSeconds w);
        Awaiter await_transform(WaitForSecondsRealtime w);
        Awaiter await_transform(WaitUntil w);
        Awaiter await_transform(std::shared_ptr<AsyncOperation> op);
        template <class Op, class = std::enable_if_t<std::is_base_of_v<AsyncOperation, Op>>>
        Awaiter await_transform(std::shared_ptr<Op> op) {
            return await_transform(std::static_pointer_cast<AsyncOperation>(std::move(op)));
        }
        Awaiter await_transform(Coroutine c);
        // Starts the routine on the same host and waits for it.
        Awaiter await_transform(Routine r);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = o.m_handle;
            o.m_handle = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }
    // Gives up ownership of the coroutine frame.
    Handle Release() {
        Handle h = m_handle;
        m_handle = nullptr;
        return h;
    }

private:
    Handle m_handle;
};

struct RoutineState {
    Routine::Handle handle;
    Behaviour* host = nullptr;   // identity only
    bool done = false;
    bool running = false;
    bool stopRequested = false;
    // The scheduler's own hold, beside the handles' count: a state is freed
    // once it is neither listed nor handled.
    bool listed = false;
    unsigned handles = 0;
};

// The scheduler behind StartCoroutine. Main thread only.
class RoutineScheduler {
public:
    static Coroutine Start(Behaviour* host, Routine routine);
    static void Stop(RoutineState* state);
    static void StopAll(Behaviour* host);
    // Resumes every routine whose wait is over (all but end-of-frame waits).
    static void ResumeFrame();
    static void ResumeEndOfFrame();
    static void Clear();
    static size_t RunningCount();
};

}  // namespace engine
