#include "ui/UIJoyStick.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/GuardedCall.h"
#include "engine/Application.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIValues.h"
#include "ui/UIManager.h"

namespace {

engine::Vector2 Clamp(engine::Vector2 p, float r) {
    const float len = std::sqrt(p.x * p.x + p.y * p.y);
    if (len > r && len > 0) return p * (r / len);
    return p;
}

engine::Vector3 Dir(engine::RectTransform* knob, float r) {
    if (!knob || r <= 0) return {};
    engine::Vector2 p = knob->anchoredPosition();
    return {p.x / r, 0, p.y / r};
}

void Report(const UIJoyStickHandle& h, engine::Vector3 dir) {
    if (h.IsEmpty()) return;
    GuardedCall([&] { h.Invoke(dir); });
}

float Radius(UIBase* self, engine::RectTransform* knob) {
    engine::RectTransform* own = self->RectTransform();
    if (!own || !knob) return 0;
    return (own->rect().width - knob->rect().width) / 2;
}

void LoadContent(const nlohmann::json& values, std::string& path) {
    if (values.is_object() && values.contains("content") && values["content"].is_string()) path = values["content"];
}

}  // namespace

// ---- UIJoyStick

void UIJoyStick::LoadEditorValues(const nlohmann::json& values) {
    UIBase::LoadEditorValues(values);
    LoadContent(values, m_contentPath);
}

void UIJoyStick::Start() {
    if (!m_contentPath.empty())
        content = dynamic_cast<engine::RectTransform*>(engine::ResolvePath(transform(), m_contentPath));
    mRadius = Radius(this, content.get());
    engine::Vector2 reference{static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height)};
    if (engine::GameObject* root = UIManager::s_UIManagerGo.get())
        if (auto* scaler = root->GetComponentInChildren<engine::CanvasScaler>(true)) reference = scaler->m_referenceResolution;
    conversionX = reference.x / static_cast<float>(engine::Screen::width);
    conversionY = reference.y / static_cast<float>(engine::Screen::height);
}

engine::Vector3 UIJoyStick::GetDir() { return Dir(content.get(), mRadius); }

void UIJoyStick::ReHomePos() {
    canMove = false;
    if (auto* c = content.get()) c->SetAnchoredPosition({0, 0});
    Report(onJoyStick, {});
}

void UIJoyStick::Update() {
    if (!canMove) return;
    engine::Vector3 d = GetDir();
    if (d.x != 0 || d.z != 0) Report(onJoyStick, d);
}

void UIJoyStick::OnBeginDrag(engine::PointerEventData&) { canMove = true; }

void UIJoyStick::OnDrag(engine::PointerEventData& e) {
    auto* c = content.get();
    if (!c) return;
    centerDelta = {e.delta.x * conversionX, e.delta.y * conversionY};
    c->SetAnchoredPosition(Clamp(c->anchoredPosition() + centerDelta, mRadius));
}

void UIJoyStick::OnEndDrag(engine::PointerEventData&) {
    canMove = false;
    if (auto* c = content.get()) c->SetAnchoredPosition({0, 0});
}

// ---- UIJoyStickBase

void UIJoyStickBase::LoadEditorValues(const nlohmann::json& values) {
    UIBase::LoadEditorValues(values);
    LoadContent(values, m_contentPath);
}

void UIJoyStickBase::MyStart() {
    if (!m_contentPath.empty())
        content = dynamic_cast<engine::RectTransform*>(engine::ResolvePath(transform(), m_contentPath));
    mRadius = Radius(this, content.get());
}

engine::Vector3 UIJoyStickBase::GetDir() { return Dir(content.get(), mRadius); }

void UIJoyStickBase::ReHomePos() {
    canMove = false;
    if (auto* c = content.get()) c->SetAnchoredPosition({0, 0});
    Report(onJoyStick, {});
}

void UIJoyStickBase::Update() {
    if (!canMove) return;
    engine::Vector3 d = GetDir();
    if (d.x != 0 || d.z != 0) Report(onJoyStick, d);
}

void UIJoyStickBase::OnBeginDrag(engine::PointerEventData&) { canMove = true; }

void UIJoyStickBase::OnDrag(engine::PointerEventData& e) {
    auto* c = content.get();
    if (!c) return;
    c->SetAnchoredPosition(Clamp(c->anchoredPosition() + e.delta, mRadius));
}

void UIJoyStickBase::OnEndDrag(engine::PointerEventData&) {
    if (auto* c = content.get()) c->SetAnchoredPosition({0, 0});
    Report(onJoyStick, {});
}

MUSEUM_REGISTER_TYPE(UIJoyStick, UIBase);
MUSEUM_REGISTER_TYPE(UIJoyStickBase, UIBase);
