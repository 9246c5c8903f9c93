#pragma once
// The legacy web load: one URL read as a whole, completed on the main thread
// in a later frame (never inside Load). "http://" and "https://" URLs are
// GET requests of HttpClient (its time-out); "file://" + path, or a plain
// path, reads that local file. Main thread only.

#include <memory>
#include <string>

#include "engine/Routine.h"

namespace engine {

class HttpRequest;

class WWW : public AsyncOperation {
public:
    static std::shared_ptr<WWW> Load(const std::string& url);

    bool isDone() const override;
    float progress() const override;
    const std::string& url() const { return m_url; }
    // The loaded text; empty until done and after an error.
    const std::string& text() const;
    // Empty without an error: "Couldn't connect to server", "HTTP/1.1 404",
    // "file not found: <path>", ...
    const std::string& error() const;

private:
    void Settle() const;
    std::string m_url;
    std::shared_ptr<HttpRequest> m_http;
    bool m_fileDone = false;
    mutable bool m_settled = false;
    mutable std::string m_text, m_error;
};

}  // namespace engine
