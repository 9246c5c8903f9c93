/*
 * Keeps one list of windows per tracked layer, newest at the end. Opening appends, closing takes
 * out one entry wherever it stands, and GetLastUI reads from the end. The lists hold Refs that can
 * go empty when a window is destroyed, so readers skip empty ones and Forget removes them.
 */
#include "ui/UIStackManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/TypeRegistry.h"
#include "ui/UIManager.h"
#include "ui/UIWindowBase.h"

std::vector<engine::Ref<UIWindowBase>>* UIStackManager::StackOf(UIType uiType) {
    switch (uiType) {
        case UIType::Fixed: return &m_fixedStack;
        case UIType::Normal: return &m_normalStack;
        case UIType::TopBar: return &m_topBarStack;
        case UIType::PopUp: return &m_popupStack;
        // Callers treat null differently: opening and closing ignore it, Count gives 0 and
        // GetLastUI throws.
        default: return nullptr;
    }
}

void UIStackManager::OnUIOpen(UIWindowBase* ui) {
    if (auto* s = StackOf(ui->m_UIType)) s->emplace_back(ui);
}

void UIStackManager::OnUIClose(UIWindowBase* ui) {
    if (auto* s = StackOf(ui->m_UIType)) {
        auto it = std::find(s->begin(), s->end(), engine::Ref<UIWindowBase>(ui));
        if (it != s->end()) s->erase(it);
    }
}

void UIStackManager::Forget(UIWindowBase* ui) {
    const engine::Ref<UIWindowBase> ref(ui);
    // Searches all four lists without reading m_UIType, so the result does not depend on the
    // window's current type.
    for (auto* s : {&m_normalStack, &m_fixedStack, &m_popupStack, &m_topBarStack})
        s->erase(std::remove_if(s->begin(), s->end(), [&](const auto& r) { return r == ref || !r; }), s->end());
}

UIWindowBase* UIStackManager::GetLastUI(UIType uiType) {
    auto* s = StackOf(uiType);
    if (!s) throw std::runtime_error("CloseLastUIWindow does not support GameUI");
    for (auto it = s->rbegin(); it != s->rend(); ++it)
        if (UIWindowBase* w = it->get()) return w;
    return nullptr;
}

void UIStackManager::CloseLastUIWindow(UIType uiType) {
    // Removes nothing from the list itself; closing goes through UIManager, with the animation on.
    if (UIWindowBase* ui = GetLastUI(uiType)) UIManager::CloseUIWindow(ui, true);
}

int UIStackManager::Count(UIType uiType) {
    auto* s = StackOf(uiType);
    if (!s) return 0;
    return static_cast<int>(std::count_if(s->begin(), s->end(), [](const auto& r) { return static_cast<bool>(r); }));
}

MUSEUM_REGISTER_TYPE(UIStackManager, engine::Behaviour);
