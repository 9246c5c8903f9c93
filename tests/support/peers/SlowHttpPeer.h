#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (ephemeral port) answering every
// request with one scripted reply after a delay, or never (hang). For the
// geolocation services. Thread-safe.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace peers {

class SlowHttpPeer {
public:
    struct Reply {
        int status = 200;
        std::string body = "{}";
        int delayMs = 0;
        bool hang = false;
    };

    SlowHttpPeer();
    ~SlowHttpPeer();
    SlowHttpPeer(const SlowHttpPeer&) = delete;
    SlowHttpPeer& operator=(const SlowHttpPeer&) = delete;

    std::uint16_t port() const;
    std::string base() const;  // "http://127.0.0.1:<port>"
    void SetReply(Reply reply);
    std::vector<std::string> Targets() const;  // request paths, in order

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace peers
