#pragma once
// The packet: a five-byte header (version, property, encryption flag,
// compression flag, compression type) followed by the body.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "netlib/ByteOrder.h"

namespace SimpleNetCore {

class Session;

enum class NetProperty : uint8_t {
    Data = 0,
    HeartBeatClinetSend = 1,
    HeartBeatServerSend = 2,
    Ping = 3,
    Pong = 4,
};

class MsgPackest {
public:
    static constexpr uint8_t ProtocolVersion = 0;
    static constexpr int HeaderSize = 5;

    MsgPackest() = default;
    // Parses a received message. Throws std::runtime_error with
    // "消息Data 没有完整的消息头" (fewer than 5 bytes) or "消息版本不一致：" + v +
    // " Loacal:0" (a version other than 0).
    MsgPackest(ByteOrder order, std::shared_ptr<Session> session, std::span<const uint8_t> message);

    // Header and body as one new array of 5 + body bytes. The property is the
    // fifth argument and the second byte.
    static std::vector<uint8_t> Write2Bytes(ByteOrder order, uint8_t isEncryption, uint8_t isCompress,
                                            uint8_t compressType, uint8_t property, std::span<const uint8_t> body);

    uint8_t protocolVer = 0;
    uint8_t msgProperty = 0;
    uint8_t isEncryption = 0;
    uint8_t isCompress = 0;
    uint8_t compressType = 0;
    std::vector<uint8_t> contents;
    std::shared_ptr<Session> session;
    ByteOrder byteOrder = ByteOrder::BIG_ENDIAN_ORDER;
};

}  // namespace SimpleNetCore
