/*
 * Checks two sets of file helpers, FileUtils and ResourceIOTool, against real files. The tests
 * work inside the "fu" folder below engine::Application::root(), reaching it through P(), and
 * mostly read results back with engine::ReadWholeFile, so a write is judged by a reader other than
 * the helper itself. Failures show up as a return value, an exception, or log lines that a
 * LogCapture collects while it is in scope. Where the two byte writers must behave alike, the test
 * loops over kWriters.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "app/FileUtils.h"
#include "app/ResourceIOTool.h"
#include "engine/Application.h"
#include "engine/FileIO.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

// Copies the characters as raw bytes without a terminator, so "short" gives 5 bytes.
std::vector<std::uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }

class FileUtilsTest : public ::testing::Test {
protected:
    // Sets the path only. The folder is neither created nor emptied here, so a test that depends
    // on a fresh start has to remove it first.
    void SetUp() override { m_dir = engine::Application::root() + "/fu"; }
    std::string P(const std::string& rel) const { return m_dir + "/" + rel; }
    std::string m_dir;
};

// Both writers: the plain one and the resource tool's.
using Writer = bool (*)(const std::string&, std::span<const std::uint8_t>);
// Both functions must keep exactly the Writer signature, otherwise this table no longer compiles.
const Writer kWriters[] = {&FileUtils::CreateFile, &ResourceIOTool::CreateFile};

TEST_F(FileUtilsTest, CreateFileMakesTheFolderAndReplacesTheWholeFile) {
    for (Writer write : kWriters) {
        // Removed for each writer, so that the second one also has to create both missing levels
        // instead of finding those of the first.
        fs::remove_all(m_dir);
        ASSERT_TRUE(write(P("new/deeper/f.bin"), B("a much longer old content")));
        // Shorter than the first content on purpose: a write that did not cut the file would leave
        // "shorth longer old content".
        ASSERT_TRUE(write(P("new/deeper/f.bin"), B("short")));
        EXPECT_EQ(engine::ReadWholeFile(P("new/deeper/f.bin")), "short");
    }
    EXPECT_FALSE(FileUtils::CreateFile("", B("x")));
}

TEST_F(FileUtilsTest, WriteOntoAFolderFailsAndKeepsIt) {
    ASSERT_TRUE(FileUtils::CreateTextFile(P("dir/inner.txt"), "kept"));
    // Starts after the setup write, so the error list holds just the two failing calls, in call
    // order.
    testsupport::LogCapture log;
    EXPECT_FALSE(FileUtils::CreateTextFile(P("dir"), "x"));
    EXPECT_FALSE(ResourceIOTool::WriteStringByFile(P("dir"), "x"));
    EXPECT_EQ(engine::ReadWholeFile(P("dir/inner.txt")), "kept");
    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 2u);
    // rfind with start position 0 can match only at index 0, which makes this a prefix test; the
    // text after the prefix is left open.
    EXPECT_EQ(errors[0].rfind("File written fail: " + P("dir") + "  ---:", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("File Create Fail! \n", 0), 0u) << errors[1];
    // No temporary file is left beside it.
    for (const auto& e : fs::directory_iterator(m_dir)) EXPECT_EQ(e.path().filename(), "dir");
}

TEST_F(FileUtilsTest, FailedWriteKeepsTheOldFile) {
    for (Writer write : kWriters) {
        ASSERT_TRUE(FileUtils::CreateTextFile(P("rec.json"), "{\"old\":1}"));
        // A file-size limit makes the new content fail half-way through the write.
        rlimit old{};
        // The limit counts for the whole process, so the old one is kept to be put back right
        // after the write.
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Passing the limit raises SIGXFSZ, whose default action ends the process. With the signal
        // ignored, the write returns an error instead.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit drops, to 4096 against 100000 bytes of content. The hard limit
        // stays, so the old soft limit can be restored without privileges.
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool ok = write(P("rec.json"), std::vector<std::uint8_t>(100000, 'n'));
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(ok);
        EXPECT_EQ(engine::ReadWholeFile(P("rec.json")), "{\"old\":1}");
    }
}

TEST_F(FileUtilsTest, MissingFilesLogInformationAndGiveNothing) {
    testsupport::LogCapture log;
    std::string missing = P("missing.txt");
    EXPECT_EQ(FileUtils::LoadTextFileByPath(missing), "");
    EXPECT_FALSE(FileUtils::LoadTextFileLineByPath(missing));
    EXPECT_FALSE(FileUtils::LoadByteFileByPath(missing));
    EXPECT_EQ(ResourceIOTool::ReadStringByFile(missing), "");
    // One ordinary log line for each of the four reads above; a reader that logged twice would
    // break the count.
    EXPECT_EQ(log.Of(engine::LogType::Log), std::vector<std::string>(4, "path dont exists ! : " + missing));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(FileUtilsTest, ReadsTextLinesAndBytes) {
    // Begins with the three-byte UTF-8 byte order mark and mixes CRLF, LF and a lone CR. The text
    // readers drop the mark but keep the line endings.
    ASSERT_TRUE(FileUtils::CreateTextFile(P("t.txt"), "\xEF\xBB\xBFone\r\ntwo\nthree\rfour\n"));
    EXPECT_EQ(FileUtils::LoadTextFileByPath(P("t.txt")), "one\r\ntwo\nthree\rfour\n");
    EXPECT_EQ(ResourceIOTool::ReadStringByFile(P("t.txt")), "one\r\ntwo\nthree\rfour\n");
    EXPECT_EQ(FileUtils::LoadTextFileLineByPath(P("t.txt")),
              (std::vector<std::string>{"one", "two", "three", "four"}));
    // Bytes come back unchanged, mark included: 3 + 5 + 4 + 6 + 5 = 23.
    EXPECT_EQ(FileUtils::LoadByteFileByPath(P("t.txt"))->size(), 23u);
    ASSERT_TRUE(FileUtils::CreateTextFile(P("blank.txt"), "a\n\nb"));
    // A blank line in the middle is kept, and a last line without a break still counts.
    EXPECT_EQ(FileUtils::LoadTextFileLineByPath(P("blank.txt")), (std::vector<std::string>{"a", "", "b"}));
}

TEST_F(FileUtilsTest, ReadingAFolderLogsTheFailure) {
    fs::create_directories(P("folder"));
    testsupport::LogCapture log;
    // The path exists, so this takes the error route and not the plain log line given for missing
    // paths.
    EXPECT_EQ(ResourceIOTool::ReadStringByFile(P("folder")), "");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].rfind("Load text fail ! message:", 0), 0u);
}

TEST_F(FileUtilsTest, DeleteFileLogsAndAnswersTrue) {
    ASSERT_TRUE(FileUtils::CreateTextFile(P("d.txt"), "x"));
    testsupport::LogCapture log;
    EXPECT_TRUE(FileUtils::DeleteFile(P("d.txt")));
    EXPECT_FALSE(fs::exists(P("d.txt")));
    EXPECT_TRUE(log.Contains("File Delete: " + P("d.txt")));
    // The file is already gone, so the answer does not tell whether anything was removed.
    EXPECT_TRUE(FileUtils::DeleteFile(P("d.txt")));
    ASSERT_TRUE(FileUtils::CreateTextFile(P("r.txt"), "x"));
    ResourceIOTool::DeleteFile(P("r.txt"));
    EXPECT_FALSE(fs::exists(P("r.txt")));
}

TEST_F(FileUtilsTest, MoveFileReplacesOnlyWithOverwrite) {
    ASSERT_TRUE(FileUtils::CreateTextFile(P("a.txt"), "A"));
    FileUtils::MoveFile(P("a.txt"), P("sub/b.txt"), false);
    EXPECT_FALSE(fs::exists(P("a.txt")));
    EXPECT_EQ(engine::ReadWholeFile(P("sub/b.txt")), "A");

    ASSERT_TRUE(FileUtils::CreateTextFile(P("c.txt"), "C"));
    // A refused move has to leave both ends as they were: the source still C, the target still A.
    EXPECT_THROW(FileUtils::MoveFile(P("c.txt"), P("sub/b.txt"), false), fs::filesystem_error);
    EXPECT_EQ(engine::ReadWholeFile(P("c.txt")), "C");
    EXPECT_EQ(engine::ReadWholeFile(P("sub/b.txt")), "A");
    FileUtils::MoveFile(P("c.txt"), P("sub/b.txt"), true);
    EXPECT_FALSE(fs::exists(P("c.txt")));
    EXPECT_EQ(engine::ReadWholeFile(P("sub/b.txt")), "C");

    // Source and target are the same path; deleting the target before the move would lose the
    // file.
    FileUtils::MoveFile(P("sub/b.txt"), P("sub/b.txt"), true);
    EXPECT_EQ(engine::ReadWholeFile(P("sub/b.txt")), "C");
}

TEST_F(FileUtilsTest, CopyDirectoryMapsOnlyTheLeadingFolder) {
    ASSERT_TRUE(FileUtils::CreateTextFile(P("src/a.txt"), "A"));
    // The path holds "src" twice. Replacing the text throughout would send this file to
    // dst/k/dst/b.txt.
    ASSERT_TRUE(FileUtils::CreateTextFile(P("src/k/src/b.txt"), "B"));
    FileUtils::CopyDirectory(P("src"), P("dst"), false);
    EXPECT_EQ(engine::ReadWholeFile(P("dst/a.txt")), "A");
    EXPECT_EQ(engine::ReadWholeFile(P("dst/k/src/b.txt")), "B");

    ASSERT_TRUE(FileUtils::CreateTextFile(P("src/a.txt"), "A2"));
    EXPECT_THROW(FileUtils::CopyDirectory(P("src"), P("dst"), false), fs::filesystem_error);
    FileUtils::CopyDirectory(P("src"), P("dst"), true);
    EXPECT_EQ(engine::ReadWholeFile(P("dst/a.txt")), "A2");
}

}  // namespace
