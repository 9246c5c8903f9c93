#pragma once
// Builds game request frames: an unsigned 16-bit little-endian payload length,
// then the request text's UTF-8 bytes XOR-ed with the frame key (key position
// 0 at the first payload byte). One writer is reused for every request.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

class Writer {
public:
    static constexpr std::size_t MaxPayload = 65535;
    static constexpr std::size_t DefaultCapacity = 10240;

    Writer() { Reset(); }

    // Makes the frame for `msg` the current frame, scrambled with
    // NetworkHelper::SECRET. Throws std::length_error (and keeps the current
    // frame) when the text is longer than 65535 bytes.
    void WriteString(const std::string& msg);

    // A copy of the current frame's bytes.
    std::vector<std::uint8_t> GetBuffer() const { return {mMemStream.begin(), mMemStream.begin() + mOffset}; }

    // Starts a new, empty stream on `buffer` (its bytes are overwritten).
    void Reset(std::vector<std::uint8_t> buffer);
    // Starts a new, empty stream on a fresh 10240-byte buffer.
    void Reset() { Reset(std::vector<std::uint8_t>(DefaultCapacity)); }
    // Empties the current frame, keeping the buffer.
    void Clear() {
        mOffset = 0;
        m_requestId.clear();
    }

    // The request id (text before the first space) of the current frame.
    const std::string& RequestId() const { return m_requestId; }

private:
    std::vector<std::uint8_t> mMemStream;
    std::int32_t mOffset = 0;  // bytes of the current frame
    std::string m_requestId;
};
