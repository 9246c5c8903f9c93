/*
 * Checks the event bus by subscribing recorders under a name, emitting, and comparing the strings
 * the listeners wrote. On adds a listener to the list of its name, Emit calls that list with
 * arguments whose types must match, and Off takes one listener out, dropping the name once its
 * list is empty. A name can be plain text or a typed GameEvent key, and both lead to the same
 * list. Listeners point at recorders on the test's stack, so a test has to take them off before it
 * returns, or the bus would keep a dangling target.
 */
#include "support/ErrorOf.h"
#include "game/EventHelper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The bus lives for the whole process, so every test uses names of its own.

namespace {

// The recording methods write their parameter types next to the values, so one comparison of calls
// shows which listener ran, with what, and in which order.
struct Recorder {
    std::vector<std::string> calls;
    void OnInt(int v) { calls.push_back("int " + std::to_string(v)); }
    void OnInt64(int64_t v) { calls.push_back("int64 " + std::to_string(v)); }
    void OnText(std::string v) { calls.push_back("text " + v); }
    void OnNone() { calls.push_back("none"); }
    void OnPair(int a, bool b) { calls.push_back("pair " + std::to_string(a) + (b ? " true" : " false")); }
    void OnFive(int a, int64_t b, float c, std::string d, bool e) {
        // std::to_string prints a float with six decimals, so 0.5f is recorded as 0.500000.
        calls.push_back("five " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + d +
                        (e ? " true" : " false"));
    }
    void Throw(int) { throw std::runtime_error("listener failed"); }
};

using testsupport::ErrorOf;

}  // namespace

// Emitting a name nobody listens to is no error, with or without arguments. The second check shows
// that the emissions did not create an entry for the name either.
TEST(EventHelper, EmitWithoutListenersIsQuiet) {
    EXPECT_FALSE(EventHelper::HasEventListener("eh_nobody"));
    EXPECT_NO_THROW(EventHelper::Emit("eh_nobody", 3));
    EXPECT_NO_THROW(EventHelper::Emit("eh_nobody"));
    EXPECT_FALSE(EventHelper::HasEventListener("eh_nobody"));
}

// Adding the same object and method twice is not merged: the listener runs twice for one Emit. One
// Off removes one of the two, and only the second Off empties the list and with it the entry.
TEST(EventHelper, ListenersRunInAddOrderOncePerPresence) {
    Recorder r;
    EventHelper::On("eh_order", &r, &Recorder::OnInt);
    EventHelper::On("eh_order", &r, &Recorder::OnInt);
    EventHelper::Emit("eh_order", 7);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"int 7", "int 7"}));
    EventHelper::Off("eh_order", &r, &Recorder::OnInt);
    r.calls.clear();
    EventHelper::Emit("eh_order", 8);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"int 8"}));
    EventHelper::Off("eh_order", &r, &Recorder::OnInt);
    EXPECT_FALSE(EventHelper::HasEventListener("eh_order"));
}

TEST(EventHelper, AllAritiesAndTextLiterals) {
    Recorder r;
    EventHelper::On("eh_none", &r, &Recorder::OnNone);
    EventHelper::On("eh_text", &r, &Recorder::OnText);
    EventHelper::On("eh_pair", &r, &Recorder::OnPair);
    EventHelper::On("eh_five", &r, &Recorder::OnFive);
    EventHelper::Emit("eh_none");
    // A literal has to reach a listener that takes std::string, although its own type is a char
    // array; the next line sends a real std::string to the same listener.
    EventHelper::Emit("eh_text", "login failed");
    EventHelper::Emit("eh_text", std::string("again"));
    EventHelper::Emit("eh_pair", 3, true);
    EventHelper::Emit("eh_five", 1, int64_t{2}, 0.5f, "x", false);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"none", "text login failed", "text again", "pair 3 true",
                                                 "five 1 2 0.500000 x false"}));
    EventHelper::Off("eh_none", &r, &Recorder::OnNone);
    EventHelper::Off("eh_text", &r, &Recorder::OnText);
    EventHelper::Off("eh_pair", &r, &Recorder::OnPair);
    EventHelper::Off("eh_five", &r, &Recorder::OnFive);
}

