// Record tables: the file form, write-through, reading back, bad files, failed
// writes and refused names.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "RecordFixture.h"
#include "assets/RecordManager.h"
#include "assets/RecordTable.h"
#include "engine/TypeRegistry.h"
#include "support/LogCapture.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;
namespace fs = std::filesystem;

namespace {

// Sample type for the generic overloads, which store a value as serializer text. The initial price
// gives a default-built value a defined content.
struct RecPay {
    std::string goodsId;
    int32_t price = 0;
};
// Registered by name below, since the table stores the name of an enum value and not its number.
enum class RecMode { Off = 0, Quick = 1 };

}  // namespace

MUSEUM_REGISTER_TYPE(RecPay, void);
// The fields are serialized in the order given here, and the tests compare the file text exactly,
// so swapping them breaks the expected goodsId, price sequence.
MUSEUM_REGISTER_FIELDS(RecPay, goodsId, price);
MUSEUM_REGISTER_ENUM(RecMode, {{"Off", 0}, {"Quick", 1}});

namespace {

using RecordManagerTest = RecordTest;

// The field record of each value type, as a member of a record file.
const char* kAllTypesFile =
    R"({"text":"{\"m_type\":0,\"m_content\":\"博物馆\",\"m_enumType\":\"\"}",)"
    R"("count":"{\"m_type\":2,\"m_content\":\"-12\",\"m_enumType\":\"\"}",)"
    R"("open":"{\"m_type\":1,\"m_content\":\"True\",\"m_enumType\":\"\"}",)"
    R"("volume":"{\"m_type\":3,\"m_content\":\"0.5\",\"m_enumType\":\"\"}",)"
    R"("pos2":"{\"m_type\":4,\"m_content\":\"1.5,2\",\"m_enumType\":\"\"}",)"
    R"("pos3":"{\"m_type\":5,\"m_content\":\"1,2,3\",\"m_enumType\":\"\"}",)"
    R"("tint":"{\"m_type\":6,\"m_content\":\"1,0,0.5,1\",\"m_enumType\":\"\"}"})";

}  // namespace

TEST_F(RecordManagerTest, MissingTableReadsAsDefaultAndCreatesNoFile) {
    // Asking with both defaults shows that the answer is the caller's value and not a fixed one.
    EXPECT_TRUE(RecordManager::GetBoolRecord("GuideRecord", "GuideSwitch", true));
    EXPECT_FALSE(RecordManager::GetBoolRecord("GuideRecord", "GuideSwitch", false));
    EXPECT_TRUE(RecordManager::GetData("GuideRecord").empty());
    // Even the folder must be absent: a read may cache an empty table but must not touch the disk.
    EXPECT_FALSE(fs::exists(RecordDir()));
}

TEST_F(RecordManagerTest, SavedFloatIsWrittenAsItsFieldRecordAndReadsBackAfterCacheClean) {
    EXPECT_TRUE(RecordManager::SaveRecord("GameSettingData", "MusicVolume", 0.5f));
    // The value is encoded twice. Each member is a string that itself holds a JSON object, hence
    // the escaped quotes, and the number sits in m_content as text.
    EXPECT_EQ(ReadText(RecordFile("GameSettingData")),
              R"({"MusicVolume":"{\"m_type\":3,\"m_content\":\"0.5\",\"m_enumType\":\"\"}"})");
    RecordManager::CleanCache();
    EXPECT_EQ(RecordManager::GetFloatRecord("GameSettingData", "MusicVolume", 1.0f), 0.5f);
}

TEST_F(RecordManagerTest, EachValueTypeIsWrittenInInsertionOrderAndReadBack) {
    // A string literal converts to bool more readily than to std::string in overload resolution.
    // The expected m_type 0, not 1, shows that it was stored as text.
    EXPECT_TRUE(RecordManager::SaveRecord("Types", "text", "博物馆"));
    EXPECT_TRUE(RecordManager::SaveRecord("Types", "count", int32_t{-12}));
    EXPECT_TRUE(RecordManager::SaveRecord("Types", "open", true));
    EXPECT_TRUE(RecordManager::SaveRecord("Types", "volume", 0.5f));
    EXPECT_TRUE(RecordManager::SaveRecord("Types", "pos2", Vector2(1.5f, 2)));
    EXPECT_TRUE(RecordManager::SaveRecord("Types", "pos3", Vector3(1, 2, 3)));
    EXPECT_TRUE(RecordManager::SaveRecord("Types", "tint", Color{1, 0, 0.5f, 1}));
    // Comparing the whole file checks the order of the keys as well as the text form of each type:
    // 0.5f becomes "0.5" and true becomes "True".
    EXPECT_EQ(ReadText(RecordFile("Types")), kAllTypesFile);
}

