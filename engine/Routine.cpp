#include "engine/Routine.h"

#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace engine {
namespace {

// ---- free lists (main thread only)

// Blocks of one size, kept for reuse up to a bound.
class FreeList {
public:
    explicit FreeList(std::size_t size) : m_size(size) {}
    FreeList(const FreeList&) = delete;
    FreeList& operator=(const FreeList&) = delete;
    ~FreeList() {
        while (m_head) {
            Node* n = m_head;
            m_head = n->next;
            ::operator delete(n);
        }
    }
    void* Take() {
        if (!m_head) return ::operator new(m_size);
        Node* n = m_head;
        m_head = n->next;
        --m_count;
        return n;
    }
    void Give(void* p) noexcept {
        if (m_count >= c_keep) {
            ::operator delete(p);
            return;
        }
        Node* n = static_cast<Node*>(p);
        n->next = m_head;
        m_head = n;
        ++m_count;
    }

private:
    static constexpr std::size_t c_keep = 1 << 17;
    struct Node {
        Node* next;
    };
    std::size_t m_size;
    Node* m_head = nullptr;
    std::size_t m_count = 0;
};

// Frames by 64-byte class; larger ones go to the general allocator.
constexpr std::size_t c_frameStep = 64;
constexpr std::size_t c_frameClasses = 16;

FreeList& frameList(std::size_t cls) {
    static FreeList* lists = [] {
        auto* l = static_cast<FreeList*>(::operator new(sizeof(FreeList) * c_frameClasses));
        for (std::size_t i = 0; i < c_frameClasses; ++i) new (&l[i]) FreeList((i + 1) * c_frameStep);
        return l;  // kept for the process: frames may be freed during static destruction
    }();
    return lists[cls];
}

// The allocator of routine states: one block holds the state and its count.
template <class T>
struct StateAllocator {
    using value_type = T;
    StateAllocator() = default;
    template <class U>
    StateAllocator(const StateAllocator<U>&) {}
    static FreeList& list() {
        static FreeList* l = new FreeList(sizeof(T));  // kept for the process, as above
        return *l;
    }
    T* allocate(std::size_t n) {
        if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(list().Take());
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n != 1) {
            ::operator delete(p);
            return;
        }
        list().Give(p);
    }
    template <class U>
    bool operator==(const StateAllocator<U>&) const { return true; }
};

// ---- the routine list

std::vector<std::shared_ptr<RoutineState>>& routines() {
    static std::vector<std::shared_ptr<RoutineState>> r;
    return r;
}

// Resume walks in progress, and what Clear took from the list during one:
// kept until the walks end, since they still look at those states.
int s_walking = 0;
std::vector<std::shared_ptr<RoutineState>>& cleared() {
    static std::vector<std::shared_ptr<RoutineState>> c;
    return c;
}

void finish(RoutineState& s) {
    if (s.handle) s.handle.destroy();
    s.handle = nullptr;
    s.done = true;
}

void clearWait(RoutineWait& w) {
    w.kind = WaitKind::None;
    if (w.condition) w.condition = nullptr;
    if (w.operation) w.operation.reset();
    if (w.other) w.other.reset();
}

void step(RoutineState& s) {
    if (s.done || !s.handle) return;
    s.running = true;
    clearWait(s.handle.promise().wait);
    s.handle.resume();
    s.running = false;
    if (s.done) return;  // cannot happen; kept for safety
    if (s.handle.done()) {
        std::exception_ptr error = std::move(s.handle.promise().error);
        finish(s);
        if (error) Debug::LogException(error);
    } else if (s.stopRequested) {
        finish(s);
    }
}

bool ready(const RoutineWait& w) {
    const int f = Time::frameCount;
    switch (w.kind) {
        case WaitKind::None: return true;
        case WaitKind::NextFrame: return f > w.frame;
        case WaitKind::EndOfFrame: return false;
        case WaitKind::Seconds: return f > w.frame && Time::time >= w.until;
        case WaitKind::RealSeconds: return f > w.frame && Time::unscaledTime >= w.until;
        case WaitKind::Until: return f > w.frame && (!w.condition || w.condition());
        case WaitKind::Async: return f > w.frame && (!w.operation || w.operation->isDone());
        case WaitKind::Routine: return !w.other || w.other->done;
    }
    return true;
}

void compact() {
    auto& r = routines();
    std::erase_if(r, [](const std::shared_ptr<RoutineState>& s) { return s->done; });
}

