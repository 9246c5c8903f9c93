#pragma once
// A real local HTTP file server on 127.0.0.1: GET serves the files below a
// root folder by their URL path (the hot-update server layout is a folder
// tree: <root>/Android/<app version>/version, .../StreamingAssets, ...), and
// POST takes form posts (application/x-www-form-urlencoded) and multipart
// uploads (multipart/form-data), which it parses with its own code and
// records, answering with a scripted body.
//
// Faults: a file can fail with an error status or be cut in the middle of
// its transfer (the reply announces the whole length, sends part of it and
// closes); Down() stops listening so that connections are refused.
//
// Thread: accepts on a thread of its own, one thread per connection; every
// public member may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace peers {

struct FileServerOptions {
    std::uint16_t port = 0;  // 0: an ephemeral port
    std::string root;        // folder served by GET
    std::ostream* log = nullptr;  // one line per request (target and status, never a body)
};

// One part of a multipart body, as the server parsed it.
struct UploadPart {
    std::string name;         // the Content-Disposition name
    std::optional<std::string> filename;
    std::string contentType;  // empty when the part has none
    std::string data;
};

// A POST the server received.
struct ReceivedPost {
    std::string target;
    std::string contentType;
    std::size_t bodySize = 0;
    bool expectHeader = false;  // the request carried "Expect"
    // Form posts: the decoded fields in body order.
    std::vector<std::pair<std::string, std::string>> fields;
    // Multipart uploads: the boundary and parts in body order.
    std::string boundary;
    std::vector<UploadPart> parts;
    // Empty when the body parsed; else what is wrong with it.
    std::string error;
};

class FileServer {
public:
    // Listens before it returns; throws std::runtime_error when it cannot.
    explicit FileServer(FileServerOptions options = {});
    ~FileServer();
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;

    std::uint16_t Port() const;
    std::string Url() const;  // "http://127.0.0.1:<port>" (no trailing slash)

    void SetRoot(std::string root);
    // GET of that path (for example "/Android/1.0/b1") answers `status` with an error body.
    void FailFile(const std::string& target, int status);
    // GET of that path sends the header and only the first `bytes` of the body, then closes.
    void CutFile(const std::string& target, std::size_t bytes);
    void ClearFaults();
    // Stops listening and closes open connections; later connections are refused.
    void Down();

    // The reply to every POST.
    void SetPostReply(std::string body, int status = 200);

    // GET targets in the order they arrived.
    std::vector<std::string> Gets() const;
    std::vector<ReceivedPost> Posts() const;

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

// The server's own parsers, exposed for its tests.
// "a=1&b=%E4%B8%AD+x" -> (a, 1), (b, "中 x"); false on a bad escape.
bool ParseFormBody(const std::string& body, std::vector<std::pair<std::string, std::string>>& out);
// Splits a multipart/form-data body; false with `error` when it is malformed.
bool ParseMultipartBody(const std::string& body, const std::string& boundary, std::vector<UploadPart>& out,
                        std::string& error);

}  // namespace peers
