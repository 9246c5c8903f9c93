#pragma once
// Single secret values, one encrypted file per key in the persistent folder:
// "keychain-<key>.dat", holding the CryptoTool encryption of the value's
// bytes and nothing else. The key chain's password and 20-character salt are
// kept in the protected store ("KeychainPassword", "KeychainSalt"), made from
// random bytes on first use on this install; there is no built-in one.
//
// Files are written atomically. Every failure (unreadable or undecryptable
// file, write error, a key that is not a plain file name) is logged as an
// exception and gives the empty text or nothing. Main thread only.

#include <memory>
#include <string>

#include "app/CryptoTool.h"

class Keychain {
public:
    static constexpr const char* c_passwordKey = "KeychainPassword";
    static constexpr const char* c_saltKey = "KeychainSalt";

    static std::string GetPath(const std::string& key);
    static std::string GetValue(const std::string& key);
    static void SetValue(const std::string& key, const std::string& value);
    static void DeleteValue(const std::string& key);

    // Forgets the cipher (tests; the next use reads the settings again).
    static void ResetForTests() { mCryptoInstance.reset(); }

private:
    static CryptoTool& Crypto();
    static inline std::unique_ptr<CryptoTool> mCryptoInstance;
};
