/*
 * Shows a notice that fades in, rises and closes itself. A refresh takes a hold on UI input, picks
 * the plain or the icon layout and starts two tweens; the completion callback of the rise closes
 * the window. Close and destroy both stop the tweens and give the hold back, and a counter shared
 * by the instances decides when input returns.
 */
#include "game/screens/MessageTipsWindow.h"

#include "assets/AnimSystem.h"
#include "engine/TypeRegistry.h"
#include "game/screens/WindowArgs.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(MessageTipsWindow, UIWindowBase);

void MessageTipsWindow::OnOpen() { m_uiRoot = GetChildObject("Image_Dark"); }

void MessageTipsWindow::OnRefresh(const ObjectArray& args) {
    HoldInput();
    const std::string text = windowargs::Text(args, 0).value_or("");
    const std::optional<std::string> icon = windowargs::Text(args, 1);
    const float seconds = windowargs::Number(args, 2).value_or(0.75f);

    if (!icon || icon->empty()) {
        SetActive("Text_Notice", true);
        SetActive("Node_Tips", false);
        SetText("Text_Notice", text);
    } else {
        SetActive("Node_Tips", true);
        SetActive("Text_Notice", false);
        SetText("Text_Note", text);
        SetImageSprite("Image_Icon", *icon, false);
    }

    // On a second refresh the earlier rise would otherwise run on, and its callback could close
    // the window before the new one ends.
    StopTweens();
    engine::GameObject* root = m_uiRoot.get();
    if (!root) root = GetChildObject("Image_Dark");
    m_fade = AnimSystem::UIAlpha(root, 0.0f, 1.0f, c_fadeTime, 0, InterpType::Default, true, false, RepeatType::Once);
    engine::Ref<MessageTipsWindow> self(this);
    m_rise = AnimSystem::UIMove(root, engine::Vector3(0, 0, 0), engine::Vector3(0, c_riseHeight, 0), seconds, 0,
                                InterpType::OutExpo, false, RepeatType::Once, -1, [self](const ObjectArray&) {
                                    if (MessageTipsWindow* w = self.get()) UIManager::CloseUIWindow(w, false);
                                });
}

void MessageTipsWindow::OnClose() {
    StopTweens();
    ReleaseInput();
}

void MessageTipsWindow::OnUIDestroy() {
    StopTweens();
    ReleaseInput();
}

void MessageTipsWindow::HoldInput() {
    // The flag makes a window count once however often it is refreshed, so a single release gives
    // the hold back.
    if (!m_holdsInput) {
        m_holdsInput = true;
        ++s_inputHolders;
    }
    UIManager::SetEventSystemEnable(false);
}

void MessageTipsWindow::ReleaseInput() {
    if (!m_holdsInput) return;
    m_holdsInput = false;
    if (s_inputHolders > 0) --s_inputHolders;
    // With two notices up the count goes 2, 1, 0, and input is switched on at 0.
    if (s_inputHolders == 0) UIManager::SetEventSystemEnable(true);
}

void MessageTipsWindow::StopTweens() {
    if (m_fade) AnimSystem::StopAnim(m_fade);
    if (m_rise) AnimSystem::StopAnim(m_rise);
    m_fade = nullptr;
    m_rise = nullptr;
}
