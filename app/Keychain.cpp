/*
 * Stores text values by key, each encrypted in a file of its own under the application's
 * persistent data path. GetValue, SetValue and DeleteValue take the file from GetPath, and the
 * first two share one CryptoTool that Crypto builds on first use. Its password and salt are random
 * texts kept in engine::ProtectedStore. Errors inside these three are logged and not passed on.
 */
#include "app/Keychain.h"

#include <openssl/rand.h>

#include <filesystem>
#include <stdexcept>

#include "app/PathTool.h"
#include "engine/Application.h"
#include "engine/FileIO.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/ProtectedStore.h"

namespace {

// `count` characters drawn from letters and digits with a cryptographic generator.
std::string RandomText(size_t count) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    while (out.size() < count) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1) throw std::runtime_error("Keychain: no random bytes");
        // Without the skip, 248 to 255 would map to A to H a fifth time and favour those letters.
        if (byte >= 248) continue;  // 248 = 4 * 62: keeps the draw uniform
        out += kAlphabet[byte % 62];
    }
    return out;
}

// A stored text of another length is replaced, so changing a length here changes what existing
// files have to be decrypted with. Saving comes before the return, so nothing is encrypted with a
// text that failed to store.
std::string Setting(const char* key, size_t length) {
    std::string value = engine::ProtectedStore::GetString(key);
    if (value.size() == length) return value;
    value = RandomText(length);
    engine::ProtectedStore::Set(key, value);
    if (!engine::ProtectedStore::Save()) throw std::runtime_error(std::string("Keychain: cannot store ") + key);
    return value;
}

}  // namespace

CryptoTool& Keychain::Crypto() {
    if (!mCryptoInstance)
        mCryptoInstance = std::make_unique<CryptoTool>(Setting(c_passwordKey, 32), Setting(c_saltKey, CryptoTool::c_saltLength));
    return *mCryptoInstance;
}

std::string Keychain::GetPath(const std::string& key) {
    const std::string name = "keychain-" + key + ".dat";
    // The second test also refuses a subfolder, as in the key "a/b".
    if (!PathTool::IsSafeRelativePath(name) || name.find('/') != std::string::npos)
        throw std::invalid_argument("Keychain: key ->" + key + "<- is not a plain file name");
    return engine::Application::persistentDataPath() + "/" + name;
}

std::string Keychain::GetValue(const std::string& key) {
    std::string value;
    // A failure is logged as an exception and goes no further.
    engine::GuardedCall([&] {
        const std::string path = GetPath(key);
        // A missing file gives empty text without a log entry, and returns before Crypto could
        // create the stored settings.
        if (!std::filesystem::exists(path)) return;
        auto bytes = engine::ReadWholeFile(path);
        if (!bytes) throw std::runtime_error("Keychain: cannot read " + path);
        value = Crypto().Decrypt(*bytes);
    }, engine::c_logAsException);
    return value;
}

void Keychain::SetValue(const std::string& key, const std::string& value) {
    engine::GuardedCall([&] {
        const std::string path = GetPath(key);
        // Encryption finishes before the write starts, so if it throws the old file stays.
        if (!engine::WriteFileAtomic(path, Crypto().Encrypt(value)))
            throw std::runtime_error("Keychain: cannot write " + path);
    }, engine::c_logAsException);
}

void Keychain::DeleteValue(const std::string& key) {
    engine::GuardedCall([&] {
        const std::string path = GetPath(key);
        std::error_code ec;
        // Deleting a key that has no file counts as done.
        if (std::filesystem::exists(path) && !std::filesystem::remove(path, ec))
            throw std::runtime_error("Keychain: cannot delete " + path + ": " + ec.message());
    }, engine::c_logAsException);
}
