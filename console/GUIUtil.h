#pragma once
// Shared helpers of the developer GUI: a font size scaled to the screen's
// dots per inch, a paged text area for long texts and stacked tip windows
// with an "OK" button.
//
// Main thread, except ShowTips, which any thread may call (uploads report
// through it); the tip list is locked, and the GUI-callback change it needs
// is made on the main thread (at once there, else at the next PollPending).

#include <mutex>
#include <string>
#include <vector>

#include "engine/Math.h"

class GUIUtil {
public:
    static constexpr int maxContent = 15000;  // UTF-16 units per text-area page
    static constexpr int tipWindowStartID = 1000;

    static inline bool s_isInit = false;
    static inline int s_fontSize = 20;
    static inline int page = 0;
    static inline float tipWidth = 0;
    static inline float tipHeight = 0;
    static inline engine::Vector2 TipsScrollPos;

    static int FontSize() { return s_fontSize; }
    // Height of one line of the developer GUI at the current font size.
    static float LineHeight() { return static_cast<float>(s_fontSize) + 8; }

    // Once: the font size becomes the screen's dots per inch x 0.13 (truncated).
    static void SetGUIStyle();
    // One page of at most 15000 units of `text`, then the page label and the
    // paging buttons, from the top of `area`. Nothing for a missing text.
    static void SafeTextArea(const std::string* text, engine::Rect area);
    // Appends a tip window; the first one subscribes the tip windows to the
    // application's GUI callback. Any thread.
    static void ShowTips(const std::string& text);
    static std::vector<std::string> Tips();
    // Makes a subscription that ShowTips asked for off the main thread. Main thread.
    static void PollPending();
    static engine::Vector2 GetTipPos(int i);

    static void ResetForTests();

private:
    static void TipsGUI();
    static void TipsWindow(int id);

    static inline std::mutex s_tipsLock;
    static inline std::vector<std::string> tiplist;  // guarded by s_tipsLock
    static inline bool s_subscribePending = false;   // guarded by s_tipsLock
    static inline bool s_subscribed = false;         // main thread
};
