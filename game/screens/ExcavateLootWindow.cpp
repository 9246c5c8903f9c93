/*
 * Presents the loot box and leads on to the relic loot status when it is pressed. Update polls the
 * loot queue while the window is opening or open, and reveals the box once per opening, with an
 * outline coloured by the best rarity. The enter and exit routines fade the window and report
 * completion to the UI framework.
 */
#include "game/screens/ExcavateLootWindow.h"

#include "app/ApplicationStatusManager.h"
#include "assets/AnimSystem.h"
#include "assets/ResourceManager.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/TypeRegistry.h"
#include "game/CommonDefinde.h"
#include "game/RelicStorage.h"
#include "game/StorageHelper.h"

MUSEUM_REGISTER_TYPE(ExcavateLootWindow, UIWindowBase);

namespace {
// Tweens the whole window (children included) to alpha `to`; `done` is set
// when the tween has ended.
void StartFade(UIWindowBase* window, std::optional<float> from, float to, float seconds,
               const std::shared_ptr<bool>& done) {
    AnimSystem::UIAlpha(window->gameObject(), from, to, seconds, 0, InterpType::Default, true, false, RepeatType::Once,
                        -1, [done](const ObjectArray&) { *done = true; });
}
}  // namespace

void ExcavateLootWindow::OnInit() {
    m_Outline = ResourceManager::Load<engine::Material>("GlowOutlineMateral");
    // Only a warning: OnShowBox then enables the box without colouring an outline.
    if (!m_Outline) engine::Debug::LogWarning("ExcavateLootWindow: no outline material \"GlowOutlineMateral\"");
}

void ExcavateLootWindow::OnOpen() {
    AddOnClickListener("Button_Box",
                       InputEventHandle<InputUIOnClickEvent>::Bind(this, &ExcavateLootWindow::OnPressButtonBox));
    // With an empty queue the box starts disabled, until Update sees loot arrive.
    SetEnabeled("Button_Box", StorageHelper::Relic()->LootQueueCount() > 0);
}

void ExcavateLootWindow::OnClose() {
    RemoveAllListener();
    // Reset so that the next opening can reveal the box again.
    m_IsShowed = false;
}

void ExcavateLootWindow::Update() {
    if (windowStatus != WindowStatus::Open && windowStatus != WindowStatus::OpenAnim) return;
    if (StorageHelper::Relic()->LootQueueCount() > 0 && !m_IsShowed) OnShowBox();
}

void ExcavateLootWindow::OnShowBox() {
    // Set before the early return below, or a missing outline material would make Update call this
    // every frame.
    m_IsShowed = true;
    SetEnabeled("Button_Box", true);
    if (!m_Outline) return;
    const int32_t best = StorageHelper::Relic()->BestRare();
    // Below 4 the glow is white; 4 reads entry 2, and 5 or more is capped to entry 3.
    m_Outline->SetColor("_OutlineColor", best < 4 ? engine::Color::white()
                                                  : CommonDefinde::RelicRareGlowColor.at(std::min(best, 5) - 2));
}

void ExcavateLootWindow::OnPressButtonBox(InputUIOnClickEvent&) {
    ApplicationStatusManager::EnterStatus("RelicLootStatus", true);
}

engine::Routine ExcavateLootWindow::EnterAnim(UIAnimCallBack animComplete, UICallBack callBack, ObjectArray objs) {
    // Shared between this routine and the tween's callback, so the flag stays valid whichever of
    // them goes away first.
    const auto done = std::make_shared<bool>(false);
    StartFade(this, 0.f, 1.f, 0.3f, done);
    while (!*done) co_await engine::NextFrame{};
    // Reached only after the fade has ended, since the loop above waits frame by frame for the
    // flag.
    animComplete.Invoke(this, callBack, objs);
}

engine::Routine ExcavateLootWindow::ExitAnim(UIAnimCallBack animComplete, UICallBack callBack, ObjectArray objs) {
    const auto done = std::make_shared<bool>(false);
    // Unlike EnterAnim, this names no start alpha, and the fade takes 0.5 s instead of 0.3 s.
    StartFade(this, std::nullopt, 0.f, 0.5f, done);
    while (!*done) co_await engine::NextFrame{};
    animComplete.Invoke(this, callBack, objs);
}
