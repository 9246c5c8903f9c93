/*
 * Packs a request text into a reusable buffer as length, then scrambled payload, and remembers its
 * id.
 */
#include "game/Writer.h"

#include <stdexcept>

#include "game/NetworkHelper.h"

void Writer::WriteString(const std::string& msg) {
    const std::size_t n = msg.size();
    if (n > MaxPayload)
        throw std::length_error("request of " + std::to_string(n) + " bytes is longer than a frame can hold");
    // The buffer only grows; mOffset marks where the current frame ends.
    if (mMemStream.size() < n + 2) mMemStream.resize(n + 2);
    // Low byte first: 300 bytes give 0x2C, 0x01.
    mMemStream[0] = static_cast<std::uint8_t>(n & 0xFF);
    mMemStream[1] = static_cast<std::uint8_t>(n >> 8);
    std::copy(msg.begin(), msg.end(), mMemStream.begin() + 2);
    NetworkHelper::Scramble(std::span(mMemStream).subspan(2, n), NetworkHelper::SECRET);
    mOffset = static_cast<std::int32_t>(n + 2);
    m_requestId = msg.substr(0, msg.find(' '));
}

void Writer::Reset(std::vector<std::uint8_t> buffer) {
    mMemStream = std::move(buffer);
    mOffset = 0;
    m_requestId.clear();
}
