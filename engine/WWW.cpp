/*
 * Turns a URL into text or an error by two routes. A local read runs as a posted task that stores
 * its own result, while an HTTP result stays in the request until text() or error() pulls it in
 * through Settle.
 */
#include "engine/WWW.h"

#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/HttpClient.h"

namespace engine {

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::shared_ptr<WWW> WWW::Load(const std::string& url) {
    auto www = std::shared_ptr<WWW>(new WWW());
    www->m_url = url;
    if (StartsWith(url, "http://") || StartsWith(url, "https://")) {
        www->m_http = HttpClient::Get(url);
        return www;
    }
    const std::string path = StartsWith(url, "file://") ? url.substr(7) : url;
    // Held weakly, so dropping the last reference before the task runs skips the read.
    std::weak_ptr<WWW> weak = www;
    Engine::Post([weak, path] {
        std::shared_ptr<WWW> self = weak.lock();
        if (!self) return;
        if (std::optional<std::string> content = ReadWholeFile(path))
            self->m_text = std::move(*content);
        else
            self->m_error = "file not found: " + path;
        self->m_fileDone = true;
        self->m_settled = true;
    });
    return www;
}

bool WWW::isDone() const { return m_http ? m_http->isDone() : m_fileDone; }

float WWW::progress() const { return isDone() ? 1.0f : 0.0f; }

void WWW::Settle() const {
    // Returning early leaves m_settled unset, so a later call tries again.
    if (m_settled || !m_http || !m_http->isDone()) return;
    m_settled = true;
    // A failure without a message gets a fallback text, since an empty error means success.
    if (m_http->result() == HttpResult::Success)
        m_text = m_http->body();
    else
        m_error = m_http->error().empty() ? std::string("request failed") : m_http->error();
}

const std::string& WWW::text() const {
    Settle();
    return m_text;
}

const std::string& WWW::error() const {
    Settle();
    return m_error;
}

}  // namespace engine