// The first listener fixes the argument types of a name. A later On with other types throws before
// it changes the list, so the int listener still gets its event afterwards.
TEST(EventHelper, AddingAnotherListenerTypeFailsAndKeepsTheFirst) {
    Recorder r;
    EventHelper::On("eh_gold", &r, &Recorder::OnInt);
    EXPECT_EQ(ErrorOf([&] { EventHelper::On("eh_gold", &r, &Recorder::OnInt64); }),
              "try to add a wrong type for delegate eh_gold，the event delegate is Callback<int>，the new one is "
              "Callback<int64>");
    EventHelper::Emit("eh_gold", 1);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"int 1"}));
    EventHelper::Off("eh_gold", &r, &Recorder::OnInt);
}

// With a plain name the event type comes from the argument as written. The literal 5 is an int and
// does not widen to the listener's int64_t, so the call throws; leaving the argument out fails in
// the same way. The caller has to name the type, as in Emit<int64_t>, or pass an int64_t value.
TEST(EventHelper, EmittingAnotherArgumentTypeFails) {
    Recorder r;
    EventHelper::On("update_gold_eh", &r, &Recorder::OnInt64);
    EXPECT_EQ(ErrorOf([&] { EventHelper::Emit("update_gold_eh", 5); }),
              "event error：event update_gold_eh has a deffrent type delegate");
    EXPECT_EQ(ErrorOf([&] { EventHelper::Emit("update_gold_eh"); }),
              "event error：event update_gold_eh has a deffrent type delegate");
    EventHelper::Emit<int64_t>("update_gold_eh", 5);
    EventHelper::Emit("update_gold_eh", int64_t{6});
    EXPECT_EQ(r.calls, (std::vector<std::string>{"int64 5", "int64 6"}));
    EventHelper::Off("update_gold_eh", &r, &Recorder::OnInt64);
}

// The type of a name lasts only as long as its entry. Once the last int listener is off, the same
// name accepts a text listener.
TEST(EventHelper, EmptiedNameTakesANewListenerType) {
    Recorder r;
    EventHelper::On("eh_reuse", &r, &Recorder::OnInt);
    EventHelper::Off("eh_reuse", &r, &Recorder::OnInt);
    EXPECT_FALSE(EventHelper::HasEventListener("eh_reuse"));
    EXPECT_NO_THROW(EventHelper::On("eh_reuse", &r, &Recorder::OnText));
    EventHelper::Emit("eh_reuse", "ok");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"text ok"}));
    EventHelper::Off("eh_reuse", &r, &Recorder::OnText);
}

TEST(EventHelper, OffOfAnAbsentListenerKeepsTheList) {
    Recorder a, b;
    EventHelper::On("eh_absent", &a, &Recorder::OnInt);
    // The method matches but the object does not, so nothing is removed: a listener is identified
    // by its target as well as its method.
    EventHelper::Off("eh_absent", &b, &Recorder::OnInt);
    EXPECT_TRUE(EventHelper::HasEventListener("eh_absent"));
    EventHelper::Emit("eh_absent", 2);
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_TRUE(b.calls.empty());
    // A listener of another type is not treated as merely absent: Off throws std::bad_cast.
    EXPECT_THROW(EventHelper::Off("eh_absent", &a, &Recorder::OnText), std::bad_cast);
    EventHelper::Off("eh_absent", &a, &Recorder::OnInt);
    EXPECT_FALSE(EventHelper::HasEventListener("eh_absent"));
}

