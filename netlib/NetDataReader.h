#pragma once
// A cursor that reads values in one byte order from a byte array. One reader
// per message; single-threaded.
//
// Reads are bounded by the data size (and the array, where it is shorter): a
// value running past that end throws std::out_of_range ("startIndex" for
// multi-byte values); the TryGet forms test first and read nothing. A count
// read from the data is checked against the bytes left before anything is
// allocated.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "netlib/ByteOrder.h"
#include "netlib/NetValueTypes.h"

namespace SimpleNetCore {

class NetDataWriter;

class NetDataReader {
public:
    explicit NetDataReader(ByteOrder order = ByteOrder::BIG_ENDIAN_ORDER) : m_byteOrder(order) {}

    // The reader keeps a copy of the bytes it reads.
    void SetSource(std::vector<uint8_t> data);
    void SetSource(std::vector<uint8_t> data, int offset);
    void SetSource(std::vector<uint8_t> data, int offset, int maxSize);
    void SetSource(const NetDataWriter& writer);
    // Reads a borrowed view; the bytes must outlive the reader's use of them.
    void SetView(std::span<const uint8_t> data);
    void Clear();

    std::span<const uint8_t> RawData() const { return m_view; }
    int RawDataSize() const { return _dataSize; }
    int UserDataOffset() const { return _offset; }
    int UserDataSize() const { return _dataSize - _offset; }
    bool IsNull() const { return m_view.data() == nullptr; }
    int Position() const { return _position; }
    bool EndOfData() const { return _position == _dataSize; }
    int AvailableBytes() const { return _dataSize - _position; }
    void SkipBytes(int count) { _position += count; }
    ByteOrder byteOrder() const { return m_byteOrder; }

    uint8_t GetByte();
    int8_t GetSByte() { return int8_t(GetByte()); }
    bool GetBool() { return GetByte() != 0; }
    int16_t GetShort() { return int16_t(GetRaw(2)); }
    uint16_t GetUShort() { return uint16_t(GetRaw(2)); }
    char16_t GetChar() { return char16_t(GetRaw(2)); }
    int32_t GetInt() { return int32_t(uint32_t(GetRaw(4))); }
    uint32_t GetUInt() { return uint32_t(GetRaw(4)); }
    int64_t GetLong() { return int64_t(GetRaw(8)); }
    uint64_t GetULong() { return GetRaw(8); }
    float GetFloat();
    double GetDouble();
    // A count of 0 or less gives the empty text.
    std::string GetString();
    // The empty text when the count exceeds twice the maximum or the text has
    // more characters than the maximum; the position then moves past the
    // string's bytes (or to the end of the array when they run past it).
    std::string GetString(int maxLength);
    std::vector<uint8_t> GetByteArray();
    std::vector<int8_t> GetSByteArray();
    std::vector<bool> GetBoolArray();
    std::vector<int16_t> GetShortArray() { return GetArray<int16_t>(2, [this] { return GetShort(); }); }
    std::vector<uint16_t> GetUShortArray() { return GetArray<uint16_t>(2, [this] { return GetUShort(); }); }
    std::vector<int32_t> GetIntArray() { return GetArray<int32_t>(4, [this] { return GetInt(); }); }
    std::vector<uint32_t> GetUIntArray() { return GetArray<uint32_t>(4, [this] { return GetUInt(); }); }
    std::vector<int64_t> GetLongArray() { return GetArray<int64_t>(8, [this] { return GetLong(); }); }
    std::vector<uint64_t> GetULongArray() { return GetArray<uint64_t>(8, [this] { return GetULong(); }); }
    std::vector<float> GetFloatArray() { return GetArray<float>(4, [this] { return GetFloat(); }); }
    std::vector<double> GetDoubleArray() { return GetArray<double>(8, [this] { return GetDouble(); }); }
    std::vector<std::string> GetStringArray();
    std::vector<std::string> GetStringArray(int maxLength);
    // The address text (at most 1000 characters) and the int32 port.
    NetEndPoint GetNetEndPoint();
    void GetBytes(uint8_t* destination, int count) { GetBytes(destination, 0, count); }
    void GetBytes(uint8_t* destination, int start, int count);
    std::vector<uint8_t> GetRemainingBytes();
    std::span<const uint8_t> GetRemainingBytesSegment();

    engine::Color GetColor();
    engine::Quaternion GetQuaternion();
    engine::Vector2 GetVector2();
    Vector2Int GetVector2Int();
    engine::Vector3 GetVector3();
    Vector3Int GetVector3Int();
    Vector4 GetVector4();

