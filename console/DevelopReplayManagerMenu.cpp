// The developer menu of DevelopReplayManager and its file tools: recordings,
// logs and persistent files listed, viewed, exported, uploaded and deleted.
// Each list and each viewed text scrolls (DevelopReplayManager::scrollPos).

#include <algorithm>
#include <exception>
#include <optional>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/ApplicationManager.h"
#include "app/ClipboardManager.h"
#include "app/HTTPTool.h"
#include "app/PathTool.h"
#include "assets/PersistentFileManager.h"
#include "assets/URLManager.h"
#include "console/DevelopReplayManager.h"
#include "console/GUIUtil.h"
#include "console/Log.h"
#include "engine/Application.h"
#include "engine/GUI.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {

// Keys of the upload addresses, looked up through uploadUrl. The hint labels below spell out the
// same key names as literal text, so a renamed key has to be changed there too.
constexpr const char* c_replayUrlKey = "ReplayFileUpLoadURL";
constexpr const char* c_logUrlKey = "LogUpLoadURL";
constexpr const char* c_persistentUrlKey = "PersistentFileUpLoadURL";

// Rows from the top of an area, one line high unless told.
struct Rows {
    // A layout cursor: `y` is the top of the next row and moves down by the height handed out.
    // Starting at y = 10 with 20-high rows, the first rectangle begins at 10 and the second at 30.
    // The bottom of `area` is not checked, so the caller has to reserve enough height.
    engine::Rect area;
    float y;
    explicit Rows(engine::Rect a) : area(a), y(a.y) {}
    // The default height is evaluated anew at each call, so rows follow the line height in force
    // at that moment.
    engine::Rect Next(float height = GUIUtil::LineHeight()) {
        engine::Rect r{area.x, y, area.width, height};
        y += height;
        return r;
    }
};

// A list of `items` rows scrolling in the top of `area`, above `tailRows`
// rows of controls: `inside` lays out the list (until EndScrollView),
// `below` the controls.
struct ListArea {
    // The two cursors use different coordinates: `inside` starts at 0,0 of the scrolled content,
    // `below` is placed in the coordinates of the area passed in. Rows taken from `inside` belong
    // before EndScrollView, rows from `below` after it.
    Rows inside;
    Rows below;
};

// Opens a scroll view and leaves it open. The caller has to call EndScrollView exactly once on
// each way out, including an early return from a pressed row.
ListArea BeginList(engine::Rect area, size_t items, int tailRows) {
    const float line = GUIUtil::LineHeight();
    // With an area 400 high, 20-high lines and 3 tail rows, the list gets 400 - 60 = 340 and the
    // controls start 340 below the top. In a very small area the list still keeps one line, and
    // the controls then reach past the bottom.
    const float viewH = std::max(line, area.height - static_cast<float>(tailRows) * line);
    const engine::Rect content{0, 0, area.width, line * static_cast<float>(items)};
    // The position goes in and the possibly moved one comes back, so it must be stored on each
    // pass or the list would not stay scrolled.
    DevelopReplayManager::scrollPos = engine::GUI::BeginScrollView(engine::Rect{area.x, area.y, area.width, viewH},
                                                                   DevelopReplayManager::scrollPos, content);
    return ListArea{Rows(content), Rows(engine::Rect{area.x, area.y + viewH, area.width,
                                                     static_cast<float>(tailRows) * line})};
}

// A viewed text in a scroll view over `view`: the paged text area, or the
// reason it could not be drawn.
void ScrollingText(const std::string& content, engine::Rect view) {
    const float line = GUIUtil::LineHeight();
    // A text without a line break counts as one line, and "a\nb" as two. The content is then three
    // lines taller than the text, and never shorter than the view.
    const float lines = static_cast<float>(std::count(content.begin(), content.end(), '\n') + 1);
    const float height = std::max(view.height, (lines + 3) * line);
    const engine::Rect inside{0, 0, view.width, height};
    DevelopReplayManager::scrollPos =
        engine::GUI::BeginScrollView(view, DevelopReplayManager::scrollPos, inside);
    // The exception is caught between Begin and End, so the scroll view is closed even when the
    // text cannot be drawn.
    try {
        GUIUtil::SafeTextArea(&content, inside);
    } catch (const std::exception& e) {
        engine::GUI::TextArea(inside, e.what());
    }
    engine::GUI::EndScrollView();
}

