/*
 * Wraps OpenSSL's MD5 context and turns digests into text or a 32-bit number. The Of functions run
 * a Hasher over one block; files feed Update repeatedly before a single Final.
 */
#include "app/MD5Digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace md5digest {

Hasher::Hasher() : m_ctx(EVP_MD_CTX_new()) {
    if (!m_ctx || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_ctx), EVP_md5(), nullptr) != 1) {
        // The destructor does not run when a constructor throws, so the context is freed here;
        // freeing null is allowed.
        EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_ctx));
        throw std::runtime_error("MD5 is not available");
    }
}

Hasher::~Hasher() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_ctx)); }

void Hasher::Update(const void* data, size_t size) {
    if (EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_ctx), data, size) != 1)
        throw std::runtime_error("MD5 update failed");
}

Digest Hasher::Final() {
    Digest d{};
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_ctx), d.data(), &len) != 1 || len != d.size())
        throw std::runtime_error("MD5 final failed");
    return d;
}

Digest Of(std::span<const std::uint8_t> bytes) {
    Hasher h;
    h.Update(bytes.data(), bytes.size());
    return h.Final();
}

Digest Of(std::string_view bytes) {
    Hasher h;
    h.Update(bytes.data(), bytes.size());
    return h.Final();
}

std::string UnpaddedHex(const Digest& d) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (std::uint8_t b : d) {
        // Dropping the zero makes the text ambiguous: bytes 01 23 and 12 03 both give "123".
        if (b >= 0x10) out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

std::string PaddedUpperHex(const Digest& d) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(32);
    for (std::uint8_t b : d) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

std::int32_t FoldHash(const Digest& d) {
    std::uint32_t h = 0;
    for (int i = 0; i < 4; ++i) {
        // Bytes 1, 2, 3 give 1+2+3+1 = 7 for i = 0. A sum can exceed 255 and carry into the next
        // byte; unsigned arithmetic makes the wrapping defined. The last round reads d[5].
        std::uint32_t sum = std::uint32_t(d[i]) + d[i + 1] + d[i + 2] + d[i];
        h += sum << (8 * i);
    }
    return static_cast<std::int32_t>(h);
}

}  // namespace md5digest
