/*
 * Sends GET and form POST requests as coroutines and hands each outcome to a callback. Get and
 * Post start the matching Asy routine on the BehaviourRuntime instance; the routine awaits its
 * request, turns the result into an optional error with ErrorOf and invokes the callback, if one
 * is set, with that error and the reply. Form bodies are built by EncodeForm, and replies wanted
 * as a map go through ParseString.
 */
#include "app/WebRequestTool.h"

#include "app/BehaviourRuntime.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"

namespace {

// Failure is told by the optional being set, so a failed request without a message of its own
// still gets a text.
WebRequestTool::Error ErrorOf(const engine::HttpRequest& request) {
    if (request.result() == engine::HttpResult::Success) return std::nullopt;
    return request.error().empty() ? std::string("request failed") : request.error();
}

std::string Escape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: std::isalnum is undefined for negative values, and c >> 4 must
    // index hex from 0 to 15. The UTF-8 bytes C3 A9 come out as %C3%A9.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            // A literal plus is escaped below as %2B, so it stays distinct from a space: "a+b c"
            // becomes "a%2Bb+c".
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string WebRequestTool::EncodeForm(const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Each pair adds at least "=", so a non-empty body means a pair came before, even one with
        // an empty name.
        if (!body.empty()) body += '&';
        body += Escape(name) + "=" + Escape(value);
    }
    return body;
}

WebRequestTool::ReplyMap WebRequestTool::ParseString(const std::string& text) {
    ReplyMap map;
    if (text.empty()) return map;
    size_t start = 0;
    // The bound includes text.size() so that the empty piece after a trailing "&" is still
    // examined: "a=1&" logs an error and returns {a: 1}. After an ordinary last piece, start is
    // size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        const size_t eq = piece.find('=');
        if (eq == std::string::npos) {
            engine::Debug::LogError("WebRequestTool ParseString error: no \"=\" in the pair ->" + piece + "<-");
            return map;
        }
        const size_t eq2 = piece.find('=', eq + 1);
        std::string key = piece.substr(0, eq);
        std::string value = piece.substr(eq + 1, eq2 == std::string::npos ? std::string::npos : eq2 - eq - 1);
        // emplace does not overwrite, so the first value of a repeated key is the one returned.
        if (!map.emplace(key, value).second) {
            engine::Debug::LogError("WebRequestTool ParseString error: the key ->" + key + "<- occurs twice");
            return map;
        }
        start = end + 1;
    }
    return map;
}

void WebRequestTool::Get(const std::string& uri, const MapCallBack& callBack) {
    BehaviourRuntime::Instance()->StartCoroutine(AsyGet(uri, callBack));
}

void WebRequestTool::Get(const std::string& uri, const TextCallBack& callBack) {
    BehaviourRuntime::Instance()->StartCoroutine(AsyGet(uri, callBack));
}

void WebRequestTool::Post(const std::string& uri, const Fields& fields, const MapCallBack& callBack) {
    BehaviourRuntime::Instance()->StartCoroutine(AsyPost(uri, fields, callBack));
}

// Parameters are taken by value because the coroutine outlives the caller's statement; references
// could dangle once it is suspended.
engine::Routine WebRequestTool::AsyGet(std::string uri, MapCallBack callBack) {
    auto request = engine::HttpClient::Get(uri, s_timeout);
    co_await request;
    // The body is parsed after a failure too, so the callback may get an error together with a
    // filled map.
    if (callBack) callBack.Invoke(ErrorOf(*request), ParseString(request->body()));
}

engine::Routine WebRequestTool::AsyGet(std::string uri, TextCallBack callBack) {
    auto request = engine::HttpClient::Get(uri, s_timeout);
    co_await request;
    if (callBack) callBack.Invoke(ErrorOf(*request), request->body());
}

engine::Routine WebRequestTool::AsyPost(std::string uri, Fields fields, MapCallBack callBack) {
    engine::Debug::Log("Send Http Post ->" + uri);
    auto request = engine::HttpClient::Post(uri, EncodeForm(fields), "application/x-www-form-urlencoded", s_timeout);
    co_await request;
    Error error = ErrorOf(*request);
    if (error) engine::Debug::LogError(*error);
    if (callBack) callBack.Invoke(error, ParseString(request->body()));
}
