/*
 * Records a play session's input events and random numbers to two text files, or plays such a pair
 * back. Init either starts recording at once or freezes time and shows a menu; ChoseReplayMode
 * then attaches the callbacks of the chosen mode and runs the launch steps. While recording, the
 * dispatch and random callbacks append a line per event or number; while replaying, OnReplayUpdate
 * dispatches loaded events as their time passes, and RandomService gets the loaded numbers. The
 * state is static, shared by both modes and by the control panels, and ResetForTests puts it back.
 */
#include "console/DevelopReplayManager.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <system_error>

#include "app/ApplicationManager.h"
#include "app/PathTool.h"
#include "app/RandomService.h"
#include "app/ResourceIOTool.h"
#include "app/Serializer.h"
#include "assets/RecordManager.h"
#include "console/GUIConsole.h"
#include "console/GUIUtil.h"
#include "console/Log.h"
#include "engine/Application.h"
#include "engine/GUI.h"
#include "engine/GuardedCall.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/ScreenCapture.h"
#include "ui/IInputEventBase.h"
#include "ui/IInputProxyBase.h"
#include "ui/InputDispatcher.h"
#include "ui/InputManager.h"

namespace fs = std::filesystem;

namespace {

std::string recordingFolder() {
    return PathTool::GetAbsolutePath(ResLoadLocation::Persistent, DevelopReplayManager::c_directoryName);
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The test includes start == size, so a text ending in a line break yields a last empty line:
    // "a\r\nb\n" gives "a", "b" and "". An empty text gives one empty line. Both loaders skip
    // empty lines.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The shortest text that reads back as the same float ("1", "0.5").
std::string floatText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Pads with blanks to `width` characters (code points).
std::string padRight(const std::string& text, size_t width) {
    size_t chars = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. "当前时间：" is 15 bytes but
    // 5 characters; with "1.50" behind it that makes 9, so a width of 20 adds 11 blanks.
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    return chars >= width ? text : text + std::string(width - chars, ' ');
}

bool recordInputOn() {
    const ApplicationManager* app = ApplicationManager::Instance();
    // Without an application object recording counts as switched on.
    return app ? app->m_recordInput : true;
}

}  // namespace

// ---- launch

bool DevelopReplayManager::QuickLunchRecord() {
    return RecordManager::GetBoolRecord(c_recordName, c_qucikLunchKey, true);
}

void DevelopReplayManager::Init(bool isQuickLunch) {
    phonePath = engine::Application::sharedStoragePath() + "/" + engine::Application::productName + "/";
    // Both the caller's flag and the saved choice must be set to skip the menu; the empty name is
    // not used when recording.
    if (isQuickLunch && QuickLunchRecord()) {
        ChoseReplayMode(false, std::string());
        return;
    }
    // Time stands still while the menu is shown; ChoseReplayMode sets the scale back to 1 and
    // removes the menu.
    engine::Time::timeScale = 0;
    ApplicationManager::s_OnApplicationOnGUI.Add(&DevelopReplayManager::ReplayMenuGUI);
}

void DevelopReplayManager::ChoseReplayMode(bool isReplay, const std::string& replayFileName) {
    s_isReplay = isReplay;
    if (isReplay) {
        // Must come before SetRandomList below, which hands over the s_randomList filled here.
        LoadReplayFile(replayFileName);
        ApplicationManager::s_OnApplicationUpdate.Add(&DevelopReplayManager::OnReplayUpdate);
        GUIConsole::onGUICallback.Add(&DevelopReplayManager::ReplayModeGUI);
        GUIConsole::onGUICloseCallback.Add(&DevelopReplayManager::ProfileGUI);
        RandomService::SetRandomList(s_randomList);
        // Live touches and network input no longer reach the input bus.
        IInputProxyBase::s_isActive = false;
    } else {
        Log::Init(true);
        ApplicationManager::s_OnApplicationUpdate.Add(&DevelopReplayManager::OnRecordUpdate);
        GUIConsole::onGUICallback.Add(&DevelopReplayManager::RecordModeGUI);
        GUIConsole::onGUICloseCallback.Add(&DevelopReplayManager::ProfileGUI);
        // With input recording off no files are opened, but the clock, the hot keys and the
        // control panel still work.
        if (recordInputOn()) {
            RandomService::s_onRandomCreat.Add(&DevelopReplayManager::OnGetRandomCallBack);
            InputManager::s_OnEventDispatch.Add(&DevelopReplayManager::OnEveryEventCallBack);
            OpenWriteFileStream(GetReplayFileName());
        }
    }

    ApplicationManager::s_OnApplicationOnGUI.Remove(&DevelopReplayManager::ReplayMenuGUI);
    engine::Time::timeScale = 1;
    // The launch steps come last, when time runs again and the callbacks are attached, so random
    // numbers and input they cause are already recorded or replayed.
    engine::GuardedCall([] { s_onLunchCallBack.Invoke(); });
}

// ---- recording files

std::string DevelopReplayManager::GetReplayFileName() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char name[64];
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 print as 2025 and 01. Dashes stand
    // in for colons in the time, which not all file systems allow in a name.
    std::snprintf(name, sizeof name, "Replay%d-%02d-%02d#%02d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return name;
}

std::string DevelopReplayManager::GetReplayEventFilePath(const std::string& name) {
    // An empty folder text means there is no place for recordings; the empty path passes that on,
    // and both the loader and the writer test for it.
    const std::string folder = recordingFolder();
    return folder.empty() ? std::string() : PathTool::GetRelativelyPath(folder, name, c_eventExpandName);
}

std::string DevelopReplayManager::GetReplayRandomFilePath(const std::string& name) {
    const std::string folder = recordingFolder();
    return folder.empty() ? std::string() : PathTool::GetRelativelyPath(folder, name, c_randomExpandName);
}

void DevelopReplayManager::LoadReplayFile(const std::string& name) {
    const std::string eventPath = GetReplayEventFilePath(name);
    const std::string randomPath = GetReplayRandomFilePath(name);
    if (eventPath.empty() || randomPath.empty())
        engine::Debug::LogError("DevelopReplay: no recording of the name ->" + name + "<-");
    // A missing path is read as an empty text, so both lists are still cleared and nothing from an
    // earlier replay remains.
    LoadEventStream(splitLines(eventPath.empty() ? std::string() : ResourceIOTool::ReadStringByFile(eventPath)));
    LoadRandomList(splitLines(randomPath.empty() ? std::string() : ResourceIOTool::ReadStringByFile(randomPath)));
}

void DevelopReplayManager::LoadEventStream(const std::vector<std::string>& lines) {
    s_eventStream.clear();
    // Each line is the JSON object that OnEveryEventCallBack writes: a class name and the event's
    // own serialized form as a string. Events are kept in file order.
    const engine::TypeInfo* base = engine::TypeRegistry::Of<IInputEventBase>();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty()) continue;
        // A line that cannot be replayed is logged and skipped; the rest replays.
        try {
            const nlohmann::json j = nlohmann::json::parse(line);
            const std::string className = j.at(c_eventNameKey).get<std::string>();
            const std::string serialized = j.at(c_serializeInfoKey).get<std::string>();
            const engine::TypeInfo* type = engine::TypeRegistry::Find(className);
            // The class name comes from the file, so it is checked before an object is built: the
            // type must be registered, derive from IInputEventBase and have an entry among the
            // dispatcher's makers. The exception leads to the same log line as a JSON error or a
            // missing key.
            if (!type || !engine::TypeRegistry::IsDerived(type, base) ||
                !IInputDispatcher::Makers().contains(type->type))
                throw std::runtime_error(className + " is not an input event class");
            std::shared_ptr<IInputEventBase> e = Deserializer.Deserialize(type, serialized).As<IInputEventBase>();
            if (!e) throw std::runtime_error("no event in ->" + serialized + "<-");
            s_eventStream.push_back(std::move(e));
        } catch (const std::exception& ex) {
            // Lines are numbered from 1 and blank ones count, so the number matches the one a text
            // editor shows.
            engine::Debug::LogError("DevelopReplay: input event line " + std::to_string(i + 1) +
                                    " cannot be replayed: " + ex.what());
        }
    }
}

