#include "console/DevelopReplayManager.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/ApplicationManager.h"
#include "assets/RecordManager.h"
#include "console/GUIConsole.h"
#include "console/Log.h"
#include "engine/Application.h"
#include "engine/GUI.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace fs = std::filesystem;

bool DevelopReplayManager::QuickLunchRecord() {
    return RecordManager::GetBoolRecord(c_recordName, c_qucikLunchKey, true);
}

void DevelopReplayManager::Init(bool isQuickLunch) {
    phonePath = "/storage/emulated/0/" + engine::Application::productName + "/";
    if (isQuickLunch && QuickLunchRecord()) {
        ChoseReplayMode(false, std::string());
        return;
    }
    engine::Time::timeScale = 0;
    ApplicationManager::s_OnApplicationOnGUI.Add(&DevelopReplayManager::ReplayMenuGUI);
}

void DevelopReplayManager::ChoseReplayMode(bool isReplay, const std::string& /*replayFileName*/) {
    s_isReplay = isReplay;
    if (!isReplay) {
        Log::Init(true);
        ApplicationManager::s_OnApplicationUpdate.Add(&DevelopReplayManager::OnRecordUpdate);
    }
    GUIConsole::onGUICloseCallback.Add(&DevelopReplayManager::ProfileGUI);

    ApplicationManager::s_OnApplicationOnGUI.Remove(&DevelopReplayManager::ReplayMenuGUI);
    engine::Time::timeScale = 1;
    try {
        s_onLunchCallBack.Invoke();
    } catch (...) {
        engine::Debug::LogError(engine::ExceptionFullText(std::current_exception()));
    }
}

void DevelopReplayManager::OnRecordUpdate() { s_currentTime += engine::Time::deltaTime; }

void DevelopReplayManager::ProfileGUI() {
    if (s_isProfile) s_ProfileGUICallBack.Invoke();
}

std::vector<std::string> DevelopReplayManager::GetRelpayFileNames() {
    std::vector<std::string> names;
    const fs::path folder = fs::path(engine::Application::persistentDataPath()) / c_directoryName;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string extension = std::string(".") + c_eventExpandName;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() == extension) names.push_back(p.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void DevelopReplayManager::ReplayMenuGUI() {
    const float w = static_cast<float>(engine::Screen::width);
    const float h = static_cast<float>(engine::Screen::height);
    const engine::Rect windowRect{0.2f * w, 0.05f * h, 0.6f * w, 0.9f * h};
    engine::GUI::Window(1, windowRect, &DevelopReplayManager::MenuWindow, "Develop Menu");
}

void DevelopReplayManager::MenuWindow(int /*id*/) {
    const float w = static_cast<float>(engine::Screen::width);
    const float h = static_cast<float>(engine::Screen::height);
    const engine::Rect area{margin, margin, 0.6f * w - 2 * margin, 0.9f * h - 2 * margin};
    switch (MenuStatus) {
        case DevMenuEnum::MainMenu: {
            const float rowHeight = area.height / 2;
            if (engine::GUI::Button(engine::Rect{area.x, area.y, area.width, rowHeight}, "正常启动")) {
                ChoseReplayMode(false, std::string());
            }
            if (engine::GUI::Button(engine::Rect{area.x, area.y + rowHeight, area.width, rowHeight}, "复盘模式")) {
                MenuStatus = DevMenuEnum::Replay;
                FileNameList = GetRelpayFileNames();
            }
            break;
        }
        case DevMenuEnum::Replay: ReplayListGUI(area); break;
        case DevMenuEnum::Log:
        case DevMenuEnum::PersistentFile: break;  // not offered yet
    }
}

void DevelopReplayManager::ReplayListGUI(engine::Rect area) {
    const float rowHeight = 60;
    float y = area.y;
    // A copy: a choice below may change the menu while the list is drawn.
    const std::vector<std::string> names = FileNameList;
    for (const auto& name : names) {
        if (engine::GUI::Button(engine::Rect{area.x, y, area.width, rowHeight}, name)) ChoseReplayMode(true, name);
        y += rowHeight;
    }
    if (engine::GUI::Button(engine::Rect{area.x, y, area.width, rowHeight}, "返回上层")) {
        MenuStatus = DevMenuEnum::MainMenu;
    }
}

void DevelopReplayManager::ResetForTests() {
    ApplicationManager::s_OnApplicationOnGUI.Remove(&DevelopReplayManager::ReplayMenuGUI);
    ApplicationManager::s_OnApplicationUpdate.Remove(&DevelopReplayManager::OnRecordUpdate);
    GUIConsole::onGUICloseCallback.Remove(&DevelopReplayManager::ProfileGUI);
    s_isReplay = false;
    s_isProfile = true;
    s_currentTime = 0;
    s_onLunchCallBack.Clear();
    s_ProfileGUICallBack.Clear();
    phonePath.clear();
    MenuStatus = DevMenuEnum::MainMenu;
    FileNameList.clear();
}
