/*
 * Offers typed reads and writes whose byte order is chosen by picking a converter object. The base
 * class holds the typed methods and leaves two virtual primitives to its big- and little-endian
 * subclasses. Both subclasses rely on FastBitConverter, which does the shifting and can also be
 * called directly when the order is a run-time value. The typed reads check their range, while the
 * primitives, CopyBytes and FastBitConverter trust the caller's offsets and sizes.
 */
#pragma once
// Conversions between values and bytes in one byte order. Immutable: any thread.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "netlib/ByteOrder.h"

namespace SimpleNetCore {

// Holds no data, so one instance can serve many callers at once. A new order needs only the four
// pure virtual methods; the typed ones follow from them.
class EndianBitConverter {
public:
    virtual ~EndianBitConverter() = default;
    // Tells the order this converter produces, not that of the machine.
    virtual bool IsLittleEndian() const = 0;
    virtual ByteOrder byteOrder() const = 0;
    // The `count` bytes at `start` combined in this order.
    virtual int64_t FromBytes(std::span<const uint8_t> buffer, int start, int count) const = 0;
    // The low `count` bytes of `value` written at `index` in this order.
    virtual void CopyBytesImpl(int64_t value, int count, uint8_t* buffer, int index) const = 0;

    // A new converter: big-endian for 0, little-endian for anything else.
    static std::shared_ptr<const EndianBitConverter> GetBitConverter(ByteOrder order);
    // The reference stays valid until static objects are destroyed at program exit, and the caller
    // must not delete it.
    static const EndianBitConverter& Little();
    static const EndianBitConverter& Big();

    // Checked reads: std::out_of_range naming "startIndex" when fewer bytes remain.
    bool ToBoolean(std::span<const uint8_t> v, int startIndex) const;
    char16_t ToChar(std::span<const uint8_t> v, int startIndex) const;
    int16_t ToInt16(std::span<const uint8_t> v, int startIndex) const;
    uint16_t ToUInt16(std::span<const uint8_t> v, int startIndex) const;
    int32_t ToInt32(std::span<const uint8_t> v, int startIndex) const;
    uint32_t ToUInt32(std::span<const uint8_t> v, int startIndex) const;
    int64_t ToInt64(std::span<const uint8_t> v, int startIndex) const;
    uint64_t ToUInt64(std::span<const uint8_t> v, int startIndex) const;
    float ToSingle(std::span<const uint8_t> v, int startIndex) const;
    double ToDouble(std::span<const uint8_t> v, int startIndex) const;
    // Four 32-bit parts: low, middle, high, flags.
    std::array<int32_t, 4> ToDecimal(std::span<const uint8_t> v, int startIndex) const;

    // The argument's static type fixes the length: GetBytes(5) yields 4 bytes, int64_t(5) yields
    // 8, and a uint8_t is promoted to int and also yields 4.
    std::vector<uint8_t> GetBytes(bool v) const;
    std::vector<uint8_t> GetBytes(char16_t v) const;
    std::vector<uint8_t> GetBytes(int16_t v) const;
    std::vector<uint8_t> GetBytes(uint16_t v) const;
    std::vector<uint8_t> GetBytes(int32_t v) const;
    std::vector<uint8_t> GetBytes(uint32_t v) const;
    std::vector<uint8_t> GetBytes(int64_t v) const;
    std::vector<uint8_t> GetBytes(uint64_t v) const;
    std::vector<uint8_t> GetBytes(float v) const;
    std::vector<uint8_t> GetBytes(double v) const;
    // The buffer must have 4 writable bytes from index, or 8 for the overload below; neither is
    // checked.
    void CopyBytes(int32_t v, uint8_t* buffer, int index) const { CopyBytesImpl(v, 4, buffer, index); }
    void CopyBytes(int64_t v, uint8_t* buffer, int index) const { CopyBytesImpl(v, 8, buffer, index); }

    // Bytes as hexadecimal pairs joined by "-".
    static std::string ToString(std::span<const uint8_t> bytes);

private:
    // Throws std::invalid_argument for an empty span with a null pointer, and std::out_of_range
    // for a range that does not fit.
    static void Check(std::span<const uint8_t> v, int startIndex, int count);
};

class BigEndianBitConverter final : public EndianBitConverter {
public:
    bool IsLittleEndian() const override { return false; }
    ByteOrder byteOrder() const override { return ByteOrder::BIG_ENDIAN_ORDER; }
    int64_t FromBytes(std::span<const uint8_t> buffer, int start, int count) const override;
    void CopyBytesImpl(int64_t value, int count, uint8_t* buffer, int index) const override;
};

class LittleEndianBitConverter final : public EndianBitConverter {
public:
    bool IsLittleEndian() const override { return true; }
    ByteOrder byteOrder() const override { return ByteOrder::LITTLE_ENDIAN_ORDER; }
    int64_t FromBytes(std::span<const uint8_t> buffer, int start, int count) const override;
    void CopyBytesImpl(int64_t value, int count, uint8_t* buffer, int index) const override;
};

// Writes 2-, 4- and 8-byte values (floats as their bit patterns) at an offset.
class FastBitConverter {
public:
    // Count must not exceed 8, since a shift by 64 bits or more is undefined. Higher bytes of
    // value beyond count are dropped.
    static void GetBytes(uint8_t* buffer, int offset, uint64_t value, int count, ByteOrder order) {
        if (order == ByteOrder::BIG_ENDIAN_ORDER) {
            // For 0x01020304 and a count of 4 the shifts are 24, 16, 8 and 0, which writes 01 02
            // 03 04; the other branch writes 04 03 02 01.
            for (int i = 0; i < count; ++i) buffer[offset + i] = uint8_t(value >> (8 * (count - 1 - i)));
        } else {
            for (int i = 0; i < count; ++i) buffer[offset + i] = uint8_t(value >> (8 * i));
        }
    }
    // The inverse of GetBytes. A count below 8 leaves the upper bits zero, so callers that want a
    // signed value must narrow the result themselves.
    static uint64_t Read(const uint8_t* buffer, int offset, int count, ByteOrder order) {
        uint64_t v = 0;
        if (order == ByteOrder::BIG_ENDIAN_ORDER) {
            for (int i = 0; i < count; ++i) v = (v << 8) | buffer[offset + i];
        } else {
            // Walks from the last byte down so the most significant one enters first: 04 03 02 01
            // gives 0x01020304.
            for (int i = count; i-- > 0;) v = (v << 8) | buffer[offset + i];
        }
        return v;
    }
};

}  // namespace SimpleNetCore
