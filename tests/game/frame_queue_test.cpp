#include <gtest/gtest.h>

#include <string>

#include "game/FrameQueue.h"
#include "support/LogCapture.h"

TEST(FrameQueue, FramesPastTheCapAreDroppedWithOneWarningUntilTheQueueIsEmptied) {
    testsupport::LogCapture log;
    FrameQueue queue;
    for (std::size_t i = 0; i < FrameQueue::c_maxFrames; ++i) ASSERT_TRUE(queue.Push({std::uint8_t(i)}));
    EXPECT_FALSE(queue.Push({1}));
    EXPECT_FALSE(queue.Push({2}));
    EXPECT_EQ(queue.Count(), FrameQueue::c_maxFrames);
    engine::Debug::DrainMainThreadQueue();
    ASSERT_EQ(log.Of(engine::LogType::Warning).size(), 1u);
    EXPECT_NE(log.Of(engine::LogType::Warning)[0].find("game frame queue full"), std::string::npos);

    const auto taken = queue.TakeAll();
    ASSERT_EQ(taken.size(), FrameQueue::c_maxFrames);
    EXPECT_EQ(taken.back(), FrameQueue::Frame{std::uint8_t(FrameQueue::c_maxFrames - 1)});  // the first ones stay
    engine::Debug::DrainMainThreadQueue();
    ASSERT_EQ(log.Of(engine::LogType::Warning).size(), 2u);
    EXPECT_EQ(log.Of(engine::LogType::Warning)[1], "game frame queue: 2 frames were dropped");
    EXPECT_TRUE(queue.Push({3}));  // room again
}

TEST(FrameQueue, BytesAreCappedAsWellAsFrames) {
    FrameQueue queue;
    const FrameQueue::Frame big(FrameQueue::c_maxBytes / 2, 7);
    EXPECT_TRUE(queue.Push(big));
    EXPECT_TRUE(queue.Push(big));
    EXPECT_FALSE(queue.Push({1}));
    EXPECT_EQ(queue.Count(), 2u);
    queue.TakeAll();
    EXPECT_TRUE(queue.Push(big));
}