void DevelopReplayManager::LoadRandomList(const std::vector<std::string>& lines) {
    s_randomList.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty()) continue;
        int value = 0;
        const auto r = std::from_chars(line.data(), line.data() + line.size(), value);
        // The whole line must be one int. from_chars skips no blanks and takes no plus sign, so
        // "-5" is read while " 5", "+5" and "5x" are logged and left out, as is a number too large
        // for an int.
        if (r.ec != std::errc() || r.ptr != line.data() + line.size()) {
            engine::Debug::LogError("DevelopReplay: random line " + std::to_string(i + 1) + " is no number ->" +
                                    line + "<-");
            continue;
        }
        s_randomList.push_back(value);
    }
}

void DevelopReplayManager::OpenWriteFileStream(const std::string& name) {
    // Ends a recording still under way, since both writers are static and hold one file each.
    CloseWriteFileStream();
    try {
        const std::string eventPath = GetReplayEventFilePath(name);
        const std::string randomPath = GetReplayRandomFilePath(name);
        if (eventPath.empty() || randomPath.empty()) throw std::runtime_error("bad recording name " + name);
        // The folder must exist first, because opening a stream creates the file but not its
        // directories.
        fs::create_directories(recordingFolder());
        m_RandomWriter.open(randomPath, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!m_RandomWriter.is_open()) throw std::runtime_error("cannot open " + randomPath);
        m_EventWriter.open(eventPath, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!m_EventWriter.is_open()) throw std::runtime_error("cannot open " + eventPath);
    } catch (const std::exception& e) {
        // If either file fails to open, both writers are closed, so there is no recording with
        // only one half. The two write functions then do nothing, and the game plays on
        // unrecorded.
        CloseWriteFileStream();
        engine::Debug::LogError(std::string("DevelopReplay OpenWriteFileStream Exception: ") + e.what());
    }
}

