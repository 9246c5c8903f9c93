/*
 * Turns messages into "&"-ended text for the transport and cuts received bytes back into messages.
 * A send builds the JSON, escapes "&", compresses, enciphers and adds the end mark. SpiltMessage
 * collects the pieces of a chunk under m_bufferLock; Deliver then parses them one by one, checks
 * the message counter and calls m_messageCallBack, still under m_receiveLock. That callback must
 * therefore not call Connect or SpiltMessage on the same thread, as both take that lock.
 */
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
// `text` with every `from` replaced by `to`; one pass, and no copy when `from` is absent.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // `from` must not be empty, or the loop below would not advance. For "a&b&" it appends "a" and
    // the new text, goes on at 2, appends "b" and the new text, and ends at 4 with an empty rest.
    size_t at = text.find(from);
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    size_t done = 0;
    for (; at != std::string::npos; at = text.find(from, done)) {
        out.append(text, done, at - done);
        out.append(to);
        done = at + from.size();
    }
    out.append(text, done, std::string::npos);
    text = std::move(out);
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
        // The unfinished end of an old connection must not join the first message of the new one.
        // The locks are taken in the order SpiltMessage uses and released before the base
        // connects.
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
        if (!data.is_object()) throw std::runtime_error("message data is not an object");
        // Strict makes dump throw on text that is not valid UTF-8, so such a message is logged and
        // not sent.
        constexpr auto strict = nlohmann::ordered_json::error_handler_t::strict;
        std::string text = data.dump(-1, ' ', false, strict);
        if (!data.contains("MT")) {
            // "MT" goes last, as a member added to the object would.
            std::string mt = "\"MT\":" + NetMessageData(MessageType).dump(-1, ' ', false, strict);
            // Goes in before the closing brace: for type T, {"a":1} becomes {"a":1,"MT":"T"}, and
            // {} becomes {"MT":"T"} without the comma.
            text.insert(text.size() - 1, data.empty() ? mt : "," + mt);
        }
        SendMessage(MessageType, text);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string(e.what()) + " MT:" + MessageType);
    }
}

void JsonNetworkService::SendMessage(const std::string& MessageType, const std::string& content) {
    try {
        std::string text = content;
        ReplaceAll(text, "&", c_endCharReplaceString);
        // A failed compression leaves the text as it was, and the message goes on uncompressed.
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
        if (!m_socketService) throw std::runtime_error("no transport");
        std::vector<uint8_t> bytes;
        bytes.reserve(text.size() + 1);
        bytes.assign(text.begin(), text.end());
        // Added after the other steps, so the compressor and the cipher must give text without
        // "&"; one inside would split the message at the receiver.
        bytes.push_back(static_cast<uint8_t>(c_endChar));
        m_socketService->Send(bytes);
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
    }
}

size_t JsonNetworkService::BufferedBytes() {
    // Takes m_bufferLock alone, which is free during delivery, so it does not wait for the
    // handlers.
    std::lock_guard<std::mutex> lock(m_bufferLock);
    return m_buffer.size();
}

void JsonNetworkService::SpiltMessage(const std::vector<uint8_t>& data, int& offset, int length) {
    std::lock_guard<std::mutex> lock(m_receiveLock);
    // Pieces whole inside this chunk are read where they lie; only a piece
    // begun in an earlier chunk is joined in m_buffer (and moved out).
    m_pieces.clear();
    m_joined.clear();
    {
        std::lock_guard<std::mutex> b(m_bufferLock);
        const char* p = reinterpret_cast<const char*>(data.data()) + offset;
        const char* end = p + length;
        // Only the new bytes are scanned: the buffered end holds no "&".
        while (p < end) {
            const char* amp = static_cast<const char*>(memchr(p, c_endChar, static_cast<size_t>(end - p)));
            const char* stop = amp ? amp : end;
            if (!m_dropping) {
                // Exactly c_maxMessageBytes still passes. Over it, m_dropping lasts across chunks
                // until the next "&", so an oversized message is logged once and the one after it
                // is read as usual.
                if (m_buffer.size() + static_cast<size_t>(stop - p) > c_maxMessageBytes) {
                    engine::Debug::LogError("Message error -> message over " + std::to_string(c_maxMessageBytes) +
                                            " bytes dropped");
                    m_buffer.clear();
                    m_dropping = true;
                } else if (!amp || !m_buffer.empty()) {
                    m_buffer.append(p, stop);
                }
            }
            if (!amp) break;
            if (!m_dropping) {
                if (m_buffer.empty()) {
                    m_pieces.emplace_back(p, static_cast<size_t>(stop - p));
                } else {
                    m_joined.push_back(std::move(m_buffer));
                    m_pieces.emplace_back();  // filled from m_joined below
                }
            }
            // A moved-from string has unspecified content, so it is cleared before it is used
            // again.
            m_buffer.clear();
            m_dropping = false;
            p = amp + 1;
        }
    }
    offset = 0;
    size_t joined = 0;
    for (auto& piece : m_pieces) {
        // A null view marks a joined piece. It is set here, once m_joined no longer grows, since
        // growth could move the characters it looks at. An empty piece inside the chunk, as in
        // "&&", has a non-null address and is skipped below.
        if (piece.data() == nullptr) piece = m_joined[joined++];
        if (!piece.empty()) Deliver(piece);
    }
    m_pieces.clear();
    m_joined.clear();
}