void setWait(RoutineWait& w, WaitKind kind, float until = 0) {
    w.kind = kind;
    w.frame = Time::frameCount;
    w.until = until;
}

void endWalk() {
    if (--s_walking > 0) return;
    cleared().clear();
    compact();
}

// Resumes, in list order, each routine that `due` picks; routines started
// meanwhile are reached in the same walk, as before.
template <class Due>
void resumeWhere(Due due) {
    ++s_walking;
    auto& r = routines();
    for (size_t i = 0; i < r.size(); ++i) {
        RoutineState* s = r[i].get();  // held by the list (or by cleared()) for the walk
        if (s->done || s->running) continue;
        if (due(s->handle.promise().wait)) step(*s);
    }
    endWalk();
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t cls = (size + c_frameStep - 1) / c_frameStep;
    if (cls == 0 || cls > c_frameClasses) return ::operator new(size);
    return frameList(cls - 1).Take();
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const std::size_t cls = (size + c_frameStep - 1) / c_frameStep;
    if (cls == 0 || cls > c_frameClasses) {
        ::operator delete(p);
        return;
    }
    frameList(cls - 1).Give(p);
}

bool Coroutine::IsDone() const { return !m_state || m_state->done; }

using Awaiter = Routine::promise_type::Awaiter;

Awaiter Routine::promise_type::await_transform(NextFrame) {
    setWait(wait, WaitKind::NextFrame);
    return {};
}
Awaiter Routine::promise_type::await_transform(EndOfFrame) {
    setWait(wait, WaitKind::EndOfFrame);
    return {};
}
Awaiter Routine::promise_type::await_transform(WaitForSeconds w) {
    setWait(wait, WaitKind::Seconds, Time::time + w.seconds);
    return {};
}
Awaiter Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    setWait(wait, WaitKind::RealSeconds, Time::unscaledTime + w.seconds);
    return {};
}
Awaiter Routine::promise_type::await_transform(WaitUntil w) {
    setWait(wait, WaitKind::Until);
    wait.condition = std::move(w.condition);
    return {};
}
Awaiter Routine::promise_type::await_transform(std::shared_ptr<AsyncOperation> op) {
    setWait(wait, WaitKind::Async);
    wait.operation = std::move(op);
    return {};
}
Awaiter Routine::promise_type::await_transform(Coroutine c) {
    if (c.IsDone()) return {true};
    setWait(wait, WaitKind::Routine);
    wait.other = c.state();
    return {};
}
Awaiter Routine::promise_type::await_transform(Routine r) {
    Coroutine c = RoutineScheduler::Start(state ? state->host : nullptr, std::move(r));
    return await_transform(std::move(c));
}

Coroutine RoutineScheduler::Start(Behaviour* host, Routine routine) {
    auto s = std::allocate_shared<RoutineState>(StateAllocator<RoutineState>());
    s->handle = routine.Release();
    s->host = host;
    if (!s->handle) {
        s->done = true;
        return Coroutine(std::move(s));
    }
    s->handle.promise().state = s.get();
    routines().push_back(s);
    step(*s);
    return Coroutine(std::move(s));
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->done) return;
    if (s->running)
        s->stopRequested = true;
    else
        finish(*s);
}

void RoutineScheduler::StopAll(Behaviour* host) {
    ++s_walking;  // a frame's destructors may start or clear routines
    auto& r = routines();
    for (size_t i = 0; i < r.size(); ++i) {
        RoutineState* s = r[i].get();
        if (s->host != host || s->done) continue;
        if (s->running)
            s->stopRequested = true;
        else
            finish(*s);
    }
    endWalk();
}

void RoutineScheduler::ResumeFrame() {
    resumeWhere([](const RoutineWait& w) { return ready(w); });
}

void RoutineScheduler::ResumeEndOfFrame() {
    resumeWhere([](const RoutineWait& w) { return w.kind == WaitKind::EndOfFrame; });
}

void RoutineScheduler::Clear() {
    auto all = std::move(routines());
    routines().clear();
    for (auto& s : all) Stop(s);
    if (s_walking > 0) cleared().insert(cleared().end(), all.begin(), all.end());
}

size_t RoutineScheduler::RunningCount() {
    size_t n = 0;
    for (const auto& s : routines())
        if (!s->done) ++n;
    return n;
}

}  // namespace engine
