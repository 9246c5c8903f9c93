#pragma once
// First-in-first-out queue of received frames between the WebSocket receive
// task and the main thread: Push from any thread, TakeAll and Count on the
// main thread.
//
// Bounded: a frame that would take the queue past c_maxFrames frames or
// c_maxBytes bytes is dropped, and a warning says so (once until the queue
// is next emptied, then with the number dropped meanwhile).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/HandOverQueue.h"
#include "engine/Log.h"

class FrameQueue {
public:
    using Frame = std::vector<std::uint8_t>;

    static constexpr std::size_t c_maxFrames = 4096;
    static constexpr std::size_t c_maxBytes = std::size_t{64} << 20;

    // False when the frame was dropped because the queue is full.
    bool Push(Frame frame) {
        const auto pushed = m_frames.Push(std::move(frame));
        if (pushed == engine::HandOverPush::FirstDropped) {
            engine::Debug::LogWarning("game frame queue full (" + std::to_string(m_frames.Count()) + " frames, " +
                                      std::to_string(m_frames.Bytes()) + " bytes): received frames are dropped");
        }
        return pushed == engine::HandOverPush::Queued;
    }

    // Everything queued at this moment, in arrival order; the queue is left
    // empty. Frames pushed meanwhile wait for the next call.
    std::deque<Frame> TakeAll() {
        std::deque<Frame> out = m_frames.TakeAll();
        if (const auto dropped = m_frames.TakeDropped())
            engine::Debug::LogWarning("game frame queue: " + std::to_string(dropped) + " frames were dropped");
        return out;
    }

    std::size_t Count() const { return m_frames.Count(); }

private:
    static std::size_t SizeOf(const Frame& frame) { return frame.size(); }

    engine::HandOverQueue<Frame> m_frames{{c_maxFrames, c_maxBytes}, &SizeOf};
};
