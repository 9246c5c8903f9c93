#pragma once
// TCP stream transport, or UDP datagrams when m_protocolType is Udp.
// Connect runs on a thread of the transport's own, which then also runs the
// receive completions; received bytes reach the message layer there. Send
// blocks the caller's thread (main or heartbeat); Close waits for the thread.

#include <memory>
#include <mutex>
#include <thread>

#include "netfw/SocketBase.h"

class SocketService : public SocketBase {
public:
    SocketService();
    ~SocketService() override;

    int32_t m_offset = 0;  // where the next receive starts in m_readData

    void Init() override;
    void Send(const std::vector<uint8_t>& bytes) override;
    // Closes a live connection first. A connect already pending is left to
    // finish (a second one is ignored with a warning).
    void Connect() override;
    void Close() override;
    void Update() override {}
    // Stops the thread and closes the socket without reporting a state.
    void Dispose() override;
    virtual void DealByte(const std::vector<uint8_t>& data, int& offset, int length);

    struct Impl;

private:
    void RequestConnect();
    void CloseLocked();
    std::unique_ptr<Impl> m_impl;
    std::thread m_connThread;
    std::mutex m_sendLock;
    std::mutex m_lifeLock;  // Connect and Close
};
