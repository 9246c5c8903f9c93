/*
 * Floats a text upward from a given position and closes its window when the rise ends. Opening
 * caches the text component; a refresh sets the string, stops earlier tweens and starts a fade and
 * a rise on the text's own object.
 */
#include "game/screens/NumTipsWindow.h"

#include "assets/AnimSystem.h"
#include "engine/TypeRegistry.h"
#include "game/screens/WindowArgs.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(NumTipsWindow, UIWindowBase);

void NumTipsWindow::OnOpen() { m_TipText = GetText("Text_Tips"); }

void NumTipsWindow::OnRefresh(const ObjectArray& args) {
    engine::Text* text = m_TipText.get();
    if (!text) text = GetText("Text_Tips");
    text->SetText(windowargs::Text(args, 0).value_or(""));
    const engine::Vector2 at = windowargs::Position(args, 1).value_or(engine::Vector2(0, 0));

    StopTweens();
    engine::GameObject* go = text->gameObject();
    m_fade = AnimSystem::UIAlpha(go, 0.0f, 1.0f, c_fadeTime, 0, InterpType::Default, true, false, RepeatType::Once);
    engine::Ref<NumTipsWindow> self(this);
    // Only y changes: a tip at (10, 20) ends at (10, 59). The callback hangs on the rise, so that
    // tween and not the shorter fade sets how long the tip lives.
    m_rise = AnimSystem::UIMove(go, engine::Vector3(at.x, at.y, 0), engine::Vector3(at.x, at.y + c_riseHeight, 0),
                                c_riseTime, 0, InterpType::OutExpo, false, RepeatType::Once, -1,
                                [self](const ObjectArray&) {
                                    if (NumTipsWindow* w = self.get()) UIManager::CloseUIWindow(w, false);
                                });
}

void NumTipsWindow::OnClose() { StopTweens(); }

void NumTipsWindow::StopTweens() {
    if (m_fade) AnimSystem::StopAnim(m_fade);
    if (m_rise) AnimSystem::StopAnim(m_rise);
    m_fade = nullptr;
    m_rise = nullptr;
}