// Folds an empty address into "no address", so callers need a single test to choose between the
// upload button and the hint.
std::optional<std::string> uploadUrl(const char* key) {
    auto url = URLManager::GetURL(key);
    if (url && url->empty()) return std::nullopt;
    return url;
}

// Turns fractions of the screen into pixels: 0.2, 0.05, 0.6, 0.9 on a 1000 x 800 screen gives x
// 200, y 40, width 600, height 720.
engine::Rect screenPart(float x, float y, float w, float h) {
    const float sw = static_cast<float>(engine::Screen::width);
    const float sh = static_cast<float>(engine::Screen::height);
    return engine::Rect{x * sw, y * sh, w * sw, h * sh};
}

}  // namespace

// ---- windows

void DevelopReplayManager::ReplayMenuGUI() {
    GUIUtil::SetGUIStyle();
    // Both rectangles are worked out before the windows are declared, because MenuWindow and
    // WarnWindow read them for their layout. Doing it on each pass keeps them in step with a
    // changed screen size.
    windowRect = screenPart(0.2f, 0.05f, 0.6f, 0.9f);
    s_warnPanelRect = screenPart(0.1f, 0.25f, 0.8f, 0.5f);
    engine::GUI::Window(1, windowRect, &DevelopReplayManager::MenuWindow, "Develop Menu");
    if (s_isOpenWarnPanel) engine::GUI::Window(2, s_warnPanelRect, &DevelopReplayManager::WarnWindow, "Warning");
}

void DevelopReplayManager::MenuWindow(int /*id*/) {
    const engine::Rect window = windowRect;
    // Controls are placed in the same coordinates as the window itself, hence the window.x and
    // window.y offsets. One line at the top is left for the title, and a width of 600 leaves 594
    // between the margins.
    const engine::Rect area{window.x + margin, window.y + GUIUtil::LineHeight(), window.width - 2 * margin,
                            window.height - GUIUtil::LineHeight() - margin};
    switch (MenuStatus) {
        case DevMenuEnum::MainMenu: {
            // Four buttons share the full height; a fifth one needs this divisor changed as well.
            const float rowHeight = area.height / 4;
            Rows rows(area);
            if (engine::GUI::Button(rows.Next(rowHeight), "正常启动")) {
                ChoseReplayMode(false, std::string());
                // The choice has just removed the menu, so the remaining buttons are not handled
                // in this pass.
                return;
            }
            if (engine::GUI::Button(rows.Next(rowHeight), "复盘模式")) {
                // The three list screens share FileNameList, so the status and the list have to
                // change together. The list is a snapshot taken on entry: files added later show
                // up only after going back and entering again.
                MenuStatus = DevMenuEnum::Replay;
                FileNameList = GetRelpayFileNames();
            }
            if (engine::GUI::Button(rows.Next(rowHeight), "查看日志")) {
                MenuStatus = DevMenuEnum::Log;
                FileNameList = LogOutPutThread::GetLogFileNameList();
            }
            if (engine::GUI::Button(rows.Next(rowHeight), "查看持久文件")) {
                MenuStatus = DevMenuEnum::PersistentFile;
                FileNameList = PersistentFileManager::GetFileList();
            }
            break;
        }
        case DevMenuEnum::Replay: ReplayListGUI(area); break;
        case DevMenuEnum::Log: LogGUI(area); break;
        case DevMenuEnum::PersistentFile: PersistentFileGUI(area); break;
    }
}

// Holds one question at a time: a second call replaces the text and the action of one still open.
// Nothing runs here; the action waits for the confirm button in WarnWindow.
void DevelopReplayManager::OpenWarnWindow(const std::string& content, const CallBack<>& callBack) {
    s_isOpenWarnPanel = true;
    s_warnContent = content;
    s_warnCallBack = callBack;
}

