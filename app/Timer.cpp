#include "app/Timer.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "app/ApplicationManager.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/Time.h"

WalkList<TimerHandle> Timer::m_timers;
WalkList<TimerSlot*> Timer::s_slots;
int Timer::s_walkDepth = 0;
std::vector<TimerHandle> Timer::s_leftDuringWalk;

namespace {
// Lets go of the timers still listed when the program ends (each listed
// timer holds itself).
struct ReleaseListedAtExit {
    ~ReleaseListedAtExit() { Timer::DestroyAllTimer(); }
} s_releaseListedAtExit;
}  // namespace

// ---- TimerEvent

namespace {
size_t nextHashCode() {
    static size_t s_next = 0;
    return ++s_next;
}

// The frame store: entries and their firing records in chunks that never
// move, freed entries reused first. Kept for the process (timer objects may
// outlive every static).
struct SlotStore {
    // Chunks grow to long runs, which a walk over many timers reads faster.
    static constexpr size_t c_firstChunk = 256, c_lastChunk = 16384;
    std::vector<std::unique_ptr<TimerSlot[]>> slotChunks;
    std::vector<std::unique_ptr<TimerFire[]>> fireChunks;
    std::vector<TimerSlot*> free;
    size_t chunk = 0;
    size_t used = 0;

    TimerSlot* Take(TimerEvent* owner) {
        TimerSlot* slot;
        if (!free.empty()) {
            slot = free.back();
            free.pop_back();
        } else {
            if (used == chunk) {
                chunk = chunk == 0 ? c_firstChunk : std::min(chunk * 2, c_lastChunk);
                slotChunks.push_back(std::make_unique<TimerSlot[]>(chunk));
                fireChunks.push_back(std::make_unique<TimerFire[]>(chunk));
                used = 0;
            }
            slot = &slotChunks.back()[used];
            slot->fire = &fireChunks.back()[used];
            ++used;
        }
        TimerFire* fire = slot->fire;
        *slot = TimerSlot();
        slot->fire = fire;
        fire->event = owner;
        return slot;
    }
    void Give(TimerSlot* slot) {
        TimerFire& fire = *slot->fire;
        fire.callBack.Clear();
        fire.repeatCount = fire.currentRepeat = 0;
        fire.event = nullptr;
        free.push_back(slot);
    }
};

SlotStore& Slots() {
    static SlotStore* store = new SlotStore();
    return *store;
}

// The steps of a timer, shared by its own methods and the frame walk; always
// inlined, as the walk runs them for every timer of every frame.

// A frame's advance of one timer; true once its wait is over.
[[gnu::always_inline]] inline bool Advance(TimerSlot& slot) {
    slot.current += slot.ignoreTimeScale ? engine::Time::unscaledDeltaTime : engine::Time::deltaTime;
    if (slot.current >= slot.space) slot.done = true;
    return slot.done;
}

// Invoke calls a copy of the callback, so the callback may replace it.
[[gnu::always_inline]] inline void Fire(const TimerFire& fire) {
    engine::GuardedCall([&] { fire.callBack.Invoke(fire.event->m_objs); });
}

// Fires and counts the firing; unless that was the last, the next wait
// starts from zero (time beyond the wait is dropped).
[[gnu::always_inline]] inline void Complete(TimerSlot& slot) {
    TimerFire& fire = *slot.fire;
    Fire(fire);
    if (fire.repeatCount >= 1) ++fire.currentRepeat;
    if (fire.currentRepeat != fire.repeatCount) {
        slot.done = false;
        slot.current = 0;
    }
}
}  // namespace

TimerEvent::TimerEvent()
    : m_slot(Slots().Take(this)),
      m_callBack(m_slot->fire->callBack),
      m_repeatCount(m_slot->fire->repeatCount),
      m_currentRepeat(m_slot->fire->currentRepeat),
      m_timerSpace(m_slot->space),
      m_currentTimer(m_slot->current),
      m_isIgnoreTimeScale(m_slot->ignoreTimeScale),
      m_isDone(m_slot->done),
      m_hashCode(nextHashCode()) {}

// A copy has entries of its own, and the same fields and hash code.
TimerEvent::TimerEvent(const TimerEvent& other) : TimerEvent() { *this = other; }

TimerEvent& TimerEvent::operator=(const TimerEvent& other) {
    if (this == &other) return *this;
    m_timerSpace = other.m_timerSpace;
    m_currentTimer = other.m_currentTimer;
    m_isIgnoreTimeScale = other.m_isIgnoreTimeScale;
    m_isDone = other.m_isDone;
    m_isStop = other.m_isStop;
    m_repeatCount = other.m_repeatCount;
    m_currentRepeat = other.m_currentRepeat;
    m_timerName = other.m_timerName;
    m_callBack = other.m_callBack;
    m_objs = other.m_objs;
    m_hashCode = other.m_hashCode;
    return *this;
}

TimerEvent::~TimerEvent() { Slots().Give(m_slot); }

void TimerEvent::Update() { Advance(*m_slot); }

void TimerEvent::CompleteTimer() { Complete(*m_slot); }

void TimerEvent::CallBackTimer() { Fire(*m_slot->fire); }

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

// ---- Timer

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
    // Timers leaving the list during the walk are let go of once it ends.
    struct WalkScope {
        WalkScope() { ++s_walkDepth; }
        ~WalkScope() {
            if (--s_walkDepth == 0 && !s_leftDuringWalk.empty()) {
                std::vector<TimerHandle> left;
                left.swap(s_leftDuringWalk);
            }
        }
    } scope;
    // The walk reads only the frame store; a timer's object is reached when it fires.
    s_slots.Walk([](TimerSlot* const& slot) { return Advance(*slot); },
                 [](TimerSlot* slot) {
                     Complete(*slot);
                     if (!slot->done) return false;
                     // Done: off the timer list now (unless its callback took it off),
                     // and off this walk's list once the callback is over.
                     TimerEvent& timer = *slot->fire->event;
                     m_timers.Remove(timer.m_self);
                     LetGo(timer);
                     return true;
                 });
}

void Timer::Unlist(const TimerHandle& timer) {
    m_timers.Remove(timer);
    s_slots.Remove(timer->m_slot);
    LetGo(*timer);
}

void Timer::LetGo(TimerEvent& timer) {
    if (!timer.m_self) return;
    if (s_walkDepth > 0)
        s_leftDuringWalk.push_back(std::move(timer.m_self));
    else
        timer.m_self.reset();  // may end `timer`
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
    timer->m_self = timer;
    m_timers.Append(timer);
    s_slots.Append(timer->m_slot);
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
    if (m_timers.Contains(keep)) Unlist(keep);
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
    std::vector<TimerHandle> all(m_timers.begin(), m_timers.end());
    m_timers.Clear();
    s_slots.Clear();
    for (const auto& t : all) LetGo(*t);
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
