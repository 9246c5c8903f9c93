/*
 * Translates between raw frames and text: requests are checked and unscrambled, pushes are
 * assembled and scrambled. A bad request yields an error text, a bad push throws.
 */
#include "support/peers/GameServerWire.h"

#include <stdexcept>

namespace peers::game_wire {

namespace {

// The cast to unsigned lets bytes from 0x80 up pass. A raw tab or line feed is refused, so JSON
// must carry them escaped.
void AppendText(Bytes& out, const std::string& text, const char* what) {
    for (char c : text) {
        auto b = static_cast<std::uint8_t>(c);
        if (b <= kTextMarker) throw std::invalid_argument(std::string("push ") + what + " holds a marker byte");
        out.push_back(b);
    }
}

}  // namespace

DecodedRequest DecodeRequest(const Bytes& frame, const GameFrameKey& key) {
    DecodedRequest result;
    if (frame.size() < 2) {
        result.error = "frame of " + std::to_string(frame.size()) + " bytes has no length field";
        return result;
    }
    // Low byte first: 01 02 means 1 + 2 * 256 = 513 bytes. Longer and shorter payloads are both
    // refused.
    const std::size_t n = frame[0] | (static_cast<std::size_t>(frame[1]) << 8);
    if (n != frame.size() - 2) {
        result.error = "length field says " + std::to_string(n) + " bytes, payload has " +
                       std::to_string(frame.size() - 2);
        return result;
    }
    if (n == 0) {
        result.error = "empty request";
        return result;
    }
    std::string text(n, '\0');
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(frame[i + 2] ^ key[i % key.size()]);
    result.text = std::move(text);
    return result;
}

Bytes EncodePush(const std::string& id, const std::optional<std::string>& params, const GameFrameKey& key) {
    Bytes out;
    out.reserve(3 + id.size() + (params ? params->size() : 0));
    out.push_back(kLeadByte);
    out.push_back(kTextMarker);
    AppendText(out, id, "id");
    if (params) {
        out.push_back(kTextMarker);
        AppendText(out, *params, "parameters");
    }
    // Scrambling comes last because it covers the lead byte and the markers too, and scrambled
    // bytes may take marker values.
    Scramble(out, key);
    return out;
}

void Scramble(Bytes& bytes, const GameFrameKey& key) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= key[i % key.size()];
}

bool IsZeroKey(const GameFrameKey& key) {
    for (auto b : key)
        if (b) return false;
    return true;
}

}  // namespace peers::game_wire
