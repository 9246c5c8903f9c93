#pragma once
// Asynchronous HTTP requests (GET, and POST with a body and a content type).
//
//   auto req = engine::HttpClient::Post(url, body, "application/json;charset=utf-8");
//   co_await req;                       // in a routine
//   if (req->result() == engine::HttpResult::Success) use(req->body());
//
// Transfers run on one background thread of the engine; a request completes
// on the main thread, in the frame loop (isDone turns true there, never
// inside the call that started it). Every request has a time-out (10 s by
// default) covering connect and transfer. Request and reply bodies are never
// logged. Main thread only, except where a declaration says otherwise.
//
// A reply read into memory is capped (kMaxReplyBody). A download
// (HttpClient::Download) streams its reply to a temporary file beside the
// destination and hashes it as it arrives; the caller checks the hash and
// commits the file (renamed over the destination), or drops the request,
// which removes the temporary file and leaves the destination as it was.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Hash128.h"
#include "engine/Routine.h"

namespace engine {

enum class HttpResult {
    InProgress,
    Success,              // a reply with status below 400
    ConnectionError,      // no reply: cannot connect, time-out, aborted
    ProtocolError,        // a reply with status 400 or above
    DataProcessingError,  // the reply body exceeded its cap
};

class HttpRequest : public AsyncOperation {
public:
    bool isDone() const override { return m_result != HttpResult::InProgress; }
    float progress() const override { return isDone() ? 1.0f : 0.0f; }

    HttpResult result() const { return m_result; }
    // Status code of the reply; 0 when none arrived.
    long responseCode() const { return m_responseCode; }
    // Reply body (kept in memory), also for error statuses; empty for a download.
    const std::string& body() const { return m_body; }
    // Empty on success; otherwise a short text ("Couldn't connect to server",
    // "Timeout was reached", "HTTP/1.1 500", ...).
    const std::string& error() const { return m_error; }
    bool timedOut() const { return m_timedOut; }
    // A failure to reach the server or to get a complete reply from it.
    bool isNetworkError() const { return m_result == HttpResult::ConnectionError; }
    bool isHttpError() const { return m_result == HttpResult::ProtocolError; }

    const std::string& url() const { return m_url; }
    const std::string& method() const { return m_method; }

    // Stops the transfer; the request then completes (in a later frame) with
    // ConnectionError "Request aborted", unless it already finished.
    void Abort();

    // ---- Downloads (HttpClient::Download), once done with Success.
    // Bytes of the reply body written to the temporary file.
    uint64_t downloadedBytes() const { return m_downloadedBytes; }
    // The hash sealed at the end of the body (its last 16 bytes) when the bytes
    // before it hash to it; invalid otherwise.
    const Hash128& sealedHash() const { return m_sealedHash; }
    // Flushed already; renames the temporary file over the destination. False
    // (logged by the caller) when there is nothing to commit or the rename fails.
    bool CommitDownload();
    const std::string& destination() const { return m_destination; }

    // The transfer's side, used by HttpClient.cpp only.
    struct Internal;
    HttpRequest(std::string method, std::string url) : m_method(std::move(method)), m_url(std::move(url)) {}
    void Internal_Finish(HttpResult result, long code, std::string body, std::string error, bool timedOut);
    std::shared_ptr<Internal> m_internal;
    std::string m_destination;  // set before submission, for a download
    uint64_t m_downloadedBytes = 0;
    Hash128 m_sealedHash;

private:
    std::string m_method;
    std::string m_url;
    HttpResult m_result = HttpResult::InProgress;
    long m_responseCode = 0;
    std::string m_body;
    std::string m_error;
    bool m_timedOut = false;
};

class HttpClient {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};
    static constexpr std::size_t kMaxReplyBody = 16u << 20;  // 16 MiB, replies read into memory
    static constexpr std::uint64_t kMaxDownloadBody = std::uint64_t{1} << 30;  // 1 GiB, downloads to a file

    // POSTs `body` with the header "Content-Type: <contentType>".
    static std::shared_ptr<HttpRequest> Post(const std::string& url, std::string body,
                                             const std::string& contentType,
                                             std::chrono::milliseconds timeout = kDefaultTimeout);
    static std::shared_ptr<HttpRequest> Get(const std::string& url,
                                            std::chrono::milliseconds timeout = kDefaultTimeout);
    // GETs `url` into a temporary file "<destination>.tmp-<pid>-<n>" (the
    // folder is created when missing); see CommitDownload. The time-out
    // covers connecting and any stall (whole seconds with no byte), not the
    // whole transfer, which grows with the file. A body that cannot
    // be written, or is longer than kMaxDownloadBody, ends the request with
    // DataProcessingError.
    static std::shared_ptr<HttpRequest> Download(const std::string& url, const std::string& destination,
                                                 std::chrono::milliseconds timeout = kDefaultTimeout);
    // Requests started and not yet completed (on the main thread).
    static int InFlight();
};

}  // namespace engine
