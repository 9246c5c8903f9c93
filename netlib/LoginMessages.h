#pragma once
// The login messages and the password wrap.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "netlib/INetSerializable.h"
#include "netlib/MessageDispatcher.h"

namespace SimpleNetManager {

enum class LoginType : int32_t { Account = 0, SDK = 1 };

struct AppData {
    std::string serverAppName;
    std::string serverAppVersion;
    std::string bundleIdentifier;
};

class Login2Server : public SimpleNetCore::INetSerializable, public INoLoginMsg {
public:
    LoginType loginType = LoginType::Account;
    std::string key;
    std::string password;
    void Serialize(SimpleNetCore::NetDataWriter& writer) const override;
    void Deserialize(SimpleNetCore::NetDataReader& reader) override;
};

class Login2Client : public SimpleNetCore::INetSerializable {
public:
    uint32_t code = 0;
    std::optional<std::string> playerID;
    std::shared_ptr<AppData> appData = std::make_shared<AppData>();
    void Serialize(SimpleNetCore::NetDataWriter& writer) const override;
    void Deserialize(SimpleNetCore::NetDataReader& reader) override;
};

class Logout2Server : public SimpleNetCore::INetSerializable {
public:
    void Serialize(SimpleNetCore::NetDataWriter&) const override {}
    void Deserialize(SimpleNetCore::NetDataReader&) override {}
};

class Logout2Client : public SimpleNetCore::INetSerializable {
public:
    void Serialize(SimpleNetCore::NetDataWriter&) const override {}
    void Deserialize(SimpleNetCore::NetDataReader&) override {}
};

// The wrapped password: 4-digit length of C, C = AES(MD5 digest of the
// password, K), then the 32-character random key K.
class PasswordWrap {
public:
    static std::string Wrap(const std::string& password);
    // The digest; throws std::runtime_error describing the failure.
    static std::string Unwrap(const std::string& wrapped);
    // The password digest (MD5 of the text's serialized image, short hex form).
    static std::string Digest(const std::string& password);
};

}  // namespace SimpleNetManager
