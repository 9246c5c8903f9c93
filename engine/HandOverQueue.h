#pragma once
// The one hand-over of records from background threads to the thread that
// polls them (the main thread, in the frame loop), as a host service hands
// out its network events: producers Push plain records (open, message,
// close, error, a log line...), the consumer takes them in arrival order.
//
// Threads: Push, Wake and the counts from any thread; Poll, TakeAll,
// TakeDropped and WaitFor from the one consuming thread. One lock, held only
// for each call (never while a record is handled).
//
// Bound: at most `maxItems` records, and at most `maxBytes` bytes as counted
// by `sizeOf`, wait at once. A record that would pass either bound is
// dropped, not queued: Push says so (FirstDropped for the first drop since
// the consumer last took the drop count, so the producer can warn once), and
// the consumer learns how many were dropped from TakeDropped. Nothing already
// queued is ever dropped.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

struct HandOverLimits {
    std::size_t maxItems = 4096;
    std::size_t maxBytes = std::numeric_limits<std::size_t>::max();
};

enum class HandOverPush { Queued, Dropped, FirstDropped };

template <class T>
class HandOverQueue {
public:
    // Bytes a record counts for against maxBytes; null counts none.
    using SizeOf = std::size_t (*)(const T&);

    explicit HandOverQueue(HandOverLimits limits = {}, SizeOf sizeOf = nullptr) : m_limits(limits), m_sizeOf(sizeOf) {}
    HandOverQueue(const HandOverQueue&) = delete;
    HandOverQueue& operator=(const HandOverQueue&) = delete;

    // Any thread. Queues `item` unless a bound is reached.
    HandOverPush Push(T item) {
        const std::size_t bytes = m_sizeOf ? m_sizeOf(item) : 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_items.size() >= m_limits.maxItems || bytes > m_limits.maxBytes - m_bytes) {
                return m_dropped++ == 0 ? HandOverPush::FirstDropped : HandOverPush::Dropped;
            }
            m_bytes += bytes;
            m_items.push_back(std::move(item));
        }
        m_cv.notify_one();
        return HandOverPush::Queued;
    }

    // Consumer. The oldest record, if any.
    bool Poll(T& out) {
        std::lock_guard lock(m_mutex);
        if (m_items.empty()) return false;
        out = std::move(m_items.front());
        m_items.pop_front();
        if (m_sizeOf) m_bytes -= m_sizeOf(out);
        return true;
    }

    // Consumer. Every record waiting now, in arrival order; records pushed
    // meanwhile wait for the next call.
    std::deque<T> TakeAll() {
        std::deque<T> out;
        std::lock_guard lock(m_mutex);
        out.swap(m_items);
        m_bytes = 0;
        return out;
    }

    // Consumer. Records dropped at the bound since the last call.
    std::uint64_t TakeDropped() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_dropped, 0);
    }

    // Consumer. Blocks up to `timeout` until a record waits or Wake is
    // called; true when a record waits.
    bool WaitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        m_cv.wait_for(lock, timeout, [this] { return !m_items.empty() || m_woken; });
        m_woken = false;
        return !m_items.empty();
    }

    // Any thread. Ends a WaitFor now (or the next one, if none waits).
    void Wake() {
        {
            std::lock_guard lock(m_mutex);
            m_woken = true;
        }
        m_cv.notify_all();
    }

    // Any thread.
    std::size_t Count() const {
        std::lock_guard lock(m_mutex);
        return m_items.size();
    }
    std::size_t Bytes() const {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    const HandOverLimits& Limits() const { return m_limits; }

    // Any thread. A copy of what waits, oldest first; nothing is taken.
    std::vector<T> Snapshot() const {
        std::lock_guard lock(m_mutex);
        return std::vector<T>(m_items.begin(), m_items.end());
    }

    // Any thread. Drops what waits (and the drop count).
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_items.clear();
        m_bytes = 0;
        m_dropped = 0;
    }

private:
    const HandOverLimits m_limits;
    const SizeOf m_sizeOf;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<T> m_items;
    std::size_t m_bytes = 0;
    std::uint64_t m_dropped = 0;
    bool m_woken = false;
};

}  // namespace engine
