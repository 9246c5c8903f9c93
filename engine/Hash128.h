#pragma once
// A 128-bit content hash with its text form (32 lower-case hex digits).
// Bundles are identified by it in the bundle manifest. Not a cryptographic
// hash: it tells changed content apart, nothing more. Any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct Hash128 {
    std::array<uint8_t, 16> bytes{};

    // FNV-1a (128-bit) of the data.
    static Hash128 Compute(std::string_view data);
    // Exactly 32 hex digits (either letter case); any other text gives the
    // invalid all-zero hash, which matches no computed hash.
    static Hash128 Parse(std::string_view text);

    // The hash of data given in pieces: the same as Compute of them joined.
    class Stream {
    public:
        Stream();
        void Update(std::string_view data);
        Hash128 Final() const;

    private:
        __extension__ unsigned __int128 m_h;
    };

    // Bytes sealed with their hash (the last 16 bytes hold the hash of all
    // the bytes before them, as a bundle file is), given in pieces.
    class SealedStream {
    public:
        void Update(std::string_view data);
        // The seal when the bytes before it hash to it; invalid otherwise.
        Hash128 Sealed() const;
        uint64_t size() const { return m_size; }

    private:
        Stream m_stream;
        std::string m_tail;  // the last 16 bytes seen (fewer at the start)
        uint64_t m_size = 0;
    };

    bool isValid() const;
    std::string ToString() const;
    bool operator==(const Hash128&) const = default;
};

}  // namespace engine
