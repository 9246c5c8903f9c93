#include "console/GUIConsole.h"

#include <algorithm>

#include "app/ApplicationManager.h"
#include "engine/Application.h"
#include "engine/GUI.h"
#include "engine/Input.h"

namespace {

constexpr engine::Color c_red{1, 0, 0, 1};
constexpr engine::Color c_yellow{1, 0.92f, 0.016f, 1};

engine::Debug::LogCallback logListener() { return engine::Debug::LogCallback(&GUIConsole::HandleLog); }

}  // namespace

void GUIConsole::Init() {
    fpsCounter = std::make_unique<FPSCounter>();
    fpsCounter->Init();
    ApplicationManager::s_OnApplicationUpdate.Add(&GUIConsole::Update);
    ApplicationManager::s_OnApplicationOnGUI.Add(&GUIConsole::OnGUI);
    engine::Debug::AddThreadedListener(logListener());
}

void GUIConsole::HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type) {
    std::lock_guard<std::mutex> lock(s_entriesLock);
    entries.push_back(ConsoleMessage{message, stackTrace, type});
}

std::vector<GUIConsole::ConsoleMessage> GUIConsole::Entries() {
    std::lock_guard<std::mutex> lock(s_entriesLock);
    return entries;
}

void GUIConsole::Update() {
    const int touches = engine::Input::touchCount();
    // One gesture toggles once: the mark holds until every finger is up.
    if (!mTouching && touches > 5) {
        mTouching = true;
        showGUI = !showGUI;
    } else if (touches == 0) {
        mTouching = false;
    }
    onUpdateCallback.Invoke();
}

void GUIConsole::OnGUI() {
    if (!showGUI) {
        onGUICloseCallback.Invoke();
        return;
    }
    onGUICallback.Invoke();
    const float w = static_cast<float>(engine::Screen::width);
    const float h = static_cast<float>(engine::Screen::height);
    windowRect = engine::Rect{0.2f * w + margin, margin, 0.8f * w - 2 * margin, h - 2 * margin};
    engine::GUI::Window(100, windowRect, &GUIConsole::ConsoleWindow, "Console");
}

void GUIConsole::ConsoleWindow(int /*id*/) {
    std::vector<ConsoleMessage> page;
    {
        std::lock_guard<std::mutex> lock(s_entriesLock);
        const size_t begin = static_cast<size_t>(s_page) * c_perPageShowDebug;
        const size_t end = std::min(begin + c_perPageShowDebug, entries.size());
        if (begin < end) page.assign(entries.begin() + static_cast<long>(begin), entries.begin() + static_cast<long>(end));
    }
    const float lineHeight = 30;
    float y = 0;
    for (const auto& e : page) {
        switch (e.type) {
            case engine::LogType::Error:
            case engine::LogType::Exception: engine::GUI::color = c_red; break;
            case engine::LogType::Warning: engine::GUI::color = c_yellow; break;
            default: engine::GUI::color = engine::Color::white(); break;
        }
        const std::string text =
            e.type == engine::LogType::Exception ? e.message + " || " + e.stackTrace : e.message;
        engine::GUI::Label(engine::Rect{margin, y, windowRect.width - 2 * margin, lineHeight}, text);
        y += lineHeight;
    }
    engine::GUI::color = engine::Color::white();
    if (engine::GUI::Button(engine::Rect{margin, y, windowRect.width - 2 * margin, lineHeight}, "Clear")) {
        std::lock_guard<std::mutex> lock(s_entriesLock);
        entries.clear();
    }
}

void GUIConsole::ResetForTests() {
    engine::Debug::RemoveThreadedListener(logListener());
    ApplicationManager::s_OnApplicationUpdate.Remove(&GUIConsole::Update);
    ApplicationManager::s_OnApplicationOnGUI.Remove(&GUIConsole::OnGUI);
    if (fpsCounter) fpsCounter->Dispose();
    fpsCounter.reset();
    onUpdateCallback.Clear();
    onGUICallback.Clear();
    onGUICloseCallback.Clear();
    showGUI = false;
    mTouching = false;
    windowRect = engine::Rect{};
    s_page = 0;
    std::lock_guard<std::mutex> lock(s_entriesLock);
    entries.clear();
}
