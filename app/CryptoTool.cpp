/*
 * Encrypts and decrypts byte strings with OpenSSL. The constructor derives key and IV once;
 * Encrypt and Decrypt both go through Run, which holds the lock, creates the context for its
 * direction on first use and reuses it afterwards.
 */
#include "app/CryptoTool.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

// Owns one OpenSSL context. The allocation can give null, which Run checks before use and
// EVP_CIPHER_CTX_free accepts.
struct CryptoTool::Ctx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~Ctx() { EVP_CIPHER_CTX_free(ctx); }
};

CryptoTool::CryptoTool(const std::string& password, const std::string& saltText) : pw(password), salt(saltText) {
    if (salt.size() != c_saltLength) throw std::invalid_argument("Invalid salt length. Must be 20");
    unsigned char out[48];
    if (PKCS5_PBKDF2_HMAC_SHA1(pw.data(), static_cast<int>(pw.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                               static_cast<int>(salt.size()), c_iterations, sizeof out, out) != 1)
        throw std::runtime_error("CryptoTool: key derivation failed");
    std::copy(out, out + 32, m_key);
    std::copy(out + 32, out + 48, m_iv);
    // A plain memset on a buffer about to go out of scope may be optimised away; this call is not.
    OPENSSL_cleanse(out, sizeof out);
}

CryptoTool::~CryptoTool() {
    OPENSSL_cleanse(m_key, sizeof m_key);
    OPENSSL_cleanse(m_iv, sizeof m_iv);
}

std::string CryptoTool::Encrypt(std::string_view plain) { return Run(true, plain); }
std::string CryptoTool::Decrypt(std::string_view cipher) { return Run(false, cipher); }

std::string CryptoTool::Run(bool encrypt, std::string_view input) {
    std::lock_guard lock(cryptLock);
    std::unique_ptr<Ctx>& cached = encrypt ? currentEncryptor : currentDecryptor;
    if (!cached) cached = std::make_unique<Ctx>();
    if (!cached->ctx) throw std::runtime_error("CryptoTool: no cipher context");
    EVP_CIPHER_CTX* ctx = cached->ctx;
    // Setting key and IV again restarts the CBC chain, so nothing carries over from an earlier
    // call, even a failed one.
    if (EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, m_key, m_iv, encrypt ? 1 : 0) != 1)
        throw std::runtime_error("CryptoTool: cipher set-up failed");
    // Padding adds 1 to 16 bytes, so one extra block is enough. For 20 plain bytes Update writes
    // 16 and Final 16 more, and the 36-byte buffer is cut to 32.
    std::string out(input.size() + 16, '\0');
    int written = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx, o, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx, o + written, &tail) != 1)
        throw std::runtime_error(encrypt ? "CryptoTool: encryption failed"
                                         : "CryptoTool: decryption failed (wrong key or damaged data)");
    out.resize(static_cast<size_t>(written + tail));
    return out;
}
