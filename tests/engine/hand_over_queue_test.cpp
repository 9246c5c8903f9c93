/*
 * Exercises a queue that passes records from producer threads to a consumer, with its order,
 * bounds, drop count, waiting and clearing. Push appends a record or refuses it and reports which;
 * Poll and TakeAll remove from the front; WaitFor blocks until a record, a Wake or the time-out. A
 * refused record leaves the queue as it was and adds to a count, which stays until TakeDropped
 * reads and zeroes it or Clear discards it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/HandOverQueue.h"

using engine::HandOverLimits;
using engine::HandOverPush;
using engine::HandOverQueue;

namespace {

std::size_t Length(const std::string& s) { return s.size(); }

}  // namespace

TEST(HandOverQueue, KeepsArrivalOrderAcrossPollsAndTakes) {
    HandOverQueue<int> q;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(q.Push(i), HandOverPush::Queued);
    int first = -1;
    ASSERT_TRUE(q.Poll(first));
    EXPECT_EQ(first, 0);
    q.Push(5);
    EXPECT_EQ(q.TakeAll(), (std::deque<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(q.Poll(first));
    EXPECT_TRUE(q.TakeAll().empty());
}

TEST(HandOverQueue, BoundsDropTheNewRecordAndCountIt) {
    struct Case {
        const char* name;
        HandOverLimits limits;
        std::vector<std::string> pushes;
        std::vector<HandOverPush> results;
        std::deque<std::string> kept;
    };
    using P = HandOverPush;
    // The limits are the number of records, then the bytes as Length measures them. With 6 bytes,
    // abc and def fill the queue exactly and g is refused; abcdefg is refused at 7 bytes, but ab
    // still fits after it.
    const std::vector<Case> cases = {
        {"count at the bound", {2, SIZE_MAX}, {"a", "b", "c", "d"}, {P::Queued, P::Queued, P::FirstDropped, P::Dropped},
         {"a", "b"}},
        {"bytes filled exactly", {10, 6}, {"abc", "def", "g"}, {P::Queued, P::Queued, P::FirstDropped}, {"abc", "def"}},
        {"a large record past the bytes, a small one after it",
         {10, 6},
         {"abcdefg", "ab"},
         {P::FirstDropped, P::Queued},
         {"ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandOverQueue<std::string> q(c.limits, &Length);
        std::vector<HandOverPush> results;
        for (const auto& p : c.pushes) results.push_back(q.Push(p));
        EXPECT_EQ(results, c.results);
        const std::uint64_t dropped = c.pushes.size() - c.kept.size();
        EXPECT_EQ(q.TakeDropped(), dropped);
        EXPECT_EQ(q.TakeDropped(), 0u);
        EXPECT_EQ(q.TakeAll(), c.kept);
        EXPECT_EQ(q.Bytes(), 0u);
    }
}

TEST(HandOverQueue, TakingMakesRoomAndTheNextDropIsAFirstAgain) {
    HandOverQueue<std::string> q({1, SIZE_MAX}, &Length);
    q.Push("a");
    EXPECT_EQ(q.Push("b"), HandOverPush::FirstDropped);
    std::string out;
    ASSERT_TRUE(q.Poll(out));
    EXPECT_EQ(q.Push("c"), HandOverPush::Queued);
    EXPECT_EQ(q.Push("d"), HandOverPush::Dropped);  // the drop count was not taken yet
    EXPECT_EQ(q.TakeDropped(), 2u);
    q.TakeAll();
    q.Push("e");
    EXPECT_EQ(q.Push("f"), HandOverPush::FirstDropped);
}

TEST(HandOverQueue, WaitEndsOnARecordOrAWake) {
    HandOverQueue<int> q;
    EXPECT_FALSE(q.WaitFor(std::chrono::milliseconds(1)));
    q.Wake();
    EXPECT_FALSE(q.WaitFor(std::chrono::seconds(30)));  // woken before the wait: returns at once
    std::thread producer([&] { q.Push(7); });
    // A wake serves one wait: had the one above not been used up, this could return false before
    // the push.
    EXPECT_TRUE(q.WaitFor(std::chrono::seconds(30)));
    producer.join();
    std::thread waker([&] { q.Wake(); });
    // Takes out the 7 first, since a record still queued would end the wait without the wake.
    q.TakeAll();
    q.WaitFor(std::chrono::seconds(30));  // ends by the wake, not the time-out
    waker.join();
}

// Producers on several threads and the consumer on this one, through the
// lock: every record arrives once, each producer's in its own order.
TEST(HandOverQueue, ManyProducersOneConsumer) {
    constexpr int kProducers = 4, kEach = 5000;
    // The count bound equals the 4 * 5000 = 20000 records sent, so nothing is refused even if the
    // consumer takes none until the end.
    HandOverQueue<std::pair<int, int>> q({kProducers * kEach, SIZE_MAX});
    std::atomic<int> done{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) ASSERT_EQ(q.Push({p, i}), HandOverPush::Queued);
            ++done;
        });
    std::vector<int> next(kProducers, 0);
    int received = 0;
    while (received < kProducers * kEach) {
        q.WaitFor(std::chrono::milliseconds(100));
        for (auto [p, i] : q.TakeAll()) {
            ASSERT_EQ(i, next[p]);
            ++next[p];
            ++received;
        }
        // Leaves the loop if records were lost, instead of waiting forever. done is read before
        // Count, so once the producers have finished, an empty queue means nothing more can come.
        if (done == kProducers && q.Count() == 0 && received < kProducers * kEach) break;
    }
    for (auto& t : producers) t.join();
    for (auto [p, i] : q.TakeAll()) {
        ASSERT_EQ(i, next[p]);
        ++next[p];
        ++received;
    }
    EXPECT_EQ(received, kProducers * kEach);
    EXPECT_EQ(q.TakeDropped(), 0u);
}

TEST(HandOverQueue, SnapshotCopiesWithoutTakingAndClearDropsAllWithTheCount) {
    HandOverQueue<std::string> q({2, SIZE_MAX}, &Length);
    q.Push("ab");
    q.Push("c");
    q.Push("d");  // dropped
    EXPECT_EQ(q.Snapshot(), (std::vector<std::string>{"ab", "c"}));
    EXPECT_EQ(q.Count(), 2u);
    // 2 for ab and 1 for c; the refused d does not count.
    EXPECT_EQ(q.Bytes(), 3u);
    q.Clear();
    EXPECT_TRUE(q.Snapshot().empty());
    EXPECT_EQ(q.Bytes(), 0u);
    EXPECT_EQ(q.TakeDropped(), 0u);
    EXPECT_EQ(q.Push("e"), HandOverPush::Queued);
}
