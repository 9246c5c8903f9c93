/*
 * Agrees on a shared secret with the account server by a Diffie-Hellman exchange, proves
 * possession of it, and encrypts text with it. The constructor makes the key pair, ClientPublic
 * gives the half to send, and Exchange takes the server's reply, derives Secret and then fills
 * ClientChallenge with the answer. The DES functions do not read Secret themselves; the caller
 * passes the bytes in. Failures are reported in different ways, by exception, by false or by an
 * empty string, so check each method before relying on one.
 */
#include "game/AsymmetricCryptographic.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>

#include <memory>
#include <stdexcept>

#include "app/Base64.h"
#include "engine/Log.h"
#include "game/DHExchange.h"
#include "game/HttpMsg.h"

using DHExchanger::DHExchange;

namespace {

// DES lives in OpenSSL's legacy provider; it is loaded into a context of our
// own so that the process-wide default context stays as it is.
struct DesCipher {
    OSSL_LIB_CTX* context = nullptr;
    OSSL_PROVIDER* legacy = nullptr;
    OSSL_PROVIDER* standard = nullptr;
    EVP_CIPHER* cipher = nullptr;
    // The providers must be loaded before the fetch, which searches only this context. The default
    // provider is named too, because loading any provider explicitly turns off its automatic
    // loading. A failure is not reported here: cipher stays null and desCbc tests it.
    DesCipher() {
        context = OSSL_LIB_CTX_new();
        // To the OpenSSL calls below a null context means the process-wide one, which must not be
        // touched.
        if (!context) return;
        legacy = OSSL_PROVIDER_load(context, "legacy");
        standard = OSSL_PROVIDER_load(context, "default");
        cipher = EVP_CIPHER_fetch(context, "DES-CBC", nullptr);
    }
    // Released in reverse order of dependence: the cipher, then the providers, then the context
    // they live in.
    ~DesCipher() {
        EVP_CIPHER_free(cipher);
        // A loaded provider holds a reference of its own: freeing the
        // context alone leaks it.
        if (standard) OSSL_PROVIDER_unload(standard);
        if (legacy) OSSL_PROVIDER_unload(legacy);
        OSSL_LIB_CTX_free(context);
    }
};

// Built on first use and kept until the program ends. A failed set-up is kept as well, so every
// later call throws again without retrying.
const EVP_CIPHER* desCbc() {
    static DesCipher s_des;
    if (!s_des.cipher) throw std::runtime_error("DES-CBC is not available (OpenSSL legacy provider missing)");
    return s_des.cipher;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// DES-CBC with PKCS#7 padding; throws std::runtime_error naming the step.
std::vector<std::uint8_t> desRun(bool encrypt, std::span<const std::uint8_t> in, std::span<const std::uint8_t> secret) {
    // Bytes 0 to 7 are the key and bytes 8 to 15 the initialisation vector; anything beyond 16 is
    // ignored.
    if (secret.size() < 16) throw std::runtime_error("DES needs a 16-byte secret");
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex2(ctx.get(), desCbc(), secret.data(), secret.data() + 8, encrypt ? 1 : 0, nullptr) != 1)
        throw std::runtime_error("DES set-up failed");
    // Padding adds 1 to 8 bytes, so one extra block is always enough: 5 bytes become 8, and 8
    // bytes become 16.
    std::vector<std::uint8_t> out(in.size() + 8);
    int n = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &n, in.data(), static_cast<int>(in.size())) != 1)
        throw std::runtime_error("DES failed");
    // Writes the block held back by the update. When decrypting, this is where the padding is
    // checked, so a wrong secret usually shows up here.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail) != 1)
        throw std::runtime_error(encrypt ? "DES failed" : "DES padding is wrong");
    // Cuts the buffer to what was written: for 5 bytes encrypted, n is 0 and tail is 8, out of 13
    // reserved.
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

}  // namespace

AsymmetricCryptographic::AsymmetricCryptographic()
    : mClientPrivate(DHExchange::DH_KEY_LENGTH), mClientPublic(DHExchange::DH_KEY_LENGTH),
      mServerPublic(DHExchange::DH_KEY_LENGTH) {
    GenerateKeyPair();
}

