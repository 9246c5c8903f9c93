#pragma once
// The game's entry for transient feedback: a notice that rises and fades
// (MessageTipsWindow), a floating number at a position (NumTipsWindow) and a
// confirm dialog (MessageBoxWindow), each opened by name through the window
// manager. A component on a scene object that survives scene loads; the first
// instance is the singleton and any later one destroys its own object.
// Main thread only.
//
// A window that cannot be opened (no template) is logged; the call returns.
// The last c_maxNotices notices are also kept, oldest first, for inspection.

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/Object.h"

class TipsHelper : public engine::Behaviour {
public:
    struct NoticeRecord {
        std::string content;
        std::string icon;  // sprite name; empty for none
        float time = 0;    // seconds the notice shows
    };

    static constexpr size_t c_maxNotices = 32;

    // The singleton. When the scene holds none, a "TipsHelper" object is
    // created for it, so callers never find it missing.
    static TipsHelper* Instance();

    // Opens MessageTipsWindow with `content`, the icon sprite (empty for
    // none) and the seconds it shows. UI input is off while it shows.
    void Notice(const std::string& content, const std::string& icon, float time);
    // Opens NumTipsWindow with `content` rising from (x, y), local units of
    // the tip's parent.
    void NumUpdate(const std::string& content, float x, float y);
    // Opens MessageBoxWindow, then raises "open_message_box" (text, action).
    void Alert(const std::string& content, std::function<void()> confirm);

    // Oldest first.
    const std::deque<NoticeRecord>& Notices() const { return m_notices; }

    void Awake() override;

private:
    static inline engine::Ref<TipsHelper> m_Instace;
    std::deque<NoticeRecord> m_notices;
};
