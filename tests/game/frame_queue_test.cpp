/*
 * Checks a queue that carries received frames from one thread to another and is capped both in
 * frames and in bytes. Push refuses a frame that would pass a cap, while TakeAll hands over what
 * is queued, in order, and makes room again.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "game/FrameQueue.h"
#include "support/LogCapture.h"

TEST(FrameQueue, FramesPastTheCapAreDroppedWithOneWarningUntilTheQueueIsEmptied) {
    testsupport::LogCapture log;
    FrameQueue queue;
    for (std::size_t i = 0; i < FrameQueue::c_maxFrames; ++i) ASSERT_TRUE(queue.Push({std::uint8_t(i)}));
    EXPECT_FALSE(queue.Push({1}));
    EXPECT_FALSE(queue.Push({2}));
    EXPECT_EQ(queue.Count(), FrameQueue::c_maxFrames);
    // The warnings are read after this drain. Two refused frames gave a single warning; their
    // count follows in a second one once TakeAll has run.
    engine::Debug::DrainMainThreadQueue();
    ASSERT_EQ(log.Of(engine::LogType::Warning).size(), 1u);
    EXPECT_NE(log.Of(engine::LogType::Warning)[0].find("game frame queue full"), std::string::npos);
    EXPECT_EQ(log.Of(engine::LogType::Warning)[0],
              "game frame queue full (4096 frames, 4096 bytes): received frames are dropped");

    const auto taken = queue.TakeAll();
    ASSERT_EQ(taken.size(), FrameQueue::c_maxFrames);
    // The stored byte wraps: the last accepted frame is 4095, kept as 255.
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
    // Two halves may fill the byte cap exactly; one byte more is refused although only two frames
    // are queued.
    EXPECT_TRUE(queue.Push(big));
    EXPECT_FALSE(queue.Push({1}));
    EXPECT_EQ(queue.Count(), 2u);
    queue.TakeAll();
    EXPECT_TRUE(queue.Push(big));
}

// The receive task pushes while the main thread takes: every frame arrives
// once, in order.
TEST(FrameQueue, TheReceiveTaskPushesWhileTheMainThreadTakes) {
    constexpr int kFrames = 3000;
    FrameQueue queue;
    std::thread receive([&] {
        // Splits i into low and high byte: 2999 is sent as 0xB7, 0x0B and joined again as 183 + 11
        // * 256.
        for (int i = 0; i < kFrames; ++i) queue.Push({std::uint8_t(i), std::uint8_t(i >> 8)});
    });
    std::vector<int> seen;
    // Keeps taking until 3000 frames have come, so a lost frame would leave this loop running.
    while (static_cast<int>(seen.size()) < kFrames)
        for (const auto& f : queue.TakeAll()) seen.push_back(f[0] | f[1] << 8);
    receive.join();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i) ASSERT_EQ(seen[i], i);
    EXPECT_EQ(queue.Count(), 0u);
}
