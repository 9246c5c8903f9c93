#pragma once
// The game screens' services as the game model sees them: the transient
// notice and the beginner guide. The screens implement
// it and register their instance at start-up (ScreensSetup::Install); calls
// go through CallUpward<IScreenServices>. Main thread only.

#include <string>

class IScreenServices {
public:
    static constexpr const char* c_serviceName = "IScreenServices";

    virtual ~IScreenServices() = default;

    // TipsHelper.Notice (content, icon sprite name or empty, seconds).
    virtual void Notice(const std::string& content, const std::string& icon, float time) = 0;
    // The guide's current step key (GuideSyetem.Instance.m_currentGuideKey).
    virtual std::string GuideCurrentKey() = 0;
    // GuideSyetem.Instance.Next.
    virtual void GuideNext() = 0;
};
