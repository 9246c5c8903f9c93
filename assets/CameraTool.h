#pragma once
// Shakes a transform's world position around where it was, with a radius that
// shrinks every tick, then puts it back. Ticks come from an endless frame
// timer every `decay` seconds (at most one a frame). Main thread only.

#include "app/Timer.h"
#include "engine/Math.h"
#include "engine/Object.h"

class CameraTool {
public:
    static inline float decay = 0.01f;  // tick interval and tick length, seconds
    static inline float time = 0;       // shake budget
    static inline float dctime = 0;     // ticks elapsed, in seconds
    static inline float intensity = 0;  // current radius
    static inline float nwintensity = 0;  // radius lost per tick
    static inline engine::Vector3 oldpos;  // world position before the shake
    static inline engine::Ref<engine::Transform> ts;
    static inline TimerHandle te;
    static inline bool _lock = true;

    // Starts shaking `_ts` (nothing for none); a shake still running is ended
    // first, its transform put back.
    static void shake(engine::Transform* _ts, float _intensity, float _time);
    // The timer callback: one tick.
    static void doUpdate(const ObjectArray& l_objs);
};
