#pragma once
// One connection of an endpoint. Created by the engine's receive pass on a
// connect event and shared (std::shared_ptr) by queues and plugins.
//
// The attribute table is used from the send and receive threads: every
// operation takes the session's lock; WithAttributes runs a read-check-store
// under it. The send counter is advanced on the send thread only.

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "netlib/NetStatistics.h"

namespace SimpleNetCore {

class Session {
public:
    explicit Session(int64_t connectionId) : m_connectionId(connectionId) {}

    int64_t ConnectionId() const { return m_connectionId; }
    // The counter after adding 1 (the first call gives 1; wraps).
    uint32_t AddSendCounter() { return m_sendMsgCounter.fetch_add(1) + 1; }
    uint32_t SetReceiveCounter(uint32_t counter) {
        m_receiveMsgCounter = counter;
        return counter;
    }
    bool CheckReceiveMsgCounter(uint32_t counter) const { return m_receiveMsgCounter < counter; }

    std::vector<std::string> GetAttributeKeys() const;
    std::any GetAttribute(const std::string& key) const;
    void SetAttribute(const std::string& key, std::any value);
    void RemoveAttribute(const std::string& key);
    bool ContainsAttributeKey(const std::string& key) const;
    // Runs f on the table under the session's lock.
    template <class F>
    auto WithAttributes(F&& f) {
        std::lock_guard lock(m_lock);
        return f(m_attributeDatas);
    }

    void OpenNetStatistics(bool on) { m_useStatistics = on; }
    bool UseStatistics() const { return m_useStatistics; }
    void SetConnectTimeInStatistic();
    void SetDisconnectTimeInStatistic();
    void StatisticReceivePackets(uint8_t property, int64_t size) {
        if (m_useStatistics) m_statistics->CountReceive(property, size);
    }
    void StatisticSendPackets(uint8_t property, int64_t size) {
        if (m_useStatistics) m_statistics->CountSend(property, size);
    }
    const std::shared_ptr<NetStatistics>& statistics() const { return m_statistics; }

    // "ConnectionId:" + id.
    std::string ToString() const { return "ConnectionId:" + std::to_string(m_connectionId); }

private:
    int64_t m_connectionId;
    std::atomic<uint32_t> m_sendMsgCounter{0};
    std::atomic<uint32_t> m_receiveMsgCounter{0};
    mutable std::mutex m_lock;
    std::map<std::string, std::any> m_attributeDatas;
    std::shared_ptr<NetStatistics> m_statistics = std::make_shared<NetStatistics>();
    std::atomic<bool> m_useStatistics{false};
};

}  // namespace SimpleNetCore
