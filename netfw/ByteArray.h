#pragma once
// A growable byte list with a read position; multi-byte values big-endian.
// Reads past the end throw std::out_of_range. Not thread-safe.

#include <cstdint>
#include <string>
#include <vector>

class ByteArray {
public:
    std::vector<uint8_t> Bytes;
    int Postion = 0;

    void Add(const std::vector<uint8_t>& bytes) { WriteALLBytes(bytes); }
    void WriteALLBytes(const std::vector<uint8_t>& bytes) { Bytes.insert(Bytes.end(), bytes.begin(), bytes.end()); }
    void clear() {
        Bytes.clear();
        Postion = 0;
    }
    int Length() const { return static_cast<int>(Bytes.size()); }
    std::vector<uint8_t> Buffer() const { return Bytes; }

    void WriteInt(int32_t v);
    void WriteShort(int32_t v);
    void WriteInt8(int32_t v);
    void WriteByte(uint8_t v) { Bytes.push_back(v); }
    void WriteBoolean(bool v) { Bytes.push_back(v ? 1 : 0); }
    void WriteDouble(double v);
    // Throws std::length_error for a text over 65535 bytes.
    void WriteString(const std::string& v);

    bool ReadBoolean() { return ReadByte() != 0; }
    uint8_t ReadByte();
    std::vector<uint8_t> ReadBytes(int n);
    uint32_t ReadUInt();
    uint16_t ReadUShort();
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt()); }
    int16_t ReadInt16() { return static_cast<int16_t>(ReadUShort()); }
    int32_t ReadInt8() { return ReadByte(); }
    double ReadDouble();
    std::string ReadUTFBytes(int n);

private:
    void Need(int n) const;
};
