/*
 * Checks the folder, file and text encoding helpers of PathUtils and FileTool against real files
 * under Application::root(). The fixture gives each test a "files" folder, Put fills it, and
 * results are compared as full paths built by P. Listings are sorted before comparison except
 * where the order itself is being checked. The encoding tests need no fixture: they work on byte
 * strings or on files under "enc". Where a helper reports a problem without throwing, LogCapture
 * holds the logged errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/FileTool.h"
#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "engine/Application.h"
#include "engine/FileIO.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

class FileToolTest : public ::testing::Test {
protected:
    // Creates the folder but does not empty it. Several tests compare complete listings, so the
    // root has to start out empty for each test.
    void SetUp() override {
        m_dir = engine::Application::root() + "/files";
        fs::create_directories(m_dir);
    }
    std::string P(const std::string& rel) const { return m_dir + "/" + rel; }
    // Missing parent folders are made by the write, which is why tests can put "sub/deep/d.txt"
    // straight away. A failing ASSERT leaves only this function, so the calling test goes on with
    // the failure recorded.
    void Put(const std::string& rel, const std::string& content = "x") {
        ASSERT_TRUE(engine::WriteFileAtomic(P(rel), content));
    }
    // Directory iteration has no defined order, so both sides are sorted. It takes its argument by
    // value and leaves the caller's list in its order.
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    std::string m_dir;
};

// Extensions are given with their dot and compared by case, so a.TXT is left out for ".txt". An
// empty list means no filter.
TEST_F(FileToolTest, DirectoryFilePathListsSubFoldersFirstAndFiltersByExactExtension) {
    Put("a.txt");
    Put("a.TXT");
    Put("b.json");
    Put("sub/c.txt");
    Put("sub/deep/d.txt");
    auto all = PathUtils::GetDirectoryFilePath(m_dir, {".txt"}, true);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(Sorted({all[0], all[1]}), Sorted({P("sub/c.txt"), P("sub/deep/d.txt")}));
    EXPECT_EQ(all[2], P("a.txt"));
    EXPECT_EQ(Sorted(PathUtils::GetDirectoryFilePath(m_dir, {}, false)), Sorted({P("a.TXT"), P("a.txt"), P("b.json")}));
    // For names, the third argument keeps the extension and the fourth includes sub-folders, while
    // GetDirectoryFilePath takes the sub-folder choice third.
    EXPECT_EQ(Sorted(PathUtils::GetDirectoryFileNames(m_dir, {".txt", ".json"}, false, true)),
              (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(Sorted(PathUtils::GetDirectoryFileNames(m_dir, {".json"}, true, false)),
              std::vector<std::string>{"b.json"});
}

TEST_F(FileToolTest, ListedPathsUseForwardSlashes) {
    // On POSIX systems a backslash is an ordinary character in a file name; the listing still has
    // to show it as a slash.
    Put("back\\slash.txt");
    EXPECT_EQ(PathUtils::GetDirectoryFilePath(m_dir, {}, true), std::vector<std::string>{P("back/slash.txt")});
}

TEST_F(FileToolTest, MissingFolderListsNothingAndLogs) {
    testsupport::LogCapture log;
    EXPECT_TRUE(PathUtils::GetDirectoryFilePath(P("none"), {}, true).empty());
    // The message is compared in full. It is checked before GetDirectorys runs, so the test says
    // nothing about what that call logs.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"不存在目录：" + P("none")});
    EXPECT_TRUE(PathUtils::GetDirectorys(P("none"), true).empty());
}

TEST_F(FileToolTest, DirectorysGivesOwnSubFoldersBeforeDeeperOnes) {
    fs::create_directories(P("a/a1/a2"));
    fs::create_directories(P("b"));
    auto own = PathUtils::GetDirectorys(m_dir, false);
    EXPECT_EQ(Sorted(own), Sorted({P("a"), P("b")}));
    auto all = PathUtils::GetDirectorys(m_dir, true);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(Sorted({all[0], all[1]}), Sorted({P("a"), P("b")}));
    // Only a has folders below it, so the order of the deeper entries is fixed and can be compared
    // without sorting.
    EXPECT_EQ(all[2], P("a/a1"));
    EXPECT_EQ(all[3], P("a/a1/a2"));
}

// CreatFilePath treats the last part as a file name and makes only the folders above it; CreatPath
// makes the whole path as folders.
TEST_F(FileToolTest, CreatFilePathAndCreatPathMakeAllLevels) {
    FileTool::CreatFilePath(P("x/y/z/file.txt"));
    EXPECT_TRUE(fs::is_directory(P("x/y/z")));
    EXPECT_FALSE(fs::exists(P("x/y/z/file.txt")));
    FileTool::CreatPath(P("p/q"));
    EXPECT_TRUE(fs::is_directory(P("p/q")));
    FileTool::CreatFilePath("bare-name.txt");  // no folder part: nothing to do
}

TEST_F(FileToolTest, DeleteDirectoriesEmptyTheFolderButKeepIt) {
    // Both functions share one signature, so they can go through the same steps. The tree is built
    // anew in each round because the first leaves t empty.
    for (auto del : {&FileTool::DeleteDirectory, &FileTool::SafeDeleteDirectory}) {
        Put("t/a.txt");
        Put("t/s/b.txt");
        Put("t/s/s2/c.txt");
        del(P("t"));
        EXPECT_TRUE(fs::is_directory(P("t")));
        EXPECT_TRUE(fs::is_empty(P("t")));
    }
    EXPECT_THROW(FileTool::DeleteDirectory(P("missing")), fs::filesystem_error);
    // The Safe form also throws when the folder itself is missing.
    EXPECT_THROW(FileTool::SafeDeleteDirectory(P("missing")), fs::filesystem_error);
}

// Walking into the link would delete keep.txt, which lies outside the folder being emptied. A link
// left over from the first round would also make create_directory_symlink throw in the second.
TEST_F(FileToolTest, DeleteDirectoriesRemoveLinksWithoutWalkingThem) {
    for (auto del : {&FileTool::DeleteDirectory, &FileTool::SafeDeleteDirectory}) {
        Put("outside/keep.txt");
        fs::create_directories(P("t"));
        fs::create_directory_symlink(P("outside"), P("t/link"));
        del(P("t"));
        EXPECT_TRUE(fs::is_empty(P("t")));
        EXPECT_TRUE(fs::exists(P("outside/keep.txt")));
    }
}

TEST_F(FileToolTest, CopyDirectoryCopiesTheTreeAndRefusesExistingFiles) {
    Put("src/a.txt", "A");
    Put("src/s/b.txt", "B");
    FileTool::CopyDirectory(P("src"), P("dst"));
    EXPECT_EQ(engine::ReadWholeFile(P("dst/a.txt")), "A");
    EXPECT_EQ(engine::ReadWholeFile(P("dst/s/b.txt")), "B");
    Put("src/a.txt", "changed");
    // The destination already has a.txt, so the copy throws and the old content "A" survives.
    // SafeCopyDirectory meets the same conflict, and later a missing source, without throwing.
    EXPECT_THROW(FileTool::CopyDirectory(P("src"), P("dst")), fs::filesystem_error);
    EXPECT_EQ(engine::ReadWholeFile(P("dst/a.txt")), "A");
    EXPECT_NO_THROW(FileTool::SafeCopyDirectory(P("src"), P("dst")));
    EXPECT_NO_THROW(FileTool::SafeCopyDirectory(P("missing"), P("dst2")));
}

// Both arguments are full paths. A missing source is passed over without an exception and creates
// nothing.
TEST_F(FileToolTest, ChangeFileNameMovesAnExistingFile) {
    Put("old.txt", "o");
    FileTool::ChangeFileName(P("old.txt"), P("new.txt"));
    EXPECT_FALSE(fs::exists(P("old.txt")));
    EXPECT_EQ(engine::ReadWholeFile(P("new.txt")), "o");
    EXPECT_NO_THROW(FileTool::ChangeFileName(P("gone.txt"), P("other.txt")));
    EXPECT_FALSE(fs::exists(P("other.txt")));
}

TEST_F(FileToolTest, RecursionFileExecuteVisitsMatchingFilesAndSurvivesHandlerErrors) {
    Put("a.lua");
    Put("b.txt");
    Put("s/c.lua");
    Put("s/bad.lua");
    std::vector<std::string> seen;
    // The path is recorded before the throw, so bad.lua counts as visited. The lambda refers to
    // the local list, so the handle must not be called after this test ends.
    FileExecuteHandle handle = FileExecuteHandle::Bind(this, [&](const std::string& path) {
        seen.push_back(path);
        if (path.find("bad") != std::string::npos) throw std::runtime_error("boom");
    });
    testsupport::LogCapture log;
    // Here the extension has no dot. The exception for bad.lua is caught for that one file and
    // logged with its path and text, and the walk continues.
    FileTool::RecursionFileExecute(m_dir, std::string("lua"), handle);
    EXPECT_EQ(Sorted(seen), Sorted({P("a.lua"), P("s/bad.lua"), P("s/c.lua")}));
    EXPECT_EQ(seen[0], P("a.lua"));  // the folder's own files before its sub-folders'
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"RecursionFileExecute Error :" + P("s/bad.lua") + " Exception:boom"});
    seen.clear();
    FileTool::RecursionFileExecute(m_dir, std::nullopt, handle);
    // Without an extension each file is visited, so b.txt joins the three Lua files.
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(FileToolTest, AllFileNamesByPathFiltersByExtensionList) {
    Put("a.json");
    Put("b.txt");
    Put("README");
    Put("s/c.json");
    using List = std::optional<std::vector<std::string>>;
    auto json = FileTool::GetAllFileNamesByPath(m_dir, List({"json"}));
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[0], P("a.json"));
    EXPECT_EQ(json[1], P("s/c.json"));
    // A list that is present but empty matches only files without an extension, which leaves
    // README. nullopt turns the filter off, and PathUtils does that with an empty list instead.
    EXPECT_EQ(FileTool::GetAllFileNamesByPath(m_dir, List(std::vector<std::string>{})),
              std::vector<std::string>{P("README")});
    EXPECT_EQ(FileTool::GetAllFileNamesByPath(m_dir, std::nullopt).size(), 4u);
}

// The leading one bits of the first byte give the sequence length: C3 is 11000011, so two bytes,
// and E5 is 11100101, so three. Each following byte must begin with the bits 10, which 41
// (01000001) does not. One leading one bit, or seven and more, cannot start a sequence.
TEST(FileToolEncoding, Utf8SniffCases) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool utf8;
    };
    const Case cases[] = {
        {{}, true},
        {{'a', 'b'}, true},
        {{0xC3, 0xA9}, true},
        {{0xE5, 0xAF, 0x86}, true},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, true},  // five-byte form: the sniff is lenient
        {{0xC3}, false},                         // sequence open at the end
        {{0xE5, 0xAF}, false},
        {{0x80}, false},                         // one leading one bit
        {{0xFE, 0x80}, false},                   // seven
        {{0xFF}, false},
        {{0xC3, 0x41}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(FileTool::IsUTF8Bytes(c.bytes), c.utf8);
    }
}

TEST(FileToolEncoding, EncodingTypeCases) {
    struct Case {
        std::string bytes;
        TextFileEncoding encoding;
    };
    // Some literals are split because a hex escape swallows all hex digits after it: "\xBFabc"
    // would be read as one escape, whereas h is no hex digit and needs no split. The explicit
    // length 4 keeps the zero bytes, at which a plain C string would end.
    const Case cases[] = {
        {"plain", TextFileEncoding::UTF8},
        {"\xEF\xBB\xBF" "abc", TextFileEncoding::UTF8},
        {"\xEF\xBB\xBF\xFF", TextFileEncoding::UTF8},
        {std::string("\xFF\xFE" "A\0", 4), TextFileEncoding::Unicode},
        {std::string("\xFE\xFF\0A", 4), TextFileEncoding::BigEndianUnicode},
        {std::string("\xFF\xFEh\0", 4), TextFileEncoding::Default},
        {"caf\xE9", TextFileEncoding::Default},
    };
    // A UTF-8 mark settles the matter even when FF follows. After FF FE the third byte counts too:
    // 41 gives Unicode and 68 gives Default. Without a mark the bytes are sniffed, and the E9
    // ending "caf\xE9" opens a three-byte sequence that never closes, hence Default.
    for (const auto& c : cases) {
        std::istringstream in(c.bytes);
        EXPECT_EQ(FileTool::GetEncodingType(in), c.encoding) << c.bytes;
    }
    EXPECT_THROW(FileTool::GetEncodingType(engine::Application::root() + "/missing.txt"), std::runtime_error);
}

// Each step reads what the previous one wrote, so decoding is tested along with encoding. An empty
// destination rewrites the source in place.
TEST(FileToolEncoding, ConvertFileEncodingRewritesInTheTargetEncoding) {
    std::string src = engine::Application::root() + "/enc/src.txt";
    std::string dst = engine::Application::root() + "/enc/dst.txt";
    ASSERT_TRUE(engine::WriteFileAtomic(src, "h\xC3\xA9!"));
    ASSERT_TRUE(FileTool::ConvertFileEncoding(src, dst, TextFileEncoding::Unicode));
    // Two bytes of mark and two for each of the three characters, low byte first, make 8.
    EXPECT_EQ(engine::ReadWholeFile(dst), std::string("\xFF\xFEh\0\xE9\0!\0", 8));
    // The file now starts with FF FE 68, which GetEncodingType calls Default, yet it is decoded as
    // UTF-16, so the conversion does not rest on that result alone.
    ASSERT_TRUE(FileTool::ConvertFileEncoding(dst, "", TextFileEncoding::BigEndianUnicode));
    EXPECT_EQ(engine::ReadWholeFile(dst), std::string("\xFE\xFF\0h\0\xE9\0!", 8));
    ASSERT_TRUE(FileTool::ConvertFileEncoding(dst, "", TextFileEncoding::UTF8));
    EXPECT_EQ(engine::ReadWholeFile(dst), "\xEF\xBB\xBFh\xC3\xA9!");
    // Default also writes UTF-8 but leaves out the three-byte mark that the UTF8 target adds.
    ASSERT_TRUE(FileTool::ConvertFileEncoding(dst, "", TextFileEncoding::Default));
    EXPECT_EQ(engine::ReadWholeFile(dst), "h\xC3\xA9!");
}

TEST(FileToolEncoding, ConvertFileEncodingRefusesUndecodableText) {
    std::string src = engine::Application::root() + "/enc/latin.txt";
    ASSERT_TRUE(engine::WriteFileAtomic(src, "caf\xE9"));
    testsupport::LogCapture log;
    EXPECT_FALSE(FileTool::ConvertFileEncoding(src, "", TextFileEncoding::Unicode));
    // The conversion was to happen in place, so unchanged bytes show that nothing is written when
    // decoding fails.
    EXPECT_EQ(engine::ReadWholeFile(src), "caf\xE9");
    EXPECT_FALSE(FileTool::ConvertFileEncoding(src + ".missing", "", TextFileEncoding::UTF8));
    // One error for the undecodable text and one for the missing file; both calls return false
    // instead of throwing.
    EXPECT_EQ(log.Errors().size(), 2u);
}

}  // namespace
