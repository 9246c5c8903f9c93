/*
 * Hashes bytes with 128-bit FNV-1a and converts the result to and from hex. Compute is a Stream
 * fed once. SealedStream feeds its Stream all but the newest 16 bytes, since those may turn out to
 * be the seal, and Sealed compares them with the hash of the rest.
 */
#include "engine/Hash128.h"

namespace engine {
namespace {

__extension__ using u128 = unsigned __int128;

constexpr u128 make128(uint64_t hi, uint64_t lo) { return (static_cast<u128>(hi) << 64) | lo; }
constexpr u128 kOffset = make128(0x6c62272e07bb0142ULL, 0x62b821756295c58dULL);
constexpr u128 kPrime = make128(0x0000000001000000ULL, 0x000000000000013bULL);

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Hash128::Stream::Stream() : m_h(kOffset) {}

void Hash128::Stream::Update(std::string_view data) {
    u128 h = m_h;
    // Unsigned, so that a byte of 0x80 or more changes only the low eight bits in the xor.
    for (unsigned char c : data) {
        h ^= c;
        h *= kPrime;
    }
    m_h = h;
}

Hash128 Hash128::Compute(std::string_view data) {
    Stream s;
    s.Update(data);
    return s.Final();
}

Hash128 Hash128::Stream::Final() const {
    u128 h = m_h;
    Hash128 out;
    // The lowest byte goes last, so the hex text reads as the number does, highest digit first.
    for (int i = 15; i >= 0; --i) {
        out.bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(h & 0xff);
        h >>= 8;
    }
    return out;
}

void Hash128::SealedStream::Update(std::string_view data) {
    m_size += data.size();
    // Such a piece pushes out the whole old tail, which must be hashed first: after 16 held bytes,
    // a piece of 20 hashes those 16, then its own first 4.
    if (data.size() >= 16) {
        m_stream.Update(m_tail);
        m_stream.Update(data.substr(0, data.size() - 16));
        m_tail.assign(data.substr(data.size() - 16));
        return;
    }
    m_tail.append(data);
    // 10 held bytes and 9 new ones make 19: the oldest 3 are hashed, 16 stay.
    if (m_tail.size() > 16) {
        m_stream.Update(std::string_view(m_tail).substr(0, m_tail.size() - 16));
        m_tail.erase(0, m_tail.size() - 16);
    }
}

Hash128 Hash128::SealedStream::Sealed() const {
    if (m_tail.size() < 16) return Hash128{};
    Hash128 stored;
    for (size_t i = 0; i < 16; ++i) stored.bytes[i] = static_cast<uint8_t>(m_tail[i]);
    return m_stream.Final() == stored ? stored : Hash128{};
}

Hash128 Hash128::Parse(std::string_view text) {
    Hash128 out;
    if (text.size() != 32) return out;
    for (size_t i = 0; i < 16; ++i) {
        int hi = hexValue(text[2 * i]), lo = hexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return Hash128{};
        out.bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return out;
}

bool Hash128::isValid() const {
    for (uint8_t b : bytes)
        if (b) return true;
    return false;
}

std::string Hash128::ToString() const {
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(32);
    for (uint8_t b : bytes) {
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
    }
    return s;
}

}  // namespace engine