TEST_F(RecordManagerTest, HandWrittenFileReadsWithEachTypedGetter) {
    // The file is written by hand, so the getters are tested against the format itself and not
    // against whatever SaveRecord produces.
    WriteText(RecordFile("Types"), kAllTypesFile);
    EXPECT_EQ(RecordManager::GetStringRecord("Types", "text", "none"), "博物馆");
    EXPECT_EQ(RecordManager::GetIntRecord("Types", "count", 0), -12);
    EXPECT_TRUE(RecordManager::GetBoolRecord("Types", "open", false));
    EXPECT_EQ(RecordManager::GetFloatRecord("Types", "volume", 0), 0.5f);
    EXPECT_EQ(RecordManager::GetVector2Record("Types", "pos2", {}), Vector2(1.5f, 2));
    EXPECT_EQ(RecordManager::GetVector3Record("Types", "pos3", {}), Vector3(1, 2, 3));
    EXPECT_EQ(RecordManager::GetColorRecord("Types", "tint", {}), (Color{1, 0, 0.5f, 1}));
    // Absent keys give the default; reads write nothing.
    EXPECT_EQ(RecordManager::GetIntRecord("Types", "missing", 7), 7);
    // Keys are case-sensitive: "text" exists but "Text" does not, so the default comes back.
    EXPECT_EQ(RecordManager::GetStringRecord("Types", "Text", "case"), "case");
    EXPECT_EQ(ReadText(RecordFile("Types")), kAllTypesFile);
}

