/*
 * Drives the timers by hand: a test sets the engine's frame times, runs one update and compares
 * the callback names recorded since the last look. The timer list, the frame times and the
 * application event are static and shared by the tests, so the fixture clears the list on both
 * sides of each test. Errors raised in callbacks are read from a log capture. Later tests check
 * that timer fields can be written while the timer runs, and when timers and their callbacks are
 * released.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ErrorOf.h"
#include "support/LogCapture.h"
#include "app/ApplicationManager.h"
#include "app/Timer.h"
#include "engine/Time.h"

using testsupport::LogCapture;

namespace {

using Names = std::vector<std::string>;

// Raises "save failed" with "disk full" nested inside, so that a test can see both messages arrive
// in the log.
[[noreturn]] void ThrowNested() { testsupport::ThrowNested("save failed", "disk full"); }

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Called without an argument, this removes the timers without firing their callbacks.
        Timer::DestroyAllTimer();
        ApplicationManager::ResetForTests();  // no subscriber of an earlier test is called here
    }
    void TearDown() override {
        // The recorded callbacks hold a pointer to this fixture, so their timers must be gone
        // before it is destroyed. The subscription is removed as well, since a test may have
        // called Timer::Init.
        Timer::DestroyAllTimer();
        ApplicationManager::s_OnApplicationUpdate.Remove(&Timer::Update);
    }

    // One frame of `real` seconds at the given time scale.
    static void Frame(float real, float timeScale = 1) {
        // Both times are set before the update because each timer picks one of them by its own
        // setting. With a scale of 0 the game time of the frame is 0 while the real time still
        // passes.
        engine::Time::unscaledDeltaTime = real;
        engine::Time::deltaTime = real * timeScale;
        Timer::Update();
    }

    // A callback that records `name`, then does `then`.
    TimerCallBack Rec(const std::string& name, std::function<void()> then = {}) {
        // Bind takes a target pointer. An int of its own gives each callback a distinct target,
        // and being on the heap it keeps its address when the vector grows.
        m_tokens.push_back(std::make_unique<int>());
        // The name and the follow-up are captured by value because the callback runs long after
        // this function has returned.
        return TimerCallBack::Bind(m_tokens.back().get(), [this, name, then](const ObjectArray&) {
            // The name goes in before the follow-up runs, so whatever that records or fires comes
            // after it in the list.
            calls.push_back(name);
            if (then) then();
        });
    }
    // Empties the record while returning it, so each check sees only the calls made since the
    // previous one.
    Names TakeCalls() { return std::exchange(calls, {}); }
    // Looks for the object itself in the list. A handle may still be held after its timer has left
    // it.
    static bool Live(const TimerHandle& t) { return Timer::m_timers.Contains(t); }

    Names calls;
    LogCapture log;

private:
    std::vector<std::unique_ptr<int>> m_tokens;
};

// ---- firing

TEST_F(TimerTest, CountDecidesHowManyTimesATimerFires) {
    // Six frames of one whole wait each: counts 0 and 1 both mean a single firing, 3 stops after
    // three, and -1 fires in all six and stays in the list.
    struct Case {
        int count;
        size_t fires;
        bool liveAfter;
    };
    for (const Case& c : {Case{0, 1, false}, Case{1, 1, false}, Case{3, 3, false}, Case{-1, 6, true}}) {
        SCOPED_TRACE("count " + std::to_string(c.count));
        Timer::DestroyAllTimer();
        TimerHandle t = Timer::AddTimer(1, false, c.count, "t", Rec("fire"));
        for (int i = 0; i < 6; ++i) Frame(1);
        EXPECT_EQ(TakeCalls().size(), c.fires);
        EXPECT_EQ(Live(t), c.liveAfter);
    }
}

TEST_F(TimerTest, WaitZeroFiresInTheFirstFrameEvenOfZeroLength) {
    // Reaching the wait is enough, it need not be exceeded: 0 seconds passed meet a wait of 0.
    Timer::DelayCallBack(0, Rec("now"));
    Frame(0);
    EXPECT_EQ(TakeCalls(), (Names{"now"}));
    EXPECT_TRUE(Timer::m_timers.empty());
}

TEST_F(TimerTest, TimerCreatedByACallbackGetsThisFramesTime) {
    // Timers added during the walk are reached by that same walk and get its 0.5 s. That completes
    // the first one. The other lacks 0.1 s, which the next frame of 0.2 s supplies.
    Timer::DelayCallBack(0.5f, Rec("a", [this] {
                             Timer::DelayCallBack(0.5f, Rec("fits"));
                             Timer::DelayCallBack(0.6f, Rec("too long"));
                         }));
    Frame(0.5f);
    EXPECT_EQ(TakeCalls(), (Names{"a", "fits"}));
    Frame(0.2f);
    EXPECT_EQ(TakeCalls(), (Names{"too long"}));
}

TEST_F(TimerTest, RepeatingTimerDropsTheTimeBeyondItsWait) {
    // Wait 1 s, frames of 0.7 s: 1.4 s accumulate before the first firing, and
    // the remaining 0.4 s are dropped, so it fires on every second frame.
    std::vector<int> firedOn;
    // The loop counter doubles as the frame number that the callback records, so it has to be
    // declared outside the loop and captured by reference.
    int frame = 0;
    int token = 0;
    Timer::CallBackOfIntervalTimer(1, TimerCallBack::Bind(&token, [&](const ObjectArray&) { firedOn.push_back(frame); }));
    for (frame = 1; frame <= 6; ++frame) Frame(0.7f);
    EXPECT_EQ(firedOn, (std::vector<int>{2, 4, 6}));
}

// A frame of 5 s holds fifty waits of 0.1 s, yet three frames give three firings; missed ones are
// not made up for.
TEST_F(TimerTest, EndlessTimerFiresOncePerFrameAtMost) {
    Timer::CallBackOfIntervalTimer(0.1f, Rec("tick"));
    for (int i = 0; i < 3; ++i) Frame(5);
    EXPECT_EQ(TakeCalls().size(), 3u);
}

TEST_F(TimerTest, GameTimeFreezesAtTimeScaleZeroButRealTimeRuns) {
    Timer::DelayCallBack(1, false, Rec("game"));
    Timer::DelayCallBack(1, true, Rec("real"));
    // One real second passes but no game time. The two half-speed frames after it add 0.5 s each,
    // which completes the game timer's wait of 1.
    Frame(1, 0);
    EXPECT_EQ(TakeCalls(), (Names{"real"}));
    Frame(1, 0.5f);
    Frame(1, 0.5f);
    EXPECT_EQ(TakeCalls(), (Names{"game"}));
}

TEST_F(TimerTest, CallbackReceivesItsArguments) {
    std::vector<std::string> got;
    int token = 0;
    // The arguments are read back with any_cast, which needs the exact stored type. A bare "gold"
    // literal would be stored as a character pointer and the cast to std::string would throw.
    Timer::DelayCallBack(0, TimerCallBack::Bind(&token, [&](const ObjectArray& a) {
                             got.push_back(std::any_cast<std::string>(a.at(0)) + std::to_string(std::any_cast<int>(a.at(1))));
                         }),
                         {std::string("gold"), 5});
    Frame(0);
    EXPECT_EQ(got, (Names{"gold5"}));
}

TEST_F(TimerTest, CallbackExceptionIsLoggedAndTheTimerGoesOnAsUsual) {
    int token = 0;
    auto thrower = TimerCallBack::Bind(&token, [](const ObjectArray&) { ThrowNested(); });
    TimerHandle endless = Timer::CallBackOfIntervalTimer(0, thrower);
    TimerHandle once = Timer::DelayCallBack(0, thrower);
    Timer::DelayCallBack(0, Rec("after"));
    EXPECT_NO_THROW(Frame(1));
    EXPECT_NO_THROW(Frame(1));
    // The endless timer fails in both frames and the single one only in the first, which makes
    // three entries. Each joins the outer and the nested message with a line break.
    EXPECT_EQ(log.Errors(), (Names{"save failed\ndisk full", "save failed\ndisk full", "save failed\ndisk full"}));
    EXPECT_TRUE(Live(endless));
    EXPECT_FALSE(Live(once));
    EXPECT_EQ(TakeCalls(), (Names{"after"}));
}

// ---- the walk

TEST_F(TimerTest, CallbacksThatDestroyTimersNeitherSkipNorRepeatOthers) {
    TimerHandle early = Timer::CallBackOfIntervalTimer(0, Rec("early"));
    // Declared ahead and captured by reference, because the callback needs its own handle and that
    // of a timer created after it. Both are filled in before the first frame runs.
    TimerHandle self, later;
    self = Timer::CallBackOfIntervalTimer(0, Rec("self", [&] {
                                              Timer::DestroyTimer(early);
                                              Timer::DestroyTimer(self);
                                              Timer::DestroyTimer(later);
                                          }));
    Timer::CallBackOfIntervalTimer(0, Rec("next"));
    later = Timer::CallBackOfIntervalTimer(0, Rec("later"));
    Timer::CallBackOfIntervalTimer(0, Rec("last"));
    Frame(1);
    // The early timer had already fired when it was destroyed, while the later one lost its turn.
    // Two removals at or before the current position must not make the walk pass over "next".
    EXPECT_EQ(TakeCalls(), (Names{"early", "self", "next", "last"}));
    Frame(1);
    EXPECT_EQ(TakeCalls(), (Names{"next", "last"}));
    EXPECT_TRUE(log.lines().empty());
}

// The callback empties the list that is being walked, so the walk must notice this and not go on
// to the second timer.
TEST_F(TimerTest, DestroyAllFromACallbackEndsTheWalk) {
    Timer::CallBackOfIntervalTimer(0, Rec("a", [] { Timer::DestroyAllTimer(); }));
    Timer::CallBackOfIntervalTimer(0, Rec("b"));
    Frame(1);
    EXPECT_EQ(TakeCalls(), (Names{"a"}));
    EXPECT_TRUE(Timer::m_timers.empty());
}

// ---- names

TEST_F(TimerTest, NullNameIsTheDecimalHashCodeAndEmptyNameStaysEmpty) {
    // Leaving the name out and passing nullopt both mean no name, while an empty string is a real
    // name that can be looked up.
    TimerHandle a = Timer::DelayCallBack(1, Rec("a"));
    TimerHandle b = Timer::AddTimer(1, false, 0, std::nullopt, Rec("b"));
    TimerHandle empty = Timer::AddTimer(1, false, 0, std::string(), Rec("e"));
    EXPECT_EQ(a->m_timerName, std::to_string(a->GetHashCode()));
    EXPECT_EQ(b->m_timerName, std::to_string(b->GetHashCode()));
    EXPECT_NE(a->m_timerName, b->m_timerName);
    EXPECT_EQ(empty->m_timerName, "");
    EXPECT_TRUE(Timer::GetIsExistTimer(""));
    EXPECT_EQ(Timer::GetTimer(""), empty);
    EXPECT_EQ(Timer::GetTimer(a->m_timerName), a);
}

// Names need not be unique, and the lookup gives the oldest match. An unknown name throws, so
// GetIsExistTimer is the way to ask without an exception.
TEST_F(TimerTest, GetTimerGivesTheFirstOfThatNameAndThrowsForAnUnknownName) {
    TimerHandle first = Timer::CallBackOfIntervalTimer(1, false, "cd", Rec("1"));
    Timer::CallBackOfIntervalTimer(1, false, "cd", Rec("2"));
    EXPECT_EQ(Timer::GetTimer("cd"), first);
    EXPECT_FALSE(Timer::GetIsExistTimer("nope"));
    try {
        Timer::GetTimer("nope");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The two spaces after "Timer" belong to the message.
        EXPECT_STREQ(e.what(), "Get Timer  Exception not find ->nope<-");
    }
}

// The flag decides only whether the callbacks run; the timers of that name go in both cases, and a
// timer of another name stays.
TEST_F(TimerTest, DestroyByNameRemovesEveryTimerOfThatNameInCreationOrder) {
    for (bool isCallBack : {false, true}) {
        SCOPED_TRACE(isCallBack ? "with callbacks" : "without callbacks");
        Timer::DestroyAllTimer();
        Timer::CallBackOfIntervalTimer(1, false, "cd", Rec("cd1"));
        Timer::CallBackOfIntervalTimer(1, false, "cd", Rec("cd2"));
        TimerHandle other = Timer::CallBackOfIntervalTimer(1, false, "x", Rec("x"));
        Timer::DestroyTimer("cd", isCallBack);
        EXPECT_FALSE(Timer::GetIsExistTimer("cd"));
        EXPECT_EQ(Timer::m_timers.size(), 1u);
        EXPECT_TRUE(Live(other));
        EXPECT_EQ(TakeCalls(), isCallBack ? (Names{"cd1", "cd2"}) : Names{});
    }
}

TEST_F(TimerTest, DestroyByNameWithCallBackDoesNotChaseTimersTheCallbacksCreate) {
    // A count-down that restarts itself under the same name when it fires.
    std::function<void()> restart = [&] { Timer::CallBackOfIntervalTimer(1, false, 1, "cd", Rec("cd", restart)); };
    restart();
    // The callback adds a new "cd" while the old one is being destroyed. Only timers present at
    // the call may be handled, or this would never end: one call is recorded and one timer is
    // left. TearDown later removes that one without firing it, which matters because its callback
    // refers to the local function.
    Timer::DestroyTimer("cd", true);
    EXPECT_EQ(TakeCalls(), (Names{"cd"}));
    EXPECT_EQ(Timer::m_timers.size(), 1u);
}

// Calls by name stay silent when nothing matches, unlike calls with a removed handle, which log an
// error.
TEST_F(TimerTest, UnknownNamesAreIgnoredSilently) {
    Timer::DestroyTimer("nope", true);
    Timer::ResetTimer("nope");
    EXPECT_TRUE(log.lines().empty());
}

// ---- destroy and reset

TEST_F(TimerTest, DestroyWithCallBackFiresOnceEvenAfterEarlierFirings) {
    // Two frames give two ticks and the destruction gives the third; the frame after it must add
    // nothing.
    TimerHandle t = Timer::CallBackOfIntervalTimer(1, Rec("tick"));
    Frame(1);
    Frame(1);
    Timer::DestroyTimer(t, true);
    Frame(1);
    EXPECT_EQ(TakeCalls().size(), 3u);
    EXPECT_FALSE(Live(t));
}

TEST_F(TimerTest, RemovedHandleIsInertAndNamedInTheErrors) {
    // One timer is removed by hand and the other by finishing. Their handles must behave the same
    // from then on.
    TimerHandle destroyed = Timer::CallBackOfIntervalTimer(1, Rec("d"));
    TimerHandle finished = Timer::DelayCallBack(0, Rec("f"));
    Frame(1);
    Timer::DestroyTimer(destroyed);
    // Discards the firings of the frame above, so the empty check at the end speaks only for the
    // calls on removed handles.
    TakeCalls();
    for (const TimerHandle& t : {destroyed, finished}) {
        log.Clear();
        // Asks for the callback on purpose: for a timer no longer in the list it must not run, and
        // only the error is logged.
        Timer::DestroyTimer(t, true);
        Timer::ResetTimer(t);
        EXPECT_EQ(log.Errors(), (Names{"Timer DestroyTimer error: dont exist timer " + t->ToString(),
                                       "Timer ResetTimer error: dont exist timer " + t->ToString()}));
    }
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(Timer::m_timers.empty());
}

TEST_F(TimerTest, ResetRestartsTheWaitAndTheCount) {
    // After 2.5 s both timers have fired twice and are halfway through the third wait. The reset
    // has to clear the elapsed time and the firing count alike.
    TimerHandle byHandle = Timer::CallBackOfIntervalTimer(1, 3, Rec("h"));
    Timer::CallBackOfIntervalTimer(1, false, 3, "named", Rec("n"));
    Frame(1);
    Frame(1);
    Frame(0.5f);
    Timer::ResetTimer(byHandle);
    Timer::ResetTimer("named");
    EXPECT_EQ(byHandle->m_currentRepeat, 0);
    EXPECT_EQ(byHandle->m_currentTimer, 0);
    TakeCalls();
    Frame(0.5f);  // would have completed the wait without the reset
    EXPECT_TRUE(TakeCalls().empty());
    // The first of these frames brings the elapsed time to 1.5 s, which fires and drops the rest.
    // Three firings each show that the two from before the reset no longer count.
    for (int i = 0; i < 5; ++i) Frame(1);
    EXPECT_EQ(TakeCalls(), (Names{"h", "n", "h", "n", "h", "n"}));
    EXPECT_TRUE(Timer::m_timers.empty());
}

// All three callbacks are due although no time has passed. The first destroys the second before
// its turn, so that one stays silent and the third still fires.
TEST_F(TimerTest, DestroyAllWithCallBackFiresEachLiveTimerOnceInOrder) {
    TimerHandle later;
    Timer::CallBackOfIntervalTimer(1, Rec("a", [&] { Timer::DestroyTimer(later); }));
    later = Timer::CallBackOfIntervalTimer(1, Rec("destroyed by a"));
    Timer::DelayCallBack(1, Rec("c"));
    Timer::DestroyAllTimer(true);
    EXPECT_EQ(TakeCalls(), (Names{"a", "c"}));
    EXPECT_TRUE(Timer::m_timers.empty());
}

// ---- forms and contract

TEST_F(TimerTest, ConvenienceFormsChooseCountTimeKindAndName) {
    struct Case {
        const char* form;
        std::function<TimerHandle(const TimerCallBack&)> make;
        int count;
        bool ignoreTimeScale;
        const char* name;  // null: the hash-code name
    };
    // The type of the second argument picks the overload: true selects real time, while 4 is a
    // count. Delays get count 0, intervals without a count get -1.
    const Case cases[] = {
        {"Delay", [](auto& cb) { return Timer::DelayCallBack(2, cb); }, 0, false, nullptr},
        {"Delay real", [](auto& cb) { return Timer::DelayCallBack(2, true, cb); }, 0, true, nullptr},
        {"Interval", [](auto& cb) { return Timer::CallBackOfIntervalTimer(2, cb); }, -1, false, nullptr},
        {"Interval real", [](auto& cb) { return Timer::CallBackOfIntervalTimer(2, true, cb); }, -1, true, nullptr},
        {"Interval named", [](auto& cb) { return Timer::CallBackOfIntervalTimer(2, true, "n", cb); }, -1, true, "n"},
        {"Counted", [](auto& cb) { return Timer::CallBackOfIntervalTimer(2, 4, cb); }, 4, false, nullptr},
        {"Counted real", [](auto& cb) { return Timer::CallBackOfIntervalTimer(2, true, 4, cb); }, 4, true, nullptr},
        {"Counted named", [](auto& cb) { return Timer::CallBackOfIntervalTimer(2, false, 4, "m", cb); }, 4, false, "m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        TimerHandle t = c.make(Rec(c.form));
        EXPECT_EQ(t->m_timerSpace, 2);
        EXPECT_EQ(t->m_repeatCount, c.count);
        EXPECT_EQ(t->m_isIgnoreTimeScale, c.ignoreTimeScale);
        EXPECT_EQ(t->m_timerName, c.name ? std::string(c.name) : std::to_string(t->GetHashCode()));
        EXPECT_TRUE(Live(t));
    }
}

// OnPush only sets a mark, so the timer fires again in the next frame. OnPop puts the fields back
// to their empty state although the timer is still in the list.
TEST_F(TimerTest, PooledObjectContractResetsOnPopAndMarksOnPush) {
    TimerHandle t = Timer::CallBackOfIntervalTimer(1, true, 3, "n", Rec("x"), {1});
    Frame(1.5f);
    t->OnPush();
    EXPECT_TRUE(t->m_isStop);
    Frame(1);  // the mark does not stop a live timer
    EXPECT_EQ(TakeCalls().size(), 2u);
    t->OnPop();
    EXPECT_EQ(t->m_timerName, "");
    EXPECT_EQ(t->m_repeatCount, 0);
    EXPECT_EQ(t->m_currentRepeat, 0);
    EXPECT_FALSE(t->m_isIgnoreTimeScale);
    EXPECT_TRUE(t->m_callBack.IsEmpty());
    EXPECT_TRUE(t->m_objs.empty());
    EXPECT_EQ(t->m_timerSpace, 0);
    EXPECT_EQ(t->m_currentTimer, 0);
    EXPECT_FALSE(t->m_isDone);
    EXPECT_FALSE(t->m_isStop);
}

// Init is called twice but may subscribe only once. Each update here is worth a full wait, so a
// second subscription would give four ticks instead of two.
TEST_F(TimerTest, InitDrivesTimersFromTheApplicationUpdateOnce) {
    Timer::Init();
    Timer::Init();
    Timer::CallBackOfIntervalTimer(1, Rec("tick"));
    // The times are set directly because Frame would call Update itself and hide whether the event
    // does.
    engine::Time::deltaTime = engine::Time::unscaledDeltaTime = 1;
    ApplicationManager::s_OnApplicationUpdate.Invoke();
    ApplicationManager::s_OnApplicationUpdate.Invoke();
    EXPECT_EQ(TakeCalls(), (Names{"tick", "tick"}));
}

}  // namespace

namespace {

TEST_F(TimerTest, CallbackThatAddsManyTimersAndDestroysItselfRunsIntactAndOthersKeepTheirTurn) {
    // The label is read after the callback has destroyed its own timer, so the callable and its
    // captures must live until the call returns. It is held by value inside the callback.
    const std::string label = "first-" + std::string(40, '#');  // on the heap
    TimerHandle first;
    int token = 0;
    first = Timer::CallBackOfIntervalTimer(1, TimerCallBack::Bind(&token, [this, label, &first](const ObjectArray&) {
        // Growing the list in the middle of the walk may move its storage, so the walk cannot rely
        // on references into it while a callback runs.
        for (int i = 0; i < 64; ++i) Timer::DelayCallBack(1, Rec("added"));  // past the list's capacity
        Timer::DestroyTimer(first);
        calls.push_back(label);
    }));
    Timer::DelayCallBack(1, Rec("second"));
    Timer::CallBackOfIntervalTimer(1, Rec("third"));
    Frame(1);
    // The added timers got this frame's time, a whole wait.
    Names expected{label, "second", "third"};
    // New timers join at the end, so the 64 come after the two that were already waiting.
    expected.insert(expected.end(), 64, "added");
    EXPECT_EQ(TakeCalls(), expected);
    EXPECT_FALSE(Live(first));
    EXPECT_EQ(Timer::m_timers.size(), 1u);  // the endless third
    Frame(1);
    EXPECT_EQ(TakeCalls(), (Names{"third"}));
}

}  // namespace

// ---- the frame store behind the live fields

TEST_F(TimerTest, WritesToTheLiveFieldsReachTheNextFrame) {
    // At first neither wait is reached after half a second, so whatever fires later does so
    // because of the fields written in between.
    TimerHandle slow = Timer::CallBackOfIntervalTimer(100, Rec("slow"));
    TimerHandle frozen = Timer::CallBackOfIntervalTimer(1, Rec("frozen"));
    Frame(0.5f);
    EXPECT_FLOAT_EQ(slow->m_currentTimer, 0.5f);
    // Half a second has passed, so the shortened wait is not reached yet. The other timer,
    // switched to real time, gets 0.5 s from the next frame and completes its wait of 1, while
    // this one gains nothing.
    slow->m_timerSpace = 0.75f;
    frozen->m_isIgnoreTimeScale = true;
    Frame(0.5f, 0);  // game time stands still; real time runs
    EXPECT_EQ(TakeCalls(), (Names{"frozen"}));
    EXPECT_FLOAT_EQ(slow->m_currentTimer, 0.5f);
    // With the next frame the elapsed time is 0.8 s, past the new wait of 0.75.
    slow->m_currentTimer = 0.7f;
    Frame(0.1f);
    EXPECT_EQ(TakeCalls(), (Names{"slow"}));
    EXPECT_FALSE(slow->m_isDone);
    // Firing sets the elapsed time back to zero, and an endless timer is not marked as done.
    EXPECT_EQ(slow->m_currentTimer, 0);
}

TEST_F(TimerTest, CopiesOfATimerObjectKeepTheirOwnFields) {
    TimerHandle t = Timer::CallBackOfIntervalTimer(2, Rec("t"));
    Frame(1);
    // The copy must take the current values and then go its own way: writing 0 and 50 to it may
    // not delay the original, which fires at 2 s.
    TimerEvent copy = *t;
    EXPECT_FLOAT_EQ(copy.m_currentTimer, 1);
    EXPECT_FLOAT_EQ(copy.m_timerSpace, 2);
    copy.m_currentTimer = 0;
    copy.m_timerSpace = 50;
    EXPECT_FLOAT_EQ(t->m_currentTimer, 1);
    EXPECT_FLOAT_EQ(t->m_timerSpace, 2);
    Frame(1);
    EXPECT_EQ(TakeCalls(), (Names{"t"}));
    TimerEvent assigned;
    assigned = *t;
    EXPECT_EQ(assigned.m_timerName, t->m_timerName);
    // Equal values would not show shared storage; differing addresses do show that the fields are
    // separate.
    EXPECT_NE(&assigned.m_currentTimer, &t->m_currentTimer);
}

TEST_F(TimerTest, ATimerNobodyHoldsLivesThroughItsCallbackAndGoesWhenItLeaves) {
    // A weak pointer lets the test watch the timer without keeping it alive.
    std::weak_ptr<TimerEvent> seen;
    {
        TimerHandle t = Timer::CallBackOfIntervalTimer(1, Rec("self", [&] {
                                                           // The temporary handle ends with this statement, and
                                                           // the timer has left the list. The next lock gives a
                                                           // usable pointer only if the running update still
                                                           // holds the timer.
                                                           Timer::DestroyTimer(seen.lock());
                                                           // Its arguments and fields are still there.
                                                           calls.push_back(std::to_string(seen.lock()->m_objs.size()));
                                                       }),
                                                       ObjectArray{std::any(1), std::any(2)});
        seen = t;
    }
    EXPECT_FALSE(seen.expired());  // held by the list
    Frame(1);
    EXPECT_EQ(TakeCalls(), (Names{"self", "2"}));
    EXPECT_TRUE(seen.expired());

    // The returned handle is dropped at once, so from here on only the list keeps the timer alive
    // until it has fired.
    std::weak_ptr<TimerEvent> once = Timer::DelayCallBack(0, Rec("once"));
    Frame(0);
    EXPECT_EQ(TakeCalls(), (Names{"once"}));
    EXPECT_TRUE(once.expired());
    std::weak_ptr<TimerEvent> destroyed = Timer::DelayCallBack(5, Rec("never"));
    // The handle made by lock lasts until the call is complete, so expiry can be checked on the
    // next line.
    Timer::DestroyTimer(destroyed.lock());
    EXPECT_TRUE(destroyed.expired());
}

TEST_F(TimerTest, CallbackAndCountsAreLiveFieldsToo) {
    TimerHandle t = Timer::CallBackOfIntervalTimer(1, Rec("first", [&] {
                                                       // Replaced during its own call: this call ends as it began.
                                                       t->m_callBack = Rec("second");
                                                       // Runs after the assignment has replaced the
                                                       // callback, and it still uses a captured pointer, so
                                                       // the old callable must not be freed by that
                                                       // assignment.
                                                       calls.push_back("first-end");
                                                   }));
    Frame(1);
    Frame(1);
    EXPECT_EQ(TakeCalls(), (Names{"first", "first-end", "second"}));
    t->m_repeatCount = 4;  // the endless timer now stops at its fourth firing
    EXPECT_EQ(t->m_currentRepeat, 0);
    // The endless timer had kept its count at 0 despite two firings. Starting from 2, the next
    // firing makes 3 and leaves it live, and the one after makes 4 and ends it.
    t->m_currentRepeat = 2;
    Frame(1);
    EXPECT_TRUE(Live(t));
    Frame(1);
    EXPECT_EQ(TakeCalls(), (Names{"second", "second"}));
    EXPECT_FALSE(Live(t));
}

TEST_F(TimerTest, ACallbackGoesWithItsTimer) {
    // The callback captures this pointer by value, so after the local one is reset the callback
    // alone owns the int. Its expiry shows that the callable was freed together with the finished
    // timer.
    auto target = std::make_shared<int>(0);
    std::weak_ptr<int> seen = target;
    int token = 0;
    std::weak_ptr<TimerEvent> timer =
        Timer::DelayCallBack(0, TimerCallBack::Bind(&token, [target](const ObjectArray&) { ++*target; }));
    target.reset();
    EXPECT_FALSE(seen.expired());
    Frame(0);
    EXPECT_TRUE(timer.expired());
    EXPECT_TRUE(seen.expired());
}
