/*
 * Shows one owned relic on a large card that grows into view. OnRefresh turns the id argument into
 * a stored relic and passes it to the card, while EnterAnim scales that same card up.
 */
#include "game/screens/RelicShowWindow.h"

#include "assets/AnimSystem.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/RelicStorage.h"
#include "game/StorageHelper.h"
#include "game/screens/RelicLoot.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(RelicShowWindow, UIWindowBase);

namespace {
constexpr uint8_t c_RealStars = 1;
}

void RelicShowWindow::OnOpen() {
    AddOnClickListener("Button_Close", InputEventHandle<InputUIOnClickEvent>::Bind(this, &RelicShowWindow::OnClickButtonClose));
}

void RelicShowWindow::OnClickButtonClose(InputUIOnClickEvent&) { UIManager::CloseUIWindow(this, false); }

void RelicShowWindow::OnRefresh(const ObjectArray& args) {
    // Missing arguments and arguments that are not an int both end as a null id, which shares the
    // error path below with an id that is not owned. In either case the card keeps its earlier
    // content.
    const int* id = args.empty() ? nullptr : std::any_cast<int>(&args[0]);
    const RelicData* relic = id ? StorageHelper::Relic()->GetRelicById(*id) : nullptr;
    if (!relic) {
        engine::Debug::LogError("RelicShowWindow OnRefresh: no owned relic " + (id ? std::to_string(*id) : "given"));
        return;
    }
    if (auto* card = dynamic_cast<RelicLoot*>(GetUIBase("Relic_Loot"))) card->Refresh(*relic, c_RealStars);
}

engine::Routine RelicShowWindow::EnterAnim(UIAnimCallBack animComplete, UICallBack callBack, ObjectArray objs) {
    // Only the card grows, from nothing to full size in 0.2 seconds, alongside the base enter
    // routine.
    AnimSystem::Scale(GetChildObject("Relic_Loot"), engine::Vector3::zero(), engine::Vector3::one(), 0.2f);
    return UIWindowBase::EnterAnim(std::move(animComplete), std::move(callBack), std::move(objs));
}
