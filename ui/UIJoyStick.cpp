/*
 * Turns drags on a knob into direction reports. Start resolves the stored paths to live objects
 * and derives the radius; the drag handlers then write the knob's anchored position, and GetDir
 * reads the direction back from it, so the knob itself holds the state of the stick. Update polls
 * that position every frame, which keeps a knob held still reporting. Editor values have to be
 * loaded before Start, because an empty path resolves to no knob, and a missing knob gives a zero
 * radius and a zero direction.
 */
#include "ui/UIJoyStick.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/GuardedCall.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIValues.h"
#include "ui/UIManager.h"

// The base's joystick lookups live with the joysticks.
UIJoyStick* UIBase::GetJoyStick(const std::string& n) { return GetComp(m_joySticks, n, "GetJoyStick"); }
UIJoyStickBase* UIBase::GetJoyStick_ro(const std::string& n) { return GetComp(m_joySticks_ro, n, "GetJoyStick_ro"); }

namespace {

// Shortens a vector longer than r to length r and keeps its direction: (30, 40) with r = 25 has
// length 50 and becomes (15, 20). Shorter vectors pass unchanged.
engine::Vector2 Clamp(engine::Vector2 p, float r) {
    const float len = std::sqrt(p.x * p.x + p.y * p.y);
    if (len > r && len > 0) return p * (r / len);
    return p;
}

// The offset as a fraction of the radius, with the screen's y going into z: (30, -40) at radius 50
// gives (0.6, 0, -0.8). The early return also keeps a zero radius out of the division.
engine::Vector3 Dir(engine::RectTransform* knob, float r) {
    if (!knob || r <= 0) return {};
    engine::Vector2 p = knob->anchoredPosition();
    return {p.x / r, 0, p.y / r};
}

// The guard matters to callers that still have work to do after reporting:
// UIJoyStick_hide::OnEndDrag hides its rocker even when the handler throws.
void Report(const UIJoyStickHandle& h, engine::Vector3 dir) {
    if (h.IsEmpty()) return;
    engine::GuardedCall([&] { h.Invoke(dir); });
}

// Half the difference in width, so that at full deflection the knob's edge touches the edge of the
// stick: widths 200 and 80 give 60. Heights play no part.
float Radius(UIBase* self, engine::RectTransform* knob) {
    engine::RectTransform* own = self->RectTransform();
    if (!own || !knob) return 0;
    return (own->rect().width - knob->rect().width) / 2;
}

// A missing or non-string "content" leaves the path as it was.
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
    // The screen size is the fallback, so without a canvas scaler both factors come out as 1.
    engine::Vector2 reference{static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height)};
    if (engine::GameObject* root = UIManager::s_UIManagerGo.get())
        if (auto* scaler = root->GetComponentInChildren<engine::CanvasScaler>(true)) reference = scaler->m_referenceResolution;
    // Pixels to reference units, per axis: a reference width of 1080 on a screen 540 wide gives 2,
    // so a drag of 10 pixels moves the knob 20 units.
    conversionX = reference.x / static_cast<float>(engine::Screen::width);
    conversionY = reference.y / static_cast<float>(engine::Screen::height);
}

engine::Vector3 UIJoyStick::GetDir() { return Dir(content.get(), mRadius); }

// Clearing canMove silences Update until the next OnBeginDrag, so the zero sent here is the last
// report until then.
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
    // The movement is added to the already clamped position, so overshoot past the rim is not
    // remembered and the knob comes back on the first inward movement.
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

// Called by Start and extended by UIJoyStick_Ro, which runs this part first. With an empty path, a
// knob assigned beforehand is kept.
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

// canMove stays set here; it is the centred knob, with its zero direction, that keeps Update quiet
// afterwards.
void UIJoyStickBase::OnEndDrag(engine::PointerEventData&) {
    if (auto* c = content.get()) c->SetAnchoredPosition({0, 0});
    Report(onJoyStick, {});
}

// ---- UIJoyStick_Ro

