/*
 * Implements the checked conversions on top of two primitives, FromBytes and CopyBytesImpl, which
 * the big- and little-endian classes forward to FastBitConverter. A read first has its range
 * tested by Check, then combines the bytes and narrows the result to the wanted type. A write goes
 * through the local Bytes helper, which allocates exactly the size of the type. Floating-point
 * values travel as the integer with the same bits.
 */
#include "netlib/EndianBitConverter.h"

#include <array>
#include <bit>
#include <cstdio>
#include <stdexcept>

namespace SimpleNetCore {

// Allocates on each call; Little and Big return shared instances instead.
std::shared_ptr<const EndianBitConverter> EndianBitConverter::GetBitConverter(ByteOrder order) {
    if (order == ByteOrder::BIG_ENDIAN_ORDER) return std::make_shared<BigEndianBitConverter>();
    return std::make_shared<LittleEndianBitConverter>();
}

const EndianBitConverter& EndianBitConverter::Little() {
    // Built on first use, which the language makes thread-safe for a local static.
    static const LittleEndianBitConverter s_little;
    return s_little;
}

const EndianBitConverter& EndianBitConverter::Big() {
    static const BigEndianBitConverter s_big;
    return s_big;
}

void EndianBitConverter::Check(std::span<const uint8_t> v, int startIndex, int count) {
    if (v.data() == nullptr && v.empty()) throw std::invalid_argument("value");
    // The negative test must come first, as the cast to size_t would turn a negative index into a
    // huge one. With 8 bytes and a count of 4, index 4 is the last accepted: 5 + 4 = 9 exceeds 8.
    if (startIndex < 0 || size_t(startIndex) + size_t(count) > v.size()) throw std::out_of_range("startIndex");
}

bool EndianBitConverter::ToBoolean(std::span<const uint8_t> v, int s) const {
    Check(v, s, 1);
    return v[s] != 0;
}
char16_t EndianBitConverter::ToChar(std::span<const uint8_t> v, int s) const {
    Check(v, s, 2);
    // FromBytes does no range test of its own, so Check has to precede it here and in the other
    // reads.
    return char16_t(FromBytes(v, s, 2));
}
int16_t EndianBitConverter::ToInt16(std::span<const uint8_t> v, int s) const {
    Check(v, s, 2);
    // The combined value is unsigned until this cast restores the sign: big-endian FF FE gives
    // 65534, then -2.
    return int16_t(FromBytes(v, s, 2));
}
uint16_t EndianBitConverter::ToUInt16(std::span<const uint8_t> v, int s) const {
    Check(v, s, 2);
    return uint16_t(FromBytes(v, s, 2));
}
int32_t EndianBitConverter::ToInt32(std::span<const uint8_t> v, int s) const {
    Check(v, s, 4);
    return int32_t(uint32_t(FromBytes(v, s, 4)));
}
uint32_t EndianBitConverter::ToUInt32(std::span<const uint8_t> v, int s) const {
    Check(v, s, 4);
    return uint32_t(FromBytes(v, s, 4));
}
int64_t EndianBitConverter::ToInt64(std::span<const uint8_t> v, int s) const {
    Check(v, s, 8);
    return FromBytes(v, s, 8);
}
uint64_t EndianBitConverter::ToUInt64(std::span<const uint8_t> v, int s) const {
    Check(v, s, 8);
    return uint64_t(FromBytes(v, s, 8));
}
float EndianBitConverter::ToSingle(std::span<const uint8_t> v, int s) const {
    // The range test happens inside ToUInt32.
    return std::bit_cast<float>(ToUInt32(v, s));
}
double EndianBitConverter::ToDouble(std::span<const uint8_t> v, int s) const {
    return std::bit_cast<double>(ToUInt64(v, s));
}
std::array<int32_t, 4> EndianBitConverter::ToDecimal(std::span<const uint8_t> v, int s) const {
    // Tests all 16 bytes at once, so a short buffer fails before a part is read. The order applies
    // within each part; the parts themselves keep their sequence.
    Check(v, s, 16);
    return {ToInt32(v, s), ToInt32(v, s + 4), ToInt32(v, s + 8), ToInt32(v, s + 12)};
}

namespace {
std::vector<uint8_t> Bytes(const EndianBitConverter& c, int64_t value, int count) {
    std::vector<uint8_t> out(static_cast<size_t>(count));
    c.CopyBytesImpl(value, count, out.data(), 0);
    return out;
}
}  // namespace

std::vector<uint8_t> EndianBitConverter::GetBytes(bool v) const { return {uint8_t(v ? 1 : 0)}; }
std::vector<uint8_t> EndianBitConverter::GetBytes(char16_t v) const { return Bytes(*this, v, 2); }
// A negative value is sign-extended to 64 bits and its low two bytes are kept, so -2 becomes FE FF
// in little-endian order.
std::vector<uint8_t> EndianBitConverter::GetBytes(int16_t v) const { return Bytes(*this, v, 2); }
std::vector<uint8_t> EndianBitConverter::GetBytes(uint16_t v) const { return Bytes(*this, v, 2); }
std::vector<uint8_t> EndianBitConverter::GetBytes(int32_t v) const { return Bytes(*this, v, 4); }
std::vector<uint8_t> EndianBitConverter::GetBytes(uint32_t v) const { return Bytes(*this, v, 4); }
std::vector<uint8_t> EndianBitConverter::GetBytes(int64_t v) const { return Bytes(*this, v, 8); }
std::vector<uint8_t> EndianBitConverter::GetBytes(uint64_t v) const { return Bytes(*this, int64_t(v), 8); }
std::vector<uint8_t> EndianBitConverter::GetBytes(float v) const {
    // Keeps the exact bits: 1.0f is 0x3F800000, written big-endian as 3F 80 00 00.
    return Bytes(*this, std::bit_cast<uint32_t>(v), 4);
}
std::vector<uint8_t> EndianBitConverter::GetBytes(double v) const {
    return Bytes(*this, std::bit_cast<int64_t>(v), 8);
}

std::string EndianBitConverter::ToString(std::span<const uint8_t> bytes) {
    std::string out;
    // Room for two digits and the terminator. The bytes 0A and FF give "0A-FF", and an empty span
    // gives an empty string.
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += '-';
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        out += buf;
    }
    return out;
}

int64_t BigEndianBitConverter::FromBytes(std::span<const uint8_t> b, int start, int count) const {
    return int64_t(FastBitConverter::Read(b.data(), start, count, ByteOrder::BIG_ENDIAN_ORDER));
}
void BigEndianBitConverter::CopyBytesImpl(int64_t value, int count, uint8_t* buffer, int index) const {
    FastBitConverter::GetBytes(buffer, index, uint64_t(value), count, ByteOrder::BIG_ENDIAN_ORDER);
}
int64_t LittleEndianBitConverter::FromBytes(std::span<const uint8_t> b, int start, int count) const {
    return int64_t(FastBitConverter::Read(b.data(), start, count, ByteOrder::LITTLE_ENDIAN_ORDER));
}
void LittleEndianBitConverter::CopyBytesImpl(int64_t value, int count, uint8_t* buffer, int index) const {
    FastBitConverter::GetBytes(buffer, index, uint64_t(value), count, ByteOrder::LITTLE_ENDIAN_ORDER);
}

}  // namespace SimpleNetCore
