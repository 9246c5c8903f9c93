/*
 * Checks the routine scheduler: C++ coroutines that run on a host behaviour and are resumed by the
 * engine's frames. Small routines append to one shared list, and tests compare its content and
 * order after a known number of frames. Starting a routine runs it at once up to its first wait;
 * later steps happen inside RunFrame. The tests also cover the ways a routine ends early: being
 * stopped, an exception, its host being deactivated or destroyed, and the scheduler being cleared.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "support/LogCapture.h"

namespace {

struct Host : engine::Behaviour {};

// Shared by the routines in this file, which append in the order they run; SetUp empties it for
// each test.
std::vector<std::string> g_steps;

engine::Routine Steps() {
    g_steps.push_back("first");
    co_await engine::NextFrame{};
    g_steps.push_back("second@" + std::to_string(engine::Time::frameCount));
    co_await engine::EndOfFrame{};
    g_steps.push_back("eof@" + std::to_string(engine::Time::frameCount));
}

// Counts game time, which Time::timeScale slows or stops; WaitReal below ignores the scale.
engine::Routine WaitScaled(float s) {
    co_await engine::WaitForSeconds{s};
    g_steps.push_back("scaled");
}

engine::Routine WaitReal(float s) {
    co_await engine::WaitForSecondsRealtime{s};
    g_steps.push_back("real");
}

engine::Routine Inner() {
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    g_steps.push_back("inner");
}

engine::Routine Outer() {
    co_await Inner();
    g_steps.push_back("outer");
}

// The throw comes after a wait, so it happens while the scheduler resumes the routine and not
// inside StartCoroutine.
engine::Routine Throws() {
    co_await engine::NextFrame{};
    throw std::runtime_error("routine broke");
}

// Has no end of its own, so it shows whether stopping works: each resume leaves one more tick.
engine::Routine Forever() {
    for (;;) {
        g_steps.push_back("tick");
        co_await engine::NextFrame{};
    }
}

// The pointer is taken by value, so the coroutine frame shares ownership of the operation while it
// waits.
engine::Routine AwaitOp(std::shared_ptr<engine::ManualAsyncOperation> op) {
    co_await op;
    g_steps.push_back("op done");
}

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_steps.clear();
        host = engine::GameObject::Create("host")->AddComponent<Host>();
    }
    Host* host = nullptr;
};

}  // namespace

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOneStepPerFrame) {
    auto c = host->StartCoroutine(Steps());
    EXPECT_EQ(g_steps, std::vector<std::string>{"first"});
    engine::Engine::RunFrame(0.1f);
    // Both later steps carry frame 1: the end of a frame comes after the NextFrame resumes of that
    // same frame.
    EXPECT_EQ(g_steps, (std::vector<std::string>{"first", "second@1", "eof@1"}));
    EXPECT_TRUE(c.IsDone());
}

TEST_F(RoutineTest, ScaledWaitsFreezeWithTimeScaleRealWaitsDoNot) {
    engine::Time::timeScale = 0;
    host->StartCoroutine(WaitScaled(0.25f));
    host->StartCoroutine(WaitReal(0.25f));
    // Two frames of 0.1 give 0.2, short of 0.25; the third gives 0.3 and releases the real-time
    // wait. The scaled wait gains nothing while the scale is 0, so it needs three more frames once
    // the scale is 1.
    engine::Engine::RunFrames(2, 0.1f);
    EXPECT_TRUE(g_steps.empty());
    engine::Engine::RunFrame(0.1f);
    EXPECT_EQ(g_steps, std::vector<std::string>{"real"});
    engine::Time::timeScale = 1;
    engine::Engine::RunFrames(2, 0.1f);
    EXPECT_TRUE(g_steps.empty() || g_steps.back() != "scaled");
    engine::Engine::RunFrame(0.1f);
    EXPECT_EQ(g_steps.back(), "scaled");
}

TEST_F(RoutineTest, AwaitingARoutineWaitsForItsEnd) {
    host->StartCoroutine(Outer());
    engine::Engine::RunFrame(0.1f);
    // Inner waits two frames before it writes, so nothing may appear after the first.
    EXPECT_TRUE(g_steps.empty());
    engine::Engine::RunFrames(2, 0.1f);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(RoutineTest, UncaughtExceptionIsLoggedAndEndsOnlyThatRoutine) {
    testsupport::LogCapture logs;
    auto bad = host->StartCoroutine(Throws());
    // Started after the failing routine, so the scheduler must carry on past the exception to keep
    // this one running.
    auto good = host->StartCoroutine(Forever());
    engine::Engine::RunFrame(0.1f);
    EXPECT_TRUE(bad.IsDone());
    EXPECT_FALSE(good.IsDone());
    EXPECT_TRUE(logs.Contains("routine broke"));
}

TEST_F(RoutineTest, StopAndHostDeathEndRoutines) {
    auto c = host->StartCoroutine(Forever());
    host->StopCoroutine(c);
    engine::Engine::RunFrame(0.1f);
    // The single tick comes from the start itself; a frame after the stop adds none.
    EXPECT_EQ(g_steps, std::vector<std::string>{"tick"});
    EXPECT_TRUE(c.IsDone());

    g_steps.clear();
    auto d = host->StartCoroutine(Forever());
    host->gameObject()->SetActive(false);  // deactivation stops routines
    engine::Engine::RunFrame(0.1f);
    EXPECT_TRUE(d.IsDone());

    // The host must be active again first, since an inactive one refuses to start routines.
    host->gameObject()->SetActive(true);
    auto e = host->StartCoroutine(Forever());
    engine::GameObject::DestroyImmediate(host->gameObject());
    // The handle may still be asked after the host object is destroyed, and reports the routine as
    // ended.
    EXPECT_TRUE(e.IsDone());
    EXPECT_EQ(engine::RoutineScheduler::RunningCount(), 0u);
}

TEST_F(RoutineTest, AsyncOperationResumesAfterItCompletes) {
    auto op = std::make_shared<engine::ManualAsyncOperation>();
    host->StartCoroutine(AwaitOp(op));
    engine::Engine::RunFrames(3, 0.1f);
    // The operation is still open after three frames, so the routine must not have moved on.
    EXPECT_TRUE(g_steps.empty());
    op->Complete();
    engine::Engine::RunFrame(0.1f);
    EXPECT_EQ(g_steps, std::vector<std::string>{"op done"});
}

namespace {

// Both parameters are taken by value so that they live in the coroutine frame. What the condition
// captures by reference is still the caller's to keep alive.
engine::Routine WaitFor(std::function<bool()> condition, std::string what) {
    co_await engine::WaitUntil{std::move(condition)};
    g_steps.push_back(what + "@" + std::to_string(engine::Time::frameCount));
}

}  // namespace

TEST_F(RoutineTest, UntilWaitsResumeOnTheFirstFrameTheirConditionHolds) {
    bool open = false;
    int asked = 0;
    // Frame numbers are compared relative to this one, so the test does not depend on where the
    // count begins.
    const int start = engine::Time::frameCount;
    host->StartCoroutine(WaitFor([&] { ++asked; return open; }, "open"));
    host->StartCoroutine(WaitFor(nullptr, "empty"));  // no condition: the next frame
    engine::Engine::RunFrames(2, 0.1f);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"empty@" + std::to_string(start + 1)}));
    EXPECT_EQ(asked, 2);  // once a frame, not in the frame the wait began
    open = true;
    engine::Engine::RunFrames(2, 0.1f);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"empty@" + std::to_string(start + 1), "open@" + std::to_string(start + 3)}));
    // Frames 1 and 2 ask and get false, frame 3 asks and gets true; frame 4 must not ask again, so
    // the count stays at 3.
    EXPECT_EQ(asked, 3);
}

TEST_F(RoutineTest, InactiveHostCannotStartARoutine) {
    testsupport::LogCapture logs;
    host->gameObject()->SetActive(false);
    auto c = host->StartCoroutine(Forever());
    // The refusal gives an empty handle and one error, and not even the first step of the routine
    // runs.
    EXPECT_FALSE(c.IsValid());
    EXPECT_TRUE(g_steps.empty());
    EXPECT_EQ(logs.Errors().size(), 1u);
}

namespace {

// Clears the scheduler from inside a routine that is being resumed. The current step still runs on
// to its next co_await, but is not resumed after it.
engine::Routine ClearsAll() {
    g_steps.push_back("clearer");
    co_await engine::NextFrame{};
    engine::RoutineScheduler::Clear();
    g_steps.push_back("after clear");
    co_await engine::NextFrame{};
    g_steps.push_back("never");
}

engine::Routine Spawns(Host* host, int n) {
    co_await engine::NextFrame{};
    for (int i = 0; i < n; ++i) host->StartCoroutine(Steps());  // grows the list under the walk
    g_steps.push_back("spawned");
}

}  // namespace

TEST_F(RoutineTest, ClearDuringAResumeStopsEveryRoutineAndTheWalkEndsSafely) {
    auto a = host->StartCoroutine(ClearsAll());
    auto b = host->StartCoroutine(Forever());
    // Drops the entries written while starting, "clearer" and "tick", so that only those of the
    // frames remain.
    g_steps.clear();
    engine::Engine::RunFrame(0.1f);
    // The second routine comes after the first in start order, so its tick for this frame must be
    // skipped once the list has been cleared.
    EXPECT_EQ(g_steps, std::vector<std::string>{"after clear"});
    EXPECT_TRUE(a.IsDone());
    EXPECT_TRUE(b.IsDone());
    EXPECT_EQ(engine::RoutineScheduler::RunningCount(), 0u);
    engine::Engine::RunFrame(0.1f);
    EXPECT_EQ(g_steps, std::vector<std::string>{"after clear"});
}

TEST_F(RoutineTest, RoutinesStartedDuringAResumeRunTheirFirstStepAndWaitTheirTurn) {
    auto spawner = host->StartCoroutine(Spawns(host, 200));
    engine::Engine::RunFrame(0.1f);
    // 200 routines each write "first" inside StartCoroutine, then the spawner writes "spawned":
    // 201 entries. Had the new routines also been resumed in this frame, "second" entries would be
    // among them.
    ASSERT_EQ(g_steps.size(), 201u);
    EXPECT_EQ(g_steps.front(), "first");
    EXPECT_EQ(g_steps.back(), "spawned");
    EXPECT_TRUE(spawner.IsDone());
    EXPECT_EQ(engine::RoutineScheduler::RunningCount(), 200u);
    g_steps.clear();
    engine::Engine::RunFrame(0.1f);
    ASSERT_EQ(g_steps.size(), 400u);  // each: the next frame, then its end
    EXPECT_EQ(g_steps.front(), "second@2");
    EXPECT_EQ(g_steps.back(), "eof@2");
    EXPECT_EQ(engine::RoutineScheduler::RunningCount(), 0u);
}

namespace {

// Holds the handle in its own frame for the whole wait, so the caller may give up its copy.
engine::Routine AwaitHandle(engine::Coroutine other) {
    co_await other;
    g_steps.push_back("after other");
}

}  // namespace

TEST_F(RoutineTest, HandlesShareTheirRoutineAndOutliveIt) {
    engine::Coroutine kept;
    {
        engine::Coroutine started = host->StartCoroutine(Inner());
        engine::Coroutine copy = started;
        // Handles to one routine are interchangeable: this one keeps working after the block ends
        // and the others are gone.
        kept = copy;
        const engine::Coroutine& same = kept;
        kept = same;  // assigning a handle to itself keeps it
        engine::Coroutine moved = std::move(copy);
        EXPECT_FALSE(copy.IsValid());  // NOLINT: a moved-from handle is empty
        EXPECT_TRUE(moved.IsValid());
        EXPECT_FALSE(moved.IsDone());
    }
    // The only handle left is in a routine's wait; the routine runs on meanwhile.
    host->StartCoroutine(AwaitHandle(std::move(kept)));
    host->StartCoroutine(Inner());  // dropped at once: runs to its end all the same
    engine::Engine::RunFrames(3, 0.1f);
    // In frame 2 the first Inner ends, the waiter right behind it goes on in the same pass, and
    // then the second Inner ends. Had the waiter needed another frame, "after other" would come
    // last.
    EXPECT_EQ(g_steps, (std::vector<std::string>{"inner", "after other", "inner"}));  // in start order

    engine::Coroutine ended = host->StartCoroutine(Inner());
    engine::Engine::RunFrames(3, 0.1f);
    engine::Coroutine later = ended;
    EXPECT_TRUE(later.IsDone());
    // A default handle refers to no routine and counts as done, so code that polls IsDone does not
    // wait on it forever.
    EXPECT_TRUE(engine::Coroutine().IsDone());

    // A routine without a frame is done from the start; its handle still outlives it.
    engine::Coroutine empty = engine::RoutineScheduler::Start(host, engine::Routine());
    // Unlike a default handle, one returned by Start is valid even though there was nothing to
    // run.
    EXPECT_TRUE(empty.IsValid());
    EXPECT_TRUE(empty.IsDone());
}