void DevelopReplayManager::CloseWriteFileStream() {
    if (m_EventWriter.is_open()) m_EventWriter.close();
    if (m_RandomWriter.is_open()) m_RandomWriter.close();
    // close does not reset the error flags that a failed open or write leaves behind; clearing
    // them gives the next recording clean streams.
    m_EventWriter.clear();
    m_RandomWriter.clear();
}

void DevelopReplayManager::WriteInputEvent(const std::string& text) {
    if (!m_EventWriter.is_open()) return;
    m_EventWriter << text << '\n';
    // Flushing after each line keeps the recording usable up to the last event if the game
    // crashes.
    m_EventWriter.flush();
}

void DevelopReplayManager::WriteRandomRecord(int value) {
    if (!m_RandomWriter.is_open()) return;
    m_RandomWriter << value << '\n';
    m_RandomWriter.flush();
}

// ---- hooks

void DevelopReplayManager::OnEveryEventCallBack(const std::string& /*eventName*/, IInputEventBase& e) {
    try {
        // Serialize gives a text, which goes into the outer object as a string; LoadEventStream
        // therefore decodes twice. An exception costs this one line and does not reach the code
        // that dispatches the event.
        const std::map<std::string, std::string> line{{c_eventNameKey, e.ClassName()},
                                                      {c_serializeInfoKey, e.Serialize()}};
        WriteInputEvent(Serializer::Serialize(line));
    } catch (const std::exception& ex) {
        engine::Debug::LogError(std::string("Write Dev Log Error! : ") + ex.what());
    }
}

void DevelopReplayManager::OnGetRandomCallBack(int value) { WriteRandomRecord(value); }

void DevelopReplayManager::OnRecordUpdate() {
    DevelopHotKeyLogic();
    // This sum is the clock that ConsoleSetup gives to input events as time stamp. It moves only
    // while recording.
    s_currentTime += engine::Time::deltaTime;
}

