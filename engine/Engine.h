#pragma once
// The frame loop of the headless engine.
//
// One RunFrame call runs a whole frame with the given real delta time: fixed
// steps, starts, updates, routine resumes, late updates, GUI passes,
// end-of-frame routines, queued main-thread work, then deferred destroys. The
// host catches an exception from any one callback, logs it and goes on with
// the next. Tests drive frames on this virtual clock; the executable drives
// them in real time. Main thread only, except Post.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class Behaviour;

class Engine {
public:
    static void RunFrame(float realDelta);
    static void RunFrames(int count, float realDelta);

    // Engine notifications to every live behaviour, in creation order.
    static void SendQuit();
    static void SendPause(bool paused);
    static void SendFocus(bool focused);

    // GUI passes per frame (the engine runs layout and repaint passes).
    static inline int guiPassesPerFrame = 1;

    // Queues work for the main thread; runs in the next frame. Any thread.
    static void Post(std::function<void()> work);
    // Runs `work` on the main thread in a frame later than the current one,
    // unless `*generation` has changed by then (a reset drops it). Main thread.
    static void PostToLaterFrame(std::function<void()> work, const unsigned* generation);

    // Destroys every object, stops every routine, clears queued work and
    // resets the clock: a fresh engine for the next test.
    static void Reset();

    // Behaviour bookkeeping used by scene objects.
    static void Internal_AddBehaviour(const std::shared_ptr<Behaviour>& b);
};

}  // namespace engine
