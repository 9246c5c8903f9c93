/*
 * Decodes a binary message by moving one position through a byte span, which lies either in a
 * buffer the reader owns or in memory borrowed from the caller. A source has to be set before
 * reading, and setting one resets the position and the end. Reads check their bounds before
 * touching the bytes, and the peek forms leave the position alone. Composite values are built from
 * smaller reads in the order NetDataWriter puts them, so both sides must agree on field order and
 * byte order.
 */
#include "netlib/NetDataReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "netlib/EndianBitConverter.h"
#include "netlib/NetDataWriter.h"
#include "netlib/Utf8.h"

namespace SimpleNetCore {

void NetDataReader::SetSource(std::vector<uint8_t> data) {
    int size = int(data.size());
    SetSource(std::move(data), 0, size);
}

void NetDataReader::SetSource(std::vector<uint8_t> data, int offset) {
    // The size passed on is that of the whole array, because the end is measured from its start:
    // 10 bytes with offset 4 leave 6 to read.
    int size = int(data.size());
    SetSource(std::move(data), offset, size);
}

void NetDataReader::SetSource(std::vector<uint8_t> data, int offset, int maxSize) {
    m_owned = std::make_shared<const std::vector<uint8_t>>(std::move(data));
    m_view = std::span<const uint8_t>(m_owned->data(), m_owned->size());
    // An empty vector may have a null pointer, which IsNull would report as no source, so an empty
    // message gets a non-null pointer with length 0.
    if (m_view.data() == nullptr) m_view = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(""), 0);
    _position = _offset = offset;
    _dataSize = maxSize;
}

void NetDataReader::SetSource(const NetDataWriter& writer) {
    // The writer's byte order is not carried over; this reader must have been made with the same
    // one.
    SetSource(writer.CopyData(), 0, writer.Length());
}

void NetDataReader::SetView(std::span<const uint8_t> data) {
    m_owned.reset();
    m_view = data.data() ? data : std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(""), 0);
    _position = _offset = 0;
    _dataSize = int(data.size());
}

void NetDataReader::Clear() {
    m_owned.reset();
    m_view = {};
    _position = _dataSize = _offset = 0;
}

size_t NetDataReader::Limit() const {
    return _dataSize < 0 ? 0 : std::min(size_t(_dataSize), m_view.size());
}

void NetDataReader::Need(int count) const {
    // The sign tests come before the casts, which would turn a negative into a huge size_t. Adding
    // in size_t keeps a large count from overflowing int.
    if (_position < 0 || count < 0 || size_t(_position) + size_t(count) > Limit())
        throw std::out_of_range("startIndex");
}

void NetDataReader::CheckCount(int64_t count, int size) const {
    int64_t left = int64_t(Limit()) - _position;
    // A claimed 1000 int32 values need 4000 bytes and throw when 100 are left. A negative count
    // would pass, so callers deal with it beforehand.
    if (count * size > left) throw std::out_of_range("count " + std::to_string(count) + " exceeds the data left");
}

uint64_t NetDataReader::PeekRaw(int count) const {
    Need(count);
    return FastBitConverter::Read(m_view.data(), _position, count, m_byteOrder);
}

uint64_t NetDataReader::GetRaw(int count) {
    uint64_t v = PeekRaw(count);
    _position += count;
    return v;
}

uint8_t NetDataReader::PeekByte() const {
    if (_position < 0 || size_t(_position) >= Limit()) throw std::out_of_range("index");
    return m_view[size_t(_position)];
}

uint8_t NetDataReader::GetByte() {
    uint8_t v = PeekByte();
    ++_position;
    return v;
}

float NetDataReader::GetFloat() { return std::bit_cast<float>(uint32_t(GetRaw(4))); }
double NetDataReader::GetDouble() { return std::bit_cast<double>(GetRaw(8)); }
float NetDataReader::PeekFloat() const { return std::bit_cast<float>(uint32_t(PeekRaw(4))); }
double NetDataReader::PeekDouble() const { return std::bit_cast<double>(PeekRaw(8)); }

std::string NetDataReader::GetString() {
    int32_t n = GetInt();
    if (n <= 0) return {};
    Need(n);
    std::string s(reinterpret_cast<const char*>(m_view.data() + _position), size_t(n));
    _position += n;
    return Utf8::Sanitize(s);
}

