// CryptoTool encryption and decryption of 1 MB, beside OpenSSL's EVP
// AES-256-CBC on the same bytes with the same key and IV.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>

#include "app/CryptoTool.h"

namespace {

// 20 bytes long, the length RawEvp passes to the key derivation as a literal; change both
// together.
const std::string kSalt = "0123456789abcdefghij";
const std::string& Block() {
    // Built on first use and then shared: 1 << 20 is 1,048,576 bytes.
    static const std::string block(1 << 20, 'x');
    return block;
}

void BM_CryptoToolEncrypt1MB(benchmark::State& state) {
    CryptoTool tool("password", kSalt);
    for (auto _ : state) benchmark::DoNotOptimize(tool.Encrypt(Block()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Block().size()));
}
BENCHMARK(BM_CryptoToolEncrypt1MB);

void BM_CryptoToolDecrypt1MB(benchmark::State& state) {
    CryptoTool tool("password", kSalt);
    const std::string cipher = tool.Encrypt(Block());
    for (auto _ : state) benchmark::DoNotOptimize(tool.Decrypt(cipher));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Block().size()));
}
BENCHMARK(BM_CryptoToolDecrypt1MB);

void RawEvp(benchmark::State& state, bool encrypt) {
    unsigned char kiv[48];
    // One derivation yields 48 bytes: the first 32 are the AES-256 key, the last 16 the IV, hence
    // kiv + 32 below.
    PKCS5_PBKDF2_HMAC_SHA1("password", 8, reinterpret_cast<const unsigned char*>(kSalt.data()), 20, 1000, 48, kiv);
    std::string input = Block();
    if (!encrypt) {
        CryptoTool tool("password", kSalt);
        input = tool.Encrypt(Block());
    }
    // Padding adds 1 to 16 bytes. The block is a multiple of 16, so encrypting it adds a full 16
    // and gives 1,048,592 bytes.
    std::string out(input.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int a = 0, b = 0;
        // Each pass is a new message, so the key and IV are set again; the context itself is
        // reused.
        EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kiv, kiv + 32, encrypt ? 1 : 0);
        auto* o = reinterpret_cast<unsigned char*>(out.data());
        EVP_CipherUpdate(ctx, o, &a, reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size()));
        EVP_CipherFinal_ex(ctx, o + a, &b);
        benchmark::DoNotOptimize(a + b);
    }
    EVP_CIPHER_CTX_free(ctx);
    // Counts plaintext bytes in both directions, as the CryptoTool runs do, so the rates compare.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Block().size()));
}

void BM_Floor_EvpEncrypt1MB(benchmark::State& state) { RawEvp(state, true); }
void BM_Floor_EvpDecrypt1MB(benchmark::State& state) { RawEvp(state, false); }
BENCHMARK(BM_Floor_EvpEncrypt1MB);
BENCHMARK(BM_Floor_EvpDecrypt1MB);

}  // namespace
