#pragma once
// Two FIFO queues: producers Push into one under the lock (any thread), the
// single consumer Switches them under the lock and then Pops its own queue
// without it. Push refuses items once the produce queue holds `cap` items.

#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

template <class T>
class SwitchQueue {
public:
    explicit SwitchQueue(size_t capacity = 16, size_t cap = 4096) : m_capacity(capacity), m_cap(cap) {}

    // False (the item dropped) when the produce queue is full.
    bool Push(T item) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (mProduceQueue.size() >= m_cap) return false;
        mProduceQueue.push_back(std::move(item));
        return true;
    }
    void Switch() {
        std::lock_guard<std::mutex> lock(m_lock);
        std::swap(mProduceQueue, mConsumeQueue);
    }
    // Consumer only, after Empty() is false.
    T Pop() {
        T item = std::move(mConsumeQueue.front());
        mConsumeQueue.pop_front();
        return item;
    }
    bool Empty() const { return mConsumeQueue.empty(); }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_lock);
        mProduceQueue.clear();
        mConsumeQueue.clear();
    }
    size_t capacity() const { return m_capacity; }

private:
    size_t m_capacity;
    size_t m_cap;
    std::mutex m_lock;
    std::deque<T> mProduceQueue;
    std::deque<T> mConsumeQueue;
};
