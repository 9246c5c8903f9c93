// HTTP through libcurl: one background thread drives a curl multi handle;
// the main thread hands it requests through a locked queue, and finished
// requests come back through Engine::Post, so results appear in the frame
// loop. Bodies are never logged.
#include "engine/HttpClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Engine.h"

namespace engine {

// One transfer's state, which the main thread and the worker reach through the request. While
// tempPath is set, the destructor owns the temporary file, so a finished download dropped without
// CommitDownload does not leave it behind.
struct HttpRequest::Internal {
    ~Internal() {
        if (fd >= 0) ::close(fd);
        if (!tempPath.empty()) ::unlink(tempPath.c_str());  // not committed
    }
    // Set on the main thread before submission, then owned by the worker.
    std::string body;
    std::string contentType;
    long timeoutMs = 0;
    std::string tempPath;  // a download's file; cleared once committed (main thread, after completion)
    // Worker thread only, for a download.
    int fd = -1;
    Hash128::SealedStream sealed;
    bool writeFailed = false;
    // Worker thread only.
    CURL* easy = nullptr;
    // libcurl reads this list during the transfer without copying it, so it is freed only after
    // the easy handle.
    curl_slist* headers = nullptr;
    std::string reply;
    bool tooBig = false;
    char errorText[CURL_ERROR_SIZE] = {};
    // Any thread.
    std::atomic<bool> abort{false};
};

namespace {

// libcurl's write callback. Answering fewer bytes than it was given makes libcurl end the transfer
// with an error; tooBig or writeFailed then tells completed the reason. A download goes to the
// file and into the seal's hash, any other body into reply.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* in = static_cast<HttpRequest::Internal*>(user);
    const size_t n = size * count;
    if (in->fd >= 0) {
        if (in->sealed.size() + n > HttpClient::kMaxDownloadBody) {
            in->tooBig = true;
            return 0;
        }
        // write may take only part: of 16000 bytes it may store 10000, and the next turn offers
        // the other 6000.
        for (size_t done = 0; done < n;) {
            ssize_t w = ::write(in->fd, data + done, n - done);
            if (w <= 0) {
                in->writeFailed = true;
                return 0;
            }
            done += static_cast<size_t>(w);
        }
        in->sealed.Update(std::string_view(data, n));
        return n;
    }
    if (in->reply.size() + n > HttpClient::kMaxReplyBody) {
        in->tooBig = true;
        return 0;  // ends the transfer
    }
    in->reply.append(data, n);
    return n;
}

// Runs the transfers on one thread. A request goes from m_incoming to m_active in start, then
// through completed or an abort to finish, which posts the result to the main thread. Other
// threads touch only the locked queue, the atomic flags and curl_multi_wakeup, which libcurl
// allows from any thread; the destructor touches the rest only after the join.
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
        // Cuts the poll in run short; without it a new request could wait up to a second. A
        // wake-up sent while the worker is busy makes its next poll return at once.
        curl_multi_wakeup(m_multi);
    }

    void Wake() { curl_multi_wakeup(m_multi); }

    ~Worker() {
        m_stop = true;
        curl_multi_wakeup(m_multi);
        if (m_thread.joinable()) m_thread.join();
        // Easy handles must leave the multi handle before it is cleaned up. Requests still active
        // here get no result posted.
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
                    // req refers into the map entry, so a copy must hold the request across the
                    // erase. A request aborted while still queued also ends here, before
                    // curl_multi_perform moves it.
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
                // The message is no longer valid once finish removes the handle, so its result is
                // passed by value.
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
        if (!in.tempPath.empty()) {
            in.fd = ::open(in.tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (in.fd < 0) {
                finish(req, HttpResult::DataProcessingError, 0, "Cannot create the download file", false);
                return;
            }
        }
        curl_easy_setopt(easy, CURLOPT_URL, req->url().c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        if (in.tempPath.empty()) {
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, in.timeoutMs);
        } else {
            // A large file takes as long as it takes: a download ends when it stalls.
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            // libcurl takes whole seconds, and 0 would turn the stall check off, hence the
            // rounding up: 1500 ms gives 2, 200 ms gives 1.
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, (in.timeoutMs + 999) / 1000));
        }
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, in.timeoutMs);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, in.errorText);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &in);
        if (req->method() == "POST") {
            in.headers = curl_slist_append(in.headers, ("Content-Type: " + in.contentType).c_str());
            // The empty header stops libcurl from sending Expect: 100-continue and waiting for an
            // answer before a larger body.
            in.headers = curl_slist_append(in.headers, "Expect:");
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, in.headers);
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // libcurl keeps only the pointer, so body must stay untouched until release. The
            // explicit size lets it hold zero bytes.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, in.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(in.body.size()));
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        curl_multi_add_handle(m_multi, easy);
        // This entry keeps the request, and with it the buffers libcurl points into, alive during
        // the transfer.
        m_active[easy] = req;
    }

    // Turns libcurl's outcome into a result. A reply of 404 is still CURLE_OK to libcurl, so the
    // status is checked separately: 400 and above is a ProtocolError.
    void completed(const std::shared_ptr<HttpRequest>& req, CURLcode rc) {
        HttpRequest::Internal& in = *req->m_internal;
        long code = 0;
        curl_easy_getinfo(in.easy, CURLINFO_RESPONSE_CODE, &code);
        if (rc == CURLE_OK && in.fd >= 0 && code < 400) {
            // The file stands complete on the disk before the request is done.
            const bool synced = ::fsync(in.fd) == 0;
            const bool closed = ::close(in.fd) == 0;
            // Marks the descriptor as closed, so that neither finish nor the destructor closes a
            // number the system may have given out again.
            in.fd = -1;
            if (!synced || !closed) {
                finish(req, HttpResult::DataProcessingError, code, "Cannot write the download file", false);
                return;
            }
        }
        if (rc == CURLE_OK) {
            if (code >= 400)
                finish(req, HttpResult::ProtocolError, code, "HTTP error " + std::to_string(code), false);
            else
                finish(req, HttpResult::Success, code, "", false);
            return;
        }
        // onBody's refusals arrive here as a plain write error, so its flags are tested before the
        // general message.
        if (in.tooBig) {
            in.reply.clear();  // a cut-off body is no body
            const uint64_t cap = in.tempPath.empty() ? HttpClient::kMaxReplyBody : HttpClient::kMaxDownloadBody;
            finish(req, HttpResult::DataProcessingError, code,
                   "Reply body larger than " + std::to_string(cap) + " bytes", false);
            return;
        }
        if (in.writeFailed) {
            finish(req, HttpResult::DataProcessingError, code, "Cannot write the download file", false);
            return;
        }
        std::string text = in.errorText[0] ? in.errorText : curl_easy_strerror(rc);
        // A reply cut off after its status still counts as no reply.
        finish(req, HttpResult::ConnectionError, code, text, rc == CURLE_OPERATION_TIMEDOUT);
    }

    // The worker's side of an ending once a handle exists. It takes the reply and the seal, closes
    // the file and releases the handle before posting, because the main thread may use or drop the
    // request as soon as the post is made.
    void finish(const std::shared_ptr<HttpRequest>& req, HttpResult result, long code, std::string error,
                bool timedOut) {
        HttpRequest::Internal& in = *req->m_internal;
        std::string body = result == HttpResult::ConnectionError ? std::string() : std::move(in.reply);
        in.reply.clear();
        uint64_t bytes = 0;
        Hash128 sealed;
        if (!in.tempPath.empty()) {
            if (in.fd >= 0) {
                ::close(in.fd);
                in.fd = -1;
            }
            if (result == HttpResult::Success) {
                bytes = in.sealed.size();
                // Invalid when the file does not end in its own hash; the download counts as a
                // Success all the same.
                sealed = in.sealed.Sealed();
            } else {
                ::unlink(in.tempPath.c_str());  // nothing to commit
            }
        }
        release(*req);
        postFinish(req, result, code, std::move(error), timedOut, std::move(body), bytes, sealed);
    }

    static void postFinish(std::shared_ptr<HttpRequest> req, HttpResult result, long code, std::string error,
                           bool timedOut, std::string body, uint64_t bytes = 0, Hash128 sealed = {}) {
        Engine::Post([req = std::move(req), result, code, error = std::move(error), timedOut,
                      body = std::move(body), bytes, sealed]() mutable {
            req->m_downloadedBytes = bytes;
            req->m_sealedHash = sealed;
            if (result != HttpResult::Success && req->m_internal) req->m_internal->tempPath.clear();
            req->Internal_Finish(result, code, std::move(body), std::move(error), timedOut);
        });
    }

    void release(HttpRequest& req) {
        HttpRequest::Internal& in = *req.m_internal;
        if (in.easy) {
            // The handle goes first, as it still points at the headers and the body freed below.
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

std::atomic<unsigned> s_downloadCounter{0};

std::shared_ptr<HttpRequest> submit(std::shared_ptr<HttpRequest> req, std::string body, std::string contentType,
                                    std::chrono::milliseconds timeout) {
    s_started.push_back(req);
    // Zero or negative means the default; libcurl would read a total of 0 as no time limit.
    if (timeout.count() <= 0) timeout = HttpClient::kDefaultTimeout;
    if (contentType.find_first_of("\r\n") != std::string::npos) {
        // A header value may not start another header.
        Engine::Post([req] {
            req->Internal_Finish(HttpResult::ConnectionError, 0, "", "Content type holds a line break", false);
        });
        return req;
    }
    // All of it must be filled in before Submit, which hands it to the worker. A request refused
    // above has no Internal, so Abort and CommitDownload leave it alone.
    req->m_internal = std::make_shared<HttpRequest::Internal>();
    req->m_internal->body = std::move(body);
    req->m_internal->contentType = std::move(contentType);
    req->m_internal->timeoutMs = static_cast<long>(timeout.count());
    if (!req->m_destination.empty()) {
        std::error_code ec;
        const std::filesystem::path dest(req->m_destination);
        if (dest.has_parent_path()) std::filesystem::create_directories(dest.parent_path(), ec);
        // For data.bin the first name in process 42 is data.bin.tmp-42-1: separate for each
        // download, and in the destination's own directory so that the rename in CommitDownload
        // need not cross file systems.
        req->m_internal->tempPath = req->m_destination + ".tmp-" + std::to_string(::getpid()) + "-" +
                                    std::to_string(++s_downloadCounter);
    }
    Worker::Get().Submit(req);
    return req;
}

}  // namespace

// Only asks: the worker ends the transfer and the result comes later as a ConnectionError. If a
// result was already posted, that one stands.
void HttpRequest::Abort() {
    if (isDone() || !m_internal) return;
    m_internal->abort = true;
    Worker::Get().Wake();
}

// Moves the finished file to its destination, replacing a file already there in a single step. It
// works once: the path is taken out first, so a second call returns false, even after a failed
// rename.
bool HttpRequest::CommitDownload() {
    if (m_result != HttpResult::Success || !m_internal || m_internal->tempPath.empty()) return false;
    const std::string temp = std::move(m_internal->tempPath);
    m_internal->tempPath.clear();
    if (std::rename(temp.c_str(), m_destination.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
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
    // Done and dropped requests are removed first, so what remains is the count, and the list does
    // not keep old entries.
    std::erase_if(s_started, [](const std::weak_ptr<HttpRequest>& w) {
        auto req = w.lock();
        return !req || req->isDone();
    });
    return static_cast<int>(s_started.size());
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, std::chrono::milliseconds timeout) {
    return submit(std::make_shared<HttpRequest>("GET", url), "", "", timeout);
}

std::shared_ptr<HttpRequest> HttpClient::Download(const std::string& url, const std::string& destination,
                                                  std::chrono::milliseconds timeout) {
    auto req = std::make_shared<HttpRequest>("GET", url);
    req->m_destination = destination;
    // Handled here because submit takes an empty destination for an ordinary GET kept in memory.
    // This path skips submit, so it must enter the request in s_started itself.
    if (destination.empty()) {
        s_started.push_back(req);
        Engine::Post([req] {
            req->Internal_Finish(HttpResult::DataProcessingError, 0, "", "No download destination", false);
        });
        return req;
    }
    return submit(std::move(req), "", "", timeout);
}

}  // namespace engine
