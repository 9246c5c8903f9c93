#pragma once
// UDP echo peers on 127.0.0.2 .. 127.0.0.(1 + count), all on one port:
// each datagram is sent back to its sender after the address's delay,
// unless the address's loss drops it (evenly spread). Thread-safe.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace peers {

class UdpEchoPeer {
public:
    struct Host {
        int delayMs = 0;
        int lossPercent = 0;
    };

    explicit UdpEchoPeer(const std::vector<Host>& hosts);
    ~UdpEchoPeer();
    UdpEchoPeer(const UdpEchoPeer&) = delete;
    UdpEchoPeer& operator=(const UdpEchoPeer&) = delete;

    std::uint16_t port() const;
    // "127.0.0.2" for index 0, and so on.
    static std::string Address(size_t index);
    int Received(size_t index) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace peers
