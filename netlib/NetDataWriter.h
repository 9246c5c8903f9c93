#pragma once
// A growable byte buffer that writes values in one byte order. One writer per
// message; single-threaded.

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "netlib/ByteOrder.h"
#include "netlib/NetValueTypes.h"

namespace SimpleNetCore {

class INetSerializable;

class NetDataWriter {
public:
    static constexpr int InitialSize = 64;

    explicit NetDataWriter(ByteOrder order = ByteOrder::BIG_ENDIAN_ORDER) : NetDataWriter(true, InitialSize, order) {}
    NetDataWriter(bool autoResize, ByteOrder order) : NetDataWriter(autoResize, InitialSize, order) {}
    NetDataWriter(bool autoResize, int initialSize, ByteOrder order);

    // Doubles the buffer until it holds `neededSize` bytes, keeping what was
    // written; after TakeData it starts from the capacity taken.
    void ResizeIfNeed(int neededSize);
    void Reset() { _position = 0; }
    void Reset(int size) {
        ResizeIfNeed(size);
        _position = 0;
    }

    const std::vector<uint8_t>& Data() const { return _data; }
    int Length() const { return _position; }
    int Position() const { return _position; }
    int Capacity() const { return int(_data.size()); }
    std::vector<uint8_t> CopyData() const { return {_data.begin(), _data.begin() + _position}; }
    // The written bytes without a copy: the buffer itself, cut to Length()
    // (its capacity may be larger). The writer is left empty at position 0;
    // a growing writer makes its next buffer at the old capacity on its next
    // write, a fixed one at once.
    std::vector<uint8_t> TakeData();
    std::span<const uint8_t> Written() const { return {_data.data(), size_t(_position)}; }
    ByteOrder byteOrder() const { return m_byteOrder; }

    void Put(uint8_t v);
    void Put(int8_t v) { Put(uint8_t(v)); }
    void Put(bool v) { Put(uint8_t(v ? 1 : 0)); }
    void Put(int16_t v) { PutRaw(uint16_t(v), 2); }
    void Put(uint16_t v) { PutRaw(v, 2); }
    void Put(char16_t v) { PutRaw(uint16_t(v), 2); }
    void Put(int32_t v) { PutRaw(uint32_t(v), 4); }
    void Put(uint32_t v) { PutRaw(v, 4); }
    void Put(int64_t v) { PutRaw(uint64_t(v), 8); }
    void Put(uint64_t v) { PutRaw(v, 8); }
    void Put(float v);
    void Put(double v);
    // int32 UTF-8 byte count, then the bytes; an absent or empty text is count 0.
    void Put(std::string_view v);
    void Put(const std::string& v) { Put(std::string_view(v)); }
    void Put(const char* v) { Put(std::string_view(v ? v : "")); }
    void Put(const std::optional<std::string>& v) { Put(v ? std::string_view(*v) : std::string_view()); }
    // At most `maxLength` characters (code points) of the text.
    void Put(std::string_view v, int maxLength);
    // Byte arrays with their int32 count.
    void Put(std::span<const uint8_t> v) { PutBytesWithLength(v, 0, int(v.size())); }
    void Put(const std::vector<uint8_t>& v) { Put(std::span<const uint8_t>(v)); }
    void Put(const std::vector<int8_t>& v) {
        Put(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(v.data()), v.size()));
    }
    void PutBytesWithLength(std::span<const uint8_t> v, int offset, int length);
    void PutSBytesWithLength(std::span<const int8_t> v, int offset, int length) {
        PutBytesWithLength({reinterpret_cast<const uint8_t*>(v.data()), v.size()}, offset, length);
    }
    // Raw bytes, no count.
    void Put(std::span<const uint8_t> v, int offset, int length);
    void PutByteSource(std::span<const uint8_t> v) { Put(v, 0, int(v.size())); }
    // Arrays: int32 count (0 for an absent array), then each element.
    void Put(const std::vector<bool>& v);
    void Put(const std::vector<int16_t>& v) { PutArray(v); }
    void Put(const std::vector<uint16_t>& v) { PutArray(v); }
    void Put(const std::vector<int32_t>& v) { PutArray(v); }
    void Put(const std::vector<uint32_t>& v) { PutArray(v); }
    void Put(const std::vector<int64_t>& v) { PutArray(v); }
    void Put(const std::vector<uint64_t>& v) { PutArray(v); }
    void Put(const std::vector<float>& v) { PutArray(v); }
    void Put(const std::vector<double>& v) { PutArray(v); }
    void Put(const std::vector<std::string>& v);
    void Put(const std::vector<std::string>& v, int maxLength);
    void Put(const NetEndPoint& endPoint);
    // Each channel × 100 truncated and clamped to 0..255 (0..2.55; NaN as 0),
    // one byte each: r, g, b, a.
    void Put(const engine::Color& c);
    // Euler angles x, y, z as floats.
    void Put(const engine::Quaternion& q);
    void Put(const engine::Vector2& v);
    void Put(const engine::Vector3& v);
    void Put(const Vector4& v);
    void Put(const Vector2Int& v);
    void Put(const Vector3Int& v);