// An exception from a listener leaves Emit and skips the listeners after it, so r.calls stays
// empty. The list itself is unharmed: with the throwing listener off, the next emission reaches
// OnInt.
TEST(EventHelper, ThrowingListenerStopsOnlyThatEmission) {
    Recorder r;
    EventHelper::On("eh_throw", &r, &Recorder::Throw);
    EventHelper::On("eh_throw", &r, &Recorder::OnInt);
    EXPECT_EQ(ErrorOf([&] { EventHelper::Emit("eh_throw", 1); }), "listener failed");
    EXPECT_TRUE(r.calls.empty());
    EventHelper::Off("eh_throw", &r, &Recorder::Throw);
    EventHelper::Emit("eh_throw", 2);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"int 2"}));
    EventHelper::Off("eh_throw", &r, &Recorder::OnInt);
}

// An emission works on the list as it was when it began. During the first one the listener removes
// itself and adds later, yet later is not called until the second, where self no longer runs.
TEST(EventHelper, ChangesDuringAnEmissionApplyFromTheNext) {
    Recorder later;
    int selfCalls = 0;
    // Only the address of token matters: it serves as the identity of the bound lambda.
    const int token = 0;
    auto self = Callback<int>::Bind(&token, [&](int) {
        ++selfCalls;
        // This lambda differs from the one that was added, but Off still finds it because both are
        // bound to &token. That lets a listener remove itself without holding its own Callback.
        EventHelper::Off("eh_walk", Callback<int>::Bind(&token, [](int) {}));
        EventHelper::On("eh_walk", &later, &Recorder::OnInt);
    });
    EventHelper::On("eh_walk", self);
    EventHelper::Emit("eh_walk", 1);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_TRUE(later.calls.empty());
    EventHelper::Emit("eh_walk", 2);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(later.calls, (std::vector<std::string>{"int 2"}));
    EventHelper::Off("eh_walk", &later, &Recorder::OnInt);
}

// HasEventListener reports that an entry exists, not that somebody listens. Registering with an
// empty callback makes such an entry, and emitting to it throws the type error even though the
// argument is an int, unlike an unknown name, which is quiet. ClearEventByType removes the entry.
TEST(EventHelper, RegisteEventAloneLeavesAnEmptyEntry) {
    EventHelper::RegisteEvent("eh_registered", Callback<int>());
    EXPECT_TRUE(EventHelper::HasEventListener("eh_registered"));
    EXPECT_EQ(ErrorOf([] { EventHelper::Emit("eh_registered", 1); }),
              "event error：event eh_registered has a deffrent type delegate");
    EventHelper::ClearEventByType("eh_registered");
    EXPECT_FALSE(EventHelper::HasEventListener("eh_registered"));
}

TEST(EventHelper, ConstMemberListeners) {
    struct Reader {
        // Mutable, so that the const listener can record what it received.
        mutable int seen = 0;
        void OnValue(float v) const { seen = static_cast<int>(v * 10); }
    } r;
    EventHelper::On("eh_const", &r, &Reader::OnValue);
    EventHelper::Emit("eh_const", 0.3f);
    EventHelper::Off("eh_const", &r, &Reader::OnValue);
    EXPECT_EQ(r.seen, 3);
    EXPECT_FALSE(EventHelper::HasEventListener("eh_const"));
}

namespace {
// Whether Emit(key, args...) and On(key, target, method) compile.
template <class K, class... A>
concept Emittable = requires(const K& key, A... args) { EventHelper::Emit(key, args...); };
// Both concepts only ask whether the call would compile; nothing is emitted or added to the bus.
template <class K, class M>
concept Subscribable = requires(const K& key, Recorder* r, M method) { EventHelper::On(key, r, method); };

constexpr GameEvent<int> c_keyedInt{"eh_keyed_int"};
}  // namespace

// Subscribes by key and removes by name, then the other way round. The emptied entry after each
// half shows that the key adds no list of its own.
TEST(EventHelper, KeyAndNameReachTheSameList) {
    Recorder r;
    EventHelper::On(c_keyedInt, &r, &Recorder::OnInt);
    EventHelper::Emit("eh_keyed_int", 4);
    EventHelper::Emit(c_keyedInt, 5);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"int 4", "int 5"}));
    EventHelper::Off("eh_keyed_int", &r, &Recorder::OnInt);
    EXPECT_FALSE(EventHelper::HasEventListener("eh_keyed_int"));

    EventHelper::On("eh_keyed_int", &r, &Recorder::OnInt);
    EventHelper::Off(c_keyedInt, &r, &Recorder::OnInt);
    r.calls.clear();
    EventHelper::Emit(c_keyedInt, 6);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_FALSE(EventHelper::HasEventListener("eh_keyed_int"));
}

