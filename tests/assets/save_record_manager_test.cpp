// The digest-prefixed record store with its JSON and YAML converters.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "RecordFixture.h"
#include "assets/SaveRecordManager.h"
#include "assets/YamlRecordConverter.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

using SaveRecordManagerTest = RecordTest;

// Hand-written files: "0024", the Base64 MD5 of the payload, the payload.
const std::string kJsonSave = R"(0024KzODvZuSe+8Iwmtl8SAjuQ=={"name":"\"abc\"","level":"5"})";
// An MD5 has 16 bytes and takes 24 characters in Base64, which is the 0024 in front, so the
// payload starts after 28 characters. The number is kept as a quoted string in this format too.
const std::string kYamlSave = "0024M3tws2PbXIY3CoL2QurPWw==name: abc\nlevel: \"5\"";
const std::string kGold120 = R"(0024rY5QpSO+MIcJvZxbknKbhA=={"gold":"120"})";

}  // namespace

// The second save adds its key to the same file, and the digest is taken again over the whole
// payload.
TEST_F(SaveRecordManagerTest, JsonConverterWritesTheDigestPrefixedFile) {
    SaveRecordManager store;
    EXPECT_TRUE(store.SaveRecord("save", "name", "abc"));
    EXPECT_TRUE(store.SaveRecord("save", "level", int32_t{5}));
    EXPECT_EQ(ReadText(RecordDir() + "/save.json"), kJsonSave);

    // A new store has nothing cached, so these values must come from the file. A missing key and a
    // missing file both give the caller's default.
    SaveRecordManager fresh;
    EXPECT_EQ(fresh.GetRecord<std::string>("save", "name", ""), "abc");
    EXPECT_EQ(fresh.GetRecord<int32_t>("save", "level", 0), 5);
    EXPECT_EQ(fresh.GetRecord<int32_t>("save", "absent", -1), -1);
    EXPECT_EQ(fresh.GetRecord<int32_t>("nofile", "level", -1), -1);
}

// The converter decides both the payload format and the file extension, so the reading store needs
// the same one or it would look for another file.
TEST_F(SaveRecordManagerTest, YamlConverterWritesTheDigestPrefixedFile) {
    SaveRecordManager store;
    store.SetRecordConverter(std::make_shared<YamlRecordConverter>());
    EXPECT_TRUE(store.SaveRecord("save", "name", "abc"));
    EXPECT_TRUE(store.SaveRecord("save", "level", int32_t{5}));
    EXPECT_EQ(ReadText(RecordDir() + "/save.yaml"), kYamlSave);

    SaveRecordManager fresh;
    fresh.SetRecordConverter(std::make_shared<YamlRecordConverter>());
    EXPECT_EQ(fresh.GetRecord<std::string>("save", "name", ""), "abc");
    EXPECT_EQ(fresh.GetRecord<int32_t>("save", "level", 0), 5);
}

// The custom directory is a folder below the record folder. The setter returns the store itself,
// which allows chained calls.
TEST_F(SaveRecordManagerTest, HandWrittenFileInTheCustomDirectoryReads) {
    WriteText(RecordDir() + "/slot1/gold.json", kGold120);
    SaveRecordManager store;
    EXPECT_EQ(&store.SetCustomDirectory("slot1"), &store);
    EXPECT_EQ(store.GetRecord<int32_t>("gold", "gold", 0), 120);
    EXPECT_TRUE(store.CheckSaveFileMD5());
}

