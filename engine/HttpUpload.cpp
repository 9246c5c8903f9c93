/*
 * Sends one HTTP POST through a libcurl easy handle and blocks until it ends. PostFile opens the
 * file, adds up the three part lengths for the declared body size and runs the transfer; meanwhile
 * libcurl calls OnRead to pull the prefix, the file blocks and the suffix in that order, and
 * OnBody to gather the reply. Both callbacks keep their state in Source and Reply objects on
 * PostFile's stack, and the flags left there let PostFile explain a failure afterwards.
 */
#include "engine/HttpUpload.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace engine {

namespace {

// Read position across the three body parts. The pointers are borrowed from PostFile and must stay
// valid until the transfer returns; block holds file bytes already read but not yet handed over,
// from blockDone up to blockLen.
struct Source {
    const std::string* prefix;
    const std::string* suffix;
    std::FILE* file;
    size_t prefixDone = 0;
    size_t suffixDone = 0;
    bool fileDone = false;
    bool readError = false;
    char block[HttpUpload::kBlock];
    size_t blockLen = 0;
    size_t blockDone = 0;
};

// Precondition: done is at most from.size(), or the subtraction would wrap. Returns 0 once the
// string is used up.
size_t Copy(const std::string& from, size_t& done, char* out, size_t room) {
    size_t n = std::min(room, from.size() - done);
    std::memcpy(out, from.data() + done, n);
    done += n;
    return n;
}

// A call serves bytes from one part only, so a short count is normal and libcurl calls again; a
// return of 0 ends the body.
size_t OnRead(char* out, size_t size, size_t count, void* user) {
    auto* s = static_cast<Source*>(user);
    const size_t room = size * count;
    if (s->prefixDone < s->prefix->size()) return Copy(*s->prefix, s->prefixDone, out, room);
    if (!s->fileDone) {
        if (s->blockDone == s->blockLen) {
            s->blockLen = std::fread(s->block, 1, sizeof s->block, s->file);
            s->blockDone = 0;
            // fread gives 0 both at the end of the file and on an error, and ferror tells them
            // apart.
            if (s->blockLen == 0) {
                if (std::ferror(s->file)) {
                    s->readError = true;
                    return CURL_READFUNC_ABORT;
                }
                // Falls through to the suffix in the same call, since returning 0 here would end
                // the body too early.
                s->fileDone = true;
            }
        }
        if (!s->fileDone) {
            size_t n = std::min(room, s->blockLen - s->blockDone);
            std::memcpy(out, s->block + s->blockDone, n);
            s->blockDone += n;
            return n;
        }
    }
    return Copy(*s->suffix, s->suffixDone, out, room);
}

struct Reply {
    std::string body;
    bool overflow = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Reply*>(user);
    size_t n = size * count;
    if (r->body.size() + n > HttpUpload::kMaxReply) {
        // Accepting fewer bytes than offered makes libcurl stop the transfer with a write error.
        r->overflow = true;
        return 0;
    }
    r->body.append(data, n);
    return n;
}

}  // namespace

HttpUploadResult HttpUpload::PostFile(const std::string& url, const std::string& contentType, const std::string& prefix,
                                      const std::string& filePath, const std::string& suffix,
                                      std::chrono::milliseconds timeout) {
    HttpUploadResult result;
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(filePath, ec);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(ec ? nullptr : std::fopen(filePath.c_str(), "rb"), &std::fclose);
    if (!file) {
        result.error = "Could not find file '" + filePath + "'";
        return result;
    }
    Source source{};
    source.prefix = &prefix;
    source.suffix = &suffix;
    source.file = file.get();
    Reply reply;
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* easy = curl_easy_init();
    if (!easy) {
        result.error = "curl_easy_init failed";
        return result;
    }
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
    // A header name without a value removes the one libcurl may add by itself, so the upload does
    // not wait for a "100 Continue".
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, OnRead);
    curl_easy_setopt(easy, CURLOPT_READDATA, &source);
    // A 100-byte prefix, a 5000-byte file and a 20-byte suffix declare 5120 bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(prefix.size() + static_cast<size_t>(fileSize) + suffix.size()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
    CURLcode code = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // libcurl does not copy the header list, so it is freed only after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    // Filled in before the check, so a failed transfer may still carry a status and part of a body
    // while replied stays false.
    result.status = status;
    result.body = std::move(reply.body);
    if (code != CURLE_OK) {
        // The flags are tested first because libcurl's own text would only tell of an aborted
        // callback or a failed write.
        result.error = source.readError ? "the file could not be read: " + filePath
                       : reply.overflow ? std::string("the reply is too large")
                       : errorText[0]   ? std::string(errorText)
                                        : std::string(curl_easy_strerror(code));
        return result;
    }
    result.replied = true;
    if (status >= 400) result.error = "The remote server returned an error: (" + std::to_string(status) + ")";
    return result;
}

}  // namespace engine
