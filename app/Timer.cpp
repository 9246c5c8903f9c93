#include "app/Timer.h"

#include <sstream>
#include <stdexcept>

#include "app/ApplicationManager.h"
#include "app/GuardedCall.h"
#include "engine/Log.h"
#include "engine/Time.h"

WalkList<TimerHandle> Timer::m_timers;

// ---- TimerEvent ----

namespace {
size_t nextHashCode() {
    static size_t s_next = 0;
    return ++s_next;
}
}  // namespace

TimerEvent::TimerEvent() : m_hashCode(nextHashCode()) {}

void TimerEvent::Update() {
    m_currentTimer += m_isIgnoreTimeScale ? engine::Time::unscaledDeltaTime : engine::Time::deltaTime;
    if (m_currentTimer >= m_timerSpace) m_isDone = true;
}

void TimerEvent::CompleteTimer() {
    CallBackTimer();
    if (m_repeatCount >= 1) ++m_currentRepeat;
    if (m_currentRepeat != m_repeatCount) {
        // The next wait starts from zero; time beyond the wait is dropped.
        m_isDone = false;
        m_currentTimer = 0;
    }
}

void TimerEvent::CallBackTimer() {
    if (m_callBack.IsEmpty()) return;
    // Invoke walks its own snapshot, so the callback may replace m_callBack.
    GuardedCall([&] { m_callBack.Invoke(m_objs); });
}

void TimerEvent::ResetTimer() {
    m_currentTimer = 0;
    m_currentRepeat = 0;
}

void TimerEvent::OnInit() {}

void TimerEvent::OnPop() {
    m_timerName.clear();
    m_repeatCount = 0;
    m_currentRepeat = 0;
    m_isIgnoreTimeScale = false;
    m_callBack.Clear();
    m_objs.clear();
    m_timerSpace = 0;
    m_currentTimer = 0;
    m_isDone = false;
    m_isStop = false;
}

void TimerEvent::OnPush() { m_isStop = true; }

std::string TimerEvent::ToString() const {
    std::ostringstream out;
    out << "TimerEvent#" << m_hashCode << " name:\"" << m_timerName << "\" space:" << m_timerSpace
        << " count:" << m_repeatCount;
    return out.str();
}

// ---- Timer ----

namespace {

std::string describe(const TimerHandle& timer) { return timer ? timer->ToString() : "null"; }

// Timers and their counts come from chunks carved in order, so the walk over
// timers made one after another reads memory in order too. Freed blocks are
// reused first. Main thread only; chunks are kept for the process.
template <class T>
struct TimerBlockAllocator {
    using value_type = T;
    TimerBlockAllocator() = default;
    template <class U>
    TimerBlockAllocator(const TimerBlockAllocator<U>&) {}

    struct Pool {
        union Block {
            Block* next;
            alignas(T) unsigned char bytes[sizeof(T)];
        };
        static constexpr size_t c_chunk = 256;
        Block* free = nullptr;
        Block* chunk = nullptr;
        size_t used = c_chunk;
    };
    static Pool& pool() {
        static Pool* p = new Pool();
        return *p;
    }
    T* allocate(size_t n) {
        if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
        Pool& p = pool();
        if (p.free) {
            auto* b = p.free;
            p.free = b->next;
            return reinterpret_cast<T*>(b);
        }
        if (p.used == Pool::c_chunk) {
            p.chunk = static_cast<typename Pool::Block*>(::operator new(sizeof(typename Pool::Block) * Pool::c_chunk));
            p.used = 0;
        }
        return reinterpret_cast<T*>(&p.chunk[p.used++]);
    }
    void deallocate(T* ptr, size_t n) noexcept {
        if (n != 1) {
            ::operator delete(ptr);
            return;
        }
        auto* b = reinterpret_cast<typename Pool::Block*>(ptr);
        b->next = pool().free;
        pool().free = b;
    }
    template <class U>
    bool operator==(const TimerBlockAllocator<U>&) const { return true; }
};

// The live timers of that name, in creation order, as they stand now: later
// changes (callbacks adding timers of the same name) do not extend the work.
std::vector<TimerHandle> named(const std::string& timerName) {
    std::vector<TimerHandle> out;
    for (const auto& t : Timer::m_timers)
        if (t->m_timerName == timerName) out.push_back(t);
    return out;
}

}  // namespace

void Timer::Init() {
    // Once only, even when called again.
    ApplicationManager::s_OnApplicationUpdate.Remove(&Timer::Update);
    ApplicationManager::s_OnApplicationUpdate.Add(&Timer::Update);
}

void Timer::Update() {
    m_timers.Walk(
        [](const TimerHandle& timer) {
            timer->Update();
            return timer->m_isDone;
        },
        [](const TimerHandle& timer) {
            timer->CompleteTimer();
            return timer->m_isDone;  // done: removed once the callback is over
        });
}