void DevelopReplayManager::WarnWindow(int /*id*/) {
    const engine::Rect window = s_warnPanelRect;
    Rows rows(engine::Rect{window.x + margin, window.y + GUIUtil::LineHeight(), window.width - 2 * margin,
                           window.height});
    engine::GUI::Label(rows.Next(), s_warnContent);
    const bool cancel = engine::GUI::Button(rows.Next(), "取消");
    const bool confirm = engine::GUI::Button(rows.Next(), "确定");
    if (!cancel && !confirm) return;
    // The action is copied and the window state cleared before it is invoked. An action that opens
    // another warning therefore keeps its new text and callback, which clearing afterwards would
    // wipe.
    const CallBack<> callBack = s_warnCallBack;
    s_isOpenWarnPanel = false;
    s_warnContent.clear();
    s_warnCallBack.Clear();
    // Cancel wins if both buttons report a press in one pass, and an empty callback just closes
    // the window.
    if (confirm && !cancel && callBack) callBack.Invoke();
}

void DevelopReplayManager::UploadCallBack(const std::string& result) { GUIUtil::ShowTips(result); }

void DevelopReplayManager::Upload(const std::string& url, const std::string& path) {
    HTTPTool::Upload_Request_Thread(url, path, CallBack<const std::string&>(&DevelopReplayManager::UploadCallBack));
}

// ---- file tools

int DevelopReplayManager::DeleteFilesOf(const std::string& folder, const std::string& extension) {
    // Only a plain folder name under the persistent folder, and only the
    // files of the kind listed: never the folder itself or what else it holds.
    if (folder.empty() || extension.empty()) return 0;
    // The check works on the path text alone, without touching the disk. "a/../../b" becomes
    // "../b" and is refused for its first part; "a/.." becomes ".", the persistent folder itself,
    // and is refused too.
    const fs::path normal = fs::path(folder).lexically_normal();
    if (normal.empty() || normal == "." || normal.is_absolute() || *normal.begin() == "..") {
        engine::Debug::LogError("DeleteFilesOf: refused folder ->" + folder + "<-");
        return 0;
    }
    const std::string path = PathTool::GetAbsolutePath(ResLoadLocation::Persistent, folder);
    if (path.empty()) return 0;
    const std::string suffix = "." + extension;
    int deleted = 0;
    std::error_code ec;
    // Matches are gathered first and removed afterwards, since deleting entries during a directory
    // walk leaves it unspecified what the iterator still sees.
    std::vector<fs::path> files;
    // Errors go to `ec` instead of being thrown: a folder that cannot be opened ends the loop at
    // once and the result is 0. Subfolders are not entered.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The size test comes first so that the subtraction cannot wrap around. For "a.random" and
        // ".random" the comparison starts at 8 - 7 = 1; a file named just ".random" is left alone.
        if (it->is_regular_file(ec) && name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            files.push_back(it->path());
    }
    // A file that cannot be removed is not counted and does not stop the others.
    for (const auto& f : files) deleted += fs::remove(f, ec) ? 1 : 0;
    return deleted;
}

void DevelopReplayManager::ExportFile(const std::string& source, const std::string& destination) {
    if (source.empty() || destination.empty()) throw std::runtime_error("no file to export");
    const fs::path dest(destination);
    std::error_code ec;
    // A folder that already exists is not an error here, so repeated exports to the same place
    // work.
    fs::create_directories(dest.parent_path(), ec);
    if (ec) throw std::runtime_error("cannot create " + dest.parent_path().string() + ": " + ec.message());
    fs::copy_file(source, dest, fs::copy_options::overwrite_existing, ec);
    if (ec) throw std::runtime_error("cannot copy " + source + " to " + destination + ": " + ec.message());
}

// ---- recordings

std::vector<std::string> DevelopReplayManager::GetRelpayFileNames() {
    std::vector<std::string> names;
    const std::string folder = PathTool::GetAbsolutePath(ResLoadLocation::Persistent, c_directoryName);
    if (folder.empty()) return names;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string extension = std::string(".") + c_eventExpandName;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        // The event file stands for the whole recording; its ".random" partner is not listed. Only
        // the last extension is cut, so "a.b.inputEvent" is listed as "a.b".
        if (p.extension() == extension) names.push_back(p.stem().string());
    }
    // Directory order is unspecified. Names in the GetReplayFileName form have the year first and
    // fixed-width fields, so sorting by text puts the oldest first.
    std::sort(names.begin(), names.end());
    return names;
}

