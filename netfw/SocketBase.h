#pragma once
// A transport: owns one socket to the server, moves raw bytes to the message
// layer (m_byteCallBack) and reports connection states
// (m_connectStatusCallback). The callbacks are set before Init and not
// changed afterwards; they may be called on the transport's own threads.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "netfw/NetWorkMessage.h"

struct NetEndPoint {
    std::string address;  // numeric IPv4 text
    int32_t port = 0;
    bool valid() const { return !address.empty(); }
    std::string ToString() const { return address + ":" + std::to_string(port); }
};

class SocketBase {
public:
    static constexpr size_t c_readBufferSize = 1u << 20;

    SocketBase();
    virtual ~SocketBase() = default;
    SocketBase(const SocketBase&) = delete;
    SocketBase& operator=(const SocketBase&) = delete;

    std::string m_IPaddress;
    int32_t m_port = 0;
    NetEndPoint endPoint;
    std::atomic<bool> isConnect{false};  // read by the heartbeat threads
    ConnectStatusCallBack m_connectStatusCallback;
    ByteCallBack m_byteCallBack;
    ProtocolType m_protocolType = ProtocolType::Tcp;
    std::vector<uint8_t> m_readData;  // allocated once

    virtual void Init() {}
    virtual void Dispose() {}
    // Stores the server; throws std::invalid_argument when `ip` is not a
    // numeric IPv4 address.
    virtual void SetIPAddress(const std::string& ip, int32_t port);
    // Sends the whole array; any thread, one whole send at a time.
    virtual void Send(const std::vector<uint8_t>& bytes) = 0;
    virtual void Connect() = 0;
    virtual void Close() = 0;
    // Frame tick, main thread.
    virtual void Update() = 0;

protected:
    void ReportState(NetworkState state);
};

// True when `text` is a numeric IPv4 address.
bool IsIPv4Literal(const std::string& text);
