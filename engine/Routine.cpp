#include "engine/Routine.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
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

// A block is a header, then the coroutine frame. The header has room for
// the routine's state, so a started routine's state and frame are one block
// (read together by the frame walk), freed once both are gone: the state
// outlives the frame while handles hold it. A state without a frame has a
// block of a header alone.
struct BlockHeader {
    alignas(RoutineState) unsigned char state[sizeof(RoutineState)];
    std::uint32_t magic;    // marks a header in front of a frame
    std::uint16_t cls;      // size class + 1; 0 for the general allocator
    bool frameAlive;
    bool stateAlive;
};
constexpr std::size_t c_headerSize =
    (sizeof(BlockHeader) + __STDCPP_DEFAULT_NEW_ALIGNMENT__ - 1) / __STDCPP_DEFAULT_NEW_ALIGNMENT__ *
    __STDCPP_DEFAULT_NEW_ALIGNMENT__;
constexpr std::uint32_t c_frameMagic = 0x52544e45;
static_assert(std::is_standard_layout_v<BlockHeader> && offsetof(BlockHeader, state) == 0, "a state opens its block");

// Blocks by 16-byte class; larger ones go to the general allocator.
constexpr std::size_t c_blockStep = 16;
constexpr std::size_t c_blockClasses = 64;

// Made on first use and kept for the process: frames may be freed during
// static destruction. Main thread only, so a plain pointer does.
FreeList* s_blockLists = nullptr;

[[gnu::noinline]] void makeLists() {
    auto* l = static_cast<FreeList*>(::operator new(sizeof(FreeList) * c_blockClasses));
    for (std::size_t i = 0; i < c_blockClasses; ++i) new (&l[i]) FreeList((i + 1) * c_blockStep);
    s_blockLists = l;
}

BlockHeader* takeBlock(std::size_t size) {
    // size > 0: a block has its header at least.
    std::size_t cls = (size + c_blockStep - 1) / c_blockStep;
    void* p;
    if (cls > c_blockClasses) {
        cls = 0;
        p = ::operator new(size);
    } else {
        if (!s_blockLists) [[unlikely]] makeLists();
        p = s_blockLists[cls - 1].Take();
    }
    auto* h = static_cast<BlockHeader*>(p);
    h->magic = 0;
    h->cls = static_cast<std::uint16_t>(cls);
    h->frameAlive = false;
    h->stateAlive = false;
    return h;
}

void giveBlock(BlockHeader* h) {
    if (h->cls == 0)
        ::operator delete(h);
    else
        s_blockLists[h->cls - 1].Give(h);
}

BlockHeader* headerOf(RoutineState* s) { return reinterpret_cast<BlockHeader*>(s); }

// The state of a new routine: in front of its frame when the frame came with
// a header, else in a block of its own.
RoutineState* makeState(Routine::Handle handle) {
    BlockHeader* h = nullptr;
    if (handle) {
        auto* candidate = reinterpret_cast<BlockHeader*>(static_cast<unsigned char*>(handle.address()) - c_headerSize);
        if (candidate->magic == c_frameMagic && candidate->frameAlive && !candidate->stateAlive) h = candidate;
    }
    if (!h) h = takeBlock(c_headerSize);
    h->stateAlive = true;
    return new (h->state) RoutineState();
}

void destroyState(RoutineState* s) {
    BlockHeader* h = headerOf(s);
    s->~RoutineState();
    h->stateAlive = false;
    if (!h->frameAlive) giveBlock(h);
}

// Takes a state off the list's hold.
void unlist(RoutineState* s) {
    s->listed = false;
    if (s->handles == 0) destroyState(s);
}

// ---- the routine list

// Listed states in start order. The slot of a routine that ended during a
// walk holds the placeholder until the walk ends.
std::vector<RoutineState*>& routines() {
    static std::vector<RoutineState*> r;
    return r;
}

RoutineState s_ended{nullptr, nullptr, true, false, false, false, 0};

// Walks in progress. Clear changes the generation, and what it takes during
// a walk waits in cleared() until the walks end: a walk still looks at the
// state it is resuming.
int s_walking = 0;
unsigned s_generation = 0;
bool s_hasEnded = false;  // the list holds placeholders

std::vector<RoutineState*>& cleared() {
    static std::vector<RoutineState*> c;
    return c;
}

void finish(RoutineState& s) {
    if (s.handle) s.handle.destroy();
    s.handle = nullptr;
    s.done = true;
}

