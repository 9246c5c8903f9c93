/*
 * Appends fields to the end of one byte vector and takes them off at a separate read position, so
 * writing does not move the reader. Integers and the bit pattern of doubles share one packer,
 * while texts carry a two-byte length in front. A read that runs short throws before it moves the
 * position. Fields carry no type mark, so they have to be read in the order and widths they were
 * written.
 */
#include "netfw/ByteArray.h"

#include <cstring>
#include <stdexcept>

namespace {
// Appends the low n bytes of v, most significant first, as one field.
void PutBig(std::vector<uint8_t>& bytes, uint64_t v, int n) {
    size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(n));
    // Fills the field from its last byte backwards while v shifts right: 0x0102 with n = 2 stores
    // 02, then 01 in front of it.
    for (int i = n - 1; i >= 0; --i, v >>= 8) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v);
}
}  // namespace

void ByteArray::WriteInt(int32_t v) { PutBig(Bytes, static_cast<uint32_t>(v), 4); }

// Only the low 16 bits are kept: 65537 is written as 00 01, and -1 as FF FF.
void ByteArray::WriteShort(int32_t v) { PutBig(Bytes, static_cast<uint32_t>(v), 2); }

void ByteArray::WriteInt8(int32_t v) { Bytes.push_back(static_cast<uint8_t>(v)); }

void ByteArray::WriteDouble(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    PutBig(Bytes, u, 8);
}

void ByteArray::WriteString(const std::string& v) {
    if (v.size() > 0xffff) throw std::length_error("string of " + std::to_string(v.size()) + " bytes is too long");
    size_t at = Bytes.size();
    Bytes.resize(at + 2 + v.size());
    Bytes[at] = static_cast<uint8_t>(v.size() >> 8);
    Bytes[at + 1] = static_cast<uint8_t>(v.size());
    if (!v.empty()) std::memcpy(Bytes.data() + at + 2, v.data(), v.size());
}

void ByteArray::Need(int n) const {
    // A negative count is refused as well, since it would move the position backwards.
    if (n < 0 || Postion + n > Length()) throw std::out_of_range("read past the end of the data");
}

uint8_t ByteArray::ReadByte() {
    Need(1);
    return Bytes[Postion++];
}

std::vector<uint8_t> ByteArray::ReadBytes(int n) {
    Need(n);
    std::vector<uint8_t> out(Bytes.begin() + Postion, Bytes.begin() + Postion + n);
    Postion += n;
    return out;
}

uint32_t ByteArray::ReadUInt() {
    Need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Bytes[Postion++];
    return v;
}

uint16_t ByteArray::ReadUShort() {
    Need(2);
    uint16_t v = static_cast<uint16_t>((Bytes[Postion] << 8) | Bytes[Postion + 1]);
    Postion += 2;
    return v;
}

double ByteArray::ReadDouble() {
    Need(8);
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u = (u << 8) | Bytes[Postion++];
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

std::string ByteArray::ReadUTFBytes(int n) {
    // Reads no length of its own: for a text from WriteString, take n from ReadUShort first.
    if (n == 0) return std::string();
    Need(n);
    std::string s(Bytes.begin() + Postion, Bytes.begin() + Postion + n);
    Postion += n;
    return s;
}
