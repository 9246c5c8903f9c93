/*
 * Exercises a static event bus on which handlers are registered under an enumeration value, a text
 * or an object type, and a dispatch runs the persistent handlers before the one-shot ones. Since
 * the bus outlives a test, the fixture resets it before and after each one. Most handlers are
 * Probe objects that write their names into the fixture's call list, which the tests compare with
 * the expected order, next to the captured warnings and errors. Rules shared by several kinds of
 * key are written once as parameterised tests: kSpaces supplies the key spaces and kWalkedLists
 * the lists that are walked handler by handler.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <ostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ErrorOf.h"
#include "support/LogCapture.h"
#include "app/GlobalEvent.h"
#include "engine/TypeRegistry.h"

using testsupport::LogCapture;

namespace {

enum class Alpha { One = 1, Two = 2 };
enum class Beta { Uno = 1 };  // same number as Alpha::One; no registered names
// The names let the duplicate warning print "One" for Alpha::One, where the unregistered Beta::Uno
// appears as "1".
MUSEUM_REGISTER_ENUM(Alpha, {{"One", 1}, {"Two", 2}});

// Payload of the typed events; n tells one dispatch from the next in the recorded texts.
struct Ping {
    int n = 0;
};

// A handler with identity: handles of the same probe compare equal. It
// records its name, then does `then`.
struct Probe {
    std::string name;
    // Must be set before On runs, because On writes through it without a check. The fixture's P()
    // points it at its own list.
    std::vector<std::string>* calls = nullptr;
    std::function<void(const ObjectArray&)> then;
    void On(const ObjectArray& args) {
        // Recorded before the action runs, so a probe that throws still appears, and whatever its
        // action triggers is listed after it.
        calls->push_back(name);
        if (then) then(args);
    }
    // Binds to this object's address, so a probe has to stay where it is while one of its handles
    // is registered.
    EventHandle Handle() { return EventHandle::Bind(this, &Probe::On); }
};

// Throws an exception that carries a nested cause. The log is expected to show both messages,
// outer one first, each on its own line as in kNestedText.
[[noreturn]] void ThrowNested() { testsupport::ThrowNested("save failed", "disk full"); }
const char* const kNestedText = "save failed\ndisk full";

class GlobalEventTest : public ::testing::Test {
protected:
    void SetUp() override { GlobalEvent::ResetForTests(); }
    // Drops the handlers while the probes they point to still exist, since the fixture's members
    // are destroyed only after TearDown.
    void TearDown() override { GlobalEvent::ResetForTests(); }

    // Makes a probe that the fixture owns. The returned reference stays valid when more are added,
    // because the vector holds pointers and growing it moves those, not the probes.
    Probe& P(const std::string& name, std::function<void(const ObjectArray&)> then = {}) {
        m_probes.push_back(std::make_unique<Probe>(Probe{name, &calls, std::move(then)}));
        return *m_probes.back();
    }
    // Hands out the list and leaves it empty, so each comparison covers only what ran since the
    // previous one.
    std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    // Being a member, it is in place before SetUp and collects during the whole test body.
    LogCapture log;

private:
    std::vector<std::unique_ptr<Probe>> m_probes;
};

using Calls = std::vector<std::string>;

// ---- behaviour shared by the enumeration and text key spaces

struct KeySpace {
    // Becomes part of the test name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* keyName;  // how the duplicate warning names the key
    // Plain function pointers are enough, because the lambdas in the table capture nothing. They
    // hide the key type, so one test body serves both key spaces.
    void (*add)(const EventHandle&, bool isUseOnce);
    void (*remove)(const EventHandle&);
    void (*removeKey)();
    void (*dispatch)(const ObjectArray&);
};

// The order of the rows matters: kWalkedLists picks them by index, 0 for the enumeration key and 1
// for the text key.
const KeySpace kSpaces[] = {
    {"Enum", "One", [](const EventHandle& h, bool once) { GlobalEvent::AddEvent(Alpha::One, h, once); },
     [](const EventHandle& h) { GlobalEvent::RemoveEvent(Alpha::One, h); },
     [] { GlobalEvent::RemoveEvent(Alpha::One); },
     [](const ObjectArray& a) { GlobalEvent::DispatchEvent(Alpha::One, a); }},
    {"Text", "hall_open", [](const EventHandle& h, bool once) { GlobalEvent::AddEvent("hall_open", h, once); },
     [](const EventHandle& h) { GlobalEvent::RemoveEvent("hall_open", h); },
     [] { GlobalEvent::RemoveEvent(std::string("hall_open")); },
     [](const ObjectArray& a) { GlobalEvent::DispatchEvent("hall_open", a); }},
};

// googletest finds this through argument-dependent lookup and prints the short name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const KeySpace& s, std::ostream* os) { *os << s.name; }

class EachKeySpace : public GlobalEventTest, public ::testing::WithParamInterface<KeySpace> {};

INSTANTIATE_TEST_SUITE_P(GlobalEvent, EachKeySpace, ::testing::ValuesIn(kSpaces),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(EachKeySpace, PersistentRunsBeforeOneShotAndOneShotRunsOnlyOnce) {
    const auto& s = GetParam();
    // Added before the persistent handler, so the expected order cannot come from the order of
    // adding.
    s.add(P("once").Handle(), true);
    s.add(P("always").Handle(), false);
    s.dispatch({});
    EXPECT_EQ(TakeCalls(), (Calls{"always", "once"}));
    s.dispatch({});
    EXPECT_EQ(TakeCalls(), (Calls{"always"}));
}

TEST_P(EachKeySpace, HandlersReceiveTheArguments) {
    const auto& s = GetParam();
    std::vector<int> seen;
    // The persistent probe reads argument 0 and the one-shot probe argument 1, so the result 7, 8
    // shows that both lists get the whole array.
    s.add(P("h", [&](const ObjectArray& a) { seen.push_back(std::any_cast<int>(a.at(0))); }).Handle(), false);
    s.add(P("o", [&](const ObjectArray& a) { seen.push_back(std::any_cast<int>(a.at(1))); }).Handle(), true);
    s.dispatch({7, 8});
    EXPECT_EQ(seen, (std::vector<int>{7, 8}));
}

TEST_P(EachKeySpace, OneShotAddedDuringDispatchIsDroppedWithTheList) {
    const auto& s = GetParam();
    Probe& late = P("late");
    // The late handler joins the one-shot list while that list is being walked. It still runs in
    // this dispatch and then goes with the list, so the second dispatch runs nothing.
    s.add(P("first", [&](const ObjectArray&) { s.add(late.Handle(), true); }).Handle(), true);
    s.dispatch({});
    EXPECT_EQ(TakeCalls(), (Calls{"first", "late"}));
    s.dispatch({});
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_P(EachKeySpace, OneShotThatReaddsItselfDuringDispatchIsRefusedAndDropped) {
    const auto& s = GetParam();
    // Captured by reference and filled in once P() returns; the handler reads it only at dispatch,
    // when it is set.
    Probe* self = nullptr;
    self = &P("self", [&](const ObjectArray&) { s.add(self->Handle(), true); });
    s.add(self->Handle(), true);
    s.dispatch({});
    s.dispatch({});
    EXPECT_EQ(TakeCalls(), (Calls{"self"}));
    // The entry still counts as registered while its handler runs, so the add from inside is a
    // duplicate: one warning, and no second run.
    EXPECT_EQ(log.Of(engine::LogType::Warning).size(), 1u);
}

TEST_P(EachKeySpace, DuplicateOneShotIsWarnedAndNotAdded) {
    const auto& s = GetParam();
    Probe& h = P("h");
    s.add(h.Handle(), true);
    s.add(h.Handle(), true);
    EXPECT_EQ(log.Of(engine::LogType::Warning),
              (Calls{std::string("already existing EventType: ") + s.keyName + " handle: Delegate(1)"}));
    s.dispatch({});
    EXPECT_EQ(TakeCalls(), (Calls{"h"}));
}

TEST_P(EachKeySpace, EachOneShotCallbackIsGuardedByItself) {
    const auto& s = GetParam();
    // Only its address is used, as the identity of a lambda that has no object of its own.
    int token = 0;
    EventHandle both = EventHandle::Bind(&token, [](const ObjectArray&) { ThrowNested(); });
    // The handle now holds two callbacks and the first one throws. The second still runs, so the
    // guard sits around each callback and not around the handle.
    both.Add(P("second of same handle").Handle());
    s.add(both, true);
    s.add(P("after").Handle(), true);
    s.dispatch({});
    EXPECT_EQ(TakeCalls(), (Calls{"second of same handle", "after"}));
    EXPECT_EQ(log.Errors(), (Calls{kNestedText}));
}

TEST_P(EachKeySpace, OneShotDispatchingItsOwnKeyRunsEachHandlerOnce) {
    const auto& s = GetParam();
    // Dispatches its own key while it is running. A nested walk that ran this handler again would
    // recurse without end, and if both walks ran "b", it would be listed twice.
    s.add(P("a", [&](const ObjectArray&) { s.dispatch({}); }).Handle(), true);
    s.add(P("b").Handle(), true);
    s.dispatch({});
    EXPECT_EQ(TakeCalls(), (Calls{"a", "b"}));
}

// Walk rules of the handler lists: the one-shot lists of both key spaces and
// the persistent lists of text keys (the persistent handlers of an enumeration
// key form one multicast call, which runs as it stood when the dispatch began).
struct WalkedList {
    const char* name;
    // Points into kSpaces above, so a test can pair one key space with either kind of list.
    const KeySpace* space;
    // Passed on with each add in a test, which selects the list that gets walked.
    bool once;
};
const WalkedList kWalkedLists[] = {
    {"EnumOneShot", &kSpaces[0], true},
    {"TextOneShot", &kSpaces[1], true},
    {"TextPersistent", &kSpaces[1], false},
};

void PrintTo(const WalkedList& w, std::ostream* os) { *os << w.name; }

class EachWalkedList : public GlobalEventTest, public ::testing::WithParamInterface<WalkedList> {};

INSTANTIATE_TEST_SUITE_P(GlobalEvent, EachWalkedList, ::testing::ValuesIn(kWalkedLists),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(EachWalkedList, HandlerRemovedDuringWalkDoesNotRunAndNoneIsSkipped) {
    const auto& s = *GetParam().space;
    const bool once = GetParam().once;
    Probe& victim = P("victim");
    Probe* self = nullptr;
    // Takes out its own entry while it runs. After the remover the list is remover, self, last;
    // without self, "last" slides from index 2 to index 1, so a walk that simply stepped on to 2
    // would miss it.
    self = &P("self", [&](const ObjectArray&) { s.remove(self->Handle()); });
    s.add(P("remover", [&](const ObjectArray&) { s.remove(victim.Handle()); }).Handle(), once);
    s.add(self->Handle(), once);
    s.add(victim.Handle(), once);
    s.add(P("last").Handle(), once);
    s.dispatch({});
    EXPECT_EQ(TakeCalls(), (Calls{"remover", "self", "last"}));
}

TEST_P(EachWalkedList, DroppingTheKeyDuringDispatchStopsItsHandlers) {
    const auto& s = *GetParam().space;
    const bool once = GetParam().once;
    s.add(P("dropper", [&](const ObjectArray&) { s.removeKey(); }).Handle(), once);
    s.add(P("never").Handle(), once);
    s.dispatch({});
    // Shows that the key stays empty afterwards, and that the walk did not merely stop early.
    s.dispatch({});
    EXPECT_EQ(TakeCalls(), (Calls{"dropper"}));
}

TEST_P(EachWalkedList, HandlerAddedDuringWalkRunsInThatWalk) {
    const auto& s = *GetParam().space;
    const bool once = GetParam().once;
    Probe& late = P("late");
    // The new handler goes into the list being walked, so the walk has to follow the current end
    // and not a length taken at the start.
    s.add(P("adder", [&](const ObjectArray&) { s.add(late.Handle(), once); }).Handle(), once);
    s.dispatch({});
    EXPECT_EQ(TakeCalls(), (Calls{"adder", "late"}));
}

TEST_P(EachKeySpace, UnknownKeysAndHandlersAreIgnoredSilently) {
    const auto& s = GetParam();
    s.dispatch({});
    // Two different misses are covered: a key that holds nothing here, and below a known key with
    // a handler that was not added to it.
    s.remove(P("stranger").Handle());
    s.removeKey();
    s.add(P("h").Handle(), false);
    s.remove(P("other").Handle());
    s.dispatch({});
    EXPECT_EQ(TakeCalls(), (Calls{"h"}));
    EXPECT_TRUE(log.lines().empty());
}

// ---- enumeration keys

TEST_F(GlobalEventTest, EnumValuesOfTwoTypesWithTheSameNumberAreDifferentKeys) {
    GlobalEvent::AddEvent(Alpha::One, P("alpha").Handle());
    GlobalEvent::AddEvent(Beta::Uno, P("beta").Handle(), true);
    GlobalEvent::DispatchEvent(Beta::Uno);
    GlobalEvent::DispatchEvent(Alpha::One);
    // Both values are the number 1. With a key made from the number alone, this call would remove
    // the Alpha handler too, and the last dispatch would run nothing.
    GlobalEvent::RemoveEvent(Beta::Uno);
    GlobalEvent::DispatchEvent(Alpha::One);
    EXPECT_EQ(TakeCalls(), (Calls{"beta", "alpha", "alpha"}));
}

TEST_F(GlobalEventTest, DuplicateWarningNamesAnUnnamedEnumValueByItsNumber) {
    Probe& h = P("h");
    GlobalEvent::AddEvent(Beta::Uno, h.Handle(), true);
    GlobalEvent::AddEvent(Beta::Uno, h.Handle(), true);
    EXPECT_EQ(log.Of(engine::LogType::Warning), (Calls{"already existing EventType: 1 handle: Delegate(1)"}));
}

TEST_F(GlobalEventTest, PersistentEnumHandlerAddedTwiceRunsTwiceAndOneRemoveTakesOne) {
    Probe& h = P("h");
    GlobalEvent::AddEvent(Alpha::Two, h.Handle());
    // Persistent enumeration handlers are not checked for duplicates, unlike one-shots and text
    // keys: two entries, two runs, no warning.
    GlobalEvent::AddEvent(Alpha::Two, h.Handle());
    GlobalEvent::DispatchEvent(Alpha::Two);
    EXPECT_EQ(TakeCalls(), (Calls{"h", "h"}));
    // Takes one of the two equal entries, so the next dispatch runs the handler once.
    GlobalEvent::RemoveEvent(Alpha::Two, h.Handle());
    GlobalEvent::DispatchEvent(Alpha::Two);
    EXPECT_EQ(TakeCalls(), (Calls{"h"}));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GlobalEventTest, EnumKeyWhosePersistentHandlersWereRemovedDispatchesNothingAndLogsNothing) {
    Probe& h = P("h");
    GlobalEvent::AddEvent(Alpha::One, h.Handle());
    GlobalEvent::RemoveEvent(Alpha::One, h.Handle());
    // The key was used before but has no persistent handler left to call; the dispatch must take
    // that quietly.
    GlobalEvent::DispatchEvent(Alpha::One);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GlobalEventTest, FailingPersistentEnumHandlerSkipsLaterPersistentOnesButNotOneShots) {
    GlobalEvent::AddEvent(Alpha::One, P("before").Handle());
    GlobalEvent::AddEvent(Alpha::One, P("thrower", [](const ObjectArray&) { ThrowNested(); }).Handle());
    GlobalEvent::AddEvent(Alpha::One, P("skipped").Handle());
    GlobalEvent::AddEvent(Alpha::One, P("once").Handle(), true);
    EXPECT_NO_THROW(GlobalEvent::DispatchEvent(Alpha::One));
    // The persistent handlers of an enumeration key run as one call under one guard, so the throw
    // ends that call before "skipped". The one-shot list follows separately and still runs.
    EXPECT_EQ(TakeCalls(), (Calls{"before", "thrower", "once"}));
    EXPECT_EQ(log.Errors(), (Calls{kNestedText}));
}

TEST_F(GlobalEventTest, RegisterInfoUndoesItsRegistration) {
    Probe& h = P("h");
    GlobalEvent::AddEvent(Alpha::Two, h.Handle());
    GlobalEvent::AddEvent(Alpha::Two, P("other").Handle());
    // Holds a second handle made from the same probe. Removal goes by equality, so it finds the
    // entry that the first handle made and leaves the other probe alone.
    EventHandRegisterInfo info{GlobalEvent::Key(Alpha::Two), h.Handle()};
    info.RemoveListener();
    GlobalEvent::DispatchEvent(Alpha::Two);
    EXPECT_EQ(TakeCalls(), (Calls{"other"}));
}

// ---- text keys

TEST_F(GlobalEventTest, DuplicatePersistentTextHandlerIsWarnedAndRunsOnce) {
    Probe& h = P("h");
    GlobalEvent::AddEvent("k", h.Handle());
    // In contrast to enumeration keys, the persistent list of a text key refuses a handler it
    // already holds.
    GlobalEvent::AddEvent("k", h.Handle());
    GlobalEvent::DispatchEvent("k");
    EXPECT_EQ(TakeCalls(), (Calls{"h"}));
    EXPECT_EQ(log.Of(engine::LogType::Warning), (Calls{"already existing EventType: k handle: Delegate(1)"}));
}

TEST_F(GlobalEventTest, EachPersistentTextCallbackIsGuardedByItself) {
    GlobalEvent::AddEvent("k", P("thrower", [](const ObjectArray&) { ThrowNested(); }).Handle());
    GlobalEvent::AddEvent("k", P("next").Handle());
    GlobalEvent::DispatchEvent("k");
    // A handler that threw stays registered, so the second dispatch runs both again and logs the
    // error a second time.
    GlobalEvent::DispatchEvent("k");
    EXPECT_EQ(TakeCalls(), (Calls{"thrower", "next", "thrower", "next"}));
    EXPECT_EQ(log.Errors(), (Calls{kNestedText, kNestedText}));
}

TEST_F(GlobalEventTest, RemovingATextHandlerTakesItFromBothLists) {
    Probe& h = P("h");
    GlobalEvent::AddEvent("k", h.Handle());
    GlobalEvent::AddEvent("k", h.Handle(), true);
    // The same handler was added as persistent and as one-shot. One remove has to clear both, or
    // the dispatch would still record "h".
    GlobalEvent::RemoveEvent("k", h.Handle());
    GlobalEvent::DispatchEvent("k");
    EXPECT_TRUE(TakeCalls().empty());
}

// ---- typed events

TEST_F(GlobalEventTest, TypedHandlersReceiveTheObjectAndOneShotsAreClearedAfterDispatch) {
    std::vector<std::string> seen;
    int token = 0;
    GlobalEvent::AddTypeEvent<Ping>(EventHandleT<Ping>::Bind(&token, [&](const Ping& e, const ObjectArray& a) {
        seen.push_back("p" + std::to_string(e.n) + std::any_cast<std::string>(a.at(0)));
    }));
    GlobalEvent::AddTypeEvent<Ping>(
        EventHandleT<Ping>::Bind(&seen, [&](const Ping& e, const ObjectArray&) { seen.push_back("o" + std::to_string(e.n)); }),
        true);
    // any_cast needs the exact stored type, so the argument is given as a std::string; a bare
    // literal would be stored as const char* and the cast would throw.
    GlobalEvent::DispatchTypeEvent(Ping{1}, {std::string("x")});
    GlobalEvent::DispatchTypeEvent(Ping{2}, {std::string("y")});
    EXPECT_EQ(seen, (Calls{"p1x", "o1", "p2y"}));
}

TEST_F(GlobalEventTest, OneShotTypedHandlerAddedByPersistentOneRunsInThatDispatchThenIsCleared) {
    int runs = 0, token = 0;
    auto once = EventHandleT<Ping>::Bind(&runs, [&](const Ping&, const ObjectArray&) { ++runs; });
    GlobalEvent::AddTypeEvent<Ping>(EventHandleT<Ping>::Bind(&token, [&](const Ping& e, const ObjectArray&) {
        // Limited to the first dispatch, so the second one shows whether the one-shot was cleared:
        // runs goes from 0 to 1 and then stays at 1.
        if (e.n == 1) GlobalEvent::AddTypeEvent<Ping>(once, true);
    }));
    GlobalEvent::DispatchTypeEvent(Ping{1});
    EXPECT_EQ(runs, 1);
    GlobalEvent::DispatchTypeEvent(Ping{2});
    EXPECT_EQ(runs, 1);
}

TEST_F(GlobalEventTest, FailingTypedHandlerEndsItsDispatcherCallOnly) {
    std::vector<std::string> seen;
    // The three variables only lend their addresses as distinct identities; their values are not
    // used.
    int a = 0, b = 0, c = 0;
    GlobalEvent::AddTypeEvent<Ping>(EventHandleT<Ping>::Bind(&a, [](const Ping&, const ObjectArray&) { ThrowNested(); }));
    GlobalEvent::AddTypeEvent<Ping>(EventHandleT<Ping>::Bind(&b, [&](const Ping&, const ObjectArray&) { seen.push_back("skipped"); }));
    GlobalEvent::AddTypeEvent<Ping>(EventHandleT<Ping>::Bind(&c, [&](const Ping&, const ObjectArray&) { seen.push_back("once"); }),
                                    true);
    EXPECT_NO_THROW(GlobalEvent::DispatchTypeEvent(Ping{}));
    // The persistent typed handlers share one guard, so the throw also costs the second one its
    // turn. The one-shot is called separately.
    EXPECT_EQ(seen, (Calls{"once"}));
    EXPECT_EQ(log.Errors(), (Calls{kNestedText}));
}

TEST_F(GlobalEventTest, TypedHandlersAcceptDuplicatesAndRemoveByIdentityOrAll) {
    int runs = 0, other = 0;
    auto h = EventHandleT<Ping>::Bind(&runs, [&](const Ping&, const ObjectArray&) { ++runs; });
    GlobalEvent::AddTypeEvent<Ping>(h);
    GlobalEvent::AddTypeEvent<Ping>(h);
    GlobalEvent::DispatchTypeEvent(Ping{});
    EXPECT_EQ(runs, 2);
    // Takes one of the two equal entries, so the next dispatch adds a single run: 2 + 1 = 3.
    GlobalEvent::RemoveTypeEvent<Ping>(h);
    GlobalEvent::DispatchTypeEvent(Ping{});
    EXPECT_EQ(runs, 3);
    GlobalEvent::AddTypeEvent<Ping>(EventHandleT<Ping>::Bind(&other, [&](const Ping&, const ObjectArray&) { ++other; }));
    // Without a handler it clears the whole type, including the one bound to other, so the counts
    // stay at 3 and 0.
    GlobalEvent::RemoveTypeEvent<Ping>();
    GlobalEvent::DispatchTypeEvent(Ping{});
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(other, 0);
}

// ---- whole bus

TEST_F(GlobalEventTest, RemoveAllEventKeepsTextOneShotsAndTypedHandlers) {
    int typed = 0;
    GlobalEvent::AddEvent(Alpha::One, P("enum").Handle());
    GlobalEvent::AddEvent(Alpha::One, P("enum once").Handle(), true);
    GlobalEvent::AddEvent("k", P("text").Handle());
    GlobalEvent::AddEvent("k", P("text once").Handle(), true);
    GlobalEvent::AddTypeEvent<Ping>(EventHandleT<Ping>::Bind(&typed, [&](const Ping&, const ObjectArray&) { ++typed; }));
    // Three of the five registrations go: both enumeration handlers and the persistent text
    // handler. The other two must still answer below.
    GlobalEvent::RemoveAllEvent();
    GlobalEvent::DispatchEvent(Alpha::One);
    GlobalEvent::DispatchEvent("k");
    GlobalEvent::DispatchTypeEvent(Ping{});
    EXPECT_EQ(TakeCalls(), (Calls{"text once"}));
    EXPECT_EQ(typed, 1);
}

}  // namespace

namespace {

TEST_P(EachWalkedList, HandlerThatRemovesItselfGrowsAndDropsTheListStillRunsIntact) {
    const auto& s = *GetParam().space;
    const bool once = GetParam().once;
    // 5 + 40 = 45 characters, more than the small-string buffers of the common standard libraries
    // hold. If the running callback were destroyed too early, its captured copy would be freed
    // memory.
    const std::string label = "self-" + std::string(40, '#');  // on the heap
    int token = 0;
    std::vector<Probe*> extra;
    // Made before the dispatch, so that the handler itself only has to register them.
    for (int i = 0; i < 64; ++i) extra.push_back(&P("extra" + std::to_string(i)));
    EventHandle self = EventHandle::Bind(&token, [&, label](const ObjectArray&) {
        // A different lambda with the same token: equality goes by the bound address here, so this
        // removes the handler that is running.
        s.remove(EventHandle::Bind(&token, [](const ObjectArray&) {}));
        for (Probe* p : extra) s.add(p->Handle(), once);  // past the list's capacity
        s.removeKey();
        calls.push_back(label);  // the captured text after all that
    });
    s.add(self, once);
    s.add(P("after").Handle(), once);
    s.dispatch({});
    // Neither the 64 extras nor "after" run, because the key is dropped before the walk can reach
    // them.
    EXPECT_EQ(TakeCalls(), (Calls{label}));
    s.dispatch({});
    EXPECT_EQ(TakeCalls(), Calls{});
}

}  // namespace
