#pragma once
// A raw TCP peer on 127.0.0.1 at an ephemeral port: accepts one client at a
// time, records every byte received, writes scripted bytes (whole, or cut at
// given positions into separate writes) and can drop the client. For the
// framework transport and binary-protocol tests. Thread-safe; `onBytes`
// runs on the peer's thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace peers {

class RawStreamPeer {
public:
    RawStreamPeer();
    ~RawStreamPeer();
    RawStreamPeer(const RawStreamPeer&) = delete;
    RawStreamPeer& operator=(const RawStreamPeer&) = delete;

    std::uint16_t port() const;
    // Called with each chunk as it arrives (on the peer's thread).
    void SetOnBytes(std::function<void(const std::string& chunk)> onBytes);

    std::string Received() const;
    int Accepted() const;  // clients accepted so far
    bool Connected() const;
    // Waits (bounded) until `pred` holds; false on time-out.
    bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds bound = std::chrono::seconds(5)) const;
    bool WaitReceivedAtLeast(size_t n) const;

    // Writes to the current client; false when there is none.
    bool Send(const std::string& bytes);
    // Separate writes cut at the given positions (ascending).
    bool SendCut(const std::string& bytes, const std::vector<size_t>& cuts);
    void DropClient();
    // Stops the peer's thread (the destructor does too).
    void Stop();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace peers
