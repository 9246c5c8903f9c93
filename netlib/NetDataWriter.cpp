/*
 * Encodes values into a byte vector whose size serves as the capacity, while a separate position
 * marks the end of what has been written. A write first makes room, which grows the buffer or
 * throws on a fixed-size writer, then stores its bytes and advances the position. Fixed-width
 * numbers follow the byte order chosen at construction, and runs of them are swapped by a loop
 * picked for the processor. Composite types go out field by field, in the order NetDataReader
 * reads them.
 */
#include "netlib/NetDataWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "netlib/EndianBitConverter.h"
#include "netlib/Utf8.h"

namespace SimpleNetCore {

NetDataWriter::NetDataWriter(bool autoResize, int initialSize, ByteOrder order)
    : _data(size_t(initialSize > 0 ? initialSize : 0)), _autoResize(autoResize), m_byteOrder(order) {}

void NetDataWriter::ResizeIfNeed(int neededSize) {
    if (int(_data.size()) >= neededSize) return;
    // Doubling 0 would never end, hence the minimum of 1. From 64, a need of 200 goes through 128
    // to 256.
    size_t len = _data.empty() ? std::max<size_t>(std::exchange(_takenCapacity, 0), 1) : _data.size();
    while (len < size_t(neededSize)) len *= 2;
    _data.resize(len);
}

std::vector<uint8_t> NetDataWriter::TakeData() {
    const size_t capacity = _data.size();
    _data.resize(size_t(_position));
    std::vector<uint8_t> out = std::move(_data);
    _data = {};
    _position = 0;
    // A fixed writer needs its buffer back now, because Reserve throws instead of growing; a
    // growing one only notes the size and allocates nothing until it is used again.
    if (_autoResize) _takenCapacity = capacity;
    else _data.resize(capacity);
    return out;
}

void NetDataWriter::Overflow() { throw std::out_of_range("index"); }

namespace {

// The one swap loop; the compiler vectorises it for whichever target it is
// inlined into.
template <class U>
[[gnu::always_inline]] inline void SwapRun(uint8_t* out, const uint8_t* in, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        U x;
        // Neither pointer need be aligned for U, so values are copied in and out instead of being
        // accessed through a cast pointer.
        std::memcpy(&x, in + i * sizeof x, sizeof x);
        if constexpr (sizeof x == 2) x = __builtin_bswap16(x);
        else if constexpr (sizeof x == 4) x = __builtin_bswap32(x);
        else x = __builtin_bswap64(x);
        std::memcpy(out + i * sizeof x, &x, sizeof x);
    }
}

template <class U>
void SwapRunBase(uint8_t* out, const uint8_t* in, size_t count) {
    SwapRun<U>(out, in, count);
}

#if defined(__x86_64__)
// With AVX2 the loop swaps 32 bytes a step (the base x86-64 target has no
// byte shuffle); picked at run time where the processor has it.
template <class U>
[[gnu::target("avx2")]] void SwapRunAvx2(uint8_t* out, const uint8_t* in, size_t count) {
    SwapRun<U>(out, in, count);
}
#endif

using SwapFn = void (*)(uint8_t*, const uint8_t*, size_t);
struct SwapFns {
    SwapFn two, four, eight;
};

const SwapFns& Swaps() {
    static const SwapFns fns = [] {
#if defined(__x86_64__)
        if (__builtin_cpu_supports("avx2"))
            return SwapFns{SwapRunAvx2<uint16_t>, SwapRunAvx2<uint32_t>, SwapRunAvx2<uint64_t>};
#endif
        return SwapFns{SwapRunBase<uint16_t>, SwapRunBase<uint32_t>, SwapRunBase<uint64_t>};
    }();
    return fns;
}

}  // namespace

void NetDataWriter::StoreSwapped(uint8_t* out, const uint8_t* in, size_t count, size_t width) {
    const SwapFns& f = Swaps();
    (width == 2 ? f.two : width == 4 ? f.four : f.eight)(out, in, count);
}

void NetDataWriter::Put(uint8_t v) {
    Reserve(1);
    _data[size_t(_position++)] = v;
}

void NetDataWriter::Put(float v) { PutRaw(std::bit_cast<uint32_t>(v), 4); }
void NetDataWriter::Put(double v) { PutRaw(std::bit_cast<uint64_t>(v), 8); }

void NetDataWriter::Put(std::string_view v) {
    // The bound keeps 4 + size within int. Count and text are reserved together, so a full fixed
    // writer throws before either is written.
    if (v.size() > size_t(INT32_MAX - 4)) throw std::out_of_range("length");
    Reserve(int(4 + v.size()));
    // The pointer is taken after Reserve, since growing may move the buffer.
    uint8_t* p = _data.data() + _position;
    p = m_byteOrder == ByteOrder::BIG_ENDIAN_ORDER ? Store<true>(p, int32_t(v.size())) : Store<false>(p, int32_t(v.size()));
    if (!v.empty()) std::memcpy(p, v.data(), v.size());
    _position += int(4 + v.size());
}