void DevelopReplayManager::ReplayListGUI(engine::Rect area) {
    const auto url = uploadUrl(c_replayUrlKey);
    // A copy: a choice below may change the menu while the list is drawn.
    const std::vector<std::string> names = FileNameList;
    // The 3 has to match the rows taken from `below`: clear, upload switch or hint, and back.
    ListArea list = BeginList(area, names.size(), 3);
    for (const auto& name : names) {
        // In upload mode a row sends the recording instead of starting it. Both files go out,
        // since a replay needs the events and the random numbers.
        if (isUploadReplay) {
            if (engine::GUI::Button(list.inside.Next(), "上传 " + name)) {
                if (url) {
                    Upload(*url, GetReplayEventFilePath(name));
                    Upload(*url, GetReplayRandomFilePath(name));
                }
            }
        } else if (engine::GUI::Button(list.inside.Next(), name)) {
            // The scroll view is closed before the launch, because this path skips the
            // EndScrollView after the loop.
            engine::GUI::EndScrollView();
            ChoseReplayMode(true, name);
            return;
        }
    }
    engine::GUI::EndScrollView();
    Rows& rows = list.below;
    if (engine::GUI::Button(rows.Next(), "清除记录")) {
        // The action runs in a later pass, after confirmation, so it captures nothing and works on
        // static state. Each call deletes one extension, hence two for a recording, and clearing
        // the names empties the list without reading the folder again.
        OpenWarnWindow("确定要删除所有记录吗？", CallBack<>::Bind(nullptr, [] {
                           engine::Debug::Log("已删除所有记录");
                           DeleteFilesOf(c_directoryName, c_eventExpandName);
                           DeleteFilesOf(c_directoryName, c_randomExpandName);
                           FileNameList.clear();
                       }));
    }
    if (url) {
        if (engine::GUI::Button(rows.Next(), std::string("上传模式 ： ") + (isUploadReplay ? "True" : "False")))
            isUploadReplay = !isUploadReplay;
    } else {
        engine::GUI::Label(rows.Next(), "上传持久数据需要在 URLConfig -> ReplayFileUpLoadURL 配置上传目录");
    }
    if (engine::GUI::Button(rows.Next(), "返回上层")) MenuStatus = DevMenuEnum::MainMenu;
}

// ---- logs

void DevelopReplayManager::LogGUI(engine::Rect area) {
    if (isShowLog)
        ShowLog(area);
    else
        ShowLogList(area);
}

void DevelopReplayManager::ShowLogList(engine::Rect area) {
    const std::vector<std::string> names = FileNameList;
    ListArea list = BeginList(area, names.size(), 3);
    for (const auto& name : names) {
        if (engine::GUI::Button(list.inside.Next(), name)) {
            engine::GUI::EndScrollView();
            isShowLog = true;
            // The text view uses the same scroll position as the list, so it is reset to open the
            // log at its top.
            scrollPos = engine::Vector2{0, 0};
            // The log is read once on selection; later passes draw from this copy, and lines
            // written afterwards do not appear until it is opened again.
            showContent = LogOutPutThread::LoadLogContent(name);
            LogPath = LogOutPutThread::GetPath(name);
            LogName = name;
            return;
        }
    }
    engine::GUI::EndScrollView();
    Rows& rows = list.below;
    if (engine::GUI::Button(rows.Next(), "复制到设备")) {
        try {
            // The first failing file ends the loop and its reason becomes the tip; files copied
            // before it stay in place. phonePath already ends in "/", so the name is simply
            // appended.
            for (const auto& name : names) ExportFile(LogOutPutThread::GetPath(name), phonePath + name + ".txt");
            GUIUtil::ShowTips("复制成功");
        } catch (const std::exception& e) {
            GUIUtil::ShowTips(e.what());
        }
    }
    if (engine::GUI::Button(rows.Next(), "清除日志")) {
        OpenWarnWindow("确定要删除所有日志吗？", CallBack<>::Bind(nullptr, [] {
                           engine::Debug::Log("已删除所有日志");
                           DeleteFilesOf(LogOutPutThread::LogPath, LogOutPutThread::expandName);
                           // This run's log was among them: it goes on in a new file.
                           Log::Writer().Reopen();
                           FileNameList.clear();
                       }));
    }
    if (engine::GUI::Button(rows.Next(), "返回上层")) MenuStatus = DevMenuEnum::MainMenu;
}

