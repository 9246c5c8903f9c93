/*
 * Writes and reads the login records field by field and wraps the password for sending. No field
 * names are written, so Serialize and Deserialize must keep the same order. Unwrap undoes Wrap
 * only as far as the digest: the server gets the MD5 digest, not the password.
 */
#include "netlib/LoginMessages.h"

#include <stdexcept>

#include "app/MD5Tool.h"
#include "engine/TypeRegistry.h"
#include "netlib/AESUtils.h"
#include "netlib/NetDataReader.h"
#include "netlib/NetDataWriter.h"

MUSEUM_REGISTER_TYPE(SimpleNetManager::Login2Server, SimpleNetCore::INetSerializable);
MUSEUM_REGISTER_TYPE(SimpleNetManager::Login2Client, SimpleNetCore::INetSerializable);
MUSEUM_REGISTER_TYPE(SimpleNetManager::Logout2Server, SimpleNetCore::INetSerializable);
MUSEUM_REGISTER_TYPE(SimpleNetManager::Logout2Client, SimpleNetCore::INetSerializable);

namespace SimpleNetManager {

void Login2Server::Serialize(SimpleNetCore::NetDataWriter& w) const {
    w.Put(int32_t(loginType));
    w.Put(key);
    w.Put(password);
}

void Login2Server::Deserialize(SimpleNetCore::NetDataReader& r) {
    loginType = LoginType(r.GetInt());
    key = r.GetString();
    password = r.GetString();
}

void Login2Client::Serialize(SimpleNetCore::NetDataWriter& w) const {
    // Checked before the first Put, so a failure leaves the writer untouched.
    if (!appData) throw std::invalid_argument("Login2Client without AppData");
    w.Put(code);
    w.Put(playerID);
    w.Put(appData->serverAppName);
    w.Put(appData->serverAppVersion);
    w.Put(appData->bundleIdentifier);
}

void Login2Client::Deserialize(SimpleNetCore::NetDataReader& r) {
    code = r.GetUInt();
    appData = std::make_shared<AppData>();
    std::string s;
    // An absent string clears playerID, while for the AppData fields it leaves the fresh empty
    // strings.
    if (r.TryGetString(s)) playerID = s;
    else playerID.reset();
    if (r.TryGetString(s)) appData->serverAppName = s;
    if (r.TryGetString(s)) appData->serverAppVersion = s;
    if (r.TryGetString(s)) appData->bundleIdentifier = s;
}

std::string PasswordWrap::Digest(const std::string& password) { return MD5Tool::GetObjectMD5(password); }

std::string PasswordWrap::Wrap(const std::string& password) {
    if (password.empty()) return {};
    auto k = AESUtils::GetRandomKey(32);
    std::string key(k.begin(), k.end());
    std::string c = AESUtils::AESEncrypt(Digest(password), key);
    std::string l = std::to_string(c.size());
    // A 44-character C gets the prefix 0044, and the whole is 4 + 44 + 32 = 80 characters.
    if (l.size() < 4) l.insert(0, 4 - l.size(), '0');
    return l + c + key;
}

std::string PasswordWrap::Unwrap(const std::string& w) {
    if (w.size() < 4) throw std::runtime_error("wrapped password shorter than its length prefix");
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        if (w[size_t(i)] < '0' || w[size_t(i)] > '9')
            throw std::runtime_error("length prefix is not a number: " + w.substr(0, 4));
        // The digits 0044 give 0, 0, 4 and then 44.
        n = n * 10 + (w[size_t(i)] - '0');
    }
    // This keeps both substr calls in range; the key is whatever follows the ciphertext and is
    // empty if nothing does.
    if (w.size() < size_t(4 + n)) throw std::runtime_error("wrapped password shorter than its ciphertext");
    std::string c = w.substr(4, size_t(n));
    std::string k = w.substr(size_t(4 + n));
    return AESUtils::AESDecrypt(c, k);
}

}  // namespace SimpleNetManager
