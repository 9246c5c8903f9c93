/*
 * Turns XML key text into OpenSSL keys and encrypts, decrypts or verifies with them. Each keyed
 * call takes the same path: Tag cuts out an element, Number decodes it, KeyFromXml assembles the
 * numbers into an EVP_PKEY, and a context made for that key does the work. Nothing is cached, so
 * the key is parsed anew on each call and calls share no state. Failures begin as exceptions:
 * encryption logs them and returns, verification does so once the signature is decoded, and
 * decryption lets them reach the caller.
 */
#include "netfw/RSAService.h"

#include "engine/ScopeGuard.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <memory>
#include <stdexcept>

#include "app/Base64.h"
#include "engine/Log.h"

namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using PCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

// Finds the element by plain text search, without an XML parser, so a tag with attributes is not
// matched. The opening bracket is part of the search, which keeps "<P>" from matching inside
// "<DP>". A missing opening or closing tag gives the empty text, which Number turns into an error.
std::string Tag(const std::string& xml, const std::string& name) {
    auto open = xml.find("<" + name + ">");
    if (open == std::string::npos) return {};
    // Steps over the name and its two brackets: for "D" that is 3 characters, the length of "<D>".
    open += name.size() + 2;
    auto close = xml.find("</" + name + ">", open);
    if (close == std::string::npos) return {};
    std::string v = xml.substr(open, close - open);
    std::string out;
    // Keys may be wrapped or indented, so white space is dropped before the Base64 is decoded.
    for (char c : v)
        if (!isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}

// The caller owns the returned BIGNUM and must free it.
BIGNUM* Number(const std::string& xml, const std::string& name) {
    auto bytes = Base64::Decode(Tag(xml, name));
    if (!bytes || bytes->empty()) throw std::runtime_error("RSA key lacks " + name);
    return BN_bin2bn(bytes->data(), static_cast<int>(bytes->size()), nullptr);
}

PKey KeyFromXml(const std::string& xml, bool isPrivate) {
    const char* pub[] = {"Modulus", "Exponent"};
    const char* priv[] = {"D", "P", "Q", "DP", "DQ", "InverseQ"};
    // Runs parallel to pub followed by priv, since nums[i] is pushed under names[i]. Reordering
    // one list without the others would load a number under the wrong parameter. A public key uses
    // just the first two entries.
    const char* names[] = {OSSL_PKEY_PARAM_RSA_N, OSSL_PKEY_PARAM_RSA_E, OSSL_PKEY_PARAM_RSA_D,
                           OSSL_PKEY_PARAM_RSA_FACTOR1, OSSL_PKEY_PARAM_RSA_FACTOR2, OSSL_PKEY_PARAM_RSA_EXPONENT1,
                           OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1};
    std::vector<BIGNUM*> nums;
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM* params = nullptr;
    EVP_PKEY* key = nullptr;
    // The numbers and the builder go whether the key is made or not.
    engine::ScopeGuard release([&] {
        OSSL_PARAM_free(params);
        OSSL_PARAM_BLD_free(bld);
        for (auto* b : nums) BN_free(b);
    });
    // Number may throw halfway through; the guard above already holds nums by reference and frees
    // those read so far.
    for (auto* n : pub) nums.push_back(Number(xml, n));
    if (isPrivate)
        for (auto* n : priv) nums.push_back(Number(xml, n));
    // The builder keeps pointers to these numbers, so they must stay alive until
    // OSSL_PARAM_BLD_to_param has run.
    for (size_t i = 0; i < nums.size(); ++i) OSSL_PARAM_BLD_push_BN(bld, names[i], nums[i]);
    params = OSSL_PARAM_BLD_to_param(bld);
    PCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &key, isPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params) != 1)
        throw std::runtime_error("Bad RSA key");
    return PKey(key, EVP_PKEY_free);
}

}  // namespace

// PKCS#1 v1.5 padding takes 11 bytes, so a 2048-bit key (256 bytes) accepts at most 245 bytes of
// text; longer input fails and is not split into blocks. The padding is random, so equal texts
// encrypt differently each time.
std::string RSAService::encriptByPublicKey(const std::string& originalString, const std::string& publicKey) {
    try {
        PKey key = KeyFromXml(publicKey, false);
        PCtx ctx(EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
        if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
            throw std::runtime_error("RSA encrypt set-up failed");
        size_t outLen = 0;
        const auto* in = reinterpret_cast<const unsigned char*>(originalString.data());
        // With a null output this call just reports the buffer size needed; the second call
        // encrypts and sets outLen to the bytes written.
        if (EVP_PKEY_encrypt(ctx.get(), nullptr, &outLen, in, originalString.size()) != 1)
            throw std::runtime_error("RSA encrypt failed");
        std::vector<uint8_t> out(outLen);
        if (EVP_PKEY_encrypt(ctx.get(), out.data(), &outLen, in, originalString.size()) != 1)
            throw std::runtime_error("RSA encrypt failed");
        out.resize(outLen);
        return Base64::Encode(out);
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
        return std::string();
    }
}

std::string RSAService::decriptByPrivateKey(const std::string& encriptedString, const std::string& privateKey) {
    auto data = Base64::Decode(encriptedString);
    if (!data) throw std::runtime_error("The input is not a valid Base-64 string.");
    PKey key = KeyFromXml(privateKey, true);
    PCtx ctx(EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        throw std::runtime_error("RSA decrypt set-up failed");
    // The first call gives an upper bound, the second the true length. With a 256-byte key and a
    // 5-byte text, out keeps its full size and the return takes the first 5 bytes.
    size_t outLen = 0;
    if (EVP_PKEY_decrypt(ctx.get(), nullptr, &outLen, data->data(), data->size()) != 1)
        throw std::runtime_error("RSA decrypt failed");
    std::vector<uint8_t> out(outLen);
    if (EVP_PKEY_decrypt(ctx.get(), out.data(), &outLen, data->data(), data->size()) != 1)
        throw std::runtime_error("RSA decrypt failed");
    return std::string(out.begin(), out.begin() + static_cast<long>(outLen));
}

std::string RSAService::byteToHexStr(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (auto b : bytes) {
        // High half first, and two digits for every byte, so 0x0A gives "0A" and the text is twice
        // as long as the input.
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

bool RSAService::VerifySignedHash(const std::string& str_DataToVerify, const std::string& str_SignedData,
                                  const std::string& str_Public_Key) {
    // Decoded outside the try block, so that this failure is thrown while those below become
    // false.
    auto sig = Base64::Decode(str_SignedData);
    if (!sig) throw std::runtime_error("The input is not a valid Base-64 string.");
    try {
        PKey key = KeyFromXml(str_Public_Key, false);
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // Set by EVP_DigestVerifyInit and owned by md, so it must not be freed here.
        EVP_PKEY_CTX* pctx = nullptr;
        if (!md || EVP_DigestVerifyInit(md.get(), &pctx, EVP_md5(), nullptr, key.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1)
            throw std::runtime_error("RSA verify set-up failed");
        // Hashes the data itself, so callers pass the raw text and not a digest. Just 1 means a
        // match; a mismatch (0) and an error (negative) both give false, without a log entry.
        return EVP_DigestVerify(md.get(), sig->data(), sig->size(),
                                reinterpret_cast<const unsigned char*>(str_DataToVerify.data()),
                                str_DataToVerify.size()) == 1;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("RSAService VerifySignedHash: ") + e.what());
        return false;
    }
}
