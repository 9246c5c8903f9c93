/*
 * Works through the developer menu's pages for logs, recordings and persistent files: viewing,
 * exporting, uploading, deleting, layout and scrolling. Each test writes files under the
 * persistent folder, presses buttons by their labels and then looks at the controls drawn, the
 * files on disk or the requests that reached a local HTTP peer. Upload addresses come from
 * URLManager's table, which a test fills itself. Uploads finish away from the main thread, so they
 * are joined and frames are run before their tips are checked.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConsoleFixture.h"
#include "support/HttpTestPeer.h"
#include "support/LogCapture.h"
#include "support/PumpFrames.h"
#include "app/HTTPTool.h"
#include "assets/URLManager.h"
#include "console/GUIUtil.h"
#include "engine/Application.h"
#include "engine/Clipboard.h"
#include "engine/Engine.h"
#include "engine/GUI.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Makes the folders first and writes in binary, so the content is exactly the text given.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

fs::path persistent(const std::string& sub) { return fs::path(engine::Application::persistentDataPath()) / sub; }

class DeveloperMenuTest : public ConsoleTest {
protected:
    // The frame after Init draws the menu once, so a test can look for its buttons straight away.
    void SetUp() override {
        ConsoleTest::SetUp();
        DevelopReplayManager::s_onLunchCallBack.Add(this, [this] { ++launches; });
        DevelopReplayManager::Init(false);
        Frame();
    }

    static void Frame() { engine::Engine::RunFrame(0.1f); }
    // The first frame takes the press and the second draws what it led to. The label must have
    // been drawn already. ASSERT_NE leaves only this function when it fails, so the calling test
    // goes on.
    static void Press(const std::string& label) {
        ASSERT_NE(engine::GUI::FindControl("Button", label), nullptr) << label;
        engine::GUI::PressButton(label);
        Frame();
        Frame();
    }
    static bool Shown(const std::string& kind, const std::string& text) {
        return engine::GUI::FindControl(kind, text) != nullptr;
    }
    // Every upload answered, its tip on the main thread.
    static void FinishUploads() {
        // Joining waits for the requests themselves; the tips appear only once frames have run
        // after that.
        HTTPTool::JoinAll();
        Frame();
        Frame();
    }
    // Replaces the whole table, so an address that is not named in the call is no longer
    // configured.
    void Urls(const std::map<std::string, std::string>& urls) {
        auto table = std::make_shared<ConfigData>();
        for (const auto& [k, v] : urls) (*table)[k] = SingleField(v);
        URLManager::s_URLTable = table;
    }
    int launches = 0;
};

}  // namespace

TEST_F(DeveloperMenuTest, MainMenuOffersItsFourChoices) {
    for (const char* label : {"正常启动", "复盘模式", "查看日志", "查看持久文件"}) EXPECT_TRUE(Shown("Button", label)) << label;
    EXPECT_EQ(launches, 0);
}

TEST_F(DeveloperMenuTest, OpenedLogIsShownExportedAndCopied) {
    write(persistent("Log") / "run_a.txt", "first line\nsecond line\n");
    write(persistent("Log") / "run_b.txt", "other");
    write(persistent("Log") / "notes.md", "not a log");
    // The export folder follows the setting.
    engine::Application::s_sharedStoragePath = engine::Application::root() + "/sdcard";
    // The fixture has already called Init, so the menu is reset and started again after the
    // storage path has changed.
    DevelopReplayManager::ResetForTests();
    DevelopReplayManager::Init(false);
    Frame();
    Press("查看日志");
    // Only .txt files are listed, by name without extension and in name order; notes.md is left
    // out.
    EXPECT_EQ(DevelopReplayManager::FileNameList, (std::vector<std::string>{"run_a", "run_b"}));

    Press("run_b");
    EXPECT_TRUE(DevelopReplayManager::isShowLog);
    EXPECT_TRUE(Shown("TextArea", "other"));
    EXPECT_TRUE(Shown("Label", "第1页 共1页"));
    // With no upload address in the table the page shows this hint.
    EXPECT_TRUE(Shown("Label", "上传日志需要在 URLConfig -> LogUpLoadURL 配置上传目录"));
    Press("导出到设备");
    const fs::path exported = fs::path(engine::Application::root()) / "sdcard" / engine::Application::productName / "run_b.txt";
    EXPECT_EQ(readAll(exported), "other");
    EXPECT_EQ(GUIUtil::Tips(), std::vector<std::string>{"复制成功"});
    Press("复制到剪贴板");
    EXPECT_EQ(engine::Clipboard::systemCopyBuffer, "other");

    Press("返回上层");
    EXPECT_FALSE(DevelopReplayManager::isShowLog);
    // Copying from the list needs no opened log: run_a has not been viewed, yet it reaches the
    // export folder.
    Press("复制到设备");
    EXPECT_EQ(readAll(exported.parent_path() / "run_a.txt"), "first line\nsecond line\n");
    Press("返回上层");
    EXPECT_TRUE(Shown("Button", "查看日志"));
    // The path is a static shared with other tests, so the override is taken back.
    engine::Application::s_sharedStoragePath.clear();
}

TEST_F(DeveloperMenuTest, LogIsUploadedToItsAddress) {
    testsupport::HttpTestPeer peer;
    peer.SetReply({200, "ok", "text/plain"});
    // The address is set before the log page is opened, as the page shows a hint when there is
    // none.
    Urls({{"LogUpLoadURL", peer.url("/log")}});
    write(persistent("Log") / "run_a.txt", "uploaded text");
    Press("查看日志");
    Press("run_a");
    Press("上传日志");
    FinishUploads();
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/log");
    EXPECT_NE(requests[0].contentType.find("multipart/form-data"), std::string::npos);
    // The form carries the name with its extension, although the list shows only the stem.
    EXPECT_NE(requests[0].body.find("filename=\"run_a.txt\""), std::string::npos);
    EXPECT_NE(requests[0].body.find("uploaded text"), std::string::npos);
    const auto tips = GUIUtil::Tips();
    ASSERT_EQ(tips.size(), 1u);
    // The tip includes the body of the server's reply, here "ok".
    EXPECT_NE(tips[0].find("上传完成 ok"), std::string::npos);
}

TEST_F(DeveloperMenuTest, UploadModeUploadsBothFilesOfARecordingAndOtherwiseReplays) {
    testsupport::HttpTestPeer peer;
    peer.SetReply({200, "ok", "text/plain"});
    write(persistent("DevelopReplay") / "Replay1.inputEvent", "");
    write(persistent("DevelopReplay") / "Replay1.random", "5\n");
    Press("复盘模式");
    EXPECT_TRUE(Shown("Label", "上传持久数据需要在 URLConfig -> ReplayFileUpLoadURL 配置上传目录"));
    // The upload switch is offered only when an address is configured.
    EXPECT_FALSE(Shown("Button", "上传模式 ： False"));

    Urls({{"ReplayFileUpLoadURL", peer.url("/replay")}});
    // The page looks the address up again as it is drawn, so one frame is enough to bring up the
    // switch.
    Frame();
    // The label shows the present state, so pressing "False" turns the mode on. Rows then read "上传
    // " followed by the recording's name.
    Press("上传模式 ： False");
    EXPECT_TRUE(Shown("Button", "上传模式 ： True"));
    Press("上传 Replay1");
    FinishUploads();
    const auto requests = peer.Requests();
    // One row sends two requests, one for each file of the recording. The bodies are joined
    // because the order of arrival is not part of the check.
    ASSERT_EQ(requests.size(), 2u);
    std::string bodies = requests[0].body + requests[1].body;
    EXPECT_NE(bodies.find("filename=\"Replay1.inputEvent\""), std::string::npos);
    EXPECT_NE(bodies.find("filename=\"Replay1.random\""), std::string::npos);
    EXPECT_EQ(launches, 0);

    // With the mode off again, the same row starts a replay, which counts as a launch.
    Press("上传模式 ： True");
    Press("Replay1");
    EXPECT_EQ(launches, 1);
    EXPECT_TRUE(DevelopReplayManager::s_isReplay);
}

TEST_F(DeveloperMenuTest, PersistentFilesUploadOneByOneOrAll) {
    testsupport::HttpTestPeer peer;
    // The peer refuses every request with 500, so uploads fail here both without an address and
    // with one.
    peer.SetReply({500, "broken", "text/plain"});
    write(persistent("PersistentFile") / "save.txt", "save data");
    write(persistent("PersistentFile") / "cfg.txt", "cfg data");
    Press("查看持久文件");
    const char* hint = "上传持久数据文件需要在 URLConfig -> PersistentFileUpLoadURL 配置上传目录";
    EXPECT_TRUE(Shown("Label", hint));
    // No address: the row uploads all the same, fails, and says so; nothing
    // reaches the peer.
    Press("save");
    FinishUploads();
    EXPECT_TRUE(peer.Requests().empty());
    ASSERT_EQ(GUIUtil::Tips().size(), 1u);
    EXPECT_NE(GUIUtil::Tips()[0].find("上传失败 "), std::string::npos) << GUIUtil::Tips()[0];

    Urls({{"PersistentFileUpLoadURL", peer.url("/pf")}});
    Press("save");
    FinishUploads();
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_NE(peer.Requests()[0].body.find("save data"), std::string::npos);
    // A refused upload is reported as such.
    EXPECT_NE(GUIUtil::Tips().back().find("上传失败 "), std::string::npos);

    // Two files lie in the folder, so this adds two requests to the one already counted: 1 + 2 =
    // 3.
    Press("上传所有持久数据文件");
    FinishUploads();
    EXPECT_EQ(peer.Requests().size(), 3u);
}

TEST_F(DeveloperMenuTest, ClearingLogsDeletesOnlyLogFilesAndTheRunGoesOnLogging) {
    write(persistent("Log") / "old.txt", "old");
    write(persistent("Log") / "keep.dat", "not a log");
    // Opens this run's log, so the clearing below happens while a log is being written.
    Log::Init(true);
    const std::string runLog = Log::Writer().CurrentPath();
    ASSERT_FALSE(runLog.empty());
    Press("查看日志");
    // The button only opens the warning; no file is touched until the warning is confirmed.
    Press("清除日志");
    EXPECT_TRUE(Shown("Window", "Warning"));
    EXPECT_TRUE(Shown("Label", "确定要删除所有日志吗？"));
    Press("取消");
    EXPECT_FALSE(Shown("Window", "Warning"));
    EXPECT_TRUE(fs::exists(persistent("Log") / "old.txt"));

    Press("清除日志");
    Press("确定");
    EXPECT_FALSE(fs::exists(persistent("Log") / "old.txt"));
    EXPECT_TRUE(fs::exists(persistent("Log") / "keep.dat"));
    EXPECT_TRUE(DevelopReplayManager::FileNameList.empty());
    // This run's log goes on in a file that exists.
    ASSERT_TRUE(Log::Writer().IsOpen());
    // The path is asked for again, because after the clearing the log need not be in the file it
    // had before.
    const std::string after = Log::Writer().CurrentPath();
    engine::Debug::Log("after the clearing");
    EXPECT_NE(readAll(after).find("after the clearing"), std::string::npos);
}

TEST_F(DeveloperMenuTest, ClearingRecordingsAndPersistentFilesKeepsOtherFiles) {
    write(persistent("DevelopReplay") / "R.inputEvent", "");
    write(persistent("DevelopReplay") / "R.random", "");
    write(persistent("DevelopReplay") / "readme.md", "keep");
    write(persistent("PersistentFile") / "save.txt", "");
    write(persistent("PersistentFile") / "save.bin", "keep");
    // The confirmations of the deletions are looked for in the log, so capturing starts before the
    // first one.
    testsupport::LogCapture log;
    Press("复盘模式");
    Press("清除记录");
    EXPECT_TRUE(Shown("Label", "确定要删除所有记录吗？"));
    Press("确定");
    EXPECT_TRUE(log.Contains("已删除所有记录"));
    EXPECT_FALSE(fs::exists(persistent("DevelopReplay") / "R.inputEvent"));
    EXPECT_FALSE(fs::exists(persistent("DevelopReplay") / "R.random"));
    EXPECT_TRUE(fs::exists(persistent("DevelopReplay") / "readme.md"));
    Press("返回上层");

    Press("查看持久文件");
    Press("清除持久数据文件");
    EXPECT_TRUE(Shown("Label", "确定要删除所有持久数据文件吗？"));
    Press("确定");
    EXPECT_TRUE(log.Contains("已删除所有持久数据文件"));
    EXPECT_FALSE(fs::exists(persistent("PersistentFile") / "save.txt"));
    EXPECT_TRUE(fs::exists(persistent("PersistentFile") / "save.bin"));
}

TEST(DeleteFilesOf, RefusesFoldersOutsideThePersistentFolder) {
    const fs::path root = engine::Application::persistentDataPath();
    write(root / "a.txt", "x");
    write(root / "Log" / "b.txt", "x");
    write(root.parent_path() / "outside" / "c.txt", "x");
    // An empty name and "." mean the persistent folder itself, which is refused as well. The
    // others climb out or are absolute. "Log/../../outside" begins with a valid folder, so looking
    // at the start of the path alone would let it through.
    for (const std::string folder : {"", ".", "..", "../outside", "Log/../..", "/tmp", "Log/../../outside"})
        EXPECT_EQ(DevelopReplayManager::DeleteFilesOf(folder, "txt"), 0) << folder;
    // An empty extension must match nothing. The count of 1 below confirms that b.txt was still
    // there.
    EXPECT_EQ(DevelopReplayManager::DeleteFilesOf("Log", ""), 0);
    EXPECT_TRUE(fs::exists(root / "a.txt"));
    EXPECT_TRUE(fs::exists(root.parent_path() / "outside" / "c.txt"));
    EXPECT_EQ(DevelopReplayManager::DeleteFilesOf("Log", "txt"), 1);
}

TEST_F(DeveloperMenuTest, MenuAndWarningWindowsTakeTheirShareOfTheScreen) {
    const float w = static_cast<float>(engine::Screen::width);
    const float h = static_cast<float>(engine::Screen::height);
    const engine::GUIControl* menu = engine::GUI::FindControl("Window", "Develop Menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->id, 1);
    // The shares leave equal margins: 0.2 + 0.6 + 0.2 across and 0.05 + 0.9 + 0.05 down. On a
    // screen 1000 wide the menu runs from 200 to 800.
    EXPECT_EQ(menu->rect, (engine::Rect{0.2f * w, 0.05f * h, 0.6f * w, 0.9f * h}));
    EXPECT_EQ(DevelopReplayManager::windowRect, menu->rect);
    Press("复盘模式");
    Press("清除记录");
    const engine::GUIControl* warn = engine::GUI::FindControl("Window", "Warning");
    ASSERT_NE(warn, nullptr);
    EXPECT_EQ(warn->id, 2);
    // Wider but lower than the menu, and centred too: 0.1 + 0.8 + 0.1 across and 0.25 + 0.5 + 0.25
    // down.
    EXPECT_EQ(warn->rect, (engine::Rect{0.1f * w, 0.25f * h, 0.8f * w, 0.5f * h}));
    EXPECT_EQ(DevelopReplayManager::s_warnPanelRect, warn->rect);
    EXPECT_TRUE(Shown("Label", "确定要删除所有记录吗？"));
    Press("取消");
    EXPECT_FALSE(Shown("Window", "Warning"));
}

TEST_F(DeveloperMenuTest, LongListsScrollAboveTheirControls) {
    const float dpi = engine::Screen::dpi;
    engine::Screen::dpi = 440;  // 40 rows of this size pass the menu's height
    GUIUtil::ResetForTests();
    // Counting from 100 keeps three digits in every name, so name order is also number order, from
    // run_100 to run_139.
    for (int i = 0; i < 40; ++i) write(persistent("Log") / ("run_" + std::to_string(100 + i) + ".txt"), "log " + std::to_string(i));
    DevelopReplayManager::ResetForTests();
    DevelopReplayManager::Init(false);
    Frame();
    Press("查看日志");
    ASSERT_EQ(DevelopReplayManager::FileNameList.size(), 40u);
    const auto* first = engine::GUI::FindControl("Button", "run_100");
    const auto* back = engine::GUI::FindControl("Button", "返回上层");
    ASSERT_TRUE(first && back);
    EXPECT_GE(first->scrollView, 0);
    // The value -1 marks a control outside any scroll view, which is why the back button stays
    // visible however long the list is.
    EXPECT_EQ(back->scrollView, -1);
    EXPECT_FALSE(engine::GUI::FindControl("Button", "run_139")->visible);
    EXPECT_TRUE(back->visible);
    // Far more than the list's height, so the view ends up at the bottom: the last row shows and
    // the first is out of sight.
    engine::GUI::ScrollBy(engine::Vector2{0, 1e6f});
    Frame();
    EXPECT_TRUE(engine::GUI::FindControl("Button", "run_139")->visible);
    EXPECT_FALSE(engine::GUI::FindControl("Button", "run_100")->visible);
    // A row scrolled into view still opens its log, and the view starts at the top.
    Press("run_139");
    EXPECT_TRUE(DevelopReplayManager::isShowLog);
    // The offset from the list must not carry over, or a short log would open scrolled past its
    // text.
    EXPECT_EQ(DevelopReplayManager::scrollPos.y, 0);
    EXPECT_TRUE(Shown("TextArea", "log 39"));
    // The dpi is shared by all tests in the process, so the saved value is put back.
    engine::Screen::dpi = dpi;
}
