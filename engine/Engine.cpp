/*
 * Drives the engine one frame at a time: RunFrame advances the clock, walks the registered
 * behaviours phase by phase, resumes routines and then cleans up. Behaviours enter through
 * Internal_AddBehaviour and are held in the SceneRegistry list as weak references, so the list
 * keeps none of them alive. Work given to Post waits in s_posted under s_postMutex and runs near
 * the end of a frame.
 */
#include "engine/Engine.h"

#include <deque>
#include <mutex>

#include "engine/AdvertNetwork.h"
#include "engine/TapTapLogin.h"
#include "engine/FakeNativeSdk.h"
#include "engine/GameCenter.h"
#include "engine/NativeRuntime.h"
#include "engine/Application.h"
#include "engine/GUI.h"
#include "engine/GuardedCall.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/SceneRegistry.h"
#include "engine/Time.h"

namespace engine {
namespace {

std::mutex s_postMutex;
std::deque<std::function<void()>> s_posted;
float s_fixedAccumulator = 0;

enum class Phase { Start, Fixed, Update, Late, GUI };

// Walks the behaviours that existed when the walk began, in creation order;
// each call is guarded by itself.
void walk(Phase phase) {
    auto& list = SceneRegistry::Get().behaviours;
    // The size is taken once because a callback may add behaviours; these wait for a later walk.
    // Indexing survives the list growing under the loop, and the second bound covers a list that
    // shrank.
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        // The locked pointer keeps the behaviour alive through its own callback, even if that
        // callback drops the last other owner.
        std::shared_ptr<Behaviour> b = list[i].lock();
        if (!b || b->IsDestroyed() || !b->isActiveAndEnabled()) continue;
        switch (phase) {
            case Phase::Start:
                if (!b->Internal_Started()) {
                    // Marked before the call, so a Start that throws is not run again next frame.
                    b->Internal_MarkStarted();
                    GuardedCall([&] { b->Start(); }, c_logAsException);
                }
                break;
            case Phase::Fixed:
                if (b->Internal_Started()) GuardedCall([&] { b->FixedUpdate(); }, c_logAsException);
                break;
            case Phase::Update:
                if (b->Internal_Started()) GuardedCall([&] { b->Update(); }, c_logAsException);
                break;
            case Phase::Late:
                if (b->Internal_Started()) GuardedCall([&] { b->LateUpdate(); }, c_logAsException);
                break;
            case Phase::GUI:
                // No started check here: a behaviour added during Update can get OnGUI in the same
                // frame, before its Start.
                GuardedCall([&] { b->OnGUI(); }, c_logAsException);
                break;
        }
    }
}

template <class F>
void notifyAll(F f) {
    auto& list = SceneRegistry::Get().behaviours;
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        std::shared_ptr<Behaviour> b = list[i].lock();
        if (!b || b->IsDestroyed() || !b->isActiveAndEnabled()) continue;
        GuardedCall([&] { f(*b); }, c_logAsException);
    }
}

void compactBehaviours() {
    auto& list = SceneRegistry::Get().behaviours;
    std::erase_if(list, [](const std::weak_ptr<Behaviour>& w) {
        auto b = w.lock();
        return !b || b->IsDestroyed();
    });
}

void runPosted() {
    std::deque<std::function<void()>> work;
    {
        // The queue is swapped out under the lock and run unlocked, since work that calls Post
        // would otherwise wait on a mutex its own thread holds. What it posts waits for the next
        // frame.
        std::lock_guard<std::mutex> lock(s_postMutex);
        work.swap(s_posted);
    }
    for (auto& w : work) GuardedCall(w, c_logAsException);
}

}  // namespace

void Engine::Internal_AddBehaviour(const std::shared_ptr<Behaviour>& b) {
    SceneRegistry::Get().behaviours.push_back(b);
}