void NetDataWriter::Put(std::string_view v, int maxLength) {
    Put(Utf8::Prefix(v, maxLength));
}

void NetDataWriter::PutBytesWithLength(std::span<const uint8_t> v, int offset, int length) {
    Put(int32_t(length));
    Put(v, offset, length);
}

void NetDataWriter::Put(std::span<const uint8_t> v, int offset, int length) {
    if (offset < 0 || length < 0 || size_t(offset) + size_t(length) > v.size()) throw std::out_of_range("length");
    Reserve(length);
    if (length) std::memcpy(_data.data() + _position, v.data() + offset, size_t(length));
    _position += length;
}

void NetDataWriter::Put(const std::vector<bool>& v) {
    Put(int32_t(v.size()));
    // std::vector<bool> may pack its elements as bits, so there is no byte run to copy.
    for (bool b : v) Put(b);
}

void NetDataWriter::Put(const std::vector<std::string>& v) {
    Put(int32_t(v.size()));
    for (const auto& s : v) Put(std::string_view(s));
}

void NetDataWriter::Put(const std::vector<std::string>& v, int maxLength) {
    Put(int32_t(v.size()));
    for (const auto& s : v) Put(std::string_view(s), maxLength);
}

void NetDataWriter::Put(const NetEndPoint& e) {
    // The address is written at any length, but GetNetEndPoint returns an empty one when it
    // exceeds 1000 characters.
    Put(std::string_view(e.address));
    Put(e.port);
}

namespace {

// A channel in whole hundredths (truncated), clamped to 0..255 (0..2.55); NaN
// writes 0. The small lift forgives the float error of a colour read from
// bytes (29 reads as 0.29f, 28.999998 hundredths), so it writes the same byte.
uint8_t ColorChannel(float v) {
    const float h = v * 100 + 1e-3f;
    // The negated test also catches NaN, for which each comparison is false. Both bounds are
    // settled before the cast, because converting NaN or an out-of-range float to int is
    // undefined.
    if (!(h > 0)) return 0;
    if (h >= 255) return 255;
    return uint8_t(int(h));
}

}  // namespace

void NetDataWriter::Put(const engine::Color& c) {
    Put(ColorChannel(c.r));
    Put(ColorChannel(c.g));
    Put(ColorChannel(c.b));
    Put(ColorChannel(c.a));
}

void NetDataWriter::Put(const engine::Quaternion& q) {
    engine::Vector3 e = EulerAngles(q);
    Put(e.x);
    Put(e.y);
    Put(e.z);
}

void NetDataWriter::Put(const engine::Vector2& v) {
    Put(v.x);
    Put(v.y);
}
void NetDataWriter::Put(const engine::Vector3& v) {
    Put(v.x);
    Put(v.y);
    Put(v.z);
}
void NetDataWriter::Put(const Vector4& v) {
    Put(v.x);
    Put(v.y);
    Put(v.z);
    Put(v.w);
}
void NetDataWriter::Put(const Vector2Int& v) {
    Put(v.x);
    Put(v.y);
}
void NetDataWriter::Put(const Vector3Int& v) {
    Put(v.x);
    Put(v.y);
    Put(v.z);
}

// The first byte tells the reader which form follows. Each branch relies on the earlier tests
// having failed, so the subtractions cannot wrap. The limits follow from the forms: 240 + 2047 =
// 2287 and 2288 + 65535 = 67823.
void NetDataWriter::PutPackedULong(uint64_t v) {
    auto tail = [&](int count, uint64_t value) {
        for (int i = 0; i < count; ++i) Put(uint8_t(value >> (8 * i)));
    };
    if (v <= 240) {
        Put(uint8_t(v));
    } else if (v <= 2287) {
        // For 500 the remainder is 260, written as 242 and 4.
        Put(uint8_t(((v - 240) >> 8) + 241));
        Put(uint8_t((v - 240) & 255));
    } else if (v <= 67823) {
        // The cast picks the one-byte overload; a plain 249 is an int and would take four bytes.
        Put(uint8_t(249));
        Put(uint8_t((v - 2288) >> 8));
        Put(uint8_t((v - 2288) & 255));
    } else if (v < (uint64_t(1) << 24)) {
        Put(uint8_t(250));
        // The reader gets the tail length back as 250 - 247 = 3, so each longer form must keep its
        // first byte in step with its count.
        tail(3, v);
    } else if (v < (uint64_t(1) << 32)) {
        Put(uint8_t(251));
        tail(4, v);
    } else if (v < (uint64_t(1) << 40)) {
        Put(uint8_t(252));
        tail(5, v);
    } else if (v < (uint64_t(1) << 48)) {
        Put(uint8_t(253));
        tail(6, v);
    } else if (v < (uint64_t(1) << 56)) {
        Put(uint8_t(254));
        tail(7, v);
    } else {
        Put(uint8_t(255));
        tail(8, v);
    }
}

}  // namespace SimpleNetCore
