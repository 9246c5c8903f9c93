#pragma once
// Frame-driven timers in scaled or unscaled time: one-shot, counted or
// endless, optionally named. Advanced once per frame from the application's
// every-frame callback; callbacks run on the main thread, at most once per
// timer per frame. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CallBack.h"
#include "app/HeapObjectPool.h"
#include "app/WalkList.h"

using TimerCallBack = engine::Delegate<void(const ObjectArray& l_objs)>;

class TimerEvent;

// What a firing reads of one timer, kept with those of the other timers in
// dense blocks so that a frame's firings do not reach the timer objects.
struct TimerFire {
    TimerEvent* event = nullptr;
    int repeatCount = 0;
    int currentRepeat = 0;
    TimerCallBack callBack;
};

// The fields of one timer that every frame reads, kept with those of the
// other timers in one dense store so that a frame's walk reads them in order
// without touching the timer objects. Main thread only.
struct TimerSlot {
    float space = 0;
    float current = 0;
    bool ignoreTimeScale = false;
    bool done = false;
    TimerFire* fire = nullptr;
};

class TimerEvent : public IHeapObjectInterface {
    // Before the fields below, which refer into it.
    TimerSlot* m_slot;

public:
    TimerEvent();
    TimerEvent(const TimerEvent& other);
    TimerEvent& operator=(const TimerEvent& other);
    ~TimerEvent() override;

    ObjectArray m_objs;
    bool m_isStop = false;
    std::string m_timerName;
    // Live fields: each names this timer's entry in the frame store.
    TimerCallBack& m_callBack;
    int& m_repeatCount;
    int& m_currentRepeat;
    float& m_timerSpace;
    float& m_currentTimer;
    bool& m_isIgnoreTimeScale;
    bool& m_isDone;

    void Update();
    void CompleteTimer();
    void CallBackTimer();
    void ResetTimer();

    void OnInit() override;
    void OnPop() override;
    void OnPush() override;

    // A number fixed for the object's life (a counter: distinct per object).
    size_t GetHashCode() const { return m_hashCode; }
    // A stable description for log lines.
    std::string ToString() const;

private:
    friend class Timer;
    size_t m_hashCode;
    // The list's own hold on a listed timer, so that a timer lives through
    // its callback whatever the callback removes; let go when it leaves the list.
    std::shared_ptr<TimerEvent> m_self;
};

using TimerHandle = std::shared_ptr<TimerEvent>;

class Timer {
public:
    static void Init();
    static void Update();

    // A null name becomes the decimal text of the timer's hash code; an empty
    // name stays empty.
    static TimerHandle AddTimer(float spaceTime, bool isIgnoreTimeScale, int callBackCount,
                                const std::optional<std::string>& timerName, const TimerCallBack& callBack,
                                const ObjectArray& objs = {});

    static TimerHandle DelayCallBack(float delayTime, const TimerCallBack& callBack, const ObjectArray& objs = {});
    static TimerHandle DelayCallBack(float delayTime, bool isIgnoreTimeScale, const TimerCallBack& callBack,
                                     const ObjectArray& objs = {});

    static TimerHandle CallBackOfIntervalTimer(float spaceTime, const TimerCallBack& callBack,
                                               const ObjectArray& objs = {});
    static TimerHandle CallBackOfIntervalTimer(float spaceTime, bool isIgnoreTimeScale, const TimerCallBack& callBack,
                                               const ObjectArray& objs = {});
    static TimerHandle CallBackOfIntervalTimer(float spaceTime, bool isIgnoreTimeScale, const std::string& timerName,
                                               const TimerCallBack& callBack, const ObjectArray& objs = {});
    static TimerHandle CallBackOfIntervalTimer(float spaceTime, int callBackCount, const TimerCallBack& callBack,
                                               const ObjectArray& objs = {});
    static TimerHandle CallBackOfIntervalTimer(float spaceTime, bool isIgnoreTimeScale, int callBackCount,
                                               const TimerCallBack& callBack, const ObjectArray& objs = {});
    static TimerHandle CallBackOfIntervalTimer(float spaceTime, bool isIgnoreTimeScale, int callBackCount,
                                               const std::string& timerName, const TimerCallBack& callBack,
                                               const ObjectArray& objs = {});

    static bool GetIsExistTimer(const std::string& timerName);
    // Throws std::runtime_error "Get Timer  Exception not find ->" name "<-".
    static TimerHandle GetTimer(const std::string& timerName);
    static void DestroyTimer(const TimerHandle& timer, bool isCallBack = false);
    static void DestroyTimer(const std::string& timerName, bool isCallBack = false);
    static void DestroyAllTimer(bool isCallBack = false);
    static void ResetTimer(const TimerHandle& timer);
    static void ResetTimer(const std::string& timerName);

    // Live timers in creation order. Read it freely; change timers only
    // through the operations above (the frame walk goes over their entries
    // in the frame store, kept in the same order).
    static WalkList<TimerHandle> m_timers;

private:
    // The frame-store entries of the live timers, in list order.
    static WalkList<TimerSlot*> s_slots;
    static int s_walkDepth;
    static std::vector<TimerHandle> s_leftDuringWalk;
    // Takes a timer off both lists (and the frame walk).
    static void Unlist(const TimerHandle& timer);
    // Lets go of the list's hold on a timer, after the walk when one is in progress.
    static void LetGo(TimerEvent& timer);
};
