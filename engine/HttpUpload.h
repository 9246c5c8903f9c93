#pragma once
// A blocking HTTP POST whose body is a prefix, a file's bytes streamed in
// 4096-byte blocks, and a suffix, for uploads on a thread of the caller's own.
// No "Expect" header is sent. The time-out covers connect and transfer.
// Bodies are never logged. Thread: any thread but the main one (it blocks).

#include <chrono>
#include <string>

namespace engine {

struct HttpUploadResult {
    bool replied = false;  // a reply arrived (any status)
    long status = 0;
    std::string body;      // the reply body (capped at 1 MiB)
    std::string error;     // empty when a reply with a status below 400 arrived
};

class HttpUpload {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{60000};
    static constexpr size_t kBlock = 4096;
    static constexpr size_t kMaxReply = 1u << 20;

    static HttpUploadResult PostFile(const std::string& url, const std::string& contentType, const std::string& prefix,
                                     const std::string& filePath, const std::string& suffix,
                                     std::chrono::milliseconds timeout = kDefaultTimeout);
};

}  // namespace engine
