#pragma once
// The easing curves of the tweens: the classic equations on (start b, change
// c = e - b, time t, duration d). A duration of 0 or less gives the end
// value. Any thread (pure functions).

#include "assets/AnimTypes.h"

struct AnimInterp {
    // The value at time t of a curve from b to e over d seconds.
    static float Get(InterpType type, float b, float e, float t, float d);
};
