#pragma once
// Body compressors of the data plugin. Stateless: any thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace SimpleNetCore {

class MsgCompressBase {
public:
    virtual ~MsgCompressBase() = default;
    virtual uint8_t CompressType() const = 0;
    virtual std::string CompressTypeName() const = 0;
    virtual void Init() {}
    virtual std::vector<uint8_t> Compress(std::span<const uint8_t> bytes) = 0;
    virtual std::vector<uint8_t> Decompress(std::span<const uint8_t> bytes) = 0;
    virtual void Release() {}
};

// gzip (RFC 1952) at the default level. Decompress stops with an error past
// MaxInflatedSize bytes of output.
class MsgCompressGzip : public MsgCompressBase {
public:
    static constexpr size_t MaxInflatedSize = 16u * 1024u * 1024u;

    uint8_t CompressType() const override { return 0; }
    std::string CompressTypeName() const override { return "gzip"; }
    std::vector<uint8_t> Compress(std::span<const uint8_t> bytes) override;
    std::vector<uint8_t> Decompress(std::span<const uint8_t> bytes) override;
};

}  // namespace SimpleNetCore