std::string NetDataReader::LimitedString(int maxLength, int& position) const {
    const size_t limit = Limit();
    if (position < 0 || size_t(position) + 4 > limit) throw std::out_of_range("startIndex");
    int32_t n = int32_t(uint32_t(FastBitConverter::Read(m_view.data(), position, 4, m_byteOrder)));
    position += 4;
    if (n <= 0) return {};
    // A rejected string is skipped whole, so the next read starts after it.
    auto skip = [&] {
        position = size_t(position) + size_t(n) <= limit ? position + n : int(limit);
    };
    // The byte count is tested first, so an oversized string is refused without being scanned.
    // With a maximum of 10, 21 bytes fail here, while 15 bytes holding 11 characters fail at the
    // character count below.
    if (n > maxLength * 2) {
        skip();
        return {};
    }
    if (size_t(position) + size_t(n) > limit) throw std::out_of_range("startIndex");
    std::string_view raw(reinterpret_cast<const char*>(m_view.data() + position), size_t(n));
    if (Utf8::CharCount(raw) > size_t(maxLength)) {
        skip();
        return {};
    }
    position += n;
    return Utf8::Sanitize(raw);
}

std::string NetDataReader::GetString(int maxLength) { return LimitedString(maxLength, _position); }

std::string NetDataReader::PeekString() const {
    int p = _position;
    if (p < 0 || size_t(p) + 4 > Limit()) throw std::out_of_range("startIndex");
    int32_t n = int32_t(uint32_t(FastBitConverter::Read(m_view.data(), p, 4, m_byteOrder)));
    if (n <= 0) return {};
    if (size_t(p) + 4 + size_t(n) > Limit()) throw std::out_of_range("startIndex");
    return Utf8::Sanitize({reinterpret_cast<const char*>(m_view.data() + p + 4), size_t(n)});
}

std::string NetDataReader::PeekString(int maxLength) const {
    int p = _position;
    return LimitedString(maxLength, p);
}

std::vector<uint8_t> NetDataReader::GetByteArray() {
    int32_t n = GetInt();
    if (n < 0) throw std::out_of_range("negative array count");
    Need(n);
    std::vector<uint8_t> out(m_view.begin() + _position, m_view.begin() + _position + n);
    _position += n;
    return out;
}

std::vector<int8_t> NetDataReader::GetSByteArray() {
    auto b = GetByteArray();
    return {b.begin(), b.end()};
}

std::vector<bool> NetDataReader::GetBoolArray() {
    int32_t n = GetInt();
    if (n < 0) throw std::out_of_range("negative array count");
    CheckCount(n, 1);
    std::vector<bool> out;
    out.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) out.push_back(GetBool());
    return out;
}

std::vector<std::string> NetDataReader::GetStringArray() {
    int32_t n = GetInt();
    if (n < 0) throw std::out_of_range("negative array count");
    // Each string takes at least its four-byte count, so 12 bytes left can hold three strings at
    // most.
    CheckCount(n, 4);
    std::vector<std::string> out;
    out.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) out.push_back(GetString());
    return out;
}

std::vector<std::string> NetDataReader::GetStringArray(int maxLength) {
    int32_t n = GetInt();
    if (n < 0) throw std::out_of_range("negative array count");
    CheckCount(n, 4);
    std::vector<std::string> out;
    out.reserve(size_t(n));
    // A string over the limit stays in the list as an empty entry, so the indexes still match the
    // sender's.
    for (int32_t i = 0; i < n; ++i) out.push_back(GetString(maxLength));
    return out;
}

NetEndPoint NetDataReader::GetNetEndPoint() {
    NetEndPoint e;
    // An address over the limit comes back empty but its bytes are skipped, so the port is still
    // read from the right place.
    e.address = GetString(1000);
    e.port = GetInt();
    return e;
}

void NetDataReader::GetBytes(uint8_t* destination, int start, int count) {
    Need(count);
    std::memcpy(destination + start, m_view.data() + _position, size_t(count));
    _position += count;
}

std::vector<uint8_t> NetDataReader::GetRemainingBytes() {
    auto seg = GetRemainingBytesSegment();
    return {seg.begin(), seg.end()};
}