namespace {
// A path leads to a transform, so a GameObject is reached through it and other types by a cast.
// The result is null for an empty path, a path that resolves to nothing, or an object of another
// type.
template <class T>
T* Resolve(engine::Transform* from, const std::string& path) {
    if (path.empty()) return nullptr;
    engine::Transform* t = engine::ResolvePath(from, path);
    if constexpr (std::is_same_v<T, engine::GameObject>)
        return t ? t->gameObject() : nullptr;
    else
        return dynamic_cast<T*>(t);
}
void ReadPath(const nlohmann::json& values, const char* key, std::string& out) {
    if (values.is_object() && values.contains(key) && values[key].is_string()) out = values[key];
}
}  // namespace

void UIJoyStick_Ro::LoadEditorValues(const nlohmann::json& values) {
    UIJoyStickBase::LoadEditorValues(values);
    ReadPath(values, "rotate", m_rotatePath);
    ReadPath(values, "center", m_centerPath);
}

// The base goes first because it sets the knob and the radius. The scale depends on the width
// alone and serves both axes: a screen 960 wide gives 2.
void UIJoyStick_Ro::MyStart() {
    UIJoyStickBase::MyStart();
    rotate = Resolve<engine::RectTransform>(transform(), m_rotatePath);
    center = Resolve<engine::GameObject>(transform(), m_centerPath);
    screenScale = c_baseScreenWidth / static_cast<float>(engine::Screen::width);
}

void UIJoyStick_Ro::OnBeginDrag(engine::PointerEventData&) {
    canMove = true;
    if (auto* c = center.get()) c->SetActive(true);
}

void UIJoyStick_Ro::OnDrag(engine::PointerEventData& e) {
    auto* c = content.get();
    if (!c) return;
    engine::Vector2 p = Clamp(c->anchoredPosition() + e.delta * screenScale, mRadius);
    c->SetAnchoredPosition(p);
    // A centred knob has no angle, so the indicator keeps its last rotation.
    if (auto* r = rotate.get(); r && (p.x != 0 || p.y != 0)) {
        // Degrees counted from the x axis, shifted by -40 in total: a knob straight up (90) gives
        // 50, a knob to the right (0) gives -40.
        const float angle = std::atan2(p.y, p.x) * 180.0f / 3.14159265f - 90 + 50;
        r->SetLocalRotation(engine::Quaternion::Euler(0, 0, angle));
    }
}

void UIJoyStick_Ro::OnEndDrag(engine::PointerEventData&) {
    if (auto* c = content.get()) c->SetAnchoredPosition({0, 0});
    if (auto* c = center.get()) c->SetActive(false);
}

// ---- UIJoyStick_BgMove

UIJoyStick_BgMove::UIJoyStick_BgMove()
    : screenSize{static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height)} {}

void UIJoyStick_BgMove::LoadEditorValues(const nlohmann::json& values) {
    UIBase::LoadEditorValues(values);
    ReadPath(values, "content", m_contentPath);
}

void UIJoyStick_BgMove::Start() {
    content = Resolve<engine::RectTransform>(transform(), m_contentPath);
    mRadius = Radius(this, content.get());
    screenScale = c_baseScreenWidth / static_cast<float>(engine::Screen::width);
}

engine::Vector3 UIJoyStick_BgMove::GetDir() { return Dir(content.get(), mRadius); }

// There is no canMove flag in this variant; being off centre is the only condition for a report.
void UIJoyStick_BgMove::Update() {
    engine::Vector3 d = GetDir();
    if (d.x != 0 || d.z != 0) Report(onJoyStick, d);
}

