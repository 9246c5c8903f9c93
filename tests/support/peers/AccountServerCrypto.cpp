/*
 * Wraps OpenSSL for both halves of the login handshake. GenerateKeyPair and ComputeSecret do their
 * modular powers through ModExp and yield a 16-byte secret, which then serves as HMAC key in
 * ChallengeAnswer and as key plus IV in DesRun. Failures inside the library are thrown as
 * runtime_error, whereas client text that cannot be decoded or decrypted comes back as nullopt, so
 * callers can tell a server fault from bad input. The prime and the DES cipher are built on first
 * use and then shared by all calls.
 */
#include "support/peers/AccountServerCrypto.h"

#include <memory>
#include <mutex>
#include <stdexcept>

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

namespace peers::account_crypto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kPbkdf2Rounds = 10000;

// Wipes the number before releasing it, since a Bn may hold a private exponent or a shared secret.
struct BnFree {
    void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
struct CtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

Bn NewBn() {
    Bn b(BN_new());
    if (!b) throw std::runtime_error("BN_new failed");
    return b;
}

Bn FromKey(const Key& key) {
    Bn b(BN_lebin2bn(key.data(), static_cast<int>(key.size()), nullptr));
    if (!b) throw std::runtime_error("BN_lebin2bn failed");
    return b;
}

Key ToKey(const BIGNUM* b) {
    Key out{};
    // Padding keeps the result at 16 bytes even for a small number: 5 becomes 05 followed by
    // fifteen zero bytes. Results of ModExp are below P and therefore fit.
    if (BN_bn2lebinpad(b, out.data(), static_cast<int>(out.size())) != static_cast<int>(out.size()))
        throw std::runtime_error("BN_bn2lebinpad failed");
    return out;
}

// P = 2^128 - 159.
const BIGNUM* Prime() {
    // The last byte 0x61 is 97, which is 256 - 159. If this initializer throws, the static stays
    // unset and the next call tries again.
    static const Bn p = [] {
        BIGNUM* raw = nullptr;
        if (!BN_hex2bn(&raw, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF61")) throw std::runtime_error("BN_hex2bn failed");
        return Bn(raw);
    }();
    return p.get();
}

Key ModExp(const BIGNUM* base, const BIGNUM* exponent) {
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    Bn r = NewBn();
    if (!ctx || !BN_mod_exp(r.get(), base, exponent, Prime(), ctx.get()))
        throw std::runtime_error("BN_mod_exp failed");
    return ToKey(r.get());
}

void RandomBytes(std::uint8_t* out, std::size_t n) {
    if (RAND_bytes(out, static_cast<int>(n)) != 1) throw std::runtime_error("RAND_bytes failed");
}

// DES lives in the legacy provider. A private library context keeps that
// provider out of the process-wide default one the client uses.
const EVP_CIPHER* DesCbc() {
    struct Legacy {
        OSSL_LIB_CTX* ctx = nullptr;
        EVP_CIPHER* cipher = nullptr;
        Legacy() {
            ctx = OSSL_LIB_CTX_new();
            // Loading a provider explicitly turns off OpenSSL's automatic fallback to the default
            // one, so both are named. If a step fails, cipher stays null and later calls throw as
            // well.
            if (ctx && OSSL_PROVIDER_load(ctx, "default") && OSSL_PROVIDER_load(ctx, "legacy"))
                cipher = EVP_CIPHER_fetch(ctx, "DES-CBC", nullptr);
        }
    };
    static const Legacy legacy;
    if (!legacy.cipher) throw std::runtime_error("DES-CBC is not available (OpenSSL legacy provider)");
    return legacy.cipher;
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::optional<Bytes> DesRun(const std::uint8_t* in, std::size_t size, const Key& secret, bool encrypt) {
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw std::runtime_error("EVP_CIPHER_CTX_new failed");
    if (EVP_CipherInit_ex2(ctx.get(), DesCbc(), secret.data(), secret.data() + 8, encrypt ? 1 : 0, nullptr) != 1)
        throw std::runtime_error("DES-CBC init failed");
    // Encryption adds 1 to 8 bytes of padding, so 16 spare bytes are enough: 5 bytes give 8, and 8
    // bytes give 16. The resize below trims the buffer to what was written.
    Bytes out(size + 16);
    int n = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &n, in, static_cast<int>(size)) != 1) return std::nullopt;
    // When decrypting, wrong padding shows up here. That can come from client input, so it is a
    // nullopt and not an exception.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

}  // namespace

// ---- Base64

std::string Base64Encode(const std::uint8_t* data, std::size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    // Packs three bytes into 24 bits and cuts them into four 6-bit indexes; missing bytes count as
    // zero and their characters become "=". A single byte 0x4D gives v = 0x4D0000, indexes 19 and
    // 16, and so "TQ==".
    for (std::size_t i = 0; i < size; i += 3) {
        std::uint32_t v = static_cast<std::uint32_t>(data[i]) << 16;
        if (i + 1 < size) v |= static_cast<std::uint32_t>(data[i + 1]) << 8;
        if (i + 2 < size) v |= data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < size ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < size ? kAlphabet[v & 63] : '=';
    }
    return out;
}

std::string Base64Encode(std::string_view text) {
    return Base64Encode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string Base64Encode(const Key& key) { return Base64Encode(key.data(), key.size()); }

std::optional<Bytes> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    // The length is a multiple of 4 here, so non-empty text has at least four characters and
    // size() - 2 is a valid index.
    if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t v = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            // True just for the last pad positions of the final group. Any other "=" falls through
            // to the alphabet test and is refused, so "TQ==TQ==" fails in its first group.
            bool inPad = i + 4 == text.size() && j >= 4 - pad;
            int d;
            if (inPad) {
                if (c != '=') return std::nullopt;
                d = 0;
            } else if (c >= 'A' && c <= 'Z') {
                d = c - 'A';
            } else if (c >= 'a' && c <= 'z') {
                d = c - 'a' + 26;
            } else if (c >= '0' && c <= '9') {
                d = c - '0' + 52;
            } else if (c == '+') {
                d = 62;
            } else if (c == '/') {
                d = 63;
            } else {
                return std::nullopt;
            }
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    }
    // Padding was decoded as zero bits and produced pad extra bytes, which are dropped: "TQ=="
    // yields 4D 00 00 and keeps 4D. Empty text gives an empty result, not nullopt.
    out.resize(out.size() - pad);
    return out;
}

// ---- Diffie-Hellman

KeyPair GenerateKeyPair() {
    Key raw{};
    RandomBytes(raw.data(), raw.size());
    // x = 2 + (raw mod (P - 3)) lies in [2, P-2].
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    // range becomes P - 3, the count of allowed exponents. A raw value of 0 maps to 2, P - 4 maps
    // to P - 2, and P - 3 wraps round to 2 again.
    Bn x = FromKey(raw), range = NewBn(), two = NewBn();
    if (!ctx || !BN_set_word(two.get(), 2) || !BN_sub(range.get(), Prime(), two.get()) ||
        !BN_sub_word(range.get(), 1) || !BN_nnmod(x.get(), x.get(), range.get(), ctx.get()) ||
        !BN_add_word(x.get(), 2))
        throw std::runtime_error("private key arithmetic failed");
    KeyPair pair;
    pair.privateKey = ToKey(x.get());
    Bn g = NewBn();
    if (!BN_set_word(g.get(), 5)) throw std::runtime_error("BN_set_word failed");
    pair.publicKey = ModExp(g.get(), x.get());
    // The raw bytes determine the private key, so they are wiped too. Wiping pair.privateKey is
    // left to the caller, as KeyExchange does.
    OPENSSL_cleanse(raw.data(), raw.size());
    return pair;
}

bool IsValidPublicKey(const Key& peerPublic) {
    Bn y = FromKey(peerPublic), top = NewBn();
    if (!BN_copy(top.get(), Prime()) || !BN_sub_word(top.get(), 1)) throw std::runtime_error("BN arithmetic failed");
    return BN_cmp(y.get(), BN_value_one()) > 0 && BN_cmp(y.get(), top.get()) < 0;
}

// The peer's key is the base and the own key the exponent. Both sides reach the same value because
// (G^a)^b equals (G^b)^a.
Key ComputeSecret(const Key& myPrivate, const Key& peerPublic) { return PowModP(peerPublic, myPrivate); }

Key PowModP(const Key& base, const Key& exponent) {
    Bn b = FromKey(base), e = FromKey(exponent);
    return ModExp(b.get(), e.get());
}

// ---- Challenge

std::string ChallengeAnswer(std::int64_t challenge, const Key& secret) {
    std::uint8_t message[8];
    auto u = static_cast<std::uint64_t>(challenge);
    // Shifting fixes the byte order whatever the host uses: challenge 258 (0x0102) becomes 02 01
    // and six zero bytes.
    for (int i = 0; i < 8; ++i) message[i] = static_cast<std::uint8_t>(u >> (8 * i));
    std::uint8_t mac[32];
    unsigned int macLen = 0;
    if (!HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), message, sizeof message, mac, &macLen) ||
        macLen != sizeof mac)
        throw std::runtime_error("HMAC-SHA256 failed");
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(95);
    for (unsigned i = 0; i < macLen; ++i) {
        if (i) out += '-';
        out += kHex[mac[i] >> 4];
        out += kHex[mac[i] & 15];
    }
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the sizes must be found
    // equal first.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// ---- DES

