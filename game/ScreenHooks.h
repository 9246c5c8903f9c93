#pragma once
// Calls from the game model into the game's screens, which live in a higher
// library: the transient notice, the count-down text and the beginner guide.
// The screens fill the slots at start-up (ScreensHooks::Install); an empty
// slot does nothing and answers its default. Main thread only.

#include <functional>
#include <string>

struct ScreenHooks {
    // TipsHelper.Notice (content, icon sprite name or empty, seconds).
    static inline std::function<void(const std::string& content, const std::string& icon, float time)> Notice;
    // Tool.GetCountDown.
    static inline std::function<std::string(int span)> GetCountDown;
    // The guide's current step key (GuideSyetem.Instance.m_currentGuideKey).
    static inline std::function<std::string()> GuideCurrentKey;
    // GuideSyetem.Instance.Next.
    static inline std::function<void()> GuideNext;

    static void Clear() {
        Notice = nullptr;
        GetCountDown = nullptr;
        GuideCurrentKey = nullptr;
        GuideNext = nullptr;
    }
};
