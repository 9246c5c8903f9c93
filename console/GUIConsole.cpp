/*
 * Collects log messages from any thread into a bounded list and draws one page of them in a window
 * on the main thread. Init connects the three inputs: the log listener feeds HandleLog, the frame
 * callback runs Update, which reads the touch gesture, and the GUI callback runs OnGUI, which
 * opens ConsoleWindow while the console is shown. The list is the state shared between threads;
 * page number, scroll position and visibility belong to the main thread. The lock is not
 * recursive, so no code may log or call Entries or EntryCount while holding it.
 */
#include "console/GUIConsole.h"

#include <algorithm>

#include "app/ApplicationManager.h"
#include "console/GUIUtil.h"
#include "engine/Application.h"
#include "engine/GUI.h"
#include "engine/Input.h"

namespace {

constexpr engine::Color c_red{1, 0, 0, 1};
constexpr engine::Color c_yellow{1, 0.92f, 0.016f, 1};

// Wraps the same function on each call, so that the removal in Init and ResetForTests names the
// listener that was added.
engine::Debug::LogCallback logListener() { return engine::Debug::LogCallback(&GUIConsole::HandleLog); }

int pageCount(size_t count) {
    // Rounds up: 51 entries give (51 + 49) / 50 = 2 pages, 50 give 1 and an empty list gives 0.
    return static_cast<int>((count + GUIConsole::c_perPageShowDebug - 1) / GUIConsole::c_perPageShowDebug);
}

}  // namespace

void GUIConsole::Init() {
    // The old counter's callbacks point at the object that the next line destroys, so they are
    // taken back first.
    if (fpsCounter) fpsCounter->Dispose();
    fpsCounter = std::make_unique<FPSCounter>();
    fpsCounter->Init();
    // A second Init keeps one subscription of each.
    ApplicationManager::s_OnApplicationUpdate.Remove(&GUIConsole::Update);
    ApplicationManager::s_OnApplicationUpdate.Add(&GUIConsole::Update);
    ApplicationManager::s_OnApplicationOnGUI.Remove(&GUIConsole::OnGUI);
    ApplicationManager::s_OnApplicationOnGUI.Add(&GUIConsole::OnGUI);
    engine::Debug::RemoveThreadedListener(logListener());
    engine::Debug::AddThreadedListener(logListener());
}

void GUIConsole::HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type) {
    std::lock_guard<std::mutex> lock(s_entriesLock);
    // Dropping the oldest entry before appending keeps the size at c_maxEntries or below. Once the
    // list is full, each new message moves the remaining entries one place forward, so an open
    // page shifts too.
    if (entries.size() >= c_maxEntries) entries.pop_front();
    entries.push_back(ConsoleMessage{message, stackTrace, type});
}

std::vector<GUIConsole::ConsoleMessage> GUIConsole::Entries() {
    std::lock_guard<std::mutex> lock(s_entriesLock);
    return {entries.begin(), entries.end()};
}

size_t GUIConsole::EntryCount() {
    std::lock_guard<std::mutex> lock(s_entriesLock);
    return entries.size();
}

std::string GUIConsole::PageText() {
    // An empty console on its first page reads page 1 of 0, since the page number is shown one
    // higher than stored while the page count is not raised.
    return "第" + std::to_string(s_page + 1) + "页 共" + std::to_string(pageCount(EntryCount())) + "页";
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
    // Runs whether or not the console is visible, because tips raised on other threads wait here
    // for their GUI subscription.
    GUIUtil::PollPending();
    onUpdateCallback.Invoke();
}

void GUIConsole::OnGUI() {
    if (!showGUI) {
        onGUICloseCallback.Invoke();
        return;
    }
    // Has to come before the window is drawn: ConsoleWindow takes its row height from the font
    // size set here.
    GUIUtil::SetGUIStyle();
    onGUICallback.Invoke();
    const float w = static_cast<float>(engine::Screen::width);
    const float h = static_cast<float>(engine::Screen::height);
    // Leaves the left fifth of the screen free. On a 1000 x 500 screen the window starts at x =
    // 203, y = 3 and measures 794 x 494.
    windowRect = engine::Rect{0.2f * w + margin, margin, 0.8f * w - 2 * margin, h - 2 * margin};
    engine::GUI::Window(100, windowRect, &GUIConsole::ConsoleWindow, "Console");
}

void GUIConsole::ConsoleWindow(int /*id*/) {
    std::vector<ConsoleMessage> page;
    size_t count;
    {
        // The page is copied under the lock and drawn after its release, so logging threads don't
        // wait for the drawing, and a message logged while drawing can enter HandleLog without
        // blocking on this thread's own lock.
        std::lock_guard<std::mutex> lock(s_entriesLock);
        count = entries.size();
        // With 120 entries, page 2 covers indices 100 to 119. When the page starts at or past the
        // end, begin is not below end and the copy stays empty.
        const size_t begin = static_cast<size_t>(std::max(s_page, 0)) * c_perPageShowDebug;
        const size_t end = std::min(begin + c_perPageShowDebug, count);
        if (begin < end) page.assign(entries.begin() + static_cast<long>(begin), entries.begin() + static_cast<long>(end));
    }
    const float line = GUIUtil::LineHeight();
    const float width = windowRect.width - 2 * margin;
    // The page's entries scroll above the three rows of page controls.
    const float viewH = std::max(line, windowRect.height - offset - 3 * line - margin);
    scrollPos = engine::GUI::BeginScrollView(engine::Rect{margin, offset, width, viewH}, scrollPos,
                                             engine::Rect{0, 0, width, line * static_cast<float>(page.size())});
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
        engine::GUI::Label(engine::Rect{0, y, width, line}, text);
        y += line;
    }
    engine::GUI::EndScrollView();
    // The colour is global GUI state; without the reset the controls below would take the colour
    // of the last entry.
    engine::GUI::color = engine::Color::white();
    y = offset + viewH;

    const float third = width / 3;
    engine::GUI::Label(engine::Rect{margin, y, third, line},
                       "第" + std::to_string(s_page + 1) + "页 共" + std::to_string(pageCount(count)) + "页");
    if (s_page > 0 && engine::GUI::Button(engine::Rect{margin + third, y, third, line}, "上一页")) --s_page;
    if (static_cast<size_t>(s_page) * c_perPageShowDebug + c_perPageShowDebug < count &&
        engine::GUI::Button(engine::Rect{margin + 2 * third, y, third, line}, "下一页"))
        ++s_page;
    y += line;
    const float half = width / 2;
    if (engine::GUI::Button(engine::Rect{margin, y, half, line}, "首页")) s_page = 0;
    // Subtracting one first keeps a full last page reachable: 100 entries lead to page 99 / 50 =
    // 1, where 100 / 50 would lead to the empty page 2. Zero entries are handled apart because the
    // unsigned subtraction would wrap around.
    if (engine::GUI::Button(engine::Rect{margin + half, y, half, line}, "末页"))
        s_page = count == 0 ? 0 : static_cast<int>((count - 1) / c_perPageShowDebug);
    y += line;
    if (engine::GUI::Button(engine::Rect{margin, y, width, line}, "Clear")) {
        std::lock_guard<std::mutex> lock(s_entriesLock);
        entries.clear();
    }
}

void GUIConsole::ResetForTests() {
    // The listener goes first, so that messages logged after its removal don't refill the list
    // cleared at the end.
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
    scrollPos = engine::Vector2{};
    windowRect = engine::Rect{};
    s_page = 0;
    GUIUtil::ResetForTests();
    std::lock_guard<std::mutex> lock(s_entriesLock);
    entries.clear();
}
