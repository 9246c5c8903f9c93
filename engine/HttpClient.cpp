#include "engine/HttpClient.h"

namespace engine {

struct HttpRequest::Internal {};

void HttpRequest::Abort() {}
void HttpRequest::Internal_Finish(HttpResult result, long code, std::string body, std::string error, bool timedOut) {
    m_result = result;
    m_responseCode = code;
    m_body = std::move(body);
    m_error = std::move(error);
    m_timedOut = timedOut;
}

std::shared_ptr<HttpRequest> HttpClient::Post(const std::string& url, std::string, const std::string&,
                                              std::chrono::milliseconds) {
    return std::make_shared<HttpRequest>("POST", url);
}
std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, std::chrono::milliseconds) {
    return std::make_shared<HttpRequest>("GET", url);
}

}  // namespace engine