void UIJoyStick_BgMove::OnDrag(engine::PointerEventData& e) {
    auto* c = content.get();
    if (!c) return;
    // Left unclamped at first, since its length tells whether the finger has gone past the rim.
    engine::Vector2 candidate = c->anchoredPosition() + e.delta * screenScale;
    const float len = std::sqrt(candidate.x * candidate.x + candidate.y * candidate.y);
    if (len > mRadius && len > 0) {
        const engine::Vector2 n = candidate * (1.0f / len);
        // Places the stick so that the knob, sitting on the rim in direction n, lands on the
        // pointer. At scale 1 on a 1920x1080 screen, pointer (1160, 540) is (200, 0) from the
        // centre; with radius 60 the stick goes to (140, 0) and the knob to 140 + 60 = 200. This
        // needs a parent whose origin is the screen centre.
        const engine::Vector2 own = (e.position - screenSize * 0.5f) * screenScale - n * mRadius;
        transform()->SetLocalPosition({own.x, own.y, 0});
    }
    c->SetAnchoredPosition(Clamp(candidate, mRadius));
}

void UIJoyStick_BgMove::OnEndDrag(engine::PointerEventData&) {
    // Runs after every drag, also one that stayed inside the rim, so originalPos has to match the
    // place where the stick rests.
    transform()->SetLocalPosition(originalPos);
    if (auto* c = content.get()) c->SetAnchoredPosition({0, 0});
    Report(onJoyStick, {});
}

// ---- UIJoyStick_hide

void UIJoyStick_hide::LoadEditorValues(const nlohmann::json& values) {
    UIJoyStick::LoadEditorValues(values);
    ReadPath(values, "bg", m_bgPath);
    ReadPath(values, "rocker", m_rockerPath);
}

void UIJoyStick_hide::Start() {
    UIJoyStick::Start();
    bg = Resolve<engine::RectTransform>(transform(), m_bgPath);
    rocker = Resolve<engine::GameObject>(transform(), m_rockerPath);
    if (auto* r = rocker.get()) rockerRectTran = dynamic_cast<engine::RectTransform*>(r->transform());
    // Replaces the radius the base took from this object's own width; without a background or knob
    // the base's value stands.
    if (auto* b = bg.get(); b && content) mRadius = (b->rect().width - content->rect().width) / 2;
    if (engine::GameObject* root = UIManager::s_UIManagerGo.get())
        if (auto* scaler = root->GetComponentInChildren<engine::CanvasScaler>(true))
            referenceResolution = scaler->m_referenceResolution;
    if (auto* r = rocker.get()) r->SetActive(false);
}

// Maps 0..width to minus half..plus half of the reference width, and height likewise. With
// reference width 1080 and screen width 540, x = 405 gives 0.75 * 2 - 1 = 0.5, then 270.
engine::Vector3 UIJoyStick_hide::ScreenPosToUIPos(engine::Vector2 p) const {
    return {referenceResolution.x * (p.x / static_cast<float>(engine::Screen::width) * 2 - 1) * 0.5f,
            referenceResolution.y * (p.y / static_cast<float>(engine::Screen::height) * 2 - 1) * 0.5f, 0};
}

// The converted point counts from the screen centre, so the rocker's anchors have to lie there
// too.
void UIJoyStick_hide::OnPointerDown(engine::PointerEventData& e) {
    if (auto* r = rocker.get()) r->SetActive(true);
    if (auto* rt = rockerRectTran.get()) {
        engine::Vector3 p = ScreenPosToUIPos(e.position);
        rt->SetAnchoredPosition({p.x, p.y});
    }
}

// The base centres the knob and stops Update before the zero goes out, so no direction can follow
// it.
void UIJoyStick_hide::OnEndDrag(engine::PointerEventData& e) {
    UIJoyStick::OnEndDrag(e);
    Report(onJoyStick, {});
    if (auto* r = rocker.get()) r->SetActive(false);
}

MUSEUM_REGISTER_TYPE(UIJoyStick, UIBase);
MUSEUM_REGISTER_TYPE(UIJoyStick_Ro, UIJoyStickBase);
MUSEUM_REGISTER_TYPE(UIJoyStick_BgMove, UIBase);
MUSEUM_REGISTER_TYPE(UIJoyStick_hide, UIJoyStick);
MUSEUM_REGISTER_TYPE(UIJoyStickBase, UIBase);
