/*
 * Connects the game model's hook slots to the notice, countdown and guide services. The singletons
 * are looked up inside the lambdas, at each call, so installing the hooks does not touch them.
 */
#include "game/screens/ScreensHooks.h"

#include "game/ScreenHooks.h"
#include "game/screens/GuideSyetem.h"
#include "game/screens/TipsHelper.h"
#include "game/screens/Tool.h"

void ScreensHooks::Install() {
    ScreenHooks::Notice = [](const std::string& content, const std::string& icon, float time) {
        TipsHelper::Instance()->Notice(content, icon, time);
    };
    ScreenHooks::GetCountDown = [](int span) { return Tool::GetCountDown(span); };
    ScreenHooks::GuideCurrentKey = [] { return GuideSyetem::Instance()->m_currentGuideKey; };
    ScreenHooks::GuideNext = [] { GuideSyetem::Instance()->Next(); };
}