TEST_F(RecordManagerTest, StoredTextThatDoesNotConvertGivesTheDefaultWithAnError) {
    WriteText(RecordFile("T"), kAllTypesFile);
    testsupport::LogCapture log;
    // The content is not a number, so the caller's 5 is returned and one error is logged. An
    // absent key also gives the default, so only the log tells the two apart.
    EXPECT_EQ(RecordManager::GetIntRecord("T", "text", 5), 5);
    // "-12" is a single number where three components are needed, which accounts for the second
    // error.
    EXPECT_EQ(RecordManager::GetVector3Record("T", "count", Vector3(9, 9, 9)), Vector3(9, 9, 9));
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(RecordManagerTest, RewritingAKeyKeepsItsFirstPlace) {
    RecordManager::SaveRecord("Order", "a", int32_t{1});
    RecordManager::SaveRecord("Order", "b", int32_t{2});
    // The key changes from integer to string and still stays ahead of "b"; the value and its
    // m_type are replaced in place.
    RecordManager::SaveRecord("Order", "a", "x");
    EXPECT_EQ(ReadText(RecordFile("Order")),
              R"({"a":"{\"m_type\":0,\"m_content\":\"x\",\"m_enumType\":\"\"}",)"
              R"("b":"{\"m_type\":2,\"m_content\":\"2\",\"m_enumType\":\"\"}"})");
}

TEST_F(RecordManagerTest, GetDataGivesTheSameCachedTableAndSaveDataReplacesIt) {
    RecordTable& first = RecordManager::GetData("Same");
    // Equal addresses mean that both calls hand out the cached table itself, not a copy.
    EXPECT_EQ(&first, &RecordManager::GetData("Same"));

    RecordTable other;
    other.SetRecord("x", int32_t{1});
    EXPECT_TRUE(RecordManager::SaveData("Same", other));
    // Read without cleaning the cache, so SaveData must have updated the table in memory as well
    // as the file.
    EXPECT_EQ(RecordManager::GetIntRecord("Same", "x", 0), 1);
    // A later write keeps what SaveData stored.
    RecordManager::SaveRecord("Same", "y", int32_t{2});
    RecordManager::CleanCache();
    // After the reload both keys come from disk. A SaveRecord working from the table that existed
    // before SaveData would have lost "x".
    EXPECT_EQ(RecordManager::GetIntRecord("Same", "x", 0), 1);
    EXPECT_EQ(RecordManager::GetIntRecord("Same", "y", 0), 2);
}

TEST_F(RecordManagerTest, CleanRecordLeavesAnEmptyObjectAndCleanAllRecordRemovesTheFolder) {
    RecordManager::SaveRecord("GuideRecord", "step", int32_t{3});
    RecordManager::SaveRecord("Other", "k", true);
    EXPECT_TRUE(RecordManager::CleanRecord("GuideRecord"));
    // Cleaning one table empties its file and keeps it in place; only CleanAllRecord removes
    // files.
    EXPECT_EQ(ReadText(RecordFile("GuideRecord")), "{}");
    RecordManager::CleanCache();
    EXPECT_TRUE(RecordManager::GetData("GuideRecord").empty());
    EXPECT_TRUE(RecordManager::GetBoolRecord("Other", "k", false));

    EXPECT_TRUE(RecordManager::CleanAllRecord());
    EXPECT_FALSE(fs::exists(RecordDir()));
    // No CleanCache comes before this read, so CleanAllRecord must drop the cached tables too;
    // otherwise the stored true would still be returned.
    EXPECT_FALSE(RecordManager::GetBoolRecord("Other", "k", false));
}

TEST_F(RecordManagerTest, GenericValuesAreStoredAsSerializerTextAndReadBack) {
    EXPECT_TRUE(RecordManager::SaveRecord("localPayInfo", "pay", RecPay{"g1", 6}));
    // Three layers are nested here: the RecPay object is text inside m_content, which lies in a
    // field record that is itself a string member. Each layer escapes the quotes of the one
    // within. The m_type is 0, the same as for a plain string.
    EXPECT_EQ(ReadText(RecordFile("localPayInfo")),
              R"({"pay":"{\"m_type\":0,\"m_content\":\"{\\\"goodsId\\\":\\\"g1\\\",\\\"price\\\":6}\",\"m_enumType\":\"\"}"})");
    RecordManager::CleanCache();
    RecPay back = RecordManager::GetTRecord("localPayInfo", "pay", RecPay{});
    EXPECT_EQ(back.goodsId, "g1");
    EXPECT_EQ(back.price, 6);

    std::vector<RecPay> queue{{"a", 1}, {"b", 2}};
    RecordManager::SaveRecord("ResendMsgFile", "user1", queue);
    // Containers go the same way as single values, and the default argument settles the type to
    // read back.
    auto readQueue = RecordManager::GetTRecord("ResendMsgFile", "user1", std::vector<RecPay>{});
    ASSERT_EQ(readQueue.size(), 2u);
    EXPECT_EQ(readQueue[1].goodsId, "b");

    EXPECT_EQ(RecordManager::GetTRecord("ResendMsgFile", "nobody", RecPay{"default", 0}).goodsId, "default");
    // Stored as an ordinary string, this is a valid field record whose content cannot be parsed as
    // a RecPay. The failure therefore belongs to GetTRecord and not to loading the table.
    RecordManager::SaveRecord("ResendMsgFile", "broken", "{not json");
    // Capture starts only here, so the count of one covers just the failed parse.
    testsupport::LogCapture log;
    EXPECT_EQ(RecordManager::GetTRecord("ResendMsgFile", "broken", RecPay{"default", 0}).goodsId, "default");
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(RecordManagerTest, UnreadableFileReadsEmptyAndIsMovedAsideBeforeTheNextWrite) {
    // The cases are plain text, two valid JSON values that are not objects, white space alone and
    // an object cut off in the middle.
    const std::string bad[] = {"not json", "[1,2]", "\"text\"", "  \n", "{\"k\":"};
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        // Removes the .bad-1 file of the previous round, so every round can expect that same
        // number.
        RecordManager::CleanAllRecord();
        WriteText(RecordFile("Bad"), text);
        testsupport::LogCapture log;
        EXPECT_TRUE(RecordManager::GetData("Bad").empty());
        EXPECT_FALSE(log.Errors().empty());

        // The write succeeds although the file was unreadable: the old content is moved to .bad-1
        // first, so nothing a user could still recover is overwritten.
        EXPECT_TRUE(RecordManager::SaveRecord("Bad", "k", int32_t{1}));
        EXPECT_EQ(ReadText(RecordFile("Bad") + ".bad-1"), text);
        EXPECT_EQ(ReadText(RecordFile("Bad")), R"({"k":"{\"m_type\":2,\"m_content\":\"1\",\"m_enumType\":\"\"}"})");
        // Only once: the next write just replaces the new file.
        RecordManager::SaveRecord("Bad", "k", int32_t{2});
        // Once a good file has been written, the table no longer counts as damaged. Without that,
        // each later write would set another copy aside.
        EXPECT_FALSE(fs::exists(RecordFile("Bad") + ".bad-2"));
    }
}

TEST_F(RecordManagerTest, MembersThatAreNoFieldRecordAreLeftOutAndTheFileKeptAside) {
    // One member is a usable field record, one is a string that holds no JSON, and one has an
    // m_type of the wrong kind.
    const std::string text =
        R"({"good":"{\"m_type\":2,\"m_content\":\"4\",\"m_enumType\":\"\"}",)"
        R"("plain":"not a field","wrong":"{\"m_type\":\"two\"}"})";
    WriteText(RecordFile("Mixed"), text);
    testsupport::LogCapture log;
    EXPECT_EQ(RecordManager::GetIntRecord("Mixed", "good", 0), 4);
    // Only "good" is kept. This read uses the cached table, so the bad members are not logged a
    // second time.
    EXPECT_EQ(RecordManager::GetData("Mixed").size(), 1u);
    EXPECT_EQ(log.Errors().size(), 3u);  // two members, then the file

    RecordManager::SaveRecord("Mixed", "new", true);
    // The copy holds the complete original text, including the two members dropped on load, while
    // the new file has "good" followed by "new".
    EXPECT_EQ(ReadText(RecordFile("Mixed") + ".bad-1"), text);
    EXPECT_EQ(ReadText(RecordFile("Mixed")),
              R"({"good":"{\"m_type\":2,\"m_content\":\"4\",\"m_enumType\":\"\"}",)"
              R"("new":"{\"m_type\":1,\"m_content\":\"True\",\"m_enumType\":\"\"}"})");
}

