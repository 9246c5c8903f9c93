// HTTP through libcurl: one background thread drives a curl multi handle;
// the main thread hands it requests through a locked queue, and finished
// requests come back through Engine::Post, so results appear in the frame
// loop. Bodies are never logged.
#include "engine/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Engine.h"

namespace engine {

struct HttpRequest::Internal {
    // Set on the main thread before submission, then owned by the worker.
    std::string body;
    std::string contentType;
    long timeoutMs = 0;
    // Worker thread only.
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string reply;
    bool tooBig = false;
    char errorText[CURL_ERROR_SIZE] = {};
    // Any thread.
    std::atomic<bool> abort{false};
};

namespace {

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* in = static_cast<HttpRequest::Internal*>(user);
    const size_t n = size * count;
    if (in->reply.size() + n > HttpClient::kMaxReplyBody) {
        in->tooBig = true;
        return 0;  // ends the transfer
    }
    in->reply.append(data, n);
    return n;
}

class Worker {
public:
    static Worker& Get() {
        static Worker w;
        return w;
    }

    void Submit(std::shared_ptr<HttpRequest> req) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_incoming.push_back(std::move(req));
        }
        curl_multi_wakeup(m_multi);
    }

    void Wake() { curl_multi_wakeup(m_multi); }

    ~Worker() {
        m_stop = true;
        curl_multi_wakeup(m_multi);
        if (m_thread.joinable()) m_thread.join();
        for (auto& [easy, req] : m_active) release(*req);
        curl_multi_cleanup(m_multi);
        curl_global_cleanup();
    }

private:
    Worker() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
        m_thread = std::thread([this] { run(); });
    }

    void run() {
        while (!m_stop) {
            takeIncoming();
            for (auto it = m_active.begin(); it != m_active.end();) {
                auto& req = it->second;
                if (req->m_internal->abort) {
                    auto keep = req;
                    it = m_active.erase(it);
                    finish(keep, HttpResult::ConnectionError, 0, "Request aborted", false);
                } else {
                    ++it;
                }
            }
            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = m_active.find(msg->easy_handle);
                if (it == m_active.end()) continue;
                auto req = it->second;
                m_active.erase(it);
                completed(req, msg->data.result);
            }
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
    }

    void takeIncoming() {
        std::deque<std::shared_ptr<HttpRequest>> batch;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            batch.swap(m_incoming);
        }
        for (auto& req : batch) start(req);
    }

    void start(const std::shared_ptr<HttpRequest>& req) {
        HttpRequest::Internal& in = *req->m_internal;
        CURL* easy = curl_easy_init();
        if (!easy) {
            postFinish(req, HttpResult::ConnectionError, 0, "Cannot create the request", false, "");
            return;
        }
        in.easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, req->url().c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, in.timeoutMs);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, in.timeoutMs);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, in.errorText);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &in);
        if (req->method() == "POST") {
            in.headers = curl_slist_append(in.headers, ("Content-Type: " + in.contentType).c_str());
            in.headers = curl_slist_append(in.headers, "Expect:");
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, in.headers);
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, in.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(in.body.size()));
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        curl_multi_add_handle(m_multi, easy);
        m_active[easy] = req;
    }

    void completed(const std::shared_ptr<HttpRequest>& req, CURLcode rc) {
        HttpRequest::Internal& in = *req->m_internal;
        long code = 0;
        curl_easy_getinfo(in.easy, CURLINFO_RESPONSE_CODE, &code);
        if (rc == CURLE_OK) {
            if (code >= 400)
                finish(req, HttpResult::ProtocolError, code, "HTTP error " + std::to_string(code), false);
            else
                finish(req, HttpResult::Success, code, "", false);
            return;
        }
        if (in.tooBig) {
            in.reply.clear();  // a cut-off body is no body
            finish(req, HttpResult::DataProcessingError, code,
                   "Reply body larger than " + std::to_string(HttpClient::kMaxReplyBody) + " bytes", false);
            return;
        }
        std::string text = in.errorText[0] ? in.errorText : curl_easy_strerror(rc);
        // A reply cut off after its status still counts as no reply.
        finish(req, HttpResult::ConnectionError, code, text, rc == CURLE_OPERATION_TIMEDOUT);
    }

    void finish(const std::shared_ptr<HttpRequest>& req, HttpResult result, long code, std::string error,
                bool timedOut) {
        HttpRequest::Internal& in = *req->m_internal;
        std::string body = result == HttpResult::ConnectionError ? std::string() : std::move(in.reply);
        in.reply.clear();
        release(*req);
        postFinish(req, result, code, std::move(error), timedOut, std::move(body));
    }

    static void postFinish(std::shared_ptr<HttpRequest> req, HttpResult result, long code, std::string error,
                           bool timedOut, std::string body) {
        Engine::Post([req = std::move(req), result, code, error = std::move(error), timedOut,
                      body = std::move(body)]() mutable {
            req->Internal_Finish(result, code, std::move(body), std::move(error), timedOut);
        });
    }

    void release(HttpRequest& req) {
        HttpRequest::Internal& in = *req.m_internal;
        if (in.easy) {
            curl_multi_remove_handle(m_multi, in.easy);
            curl_easy_cleanup(in.easy);
            in.easy = nullptr;
        }
        if (in.headers) {
            curl_slist_free_all(in.headers);
            in.headers = nullptr;
        }
        in.body.clear();
    }

    CURLM* m_multi = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::deque<std::shared_ptr<HttpRequest>> m_incoming;  // locked
    std::map<CURL*, std::shared_ptr<HttpRequest>> m_active;  // worker thread
};

// Requests started on the main thread, for InFlight; a dropped one no longer counts.
std::vector<std::weak_ptr<HttpRequest>> s_started;

std::shared_ptr<HttpRequest> submit(std::shared_ptr<HttpRequest> req, std::string body, std::string contentType,
                                    std::chrono::milliseconds timeout) {
    s_started.push_back(req);
    if (timeout.count() <= 0) timeout = HttpClient::kDefaultTimeout;
    if (contentType.find_first_of("\r\n") != std::string::npos) {
        // A header value may not start another header.
        Engine::Post([req] {
            req->Internal_Finish(HttpResult::ConnectionError, 0, "", "Content type holds a line break", false);
        });
        return req;
    }
    req->m_internal = std::make_shared<HttpRequest::Internal>();
    req->m_internal->body = std::move(body);
    req->m_internal->contentType = std::move(contentType);
    req->m_internal->timeoutMs = static_cast<long>(timeout.count());
    Worker::Get().Submit(req);
    return req;
}

}  // namespace

void HttpRequest::Abort() {
    if (isDone() || !m_internal) return;
    m_internal->abort = true;
    Worker::Get().Wake();
}

void HttpRequest::Internal_Finish(HttpResult result, long code, std::string body, std::string error, bool timedOut) {
    m_result = result;
    m_responseCode = code;
    m_body = std::move(body);
    m_error = std::move(error);
    m_timedOut = timedOut;
}

std::shared_ptr<HttpRequest> HttpClient::Post(const std::string& url, std::string body, const std::string& contentType,
                                              std::chrono::milliseconds timeout) {
    return submit(std::make_shared<HttpRequest>("POST", url), std::move(body), contentType, timeout);
}

int HttpClient::InFlight() {
    std::erase_if(s_started, [](const std::weak_ptr<HttpRequest>& w) {
        auto req = w.lock();
        return !req || req->isDone();
    });
    return static_cast<int>(s_started.size());
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, std::chrono::milliseconds timeout) {
    return submit(std::make_shared<HttpRequest>("GET", url), "", "", timeout);
}

}  // namespace engine
