#pragma once
// Frame time, written by the frame loop. Main thread only.

namespace engine {

struct Time {
    static inline float deltaTime = 0;          // scaled frame time
    static inline float unscaledDeltaTime = 0;  // real frame time
    static inline float timeScale = 1;          // 0 freezes scaled time
    static inline float time = 0;               // scaled time since start
    static inline float unscaledTime = 0;       // real time since start
    static inline float realtimeSinceStartup = 0;
    static inline int frameCount = 0;           // frames begun so far
    static inline float fixedDeltaTime = 0.02f;

    static void Reset() {
        deltaTime = unscaledDeltaTime = 0;
        timeScale = 1;
        time = unscaledTime = realtimeSinceStartup = 0;
        frameCount = 0;
        fixedDeltaTime = 0.02f;
    }
};

}  // namespace engine
