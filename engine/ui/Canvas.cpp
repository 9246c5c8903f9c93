/*
 * Finds canvases by climbing the transform hierarchy, fits root canvases to the screen and
 * combines the settings of canvas groups. PlaceOnScreen asks scaleFactor, which asks the root
 * canvas's scaler for ComputeScale. The sorting layers are one shared list, and a layer's value is
 * its index there.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIValues.h"

namespace engine {

MUSEUM_REGISTER_ENUM(engine::RenderMode, {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});
MUSEUM_REGISTER_ENUM(engine::ScaleMode, {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}, {"ConstantPhysicalSize", 2}});
MUSEUM_REGISTER_ENUM(engine::ScreenMatchMode, {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}});
MUSEUM_REGISTER_TYPE(engine::Canvas, engine::Behaviour);
MUSEUM_REGISTER_FIELDS(Canvas, m_renderMode, m_sortingOrder, m_sortingLayerName, m_overrideSorting, m_planeDistance);
MUSEUM_REGISTER_TYPE(engine::CanvasScaler, engine::Behaviour);
MUSEUM_REGISTER_FIELDS(CanvasScaler, m_uiScaleMode, m_scaleFactor, m_referenceResolution, m_screenMatchMode,
                       m_matchWidthOrHeight, m_referencePixelsPerUnit, m_physicalDpi);
MUSEUM_REGISTER_TYPE(engine::GraphicRaycaster, engine::Behaviour);
MUSEUM_REGISTER_FIELDS(GraphicRaycaster, m_ignoreReversedGraphics);
MUSEUM_REGISTER_TYPE(engine::CanvasGroup, engine::Behaviour);
MUSEUM_REGISTER_FIELDS(CanvasGroup, m_alpha, m_interactable, m_blocksRaycasts, m_ignoreParentGroups);

namespace {
std::vector<std::string>& layerNames() {
    static std::vector<std::string> names{"Default"};
    return names;
}
}  // namespace

void SortingLayer::SetLayers(std::vector<std::string> names) {
    // "Default" must be in the list because GetLayerValueFromName falls back on it. It is put
    // first only when missing: {"Back", "Default"} is kept as it is and gives "Default" the value
    // 1.
    if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
    layerNames() = std::move(names);
}

const std::vector<std::string>& SortingLayer::layers() { return layerNames(); }

int SortingLayer::GetLayerValueFromName(const std::string& name) {
    const auto& names = layerNames();
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) it = std::find(names.begin(), names.end(), "Default");
    return static_cast<int>(it - names.begin());
}

// ---- Canvas

Canvas* Canvas::Of(const Transform* t) {
    // The search starts at the transform itself, so callers that want a canvas further up pass the
    // parent. Disabled canvases are passed over.
    for (; t; t = t->parent())
        for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
            if (c->enabled()) return c;
    return nullptr;
}

bool Canvas::isRootCanvas() const { return !transform() || !Of(transform()->parent()); }

Canvas* Canvas::rootCanvas() {
    // Each step moves to a canvas strictly higher up, and Of cannot return null here because
    // isRootCanvas has just found one above.
    Canvas* c = this;
    while (!c->isRootCanvas()) c = Of(c->transform()->parent());
    return c;
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

// A nested canvas gets its root's scale; a scaler on the nested canvas itself has no effect.
float Canvas::scaleFactor() {
    Canvas* root = rootCanvas();
    if (root->m_renderMode == RenderMode::WorldSpace) return 1;
    CanvasScaler* s = root->GetComponent<CanvasScaler>();
    if (!s || !s->enabled()) return 1;
    return s->ComputeScale(float(Screen::width), float(Screen::height), Screen::dpi);
}

void Canvas::PlaceOnScreen() {
    if (!isRootCanvas() || m_renderMode == RenderMode::WorldSpace) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const float scale = scaleFactor();
    rt->SetLocalScale({scale, scale, 1});
    rt->m_anchorMin = rt->m_anchorMax = {0, 0};
    rt->m_pivot = {0.5f, 0.5f};
    // Size times scale covers the screen again. On 1600x1200 with scale 2 the rect is 800x600
    // units, and with its pivot in the middle and anchors at the lower left it sits at (800, 600).
    rt->m_sizeDelta = {float(Screen::width) / scale, float(Screen::height) / scale};
    rt->SetAnchoredPosition({float(Screen::width) / 2, float(Screen::height) / 2});
}

void Canvas::LoadEditorValues(const nlohmann::json& values) { ApplyFieldValues(*this, values); }

// ---- CanvasScaler

float CanvasScaler::ComputeScale(float w, float h, float dpi) const {
    switch (m_uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            return m_scaleFactor;
        case ScaleMode::ConstantPhysicalSize:
            // A 192 dpi screen against a reference of 96 gives 2; an unknown dpi (0 or less) gives
            // 1.
            return m_physicalDpi > 0 && dpi > 0 ? dpi / m_physicalDpi : 1;
        case ScaleMode::ScaleWithScreenSize:
            break;
    }
    // Guards the divisions and the logarithms below, which need positive values.
    if (m_referenceResolution.x <= 0 || m_referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
    const float sx = w / m_referenceResolution.x, sy = h / m_referenceResolution.y;
    // Screen 1600x600 with reference 800x600 has sx 2 and sy 1. Expand takes 1, so the canvas is
    // 1600x600 units and never smaller than the reference; Shrink takes 2, so it is 800x300 and
    // never larger.
    switch (m_screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(sx, sy);
        case ScreenMatchMode::Shrink:
            return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    const float t = std::clamp(m_matchWidthOrHeight, 0.0f, 1.0f);
    // Blending logarithms lets doubling and halving cancel out: sx 2 and sy 0.5 at t = 0.5 give 1,
    // where a plain average would give 1.25.
    const float logScale = std::log2(sx) * (1 - t) + std::log2(sy) * t;
    return std::pow(2.0f, logScale);
}

void CanvasScaler::LoadEditorValues(const nlohmann::json& values) { ApplyFieldValues(*this, values); }
void GraphicRaycaster::LoadEditorValues(const nlohmann::json& values) { ApplyFieldValues(*this, values); }

// ---- CanvasGroup

namespace {
// Calls f for each enabled group from t upwards until f returns false. A group that ignores its
// parents ends the climb only after the other groups on the same object have been visited.
template <class F>
void forGroups(const Transform* t, F&& f) {
    for (; t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!f(*g)) return;
            stop = stop || g->m_ignoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

// Two nested groups of 0.5 give 0.25; with no group the result is 1.
float CanvasGroup::GroupAlpha(const Transform* t) {
    float a = 1;
    forGroups(t, [&](CanvasGroup& g) {
        a *= g.m_alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::GroupsInteractable(const Transform* t) {
    bool on = true;
    // The assigned value is also the return value, so the first group that is off ends the walk
    // and leaves on false. With no groups it stays true.
    forGroups(t, [&](CanvasGroup& g) { return on = g.m_interactable; });
    return on;
}

bool CanvasGroup::GroupsBlockRaycasts(const Transform* t) {
    bool on = true;
    forGroups(t, [&](CanvasGroup& g) { return on = g.m_blocksRaycasts; });
    return on;
}

void CanvasGroup::LoadEditorValues(const nlohmann::json& values) { ApplyFieldValues(*this, values); }

}  // namespace engine
