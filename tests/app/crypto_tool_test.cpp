/*
 * Checks password-based encryption, the key chain files that hold encrypted values, and the INI
 * reader. A cipher is fixed by password and salt together; the key chain keeps both in the
 * protected store and each value in a file of its own, so a value reads back only while store and
 * file belong together. The layers report trouble differently: the cipher tool throws, while the
 * key chain returns empty text and logs an exception. The key chain holds static state, so its
 * tests run in a fixture that resets it before and after.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <string>

#include "app/CryptoTool.h"
#include "app/IniConfigTool.h"
#include "app/Keychain.h"
#include "engine/Application.h"
#include "engine/FileIO.h"
#include "engine/ProtectedStore.h"
#include "support/ErrorOf.h"
#include "support/LogCapture.h"

namespace {

using testsupport::LogCapture;
// Exactly 20 characters, the one length the constructor accepts.
const std::string kSalt = "0123456789abcdefghij";

TEST(CryptoTool, SaltMustBeTwentyCharacters) {
    // One below, one above and empty: the length must match exactly, so a longer salt is refused
    // and not cut.
    for (const std::string& salt : {std::string(19, 's'), std::string(21, 's'), std::string()}) {
        try {
            CryptoTool tool("pw", salt);
            // Reached only if the constructor accepted the salt. The try block is used in place of
            // EXPECT_THROW because the message text is checked as well.
            ADD_FAILURE() << salt.size();
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Invalid salt length. Must be 20");
        }
    }
}

TEST(CryptoTool, RoundTripsAndPadsToWholeBlocks) {
    CryptoTool tool("password", kSalt);
    // The sizes sit around the 16-byte block edge. Padding adds at least one byte, so a full block
    // grows by another: 15 gives 16, 16 gives 32, 17 gives 32 and 1000 gives 1008.
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 1000u}) {
        std::string plain(n, '\0');
        // Starts with a zero byte, and at 1000 bytes the pattern passes through every byte value,
        // so the length cannot depend on a terminator or on printable text.
        for (size_t i = 0; i < n; ++i) plain[i] = static_cast<char>(i * 7);
        std::string cipher = tool.Encrypt(plain);
        EXPECT_EQ(cipher.size(), (n / 16 + 1) * 16) << n;
        EXPECT_EQ(tool.Decrypt(cipher), plain) << n;
    }
}

// The derivation is PBKDF2-HMAC-SHA1, 1000 rounds: key = bytes 0..31, IV = 32..47.
TEST(CryptoTool, MatchesPbkdf2KeyAndIvWithOpenSsl) {
    // One derivation supplies 48 bytes, used as a 32-byte key followed by a 16-byte IV. Two
    // separate derivations would give other bytes and break existing cipher text.
    unsigned char kiv[48];
    ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1("pw", 2, reinterpret_cast<const unsigned char*>(kSalt.data()), 20, 1000, 48, kiv), 1);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    unsigned char out[64];
    int a = 0, b = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kiv, kiv + 32);
    // Eleven bytes do not fill a block, so the update writes nothing yet and the final call writes
    // the padded 16 bytes. The result is the sum of both lengths, a + b.
    EVP_EncryptUpdate(ctx, out, &a, reinterpret_cast<const unsigned char*>("hello world"), 11);
    EVP_EncryptFinal_ex(ctx, out + a, &b);
    EVP_CIPHER_CTX_free(ctx);
    CryptoTool tool("pw", kSalt);
    EXPECT_EQ(tool.Encrypt("hello world"), std::string(reinterpret_cast<char*>(out), a + b));
}

TEST(CryptoTool, WrongKeyOrDamagedBlockThrowsAndTheToolStaysUsable) {
    CryptoTool tool("pw", kSalt);
    CryptoTool other("other", kSalt);
    std::string cipher = tool.Encrypt("secret value");
    // A wrong key is noticed through the padding alone. Password, salt and text are fixed, so the
    // outcome is the same on each run.
    EXPECT_THROW(other.Decrypt(cipher), std::runtime_error);
    // Fifteen bytes are not a whole block. This failure happens inside the tool that is used again
    // on the next line, so an error must not leave its cipher state half finished.
    EXPECT_THROW(tool.Decrypt(cipher.substr(0, 15)), std::runtime_error);
    EXPECT_EQ(tool.Decrypt(cipher), "secret value");
}

// ---- key chain

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override { Keychain::ResetForTests(); }
    void TearDown() override { Keychain::ResetForTests(); }
};

TEST_F(KeychainTest, SetGetDelete) {
    // A key that was not set and a key that was deleted both read as empty text, with no exception
    // thrown to the caller.
    EXPECT_EQ(Keychain::GetValue("k"), "");
    Keychain::SetValue("k", "v 中文");
    EXPECT_TRUE(std::filesystem::exists(engine::Application::persistentDataPath() + "/keychain-k.dat"));
    EXPECT_EQ(Keychain::GetValue("k"), "v 中文");
    Keychain::DeleteValue("k");
    EXPECT_EQ(Keychain::GetValue("k"), "");
}

TEST_F(KeychainTest, PasswordAndSaltAreMadePerInstallAndKeptInTheProtectedStore) {
    const std::string value = "keychain plain value";
    Keychain::SetValue("k", value);
    const std::string pw = engine::ProtectedStore::GetString(Keychain::c_passwordKey);
    const std::string salt = engine::ProtectedStore::GetString(Keychain::c_saltKey);
    EXPECT_EQ(pw.size(), 32u);
    EXPECT_EQ(salt.size(), 20u);
    // The file is not the value in the clear, and reads back after a restart.
    EXPECT_EQ(engine::ReadWholeFile(Keychain::GetPath("k"))->find(value), std::string::npos);
    // Imitates a restart: the key chain forgets what it holds in memory and the store is read from
    // disk again. Password and salt must therefore have been saved by SetValue, not just kept in
    // memory.
    Keychain::ResetForTests();
    engine::ProtectedStore::Reload();
    EXPECT_EQ(Keychain::GetValue("k"), value);

    // Another install draws other settings, so the same file does not read.
    std::string file = *engine::ReadWholeFile(Keychain::GetPath("k"));
    // The empty store has to be saved as well, and the key chain reset, so that the next SetValue
    // draws a new password and does not reuse the old one.
    engine::ProtectedStore::DeleteAll();
    engine::ProtectedStore::Save();
    Keychain::ResetForTests();
    Keychain::SetValue("other", "x");
    EXPECT_NE(engine::ProtectedStore::GetString(Keychain::c_passwordKey), pw);
    ASSERT_TRUE(engine::WriteFileAtomic(Keychain::GetPath("k"), file));
    // A wrong key fails the padding check, or (about one time in 256) passes
    // it with other bytes: either way the value is not read back.
    LogCapture log;
    const std::string read = Keychain::GetValue("k");
    EXPECT_NE(read, value);
    if (read.empty()) {
        EXPECT_EQ(log.Of(engine::LogType::Exception).size(), 1u);
    }
}

// Twelve bytes cannot be a whole number of cipher blocks, so decryption fails whatever the
// password is.
TEST_F(KeychainTest, UndecryptableFileGivesEmptyAndAnExceptionLog) {
    ASSERT_TRUE(engine::WriteFileAtomic(engine::Application::persistentDataPath() + "/keychain-bad.dat", "not a cipher"));
    LogCapture log;
    EXPECT_EQ(Keychain::GetValue("bad"), "");
    EXPECT_EQ(log.Of(engine::LogType::Exception).size(), 1u);
}

// Writing and reading both refuse such a key, one exception log each, hence the count of two. Even
// "a/b", which merely names a subfolder, is refused.
TEST_F(KeychainTest, KeyThatLeavesTheFolderIsRefused) {
    LogCapture log;
    Keychain::SetValue("../../x", "v");
    EXPECT_FALSE(std::filesystem::exists(engine::Application::root() + "/x.dat"));
    EXPECT_EQ(Keychain::GetValue("a/b"), "");
    EXPECT_EQ(log.Of(engine::LogType::Exception).size(), 2u);
}

// ---- ini

TEST(IniConfigTool, EntriesAndCommentsInReadingOrder) {
    // Lines are split at the first equals sign, so "b=x=y" gives the value "x=y". Lines without
    // one, including the blank line, are kept under "#" and a running number that starts at 0.
    const std::string path = engine::Application::root() + "/a.ini";
    ASSERT_TRUE(engine::WriteFileAtomic(path, "a=1\r\n# note\n\nb=x=y\nplain\n"));
    IniConfigTool ini(path);
    EXPECT_EQ(ini.configData, (std::map<std::string, std::string>{
                                  {"a", "1"}, {"b", "x=y"}, {"#0", "# note"}, {"#1", ""}, {"#2", "plain"}}));
}

TEST(IniConfigTool, DuplicateKeyKeepsTheFirstValue) {
    IniConfigTool ini;
    LogCapture log;
    // The second line is dropped and reported in the log, so the order of lines decides which
    // value counts.
    ini.ReInit("a=1\r\na=2");
    EXPECT_EQ(*ini.Get("a"), "1");
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"已包含key:a"}));
}

TEST(IniConfigTool, ReInitSplitsOnlyAtCrLfAndItsCommentNumbersCollide) {
    const std::string path = engine::Application::root() + "/a.ini";
    ASSERT_TRUE(engine::WriteFileAtomic(path, "# c\n"));
    IniConfigTool ini(path);
    LogCapture log;
    // A lone line feed stays inside the value here, so x becomes "1\ny=2" and no key y exists.
    // Entries from the file remain while numbering starts at 0 again, so "# d" meets the existing
    // "#0" and is logged as a duplicate.
    ini.ReInit("x=1\ny=2\r\n# d");
    EXPECT_EQ(*ini.Get("x"), "1\ny=2");
    EXPECT_EQ(*ini.Get("#0"), "# c");
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(IniConfigTool, TypedReadsFallBackToTheDefault) {
    IniConfigTool ini;
    // The keys t and T are separate entries, so keys keep their letter case even though the
    // boolean values are read without regard to it.
    ini.ReInit("i=abc\r\nt=true\r\nT=False\r\nn=42\r\ne=");
    LogCapture log;
    EXPECT_EQ(ini.GetInt("i", 7), 7);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(ini.GetBool("t", false));
    EXPECT_FALSE(ini.GetBool("T", true));
    EXPECT_EQ(ini.GetInt("n", 0), 42);
    // A key with an empty value counts as absent for the default, the same as a key that does not
    // exist.
    EXPECT_EQ(ini.GetString("e", "d"), "d");
    EXPECT_EQ(ini.GetString("missing", "d"), "d");
    // Set overwrites an existing entry, unlike a repeated key in ReInit text, where the first
    // value stays.
    ini.Set("n", "5");
    EXPECT_EQ(ini.GetInt("n", 0), 5);
}

}  // namespace
