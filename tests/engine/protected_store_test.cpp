/*
 * Drives the static ProtectedStore through its files on disk: values are set, saved and read back
 * after a reload, and the raw store and key files are inspected or altered in between. Reload
 * drops what is in memory, and the next lookup reads the file, so a test has to save and reload
 * before a result says something about the disk. Both paths follow the application root, which
 * some tests move to get a new store. When a file cannot be used, the tests expect one logged
 * error, a copy under the same name plus ".bad-1", and a store that can be saved again.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/Application.h"
#include "engine/FileIO.h"
#include "engine/ProtectedStore.h"
#include "support/LogCapture.h"

using engine::ProtectedStore;
namespace fs = std::filesystem;

namespace {

// ASSERT_TRUE needs a function that returns void and leaves only that function, so a failed write
// is reported while the calling test goes on.
void WriteBytes(const std::string& path, const std::string& data) { ASSERT_TRUE(engine::WriteFileAtomic(path, data)); }

// A read that yields no value becomes an empty string, so a missing file and a zero-byte file look
// alike here. Tests that care about the difference ask fs::exists.
std::string ReadBytes(const std::string& path) { return engine::ReadWholeFile(path).value_or(""); }

// A saved store with two values.
void SaveSample() {
    ProtectedStore::Set("account", "player-7");
    ProtectedStore::Set("nick", "小明");
    ASSERT_TRUE(ProtectedStore::Save());
}

}  // namespace

TEST(ProtectedStore, ValuesSurviveAReloadAndAreNotStoredInTheClear) {
    EXPECT_FALSE(ProtectedStore::Has("roleId"));
    ProtectedStore::Set("roleId", "MTIzNDU=");
    ProtectedStore::Set("account", "player-7");
    ProtectedStore::Set("pwd", "hunter2-pass");
    ProtectedStore::Set("nick", "小明");
    ProtectedStore::Set("empty", "");
    ASSERT_TRUE(ProtectedStore::Save());
    ProtectedStore::Reload();
    EXPECT_EQ(ProtectedStore::Get("roleId"), "MTIzNDU=");
    EXPECT_EQ(ProtectedStore::GetString("pwd"), "hunter2-pass");
    EXPECT_EQ(ProtectedStore::GetString("nick"), "小明");
    // An empty value still counts as present; only a name that was never set gives nullopt or the
    // caller's default.
    EXPECT_TRUE(ProtectedStore::Has("empty"));
    EXPECT_EQ(ProtectedStore::Get("missing"), std::nullopt);
    EXPECT_EQ(ProtectedStore::GetString("missing", "dflt"), "dflt");

    const std::string file = ReadBytes(ProtectedStore::FilePath());
    // The list holds a name (roleId) as well as values, so names must be hidden in the file too.
    for (const char* clear : {"hunter2-pass", "player-7", "roleId", "MTIzNDU=", "小明"})
        EXPECT_EQ(file.find(clear), std::string::npos) << clear;

    ProtectedStore::Delete("pwd");
    ASSERT_TRUE(ProtectedStore::Save());
    // Reloading after the save shows that the deletion reached the file and that the other values
    // were kept.
    ProtectedStore::Reload();
    EXPECT_FALSE(ProtectedStore::Has("pwd"));
    EXPECT_TRUE(ProtectedStore::Has("account"));
}

TEST(ProtectedStore, KeyFileIsMadeOnFirstSaveWithOwnerOnlyAccess) {
    EXPECT_FALSE(fs::exists(ProtectedStore::KeyFilePath()));
    SaveSample();
    struct stat st {};
    ASSERT_EQ(::stat(ProtectedStore::KeyFilePath().c_str(), &st), 0);
    // The mask drops the file type bits of st_mode, leaving the permissions: read and write for
    // the owner, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    // The next save keeps the key; the ciphertext changes (a fresh nonce).
    const std::string key = ReadBytes(ProtectedStore::KeyFilePath());
    const std::string first = ReadBytes(ProtectedStore::FilePath());
    ProtectedStore::Set("nick", "小明");
    ProtectedStore::Set("x", "1");
    ASSERT_TRUE(ProtectedStore::Save());
    EXPECT_EQ(ReadBytes(ProtectedStore::KeyFilePath()), key);
    EXPECT_NE(ReadBytes(ProtectedStore::FilePath()), first);
}

TEST(ProtectedStore, EachInstallHasItsOwnRandomKey) {
    SaveSample();
    const std::string key1 = ReadBytes(ProtectedStore::KeyFilePath());
    const std::string file1 = ReadBytes(ProtectedStore::FilePath());
    // Moving the root is enough to switch stores: the lookup below finds nothing although no
    // Reload is called.
    engine::Application::SetRoot(engine::Application::root() + "/other");
    EXPECT_FALSE(ProtectedStore::Has("account"));  // a new folder is a new store
    SaveSample();
    EXPECT_NE(ReadBytes(ProtectedStore::KeyFilePath()), key1);
    // Another install's file does not open with this key.
    WriteBytes(ProtectedStore::FilePath(), file1);
    // The values of the second SaveSample are still in memory; without this reload the lookup
    // would not touch the swapped file.
    ProtectedStore::Reload();
    EXPECT_FALSE(ProtectedStore::Has("account"));
}

TEST(ProtectedStore, DamagedStoreIsMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        // Takes the bytes of a good store file and returns the damaged version. The cases cover a
        // single changed byte at several places, a file cut to 20 bytes, one with no bytes and one
        // that was never encrypted.
        std::function<std::string(const std::string&)> damage;
    };
    const std::vector<Case> cases = {
        {"magic changed", [](std::string f) { f[0] ^= 1; return f; }},
        {"nonce changed", [](std::string f) { f[9] ^= 1; return f; }},
        {"ciphertext changed", [](std::string f) { f[f.size() / 2] ^= 0x40; return f; }},
        {"tag changed", [](std::string f) { f.back() ^= 1; return f; }},
        {"truncated", [](std::string f) { return f.substr(0, 20); }},
        {"empty", [](std::string) { return std::string(); }},
        {"plain JSON", [](std::string) { return std::string(R"({"account":"x"})"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The index comes from the distance between c and the start of the vector, which works
        // because c is a reference. Roots nest from round to round (/0, then /0/1), so each case
        // has a new store and its first set-aside file is named .bad-1.
        engine::Application::SetRoot(engine::Application::root() + "/" + std::to_string(&c - cases.data()));
        SaveSample();
        const std::string path = ProtectedStore::FilePath();
        const std::string damaged = c.damage(ReadBytes(path));
        WriteBytes(path, damaged);
        ProtectedStore::Reload();
        // The capture can start after Reload because the file is read, and the error logged, only
        // at the Has call below.
        testsupport::LogCapture log;
        EXPECT_FALSE(ProtectedStore::Has("account"));
        // ASSERT rather than EXPECT, since the next line indexes the first error.
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("moved aside"), std::string::npos);
        EXPECT_FALSE(fs::exists(path));
        // The set-aside copy must hold the damaged bytes unchanged, so nothing is lost by starting
        // over.
        EXPECT_EQ(ReadBytes(path + ".bad-1"), damaged);
        // The store works again with the same key.
        ProtectedStore::Set("account", "again");
        ASSERT_TRUE(ProtectedStore::Save());
        ProtectedStore::Reload();
        EXPECT_EQ(ProtectedStore::GetString("account"), "again");
    }
}

TEST(ProtectedStore, StoreWithoutItsKeyIsMovedAsideAndANewKeyMade) {
    SaveSample();
    // The store file stays behind intact, but no key is left that can open it, so it is handled
    // like a damaged one.
    fs::remove(ProtectedStore::KeyFilePath());
    ProtectedStore::Reload();
    testsupport::LogCapture log;
    EXPECT_FALSE(ProtectedStore::Has("account"));
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(fs::exists(ProtectedStore::FilePath() + ".bad-1"));
    SaveSample();
    ProtectedStore::Reload();
    EXPECT_EQ(ProtectedStore::GetString("account"), "player-7");
}

TEST(ProtectedStore, KeyFileOfTheWrongSizeIsReplaced) {
    WriteBytes(ProtectedStore::KeyFilePath(), "short");
    // The capture must be in place before SaveSample, because the bad key file is met while values
    // are set and saved. Five bytes are not the 32 of a key, and as no store file exists yet, the
    // key file accounts for the single error.
    testsupport::LogCapture log;
    SaveSample();
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(ReadBytes(ProtectedStore::KeyFilePath() + ".bad-1"), "short");
    ProtectedStore::Reload();
    EXPECT_EQ(ProtectedStore::GetString("nick"), "小明");
}