void DevelopReplayManager::OnReplayUpdate() {
    DevelopHotKeyLogic();
    // Due events are taken out first: a handler may touch the list.
    std::vector<std::shared_ptr<IInputEventBase>> due;
    for (auto it = s_eventStream.begin(); it != s_eventStream.end();) {
        // Strictly earlier: at time 1.0 events stamped 0.5 go out, while one stamped exactly 1.0
        // waits for a later frame. The whole list is scanned, so an event out of time order does
        // not hold up those behind it, and due events keep their list order.
        if ((*it)->m_t < engine::Time::time) {
            due.push_back(std::move(*it));
            it = s_eventStream.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& e : due)
        engine::GuardedCall([&] { InputManager::Dispatch(e->ClassName(), *e); }, "DevelopReplay Dispatch Exception: ");
}

// ---- control panels

void DevelopReplayManager::SwitchProfileGUI(engine::Rect& row) {
    // Draws one button for either state and moves the caller's row down one line, so the caller
    // can place its next button there. While profiling is on, the profile callbacks are drawn from
    // here.
    const float line = GUIUtil::LineHeight();
    if (s_isProfile) {
        s_ProfileGUICallBack.Invoke();
        if (engine::GUI::Button(row, "关闭 性能数据")) s_isProfile = false;
    } else if (engine::GUI::Button(row, "开启 性能数据")) {
        s_isProfile = true;
    }
    row.y += line;
}

void DevelopReplayManager::RecordModeGUI() {
    const float w = static_cast<float>(engine::Screen::width);
    const float h = static_cast<float>(engine::Screen::height);
    // The panel takes the left fifth of the screen with a 3 pixel border: at 1000 by 600 it is 197
    // wide, ends at x = 200 and is 594 high. ControlPanel lays out its rows from consoleRect, so
    // it must be set before the window call.
    consoleRect = engine::Rect{3, 3, 0.2f * w - 3, h - 6};
    engine::GUI::Window(2, consoleRect, &DevelopReplayManager::ControlPanel, "Develop Control Panel");
}

void DevelopReplayManager::ControlPanel(int /*id*/) {
    const float line = GUIUtil::LineHeight();
    engine::Rect row{consoleRect.x + margin, consoleRect.y + line, consoleRect.width - 2 * margin, line};
    SwitchProfileGUI(row);
    // Flips the saved choice that Init reads, so the change takes effect at the next launch and
    // not in the running session.
    const bool quick = QuickLunchRecord();
    if (engine::GUI::Button(row, quick ? "开启后台" : "关闭后台"))
        RecordManager::SaveRecord(c_recordName, c_qucikLunchKey, !quick);
}

void DevelopReplayManager::ReplayModeGUI() {
    const float w = static_cast<float>(engine::Screen::width);
    const float h = static_cast<float>(engine::Screen::height);
    consoleRect = engine::Rect{3, 3, 0.2f * w - 3, h - 6};
    // Uses window id 2 like the recording panel; ChoseReplayMode attaches just one of the two.
    engine::GUI::Window(2, consoleRect, &DevelopReplayManager::ReplayPanel, "Replay Control Panel");
}

void DevelopReplayManager::ReplayPanel(int /*id*/) {
    const float line = GUIUtil::LineHeight();
    engine::Rect row{consoleRect.x + margin, consoleRect.y + line, consoleRect.width - 2 * margin, line};
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", static_cast<double>(engine::Time::time));
    const std::string status = padRight(std::string("当前时间：") + time, 20) +
                               padRight("剩余输入：" + std::to_string(s_eventStream.size()), 20) +
                               padRight("剩余随机数：" + std::to_string(RandomService::GetRandomListCount()), 20) +
                               padRight("当前速度：X" + floatText(engine::Time::timeScale), 20);
    // The field is four lines high, and the row moves on by the same amount before the buttons.
    engine::GUI::TextField(engine::Rect{row.x, row.y, row.width, 4 * line}, status);  // read-only: result unused
    row.y += 4 * line;
    SwitchProfileGUI(row);
    // A reference to the engine's own scale, so the buttons act at once.
    float& scale = engine::Time::timeScale;
    if (engine::GUI::Button(row, "暂停")) scale = 0;
    row.y += line;
    if (engine::GUI::Button(row, "正常速度")) scale = 1;
    row.y += line;
    // A paused game counts as speed 1 here, because doubling or halving 0 would leave it paused:
    // from a pause this gives 2 and the next button 0.5, while from 2 they give 4 and 1.
    if (engine::GUI::Button(row, "速度加倍")) scale = (scale == 0 ? 1 : scale) * 2;
    row.y += line;
    if (engine::GUI::Button(row, "速度减半")) scale = (scale == 0 ? 1 : scale) * 0.5f;
}

void DevelopReplayManager::ProfileGUI() {
    // Attached to the console's close callback, for the profile display outside the panel; with
    // the panel shown, SwitchProfileGUI draws it.
    if (s_isProfile) s_ProfileGUICallBack.Invoke();
}

// ---- screenshots and hot keys

std::string DevelopReplayManager::GetScreenshotFileName() {
    // Seconds since the epoch with their fraction, so that two shots within the same second get
    // different names. The screen size is part of the name as well.
    const double seconds =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, seconds);
    const std::string name = "ScreenShot_" + std::to_string(engine::Screen::width) + "x" +
                             std::to_string(engine::Screen::height) + "_" + std::string(buf, r.ptr);
    return PathTool::GetRelativelyPath(PathTool::GetAbsolutePath(ResLoadLocation::Persistent, "ScreenShot"), name,
                                       "jpg");
}

