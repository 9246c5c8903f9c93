/*
 * Exercises the journal that AppendRecord keeps next to a record table, so that adding an entry
 * need not rewrite the table. A whole-table write folds the journal in and removes it, and a load
 * after CleanCache combines table and journal. The tests damage or restore the journal by hand
 * between those steps to imitate a process that ended midway. CleanCache must come before a check
 * of what is on disk, since reads are otherwise answered from memory.
 */
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "RecordFixture.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

class RecordJournalTest : public RecordTest {
protected:
    static std::string Journal(const std::string& table) { return RecordFile(table) + ".journal"; }
    static std::string Name(int i) { return "bundle" + std::to_string(i); }
    // Pads on the left with 'a' to 32 characters, so Hash(12) is thirty 'a's and then "12". The
    // constant length keeps the entries nearly equal in size, and the number keeps them distinct.
    static std::string Hash(int i) {
        std::string h = std::to_string(i);
        return std::string(32 - h.size(), 'a') + h;
    }
    // Answers 0 for a file that cannot be read. Replacing a file by rename gives it another inode,
    // so an equal number shows that the table was not swapped for a new one.
    static ino_t Inode(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    // The error_code overload keeps a missing file from throwing; it counts as 0 bytes.
    static uintmax_t Size(const std::string& path) {
        std::error_code ec;
        uintmax_t n = fs::file_size(path, ec);
        return ec ? 0 : n;
    }
};

}  // namespace

TEST_F(RecordJournalTest, ARunOfAppendsWritesBytesInProportionToItsLength) {
    ASSERT_TRUE(RecordManager::SaveRecord("HotUpdateRecord", "UseHotUpdate", false));
    const ino_t table = Inode(RecordFile("HotUpdateRecord"));
    const uintmax_t tableBytes = Size(RecordFile("HotUpdateRecord"));
    ASSERT_NE(table, 0u);
    int done = 0;
    // The steps are cumulative: done carries over, so the pass for 10 appends only entries 1 to 9.
    for (int n : {1, 10, 100, 300}) {
        for (int i = done; i < n; ++i, ++done)
            ASSERT_TRUE(RecordManager::AppendRecord("HotUpdateRecord", Name(i), Hash(i)));
        // The table file is not rewritten; each entry adds one line of fixed size.
        EXPECT_EQ(Inode(RecordFile("HotUpdateRecord")), table) << n;
        EXPECT_EQ(Size(RecordFile("HotUpdateRecord")), tableBytes) << n;
        // Allows 100 bytes for the header and 120 for each entry, so 300 entries may take 36100
        // bytes. Growth faster than linear would break the bound.
        EXPECT_LE(Size(Journal("HotUpdateRecord")), 100u + static_cast<uintmax_t>(n) * 120u) << n;
    }
    RecordManager::CleanCache();
    const RecordTable& back = RecordManager::GetData("HotUpdateRecord");
    // The 300 appended entries plus UseHotUpdate from the table file.
    EXPECT_EQ(back.size(), 301u);
    for (int i : {0, 1, 99, 299}) EXPECT_EQ(RecordManager::GetStringRecord("HotUpdateRecord", Name(i), ""), Hash(i));
    // The default is true, so false can only come from the stored value.
    EXPECT_FALSE(RecordManager::GetBoolRecord("HotUpdateRecord", "UseHotUpdate", true));
}

TEST_F(RecordJournalTest, AWholeTableWriteFoldsTheJournalInAndKeepsTheTableFormat) {
    ASSERT_TRUE(RecordManager::AppendRecord("HotUpdateRecord", "a", Hash(1)));
    ASSERT_TRUE(RecordManager::AppendRecord("HotUpdateRecord", "a", Hash(2)));  // the later value wins
    ASSERT_TRUE(RecordManager::SaveRecord("HotUpdateRecord", "UseHotUpdate", true));
    EXPECT_FALSE(fs::exists(Journal("HotUpdateRecord")));
    const std::string text = ReadText(RecordFile("HotUpdateRecord")).value_or("");
    // Key "a" appears once, with the second hash and ahead of UseHotUpdate, in the same form that
    // a table without a journal has.
    EXPECT_EQ(text, "{\"a\":\"{\\\"m_type\\\":0,\\\"m_content\\\":\\\"" + Hash(2) +
                        "\\\",\\\"m_enumType\\\":\\\"\\\"}\",\"UseHotUpdate\":\"{\\\"m_type\\\":1,\\\"m_content\\\":"
                        "\\\"True\\\",\\\"m_enumType\\\":\\\"\\\"}\"}");
    RecordManager::CleanCache();
    EXPECT_EQ(RecordManager::GetStringRecord("HotUpdateRecord", "a", ""), Hash(2));
}

