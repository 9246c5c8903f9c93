#pragma once
// The MD5 digest (OpenSSL EVP) and its text forms, shared by MD5Utils and
// MD5Tool. Any thread.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace md5digest {

using Digest = std::array<std::uint8_t, 16>;

Digest Of(std::span<const std::uint8_t> bytes);
Digest Of(std::string_view bytes);

// Incremental form for files.
class Hasher {
public:
    Hasher();
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;
    void Update(const void* data, size_t size);
    Digest Final();

private:
    void* m_ctx;  // EVP_MD_CTX
};

// Each byte as lowercase hex without a leading zero ("0", "a", "ff").
std::string UnpaddedHex(const Digest& d);
// Each byte as two uppercase hex digits.
std::string PaddedUpperHex(const Digest& d);
// h += (d[i] + d[i+1] + d[i+2] + d[i]) << 8i for i = 0..3, wrapping.
std::int32_t FoldHash(const Digest& d);

}  // namespace md5digest