std::span<const uint8_t> NetDataReader::GetRemainingBytesSegment() {
    int from = _position;
    int to = int(Limit());
    if (from < 0 || to < from) throw std::out_of_range("startIndex");
    _position = to;
    // The span points into the current source and must not be used once those bytes are released;
    // GetRemainingBytes copies them instead.
    return m_view.subspan(size_t(from), size_t(to - from));
}

engine::Color NetDataReader::GetColor() {
    engine::Color c;
    // A byte holds hundredths, so 100 gives 1.0 and 255 gives 2.55.
    c.r = GetByte() * 0.01f;
    c.g = GetByte() * 0.01f;
    c.b = GetByte() * 0.01f;
    c.a = GetByte() * 0.01f;
    return c;
}

engine::Quaternion NetDataReader::GetQuaternion() {
    // Declarators are evaluated left to right, which fixes the read order; calls written as
    // arguments of Euler could run in any order.
    float x = GetFloat(), y = GetFloat(), z = GetFloat();
    if (x == 0 && y == 0 && z == 0) return engine::Quaternion::identity();
    return engine::Quaternion::Euler(x, y, z);
}

engine::Vector2 NetDataReader::GetVector2() {
    float x = GetFloat(), y = GetFloat();
    return {x, y};
}
Vector2Int NetDataReader::GetVector2Int() {
    int32_t x = GetInt(), y = GetInt();
    return {x, y};
}
engine::Vector3 NetDataReader::GetVector3() {
    float x = GetFloat(), y = GetFloat(), z = GetFloat();
    return {x, y, z};
}
Vector3Int NetDataReader::GetVector3Int() {
    int32_t x = GetInt(), y = GetInt(), z = GetInt();
    return {x, y, z};
}
Vector4 NetDataReader::GetVector4() {
    Vector4 v;
    v.x = GetFloat();
    v.y = GetFloat();
    v.z = GetFloat();
    v.w = GetFloat();
    return v;
}

uint64_t NetDataReader::GetPackedULong() {
    uint8_t b0 = GetByte();
    if (b0 <= 240) return b0;
    if (b0 <= 248) return 240 + 256 * uint64_t(b0 - 241) + GetByte();
    if (b0 == 249) {
        // The high byte gets its own statement because the operands of + have no fixed order.
        // After 249, bytes 2 and 200 give 2288 + 512 + 200 = 3000.
        uint64_t hi = GetByte();
        return 2288 + 256 * hi + GetByte();
    }
    int count = b0 - 247;  // 250 -> 3 ... 255 -> 8
    // Indexing m_view does no check, so the whole tail is checked up front. Its low byte comes
    // first whatever the reader's byte order: 250, 160, 134, 1 gives 100000.
    Need(count);
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) v |= uint64_t(m_view[size_t(_position + i)]) << (8 * i);
    _position += count;
    return v;
}

bool NetDataReader::TryGetString(std::string& v) {
    v.clear();
    if (AvailableBytes() >= 4) {
        int32_t n = PeekInt();
        // The 64-bit sum keeps a count near the int32 maximum from wrapping. A negative count
        // passes, and GetString turns it into an empty text.
        if (AvailableBytes() >= int64_t(n) + 4) {
            v = GetString();
            return true;
        }
    }
    return false;
}

bool NetDataReader::TryGetStringArray(std::optional<std::vector<std::string>>& v) {
    v.reset();
    int32_t n;
    if (!TryGetInt(n)) return false;
    if (n < 0) return false;
    // Nothing is reserved, since the count is not yet checked against the data. On failure v stays
    // unset, but the count and the strings before the failing one remain consumed. A count of 0
    // gives an empty list, not an unset one.
    std::vector<std::string> out;
    for (int32_t i = 0; i < n; ++i) {
        std::string s;
        if (!TryGetString(s)) return false;
        out.push_back(std::move(s));
    }
    v = std::move(out);
    return true;
}

bool NetDataReader::TryGetBytesWithLength(std::vector<uint8_t>& v) {
    v.clear();
    if (AvailableBytes() >= 4) {
        int32_t n = PeekInt();
        // A negative count is refused here because GetByteArray would throw on it.
        if (n >= 0 && AvailableBytes() >= int64_t(n) + 4) {
            v = GetByteArray();
            return true;
        }
    }
    return false;
}

}  // namespace SimpleNetCore