bool DevelopReplayManager::SaveScreenShot(const std::string& fileName) {
    std::error_code ec;
    // With an error code the call does not throw on failure; the capture's own result then tells
    // the caller whether the picture was saved.
    fs::create_directories(fs::path(fileName).parent_path(), ec);
    return engine::ScreenCapture::CaptureScreenshot(fileName);
}

void DevelopReplayManager::DevelopHotKeyLogic() {
    // The keys work in the editor only, in both modes, as both update callbacks call this first.
    if (!engine::Application::isEditor()) return;
    float& scale = engine::Time::timeScale;
    if (engine::Input::GetKeyDown("f2")) s_isProfile = !s_isProfile;
    // Resuming goes to speed 1, not to the speed before the pause: at 4, two presses give 0 and
    // then 1.
    if (engine::Input::GetKeyDown("f3")) scale = scale == 0 ? 1 : 0;
    if (engine::Input::GetKeyDown("f4")) scale = (scale == 0 ? 1 : scale) * 2;
    if (engine::Input::GetKeyDown("f5")) {
        // Logs the scale as it was before the halving.
        engine::Debug::Log("当前时间缩放：" + floatText(scale));
        scale = (scale == 0 ? 1 : scale) * 0.5f;
    }
    if (engine::Input::GetKeyDown("f10")) {
        const std::string path = GetScreenshotFileName();
        if (SaveScreenShot(path)) engine::Debug::Log("已保存 屏幕截图 " + path);
    }
}

// ---- tests

void DevelopReplayManager::ResetForTests() {
    // Takes off the callbacks of both modes and of the menu, whichever was active, so that the
    // next test does not run them twice. A callback newly attached in Init or ChoseReplayMode
    // needs its removal here.
    ApplicationManager::s_OnApplicationOnGUI.Remove(&DevelopReplayManager::ReplayMenuGUI);
    ApplicationManager::s_OnApplicationUpdate.Remove(&DevelopReplayManager::OnRecordUpdate);
    ApplicationManager::s_OnApplicationUpdate.Remove(&DevelopReplayManager::OnReplayUpdate);
    GUIConsole::onGUICallback.Remove(&DevelopReplayManager::RecordModeGUI);
    GUIConsole::onGUICallback.Remove(&DevelopReplayManager::ReplayModeGUI);
    GUIConsole::onGUICloseCallback.Remove(&DevelopReplayManager::ProfileGUI);
    RandomService::s_onRandomCreat.Remove(&DevelopReplayManager::OnGetRandomCallBack);
    InputManager::s_OnEventDispatch.Remove(&DevelopReplayManager::OnEveryEventCallBack);
    // Replay switches live input off; this turns it on again.
    IInputProxyBase::s_isActive = true;
    // The files must be closed as well, or the next test's events would still be written to this
    // recording.
    CloseWriteFileStream();
    s_isReplay = false;
    // Profiling is on after a reset, unlike the other flags here. Time::timeScale is not touched,
    // so a test that stopped at the menu has to set it itself.
    s_isProfile = true;
    s_currentTime = 0;
    s_eventStream.clear();
    s_randomList.clear();
    s_onLunchCallBack.Clear();
    s_ProfileGUICallBack.Clear();
    phonePath.clear();
    MenuStatus = DevMenuEnum::MainMenu;
    FileNameList.clear();
    scrollPos = engine::Vector2{1, 1};
    isUploadReplay = false;
    isShowLog = false;
    showContent.clear();
    LogPath.clear();
    LogName.clear();
    isShowPersistentFile = false;
    windowRect = engine::Rect{};
    s_warnPanelRect = engine::Rect{};
    s_isOpenWarnPanel = false;
    s_warnContent.clear();
    s_warnCallBack.Clear();
}