TEST(EventHelper, KeyConvertsArgumentsToItsTypes) {
    // A short or a char emitted under an int key still reaches the int listener.
    Recorder r;
    EventHelper::On(c_keyedInt, &r, &Recorder::OnInt);
    // The key's type decides here, so the short becomes an int. Under a plain name the argument's
    // own type would be used, and it would not match the listener.
    EventHelper::Emit(c_keyedInt, static_cast<short>(9));
    EventHelper::Off(c_keyedInt, &r, &Recorder::OnInt);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"int 9"}));
}

// Wrong argument types and listener types do not compile.
static_assert(Emittable<decltype(GameEvents::UpdateGold), int64_t>);
// The refused emissions cover a value that cannot convert, a missing argument and one too many.
static_assert(!Emittable<decltype(GameEvents::UpdateGold), std::string>);
static_assert(!Emittable<decltype(GameEvents::UpdateGold)>);
static_assert(!Emittable<decltype(GameEvents::LoadingFinish), int>);
static_assert(Emittable<decltype(GameEvents::LoginError), const char*>);
static_assert(Subscribable<decltype(GameEvents::ToggleTapNotice), void (Recorder::*)(int, bool)>);
static_assert(!Subscribable<decltype(GameEvents::ToggleTapNotice), void (Recorder::*)(int)>);
// Conversion is for emitted values only: a listener's parameters must match the key's types, so an
// int listener is refused for the gold event.
static_assert(!Subscribable<decltype(GameEvents::UpdateGold), void (Recorder::*)(int)>);

// Code may use the plain text instead of the key, so changing a text would part the two without a
// compile error. The spellings are compared exactly as they stand, "conneted" and "sNoUser"
// included.
TEST(EventHelper, GameEventTextsOnTheBus) {
    const std::vector<std::pair<std::string, std::string>> texts{
        {GameEvents::Connected.text, "conneted"},
        {GameEvents::Error.text, "error"},
        {GameEvents::LoginProgress.text, "login_progress"},
        {GameEvents::LoginError.text, "login_error"},
        {GameEvents::LoadingFinish.text, "loading_finish"},
        {GameEvents::UpdateGold.text, "update_gold"},
        {GameEvents::UpdateExp.text, "update_exp"},
        {GameEvents::ExtendState.text, "extend_state"},
        {GameEvents::ExtendResponse.text, "extend_response"},
        {GameEvents::ExtendedResponse.text, "extended_response"},
        {GameEvents::ResetHallItems.text, "reset_hall_items"},
        {GameEvents::ResetHallContent.text, "reset_hall_content"},
        {GameEvents::TriggerToggleTap.text, "trigger_toggle_tap"},
        {GameEvents::ToggleTapNotice.text, "toggle_tap_notice"},
        {GameEvents::PromoteResponse.text, "promote_response"},
        {GameEvents::RelicPromoted.text, "relic_promoted"},
        {GameEvents::ResetRelics.text, "reset_relics"},
        {GameEvents::RefreshContent.text, "refresh_content"},
        {GameEvents::CloseRelicChanceWindow.text, "close_relic_chance_window"},
        {GameEvents::TaskRefresh.text, "task_refresh"},
        {GameEvents::TaskUpdate.text, "task_update"},
        {GameEvents::MailRefresh.text, "mail_refresh"},
        {GameEvents::GetNewMails.text, "get_new_mails"},
        {GameEvents::OpenMessageBox.text, "open_message_box"},
        {GameEvents::sNoUser.text, "sNoUser"},
    };
    for (const auto& [text, expected] : texts) EXPECT_EQ(text, expected);
}