void DevelopReplayManager::ShowLog(engine::Rect area) {
    const float line = GUIUtil::LineHeight();
    // Five lines are kept for four rows of controls, leaving one spare. An area 400 high with
    // 20-high lines gives the text 300.
    const engine::Rect text{area.x, area.y, area.width, std::max(line, area.height - 5 * line)};
    ScrollingText(showContent, text);
    Rows rows(engine::Rect{area.x, text.y + text.height, area.width, 5 * line});
    if (const auto url = uploadUrl(c_logUrlKey)) {
        if (engine::GUI::Button(rows.Next(), "上传日志")) Upload(*url, LogPath);
    } else {
        engine::GUI::Label(rows.Next(), "上传日志需要在 URLConfig -> LogUpLoadURL 配置上传目录");
    }
    if (engine::GUI::Button(rows.Next(), "导出到设备")) {
        try {
            ExportFile(LogPath, phonePath + LogName + ".txt");
            GUIUtil::ShowTips("复制成功");
        } catch (const std::exception& e) {
            GUIUtil::ShowTips(e.what());
        }
    }
    // Copies the whole loaded text, independent of the part scrolled into view.
    if (engine::GUI::Button(rows.Next(), "复制到剪贴板")) ClipboardManager::ToClipboard(showContent);
    // MenuStatus stays on Log and FileNameList is untouched, so the next pass shows the same list
    // again.
    if (engine::GUI::Button(rows.Next(), "返回上层")) isShowLog = false;
}

// ---- persistent files

void DevelopReplayManager::PersistentFileGUI(engine::Rect area) {
    if (isShowPersistentFile)
        ShowPersistentFile(area);
    else
        ShowPersistentFileList(area);
}

void DevelopReplayManager::ShowPersistentFileList(engine::Rect area) {
    const auto url = uploadUrl(c_persistentUrlKey);
    const char* hint = "上传持久数据文件需要在 URLConfig -> PersistentFileUpLoadURL 配置上传目录";
    const std::vector<std::string> names = FileNameList;
    ListArea list = BeginList(area, names.size(), 3);
    for (const auto& name : names) {
        // A row uploads with or without an address; a missing one fails as a tip.
        if (engine::GUI::Button(list.inside.Next(), name))
            Upload(url.value_or(std::string()), PersistentFileManager::GetPath(name));
    }
    engine::GUI::EndScrollView();
    Rows& rows = list.below;
    if (url) {
        // Starts one upload per listed file, using the names taken when the screen was entered.
        if (engine::GUI::Button(rows.Next(), "上传所有持久数据文件"))
            for (const auto& name : names) Upload(*url, PersistentFileManager::GetPath(name));
    } else {
        engine::GUI::Label(rows.Next(), hint);
    }
    if (engine::GUI::Button(rows.Next(), "清除持久数据文件")) {
        // Only files with the persistent files' own extension in their own folder are deleted;
        // recordings and logs have separate buttons on their screens.
        OpenWarnWindow("确定要删除所有持久数据文件吗？", CallBack<>::Bind(nullptr, [] {
                           engine::Debug::Log("已删除所有持久数据文件");
                           DeleteFilesOf(PersistentFileManager::c_directoryName, PersistentFileManager::c_expandName);
                           FileNameList.clear();
                       }));
    }
    if (engine::GUI::Button(rows.Next(), "返回上层")) MenuStatus = DevMenuEnum::MainMenu;
}

void DevelopReplayManager::ShowPersistentFile(engine::Rect area) {
    const float line = GUIUtil::LineHeight();
    // The same split as in ShowLog, with four lines kept for three rows of controls.
    const engine::Rect text{area.x, area.y, area.width, std::max(line, area.height - 4 * line)};
    ScrollingText(showContent, text);
    Rows rows(engine::Rect{area.x, text.y + text.height, area.width, 4 * line});
    if (const auto url = uploadUrl(c_persistentUrlKey)) {
        if (engine::GUI::Button(rows.Next(), "上传持久数据")) Upload(*url, LogPath);
    } else {
        engine::GUI::Label(rows.Next(), "上传持久数据需要在 URLConfig -> PersistentFileUpLoadURL 配置上传目录");
    }
    if (engine::GUI::Button(rows.Next(), "复制到剪贴板")) ClipboardManager::ToClipboard(showContent);
    if (engine::GUI::Button(rows.Next(), "返回上层")) isShowPersistentFile = false;
}