TEST_F(RecordJournalTest, ATornLastEntryLosesNothingRecordedBefore) {
    // Cut-off tails a crash can leave: part of a line, a whole garbage line, a
    // line that parses but is not an entry.
    const std::string tails[] = {"{\"bundle9\":\"{\\\"m_ty", "\x01\x02garbage\n", "[1,2]\n"};
    for (const std::string& tail : tails) {
        // Each tail starts from an empty folder, so the counts below do not include entries from
        // the previous round.
        RecordManager::CleanAllRecord();
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(RecordManager::AppendRecord("HotUpdateRecord", Name(i), Hash(i)));
        // Written past the manager, which still holds the good table in its cache; the CleanCache
        // that follows forces the damaged journal to be read.
        std::ofstream(Journal("HotUpdateRecord"), std::ios::binary | std::ios::app) << tail;
        RecordManager::CleanCache();
        testsupport::LogCapture log;
        EXPECT_EQ(RecordManager::GetData("HotUpdateRecord").size(), 3u) << tail;
        EXPECT_TRUE(log.Contains("cut-off entry"));
        // The next write does not append after the torn tail: everything stays readable.
        ASSERT_TRUE(RecordManager::AppendRecord("HotUpdateRecord", Name(3), Hash(3)));
        ASSERT_TRUE(RecordManager::AppendRecord("HotUpdateRecord", Name(4), Hash(4)));
        RecordManager::CleanCache();
        // Three entries from before the tail and two after it. Had the new lines been joined to
        // the torn one, bundle3 would be lost.
        EXPECT_EQ(RecordManager::GetData("HotUpdateRecord").size(), 5u) << tail;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(RecordManager::GetStringRecord("HotUpdateRecord", Name(i), ""), Hash(i)) << tail;
    }
}

TEST_F(RecordJournalTest, AJournalLeftByACutOffFoldIsNotAppliedAgain) {
    ASSERT_TRUE(RecordManager::SaveRecord("HotUpdateRecord", "keep", Hash(7)));
    ASSERT_TRUE(RecordManager::AppendRecord("HotUpdateRecord", "gone", Hash(8)));
    const std::string journal = ReadText(Journal("HotUpdateRecord")).value_or("");
    ASSERT_FALSE(journal.empty());
    // A fold that removes the entry again, then the journal back as if the
    // process had ended between writing the table and removing the journal.
    RecordTable kept = RecordManager::GetData("HotUpdateRecord");
    kept.erase("gone");
    kept.SetRecord("keep", Hash(9));
    ASSERT_TRUE(RecordManager::SaveData("HotUpdateRecord", kept));
    // The table text has changed since this journal was begun, so it no longer extends the table
    // and must be ignored. Applying it would bring "gone" back.
    WriteText(Journal("HotUpdateRecord"), journal);
    RecordManager::CleanCache();
    EXPECT_EQ(RecordManager::GetStringRecord("HotUpdateRecord", "gone", "none"), "none");
    EXPECT_EQ(RecordManager::GetStringRecord("HotUpdateRecord", "keep", ""), Hash(9));
    // A fold that writes back exactly the text the journal extends removes the journal first.
    RecordManager::CleanAllRecord();
    // Leaves the table as "{}", which is also what saving an empty table writes. The text then
    // cannot show that the journal is stale, so the journal has to go before the table is written.
    ASSERT_TRUE(RecordManager::CleanRecord("HotUpdateRecord"));
    ASSERT_TRUE(RecordManager::AppendRecord("HotUpdateRecord", "gone", Hash(8)));
    ASSERT_TRUE(fs::exists(Journal("HotUpdateRecord")));
    ASSERT_TRUE(RecordManager::SaveData("HotUpdateRecord", RecordTable()));
    EXPECT_FALSE(fs::exists(Journal("HotUpdateRecord")));
    RecordManager::CleanCache();
    EXPECT_TRUE(RecordManager::GetData("HotUpdateRecord").empty());
}

TEST_F(RecordJournalTest, AnAppendThatCannotBeWrittenFallsBackAndReportsFailure) {
    ASSERT_TRUE(RecordManager::SaveRecord("HotUpdateRecord", "first", Hash(1)));
    {
        // The limit stops both the journal append and the fallback to a whole-table write, so
        // AppendRecord has to answer false. It applies until the end of this block.
        FileSizeLimit limit(40);  // too small for a journal header and entry, or the table
        EXPECT_FALSE(RecordManager::AppendRecord("HotUpdateRecord", "second", Hash(2)));
    }
    RecordManager::CleanCache();
    EXPECT_EQ(RecordManager::GetStringRecord("HotUpdateRecord", "first", ""), Hash(1));
    // A failed append must not block later ones: this one has to be readable next to "first" after
    // a reload.
    ASSERT_TRUE(RecordManager::AppendRecord("HotUpdateRecord", "third", Hash(3)));
    RecordManager::CleanCache();
    EXPECT_EQ(RecordManager::GetStringRecord("HotUpdateRecord", "third", ""), Hash(3));
    EXPECT_EQ(RecordManager::GetStringRecord("HotUpdateRecord", "first", ""), Hash(1));
}
