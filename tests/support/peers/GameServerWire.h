#pragma once
// The game server's side of the two frame formats.
//   request (client to server): 2-byte little-endian payload length n, then n
//     payload bytes, payload byte i XOR key[i % 16] (i from the first payload byte)
//   push (server to client): a lead byte (never read by the client), 0x0F, the
//     message id, 0x0F, the JSON parameters; every byte i of the whole message
//     XOR key[i % 16] (i from byte 0)
// Bytes 0x00 to 0x0F are markers inside a push, so id and parameters may
// not contain them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/peers/GameServerTypes.h"

namespace peers::game_wire {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kTextMarker = 0x0F;
constexpr std::uint8_t kLeadByte = 0x00;
constexpr std::size_t kMaxRequestPayload = 65535;

struct DecodedRequest {
    std::optional<std::string> text;  // absent when the frame is malformed
    std::string error;
};

// Checks the length field against the frame and unscrambles the payload.
DecodedRequest DecodeRequest(const Bytes& frame, const GameFrameKey& key);

// Throws std::invalid_argument when id or parameters hold a marker byte.
Bytes EncodePush(const std::string& id, const std::optional<std::string>& params, const GameFrameKey& key);

// XOR of every byte i with key[i % 16], from byte 0.
void Scramble(Bytes& bytes, const GameFrameKey& key);

bool IsZeroKey(const GameFrameKey& key);

}  // namespace peers::game_wire