    // SQLite 4 variable-length integers; the long forms least-significant byte first.
    void PutPackedUShort(uint16_t v) { PutPackedULong(v); }
    void PutPackedUInt(uint32_t v) { PutPackedULong(v); }
    void PutPackedULong(uint64_t v);

    // A run of values without a count: one capacity check, then plain stores.
    template <class V>
        requires(std::is_arithmetic_v<V> && sizeof(V) >= 2)
    void PutValues(std::span<const V> v) {
        Reserve(int(v.size() * sizeof(V)));
        uint8_t* p = _data.data() + _position;
        const size_t n = v.size();
        if (m_byteOrder == ByteOrder::BIG_ENDIAN_ORDER) {
            StoreSwapped(p, reinterpret_cast<const uint8_t*>(v.data()), n, sizeof(V));
        } else if (n) {
            std::memcpy(p, v.data(), n * sizeof(V));
        }
        _position += int(v.size() * sizeof(V));
    }

    // Records: int32 count, then each record's own Serialize.
    template <class T>
    void PutListData(const std::vector<T>& list) {
        Put(int32_t(list.size()));
        for (const auto& r : list) r.Serialize(*this);
    }

private:
    template <class V>
    void PutArray(const std::vector<V>& v) {
        Put(int32_t(v.size()));
        PutValues(std::span<const V>(v));
    }
    // One value in the writer's order at `p`, room already made; the end.
    template <bool Big, class V>
    static uint8_t* Store(uint8_t* p, V v) {
        using U = std::conditional_t<sizeof(V) == 2, uint16_t, std::conditional_t<sizeof(V) == 4, uint32_t, uint64_t>>;
        U x = std::bit_cast<U>(v);
        if constexpr (Big) {
            if constexpr (sizeof x == 2) x = __builtin_bswap16(x);
            else if constexpr (sizeof x == 4) x = __builtin_bswap32(x);
            else x = __builtin_bswap64(x);
        }
        std::memcpy(p, &x, sizeof x);
        return p + sizeof x;
    }
    void Reserve(int count) {
        if (size_t(_position) + size_t(count) <= _data.size()) return;
        if (_autoResize) ResizeIfNeed(_position + count);
        else Overflow();
    }
    [[noreturn]] static void Overflow();
    // `count` values of `width` (2, 4 or 8) bytes from `in`, each byte-swapped, to `out`.
    static void StoreSwapped(uint8_t* out, const uint8_t* in, size_t count, size_t width);
    // A 2-, 4- or 8-byte value in the writer's order (the host is little-endian).
    void PutRaw(uint64_t v, int count) {
        Reserve(count);
        uint8_t* p = _data.data() + _position;
        const bool big = m_byteOrder == ByteOrder::BIG_ENDIAN_ORDER;
        if (count == 2) {
            uint16_t x = big ? __builtin_bswap16(uint16_t(v)) : uint16_t(v);
            std::memcpy(p, &x, 2);
        } else if (count == 4) {
            uint32_t x = big ? __builtin_bswap32(uint32_t(v)) : uint32_t(v);
            std::memcpy(p, &x, 4);
        } else {
            uint64_t x = big ? __builtin_bswap64(v) : v;
            std::memcpy(p, &x, 8);
        }
        _position += count;
    }
    static_assert(std::endian::native == std::endian::little, "the writer's fast path assumes a little-endian host");

    std::vector<uint8_t> _data;
    size_t _takenCapacity = 0;  // the capacity TakeData gave away, for the next buffer
    int _position = 0;
    bool _autoResize = true;
    ByteOrder m_byteOrder;
};

}  // namespace SimpleNetCore
