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

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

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
    // Reply body (kept in memory), also for error statuses.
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

    // The transfer's side, used by HttpClient.cpp only.
    struct Internal;
    HttpRequest(std::string method, std::string url) : m_method(std::move(method)), m_url(std::move(url)) {}
    void Internal_Finish(HttpResult result, long code, std::string body, std::string error, bool timedOut);
    std::shared_ptr<Internal> m_internal;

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
    static constexpr std::size_t kMaxReplyBody = 16u << 20;  // 16 MiB

    // POSTs `body` with the header "Content-Type: <contentType>".
    static std::shared_ptr<HttpRequest> Post(const std::string& url, std::string body,
                                             const std::string& contentType,
                                             std::chrono::milliseconds timeout = kDefaultTimeout);
    static std::shared_ptr<HttpRequest> Get(const std::string& url,
                                            std::chrono::milliseconds timeout = kDefaultTimeout);
    // Requests started and not yet completed (on the main thread).
    static int InFlight();
};

}  // namespace engine
