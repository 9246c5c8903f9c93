#pragma once
// The small pieces of the library's own TCP socket layer: the growable
// receive buffer, the locked queue with batch dequeue, the event record and
// the log sinks. DynamicBuffer belongs to one connection's receive thread;
// SafeQueue and Logger may be used from any thread.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "netlib/SafeQueue.h"

namespace SimpleTCP {

class Logger {
public:
    using Sink = std::function<void(const std::string&)>;
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
    static void SetSinks(Sink log, Sink warning, Sink error);
    static void UseDefaults();
};

class DynamicBuffer {
public:
    // capacity > 0.
    explicit DynamicBuffer(int capacity);

    int Length = 0;
    int Capacity() const { return int(_data.size()); }
    const uint8_t* Data() const { return _data.data(); }

    // Appends `count` bytes of `source` from `offset`; nothing is written when
    // the storage cannot grow or the range is outside the source (logged).
    void WriteBuffer(std::span<const uint8_t> source, int offset, int count);
    // Copies `size` stored bytes from `offset` to the start of `destination`.
    bool ReadBuffer(std::vector<uint8_t>& destination, int offset, int size) const;
    // Drops the first `size` bytes (storage kept).
    void Remove(int size);
    void Clear() { Length = 0; }
    // Doubles the storage until it holds `needed` bytes; false when it cannot.
    bool ResizeIfNeed(int needed);

private:
    std::vector<uint8_t> _data;
    [[maybe_unused]] int originalSize;
};

template <class T>
class SafeQueue : public SimpleNetCore::SafeQueue<T> {
public:
    // At most `maxCount` oldest items; true when at least one was taken.
    bool TryDequeueNum(std::vector<T>& items, size_t maxCount) {
        std::lock_guard lock(this->m_lock);
        items.clear();
        size_t n = std::min(maxCount, this->m_queue.size());
        for (size_t i = 0; i < n; ++i) {
            items.push_back(std::move(this->m_queue.front()));
            this->m_queue.pop_front();
        }
        return !items.empty();
    }
};

enum class EventType : int32_t { Connected = 0, Data = 1, Disconnected = 2 };
enum class DisconnectReason : int32_t { None = 0, ConnectionFailed = 1, DisconnectPeerCalled = 2 };

struct Message {
    int32_t connectionId = 0;
    EventType eventType = EventType::Connected;
    std::vector<uint8_t> data;
    DisconnectReason disconnectReason = DisconnectReason::None;
    Message() = default;
    Message(int32_t id, EventType type, std::vector<uint8_t> d, DisconnectReason reason = DisconnectReason::None)
        : connectionId(id), eventType(type), data(std::move(d)), disconnectReason(reason) {}
};

class Utils {
public:
    static std::vector<uint8_t> IntToBytesBigEndian(int32_t value);
    static void IntToBytesBigEndianNonAlloc(int32_t value, uint8_t* bytes);
    static int32_t BytesToIntBigEndian(const uint8_t* bytes);
};

}  // namespace SimpleTCP
