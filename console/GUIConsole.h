#pragma once
// The on-screen debug console of the development modes: the log messages of
// the run, coloured by type, fifty to a page, in a window that a touch of
// more than five fingers toggles. Other developer tools draw through its
// GUI hooks.
//
// Main thread, except HandleLog, which runs on whatever thread logged. The
// entry list is a ring of at most c_maxEntries (the oldest go first), locked
// for every append, clear and page read.

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/CallBack.h"
#include "console/FPSCounter.h"
#include "engine/Log.h"
#include "engine/Math.h"

class GUIConsole {
public:
    struct ConsoleMessage {
        std::string message;
        std::string stackTrace;
        engine::LogType type = engine::LogType::Log;
    };

    static constexpr float margin = 3;
    static constexpr float offset = 0;
    static constexpr int c_perPageShowDebug = 50;
    static constexpr size_t c_maxEntries = 10000;

    static inline CallBack<> onUpdateCallback;    // every frame
    static inline CallBack<> onGUICallback;       // GUI passes while shown
    static inline CallBack<> onGUICloseCallback;  // GUI passes while hidden

    static inline std::unique_ptr<FPSCounter> fpsCounter;
    static inline bool showGUI = false;
    static inline engine::Vector2 scrollPos;
    static inline bool mTouching = false;
    static inline engine::Rect windowRect;
    static inline int s_page = 0;

    // Creates the frame-rate counter, subscribes Update and OnGUI to the
    // application's frame and GUI callbacks and collects every later log message.
    static void Init();

    // Appends one entry. Any thread.
    static void HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type);
    // A copy of the entries, oldest first. Any thread.
    static std::vector<ConsoleMessage> Entries();
    static size_t EntryCount();
    // "第<page + 1>页 共<pages>页" for the current entries.
    static std::string PageText();

    static void Update();
    static void OnGUI();

    // Takes every subscription back and empties the console (tests).
    static void ResetForTests();

private:
    static void ConsoleWindow(int id);

    static inline std::mutex s_entriesLock;
    static inline std::deque<ConsoleMessage> entries;  // guarded by s_entriesLock
};
