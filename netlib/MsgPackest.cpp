/*
 * Converts between a packet object and its wire form of five header bytes and a body. The
 * constructor parses and Write2Bytes builds, so the byte positions in the two must stay the same.
 */
#include "netlib/MsgPackest.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace SimpleNetCore {

MsgPackest::MsgPackest(ByteOrder order, std::shared_ptr<Session> s, std::span<const uint8_t> message)
    : session(std::move(s)), byteOrder(order) {
    // Guards the indexing below; a message of exactly 5 bytes passes and leaves contents empty.
    if (message.size() < size_t(HeaderSize)) throw std::runtime_error("消息Data 没有完整的消息头");
    protocolVer = message[0];
    msgProperty = message[1];
    isEncryption = message[2];
    isCompress = message[3];
    compressType = message[4];
    contents.assign(message.begin() + HeaderSize, message.end());
    if (protocolVer != ProtocolVersion)
        throw std::runtime_error("消息版本不一致：" + std::to_string(protocolVer) + " Loacal:" +
                                 std::to_string(ProtocolVersion));
}

// The byte order has no effect here, since each header field is a single byte.
std::vector<uint8_t> MsgPackest::Write2Bytes(ByteOrder, uint8_t isEncryption, uint8_t isCompress,
                                             uint8_t compressType, uint8_t property,
                                             std::span<const uint8_t> body) {
    std::vector<uint8_t> out(size_t(HeaderSize) + body.size());
    out[0] = ProtocolVersion;
    out[1] = property;
    out[2] = isEncryption;
    out[3] = isCompress;
    out[4] = compressType;
    if (!body.empty()) std::memcpy(out.data() + HeaderSize, body.data(), body.size());
    return out;
}

}  // namespace SimpleNetCore