TimerHandle Timer::AddTimer(float spaceTime, bool isIgnoreTimeScale, int callBackCount,
                            const std::optional<std::string>& timerName, const TimerCallBack& callBack,
                            const ObjectArray& objs) {
    auto timer = std::allocate_shared<TimerEvent>(TimerBlockAllocator<TimerEvent>());
    timer->m_timerName = timerName ? *timerName : std::to_string(timer->GetHashCode());
    timer->m_repeatCount = callBackCount;
    timer->m_isIgnoreTimeScale = isIgnoreTimeScale;
    timer->m_callBack = callBack;
    timer->m_objs = objs;
    timer->m_timerSpace = spaceTime;
    m_timers.Append(timer);
    return timer;
}

TimerHandle Timer::DelayCallBack(float delayTime, const TimerCallBack& callBack, const ObjectArray& objs) {
    return AddTimer(delayTime, false, 0, std::nullopt, callBack, objs);
}

TimerHandle Timer::DelayCallBack(float delayTime, bool isIgnoreTimeScale, const TimerCallBack& callBack,
                                 const ObjectArray& objs) {
    return AddTimer(delayTime, isIgnoreTimeScale, 0, std::nullopt, callBack, objs);
}

TimerHandle Timer::CallBackOfIntervalTimer(float spaceTime, const TimerCallBack& callBack, const ObjectArray& objs) {
    return AddTimer(spaceTime, false, -1, std::nullopt, callBack, objs);
}

TimerHandle Timer::CallBackOfIntervalTimer(float spaceTime, bool isIgnoreTimeScale, const TimerCallBack& callBack,
                                           const ObjectArray& objs) {
    return AddTimer(spaceTime, isIgnoreTimeScale, -1, std::nullopt, callBack, objs);
}

TimerHandle Timer::CallBackOfIntervalTimer(float spaceTime, bool isIgnoreTimeScale, const std::string& timerName,
                                           const TimerCallBack& callBack, const ObjectArray& objs) {
    return AddTimer(spaceTime, isIgnoreTimeScale, -1, timerName, callBack, objs);
}

TimerHandle Timer::CallBackOfIntervalTimer(float spaceTime, int callBackCount, const TimerCallBack& callBack,
                                           const ObjectArray& objs) {
    return AddTimer(spaceTime, false, callBackCount, std::nullopt, callBack, objs);
}

TimerHandle Timer::CallBackOfIntervalTimer(float spaceTime, bool isIgnoreTimeScale, int callBackCount,
                                           const TimerCallBack& callBack, const ObjectArray& objs) {
    return AddTimer(spaceTime, isIgnoreTimeScale, callBackCount, std::nullopt, callBack, objs);
}

TimerHandle Timer::CallBackOfIntervalTimer(float spaceTime, bool isIgnoreTimeScale, int callBackCount,
                                           const std::string& timerName, const TimerCallBack& callBack,
                                           const ObjectArray& objs) {
    return AddTimer(spaceTime, isIgnoreTimeScale, callBackCount, timerName, callBack, objs);
}

bool Timer::GetIsExistTimer(const std::string& timerName) {
    for (const auto& t : m_timers)
        if (t->m_timerName == timerName) return true;
    return false;
}

TimerHandle Timer::GetTimer(const std::string& timerName) {
    for (const auto& t : m_timers)
        if (t->m_timerName == timerName) return t;
    throw std::runtime_error("Get Timer  Exception not find ->" + timerName + "<-");
}

void Timer::DestroyTimer(const TimerHandle& timer, bool isCallBack) {
    TimerHandle keep = timer;  // `timer` may refer into the list the callback changes
    if (!keep || !m_timers.Contains(keep)) {
        engine::Debug::LogError("Timer DestroyTimer error: dont exist timer " + describe(keep));
        return;
    }
    if (isCallBack) keep->CallBackTimer();
    m_timers.Remove(keep);
}

void Timer::DestroyTimer(const std::string& timerName, bool isCallBack) {
    for (const auto& t : named(timerName))
        if (m_timers.Contains(t)) DestroyTimer(t, isCallBack);
}

void Timer::DestroyAllTimer(bool isCallBack) {
    if (isCallBack) {
        std::vector<TimerHandle> all(m_timers.begin(), m_timers.end());
        for (const auto& t : all)
            if (m_timers.Contains(t)) t->CallBackTimer();
    }
    m_timers.Clear();
}

void Timer::ResetTimer(const TimerHandle& timer) {
    if (!timer || !m_timers.Contains(timer)) {
        engine::Debug::LogError("Timer ResetTimer error: dont exist timer " + describe(timer));
        return;
    }
    timer->ResetTimer();
}

void Timer::ResetTimer(const std::string& timerName) {
    for (const auto& t : named(timerName)) t->ResetTimer();
}