    uint16_t GetPackedUShort() { return uint16_t(GetPackedULong()); }
    uint32_t GetPackedUInt() { return uint32_t(GetPackedULong()); }
    uint64_t GetPackedULong();

    uint8_t PeekByte() const;
    int8_t PeekSByte() const { return int8_t(PeekByte()); }
    bool PeekBool() const { return PeekByte() != 0; }
    char16_t PeekChar() const { return char16_t(PeekRaw(2)); }
    int16_t PeekShort() const { return int16_t(PeekRaw(2)); }
    uint16_t PeekUShort() const { return uint16_t(PeekRaw(2)); }
    int32_t PeekInt() const { return int32_t(uint32_t(PeekRaw(4))); }
    uint32_t PeekUInt() const { return uint32_t(PeekRaw(4)); }
    int64_t PeekLong() const { return int64_t(PeekRaw(8)); }
    uint64_t PeekULong() const { return PeekRaw(8); }
    float PeekFloat() const;
    double PeekDouble() const;
    std::string PeekString() const;
    std::string PeekString(int maxLength) const;

    bool TryGetByte(uint8_t& v) { return TryScalar(v, 1, [this] { return GetByte(); }); }
    bool TryGetSByte(int8_t& v) { return TryScalar(v, 1, [this] { return GetSByte(); }); }
    bool TryGetBool(bool& v) { return TryScalar(v, 1, [this] { return GetBool(); }); }
    bool TryGetChar(char16_t& v) { return TryScalar(v, 2, [this] { return GetChar(); }); }
    bool TryGetShort(int16_t& v) { return TryScalar(v, 2, [this] { return GetShort(); }); }
    bool TryGetUShort(uint16_t& v) { return TryScalar(v, 2, [this] { return GetUShort(); }); }
    bool TryGetInt(int32_t& v) { return TryScalar(v, 4, [this] { return GetInt(); }); }
    bool TryGetUInt(uint32_t& v) { return TryScalar(v, 4, [this] { return GetUInt(); }); }
    bool TryGetLong(int64_t& v) { return TryScalar(v, 8, [this] { return GetLong(); }); }
    bool TryGetULong(uint64_t& v) { return TryScalar(v, 8, [this] { return GetULong(); }); }
    bool TryGetFloat(float& v) { return TryScalar(v, 4, [this] { return GetFloat(); }); }
    bool TryGetDouble(double& v) { return TryScalar(v, 8, [this] { return GetDouble(); }); }
    bool TryGetString(std::string& v);
    bool TryGetStringArray(std::optional<std::vector<std::string>>& v);
    bool TryGetBytesWithLength(std::vector<uint8_t>& v);

    // A record made with its default constructor and filled by its Deserialize.
    template <class T>
    T Get() {
        T r{};
        r.Deserialize(*this);
        return r;
    }
    // Records: int32 count, then each record; a count of 0 or less is empty.
    template <class T>
    std::vector<T> GetListData() {
        int32_t n = GetInt();
        std::vector<T> out;
        if (n <= 0) return out;
        CheckCount(n, 1);
        for (int32_t i = 0; i < n; ++i) out.push_back(Get<T>());
        return out;
    }

private:
    template <class V, class F>
    std::vector<V> GetArray(int size, F get) {
        int32_t n = GetInt();
        if (n < 0) throw std::out_of_range("negative array count");
        CheckCount(n, size);
        std::vector<V> out;
        out.reserve(size_t(n));
        for (int32_t i = 0; i < n; ++i) out.push_back(get());
        return out;
    }
    template <class V, class F>
    bool TryScalar(V& v, int size, F get) {
        if (AvailableBytes() >= size) {
            v = get();
            return true;
        }
        v = V{};
        return false;
    }
    // Throws when `count` elements of at least `size` bytes cannot fit in the array.
    void CheckCount(int64_t count, int size) const;
    // The end of readable bytes: the data size, at most the array's length.
    size_t Limit() const;
    void Need(int count) const;
    uint64_t GetRaw(int count);
    uint64_t PeekRaw(int count) const;
    std::string LimitedString(int maxLength, int& position) const;

    std::shared_ptr<const std::vector<uint8_t>> m_owned;
    std::span<const uint8_t> m_view;
    int _position = 0;
    int _dataSize = 0;
    int _offset = 0;
    ByteOrder m_byteOrder;
};

}  // namespace SimpleNetCore
