#include "netfw/JsonNetworkService.h"

#include <climits>
#include <cstring>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "netfw/EncryptionService.h"
#include "netfw/MsgCompressBase.h"

MUSEUM_REGISTER_TYPE(JsonNetworkService, INetworkInterface);

namespace {
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
        s.replace(at, from.size(), to);
        at += to.size();
    }
}
}  // namespace

std::string JsonNetworkService::Escape(const std::string& text) {
    std::string s = text;
    ReplaceAll(s, "&", c_endCharReplaceString);
    return s;
}

std::string JsonNetworkService::Unescape(const std::string& text) {
    std::string s = text;
    ReplaceAll(s, c_endCharReplaceString, "&");
    return s;
}

void JsonNetworkService::Connect() {
    EncryptionService::Init();
    {
        std::lock_guard<std::mutex> lock(m_receiveLock);
        m_msgCode = 0;
        std::lock_guard<std::mutex> b(m_bufferLock);
        m_buffer.clear();
        m_dropping = false;
    }
    INetworkInterface::Connect();
}

void JsonNetworkService::SendMessage(const std::string& MessageType, const NetMessageData& data) {
    try {
        NetMessageData copy = data;
        if (!copy.is_object()) throw std::runtime_error("message data is not an object");
        if (!copy.contains("MT")) copy["MT"] = MessageType;
        SendMessage(MessageType, copy.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict));
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string(e.what()) + " MT:" + MessageType);
    }
}

void JsonNetworkService::SendMessage(const std::string& MessageType, const std::string& content) {
    try {
        std::string text = Escape(content);
        if (msgCompress) {
            try {
                text = msgCompress->CompressString(text);
            } catch (const std::exception& e) {
                engine::Debug::LogError(e.what());
            }
        }
        if (MessageType != "HB" && EncryptionService::IsSecret()) {
            try {
                text = EncryptionService::Encrypt(text);
            } catch (const std::exception& e) {
                // Never sent in the clear when it should have been enciphered.
                engine::Debug::LogError(std::string("Encrypt failed, message not sent: ") + e.what() +
                                        " MT:" + MessageType);
                return;
            }
        }
        text += c_endChar;
        if (!m_socketService) throw std::runtime_error("no transport");
        m_socketService->Send(std::vector<uint8_t>(text.begin(), text.end()));
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
    }
}

size_t JsonNetworkService::BufferedBytes() {
    std::lock_guard<std::mutex> lock(m_bufferLock);
    return m_buffer.size();
}

void JsonNetworkService::SpiltMessage(const std::vector<uint8_t>& data, int& offset, int length) {
    std::lock_guard<std::mutex> lock(m_receiveLock);
    std::vector<std::string> pieces;
    {
        std::lock_guard<std::mutex> b(m_bufferLock);
        const char* p = reinterpret_cast<const char*>(data.data()) + offset;
        const char* end = p + length;
        // Only the new bytes are scanned: the buffered end holds no "&".
        while (p < end) {
            const char* amp = static_cast<const char*>(memchr(p, c_endChar, static_cast<size_t>(end - p)));
            const char* stop = amp ? amp : end;
            if (!m_dropping) {
                if (m_buffer.size() + static_cast<size_t>(stop - p) > c_maxMessageBytes) {
                    engine::Debug::LogError("Message error -> message over " + std::to_string(c_maxMessageBytes) +
                                            " bytes dropped");
                    m_buffer.clear();
                    m_dropping = true;
                } else {
                    m_buffer.append(p, stop);
                }
            }
            if (!amp) break;
            if (!m_dropping) pieces.push_back(std::move(m_buffer));
            m_buffer.clear();
            m_dropping = false;
            p = amp + 1;
        }
    }
    offset = 0;
    for (const auto& piece : pieces)
        if (!piece.empty()) Deliver(piece);
}

void JsonNetworkService::Deliver(const std::string& piece) {
    std::string text = piece;
    try {
        if (msgCompress) {
            try {
                text = msgCompress->DecompressString(text);
            } catch (const std::exception& e) {
                engine::Debug::LogError(e.what());
            }
        }
        if (EncryptionService::IsSecret()) text = EncryptionService::Decrypt(text);
        text = Unescape(text);
        auto parsed = NetMessageData::parse(text);
        if (!parsed.is_object()) throw std::runtime_error("message is not a JSON object");
        if (!parsed.contains("MT") || !parsed["MT"].is_string()) throw std::runtime_error("message has no MT");
        NetWorkMessage msg;
        msg.m_MessageType = parsed["MT"].get<std::string>();
        if (parsed.contains("MsgCode")) {
            const auto& c = parsed["MsgCode"];
            int64_t code = 0;
            if (c.is_number_integer()) {
                code = c.get<int64_t>();
            } else if (c.is_string() && !c.get<std::string>().empty() &&
                       c.get<std::string>().find_first_not_of("0123456789") == std::string::npos &&
                       c.get<std::string>().size() <= 10) {
                code = std::stoll(c.get<std::string>());
            } else {
                throw std::runtime_error("MsgCode is not an integer");
            }
            if (code < INT32_MIN || code > INT32_MAX) throw std::runtime_error("MsgCode out of range");
            if (code != m_msgCode) {
                engine::Debug::LogError("MsgCode error currentCode " + std::to_string(m_msgCode) + " server code " +
                                        std::to_string(code));
                if (m_msgCode > code) return;
            }
            m_msgCode = code + 1;
            msg.m_MsgCode = static_cast<int32_t>(code);
        }
        msg.m_data = std::move(parsed);
        if (m_messageCallBack) m_messageCallBack(msg);
    } catch (const std::exception& e) {
        // Contents stay out of the log: its size only.
        engine::Debug::LogError("Message error ->" + std::to_string(piece.size()) + " bytes<-\n" + e.what());
    }
}