void Engine::RunFrame(float realDelta) {
    if (realDelta < 0) realDelta = 0;
    Application::isPlaying = true;
    ++Time::frameCount;
    Time::unscaledDeltaTime = realDelta;
    Time::deltaTime = realDelta * Time::timeScale;
    Time::time += Time::deltaTime;
    Time::unscaledTime += realDelta;
    Time::realtimeSinceStartup += realDelta;
    Input::Internal_BeginFrame();

    walk(Phase::Start);
    s_fixedAccumulator += Time::deltaTime;
    int steps = 0;
    // With a step of 0.25 and 0.6 accumulated, two steps run and 0.1 carries over to the next
    // frame. With 4.0 accumulated, ten steps run and the eleventh turn drops the rest.
    while (Time::fixedDeltaTime > 0 && s_fixedAccumulator >= Time::fixedDeltaTime) {
        s_fixedAccumulator -= Time::fixedDeltaTime;
        if (++steps > 10) {  // the engine's cap on catching up
            s_fixedAccumulator = 0;
            break;
        }
        walk(Phase::Fixed);
    }
    walk(Phase::Update);
    RoutineScheduler::ResumeFrame();
    walk(Phase::Late);
    for (int pass = 0; pass < guiPassesPerFrame; ++pass) {
        GUI::Internal_BeginPass();
        walk(Phase::GUI);
        GUI::Internal_EndPass();
    }
    RoutineScheduler::ResumeEndOfFrame();
    runPosted();
    Debug::DrainMainThreadQueue();
    // Destroys come before compaction, so behaviours destroyed here leave the list in the same
    // frame.
    SceneRegistry::Get().FlushDestroys();
    compactBehaviours();
    Input::Internal_EndFrame();
}

void Engine::RunFrames(int count, float realDelta) {
    for (int i = 0; i < count; ++i) RunFrame(realDelta);
}

void Engine::SendQuit() {
    notifyAll([](Behaviour& b) { b.OnApplicationQuit(); });
    // Saved after the handlers, so preferences they set are written too.
    PlayerPrefs::Save();
}

void Engine::SendPause(bool paused) {
    notifyAll([paused](Behaviour& b) { b.OnApplicationPause(paused); });
}

void Engine::SendFocus(bool focused) {
    notifyAll([focused](Behaviour& b) { b.OnApplicationFocus(focused); });
}

void Engine::Post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(s_postMutex);
    s_posted.push_back(std::move(work));
}

void Engine::PostToLaterFrame(std::function<void()> work, const unsigned* generation) {
    // Posted in frame 7, it is called at the end of frame 7, sees 7 <= 7 and posts itself again;
    // at the end of frame 8 it runs the work. The generation is read through the pointer at each
    // call, so the counter must outlive the pending work.
    struct Pending {
        std::function<void()> work;
        int frame;
        const unsigned* generation;
        unsigned posted;
        void operator()() {
            if (*generation != posted) return;
            if (Time::frameCount <= frame) {
                Post(std::move(*this));  // posted work of this frame runs at its end
                return;
            }
            work();
        }
    };
    Post(Pending{std::move(work), Time::frameCount, generation, *generation});
}

void Engine::Reset() {
    RoutineScheduler::Clear();
    SceneRegistry::Get().DestroyAll();
    // Cleared again to drop routines that destruction itself may have started.
    RoutineScheduler::Clear();
    Resources::Internal_Reset();
    {
        std::lock_guard<std::mutex> lock(s_postMutex);
        s_posted.clear();
    }
    s_fixedAccumulator = 0;
    Time::Reset();
    GUI::Internal_Reset();
    Input::Internal_Reset();
    Application::Internal_ResetRun();
    AdvertNetwork::Internal_Reset();
    TapTapLogin::Internal_Reset();
    FakeNativeSdk::Internal_Reset();
    NativeRuntime::Internal_Reset();
    GameCenter::Internal_Reset();
    guiPassesPerFrame = 1;
}

}  // namespace engine
