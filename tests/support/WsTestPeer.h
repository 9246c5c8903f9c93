#pragma once
// A scripted WebSocket server for the engine's client tests, on 127.0.0.1 at
// an ephemeral port. It serves one client at a time on a thread of its own,
// records what it receives and does what the test asks: echo, push, close
// with a code, or drop the connection. Every call is thread-safe.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class WsTestPeer {
public:
    using Bytes = std::vector<std::uint8_t>;

    WsTestPeer();
    ~WsTestPeer();
    WsTestPeer(const WsTestPeer&) = delete;
    WsTestPeer& operator=(const WsTestPeer&) = delete;

    std::uint16_t port() const;
    std::string url() const;  // "ws://127.0.0.1:<port>/"

    // Sends every received message back (on by default).
    void SetEcho(bool on);
    // Sends one binary message to the client connected now.
    void Push(Bytes message);
    // Starts the closing handshake with `code`.
    void CloseClient(std::uint16_t code);
    // Closes the TCP connection without a close frame.
    void DropClient();
    // Writes `bytes` as they are onto the TCP connection, after the messages
    // already queued: a hand-made frame, or the start of one; then, with
    // `dropAfter`, closes the TCP connection.
    void PushRaw(Bytes bytes, bool dropAfter = false);
    // Sends `message` `count` times, one every `interval`, on the peer's thread.
    void PushEvery(Bytes message, std::chrono::milliseconds interval, int count);
    // How many PushEvery messages are written so far.
    int pacedSent() const;

    // What arrived: messages in order, the client's close code (0 when none).
    std::vector<Bytes> Received() const;
    std::uint16_t clientCloseCode() const;
    int connections() const;
    // Waits (bounded) for real I/O to arrive.
    bool WaitForConnections(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool WaitForReceived(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace testsupport
