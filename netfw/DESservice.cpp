/*
 * Turns text into hexadecimal DES-CBC ciphertext and back. Both directions pass through Run, which
 * takes the shared cipher from Des and reports failure as false; Encode and Decode turn that into
 * their fixed failure texts, so callers test the result instead of catching an exception.
 */
#include "netfw/DESservice.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <vector>

namespace {

// The private context with the legacy and default providers and the fetched
// cipher; released in reverse order at exit.
struct DesContext {
    OSSL_LIB_CTX* ctx = nullptr;
    OSSL_PROVIDER* legacy = nullptr;
    OSSL_PROVIDER* base = nullptr;
    EVP_CIPHER* cipher = nullptr;
    DesContext() {
        // A separate context keeps the legacy provider out of the default context used by other
        // OpenSSL calls in the process.
        ctx = OSSL_LIB_CTX_new();
        if (!ctx) return;
        legacy = OSSL_PROVIDER_load(ctx, "legacy");
        base = OSSL_PROVIDER_load(ctx, "default");
        if (legacy) cipher = EVP_CIPHER_fetch(ctx, "DES-CBC", nullptr);
    }
    ~DesContext() {
        // The cipher goes before the providers and the context it was fetched from. The free calls
        // for cipher and context accept null, so a half-built object can be destroyed too.
        EVP_CIPHER_free(cipher);
        if (base) OSSL_PROVIDER_unload(base);
        if (legacy) OSSL_PROVIDER_unload(legacy);
        OSSL_LIB_CTX_free(ctx);
    }
};

const EVP_CIPHER* Des() {
    // Built once, on the first call, even when several threads arrive together. A failed load is
    // kept as a null cipher and not tried again.
    static DesContext s_context;
    return s_context.cipher;
}

bool Run(bool encrypt, const std::string& key, const unsigned char* in, size_t n, std::vector<unsigned char>& out) {
    // The cipher reads eight bytes from this pointer, for the key and again for the IV; bytes
    // after the eighth have no effect.
    if (key.size() < 8) return false;
    const EVP_CIPHER* cipher = Des();
    if (!cipher) return false;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> c(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!c) return false;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_CipherInit_ex2(c.get(), cipher, k, k, encrypt ? 1 : 0, nullptr) != 1) return false;
    // Padding adds one to eight bytes, so the spare 16 are enough: an 8-byte text becomes 16
    // bytes, or 32 hexadecimal digits.
    out.resize(n + 16);
    int len1 = 0, len2 = 0;
    if (EVP_CipherUpdate(c.get(), out.data(), &len1, in, static_cast<int>(n)) != 1) return false;
    // Writes behind what the update produced. When decrypting it also checks the padding, and
    // fails for input that is not a whole number of 8-byte blocks.
    if (EVP_CipherFinal_ex(c.get(), out.data() + len1, &len2) != 1) return false;
    out.resize(static_cast<size_t>(len1 + len2));
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string DESservice::Encode(const std::string& str, const std::string& key) {
    std::vector<unsigned char> out;
    if (!Run(true, key, reinterpret_cast<const unsigned char*>(str.data()), str.size(), out)) return "xxxx";
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(out.size() * 2);
    for (unsigned char b : out) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

std::string DESservice::Decode(const std::string& str, const std::string& key) {
    std::vector<unsigned char> in;
    in.reserve(str.size() / 2);
    for (size_t i = 0; i + 1 < str.size(); i += 2) {
        int hi = HexDigit(str[i]), lo = HexDigit(str[i + 1]);
        if (hi < 0 || lo < 0) return std::string();
        in.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    std::vector<unsigned char> out;
    if (!Run(false, key, in.data(), in.size(), out)) return std::string();
    return std::string(out.begin(), out.end());
}