void AsymmetricCryptographic::GenerateKeyPair() { DHExchange::generate_key_pair(mClientPublic, mClientPrivate); }

std::string AsymmetricCryptographic::ClientPublic() const { return Base64::Encode(mClientPublic); }

// Returns false when the server's key is refused, but throws when it is not Base64.
// ClientChallenge is renewed only on success; after a failure it still holds its earlier value.
bool AsymmetricCryptographic::Exchange(const HttpMsg& msgResponse) {
    ComputeSecret(msgResponse);
    if (!Secret) return false;
    EncryptChallenge();
    return true;
}

void AsymmetricCryptographic::ComputeSecret(const HttpMsg& msgResponse) {
    // Cleared first, so that a failed exchange cannot leave the secret of an earlier one in use.
    Secret.reset();
    Challenge = msgResponse.challenge;
    auto key = Base64::Decode(msgResponse.key);
    if (!key) {
        const std::runtime_error error("the account server's public key is not Base64");
        engine::Debug::LogError(error.what());
        throw error;
    }
    mServerPublic = std::move(*key);
    Secret = DHExchange::generate_key_secret(mClientPrivate, mServerPublic);
    if (!Secret) engine::Debug::LogError("the account server's public key is refused (wrong length or unsafe value)");
}

void AsymmetricCryptographic::EncryptChallenge() {
    if (!Secret) throw std::runtime_error("no shared secret to answer the challenge with");
    std::uint8_t message[8];
    const auto c = static_cast<std::uint64_t>(Challenge);
    // Least significant byte first, whatever the machine's byte order: a challenge of 258 gives 02
    // 01 and six zero bytes. The unsigned copy makes negative values plain bit patterns, so -1
    // gives eight FF bytes.
    for (int i = 0; i < 8; ++i) message[i] = static_cast<std::uint8_t>(c >> (8 * i));
    std::uint8_t mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    if (!HMAC(EVP_sha256(), Secret->data(), static_cast<int>(Secret->size()), message, sizeof message, mac, &macLength))
        throw std::runtime_error("HMAC-SHA256 failed");
    static constexpr char c_hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(macLength * 3);
    // Writes upper-case hex pairs joined by dashes, such as 0A-FF. The 32 bytes of a SHA-256 code
    // give 95 characters.
    for (unsigned int i = 0; i < macLength; ++i) {
        if (i) text += '-';
        text += c_hex[mac[i] >> 4];
        text += c_hex[mac[i] & 0xF];
    }
    ClientChallenge = std::move(text);
}

// Throws on failure, unlike DESDecrypt. An empty text still yields one full block of padding, so
// the result is not empty.
std::string AsymmetricCryptographic::DESEncrypt(const std::string& encryptString, std::span<const std::uint8_t> secret) {
    auto in = std::span(reinterpret_cast<const std::uint8_t*>(encryptString.data()), encryptString.size());
    return Base64::Encode(desRun(true, in, secret));
}

// An empty result means either a failure, which is logged, or a text that was empty when
// encrypted.
std::string AsymmetricCryptographic::DESDecrypt(const std::string& decryptString, std::span<const std::uint8_t> secret) {
    auto bytes = Base64::Decode(decryptString);
    if (!bytes) {
        engine::Debug::LogError("DESDecrypt: the text is not Base64");
        return {};
    }
    try {
        auto plain = desRun(false, *bytes, secret);
        return std::string(plain.begin(), plain.end());
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("DESDecrypt: ") + e.what());
        return {};
    }
}

std::string AsymmetricCryptographic::ConvertToBase64(const std::string& data) {
    return Base64::Encode(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

// Encodes the decimal digits, not the eight bytes of the number: 12 becomes "12" and then "MTI=".
std::string AsymmetricCryptographic::ConvertToBase64(std::int64_t data) { return ConvertToBase64(std::to_string(data)); }

// Throws on malformed input, where DESDecrypt returns an empty string. The decoded bytes are
// returned as they are, with no check that they form valid UTF-8.
std::string AsymmetricCryptographic::CovertToUTF8FromBase64(const std::string& base64) {
    auto bytes = Base64::Decode(base64);
    if (!bytes) throw std::runtime_error("the text is not Base64");
    return std::string(bytes->begin(), bytes->end());
}
