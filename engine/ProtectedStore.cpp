// Store file: magic "MUSPROT1" (8 bytes), nonce (12), AES-256-GCM ciphertext
// of a JSON object of texts, tag (16); the magic is authenticated too. Each
// save draws a fresh nonce. Key file: 32 random bytes, mode 0600.
#include "engine/ProtectedStore.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/FileIO.h"
#include "engine/Log.h"

namespace engine {
namespace {

// Also fed to the cipher as associated data, so changing it makes existing store files unreadable.
constexpr std::string_view kMagic = "MUSPROT1";
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kKeySize = 32;
// 4 MiB, checked against the size on disk before the file is read into memory.
constexpr size_t kMaxFileSize = 4u << 20;

using Key = std::array<unsigned char, kKeySize>;

struct Store {
    bool loaded = false;
    std::string path;  // the store file the values came from
    std::map<std::string, std::string> values;
    bool dirty = false;
    bool haveKey = false;
    Key key{};

    void forgetKey() {
        // OPENSSL_cleanse is used because a plain memset of memory that is not read again may be
        // optimised away.
        OPENSSL_cleanse(key.data(), key.size());
        haveKey = false;
    }
};

Store& raw() {
    static Store s;
    return s;
}

// Releases the context on every early return; freeing a null context is allowed.
struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

std::optional<std::string> encrypt(const Key& key, const std::string& plain) {
    unsigned char nonce[kNonceSize];
    // GCM loses its protection if a nonce repeats under the same key, so a failed draw aborts the
    // encryption.
    if (RAND_bytes(nonce, sizeof nonce) != 1) return std::nullopt;
    CipherCtx c;
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1) return std::nullopt;
    int n = 0;
    // A null output pointer marks this input as associated data: authenticated but not encrypted.
    // It must come before the text.
    if (EVP_EncryptUpdate(c.ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(kMagic.data()),
                          static_cast<int>(kMagic.size())) != 1)
        return std::nullopt;
    std::string out(kMagic);
    out.append(reinterpret_cast<const char*>(nonce), kNonceSize);
    const size_t head = out.size();
    // Room for text and tag after the 20-byte head: 100 bytes of text make a file of 20 + 100 + 16
    // = 136 bytes.
    out.resize(head + plain.size() + kTagSize);
    auto* dst = reinterpret_cast<unsigned char*>(out.data() + head);
    if (EVP_EncryptUpdate(c.ctx, dst, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1)
        return std::nullopt;
    int tail = 0;
    // GCM adds no padding, so this writes no further bytes, but the tag can be fetched only after
    // it.
    if (EVP_EncryptFinal_ex(c.ctx, dst + n, &tail) != 1) return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, dst + plain.size()) != 1) return std::nullopt;
    return out;
}

// The plain text, or nothing when the file is not ours or fails to authenticate.
std::optional<std::string> decrypt(const Key& key, const std::string& file) {
    // At least 8 + 12 + 16 = 36 bytes, which keeps the bodySize subtraction from wrapping. Exactly
    // 36 means an empty text.
    if (file.size() < kMagic.size() + kNonceSize + kTagSize || file.compare(0, kMagic.size(), kMagic) != 0)
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(file.data() + kMagic.size());
    const auto* body = nonce + kNonceSize;
    const size_t bodySize = file.size() - kMagic.size() - kNonceSize - kTagSize;
    unsigned char tag[kTagSize];
    std::memcpy(tag, body + bodySize, kTagSize);
    CipherCtx c;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1) return std::nullopt;
    int n = 0;
    // Must feed the same associated data as encrypt, or the tag check fails.
    if (EVP_DecryptUpdate(c.ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(kMagic.data()),
                          static_cast<int>(kMagic.size())) != 1)
        return std::nullopt;
    std::string plain(bodySize, '\0');
    if (EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &n, body,
                          static_cast<int>(bodySize)) != 1)
        return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) != 1) return std::nullopt;
    int tail = 0;
    // The tag is checked here, so the bytes written so far are unverified until this succeeds. On
    // failure they are wiped and not returned.
    if (EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + n, &tail) != 1) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

// Reads the key file; nothing when it is missing. A file of the wrong size
// is moved aside (and reported) so that a new key can take its place.
bool readKey(Key& key) {
    const std::string path = ProtectedStore::KeyFilePath();
    auto text = ReadWholeFile(path);
    if (!text) return false;
    if (text->size() != kKeySize) {
        std::string aside = MoveFileAside(path);
        Debug::LogError("ProtectedStore: key file " + path + " is not valid; moved aside to " + aside);
        return false;
    }
    std::memcpy(key.data(), text->data(), kKeySize);
    // The key now lives in the caller's array; the file buffer copy is wiped.
    OPENSSL_cleanse(text->data(), text->size());
    return true;
}

// Makes a new random key file with mode 0600; when another writer made one
// first, that one is used.
bool createKey(Key& key) {
    const std::string path = ProtectedStore::KeyFilePath();
    std::error_code ec;
    // An error here is not examined, because a missing folder makes the open below fail and be
    // reported.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    Key fresh;
    if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) {
        Debug::LogError("ProtectedStore: no random bytes for a key");
        return false;
    }
    // The process id keeps two processes from sharing a temporary file. A leftover of the same
    // name is removed first, since O_EXCL refuses an existing file.
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        Debug::LogError("ProtectedStore: cannot create key file " + path + ": " + std::strerror(errno));
        return false;
    }
    // fchmod sets the mode exactly, whatever the umask. A short write counts as failure, and fsync
    // comes before the link so that the key's final name appears only on complete data.
    bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) &&
              ::fsync(fd) == 0;
    // close comes first in the expression so that it runs even after an earlier failure.
    ok = (::close(fd) == 0) && ok;
    // link() refuses to replace an existing key, unlike rename().
    if (ok && ::link(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        // Another writer won the race. Its key must be adopted, because a store encrypted with
        // ours could not be read with the key on disk.
        if (errno == EEXIST) {
            ::unlink(tmp.c_str());
            OPENSSL_cleanse(fresh.data(), fresh.size());
            return readKey(key);
        }
    }
    ::unlink(tmp.c_str());
    if (!ok) {
        Debug::LogError("ProtectedStore: cannot write key file " + path);
        OPENSSL_cleanse(fresh.data(), fresh.size());
        return false;
    }
    key = fresh;
    OPENSSL_cleanse(fresh.data(), fresh.size());
    return true;
}

