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

class TimerEvent : public IHeapObjectInterface {
public:
    TimerEvent();

    // The fields read every frame come first, together.
    float m_timerSpace = 0;
    float m_currentTimer = 0;
    bool m_isIgnoreTimeScale = false;
    bool m_isDone = false;
    bool m_isStop = false;
    int m_repeatCount = 0;
    int m_currentRepeat = 0;
    std::string m_timerName;
    TimerCallBack m_callBack;
    ObjectArray m_objs;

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
    size_t m_hashCode;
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

    // Live timers in creation order.
    static WalkList<TimerHandle> m_timers;
};
