#include "engine/WebSocketClient.h"

#include "engine/TypeRegistry.h"

namespace engine {

MUSEUM_REGISTER_ENUM(WebSocketCloseCode, {{"NotSet", 0},
                                          {"Normal", 1000},
                                          {"Away", 1001},
                                          {"ProtocolError", 1002},
                                          {"UnsupportedData", 1003},
                                          {"Undefined", 1004},
                                          {"NoStatus", 1005},
                                          {"Abnormal", 1006},
                                          {"InvalidData", 1007},
                                          {"PolicyViolation", 1008},
                                          {"TooBig", 1009},
                                          {"MandatoryExtension", 1010},
                                          {"ServerError", 1011},
                                          {"TlsHandshakeFailure", 1015}});

std::string WebSocketCloseCodeName(WebSocketCloseCode code) { return TypeRegistry::EnumName(code); }

struct WebSocketClient::Impl {};

WebSocketClient::WebSocketClient(std::string url) : m_url(std::move(url)) {}
WebSocketClient::~WebSocketClient() = default;
void WebSocketClient::AddOnMessage(const MessageHandler&) {}
void WebSocketClient::RemoveOnMessage(const MessageHandler&) {}
WebSocketState WebSocketClient::State() const { return WebSocketState::Closed; }
std::shared_ptr<WebSocketOperation> WebSocketClient::Connect() { return std::make_shared<WebSocketOperation>(); }
std::shared_ptr<WebSocketOperation> WebSocketClient::Send(Bytes) { return std::make_shared<WebSocketOperation>(); }
std::shared_ptr<WebSocketOperation> WebSocketClient::Close(WebSocketCloseCode, std::string) {
    return std::make_shared<WebSocketOperation>();
}
std::size_t WebSocketClient::Dispatch(std::chrono::milliseconds) { return 0; }
void WebSocketClient::WakeDispatch() {}

}  // namespace engine
