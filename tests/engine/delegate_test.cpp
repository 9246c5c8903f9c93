/*
 * Checks a multicast delegate through its observable calls: entries run in the order they were
 * added, are compared and removed by object and method, by function or by token, and a running
 * call keeps to the entries it started with. Entries append short texts to a log vector, and
 * comparing the whole log catches a wrong order, a missing call and an extra one alike. The later
 * tests let an entry change, destroy or replace its own delegate in mid-call, and cover the cases
 * where a lone entry and a longer list might behave differently.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Delegate.h"

namespace {

struct Counter {
    // Borrowed from the test; counters that share one log show the order of calls across objects.
    std::vector<std::string>* log;
    std::string name;
    void Hit(int v) { log->push_back(name + std::to_string(v)); }
    void Other(int v) { log->push_back(name + "o" + std::to_string(v)); }
};

// FreeHit has no object to carry a log, so a test that binds it must first point this at its own
// vector. The pointer dangles once that test returns.
std::vector<std::string>* g_log = nullptr;
void FreeHit(int v) { g_log->push_back("free" + std::to_string(v)); }

using D = engine::Delegate<void(int)>;

}  // namespace

TEST(Delegate, InvokesInAddOrderAndRemovesByIdentity) {
    std::vector<std::string> log;
    g_log = &log;
    Counter a{&log, "a"}, b{&log, "b"};
    D d;
    d.Add(&a, &Counter::Hit);
    d.Add(&b, &Counter::Hit);
    d.Add(&FreeHit);
    d.Add(&a, &Counter::Other);
    d.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "free1", "ao1"}));

    log.clear();
    d.Remove(&a, &Counter::Hit);     // same method, same object
    d.Remove(&b, &Counter::Other);   // same object, other method: no entry
    d.Remove(&FreeHit);
    d.Invoke(2);
    // The Remove that matched nothing left b's Hit in place, and removing a's Hit did not touch
    // a's Other.
    EXPECT_EQ(log, (std::vector<std::string>{"b2", "ao2"}));
}

TEST(Delegate, RemoveTakesOutOneEqualEntryTheLast) {
    std::vector<std::string> log;
    Counter a{&log, "a"}, b{&log, "b"};
    D d;
    d.Add(&a, &Counter::Hit);
    d.Add(&b, &Counter::Hit);
    d.Add(&a, &Counter::Hit);
    d.Remove(&a, &Counter::Hit);
    EXPECT_EQ(d.Count(), 2u);
    d.Invoke(0);
    // The list was a, b, a. Taking out the first a instead of the last would give b0, a0 here.
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0"}));
}

TEST(Delegate, LambdasCompareByToken) {
    int calls = 0;
    // Only the addresses serve as identity; the values are never read.
    int token1 = 0, token2 = 0;
    D d;
    d.Add(&token1, [&](int) { ++calls; });
    d.Add(&token2, [&](int) { calls += 10; });
    // The two lambdas have different types, yet the entries are equal because the token is the
    // same.
    EXPECT_EQ(D::Bind(&token1, [](int) {}), D::Bind(&token1, [](int) {}));
    EXPECT_FALSE(D::Bind(&token1, [](int) {}) == D::Bind(&token2, [](int) {}));
    d.Remove(&token1);
    d.Invoke(0);
    // With the token1 entry gone only the 10 is added; had both run, the sum would be 11.
    EXPECT_EQ(calls, 10);
}

TEST(Delegate, InvokeWalksASnapshot) {
    std::vector<std::string> log;
    Counter late{&log, "late"};
    D d;
    int token = 0;
    // The entry edits the very list being walked, through the captured reference to d.
    d.Add(&token, [&](int v) {
        log.push_back("first" + std::to_string(v));
        d.Add(&late, &Counter::Hit);  // joins from the next call
        d.Remove(&token);             // still runs the rest of this call
    });
    Counter second{&log, "second"};
    d.Add(&second, &Counter::Hit);
    d.Invoke(1);
    // late was added during this call and is missing, while second still runs although the entry
    // before it was removed.
    EXPECT_EQ(log, (std::vector<std::string>{"first1", "second1"}));
    log.clear();
    d.Invoke(2);
    // The first entry is gone, so late is not added again; it stands behind second because it
    // joined after it.
    EXPECT_EQ(log, (std::vector<std::string>{"second2", "late2"}));
}

TEST(Delegate, ResultIsTheLastEntrysAndExceptionsStopTheWalk) {
    engine::Delegate<int()> r;
    // With no entry to supply a result, Invoke returns a zero int.
    EXPECT_EQ(r.Invoke(), 0);
    int t1 = 0, t2 = 0;
    r.Add(&t1, [] { return 1; });
    r.Add(&t2, [] { return 2; });
    EXPECT_EQ(r.Invoke(), 2);

    int after = 0;
    engine::Delegate<void()> v;
    v.Add(&t1, [] { throw std::runtime_error("boom"); });
    v.Add(&t2, [&] { ++after; });
    // The exception leaves Invoke and reaches the caller, so the second entry is skipped and after
    // stays 0.
    EXPECT_THROW(v.Invoke(), std::runtime_error);
    EXPECT_EQ(after, 0);
    // Each element can be invoked by itself. Running the second one shows that the throw skipped
    // it but did not remove it.
    auto list = v.GetInvocationList();
    ASSERT_EQ(list.size(), 2u);
    list[1].Invoke();
    EXPECT_EQ(after, 1);
}

TEST(Delegate, EntryMayDestroyOrReplaceItsDelegateAndTheCallStillRunsItsSnapshot) {
    // Captured texts on the heap: a freed entry would show as a crash or garbage
    // under the sanitizers and as a wrong log otherwise.
    const std::string tail(40, 'x');
    for (const char* how : {"destroy", "replace", "clear"}) {
        SCOPED_TRACE(how);
        std::vector<std::string> log;
        // Held by a raw pointer because the entry itself may delete it in the middle of Invoke.
        auto* d = new D;
        int t1 = 0, t2 = 0, t3 = 0;
        // The lambda still uses its captures after the delegate that held it is deleted, so the
        // snapshot must keep the closure alive. Setting d to nullptr also tells the code after
        // Invoke that there is nothing left to call or delete.
        d->Add(&t1, [&, how](int v) {
            log.push_back("first" + std::to_string(v));
            if (std::string(how) == "destroy") {
                delete d;
                d = nullptr;
            } else if (std::string(how) == "replace") {
                *d = D::Bind(&t3, [&](int) { log.push_back("new"); });
            } else {
                d->Clear();
            }
        });
        // tail is captured by copy, so this entry owns a heap string that must survive until its
        // turn, after the first entry has dropped the delegate's list.
        d->Add(&t2, [&log, tail](int v) { log.push_back("second" + std::to_string(v) + tail); });
        d->Invoke(1);
        EXPECT_EQ(log, (std::vector<std::string>{"first1", "second1" + tail}));
        if (d) {
            log.clear();
            d->Invoke(2);
            // After "replace" only the entry bound to t3 is left, and it ignores its argument;
            // after "clear" nothing runs.
            EXPECT_EQ(log, std::string(how) == "replace" ? std::vector<std::string>{"new"} : std::vector<std::string>{});
            delete d;
        }
    }
}

TEST(Delegate, DeeplyNestedCallsEachKeepTheirSnapshot) {
    // Deeper than the per-thread stack of walked lists.
    std::vector<int> order;
    // Sized once and never grown, so the delegates stay in place while the entries refer to them
    // by index.
    std::vector<D> chain(100);
    int token = 0;
    for (size_t i = 0; i < chain.size(); ++i) {
        chain[i].Add(&token, [&, i](int v) {
            // i, v and the captured references are still needed after this, for the nested call
            // and the push_back.
            chain[i].Clear();  // the running snapshot stays alive
            if (i + 1 < chain.size()) chain[i + 1].Invoke(v + 1);
            order.push_back(v);
        });
    }
    chain[0].Invoke(0);
    ASSERT_EQ(order.size(), 100u);
    // Each entry records v only after its nested call returns, so the deepest call, with v 99,
    // comes first and the outermost, with 0, last.
    EXPECT_EQ(order.front(), 99);
    EXPECT_EQ(order.back(), 0);
    for (const D& d : chain) EXPECT_TRUE(d.IsEmpty());
}

namespace {

struct Base {
    virtual ~Base() = default;
    // Bound as &Base::Hit, yet a call on a Derived must land in the override.
    virtual void Hit(int v) { log->push_back("base" + std::to_string(v)); }
    std::vector<std::string>* log = nullptr;
};
struct Derived : Base {
    void Hit(int v) override { log->push_back("derived" + std::to_string(v)); }
};
// Takes up room ahead of Right inside Both, so a call to a member of Right needs an adjusted
// object pointer; a missed adjustment would read the wrong memory for name and log.
struct Left {
    long pad = 7;
    virtual ~Left() = default;
};
struct Right {
    std::string name = "right";
    std::vector<std::string>* log = nullptr;
    void Named(int v) { log->push_back(name + std::to_string(v)); }
    void Seen(int v) const { log->push_back("const-" + name + std::to_string(v)); }
    std::string Label(int v) const { return name + "#" + std::to_string(v); }
};
struct Both : Left, Right {};

}  // namespace

TEST(Delegate, EntriesReachTheirFunctionThroughOverridesAndBasesAloneOrWithOthers) {
    std::vector<std::string> log;
    g_log = &log;
    Derived derived;
    derived.log = &log;
    Both both;
    both.log = &log;
    const Both& constBoth = both;
    struct Case {
        const char* what;
        D entry;
        std::string expect;
    };
    // The two "right1" rows reach the same function by different ways. In the first the object
    // pointer is already converted to Right*; in the other it stays a Both* and the member pointer
    // carries the step to the base.
    const Case cases[] = {
        {"override through the base", D::Bind(static_cast<Base*>(&derived), &Base::Hit), "derived1"},
        {"member of a second base", D::Bind(static_cast<Right*>(&both), &Right::Named), "right1"},
        {"second base's member on the whole object",
         D::Bind(&both, static_cast<void (Both::*)(int)>(&Right::Named)), "right1"},
        {"const member", D::Bind(static_cast<const Right*>(&constBoth), &Right::Seen), "const-right1"},
        {"free function", D(&FreeHit), "free1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        c.entry.Invoke(1);
        // The callback gets one ready call per entry with the argument already supplied, and the
        // entry runs when the callback calls it. Together with the Invoke above, that logs the
        // expected text twice.
        c.entry.InvokeEach([](const auto& call) { call(); }, 1);
        EXPECT_EQ(log, (std::vector<std::string>{c.expect, c.expect}));

        // The same entry among others, and back alone once the others are gone.
        int token = 0;
        // A copy, so adding to it and removing from it leaves c.entry as it was for the
        // comparisons below.
        D many = c.entry;
        many.Add(&token, [&](int v) { log.push_back("lambda" + std::to_string(v)); });
        log.clear();
        many.Invoke(1);
        many.InvokeEach([](const auto& call) { call(); }, 1);
        EXPECT_EQ(log, (std::vector<std::string>{c.expect, "lambda1", c.expect, "lambda1"}));
        many.Remove(&token);
        log.clear();
        many.Invoke(1);
        EXPECT_EQ(log, (std::vector<std::string>{c.expect}));
        // Back to a single entry, the copy equals the original again; its spell with two entries
        // leaves no trace.
        EXPECT_EQ(many, c.entry);
        // Remove also takes a delegate and matches its entry, here emptying the list.
        many.Remove(c.entry);
        log.clear();
        many.Invoke(1);
        EXPECT_TRUE(log.empty());
    }
}

TEST(Delegate, MemberResultsComeBackByValueAloneAndAmongOthers) {
    using S = engine::Delegate<std::string(int)>;
    Both both;
    // A long string makes the returned value own heap memory, so a result that is mishandled on
    // its way back is more likely to show.
    both.name = "a name long enough to live on the heap";
    const S alone = S::Bind(static_cast<const Both*>(&both), static_cast<std::string (Both::*)(int) const>(&Right::Label));
    EXPECT_EQ(alone.Invoke(3), both.name + "#3");
    S many = alone;
    int token = 0;
    many.Add(&token, [](int v) { return "lambda" + std::to_string(v); });
    many.Add(alone);
    // The list is Label, lambda, Label, so the last result is the label and "lambda4" is dropped.
    EXPECT_EQ(many.Invoke(4), both.name + "#4");
}

TEST(Delegate, OnlyMemberEntryMayDestroyOrReplaceItsDelegateDuringTheCall) {
    // Lives outside the delegate, so how and log stay valid in Hit even after the delegate is
    // deleted.
    struct Owner {
        std::vector<std::string> log;
        D* d = nullptr;
        std::string how;
        void Next(int v) { log.push_back("next" + std::to_string(v)); }
        void Hit(int v) {
            if (how == "destroy") {
                delete d;
                d = nullptr;
            } else {
                *d = D::Bind(this, &Owner::Next);
            }
            log.push_back("hit" + std::to_string(v));  // this entry's own call goes on
        }
    };
    for (const char* how : {"destroy", "replace"}) {
        SCOPED_TRACE(how);
        Owner owner;
        owner.how = how;
        owner.d = new D(D::Bind(&owner, &Owner::Hit));
        owner.d->Invoke(1);
        // After "destroy" d is null and the second call is skipped; after "replace" that call
        // reaches Next and logs "next2".
        if (owner.d) {
            owner.d->Invoke(2);
            delete owner.d;
        }
        const std::vector<std::string> expected =
            std::string(how) == "destroy" ? std::vector<std::string>{"hit1"} : std::vector<std::string>{"hit1", "next2"};
        EXPECT_EQ(owner.log, expected);
    }
}

TEST(Delegate, MovedFromDelegateIsEmptyAndCallsNothing) {
    std::vector<std::string> log;
    Counter a{&log, "a"}, b{&log, "b"};
    D source = D::Bind(&a, &Counter::Hit);
    D built(std::move(source));
    source.Invoke(1);  // NOLINT: a moved-from delegate is empty
    EXPECT_TRUE(source.IsEmpty());
    built.Invoke(2);

    D other = D::Bind(&b, &Counter::Hit);
    // A moved-from delegate can be assigned to again and then works normally.
    source = std::move(other);
    other.Invoke(3);  // NOLINT
    EXPECT_TRUE(other.IsEmpty());
    source.Invoke(4);
    // The calls with 1 and 3 went to moved-from delegates and left nothing in the log.
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "b4"}));
}
