/*
 * Turns a scroll view's own move into an input event and moves the content when the listener
 * registered by Init receives it.
 */
#include "ui/ScrollRectInput.h"

#include "engine/TypeRegistry.h"
#include "ui/InputUIEventProxy.h"

void ScrollRectInput::Init(const std::string& UIEventKey, int) {
    // Drops the earlier registration first, so a repeated Init leaves one listener.
    if (m_register) Dispose();
    m_UIEventKey = UIEventKey;
    m_register = InputUIEventProxy::GetOnScrollListener(
        m_UIEventKey, gameObject()->name(),
        InputEventHandle<InputUIOnScrollEvent>::Bind(this, &ScrollRectInput::OnSetContentAnchoredPosition));
    m_register->AddListener();
}

void ScrollRectInput::Dispose() {
    if (!m_register) return;
    auto r = std::move(m_register);
    // Cleared before the removal, so a nested Dispose returns early.
    m_register = nullptr;
    r->RemoveListener();
}

void ScrollRectInput::SetContentAnchoredPosition(engine::Vector2 position) {
    InputUIEventProxy::DispatchScrollEvent(m_UIEventKey, gameObject()->name(), "", position);
}

void ScrollRectInput::OnSetContentAnchoredPosition(InputUIOnScrollEvent& e) { MoveContent(e.m_pos); }

MUSEUM_REGISTER_TYPE(ScrollRectInput, engine::ScrollRect);
