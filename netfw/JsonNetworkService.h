#pragma once
// The framework's text message layer: JSON objects in UTF-8, each ended by
// one "&" ("&" inside is sent as "<FCP:AND>"), optionally compressed and
// encrypted, with the server's message counter "MsgCode".
//
// SpiltMessage runs on the transport's receive thread (the main thread for
// KCP); sends run on the caller's thread and share nothing with it.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "netfw/INetworkInterface.h"

class JsonNetworkService : public INetworkInterface {
public:
    static constexpr char c_endChar = '&';
    static constexpr const char* c_endCharReplaceString = "<FCP:AND>";
    // Cap of one unfinished message; a longer one is dropped.
    static constexpr size_t c_maxMessageBytes = 16u << 20;

    // The sequence number expected next from the server.
    int64_t m_msgCode = 0;

    void Connect() override;
    void SendMessage(const std::string& MessageType, const NetMessageData& data) override;
    void SendMessage(const std::string& MessageType, const std::string& content) override;
    void SpiltMessage(const std::vector<uint8_t>& data, int& offset, int length) override;

    // The unfinished end of the stream (tests).
    size_t BufferedBytes();

    static std::string Escape(const std::string& text);
    static std::string Unescape(const std::string& text);

private:
    void Deliver(std::string_view piece);

    std::mutex m_receiveLock;  // the receive path, in arrival order
    std::mutex m_bufferLock;
    std::string m_buffer;
    bool m_dropping = false;  // skipping the rest of an oversized message
    // The pieces of one chunk (under m_receiveLock): views into the chunk or into m_joined.
    std::vector<std::string_view> m_pieces;
    std::vector<std::string> m_joined;
};