void clearWait(RoutineWait& w) {
    w.kind = WaitKind::None;
    if (w.target.index() != 0) w.target = std::monostate{};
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
    if (w.kind == WaitKind::NextFrame) [[likely]]
        return f > w.frame;  // the usual wait, ahead of the dispatch below
    switch (w.kind) {
        case WaitKind::None: return true;
        case WaitKind::NextFrame: return f > w.frame;
        case WaitKind::EndOfFrame: return false;
        case WaitKind::Seconds: return f > w.frame && Time::time >= w.until;
        case WaitKind::RealSeconds: return f > w.frame && Time::unscaledTime >= w.until;
        case WaitKind::Until: {
            const auto* c = std::get_if<std::unique_ptr<std::function<bool()>>>(&w.target);
            return f > w.frame && (!c || !*c || !**c || (**c)());
        }
        case WaitKind::Async: {
            const auto* op = std::get_if<std::shared_ptr<AsyncOperation>>(&w.target);
            return f > w.frame && (!op || !*op || (*op)->isDone());
        }
        case WaitKind::Routine: {
            const auto* other = std::get_if<Coroutine>(&w.target);
            return !other || other->IsDone();
        }
    }
    return true;
}

void setWait(RoutineWait& w, WaitKind kind, float until = 0) {
    w.kind = kind;
    w.frame = Time::frameCount;
    w.until = until;
}

void endWalk() {
    if (--s_walking > 0) return;
    auto& c = cleared();
    for (size_t i = 0; i < c.size(); ++i) unlist(c[i]);
    c.clear();
    if (s_hasEnded) {
        s_hasEnded = false;
        std::erase(routines(), &s_ended);
    }
}

// Resumes, in list order, each routine that `due` picks; routines started
// meanwhile are reached in the same walk. Ended routines leave the list.
template <class Due>
void resumeWhere(Due due) {
    ++s_walking;
    const unsigned generation = s_generation;
    auto& r = routines();
    for (size_t i = 0; i < r.size(); ++i) {
        RoutineState* s = r[i];
        if (s == &s_ended || s->running) continue;
        if (!s->done && due(s->handle.promise().wait)) {
            step(*s);
            if (s_generation != generation) break;  // cleared meanwhile: `s` waits in cleared()
        }
        if (s->done) {
            r[i] = &s_ended;
            s_hasEnded = true;
            unlist(s);
        }
    }
    endWalk();
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    BlockHeader* h = takeBlock(c_headerSize + size);
    h->magic = c_frameMagic;
    h->frameAlive = true;
    return reinterpret_cast<unsigned char*>(h) + c_headerSize;
}

void Routine::promise_type::operator delete(void* p, std::size_t) noexcept {
    auto* h = reinterpret_cast<BlockHeader*>(static_cast<unsigned char*>(p) - c_headerSize);
    h->frameAlive = false;
    if (!h->stateAlive) giveBlock(h);
}

Coroutine::Coroutine(RoutineState* s) : m_state(s) {
    if (m_state) ++m_state->handles;
}

// The last handle frees a state the scheduler no longer lists.
Coroutine::~Coroutine() {
    if (m_state && --m_state->handles == 0 && !m_state->listed) destroyState(m_state);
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
    wait.target = std::make_unique<std::function<bool()>>(std::move(w.condition));
    return {};
}
Awaiter Routine::promise_type::await_transform(std::shared_ptr<AsyncOperation> op) {
    setWait(wait, WaitKind::Async);
    wait.target = std::move(op);
    return {};
}
Awaiter Routine::promise_type::await_transform(Coroutine c) {
    if (c.IsDone()) return {true};
    setWait(wait, WaitKind::Routine);
    wait.target = std::move(c);
    return {};
}
Awaiter Routine::promise_type::await_transform(Routine r) {
    Coroutine c = RoutineScheduler::Start(state ? state->host : nullptr, std::move(r));
    return await_transform(std::move(c));
}

Coroutine RoutineScheduler::Start(Behaviour* host, Routine routine) {
    Routine::Handle handle = routine.Release();
    RoutineState* raw = makeState(handle);
    Coroutine c(raw);
    raw->handle = handle;
    raw->host = host;
    if (!raw->handle) {
        raw->done = true;
        return c;
    }
    raw->handle.promise().state = raw;
    raw->listed = true;
    routines().push_back(raw);
    step(*raw);
    return c;
}

void RoutineScheduler::Stop(RoutineState* s) {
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
        RoutineState* s = r[i];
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
    ++s_generation;
    std::vector<RoutineState*> all;
    all.swap(routines());
    s_hasEnded = false;
    for (RoutineState* s : all) {
        if (s == &s_ended) continue;
        if (!s->done) {
            if (s->running)
                s->stopRequested = true;
            else
                finish(*s);
        }
        if (s_walking > 0)
            cleared().push_back(s);
        else
            unlist(s);
    }
}

size_t RoutineScheduler::RunningCount() {
    size_t n = 0;
    for (const RoutineState* s : routines())
        if (!s->done) ++n;
    return n;
}

}  // namespace engine
