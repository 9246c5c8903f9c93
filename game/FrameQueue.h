#pragma once
// First-in-first-out queue of received frames between the WebSocket receive
// task and the main thread. Any thread; locked.

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class FrameQueue {
public:
    using Frame = std::vector<std::uint8_t>;

    void Push(Frame frame) {
        std::lock_guard lock(m_mutex);
        m_frames.push_back(std::move(frame));
    }

    // Everything queued at this moment, in arrival order; the queue is left
    // empty. Frames pushed meanwhile wait for the next call.
    std::deque<Frame> TakeAll() {
        std::deque<Frame> out;
        std::lock_guard lock(m_mutex);
        out.swap(m_frames);
        return out;
    }

    std::size_t Count() const {
        std::lock_guard lock(m_mutex);
        return m_frames.size();
    }

private:
    mutable std::mutex m_mutex;
    std::deque<Frame> m_frames;
};
