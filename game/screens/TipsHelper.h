#pragma once
// The game's entry for transient feedback. A component on a scene object that
// survives scene loads; the first instance is the singleton and any later one
// destroys its own object. Main thread only.
//
// For now `Notice` only records what it was asked to show (the last
// `c_maxNotices` notices); the notice window comes with the UI.

#include <deque>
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

    // Shows `content` (with the named icon when `icon` is not empty) for
    // `time` seconds. Reports no failure.
    void Notice(const std::string& content, const std::string& icon, float time);

    // Oldest first.
    const std::deque<NoticeRecord>& Notices() const { return m_notices; }

    void Awake() override;

private:
    static inline engine::Ref<TipsHelper> m_Instace;
    std::deque<NoticeRecord> m_notices;
};
