/*
 * Runs the bundle update against a local test server and checks its reports, the files it stores
 * and the content that loads afterwards. A run fetches the version, then the manifest, then the
 * bundles whose content changed, and marks the new version as in use only after the last of them.
 * A bundle is recorded as it is installed; a recorded one loads from the persistent folder, and
 * the others load from the shipped set. The start-up tests install an update, reset the manager as
 * a restart would, and check what CheckLocalVersion keeps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HotUpdateFixture.h"
#include "assets/AssetsManifestManager.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/AssetBundle.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using S = HotUpdateStatusEnum;
using testsupport::LogCapture;

const HotUpdateFixture::Bundles kShipped = {{"b1", "one"}, {"b2", "two"}, {"b3", "three"}, {"b4", "four"}, {"b5", "five"}};
// Differs from kShipped in b2 and b4 only, so a full update from one to the other downloads just
// these two.
const HotUpdateFixture::Bundles kChanged = {{"b1", "one"}, {"b2", "TWO"}, {"b3", "three"}, {"b4", "FOUR"}, {"b5", "five"}};

class HotUpdate : public HotUpdateFixture {
protected:
    void SetUp() override {
        HotUpdateFixture::SetUp();
        // The tests of this fixture start from a shipped version 1.3 with nothing downloaded;
        // versions served later are compared with it.
        Ship(1, 3, kShipped);
        ResourceManager::Initialize(AssetsLoadType::AssetBundle, false);
    }
    static std::string Text(const std::string& name) {
        auto text = ResourceManager::LoadText(name);
        // The marker keeps a text that failed to load apart from one that is empty.
        return text ? *text : "<none>";
    }
};

TEST_F(HotUpdate, ChangedBundlesDownloadInstallAndLoad) {
    Serve(1, 4, kChanged);
    ASSERT_TRUE(RunUpdate());
    ASSERT_EQ(Last(), S::UpdateSuccess);
    EXPECT_EQ(BundleGets(), (std::vector<std::string>{"b2", "b4"}));

    // Reports: version 0 -> 0.1, updating 0.1, manifest 0.1 -> 0.2, then 0.2 + 0.8 (i + 1) / 3 per file.
    std::vector<std::pair<S, float>> ends;
    // Repeated reports with the same status and progress are folded into one, so the comparison
    // does not depend on how often a stage reports.
    for (const Report& r : reports)
        if (ends.empty() || ends.back().first != r.status || ends.back().second != r.progress) ends.push_back({r.status, r.progress});
    std::vector<std::pair<S, float>> expected = {
        {S::DownLoadingVersionFile, 0.0f}, {S::DownLoadingVersionFile, 0.1f}, {S::Updating, 0.1f},
        {S::DownLoadingManifestFile, 0.1f}, {S::DownLoadingManifestFile, 0.2f},
        {S::Updating, 0.2f + 0.8f / 3}, {S::Updating, 0.2f + 0.8f * 2 / 3}, {S::UpdateSuccess, 1.0f}};
    // Two files divide the last 0.8 by 3, not 2: they end at 0.467 and 0.733, and 1.0 is left for
    // the finished update. The sizes are asserted first because the loop indexes both lists.
    ASSERT_EQ(ends.size(), expected.size());
    for (size_t i = 0; i < ends.size(); ++i) {
        EXPECT_EQ(ends[i].first, expected[i].first) << i;
        EXPECT_FLOAT_EQ(ends[i].second, expected[i].second) << i;
    }
    for (const Report& r : reports) {
        EXPECT_EQ(r.isDone, r.progress == 1.0f);
        EXPECT_FALSE(r.isFailed);
    }

    EXPECT_TRUE(UseHotUpdate());
    EXPECT_NE(Recorded("b2"), "null");
    // Recorded gives the text "null" for a bundle without a record. b1 did not change, so it has
    // none and still loads from the shipped set.
    EXPECT_EQ(Recorded("b1"), "null");
    EXPECT_TRUE(fs::exists(Persistent("Version")));
    EXPECT_TRUE(fs::exists(Persistent("StreamingAssets")));
    EXPECT_EQ(Text("b2"), "TWO");
    EXPECT_EQ(Text("b4"), "FOUR");
    EXPECT_EQ(Text("b1"), "one");
    EXPECT_EQ(HotUpdateManager::GetHotUpdateVersion(), "1.4");
}

struct VersionCase {
    int large, small;
    S status;
    float progress;
};

TEST_F(HotUpdate, VersionComparisonDecidesWithoutDownloading) {
    // The large number decides first: 0.9 is older than 1.3 although 9 is more than 3. A higher
    // large number cannot be reached by downloading, so 2.0 asks for a new application and stops
    // at 0.1, not done but not failed either.
    const VersionCase cases[] = {{1, 3, S::NoUpdate, 1}, {0, 9, S::NoUpdate, 1}, {1, 2, S::NoUpdate, 1},
                                 {2, 0, S::NeedUpdateApplication, 0.1f}};
    for (const VersionCase& c : cases) {
        Serve(c.large, c.small, kChanged);
        ASSERT_TRUE(RunUpdate());
        EXPECT_EQ(Last(), c.status) << c.large << "." << c.small;
        EXPECT_FLOAT_EQ(reports.back().progress, c.progress);
        EXPECT_EQ(reports.back().isDone, c.progress == 1.0f);
        EXPECT_FALSE(reports.back().isFailed);
    }
    // The list of requests grows over all runs of a test, so one check after the loop covers the
    // four cases.
    EXPECT_TRUE(BundleGets().empty());
    EXPECT_FALSE(UseHotUpdate());
}

TEST_F(HotUpdate, EmptyDownloadListStillInstallsTheNewVersion) {
    LogCapture log;
    // The version rises to 1.4 while the bundles stay the same, so there is nothing to fetch, but
    // the new version must still be stored or the next run would find it again.
    Serve(1, 4, kShipped);
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Last(), S::UpdateSuccess);
    EXPECT_TRUE(BundleGets().empty());
    EXPECT_TRUE(log.Contains("更新列表为 0"));
    bool sawUpdating = false;
    for (const Report& r : reports)
        if (r.status == S::Updating && std::abs(r.progress - 0.96f) < 1e-5f) sawUpdating = true;
    // With an empty list the last stage reports 0.95 of its range, and 0.2 + 0.8 * 0.95 = 0.96.
    EXPECT_TRUE(sawUpdating);
    EXPECT_TRUE(UseHotUpdate());
}

TEST_F(HotUpdate, InterruptedDownloadIsCompletedOnTheNextRun) {
    Bundles changed = {{"b1", "ONE"}, {"b2", "TWO"}, {"b3", std::string(50000, 'x')}, {"b4", "FOUR"}, {"b5", "FIVE"}};
    Serve(1, 4, changed);
    // The reply for b3 breaks off after 1000 of its more than 50000 bytes. b1 and b2 come before
    // it in the list, b4 and b5 after it.
    server->CutFile(ServerTarget("b3"), 1000);
    LogCapture log;
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Last(), S::UpdateFail);
    EXPECT_TRUE(reports.back().isFailed);
    // The failure carries the share of the file that broke: b3 is the third of five, so 0.2 + 0.8
    // * 3 / 6 = 0.6.
    EXPECT_FLOAT_EQ(reports.back().progress, 0.2f + 0.8f * 3 / 6);
    EXPECT_TRUE(log.Contains("下载出错！ " + server->Url() + ServerTarget("b3")));
    // Files before the cut are recorded and used; the cut one is not, and nothing half-written stands.
    EXPECT_NE(Recorded("b2"), "null");
    EXPECT_EQ(Recorded("b3"), "null");
    EXPECT_FALSE(fs::exists(Persistent("b3")));
    // The version is stored last, so a broken run leaves no Version file and the flag off. The
    // finished bundles are used all the same, because loading goes by the record of each bundle.
    EXPECT_FALSE(UseHotUpdate());
    EXPECT_FALSE(fs::exists(Persistent("Version")));
    EXPECT_EQ(Text("b2"), "TWO");
    EXPECT_EQ(Text("b3"), "three");

    // Next start: the check keeps the recorded copies; the run skips them.
    HotUpdateManager::ResetForTests();
    server->ClearFaults();
    // Requests of the first run are still in the list; this count cuts them off.
    size_t before = BundleGets().size();
    EXPECT_FALSE(HotUpdateManager::CheckLocalVersion());  // no persistent version yet
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Last(), S::UpdateSuccess);
    std::vector<std::string> gets = BundleGets();
    // b1 and b2 are skipped thanks to their records, and the run picks up at the file that broke.
    EXPECT_EQ(std::vector<std::string>(gets.begin() + before, gets.end()), (std::vector<std::string>{"b3", "b4", "b5"}));
    EXPECT_TRUE(log.Contains("文件已更新完毕 b1"));
    EXPECT_TRUE(UseHotUpdate());
    EXPECT_EQ(Text("b3"), std::string(50000, 'x'));
}

TEST_F(HotUpdate, ServerErrorsEndWithTheStageFailure) {
    struct Case {
        std::string file;
        S status;
        float progress;
    };
    // One failure for each stage, in the order of the run. b2 is the first of two files, so its
    // failure comes at 0.2 + 0.8 / 3.
    const Case cases[] = {{"version", S::VersionFileDownLoadFail, 0}, {"StreamingAssets", S::Md5FileDownLoadFail, 0.1f},
                          {"b2", S::UpdateFail, 0.2f + 0.8f / 3}};
    Serve(1, 4, kChanged);
    for (const Case& c : cases) {
        server->ClearFaults();
        server->FailFile(ServerTarget(c.file), 500);
        ASSERT_TRUE(RunUpdate());
        EXPECT_EQ(Last(), c.status) << c.file;
        EXPECT_TRUE(reports.back().isFailed);
        EXPECT_FLOAT_EQ(reports.back().progress, c.progress) << c.file;
        // No case gets as far as installing a bundle, so each one starts from the same state as
        // the one before.
        EXPECT_EQ(Recorded("b2"), "null");
        EXPECT_FALSE(UseHotUpdate());
    }
}

TEST_F(HotUpdate, ServerThatIsDownFailsTheVersionStage) {
    Serve(1, 4, kChanged);
    // The server goes down after Serve, so the URL is valid but nobody answers. This has to end
    // like an error reply, with a failure report and not an endless wait.
    server->Down();
    LogCapture log;
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Last(), S::VersionFileDownLoadFail);
    EXPECT_TRUE(log.Contains("Version File DownLoad Error URL:" + server->Url() + ServerTarget("version") + " error:"));
}

TEST_F(HotUpdate, BundleWhoseHashDoesNotMatchIsNotInstalled) {
    Serve(1, 4, kChanged);
    // A sound bundle, but not the one the manifest names.
    const std::string other = engine::Application::root() + "/other";
    BuildSet(other, 1, 4, {{"b2", "forged"}, {"b4", "x"}}, "other");
    // Only the bundle is replaced; the served manifest keeps the hash of the original b2, so the
    // check after the download must refuse the file.
    fs::copy_file(other + "/b2", ServerFolder() + "/b2", fs::copy_options::overwrite_existing);
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Last(), S::UpdateFail);
    EXPECT_EQ(Recorded("b2"), "null");
    EXPECT_FALSE(fs::exists(Persistent("b2")));
    // With no record and no file left behind, b2 falls back to the shipped text.
    EXPECT_EQ(Text("b2"), "two");
}

TEST_F(HotUpdate, ABundleOverTheReplyCapDownloadsAndLoads) {
    // Over the 16 MiB cap of a reply read into memory.
    std::string big((16u << 20) + (64u << 10), 'x');
    // Gives each block of 4096 bytes a first letter running from a to z and round again, so that
    // blocks written in the wrong order change the text, which a single repeated letter would
    // hide.
    for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + (i / 4096) % 26);
    HotUpdateFixture::Bundles changed = kShipped;
    changed["b2"] = big;
    Serve(1, 4, changed);
    LogCapture log;
    ASSERT_TRUE(RunUpdate(std::chrono::seconds(120)));
    ASSERT_EQ(Last(), S::UpdateSuccess) << (log.Errors().empty() ? "" : log.Errors().back());
    EXPECT_EQ(BundleGets(), (std::vector<std::string>{"b2"}));
    // The file is larger than its text because the bundle format adds data of its own.
    EXPECT_GT(fs::file_size(Persistent("b2")), big.size());
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts of over 16 MiB on a
    // failure.
    EXPECT_TRUE(Text("b2") == big);
    // A download is written under a temporary name first; none of these may remain once the bundle
    // is in place.
    for (const auto& f : fs::directory_iterator(Persistent("")))
        EXPECT_EQ(f.path().filename().string().find(".tmp-"), std::string::npos) << f.path();
}

TEST_F(HotUpdate, EachInstalledBundleAppendsToTheRecordInsteadOfRewritingIt) {
    Serve(1, 4, kChanged);
    // Puts the table file on disk before the run, so that there is a time and a text to compare
    // with.
    ASSERT_TRUE(RecordManager::SaveRecord("HotUpdateRecord", "UseHotUpdate", false));
    const std::string file = engine::Application::persistentDataPath() + "/Record/HotUpdateRecord.json";
    const auto before = fs::last_write_time(file);
    const std::string text = engine::ReadWholeFile(file).value_or("");
    // Seen as the bundles install: the table file untouched, the journal one entry longer each time.
    std::vector<uintmax_t> journal;
    S last = S::DownLoadingVersionFile;
    // The check sits inside the callback because the state between two bundles is gone once the
    // run has ended.
    auto watch = HotUpdateCallBack::Bind(this, [&](const HotUpdateStatusInfo& info) {
        last = info.m_status;
        if (info.m_status != S::Updating) return;
        std::error_code ec;
        const uintmax_t n = fs::file_size(file + ".journal", ec);
        // The first Updating report comes before a bundle is installed, when there is no journal
        // yet; the error code skips it. Equal sizes are skipped too, so the list grows once per
        // installed bundle.
        if (!ec && (journal.empty() || journal.back() != n)) {
            journal.push_back(n);
            EXPECT_EQ(engine::ReadWholeFile(file).value_or(""), text);
            EXPECT_EQ(fs::last_write_time(file), before);
        }
    });
    reports.clear();
    HotUpdateManager::StartHotUpdate(server->Url(), watch);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return last == S::UpdateSuccess; }, std::chrono::seconds(20)));
    ASSERT_EQ(journal.size(), 2u);  // b2, then b4
    // An entry stays under 200 bytes. Writing the whole table each time would make the cost grow
    // with the number of bundles.
    EXPECT_LT(journal[1] - journal[0], 200u);
    EXPECT_NE(Recorded("b2"), "null");
    EXPECT_NE(Recorded("b4"), "null");
    EXPECT_TRUE(UseHotUpdate());
}

TEST_F(HotUpdate, ManifestWithAPathInABundleNameIsRefused) {
    Serve(1, 4, {{"b1", "one"}, {"evil/b2", "x"}});
    LogCapture log;
    ASSERT_TRUE(RunUpdate());
    // One bad name fails the whole manifest, so even the harmless b1 is not requested and no
    // folder is made outside the download folder.
    EXPECT_EQ(Last(), S::Md5FileDownLoadFail);
    EXPECT_TRUE(BundleGets().empty());
    EXPECT_TRUE(log.Contains("evil/b2"));
    EXPECT_FALSE(fs::exists(engine::Application::persistentDataPath() + "/evil"));
}

TEST(HotUpdateNames, OnlyPlainFileNamesAreSafe) {
    // Two dots are refused anywhere in a name, even in x..y, and so is a colon, which can mark a
    // drive. A single dot inside a name is fine, as in a.b.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/abs", "../x", "x..y", "c:x"})
        EXPECT_FALSE(HotUpdateManager::IsSafeBundleName(bad)) << bad;
    for (const char* good : {"b1", "ui_common", "resourcesmanifest", "a.b"})
        EXPECT_TRUE(HotUpdateManager::IsSafeBundleName(good)) << good;
}

TEST_F(HotUpdate, ThrowingCallbackIsLoggedAndTheRunGoesOn) {
    Serve(1, 4, kChanged);
    LogCapture log;
    int calls = 0;
    HotUpdateManager::StartHotUpdate(server->Url(), HotUpdateCallBack::Bind(this, [&](const HotUpdateStatusInfo&) {
        ++calls;
        throw std::runtime_error("listener broke");
    }));
    // The listener throws on each call and keeps no status, so the end of the run is read from the
    // stored flag.
    ASSERT_TRUE(testsupport::PumpUntil([] { return RecordManager::GetBoolRecord("HotUpdateRecord", "UseHotUpdate", false); },
                                       std::chrono::seconds(20)));
    EXPECT_GT(calls, 5);
    EXPECT_TRUE(log.Contains("UpdateDateCallBack Error :listener broke"));
}

TEST(HotUpdateProgress, StagesMapOntoOneScale) {
    // The two flags say whether the version and the manifest are done. They choose the range: 0 to
    // 0.1, 0.1 to 0.2, then 0.2 to 1. Half of the last range is 0.2 + 0.8 * 0.5 = 0.6, and values
    // beyond a range are clamped.
    EXPECT_FLOAT_EQ(HotUpdateManager::GetHotUpdateProgress(false, false, 0.5f), 0.05f);
    EXPECT_FLOAT_EQ(HotUpdateManager::GetHotUpdateProgress(true, false, 0.5f), 0.15f);
    EXPECT_FLOAT_EQ(HotUpdateManager::GetHotUpdateProgress(true, true, 0.5f), 0.6f);
    EXPECT_FLOAT_EQ(HotUpdateManager::GetHotUpdateProgress(true, true, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(HotUpdateManager::GetHotUpdateProgress(false, false, -1.0f), 0.0f);
    HotUpdateManager::s_downLoadList = {{"a", {}}, {"b", {}}, {"c", {}}};
    // The share is (i + 1) / (n + 1), so three files give 1/4 for the first and 3/4 for the last,
    // and never reach 1.
    EXPECT_FLOAT_EQ(HotUpdateManager::GetDownLoadFileProgress(0), 0.25f);
    EXPECT_FLOAT_EQ(HotUpdateManager::GetDownLoadFileProgress(2), 0.75f);
    HotUpdateManager::ResetForTests();
}

// ---- start-up check

class StartupCheck : public HotUpdate {
protected:
    // Installs 1.4 with b2 and b4 changed.
    void Install() {
        Serve(1, 4, kChanged);
        ASSERT_TRUE(RunUpdate());
        ASSERT_EQ(Last(), S::UpdateSuccess);
        // Drops what the manager holds in memory but not the files and records, which is the state
        // a restarted application finds.
        HotUpdateManager::ResetForTests();
    }
};

TEST_F(StartupCheck, MissingShippedVersionIsAnError) {
    fs::remove(engine::Application::streamingAssetsPath() + "/version");
    LogCapture log;
    EXPECT_FALSE(HotUpdateManager::CheckLocalVersion());
    // The whole error list is compared, so the check must stop after this one message.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"本地 Version 文件不存在，请先创建本地文件！"}));
}

TEST_F(StartupCheck, MissingPersistentVersionHasNothingToReset) {
    LogCapture log;
    EXPECT_FALSE(HotUpdateManager::CheckLocalVersion());
    EXPECT_TRUE(log.Contains("沙盒 Version 文件不存在！"));
}

TEST_F(StartupCheck, NewerDownloadStaysInUse) {
    Install();
    LogCapture log;
    EXPECT_TRUE(HotUpdateManager::CheckLocalVersion());
    EXPECT_TRUE(log.Contains("largeVersionKey Streaming 1 本地 1"));
    EXPECT_TRUE(log.Contains("smallVersonKey Streaming  3 本地 4"));
    EXPECT_TRUE(UseHotUpdate());
    EXPECT_EQ(Text("b2"), "TWO");
}

TEST_F(StartupCheck, NewerApplicationClearsTheDownloadedSet) {
    Install();
    // A new package ships 1.5.
    ResourceManager::ReleaseAll(true);
    Ship(1, 5, {{"b1", "one"}, {"b2", "two 1.5"}, {"b3", "three"}, {"b4", "four"}, {"b5", "five"}});
    LogCapture log;
    EXPECT_TRUE(HotUpdateManager::CheckLocalVersion());
    EXPECT_TRUE(log.Contains("Streaming版本比Persistent版本还要新"));
    // Shipped 1.5 is newer than the downloaded 1.4. Without clearing the records, b2 would go on
    // loading the older download.
    EXPECT_FALSE(UseHotUpdate());
    EXPECT_EQ(Recorded("b2"), "null");
    // Reads the configuration again, so that names resolve against the newly shipped set.
    ResourcesConfigManager::LoadResourceConfig();
    EXPECT_EQ(Text("b2"), "two 1.5");
}

TEST_F(StartupCheck, RecordOfAMissingOrDamagedFileIsDropped) {
    Install();
    fs::remove(Persistent("b2"));
    {
        auto bytes = *engine::ReadWholeFile(Persistent("b4"));
        // One byte in the middle changes and the size stays the same, so only a check of the
        // content can notice it.
        bytes[bytes.size() / 2] ^= 0x5a;
        ASSERT_TRUE(engine::WriteFileAtomic(Persistent("b4"), bytes));
    }
    ASSERT_TRUE(engine::WriteFileAtomic(Persistent("b5.tmp-1-1"), "half"));
    LogCapture log;
    EXPECT_TRUE(HotUpdateManager::CheckLocalVersion());
    EXPECT_EQ(Recorded("b2"), "null");
    EXPECT_EQ(Recorded("b4"), "null");
    EXPECT_FALSE(fs::exists(Persistent("b5.tmp-1-1")));
    // Losing single bundles does not undo the update: 1.4 is still newer than the shipped 1.3, and
    // b2 alone goes back to its shipped text.
    EXPECT_TRUE(UseHotUpdate());
    EXPECT_EQ(Text("b2"), "two");
}

TEST_F(AssetsFixture, BuiltinModeVersionTextComesFromTheResource) {
    HotUpdateManager::ResetForTests();
    const std::string res = engine::Application::root() + "/res";
    Write(res + "/Version.json", R"({"LargeVersion": 2, "SmallVerson": "7"})");
    UseResources(res);
    // One number is given as a number and the other as text; both forms are accepted.
    EXPECT_EQ(HotUpdateManager::GetHotUpdateVersion(), "2.7");
    HotUpdateManager::ResetForTests();
}

}  // namespace

TEST(HotUpdateVersionText, ReadsWholeNumbersAndRefusesEverythingElseWithItsError) {
    const auto parsed = HotUpdateManager::ParseVersion(R"({"LargeVersion": 3, "SmallVerson": "12"})");
    EXPECT_EQ(parsed.large, 3);
    EXPECT_EQ(parsed.small, 12);
    std::string deep = R"({"LargeVersion": 1, "SmallVerson": )";
    // 100000 nested arrays would exhaust the stack of a parser that recurses without a limit, so
    // this input must be refused with an ordinary error.
    deep += std::string(100000, '[') + std::string(100000, ']') + "}";
    // 4294967296 is 2 to the power of 32 and would become 0 if cut to 32 bits, so it has to be
    // refused instead of narrowed.
    for (const std::string& bad : {std::string(R"({"LargeVersion": 1.5, "SmallVerson": 1})"),
                                   std::string(R"({"LargeVersion": 1, "SmallVerson": true})"),
                                   std::string(R"({"LargeVersion": 4294967296, "SmallVerson": 1})"),
                                   std::string(R"({"LargeVersion": 1, "SmallVerson": {"n": 1}})"),
                                   std::string(R"({"LargeVersion": 1})"), std::string("[1, 2]"), deep}) {
        try {
            (void)HotUpdateManager::ParseVersion(bad);
            // Shortened because the nested case is over 200000 characters long.
            ADD_FAILURE() << "accepted " << bad.substr(0, 60);
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("version"), std::string::npos) << e.what();
        }
    }
}