void moveAside(const std::string& path, const std::string& why) {
    // An empty result means that the file was not moved, hence "(nowhere)" in the log.
    std::string aside = MoveFileAside(path);
    Debug::LogError("ProtectedStore: " + path + " " + why + "; moved aside to " + (aside.empty() ? "(nowhere)" : aside) +
                    ", starting empty");
}

void load(Store& s) {
    // The old state is reset before anything can fail, so each early return below leaves a usable
    // empty store and the load is not repeated on every access.
    s.loaded = true;
    s.path = ProtectedStore::FilePath();
    s.values.clear();
    s.dirty = false;
    s.forgetKey();
    s.haveKey = readKey(s.key);

    std::error_code ec;
    // No store file is the normal first run: empty values, and the key is kept if there was one.
    if (!std::filesystem::exists(s.path, ec)) return;
    auto size = std::filesystem::file_size(s.path, ec);
    if (ec || size > kMaxFileSize) return moveAside(s.path, "is too large or unreadable");
    auto file = ReadWholeFile(s.path);
    if (!file) return moveAside(s.path, "cannot be read");
    // Without its key the data cannot be read; moving it aside keeps a later Save under a new key
    // from overwriting it.
    if (!s.haveKey) return moveAside(s.path, "has no key file");
    auto plain = decrypt(s.key, *file);
    if (!plain) return moveAside(s.path, "fails to decrypt");
    nlohmann::json j = nlohmann::json::parse(*plain, nullptr, false);
    OPENSSL_cleanse(plain->data(), plain->size());
    // The whole table is checked before any value is copied, so one entry that is not text rejects
    // the file instead of loading part of it.
    bool valid = j.is_object();
    if (valid)
        for (auto& [k, v] : j.items()) valid = valid && v.is_string();
    if (!valid) return moveAside(s.path, "does not hold a table of texts");
    for (auto& [k, v] : j.items()) s.values[k] = v.get<std::string>();
}

Store& store() {
    Store& s = raw();
    // A change of the persistent folder also triggers a load, which drops unsaved changes made for
    // the former path.
    if (!s.loaded || s.path != ProtectedStore::FilePath()) load(s);
    return s;
}

}  // namespace

std::string ProtectedStore::FilePath() { return Application::persistentDataPath() + "/ProtectedStore.dat"; }
std::string ProtectedStore::KeyFilePath() { return Application::persistentDataPath() + "/ProtectedStore.key"; }

std::optional<std::string> ProtectedStore::Get(const std::string& key) {
    auto& v = store().values;
    auto it = v.find(key);
    // Absent is distinct from an empty text, which comes back as a present value.
    if (it == v.end()) return std::nullopt;
    return it->second;
}

std::string ProtectedStore::GetString(const std::string& key, const std::string& defaultValue) {
    return Get(key).value_or(defaultValue);
}

void ProtectedStore::Set(const std::string& key, const std::string& value) {
    Store& s = store();
    s.values[key] = value;
    s.dirty = true;
}

bool ProtectedStore::Has(const std::string& key) { return store().values.count(key) != 0; }

void ProtectedStore::Delete(const std::string& key) {
    Store& s = store();
    // Deleting an absent key leaves the store as it was, so Save has nothing to write.
    if (s.values.erase(key)) s.dirty = true;
}

void ProtectedStore::DeleteAll() {
    Store& s = store();
    s.values.clear();
    // Marked dirty even when already empty, so the next Save rewrites the file. The key stays in
    // use.
    s.dirty = true;
}

bool ProtectedStore::Save() {
    Store& s = store();
    // With no changes, neither a key nor a store file is created.
    if (!s.dirty) return true;
    if (!s.haveKey) {
        // A key file may have appeared meanwhile; else make one.
        s.haveKey = readKey(s.key) || createKey(s.key);
        if (!s.haveKey) return false;
    }
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : s.values) j[k] = v;
    std::string plain;
    // dump throws on invalid UTF-8. Set does not check its text, so a bad value first shows up
    // here and blocks the whole save.
    try {
        plain = j.dump();
    } catch (const nlohmann::json::exception&) {
        Debug::LogError("ProtectedStore: a value is not UTF-8 text; nothing written");
        return false;
    }
    auto file = encrypt(s.key, plain);
    // Wiped before the result is examined, so the failure path is covered too.
    OPENSSL_cleanse(plain.data(), plain.size());
    if (!file) {
        Debug::LogError("ProtectedStore: encryption failed");
        return false;
    }
    if (!WriteFileAtomic(s.path, *file)) {
        Debug::LogError("ProtectedStore: cannot write " + s.path);
        return false;
    }
    // Reached only after the write succeeded; any failure above leaves the changes pending.
    s.dirty = false;
    return true;
}

void ProtectedStore::Reload() {
    // raw() avoids triggering a load. Unsaved changes are discarded and the key is wiped; the next
    // access reads both files again.
    Store& s = raw();
    s.loaded = false;
    s.values.clear();
    s.dirty = false;
    s.forgetKey();
}

}  // namespace engine