void JsonNetworkService::Deliver(std::string_view piece) {
    try {
        // The common case (no compressor, no cipher, no escaped "&") parses the received bytes themselves.
        std::string text;
        std::string_view view = piece;
        if (msgCompress || EncryptionService::IsSecret()) {
            text.assign(piece);
            if (msgCompress) {
                try {
                    text = msgCompress->DecompressString(text);
                } catch (const std::exception& e) {
                    engine::Debug::LogError(e.what());
                }
            }
            // A failed decompression goes on with the text as received, but a Decrypt that throws
            // ends in the catch below and drops the message.
            if (EncryptionService::IsSecret()) text = EncryptionService::Decrypt(text);
            view = text;
        }
        if (view.find(c_endCharReplaceString) != std::string_view::npos) {
            if (text.data() != view.data()) text.assign(view);
            ReplaceAll(text, c_endCharReplaceString, "&");
            view = text;
        }
        NetMessageData parsed = NetMessageData::parse(view.begin(), view.end());
        if (!parsed.is_object()) throw std::runtime_error("message is not a JSON object");
        auto mt = parsed.find("MT");
        if (mt == parsed.end() || !mt->is_string()) throw std::runtime_error("message has no MT");
        NetWorkMessage msg;
        msg.m_MessageType = mt->get_ref<const std::string&>();
        auto c = parsed.find("MsgCode");
        if (c != parsed.end()) {
            int64_t code = 0;
            if (c->is_number_integer()) {
                code = c->get<int64_t>();
            } else if (c->is_string() && !c->get_ref<const std::string&>().empty() &&
                       c->get_ref<const std::string&>().find_first_not_of("0123456789") == std::string::npos &&
                       c->get_ref<const std::string&>().size() <= 10) {
                // Ten digits at most keep stoll from overflowing: "9999999999" converts here and
                // is then refused by the range check.
                code = std::stoll(c->get_ref<const std::string&>());
            } else {
                throw std::runtime_error("MsgCode is not an integer");
            }
            if (code < INT32_MIN || code > INT32_MAX) throw std::runtime_error("MsgCode out of range");
            // With 5 expected, code 5 is taken and 6 is next; 8 is logged but taken, and 9 is
            // next; 3 is logged and dropped, and 5 stays expected. A message without "MsgCode"
            // leaves the count alone.
            if (code != m_msgCode) {
                engine::Debug::LogError("MsgCode error currentCode " + std::to_string(m_msgCode) + " server code " +
                                        std::to_string(code));
                if (m_msgCode > code) return;
            }
            m_msgCode = code + 1;
            msg.m_MsgCode = static_cast<int32_t>(code);
        }
        msg.m_data = std::move(parsed);
        // A std::exception from the handler is caught here too, so the remaining pieces are still
        // delivered; the code already counts as seen.
        if (m_messageCallBack) m_messageCallBack(msg);
    } catch (const std::exception& e) {
        // Contents stay out of the log: its size only.
        engine::Debug::LogError("Message error ->" + std::to_string(piece.size()) + " bytes<-\n" + e.what());
    }
}
