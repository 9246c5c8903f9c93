/*
 * Offers the notice and guide services to lower layers through the IScreenServices interface,
 * registering one shared object that forwards to the singletons.
 */
#include "game/screens/ScreensSetup.h"

#include "app/Upward.h"
#include "game/IScreenServices.h"
#include "game/screens/GuideSyetem.h"
#include "game/screens/TipsHelper.h"

namespace {

class ScreenServices final : public IScreenServices {
public:
    void Notice(const std::string& content, const std::string& icon, float time) override {
        TipsHelper::Instance()->Notice(content, icon, time);
    }
    std::string GuideCurrentKey() override { return GuideSyetem::Instance()->m_currentGuideKey; }
    void GuideNext() override { GuideSyetem::Instance()->Next(); }
};

}  // namespace

void ScreensSetup::Install() {
    // Static because its address is registered: the object has to outlive Install.
    static ScreenServices s_services;
    RegisterUpward<IScreenServices>(&s_services);
}
