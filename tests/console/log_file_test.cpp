/*
 * Checks the log writer by its effect on disk. Log::Init(true) opens a file in the persistent Log
 * folder, engine log calls or direct calls to the writer add entries, and the tests read the file
 * back while it is still open. An entry therefore has to reach the file before the log call
 * returns. Other tests prepare the folder before Init, to see how old files are removed and how a
 * failed open is reported.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ConsoleFixture.h"
#include "support/LogCapture.h"
#include "app/PathTool.h"
#include "console/Log.h"
#include "engine/Application.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary mode so that line ends arrive unchanged. A file that cannot be opened gives an
// empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// getline consumes the line ends, so a final newline adds no empty last element, while blank lines
// in between are kept. The line counts below rely on this.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    for (std::string l; std::getline(ss, l);) out.push_back(l);
    return out;
}

std::string logFolder() { return PathTool::GetAbsolutePath(ResLoadLocation::Persistent, "Log"); }

// Product name and device id are process-wide and become part of the file name, so the old values
// are saved and put back after each test.
class LogFileTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        m_product = engine::Application::productName;
        m_device = engine::SystemInfo::deviceUniqueIdentifier;
    }
    void TearDown() override {
        ConsoleTest::TearDown();
        engine::Application::productName = m_product;
        engine::SystemInfo::deviceUniqueIdentifier = m_device;
        // Not saved in SetUp but set back to a fixed 10, so a new default in LogOutPutThread has
        // to be repeated here.
        LogOutPutThread::s_keepLogFileCount = 10;
    }
    std::string m_product, m_device;
};

}  // namespace

TEST_F(LogFileTest, FileIsNamedForProductDeviceAndStartTime) {
    engine::Application::productName = "Museum";
    engine::SystemInfo::deviceUniqueIdentifier = "dev-1";
    Log::Init(true);
    const std::string path = Log::Writer().CurrentPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(logFolder()));
    const std::string name = fs::path(path).filename().string();
    // Museum_Android_dev-1_yyyyMMdd#HH_mm_ss.txt
    ASSERT_EQ(name.size(), std::string("Museum_Android_dev-1_").size() + 17 + 4) << name;
    // The prefix fills positions 0 to 20. Eight date digits follow at 21 to 28, which puts '#' at
    // 29 and the underscores of the time at 32 and 35.
    EXPECT_EQ(name.substr(0, 21), "Museum_Android_dev-1_");
    EXPECT_EQ(name[29], '#');
    EXPECT_EQ(name[32], '_');
    EXPECT_EQ(name[35], '_');
    EXPECT_EQ(name.substr(name.size() - 4), ".txt");
    // The list returns names without folder or extension, the form that GetPath and LoadLogContent
    // take.
    EXPECT_EQ(LogOutPutThread::GetLogFileNameList(), std::vector<std::string>{fs::path(path).stem().string()});
}

TEST_F(LogFileTest, BracesInNamesKeepTheLog) {
    // The names contain what a format string would read as placeholders. They must be inserted as
    // plain text, or the name would be wrong or formatting would fail and leave no log.
    engine::Application::productName = "Mus{0}eum{";
    engine::SystemInfo::deviceUniqueIdentifier = "{1:D2}}";
    // The capture has to exist before Init, since an error during opening is logged there.
    testsupport::LogCapture capture;
    Log::Init(true);
    const std::string path = Log::Writer().CurrentPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).filename().string().substr(0, 27), "Mus{0}eum{_Android_{1:D2}}_");
    engine::Debug::Log("kept");
    EXPECT_NE(readAll(path).find("\tkept\n"), std::string::npos);
    EXPECT_FALSE(capture.Contains("LogOutPutThread Init Exception:"));
}

TEST_F(LogFileTest, EntriesHaveTheirForms) {
    Log::Init(true);
    const std::string path = Log::Writer().CurrentPath();
    engine::Debug::Log("plain");
    // Handed to the writer directly to give the entry a known two-line stack trace.
    const LogInfo error{"broken", "at a\nat b", engine::LogType::Error};
    Log::Writer().Log(&error);
    // A null entry is ignored and adds no line to the count below.
    Log::Writer().Log(nullptr);
    engine::Debug::LogWarning("warned");
    const auto l = lines(readAll(path));
    const std::string dashes(117, '-');
    // One line for the plain message, six for the error (dashes, message, blank, two trace lines,
    // dashes) and one for the warning.
    ASSERT_EQ(l.size(), 8u);
    // Comparing from the tab onwards leaves out the time stamp, which differs on each run.
    EXPECT_EQ(l[0].substr(l[0].find('\t')), "\tplain");
    EXPECT_EQ(l[1], dashes);
    EXPECT_EQ(l[2].substr(l[2].find('\t')), "\tbroken");
    EXPECT_EQ(l[3], "");
    EXPECT_EQ(l[4], "at a");
    EXPECT_EQ(l[5], "at b");
    EXPECT_EQ(l[6], dashes);
    EXPECT_EQ(l[7].substr(l[7].find('\t')), "\twarned");
    // The time stamp is the same local date and time form in every entry.
    EXPECT_EQ(l[0].find('\t'), l[2].find('\t'));
}

TEST_F(LogFileTest, InitWithFalseSwitchesOffAndOpensNothing) {
    Log::Init(false);
    EXPECT_FALSE(engine::Debug::LogEnabled());
    EXPECT_FALSE(Log::Writer().IsOpen());
    // The file system is asked directly, because GetLogFileNameList would create the folder.
    EXPECT_FALSE(fs::exists(logFolder()));
}

TEST_F(LogFileTest, QuitClosesAndLaterMessagesAreDropped) {
    Log::Init(true);
    const std::string path = Log::Writer().CurrentPath();
    engine::Debug::Log("before");
    // Raises the quit event by hand. The writer must close on it and must not open again for the
    // message that follows.
    ApplicationManager::s_OnApplicationQuit.Invoke();
    engine::Debug::Log("after");
    const std::string text = readAll(path);
    EXPECT_NE(text.find("before"), std::string::npos);
    EXPECT_EQ(text.find("after"), std::string::npos);
    EXPECT_FALSE(Log::Writer().IsOpen());
}

TEST_F(LogFileTest, SameSecondRunReplacesTheFile) {
    Log::Init(true);
    const std::string first = Log::Writer().CurrentPath();
    engine::Debug::Log("first run");
    Log::Init(true);
    // File names resolve to one second. If the clock moved on between the two Init calls, there
    // are two files and nothing was replaced, so the case is skipped.
    if (Log::Writer().CurrentPath() != first) GTEST_SKIP() << "second boundary crossed";
    engine::Debug::Log("second run");
    const std::string text = readAll(first);
    EXPECT_EQ(text.find("first run"), std::string::npos);
    EXPECT_NE(text.find("second run"), std::string::npos);
}

TEST_F(LogFileTest, OnlyTheNewestFilesAreKept) {
    LogOutPutThread::s_keepLogFileCount = 3;
    fs::create_directories(logFolder());
    const auto now = fs::file_time_type::clock::now();
    for (int i = 0; i < 5; ++i) {
        const std::string p = logFolder() + "/old" + std::to_string(i) + ".txt";
        std::ofstream(p) << i;
        // Files written in a quick loop could share a time stamp, so ages are set explicitly, from
        // ten hours for old0 down to six for old4.
        fs::last_write_time(p, now - std::chrono::hours(10 - i));  // old4 is the newest
    }
    // This is newer than the old logs but has another extension, so it neither takes one of the
    // three places nor gets deleted.
    std::ofstream(logFolder() + "/notes.md") << "not a log";
    Log::Init(true);
    const std::string current = fs::path(Log::Writer().CurrentPath()).stem().string();
    auto names = LogOutPutThread::GetLogFileNameList();
    // The limit of three includes the file just opened, which leaves room for two old ones. The
    // list comes back sorted by name, and the expected names are sorted too because the current
    // name depends on product and time.
    std::vector<std::string> expected{"old3", "old4", current};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(fs::exists(logFolder() + "/notes.md"));
}

TEST_F(LogFileTest, ListOnEmptyFolderCreatesIt) {
    EXPECT_TRUE(LogOutPutThread::GetLogFileNameList().empty());
    EXPECT_TRUE(fs::is_directory(logFolder()));
}

TEST_F(LogFileTest, LoadLogContentReadsByName) {
    fs::create_directories(logFolder());
    // The temporary stream closes at the end of the statement, so the content is on disk before it
    // is read.
    std::ofstream(logFolder() + "/run1.txt") << "line\n";
    EXPECT_EQ(LogOutPutThread::GetPath("run1"), logFolder() + "/run1.txt");
    EXPECT_EQ(LogOutPutThread::LoadLogContent("run1"), "line\n");
    testsupport::LogCapture capture;
    EXPECT_EQ(LogOutPutThread::LoadLogContent("absent"), "");
    EXPECT_TRUE(capture.Contains("path dont exists ! : "));
}

TEST_F(LogFileTest, OpenFailureIsLoggedAndNothingWritten) {
    fs::create_directories(fs::path(logFolder()).parent_path());
    // A regular file at the folder's path makes creating the folder fail, whatever rights the user
    // running the test has.
    std::ofstream(logFolder()) << "a file where the folder belongs";
    testsupport::LogCapture capture;
    Log::Init(true);
    EXPECT_FALSE(Log::Writer().IsOpen());
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_EQ(capture.Errors()[0].rfind("LogOutPutThread Init Exception:", 0), 0u);
    engine::Debug::Log("nowhere");  // no crash, nothing written
}

TEST_F(LogFileTest, EntriesOfManyThreadsNeverInterleave) {
    Log::Init(true);
    const std::string path = Log::Writer().CurrentPath();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // An error without a trace takes five lines: dashes, message, blank, the empty trace
            // and dashes. Four threads with 200 errors each give 800 such blocks.
            for (int i = 0; i < 200; ++i) engine::Debug::LogError("t" + std::to_string(t));
        });
    for (auto& th : threads) th.join();
    const auto l = lines(readAll(path));
    ASSERT_EQ(l.size(), 800u * 5);
    const std::string dashes(117, '-');
    for (size_t i = 0; i < l.size(); i += 5) {
        // Each block must start at a multiple of five. A single interleaved line would shift all
        // later ones, so the loop stops at the first mismatch.
        ASSERT_EQ(l[i], dashes) << i;
        ASSERT_EQ(l[i + 3], "") << i;  // the empty stack trace
        ASSERT_EQ(l[i + 4], dashes) << i;
    }
}
