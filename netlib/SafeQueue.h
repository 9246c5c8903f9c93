/*
 * Hands items from producers to consumers, which take either the front one or the whole backlog
 * and do not wait for new items.
 */
#pragma once
// A FIFO guarded by one lock, held only for each operation. Any thread.

#include <deque>
#include <mutex>
#include <vector>

namespace SimpleNetCore {

template <class T>
class SafeQueue {
public:
    size_t Count() const {
        std::lock_guard lock(m_lock);
        return m_queue.size();
    }
    void Enqueue(T item) {
        std::lock_guard lock(m_lock);
        m_queue.push_back(std::move(item));
    }
    bool TryDequeue(T& item) {
        std::lock_guard lock(m_lock);
        if (m_queue.empty()) {
            // A failed call resets item, so the caller's earlier value is lost.
            item = T{};
            return false;
        }
        item = std::move(m_queue.front());
        m_queue.pop_front();
        return true;
    }
    bool TryDequeueAll(std::vector<T>& items) {
        std::lock_guard lock(m_lock);
        // Replaces what the caller's vector held and moves the elements out; clear then removes
        // the moved-from shells.
        items.assign(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
        m_queue.clear();
        return !items.empty();
    }
    void Clear() {
        std::lock_guard lock(m_lock);
        m_queue.clear();
    }

protected:
    mutable std::mutex m_lock;
    std::deque<T> m_queue;
};

}  // namespace SimpleNetCore
