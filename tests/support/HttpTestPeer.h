#pragma once
// A scripted HTTP/1.1 server for the engine's HTTP tests, on 127.0.0.1 at an
// ephemeral port, on a thread of its own. Every request gets the scripted
// reply (or none, when the script stalls or hangs up); requests are recorded.
// Every call is thread-safe.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class HttpTestPeer {
public:
    struct Reply {
        int status = 200;
        std::string body = "{}";
        std::string contentType = "application/json";
        bool stall = false;   // read the request, never answer
        bool hangUp = false;  // read the request, close without answering
    };
    struct Request {
        std::string method;
        std::string target;
        std::string contentType;
        std::string body;
    };

    HttpTestPeer();
    ~HttpTestPeer();
    HttpTestPeer(const HttpTestPeer&) = delete;
    HttpTestPeer& operator=(const HttpTestPeer&) = delete;

    std::uint16_t port() const;
    std::string url(const std::string& path = "/") const;  // "http://127.0.0.1:<port><path>"

    void SetReply(Reply reply);
    std::vector<Request> Requests() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace testsupport