TEST_F(RecordManagerTest, FailedWriteKeepsTheOldFileAndAnswersFalse) {
    ASSERT_TRUE(RecordManager::SaveRecord("Settings", "a", int32_t{1}));
    // Kept for a byte-for-byte comparison after the failed write.
    const auto before = ReadText(RecordFile("Settings"));
    testsupport::LogCapture log;
    {
        // 16 bytes is less than even one stored field record takes, so the write fails partway.
        // The limit is lifted at the end of the block, before the later saves.
        FileSizeLimit limit(16);
        EXPECT_FALSE(RecordManager::SaveRecord("Settings", "b", int32_t{2}));
    }
    EXPECT_FALSE(log.Errors().empty());
    EXPECT_EQ(ReadText(RecordFile("Settings")), before);
    // Listing the folder finds leftovers under whatever name a temporary file might have.
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(RecordDir())) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"Settings.json"});  // no temporary file stays

    // The cache kept the change; the next good write stores it.
    EXPECT_EQ(RecordManager::GetIntRecord("Settings", "b", 0), 2);
    ASSERT_TRUE(RecordManager::SaveRecord("Settings", "c", int32_t{3}));
    RecordManager::CleanCache();
    // "b" reaches the disk through the save of "c", because each save writes the whole cached
    // table.
    EXPECT_EQ(RecordManager::GetIntRecord("Settings", "b", 0), 2);
    EXPECT_EQ(RecordManager::GetIntRecord("Settings", "c", 0), 3);
}

TEST_F(RecordManagerTest, NamesThatWouldLeaveTheRecordFolderAreRefused) {
    // Covers parent steps, both kinds of slash, an absolute path and an embedded NUL. The explicit
    // length 3 is needed because a string built from the literal alone would end at the NUL and
    // become the harmless name "a".
    const std::string names[] = {"../escape", "a/b", "/tmp/abs", "a\\b", "..", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        testsupport::LogCapture log;
        EXPECT_FALSE(RecordManager::SaveRecord(name, "k", int32_t{1}));
        EXPECT_FALSE(RecordManager::SaveData(name, RecordTable()));
        EXPECT_FALSE(RecordManager::CleanRecord(name));
        EXPECT_EQ(RecordManager::GetIntRecord(name, "k", 9), 9);
        EXPECT_EQ(RecordManager::GetTRecord(name, "k", RecPay{"d", 0}).goodsId, "d");
        // GetData returns a reference and takes no default, so it has to throw for a refused name.
        // The typed getters fall back to the caller's value.
        EXPECT_THROW(RecordManager::GetData(name), std::invalid_argument);
        // Six calls are made with the refused name, and six errors are expected.
        EXPECT_EQ(log.Errors().size(), 6u);
    }
    EXPECT_FALSE(fs::exists(engine::Application::persistentDataPath() + "/escape.json"));
    // Refusal has to come before any disk work: not even the record folder may be created.
    EXPECT_FALSE(fs::exists(RecordDir()));
}

TEST(RecordTable, GetRecordWithoutDefaultThrowsForAMissingKey) {
    RecordTable table;
    table.SetRecord("k", int32_t{5});
    // The table holds values as text, so the integer 5 is compared as "5".
    EXPECT_EQ(table.GetRecord("k").m_content, "5");
    try {
        table.GetRecord("absent");
        // Reached only if GetRecord returned instead of throwing.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "RecordTable Not Find absent");
    }
}

TEST(RecordTable, EnumValuesAreStoredAsTheirNameAndSerializeRoundTrips) {
    RecordTable table;
    table.SetEnumRecord("mode", RecMode::Quick);
    // The enum is stored as a plain string with an empty m_enumType, so the file does not say
    // which enum it was. Renumbering RecMode leaves saved data readable, while renaming Quick does
    // not.
    EXPECT_EQ(RecordTable::Serialize(table), R"({"mode":"{\"m_type\":0,\"m_content\":\"Quick\",\"m_enumType\":\"\"}"})");
    // Reading through the string overload gives the stored name back unchanged.
    EXPECT_EQ(RecordTable::Analysis(RecordTable::Serialize(table)).GetRecord("mode", ""), "Quick");
    // Starts as false so that a true afterwards proves that Analysis set it.
    bool clean = false;
    EXPECT_TRUE(RecordTable::Analysis("", &clean).empty());
    EXPECT_TRUE(clean);
}
