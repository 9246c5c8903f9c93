/*
 * Checks that moving a broken file aside numbers the copies upwards and keeps only the newest five
 * of that file, leaving similar names alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/FileIO.h"

namespace fs = std::filesystem;

namespace {

// A set, because directory iteration has no fixed order.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

}  // namespace

TEST(FileIO, FilesMovedAsideKeepOnlyTheNewestFewOfThatFile) {
    // A writable array, since mkdtemp fills in the X characters in place.
    char pattern[] = "/tmp/museum-aside-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder(pattern);
    const std::string path = (folder / "Store.dat").string();
    // Two names the cleanup must not count or delete: another file's copy, and a suffix that is no
    // number.
    ASSERT_TRUE(engine::WriteFileAtomic((folder / "Other.dat.bad-1").string(), "other"));
    ASSERT_TRUE(engine::WriteFileAtomic(path + ".bad-x", "not a number"));
    for (int i = 1; i <= 8; ++i) {
        ASSERT_TRUE(engine::WriteFileAtomic(path, "broken " + std::to_string(i)));
        EXPECT_EQ(engine::MoveFileAside(path), path + ".bad-" + std::to_string(i));
        EXPECT_FALSE(fs::exists(path));
    }
    // Eight moves leave numbers 4 to 8; 1 to 3 were dropped as newer ones arrived.
    EXPECT_EQ(Names(folder), (std::set<std::string>{"Other.dat.bad-1", "Store.dat.bad-x", "Store.dat.bad-4",
                                                    "Store.dat.bad-5", "Store.dat.bad-6", "Store.dat.bad-7",
                                                    "Store.dat.bad-8"}));
    EXPECT_EQ(engine::ReadWholeFile(path + ".bad-8"), "broken 8");
    EXPECT_EQ(engine::ReadWholeFile(path + ".bad-4"), "broken 4");
    fs::remove_all(folder);
}
