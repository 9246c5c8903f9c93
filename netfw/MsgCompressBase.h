#pragma once
// Compression of long message texts. The compressed text form is the
// compressor name's length in two digits, the name, then the Base64 of the
// compressed UTF-8 bytes ("04gzip..."). Any thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class MsgCompressBase {
public:
    static constexpr size_t compressLimit = 5120;  // UTF-8 bytes
    // Cap of a decompressed text.
    static constexpr size_t c_maxDecompressed = 16u << 20;

    virtual ~MsgCompressBase() = default;
    virtual std::string GetCompressType() = 0;
    virtual std::vector<uint8_t> CompressBytes(std::span<const uint8_t> bytes) = 0;
    virtual std::vector<uint8_t> DecompressBytes(std::span<const uint8_t> bytes) = 0;

    // Texts below compressLimit bytes come back unchanged.
    std::string CompressString(const std::string& msg);
    // Texts that do not start with a two-digit length (or are too short)
    // come back unchanged; a bad Base64 or compressed body throws.
    std::string DecompressString(const std::string& cMsg);
};

class MsgCompressGzip : public MsgCompressBase {
public:
    std::string GetCompressType() override { return "gzip"; }
    std::vector<uint8_t> CompressBytes(std::span<const uint8_t> bytes) override;
    std::vector<uint8_t> DecompressBytes(std::span<const uint8_t> bytes) override;
};
