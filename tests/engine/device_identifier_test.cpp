// A data folder is a device: its identifier is made at the folder's first
// start and read back on every later one; the login platform's own account
// follows from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/Application.h"
#include "engine/DeviceIdentifier.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/TapTapLogin.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a starting point for data folders and puts the process-wide root and identifier
// back afterwards, so that no test sees another's.
class DeviceIdentifier : public ::testing::Test {
protected:
    void SetUp() override {
        m_base = engine::Application::root();
        m_saved = engine::SystemInfo::deviceUniqueIdentifier;
    }
    void TearDown() override {
        engine::SystemInfo::deviceUniqueIdentifier = m_saved;
        engine::Application::SetRoot(m_base);
    }
    // Starts the data folder `name` under the test's own folder; returns its identifier.
    std::string StartFolder(const std::string& name, bool expectOk = true) {
        // Tests call this again with the same name to play a later start of the same folder.
        engine::Application::SetRoot(m_base + "/" + name);
        EXPECT_EQ(engine::LoadOrCreateDeviceIdentifier(), expectOk) << name;
        return engine::SystemInfo::deviceUniqueIdentifier;
    }
    // Reads the file of whichever folder was started last, since the path follows the current
    // root.
    static std::string Stored() {
        return engine::ReadWholeFile(engine::DeviceIdentifierPath()).value_or("<none>");
    }

    std::string m_base, m_saved;
};

// The form of a random UUID in lower case: the third group starts with the version digit 4, the
// fourth with 8, 9, a or b.
const std::regex c_uuidV4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

// The user the login platform answers a read with, after a sign-in.
std::string PlatformUser() {
    engine::TapTapLogin::Init({"client", "secret", engine::TapTapRegion::CN});
    engine::TapTapLogin::ScriptToken(true);
    std::string user = "<no answer>";
    // The callback writes to a local by reference, and the frames run below give it time to
    // answer. If it has not run by then, the result stays "<no answer>".
    engine::TapTapLogin::GetCurrentUser([&](const auto& u, const auto& e) {
        user = u ? u->userId : "<error " + std::to_string(e ? e->code : 0) + ">";
    });
    engine::Engine::RunFrames(2, 0.02f);
    return user;
}

}  // namespace

TEST_F(DeviceIdentifier, TheFirstStartMakesARandomIdentifierThatLaterStartsReadBack) {
    const std::string a = StartFolder("a");
    EXPECT_TRUE(std::regex_match(a, c_uuidV4)) << a;
    EXPECT_EQ(Stored(), a + "\n");
    // Overwritten so that the match below can only come from reading the file, not from a value
    // left in memory.
    engine::SystemInfo::deviceUniqueIdentifier = "something else";  // a new run of the program
    EXPECT_EQ(StartFolder("a"), a);
    EXPECT_EQ(Stored(), a + "\n");

    const std::string b = StartFolder("b");
    EXPECT_TRUE(std::regex_match(b, c_uuidV4)) << b;
    EXPECT_NE(b, a);
    // Going back to a after b shows that each folder keeps its own identifier.
    EXPECT_EQ(StartFolder("a"), a);
    // Written through a temporary file that is gone once it is renamed.
    for (const auto& e : fs::directory_iterator(m_base + "/a"))
        EXPECT_EQ(e.path().filename(), engine::c_deviceIdentifierFile);
}

TEST_F(DeviceIdentifier, AFileWithoutAnIdentifierIsMovedAsideAndReplaced) {
    const std::string good = "0123abcd-0000-4000-8000-00000000cdef";
    // An identifier is kept with or without the final newline. One digit too few or too many, a
    // wrong character, or further text after the newline makes the whole file count as bad.
    const struct {
        const char* text;
        bool kept;
    } cases[] = {
        {"0123abcd-0000-4000-8000-00000000cdef\n", true},
        {"0123abcd-0000-4000-8000-00000000cdef", true},
        {"", false},
        {"0123abcd-0000-4000-8000-00000000cde\n", false},       // one digit short
        {"0123abcd-0000-4000-8000-00000000cdef0\n", false},     // one too many
        {"0123abcd00000-4000-8000-00000000cdef\n", false},      // no dash
        {"0123abcg-0000-4000-8000-00000000cdef\n", false},      // not hex
        {"0123abcd-0000-4000-8000-00000000cdef\nmore\n", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A fresh folder for each case, so the file moved aside gets the number 1 every time.
        const std::string name = "f" + std::to_string(n++);
        fs::create_directories(m_base + "/" + name);
        std::ofstream(m_base + "/" + name + "/" + engine::c_deviceIdentifierFile) << c.text;
        // Created before the start, so it catches what that start logs, and separately for each
        // case.
        testsupport::LogCapture log;
        const std::string id = StartFolder(name);
        if (c.kept) {
            EXPECT_EQ(id, good) << c.text;
            EXPECT_TRUE(log.Errors().empty()) << c.text;
            continue;
        }
        EXPECT_TRUE(std::regex_match(id, c_uuidV4)) << c.text;
        EXPECT_EQ(Stored(), id + "\n");
        const std::string aside = engine::DeviceIdentifierPath() + ".bad-1";
        // The bad content is preserved byte for byte under the new name, even when it is empty.
        EXPECT_EQ(engine::ReadWholeFile(aside).value_or("<none>"), c.text);
        ASSERT_EQ(log.Errors().size(), 1u) << c.text;
        EXPECT_NE(log.Errors()[0].find("not an identifier, moved aside"), std::string::npos) << log.Errors()[0];
    }
}

TEST_F(DeviceIdentifier, AnIdentifierThatCannotBeWrittenHoldsForTheRunAndIsReported) {
    fs::create_directories(m_base);
    // A plain file stands where the parent folder would have to be, so the data folder cannot be
    // created and the write must fail.
    std::ofstream(m_base + "/plain-file") << "x";
    testsupport::LogCapture log;
    // The start reports failure, yet a valid identifier is in place for this run.
    const std::string id = StartFolder("plain-file/data", false);
    EXPECT_TRUE(std::regex_match(id, c_uuidV4)) << id;
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("cannot be written"), std::string::npos) << log.Errors()[0];
}

TEST_F(DeviceIdentifier, ThePlatformsOwnAccountFollowsTheDeviceUnlessATestScriptsOne) {
    StartFolder("a");
    const std::string userA = PlatformUser();
    // The account name is a fixed prefix and 16 hex digits.
    EXPECT_TRUE(std::regex_match(userA, std::regex("taptap-[0-9a-f]{16}"))) << userA;
    EXPECT_EQ(engine::TapTapLogin::CurrentUser().userId, userA);

    StartFolder("b");
    const std::string userB = PlatformUser();
    EXPECT_NE(userB, userA);
    StartFolder("a");
    // Same folder, same account: the name depends on the device and not on how many sign-ins came
    // before.
    EXPECT_EQ(PlatformUser(), userA);

    // A scripted user takes precedence over the account derived from the device.
    engine::TapTapLogin::ScriptUser("taptap-scripted");
    EXPECT_EQ(PlatformUser(), "taptap-scripted");
    engine::Engine::Reset();  // forgets the script
    // The derived account is back without starting the folder again.
    EXPECT_EQ(PlatformUser(), userA);
}