TEST_F(SaveRecordManagerTest, CheckSaveFileMD5ComparesEachStoredDigest) {
    struct Case {
        const char* what;
        std::string text;
        bool passes;
        std::string error;
    };
    // The second case keeps the digest of the 120 payload but holds 999, so the digest computed
    // anew differs and the log shows both. An empty error means that no message is compared for
    // that case.
    const Case cases[] = {
        {"matching digest", kGold120, true, ""},
        {"changed payload", R"(0024rY5QpSO+MIcJvZxbknKbhA=={"gold":"999"})", false,
         "文件：" + RecordDir() + "/gold.json md5不正确:rY5QpSO+MIcJvZxbknKbhA== md5New:qBR9j7cQOXnrHwex70H5Bw==\n"
         R"({"gold":"999"})"},
        {"no digest, short payload", "{}", false, ""},
        {"no digest, longer payload", R"({"gold":"1"})", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case wrote, so the check on a missing folder below is a real
        // one.
        fs::remove_all(RecordDir());
        SaveRecordManager store;
        EXPECT_TRUE(store.CheckSaveFileMD5());  // no folder yet
        WriteText(RecordDir() + "/gold.json", c.text);
        testsupport::LogCapture log;
        EXPECT_EQ(store.CheckSaveFileMD5(), c.passes);
        EXPECT_TRUE(log.Contains("开始检查保存文件的完整性"));
        if (!c.error.empty()) {
            EXPECT_TRUE(log.Contains(c.error));
        }
    }
}

// A file with no digest in front still gives its values, here 7, but reading it logs one error.
TEST_F(SaveRecordManagerTest, TextWithoutDigestPrefixIsReadWholeAsPayload) {
    WriteText(RecordDir() + "/gold.json", R"({"gold":"7"})");
    testsupport::LogCapture log;
    SaveRecordManager store;
    EXPECT_EQ(store.GetRecord<int32_t>("gold", "gold", 0), 7);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(SaveRecordManagerTest, UnreadablePayloadIsMovedAsideBeforeTheNextWrite) {
    struct Case {
        bool yaml;
        std::string text;
    };
    // An array, an empty payload and a bare text hold no key and value pairs, so they count as
    // unreadable just like broken syntax does.
    const Case cases[] = {
        {false, "0024rY5QpSO+MIcJvZxbknKbhA==not json"},
        {false, "0024rY5QpSO+MIcJvZxbknKbhA==[1,2]"},
        {false, "0024rY5QpSO+MIcJvZxbknKbhA=="},
        {true, "0024rY5QpSO+MIcJvZxbknKbhA==gold: [unclosed"},
        {true, "0024rY5QpSO+MIcJvZxbknKbhA==just text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fs::remove_all(RecordDir());
        SaveRecordManager store;
        if (c.yaml) store.SetRecordConverter(std::make_shared<YamlRecordConverter>());
        const std::string path = RecordDir() + (c.yaml ? "/gold.yaml" : "/gold.json");
        WriteText(path, c.text);
        testsupport::LogCapture log;
        // The read answers with the default and logs. The next save then starts a new file, and
        // the old text survives under its own name.
        EXPECT_EQ(store.GetRecord<int32_t>("gold", "gold", -1), -1);
        EXPECT_FALSE(log.Errors().empty());

        EXPECT_TRUE(store.SaveRecord("gold", "gold", int32_t{120}));
        // The folder was emptied for this case, so the first file moved aside gets the number 1.
        EXPECT_EQ(ReadText(path + ".bad-1"), c.text);
        if (!c.yaml) {
            EXPECT_EQ(ReadText(path), kGold120);
        }
        // Reads through a separate store with the same converter, so the value comes from the new
        // file and not from the first store's cache.
        EXPECT_EQ(SaveRecordManager().SetRecordConverter(store.converter).GetRecord<int32_t>("gold", "gold", 0), 120);
    }
}

TEST_F(SaveRecordManagerTest, FailedWriteKeepsTheOldFileAndAnswersFalse) {
    SaveRecordManager store;
    ASSERT_TRUE(store.SaveRecord("gold", "gold", int32_t{120}));
    testsupport::LogCapture log;
    {
        // The present file has 4 + 24 + 14 = 42 bytes and fits within 48; adding the note goes
        // over. The limit ends with the block, before the file is read again.
        FileSizeLimit limit(48);
        EXPECT_FALSE(store.SaveRecord("gold", "note", "a text long enough to pass the size limit"));
    }
    EXPECT_FALSE(log.Errors().empty());
    // The old content is complete, so a failed save must not have cut or partly overwritten the
    // file.
    EXPECT_EQ(ReadText(RecordDir() + "/gold.json"), kGold120);
}

TEST_F(SaveRecordManagerTest, NamesAndDirectoriesThatWouldLeaveTheFolderAreRefused) {
    SaveRecordManager store;
    const std::string names[] = {"../escape", "a/b", "/tmp/abs", "a\\b", ".."};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        testsupport::LogCapture log;
        EXPECT_FALSE(store.SaveRecord(name, "k", int32_t{1}));
        EXPECT_EQ(store.GetRecord<int32_t>(name, "k", 9), 9);
        EXPECT_FALSE(store.DeleteRecord(name));
        // One error for each of the three calls: save, read and delete check the name on their
        // own.
        EXPECT_EQ(log.Errors().size(), 3u);
    }
    const std::string dirs[] = {"../up", "/abs", "a/../../b"};
    for (const std::string& dir : dirs) {
        SCOPED_TRACE(dir);
        // Sets a good directory first, to show that a refused one leaves the previous value in
        // place. "a/../../b" starts harmlessly but climbs one level above its start.
        store.SetCustomDirectory("ok");
        testsupport::LogCapture log;
        store.SetCustomDirectory(dir);
        EXPECT_EQ(store.customDirectory, "ok");
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    EXPECT_FALSE(fs::exists(engine::Application::persistentDataPath() + "/escape.json"));
    // The record folder itself must not exist either, so a name is refused before anything is
    // created on disk.
    EXPECT_FALSE(fs::exists(RecordDir()));
}

TEST_F(SaveRecordManagerTest, DeleteRecordAndDeleteAllRecordRemoveFilesAndCache) {
    SaveRecordManager store;
    store.SaveRecord("a", "k", int32_t{1});
    store.SaveRecord("b", "k", int32_t{2});
    EXPECT_TRUE(store.DeleteRecord("a"));
    EXPECT_FALSE(fs::exists(RecordDir() + "/a.json"));
    // The same store wrote this value, so getting the default proves that its cached copy went
    // with the file. Record b is untouched.
    EXPECT_EQ(store.GetRecord<int32_t>("a", "k", 0), 0);
    EXPECT_EQ(store.GetRecord<int32_t>("b", "k", 0), 2);

    // Removes the folder as well as the files, and empties the cache for the records still held.
    EXPECT_TRUE(store.DeleteAllRecord());
    EXPECT_FALSE(fs::exists(RecordDir()));
    EXPECT_EQ(store.GetRecord<int32_t>("b", "k", 0), 0);
}
