#pragma once
// A bare TCP peer on 127.0.0.1 for tests that play a hostile client: it
// sends whatever bytes the test gives and reports what the server does
// (frames read, the connection closed). Every wait is bounded. One thread.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class RawTcpPeer {
public:
    RawTcpPeer() = default;
    ~RawTcpPeer() { Close(); }
    RawTcpPeer(const RawTcpPeer&) = delete;
    RawTcpPeer& operator=(const RawTcpPeer&) = delete;

    bool Connect(int port);
    // All of `bytes`; false when the connection failed.
    bool Send(const std::vector<uint8_t>& bytes);
    // A u32 big-endian length and `packet`.
    bool SendFrame(const std::vector<uint8_t>& packet);
    // Waits up to `seconds` for the server to close the connection (end of
    // stream or reset); bytes that arrive meanwhile are dropped.
    bool WaitClosed(double seconds);
    // Waits up to `seconds` for one whole frame (u32 big-endian length + packet).
    bool ReadFrame(std::vector<uint8_t>& packet, double seconds);
    // Drops whatever has arrived, without waiting; false once the server closed.
    bool Drain();
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

private:
    // Reads at most `max` bytes within `seconds`; 0 at the end of the stream, -1 on time-out or error.
    long ReadSome(uint8_t* out, size_t max, double seconds);

    int m_fd = -1;
    std::vector<uint8_t> m_pending;
};

}  // namespace testsupport