std::string DesEncrypt(std::string_view plain, const Key& secret) {
    auto out = DesRun(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(), secret, true);
    if (!out) throw std::runtime_error("DES-CBC encryption failed");
    return Base64Encode(out->data(), out->size());
}

std::optional<std::string> DesDecrypt(std::string_view base64, const Key& secret) {
    auto cipher = Base64Decode(base64);
    // DES works on 8-byte blocks and padding adds at least one byte, so a real ciphertext is never
    // empty. "TQ==" decodes to one byte and stops here.
    if (!cipher || cipher->empty() || cipher->size() % 8 != 0) return std::nullopt;
    auto plain = DesRun(cipher->data(), cipher->size(), secret, false);
    if (!plain) return std::nullopt;
    std::string text(plain->begin(), plain->end());
    OPENSSL_cleanse(plain->data(), plain->size());
    return text;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // i + n is the index of the last continuation byte, so a sequence cut off by the end of
        // the text is refused before it is read.
        if (i + n >= text.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms, values past the Unicode range and surrogates. C0 80 decodes to
        // 0, below the two-byte minimum 0x80, and fails; E2 82 AC decodes to 0x20AC and passes.
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// ---- Passwords and random values

PasswordHash HashPassword(std::string_view password) {
    PasswordHash h;
    RandomBytes(h.salt.data(), h.salt.size());
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), h.salt.data(),
                          static_cast<int>(h.salt.size()), kPbkdf2Rounds, EVP_sha256(),
                          static_cast<int>(h.hash.size()), h.hash.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return h;
}

// Repeats the derivation with the stored salt. Rounds, digest and output length must match
// HashPassword, or no stored password would be accepted.
bool CheckPassword(const PasswordHash& stored, std::string_view password) {
    std::array<std::uint8_t, 32> h{};
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), stored.salt.data(),
                          static_cast<int>(stored.salt.size()), kPbkdf2Rounds, EVP_sha256(),
                          static_cast<int>(h.size()), h.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return CRYPTO_memcmp(h.data(), stored.hash.data(), h.size()) == 0;
}

std::int64_t RandomChallenge() {
    for (;;) {
        std::uint8_t b[8];
        RandomBytes(b, sizeof b);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 8) | b[i];
        // Clearing the top bit keeps the number non-negative as int64. Zero is drawn again, so a
        // request that omits the challenge, which reads as 0, cannot match a session.
        v &= 0x7FFFFFFFFFFFFFFFull;
        if (v != 0) return static_cast<std::int64_t>(v);
    }
}

std::string RandomHex(std::size_t bytes) {
    std::vector<std::uint8_t> b(bytes);
    RandomBytes(b.data(), b.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (auto v : b) {
        out += kHex[v >> 4];
        out += kHex[v & 15];
    }
    return out;
}

}  // namespace peers::account_crypto
