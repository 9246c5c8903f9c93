/*
 * Checks a queue with separate produce and consume sides: Push fills one, Pop drains the other,
 * and pushed items become visible only after Switch.
 */
#include <gtest/gtest.h>

#include "netfw/SwitchQueue.h"

TEST(SwitchQueue, ItemsPushedDuringADrainWaitForTheNextSwitch) {
    SwitchQueue<int> q(128, 3);
    q.Push(1);
    q.Push(2);
    q.Switch();
    std::vector<int> got;
    got.push_back(q.Pop());
    q.Push(3);  // arrives while the consumer drains
    while (!q.Empty()) got.push_back(q.Pop());
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
    q.Switch();
    EXPECT_EQ(q.Pop(), 3);
    EXPECT_TRUE(q.Empty());
    EXPECT_EQ(q.capacity(), 128u);
}

TEST(SwitchQueue, FullProduceQueueRefusesAndClearEmptiesBoth) {
    SwitchQueue<int> q(16, 2);
    EXPECT_TRUE(q.Push(1));
    EXPECT_TRUE(q.Push(2));
    EXPECT_FALSE(q.Push(3));
    q.Switch();
    // The limit of 2 applies to the produce side, which Switch has just emptied.
    EXPECT_TRUE(q.Push(4));
    q.Clear();
    EXPECT_TRUE(q.Empty());
    q.Switch();
    EXPECT_TRUE(q.Empty());
}
