/*
 * Replaces the wire with memory: a test queues events with Push, the engine takes them with
 * Receive in the same order, and what the engine sends or disconnects is recorded for the test.
 * One mutex guards the queue and the records, but reading the public fields directly bypasses it.
 */
#pragma once
// A transport stand-in for engine tests that do not cross the wire: events
// are injected, sent packets recorded. Any thread (locked).

#include <deque>
#include <mutex>
#include <vector>

#include "netlib/INetworkTransport.h"

namespace nettest {

class FakeTransport : public SimpleNetCore::INetworkTransport {
public:
    explicit FakeTransport(bool isServer = false) : INetworkTransport(isServer) {}
    struct Sent {
        int64_t id;
        std::vector<uint8_t> data;
    };

    bool Start(int) override { return true; }
    // The attempt is counted before the result is returned, so refused connects are included. A
    // test sets connectResult to choose the outcome.
    bool Connect(const std::string&, int) override {
        std::lock_guard l(m_lock);
        ++connects;
        return connectResult;
    }
    bool Receive(SimpleNetCore::TransportEventData& e) override {
        std::lock_guard l(m_lock);
        // Clearing the caller's object first means that an empty queue leaves no data from an
        // earlier event behind.
        e = {};
        if (m_events.empty()) return false;
        e = std::move(m_events.front());
        m_events.pop_front();
        return true;
    }
    void Destroy() override { destroyed = true; }
    bool Send(int64_t id, std::span<const uint8_t> data) override {
        std::lock_guard l(m_lock);
        // The span only borrows the caller's buffer, so the bytes are copied to outlive the call.
        sent.push_back({id, {data.begin(), data.end()}});
        return true;
    }
    bool Disconnect(int64_t id, SimpleNetCore::EDisconnectReason r) override {
        std::lock_guard l(m_lock);
        disconnects.emplace_back(id, r);
        return true;
    }

    void Push(SimpleNetCore::ENetworkEvent type, int64_t id, std::vector<uint8_t> data = {},
              SimpleNetCore::EDisconnectInfo info = {}) {
        std::lock_guard l(m_lock);
        SimpleNetCore::TransportEventData e;
        e.type = type;
        e.connectionId = id;
        e.data = std::move(data);
        e.disconnectInfo = info;
        m_events.push_back(std::move(e));
    }
    std::vector<Sent> TakeSent() {
        std::lock_guard l(m_lock);
        auto s = std::move(sent);
        // A moved-from vector has an unspecified content; clearing it ensures that the next call
        // returns only newer packets.
        sent.clear();
        return s;
    }

    std::mutex m_lock;
    std::deque<SimpleNetCore::TransportEventData> m_events;
    std::vector<Sent> sent;
    std::vector<std::pair<int64_t, SimpleNetCore::EDisconnectReason>> disconnects;
    int connects = 0;
    bool connectResult = true;
    bool destroyed = false;
};

}  // namespace nettest
