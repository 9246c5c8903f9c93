#pragma once
// First-in-first-out queue of received frames between the WebSocket receive
// task and the main thread. Any thread; locked.
//
// Bounded: a frame that would take the queue past c_maxFrames frames or
// c_maxBytes bytes is dropped, and a warning says so (once until the queue
// is next emptied, then with the number dropped meanwhile).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Log.h"

class FrameQueue {
public:
    using Frame = std::vector<std::uint8_t>;

    static constexpr std::size_t c_maxFrames = 4096;
    static constexpr std::size_t c_maxBytes = std::size_t{64} << 20;

    // False when the frame was dropped because the queue is full.
    bool Push(Frame frame) {
        std::size_t frames = 0, bytes = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_frames.size() < c_maxFrames && frame.size() <= c_maxBytes - m_bytes) {
                m_bytes += frame.size();
                m_frames.push_back(std::move(frame));
                return true;
            }
            if (m_dropped++ > 0) return false;
            frames = m_frames.size();
            bytes = m_bytes;
        }
        engine::Debug::LogWarning("game frame queue full (" + std::to_string(frames) + " frames, " +
                                  std::to_string(bytes) + " bytes): received frames are dropped");
        return false;
    }

    // Everything queued at this moment, in arrival order; the queue is left
    // empty. Frames pushed meanwhile wait for the next call.
    std::deque<Frame> TakeAll() {
        std::deque<Frame> out;
        std::size_t dropped = 0;
        {
            std::lock_guard lock(m_mutex);
            out.swap(m_frames);
            m_bytes = 0;
            dropped = m_dropped;
            m_dropped = 0;
        }
        if (dropped) engine::Debug::LogWarning("game frame queue: " + std::to_string(dropped) + " frames were dropped");
        return out;
    }

    std::size_t Count() const {
        std::lock_guard lock(m_mutex);
        return m_frames.size();
    }

private:
    mutable std::mutex m_mutex;
    std::deque<Frame> m_frames;
    std::size_t m_bytes = 0;
    std::size_t m_dropped = 0;
};
